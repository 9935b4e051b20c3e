#!/usr/bin/env bash
# Fails when a C++ file of the project does not follow .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
find src sim tests bench fuzz -name '*.cpp' -o -name '*.hpp' | sort |
    xargs clang-format --dry-run -Werror
