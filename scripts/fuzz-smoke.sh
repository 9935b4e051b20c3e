#!/usr/bin/env bash
# Runs every fuzz target for a few seconds over its kept inputs, several targets at a time
# (FUZZ_JOBS, the processor count by default); a crash fails the run and leaves the input that
# caused it in fuzz/crashes/ to be kept as a regression file.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-5}
jobs=${FUZZ_JOBS:-$(nproc)}
cd "$(dirname "$0")/.."
shopt -s nullglob
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
mkdir -p fuzz/crashes

# One target: its kept regression inputs must all pass first, then it runs for its seconds.
# Its output goes to its log and its answer to its status file.
run_target() {
    local target=$1 name
    name=$(basename "$target")
    local corpus=fuzz/corpus/${name%_fuzz} regressions=fuzz/regressions/${name%_fuzz}
    local work status=0
    work=$(mktemp -d)
    mkdir -p "$corpus"
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        if ! "$target" "$regressions"/* >"$work.log" 2>&1; then
            echo "$name: a regression input fails"
            tail -n 30 "$work.log"
            status=1
        fi
    fi
    if ! "$target" -max_total_time="$seconds" -artifact_prefix=fuzz/crashes/ "$work" "$corpus" \
            >"$work.log" 2>&1; then
        tail -n 30 "$work.log"
        status=1
    fi
    rm -rf "$work" "$work.log"
    echo "$status" >"$logs/$name.status"
}

targets=("$build"/fuzz/*_fuzz)
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    run_target "$target" >"$logs/$(basename "$target").out" 2>&1 &
done
wait

status=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    echo "-- $name"
    cat "$logs/$name.out"
    if [ "$(cat "$logs/$name.status" 2>/dev/null)" != 0 ]; then
        status=1
    fi
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets in $build/fuzz"; status=1; }
exit $status
