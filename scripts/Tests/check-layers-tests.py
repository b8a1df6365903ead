#!/usr/bin/env python3
"""scripts/check-layers.sh on a small tree of its own: the declared tree passes, and with every
case of the table added, the check fails naming exactly the faults of the cases.

The tree: Low (with LowCore owning a sub-folder and a header of Low's folder), Mid and Side on
Low, a program "top" declared by hand on Mid and Side, the test support on Low, a tool folder
that is not checked, and the status page showing the library graph. The status page's copy of
the graph is checked on the declared tree alone (a cycle leaves no graph to compare)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers.sh")

TREE = {
    "Low/CMakeLists.txt": """kavri_add_module(LowCore
  SOURCE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/Core ${CMAKE_CURRENT_SOURCE_DIR}/Core.h)
set(low_depends LowCore)
kavri_add_module(Low DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS ${low_depends} TEST_DEPENDS Support)
""",
    "Low/Core.h": "",
    "Low/Core/Core.cpp": '#include "Low/Core.h"\n',
    "Low/Low.h": "",
    "Low/Low.cpp": '#include "Low/Low.h"\n#include "Low/Core.h"\n#include <vector>\n#include "Generated/NotInTree.h"\n',
    "Low/Tests/LowFixture.h": '#include "Low/Low.h"\n',
    "Low/Tests/LowTests.cpp":
        '#include "Low/Tests/LowFixture.h"\n#include "Tests/Support/Check.h"\n#include "Low/Core.h"\n',
    "Mid/CMakeLists.txt": "# Mid stands on Low.\nkavri_add_module(Mid\n"
                          "  DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}\n  DEPENDS Low)\n",
    "Mid/Mid.h": '#include "Low/Low.h"\n',
    "Mid/Mid.cpp": '#include "Mid/Mid.h"\n',
    "Mid/Tests/MidTests.cpp": '#include "Mid/Mid.h"\n#include "Low/Low.h"\n#include "Low/Tests/LowFixture.h"\n',
    "Side/CMakeLists.txt": "kavri_add_module(Side DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
    "Side/Side.h": '#include "Low/Low.h"\n',
    "Top/CMakeLists.txt": "add_executable(top Main.cpp)\n"
                          "kavri_declare_target(top DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Mid PRIVATE Side)\n",
    "Top/Main.cpp": '#include "Mid/Mid.h"\n#include "Side/Side.h"\n',
    "Tests/Support/CMakeLists.txt": "kavri_add_module(Support DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
    "Tests/Support/Check.h": '#include "Low/Low.h"\n',
    "Tools/CMakeLists.txt": "add_executable(tool Tool.cpp)\ntarget_link_libraries(tool PRIVATE Mid Side Low)\n",
    "Tools/Tool.cpp": '#include "Low/Tests/LowFixture.h"\n#include "Top/Main.cpp"\n',
    "Docs/Status.md": "# Status\n\n- Layers:\n\n"
                      "  <!-- check-layers: the library graph -->\n"
                      "        0  LowCore\n"
                      "        1  Low <- LowCore\n"
                      "        2  Mid, Side <- Low\n"
                      "        3  top <- Mid, Side\n"
                      "\n"
                      "  <!-- check-layers: end of the library graph -->\n",
}

# (what the case shows, files added or replaced, the lines the check prints for it)
CASES = [
    ("a header reached only through a declared library is undeclared",
     {"Top/Reach.cpp": '#include "Low/Low.h"\n'},
     ['Top/Reach.cpp:1: includes "Low/Low.h" (top does not declare Low)']),
    ("a library of the same level is undeclared",
     {"Mid/Sibling.cpp": '#include "Mid/Mid.h"\n#include "Side/Side.h"\n'},
     ['Mid/Sibling.cpp:2: includes "Side/Side.h" (Mid does not declare Side)']),
    ("a library includes a library above it",
     {"Low/Upward.h": '#pragma once\n#include "Mid/Mid.h"\n'},
     ['Low/Upward.h:2: includes "Mid/Mid.h" (Low does not declare Mid)']),
    ("a library includes a test header of a library it declares",
     {"Mid/Fixture.cpp": '#include "Low/Tests/LowFixture.h"\n'},
     ['Mid/Fixture.cpp:1: includes "Low/Tests/LowFixture.h" (Mid does not declare LowTests)']),
    ("a sub-folder declared by another library belongs to that library",
     {"Low/Core/Reach.cpp": '#include "Low/Low.h"\n'},
     ['Low/Core/Reach.cpp:1: includes "Low/Low.h" (LowCore does not declare Low)']),
    ("a test program reaches beyond its library, its declarations and its own",
     {"Mid/Tests/SideTests.cpp": '#include "Tests/Support/Check.h"\n#include "Side/Side.h"\n'},
     ['Mid/Tests/SideTests.cpp:2: includes "Side/Side.h" (MidTests does not declare Side)']),
    ("a Tests folder deeper in a library belongs to its test program",
     {"Mid/Deep/Tests/DeepTests.cpp": '#include "Tests/Support/Check.h"\n#include "Low/Tests/LowFixture.h"\n'},
     []),
    ("a file outside every declared folder, and an include of it",
     {"Loose/Orphan.h": "", "Mid/Loose.cpp": '#include "Loose/Orphan.h"\n'},
     ["Loose/Orphan.h: lies in no declared folder (give it to a kavri_add_module or kavri_declare_target)",
      'Mid/Loose.cpp:1: includes "Loose/Orphan.h" (which lies in no declared folder)']),
    ("a link line names a target the library does not declare",
     {"Side/CMakeLists.txt": "kavri_add_module(Side DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n"
                             "target_link_libraries(Side PUBLIC Low\n  Mid)\n"},
     ["Side/CMakeLists.txt:3: Side links Mid (Side does not declare Mid)"]),
    ("a target made by hand links a library without a declaration",
     {"Top/CMakeLists.txt": TREE["Top/CMakeLists.txt"] + "add_library(extra STATIC Extra.cpp)\n"
                            "target_link_libraries(extra PRIVATE Low zlib)\n"},
     ["Top/CMakeLists.txt:4: extra links Low (extra is not declared: make it with kavri_add_module or declare "
      "it with kavri_declare_target)"]),
    ("the declared libraries form a cycle",
     {"Ring/CMakeLists.txt": "kavri_add_module(RingA DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/A DEPENDS Low RingB)\n"
                             "kavri_add_module(RingB DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/B DEPENDS RingA)\n",
      "Ring/A/A.h": '#include "Low/Low.h"\n#include "Ring/B/B.h"\n', "Ring/B/B.h": '#include "Ring/A/A.h"\n'},
     ["cycle: RingA -> RingB -> RingA", "  Ring/CMakeLists.txt:1: RingA declares RingB",
      "  Ring/CMakeLists.txt:2: RingB declares RingA"]),
    ("a library inside another library's folder under Runtime/, and a folder there of no library",
     {"Runtime/Outer/CMakeLists.txt": "kavri_add_module(Outer DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Runtime/Outer/Outer.h": '#include "Low/Low.h"\n',
      "Runtime/Outer/Inner/CMakeLists.txt": "kavri_add_module(Inner DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Runtime/Outer/Inner/Inner.h": '#include "Low/Low.h"\n', "Runtime/Empty/Empty.h": ""},
     ["Runtime/Outer/Inner/CMakeLists.txt:1: Inner owns Runtime/Outer/Inner, a folder inside another folder of "
      "Runtime/ (give the library a folder of its own directly under Runtime/)",
      "Runtime/Empty: is no library's folder (declare it with kavri_add_module)",
      "Runtime/Empty/Empty.h: lies in no declared folder (give it to a kavri_add_module or kavri_declare_target)"]),
    ("a library and its test program declare dependencies none of their files uses",
     {"Unused/CMakeLists.txt": "kavri_add_module(Unused DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}\n"
                               "  DEPENDS Low Mid\n  TEST_DEPENDS Support Side)\n",
      "Unused/Unused.h": '#include "Low/Low.h"\n',
      "Unused/Tests/UnusedTests.cpp": '#include "Unused/Unused.h"\n#include "Tests/Support/Check.h"\n'},
     ["Unused/CMakeLists.txt:2: Unused declares Mid, which none of its files uses",
      "Unused/CMakeLists.txt:3: UnusedTests declares Side, which none of its files uses"]),
    ("dependencies used through another library's test header, through a file the CMake file adds, "
     "for their objects alone (no header, or main()), and those of a library without files yet",
     {"Borrow/CMakeLists.txt": "kavri_add_module(Borrow DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Mid\n"
                               "  TEST_DEPENDS Support Side Objects Entry)\n"
                               "target_sources(BorrowTests PRIVATE ${PROJECT_SOURCE_DIR}/Side/Extra.cpp)\n",
      "Borrow/Borrow.h": '#include "Mid/Mid.h"\n',
      "Borrow/Tests/BorrowTests.cpp": '#include "Borrow/Borrow.h"\n#include "Mid/Tests/MidFixture.h"\n',
      "Mid/Tests/MidFixture.h": '#include "Tests/Support/Check.h"\n',
      "Side/Extra.cpp": '#include "Side/Side.h"\n',
      "Objects/CMakeLists.txt": "kavri_add_module(Objects DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Objects/Objects.cpp": '#include "Low/Low.h"\n',
      "Entry/CMakeLists.txt": "kavri_add_module(Entry DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Entry/Entry.h": "", "Entry/Entry.cpp": '#include "Low/Low.h"\nint main() { return 0; }\n',
      "Later/CMakeLists.txt": "kavri_add_module(Later DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Mid Side)\n"},
     []),
    ("a declaration owns a folder that does not exist",
     {"Ghost/CMakeLists.txt": "kavri_add_module(Ghost DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Missing)\n"},
     ['Ghost/CMakeLists.txt:1: Ghost owns "Ghost/Missing", which does not exist']),
]


# (what the case shows, the status page's text, the lines the check prints for it)
STATUS_CASES = [
    ("the status page shows a stale graph",
     TREE["Docs/Status.md"].replace("2  Mid, Side <- Low", "2  Mid <- Low"),
     ['Docs/Status.md:8: shows "2  Mid <- Low" where the declarations give "2  Mid, Side <- Low" '
      "(scripts/check-layers.sh --graph prints the graph)"]),
    ("the status page lacks a library above the graph's end",
     TREE["Docs/Status.md"].replace("\n\n  <!-- check-layers: end", "\n        4  more <- top\n\n  <!-- check-layers: end"),
     ['Docs/Status.md:10: shows "4  more <- top" where the declarations give "" '
      "(scripts/check-layers.sh --graph prints the graph)"]),
    ("the status page has no graph between markers",
     "# Status\n",
     ['Docs/Status.md: holds no library graph between "<!-- check-layers: the library graph -->" and '
      '"<!-- check-layers: end of the library graph -->"']),
]

# Include circles: Mid's Mid and Ring include each other through their sources (one circle of two
# units, a unit being a header with its source), Low's A, B and C in a round of three, and Low's
# test folder a round of its own (its files belong to the test program, not to Low). A source
# including its own header and includes across libraries join no circle. The script's own
# ceilings pass these; the lower ones below do not.
CIRCLES = {
    "Mid/Ring.h": "",
    "Mid/Ring.cpp": '#include "Mid/Ring.h"\n#include "Mid/Mid.h"\n',
    "Mid/Mid.cpp": '#include "Mid/Mid.h"\n#include "Mid/Ring.h"\n',
    "Low/A.h": '#include "Low/B.h"\n',
    "Low/B.h": "",
    "Low/B.cpp": '#include "Low/C.h"\n',
    "Low/C.h": "",
    "Low/C.cpp": '#include "Low/A.h"\n#include "Low/Low.h"\n',
    "Low/Tests/LowFixture.h": '#include "Low/Low.h"\n#include "Low/A.h"\n#include "Low/Tests/LowHelpers.h"\n',
    "Low/Tests/LowHelpers.h": "",
    "Low/Tests/LowHelpers.cpp": '#include "Low/Tests/LowHelpers.h"\n#include "Low/Tests/LowFixture.h"\n',
}
CIRCLE_LINES = ["check-layers:    1 circles in Low, the largest 3 units",
                "check-layers:    1 circles in LowTests, the largest 2 units",
                "check-layers:    1 circles in Mid, the largest 2 units"]
CIRCLE_CEILINGS = '{"circles": 1, "largest": 2, "largest outside Mono": 2}'
CIRCLE_FAULTS = ["scripts/check-layers.sh: include circles: circles 3, past its ceiling 1",
                 "scripts/check-layers.sh: include circles: largest 3, past its ceiling 2",
                 "scripts/check-layers.sh: include circles: largest outside Mono 3, past its ceiling 2"]


def run_check(files, *arguments, ceilings=None):
    """Writes the files into a fresh git tree with the checker (its circle ceilings replaced when
    given); its exit code, fault lines and whole output."""
    folder = tempfile.mkdtemp(prefix="kavri-check-layers-")
    try:
        for path, text in files.items():
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(folder, path), "w", encoding="utf-8") as stream:
                stream.write(text)
        os.makedirs(os.path.join(folder, "scripts"))
        with open(CHECKER, encoding="utf-8") as stream:
            checker = stream.read()
        if ceilings is not None:
            checker = re.sub(r"^CIRCLE_CEILINGS = .*$", "CIRCLE_CEILINGS = " + ceilings, checker, flags=re.M)
        with open(os.path.join(folder, "scripts", "check-layers.sh"), "w", encoding="utf-8") as stream:
            stream.write(checker)
        subprocess.run(["git", "init", "-q", folder], check=True)
        result = subprocess.run(["bash", os.path.join(folder, "scripts", "check-layers.sh"), *arguments],
                                capture_output=True, text=True)
        faults = [line for line in result.stdout.splitlines() if not line.startswith("check-layers:")]
        return result.returncode, faults, result.stdout + result.stderr
    finally:
        shutil.rmtree(folder)


# The hook-table count: a struct named ...Hooks counts with its function-pointer members (also
# through a function typedef, not its other members); a struct made only of function pointers
# counts when another library names it, not when only its own does or when it holds other members.
HOOKED = {
    "Runtime/Hooked/CMakeLists.txt": "kavri_add_module(Hooked DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})\n",
    "Runtime/Hooked/HookedHooks.h":
        "typedef void Callback(int);\nstruct HookedHooks\n{\n    void (*first)(int);\n    Callback* second;\n"
        "    int count;\n};\n",
    "Runtime/Hooked/Tables.h": "struct FilledTable\n{\n    void (*run)();\n};\nstruct OwnTable\n{\n    void (*run)();\n};\n"
                               "struct MixedTable\n{\n    void (*run)();\n    int count;\n};\n",
    "Runtime/Hooked/Hooked.cpp": '#include "Runtime/Hooked/Tables.h"\nOwnTable s_Own;\n',
    "Runtime/User/CMakeLists.txt": "kavri_add_module(User DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Hooked)\n",
    "Runtime/User/User.cpp": '#include "Runtime/Hooked/Tables.h"\nFilledTable s_Filled;\nMixedTable s_Mixed;\n',
    "Docs/Status.md": TREE["Docs/Status.md"].replace("        0  LowCore\n", "        0  Hooked, LowCore\n")
                                            .replace("        1  Low <- LowCore\n",
                                                     "        1  Low <- LowCore\n        1  User <- Hooked\n"),
}
# Past the ceiling of tables the check fails.
TOO_MANY_HOOKS = {"Runtime/Hooked/Many.h": "".join(f"struct Many{i}Hooks\n{{\n    void (*run)();\n}};\n" for i in range(28))}


# The single-setter count: a namespace-scope Set... whose first parameter is a function (through a
# using or inline) counts when another library calls it; a member, a setter of a plain value and a
# setter only its own library calls do not.
SETTERS = {
    "Runtime/Hooked/Setters.h": "using Runner = void (*)(int);\nvoid SetRunner(Runner runner);\n"
                                "void SetOwnRunner(Runner runner);\nvoid SetCount(int count);\n"
                                "struct Widget\n{\n    void SetWidgetRunner(Runner runner);\n};\n"
                                "namespace Deep\n{\nvoid SetInline(void (*run)());\n}\n",
    "Runtime/Hooked/Setters.cpp": '#include "Runtime/Hooked/Setters.h"\nvoid Own() { SetOwnRunner(nullptr); }\n',
    "Runtime/User/Installs.cpp": '#include "Runtime/Hooked/Setters.h"\nvoid Install(Widget& w)\n{\n'
                                 "    SetRunner(nullptr);\n    SetCount(1);\n    w.SetWidgetRunner(nullptr);\n"
                                 "    Deep::SetInline(nullptr);\n}\n",
}
# Past the ceiling of single setters the check fails.
TOO_MANY_SETTERS = {
    "Runtime/Hooked/ManySetters.h": "".join(f"void SetMany{i}(void (*run)());\n" for i in range(20)),
    "Runtime/User/InstallsMany.cpp": '#include "Runtime/Hooked/ManySetters.h"\nvoid InstallMany()\n{\n'
                                     + "".join(f"    SetMany{i}(nullptr);\n" for i in range(20)) + "}\n",
}


def check_single_setters(failures):
    status, faults, output = run_check({**TREE, **HOOKED, **SETTERS})
    if status != 0 or faults or not any(line.startswith("check-layers: single setters: 2 (")
                                        for line in output.splitlines()):
        failures.append(f"the single setters should count 2 (exit {status}):\n{output}")
    status, _, output = run_check({**TREE, **HOOKED, **TOO_MANY_SETTERS})
    if status != 1 or "the single setters grew past" not in output:
        failures.append(f"20 single setters should fail the check (exit {status}):\n{output}")


def check_hook_tables(failures):
    status, faults, output = run_check({**TREE, **HOOKED})
    if status != 0 or faults or "check-layers: hook tables: 2, entries: 3 (named *Hooks: 1 tables, 2 entries)" not in output.splitlines():
        failures.append(f"the hook tables should count 2 tables and 3 entries (exit {status}):\n{output}")
    status, _, output = run_check({**TREE, **HOOKED, **TOO_MANY_HOOKS})
    if status != 1 or "the hook tables grew past" not in output:
        failures.append(f"30 hook tables should fail the check (exit {status}):\n{output}")


def main():
    failures = []
    status, faults, output = run_check(TREE)
    if status != 0 or faults:
        failures.append(f"the declared tree should pass, but the check says (exit {status}):\n{output}")
    check_hook_tables(failures)
    check_single_setters(failures)

    everything = dict(TREE)
    for _, files, _ in CASES:
        everything.update(files)
    status, faults, output = run_check(everything)
    if status != 1:
        failures.append(f"with every case the check should fail with exit 1, not {status}:\n{output}")
    for what, _, expected in CASES:
        missing = [line for line in expected if line not in faults]
        if missing:
            failures.append(f"{what}: missing\n  " + "\n  ".join(missing))
    unexpected = [line for line in faults if not any(line in expected for _, _, expected in CASES)]
    if unexpected:
        failures.append("faults no case expects:\n  " + "\n  ".join(unexpected))

    for what, page, expected in STATUS_CASES:
        status, faults, output = run_check(dict(TREE, **{"Docs/Status.md": page}))
        if status != 1 or faults != expected:
            failures.append(f"{what}: expected exit 1 with\n  " + "\n  ".join(expected) + f"\nbut got:\n{output}")

    status, _, output = run_check(TREE, "--graph")
    page = TREE["Docs/Status.md"]
    shown = page[page.index("  <!-- check-layers: the library graph"):]
    if status != 0 or output != shown:
        failures.append(f"--graph should print the status page's graph with its markers, not (exit {status}):\n{output}")

    status, faults, output = run_check(dict(TREE, **CIRCLES))
    circle_lines = [line for line in output.splitlines() if " circles in " in line]
    if status != 0 or faults or circle_lines != CIRCLE_LINES:
        failures.append("the circles should be listed as\n  " + "\n  ".join(CIRCLE_LINES) +
                        f"\nand pass their ceilings, but the check says (exit {status}):\n{output}")
    status, faults, output = run_check(dict(TREE, **CIRCLES), ceilings=CIRCLE_CEILINGS)
    if status != 1 or faults != CIRCLE_FAULTS:
        failures.append("circles past lower ceilings should fail with\n  " + "\n  ".join(CIRCLE_FAULTS) +
                        f"\nbut the check says (exit {status}):\n{output}")

    for failure in failures:
        print(failure)
    print(f"check-layers-tests: {len(CASES) + len(STATUS_CASES) + 6} cases, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
