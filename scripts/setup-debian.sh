#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the demo and the tests need, when missing.
# Usage: scripts/setup-debian.sh demo|test
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config binutils clang-format
          libfmt-dev libfreetype-dev libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev zlib1g-dev
          libbrotli-dev libunistring-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-dejavu-core fonts-dejavu-extra fonts-wqy-microhei)
if [ "${1:-test}" = test ]; then
    packages+=(clang-19 libclang-rt-19-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "these packages are missing and there is neither root nor sudo: ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
