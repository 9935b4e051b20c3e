#!/usr/bin/env bash
# Runs every fuzz target for a few seconds over its kept inputs; a crash fails the run and
# leaves the input that caused it in fuzz/crashes/ to be kept as a regression file.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-5}
cd "$(dirname "$0")/.."
shopt -s nullglob
status=0
for target in "$build"/fuzz/*_fuzz; do
    name=$(basename "$target")
    corpus=fuzz/corpus/${name%_fuzz}
    regressions=fuzz/regressions/${name%_fuzz}
    mkdir -p "$corpus" fuzz/crashes
    work=$(mktemp -d)
    echo "-- $name"
    # The kept regression inputs must all pass first.
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
        "$target" "$regressions"/* >/dev/null 2>&1 || { echo "$name: a regression input fails"; status=1; }
    fi
    if ! "$target" -max_total_time="$seconds" -artifact_prefix=fuzz/crashes/ "$work" "$corpus" \
            >"$work.log" 2>&1; then
        tail -n 30 "$work.log"
        status=1
    fi
    rm -rf "$work" "$work.log"
done
exit $status
