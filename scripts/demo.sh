#!/usr/bin/env bash
# Builds Marrowick and the simulated game, then runs the demo scenario.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh demo
cmake --preset default >/dev/null
cmake --build --preset default --target marrowick marrowick-demo
exec build/default/sim/marrowick-demo "$@"
