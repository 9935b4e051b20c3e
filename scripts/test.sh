#!/usr/bin/env bash
# Builds Marrowick and runs every test: the normal build and its tests, the plain release build
# (`cmake -DCMAKE_BUILD_TYPE=Release` with the system's compiler, warnings as errors), the tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, the unit and end-to-end tests under
# ThreadSanitizer, and a short run of each fuzz target. Each stage's time is printed as it ends
# and again in a summary; last it checks that the tests left /dev/null and /dev/zero alone.
#
# MARROWICK_JOBS sets the parallel jobs (the processor count by default). ccache is used when it
# is installed and no compiler launcher is set already, unless MARROWICK_CCACHE=off; nothing
# depends on it. MARROWICK_DROP_BUILDS=on removes each build folder once its stage has passed,
# for a machine that keeps nothing of the run and has little disk (.ci/run sets both).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${MARROWICK_JOBS:-$(nproc)}

if [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ] && [ "${MARROWICK_CCACHE:-on}" != off ] &&
    command -v ccache >/dev/null 2>&1; then
    export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache
    # The test targets use precompiled headers, which ccache caches only with these.
    sloppiness=$(ccache --get-config sloppiness 2>/dev/null || true)
    export CCACHE_SLOPPINESS="${sloppiness:+$sloppiness,}pch_defines,time_macros"
fi

summary=()
started=$SECONDS

# Runs one stage and prints its time, also when it fails.
stage() {
    local name=$1
    shift
    echo "== $name"
    local begin=$SECONDS status=0
    "$@" || status=$?
    local took=$((SECONDS - begin))
    summary+=("$(printf '%-16s %4d:%02d%s' "$name" $((took / 60)) $((took % 60)) \
        "$([ $status -eq 0 ] || echo '  FAILED')")")
    echo "== $name: $((took / 60)) min $((took % 60)) s"
    return $status
}

# The devices that a test might have replaced by writing in their place.
devices_intact() {
    local ok=0
    for device in /dev/null /dev/zero; do
        if [ ! -c "$device" ]; then
            echo "$device is no longer a character device" >&2
            ok=1
        fi
    done
    return $ok
}

finish() {
    local status=$?
    trap - EXIT
    if ! stage "devices" devices_intact; then
        status=1
    fi
    echo "== stage times (min:s)"
    printf '%s\n' "${summary[@]}"
    local total=$((SECONDS - started))
    printf '%-16s %4d:%02d\n' "total" $((total / 60)) $((total % 60))
    exit $status
}
trap finish EXIT

# (A stage's commands run with `set -e` suspended, so each step is chained to the last.)
configure_and_build() {
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}

# The release build with whatever compiler a plain configuration finds, as a user builds it.
release_build() {
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DMARROWICK_WARNINGS_AS_ERRORS=ON >/dev/null &&
        cmake --build build/release -j "$jobs"
}

# Removes a build folder whose stage has passed, when asked to.
done_with() {
    if [ "${MARROWICK_DROP_BUILDS:-off}" = on ]; then
        rm -rf "$1"
    fi
}

stage "setup" bash scripts/setup-debian.sh test
stage "default build" configure_and_build default
stage "default tests" ctest --preset default -j "$jobs"
done_with build/default
stage "release build" release_build
done_with build/release
stage "sanitize build" configure_and_build sanitize
stage "sanitize tests" ctest --preset sanitize -j "$jobs"
done_with build/sanitize
stage "thread build" configure_and_build thread
stage "thread tests" ctest --preset thread -j "$jobs"
done_with build/thread
stage "fuzz build" configure_and_build fuzz
stage "fuzz run" bash scripts/fuzz-smoke.sh build/fuzz
