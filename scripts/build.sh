#!/usr/bin/env bash
# Installs what is missing, then configures and builds one preset: "default" (build/) or "asan" (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
scripts/setup.sh
dir=build
[ "$preset" = default ] || dir="build-$preset"
cmake --preset "$preset" >/dev/null
cmake --build "$dir"
