#!/usr/bin/env bash
# Size budgets of the code outside the tests, whose figures may only fall:
#   - functions of more than 120 lines (from the line their head starts on to their closing
#     brace). A function whose body is one named data table (most of its lines inside the
#     braces of a `= {` or `return {` initializer: a list of rows, a table of keys) is a table,
#     not a function to split, and is left out;
#   - files of 1,000 lines or more.
# Prints both figures and the functions and files that count; fails (exit 1) when a figure passes
# its ceiling. Tests (files under a Tests/ folder), generated code (artifacts/) and the third
# party's code are left out. Lower a ceiling when a change brings its figure down.
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - "$@" <<'PYTHON'
import re
import subprocess
import sys

LONG_FUNCTION_LINES, LONG_FUNCTION_CEILING = 120, 16
LONG_FILE_LINES, LONG_FILE_CEILING = 1000, 2

files = [f for f in subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--",
                                    "*.c", "*.cpp", "*.h", "*.inl"],
                                   capture_output=True, text=True, check=True).stdout.split("\0") if f]
files = [f for f in files if not f.startswith(("artifacts/", "Tests/")) and "/Tests/" not in f
         and "/ThirdParty/" not in f]

NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# What may stand between a function's parameter list and its body.
AFTER_PARAMETERS = re.compile(r"\)\s*(?:const|noexcept(?:\([^()]*\))?|override|final|mutable|volatile|&&?|\s)*"
                              r"(?:->\s*[\w:<>,*&\s]+)?(?::\s*[\w:]+\s*[({][^;]*)?$", re.S)
SCOPE_WORDS = re.compile(r"\b(?:namespace|class|struct|union|enum)\b")


def code_of(path):
    """The file's code: comments, literals and preprocessor lines blanked, lines kept."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    text = NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    text = re.sub(r"\\\n", "  \n", text)
    return re.sub(r"(?m)^[ \t]*#[^\n]*", lambda m: " " * len(m.group(0)), text)


def is_function_head(head):
    head = head.strip()
    if not head or "(" not in head or SCOPE_WORDS.match(head):
        return False
    depth, top = 0, ""
    for c in head:
        depth += (c in "(<[") - (c in ")>]")
        top += c if depth == 0 or c in "()" else ""
    if re.search(r"(?<![=!<>])=(?!=)", top) or re.match(r"(?:return|if|for|while|switch|catch)\b", head):
        return False
    return AFTER_PARAMETERS.search(head) is not None


def long_functions(path):
    """(line, name, lines) of each function over the budget that is not a data table."""
    code = code_of(path)
    found = []
    # Each open brace: (kind, its index, the index its function's head starts at).
    stack = []
    head_start = 0
    i = 0
    while i < len(code):
        c = code[i]
        if c in ";}" and (not stack or stack[-1][0] == "scope"):
            if c == "}" and stack:
                stack.pop()
            head_start = i + 1
        elif c == "}":
            kind, opened, started = stack.pop()
            if kind == "function":
                first = code.count("\n", 0, started) + 1
                last = code.count("\n", 0, i) + 1
                if last - first + 1 > LONG_FUNCTION_LINES and not is_data_table(code[opened:i + 1]):
                    name = re.findall(r"([\w:~]+)\s*\(", code[started:opened])
                    found.append((first, name[0] if name else "?", last - first + 1))
            if not stack or stack[-1][0] == "scope":
                head_start = i + 1
        elif c == "{":
            if stack and stack[-1][0] != "scope":
                stack.append(("inner", i, 0))
            else:
                head = code[head_start:i]
                stack.append(("function", i, head_start + len(head) - len(head.lstrip())) if is_function_head(head)
                             else ("scope", i, 0))
                head_start = i + 1
        i += 1
    return found


def is_data_table(body):
    """Whether most lines of the function's body lie within the braces of initializers."""
    inside = 0
    depth = 0
    table_depth = None
    start = None
    for m in re.finditer(r"[{}]", body[1:-1]):
        if m.group(0) == "{":
            before = body[1:-1][:m.start()].rstrip()
            if table_depth is None and (before.endswith("=") or before.endswith("return")):
                table_depth, start = depth, m.start()
            depth += 1
        else:
            depth -= 1
            if table_depth is not None and depth == table_depth:
                inside += body[1:-1].count("\n", start, m.start())
                table_depth = None
    return inside * 4 >= body.count("\n") * 3


functions, long_files = [], []
for path in files:
    try:
        with open(path, encoding="utf-8", errors="replace") as source:
            lines = source.read().count("\n")
    except FileNotFoundError:
        continue
    if lines >= LONG_FILE_LINES:
        long_files.append((lines, path))
    functions += [(count, f"{path}:{line}", name) for line, name, count in long_functions(path)]

failed = False
print(f"check-sizes: functions over {LONG_FUNCTION_LINES} lines outside the tests: {len(functions)} "
      f"(at most {LONG_FUNCTION_CEILING})", flush=True)
for count, place, name in sorted(functions, reverse=True):
    print(f"check-sizes:   {count:5}  {name}  {place}", flush=True)
print(f"check-sizes: files of {LONG_FILE_LINES:,} lines or more outside the tests: {len(long_files)} "
      f"(at most {LONG_FILE_CEILING})")
for lines, path in sorted(long_files, reverse=True):
    print(f"check-sizes:   {lines:5}  {path}", flush=True)
if len(functions) > LONG_FUNCTION_CEILING:
    failed = True
    print("check-sizes: more long functions than the ceiling (split them along their own steps)", file=sys.stderr)
if len(long_files) > LONG_FILE_CEILING:
    failed = True
    print("check-sizes: more long files than the ceiling (one job a file)", file=sys.stderr)
sys.exit(1 if failed else 0)
PYTHON
