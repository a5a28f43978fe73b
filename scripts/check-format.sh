#!/usr/bin/env bash
# Checks that every C and C++ source git tracks is laid out as .clang-format
# says; with --fix, lays them out so. Tables kept one entry a line stand
# between "// clang-format off" and "// clang-format on".
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.c')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>"${TMPDIR:-/tmp}/tovrix-format.log"; then
  grep -m 10 'error:' "${TMPDIR:-/tmp}/tovrix-format.log" >&2 || true
  echo "check-format: sources not laid out as .clang-format says; scripts/check-format.sh --fix lays them out" >&2
  exit 1
fi
echo "Format: ${#files[@]} sources as .clang-format lays them out"
