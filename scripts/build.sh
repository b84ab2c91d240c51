#!/usr/bin/env bash
# Installs what is missing, then configures and builds one preset of CMakePresets.json: "default" (build/),
# "asan", "bench" or "fuzz" (build-<preset>/); targets named after the preset are built alone.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${1:+--target "$@"}
