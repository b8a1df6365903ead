#!/usr/bin/env bash
# Checks, without changing anything, that every tracked C and C++ file is laid out as
# .clang-format says; fails listing the files that differ. To apply the layout to a file:
# clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }

# One line per file that formatting would change.
differing=$(git ls-files -z '*.c' '*.cpp' '*.h' |
  xargs -0 -r -n 16 -P "$(nproc)" sh -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$format" |
  sort)

if [ -n "$differing" ]; then
  echo "check-format: $(wc -l <<<"$differing") file(s) differ from .clang-format:"
  echo "$differing"
  exit 1
fi
echo "check-format: every C and C++ file matches .clang-format"
