#!/usr/bin/env bash
# Checks, without changing anything, that every tracked C and C++ file is laid out as
# .clang-format says, and that no line of a tracked C# file is longer than the same ColumnLimit;
# fails listing the files (and C# lines) that differ. To apply the layout to a C or C++ file:
# clang-format -i <file>. C# has no formatter here, so its lines are wrapped by hand.
# In the engine's managed assembly (Managed/) each file also holds at most one top-level public
# type, named like the file, so that a script writer finds KavriEngine.X in X.cs.
# It also runs scripts/check-templates.sh (every template defined in a .cpp file and used from
# other files is explicitly instantiated in that file) and scripts/check-sizes.sh (the size
# budgets: functions over 120 lines and files of 1,000 lines or more, whose figures only fall).
set -euo pipefail
cd "$(dirname "$0")/.."
format=${CLANG_FORMAT:-clang-format}
command -v "$format" >/dev/null || { echo "check-format: $format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
columns=$(sed -n 's/^ColumnLimit: *\([0-9]*\).*/\1/p' .clang-format)
[ -n "$columns" ] || { echo "check-format: .clang-format gives no ColumnLimit" >&2; exit 2; }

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

# One line per C# fault: "file:line: ..." for a long line, "file: ..." for a file of the managed
# assembly that holds another public type than its namesake.
csharp=$(COLUMNS_LIMIT=$columns python3 - <<'PYTHON'
import os
import re
import subprocess

limit = int(os.environ["COLUMNS_LIMIT"])
listed = subprocess.run(["git", "ls-files", "-z", "*.cs"], capture_output=True, check=True)
files = [name for name in listed.stdout.decode().split("\0") if name and os.path.isfile(name)]

# Comments, strings and character literals, blanked before the code is read for braces and
# declarations ("{" in a string or "class" in a comment declares nothing).
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|@"(?:[^"]|"")*"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
TYPE = re.compile(r"\b(?:class|struct|interface|enum)\s+(\w+)")
DELEGATE = re.compile(r"\bdelegate\s+.+?\b(\w+)\s*(?:<[^>]*>)?\s*\(", re.S)
ATTRIBUTES = re.compile(r"\[[^\]]*\]")


def is_public(modifiers):
    return re.search(r"\bpublic\b", ATTRIBUTES.sub(" ", modifiers)) is not None


def public_top_level_types(text):
    """The public types declared directly in a namespace (or outside any), in file order."""
    names, blocks = [], []
    pieces = re.split(r"([{};])", NOT_CODE.sub(" ", text))
    for head, brace in zip(pieces[0::2], pieces[1::2]):
        top_level = all(kind == "namespace" for kind in blocks)
        if brace == "}":
            if blocks:
                blocks.pop()
            continue
        if top_level and brace == "{" and not re.search(r"\bnamespace\b", head):
            declared = TYPE.search(head)
            if declared and is_public(head[: declared.start()]):
                names.append(declared.group(1))
        if top_level and brace == ";":
            declared = DELEGATE.search(head)
            if declared and is_public(head[: declared.start()]):
                names.append(declared.group(1))
        if brace == "{":
            blocks.append("namespace" if re.search(r"\bnamespace\b", head) else "code")
    return names


for name in files:
    with open(name, encoding="utf-8-sig", errors="replace") as source:
        text = source.read()
    # Columns as an editor shows them: characters, a tab to the next multiple of four.
    for number, line in enumerate(text.split("\n"), 1):
        width = len(line.rstrip("\r").expandtabs(4))
        if width > limit:
            print(f"{name}:{number}: {width} columns")
    if name.startswith("Managed/"):
        types = public_top_level_types(text)
        stem = os.path.splitext(os.path.basename(name))[0]
        if len(types) > 1:
            print(f"{name}: {len(types)} public types ({', '.join(types)}), one a file")
        elif types and types[0] != stem:
            print(f"{name}: public type {types[0]} belongs in {types[0]}.cs")
PYTHON
) || { echo "check-format: the C# check failed" >&2; exit 2; }

status=0
# The rule for templates defined in .cpp files (scripts/check-templates.sh says it).
bash scripts/check-templates.sh || status=1
# The size budgets (scripts/check-sizes.sh prints the figures).
bash scripts/check-sizes.sh || status=1
if [ -n "$differing" ]; then
  echo "check-format: $(wc -l <<<"$differing") file(s) differ from .clang-format:"
  echo "$differing"
  status=1
else
  echo "check-format: every C and C++ file matches .clang-format"
fi
if [ -n "$csharp" ]; then
  echo "check-format: $(wc -l <<<"$csharp") C# fault(s) (lines over $columns columns; Managed/: one public type a file):"
  echo "$csharp"
  status=1
else
  echo "check-format: every C# line keeps within $columns columns; each file of Managed/ holds one public type at most"
fi
exit $status
