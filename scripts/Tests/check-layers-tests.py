#!/usr/bin/env python3
"""scripts/check-layers.sh on a small tree of its own: the declared tree passes, and with every
case of the table added, the check fails naming exactly the faults of the cases.

The tree: Low (with LowCore owning a sub-folder and a header of Low's folder), Mid and Side on
Low, a program "top" declared by hand on Mid and Side, the test support on Low, and a tool
folder that is not checked."""
import os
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
      "Ring/A/A.h": "", "Ring/B/B.h": ""},
     ["cycle: RingA -> RingB -> RingA", "  Ring/CMakeLists.txt:1: RingA declares RingB",
      "  Ring/CMakeLists.txt:2: RingB declares RingA"]),
    ("a library inside another library's folder under Runtime/, and a folder there of no library",
     {"Runtime/Outer/CMakeLists.txt": "kavri_add_module(Outer DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Runtime/Outer/Outer.h": "",
      "Runtime/Outer/Inner/CMakeLists.txt": "kavri_add_module(Inner DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} DEPENDS Low)\n",
      "Runtime/Outer/Inner/Inner.h": "", "Runtime/Empty/Empty.h": ""},
     ["Runtime/Outer/Inner/CMakeLists.txt:1: Inner owns Runtime/Outer/Inner, a folder inside another folder of "
      "Runtime/ (give the library a folder of its own directly under Runtime/)",
      "Runtime/Empty: is no library's folder (declare it with kavri_add_module)",
      "Runtime/Empty/Empty.h: lies in no declared folder (give it to a kavri_add_module or kavri_declare_target)"]),
    ("a declaration owns a folder that does not exist",
     {"Ghost/CMakeLists.txt": "kavri_add_module(Ghost DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/Missing)\n"},
     ['Ghost/CMakeLists.txt:1: Ghost owns "Ghost/Missing", which does not exist']),
]


def run_check(files):
    """Writes the files into a fresh git tree with the checker; its exit code and fault lines."""
    folder = tempfile.mkdtemp(prefix="kavri-check-layers-")
    try:
        for path, text in files.items():
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(folder, path), "w", encoding="utf-8") as stream:
                stream.write(text)
        os.makedirs(os.path.join(folder, "scripts"))
        shutil.copy(CHECKER, os.path.join(folder, "scripts", "check-layers.sh"))
        subprocess.run(["git", "init", "-q", folder], check=True)
        result = subprocess.run(["bash", os.path.join(folder, "scripts", "check-layers.sh")], capture_output=True,
                                text=True)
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
}
# Past the ceiling of tables the check fails.
TOO_MANY_HOOKS = {"Runtime/Hooked/Many.h": "".join(f"struct Many{i}Hooks\n{{\n    void (*run)();\n}};\n" for i in range(28))}


def check_hook_tables(failures):
    status, faults, output = run_check({**TREE, **HOOKED})
    if status != 0 or faults or "check-layers: hook tables: 2, entries: 3" not in output.splitlines():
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

    for failure in failures:
        print(failure)
    print(f"check-layers-tests: {len(CASES) + 3} cases, {len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
