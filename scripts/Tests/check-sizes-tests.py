#!/usr/bin/env python3
"""scripts/check-sizes.sh on a small tree of its own: which functions and files it counts.

Counted: a free function and a member defined in its class, each over 120 lines (a lambda
inside a function is part of it), and a file of 1,000 lines. Left out: a function of 120 lines,
a function whose body is one data table, a long initializer outside any function, and a long
function or file under a Tests folder. With the ceilings at the counted figures the check
passes; with them one lower it fails."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-sizes.sh")


def lines(count, text="    total += 1;"):
    return "\n".join([text] * count) + "\n"


TREE = {
    # 2 + 121 + 1 = 124 lines from the head to the closing brace.
    "Lib/Long.cpp": "int Long(int total)\n{\n" + lines(121) + "}\n",
    # A member defined in its class, with a lambda inside: one function of 125 lines.
    "Lib/Member.h": "struct Holder\n{\n    int Member(int total) const\n    {\n        auto step = [&]() {\n"
                    + lines(119, "            total += 1;") + "        };\n        return total;\n    }\n};\n",
    # 120 lines exactly: within the budget.
    "Lib/Short.cpp": "int Short(int total)\n{\n" + lines(116) + "    return total;\n}\n",
    # A function that is one data table, and a long table outside any function.
    "Lib/Table.cpp": "const int* Table()\n{\n    static const int rows[] = {\n" + lines(130, "        1,")
                     + "    };\n    return rows;\n}\nconst int kRows[] = {\n" + lines(130, "    2,") + "};\n",
    "Lib/Big.cpp": lines(1000, "// a line"),
    "Lib/Tests/LongTests.cpp": "int LongTest(int total)\n{\n" + lines(1200) + "}\n",
}

EXPECTED = ["Long  Lib/Long.cpp:1", "Member  Lib/Member.h:3", "Lib/Big.cpp"]
NOT_EXPECTED = ["Short", "Table", "kRows", "LongTest", "Tests/"]


def run(root, functions, files):
    script = os.path.join(root, "scripts", "check-sizes.sh")
    with open(CHECKER, encoding="utf-8") as source:
        text = source.read()
    text = text.replace("LONG_FUNCTION_LINES, LONG_FUNCTION_CEILING = 120, ",
                        f"LONG_FUNCTION_LINES, LONG_FUNCTION_CEILING = 120, {functions}  # ")
    text = text.replace("LONG_FILE_LINES, LONG_FILE_CEILING = 1000, ",
                        f"LONG_FILE_LINES, LONG_FILE_CEILING = 1000, {files}  # ")
    with open(script, "w", encoding="utf-8") as out:
        out.write(text)
    return subprocess.run(["bash", script], capture_output=True, text=True)


def main():
    failures = []
    root = tempfile.mkdtemp(prefix="check-sizes-")
    try:
        os.makedirs(os.path.join(root, "scripts"))
        for name, text in TREE.items():
            os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as out:
                out.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "-A"], check=True)
        passing = run(root, 2, 1)
        if passing.returncode != 0:
            failures.append(f"fails with the ceilings at the figures:\n{passing.stdout}{passing.stderr}")
        for expected in EXPECTED:
            if expected not in passing.stdout:
                failures.append(f"does not count {expected!r}:\n{passing.stdout}")
        for unexpected in NOT_EXPECTED:
            if unexpected in passing.stdout:
                failures.append(f"counts {unexpected!r}:\n{passing.stdout}")
        for functions, files in ((1, 1), (2, 0)):
            if run(root, functions, files).returncode == 0:
                failures.append(f"passes with the ceilings at {functions} functions and {files} files")
    finally:
        shutil.rmtree(root)
    for failure in failures:
        print("check-sizes-tests:", failure)
    print("check-sizes-tests:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
