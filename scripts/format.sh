#!/usr/bin/env bash
# Formats every tracked C++ file with the project's .clang-format; with --check changes nothing and fails,
# naming the files, when any would change.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run --Werror "${files[@]}" ||
    { echo "clang-format would change the files above: run scripts/format.sh" >&2; exit 1; }
else
  clang-format -i "${files[@]}"
fi
