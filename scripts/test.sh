#!/usr/bin/env bash
# Installs, builds and runs every test, by default in the sanitizer build (ASan + UBSan, warnings as errors);
# "default" runs them in the ordinary build. Then fuzzes each parser of outside bytes briefly (FUZZ_SECONDS
# per target, 10 by default; scripts/fuzz.sh runs longer).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-asan}
scripts/build.sh "$preset"
dir=build
[ "$preset" = default ] || dir="build-$preset"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
ctest --test-dir "$dir" --output-on-failure -j2
scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
