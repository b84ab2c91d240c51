#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz": clang, build-fuzz/) and runs each for the given seconds (default
# 300) on a copy of its seed corpus in fuzz/corpus/. Prints executions, seconds and crashes per target; fails on any crash,
# leak, timeout or memory overrun (the input that caused it is kept in build-fuzz/artifacts/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
scripts/setup.sh
cmake --workflow --preset fuzz >/dev/null

# Leaks count as faults here, whatever the calling test run says about them.
export ASAN_OPTIONS=detect_leaks=1
targets=(parametertext labelcode codetrim datadigitada readerpacket portini)
failed=()
printf '%-14s %12s %8s %8s\n' target executions seconds crashes
for t in "${targets[@]}"; do
  work=build-fuzz/run/$t
  artifacts=build-fuzz/artifacts/$t
  rm -rf "$work" "$artifacts"
  mkdir -p "$work" "$artifacts"
  cp fuzz/corpus/"$t"/* "$work"/
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048
           -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f fuzz/dict/"$t".dict ] && options+=(-dict=fuzz/dict/"$t".dict)
  log=build-fuzz/run/$t.log
  start=$(date +%s)
  status=0
  build-fuzz/fuzz/"$t"_fuzzer "${options[@]}" "$work" >"$log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - start))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  crashes=$(find "$artifacts" -type f | wc -l)
  printf '%-14s %12s %8s %8s\n' "$t" "${runs:-?}" "$elapsed" "$crashes"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    failed+=("$t")
    grep -E 'property broken|ERROR:|SUMMARY:|Test unit written' "$log" | head -20 >&2 || true
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzzing failed: ${failed[*]} (logs in build-fuzz/run/, inputs in build-fuzz/artifacts/)" >&2
  exit 1
fi
