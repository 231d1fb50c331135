#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-format.sh: every C and C++ source the repository tracks is formatted
# as .clang-format says. With --fix, formats them in place instead.
#
# The version is pinned: another clang-format may format the same source
# differently, and the check must give every machine the same answer.
set -euo pipefail

cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format not found (apt-get install clang-format-14)" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
if [ "${#files[@]}" -eq 0 ]; then
  echo "check-format: no sources found (not a git checkout?)" >&2
  exit 2
fi

if [ "${1:-}" = --fix ]; then
  "$format" -i -- "${files[@]}"
  exit 0
fi

if ! "$format" --dry-run --Werror -- "${files[@]}"; then
  echo "check-format: run scripts/check-format.sh --fix" >&2
  exit 1
fi
echo "check-format: ${#files[@]} sources formatted"
