#!/usr/bin/env bash
# Installs, checks the formatting, then builds and runs every test, by default in the sanitizer build
# (ASan + UBSan, warnings as errors); "default" runs them in the ordinary build. Then fuzzes each parser of
# outside bytes briefly (FUZZ_SECONDS per target, 10 by default; scripts/fuzz.sh runs longer), and makes the
# Debian package and checks it (installed, run and purged when run as root, as CI does).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-asan}
scripts/setup.sh
scripts/format.sh --check
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cmake --workflow --preset "$preset"
scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
scripts/package.sh --check
