#!/usr/bin/env bash
# Checks, without changing anything, that every tracked C and C++ file is laid out as
# .clang-format says; fails listing the files that differ. To apply the layout to a file:
# clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }

# One line per file that formatting would change. One clang-format process checks many files
# (its start-up costs far more than checking a file), and names each file that differs in its
# "code should be clang-formatted" reports.
report=$(git ls-files -z '*.c' '*.cpp' '*.h' |
  xargs -0 -r -n 200 -P "$(nproc)" "$format" --style=file --dry-run -Werror 2>&1 || true)
differing=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
# Anything else clang-format says about itself (a bad .clang-format, a file it cannot read) is a
# failure too, never a silent pass.
trouble=$(grep -E '^(Error|error:|YAML:|Invalid|clang-format:)' <<<"$report" || true)
if [ -n "$trouble" ]; then
  echo "check-format: $format failed:" >&2
  sort -u <<<"$trouble" | head -n 5 >&2
  exit 2
fi

if [ -n "$differing" ]; then
  echo "check-format: $(wc -l <<<"$differing") file(s) differ from .clang-format:"
  echo "$differing"
  exit 1
fi
echo "check-format: every C and C++ file matches .clang-format"
