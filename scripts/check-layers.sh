#!/usr/bin/env bash
# Checks the code against the dependencies each target declares; fails (exit 1) listing every
# fault with its file and line. The declarations are the one table: each target's
# kavri_add_module or kavri_declare_target call (cmake/KavriModule.cmake) names the folders and
# files it owns and the targets it may use (DEPENDS; its test program <Name>Tests also uses
# TEST_DEPENDS). The most specific declared folder or file owns a path, and a file below a
# Tests folder of a library belongs to that library's test program. Checked:
#   - every #include "..." of an owned file names a header of its own target or of a target it
#     declares directly (a test program: also of its library, what the library declares, the
#     test headers of those, and Tests/Support);
#   - every C or C++ file lies in a declared folder, except in the top-level programs' folders
#     (Tools, Benchmarks, Tests/Fuzz, Tests/EndToEnd), whose includes are not checked;
#   - every target_link_libraries entry that names a target of the tree is declared by the
#     target that links it (undeclared targets may link them only in the top-level folders);
#   - every dependency a target declares is used: one of its files (the test program's, for
#     TEST_DEPENDS) includes a header of it, or it is linked for its objects alone (it owns no
#     header, or it defines main());
#   - the declared targets form no cycle;
#   - the library graph in Docs/Status.md (between its check-layers markers) is the one the
#     declarations give (`scripts/check-layers.sh --graph` prints it);
#   - the include circles: per library, the sets of units (a folder's X.h, X.cpp, X.inl) that
#     include each other round; it fails when their count or the largest passes the ceilings
#     written below (CIRCLE_CEILINGS). `check-layers.sh Physics Audio` also lists the units of
#     every circle of the libraries named.
# It reads the CMake files themselves, so it runs on a clean clone before any build.
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - "$@" <<'PYTHON'
import itertools
import os
import re
import subprocess
import sys
from collections import defaultdict

ROOT = os.getcwd()
# Top-level programs: their files may include anything; their targets' links are checked only
# when they are declared.
UNCHECKED = ("Tools/", "Benchmarks/", "Tests/Fuzz/", "Tests/EndToEnd/")
TEST_SUPPORT = "Tests/Support/"
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inl")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


def listed(*patterns):
    """The tracked and untracked (not ignored) files matching the patterns, sorted."""
    out = subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--", *patterns],
                         check=True, capture_output=True, text=True).stdout
    return sorted(path for path in out.split("\0") if path and os.path.isfile(path))


# --- CMake files: commands with their words and lines ------------------------------------------

def commands(text):
    """Yields (name, [(word, line)...], line) for every command of a CMake file."""
    i, line, n = 0, 1, len(text)
    call = re.compile(r"([A-Za-z_][A-Za-z0-9_]*)[ \t]*\(")
    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c == "#":
            while i < n and text[i] != "\n":
                i += 1
        else:
            m = call.match(text, i)
            if not m or (i > 0 and (text[i - 1].isalnum() or text[i - 1] == "_")):
                i += 1
                continue
            name, start, i = m.group(1), line, m.end()
            words, word, word_line, depth = [], None, line, 0
            while i < n:
                c = text[i]
                if c == "\\" and i + 1 < n:
                    word = (word or "") + text[i:i + 2]
                    i += 2
                    continue
                if c == '"':
                    j = i + 1
                    while j < n and text[j] != '"':
                        j += 2 if text[j] == "\\" else 1
                    if word is None:
                        word_line = line
                    word = (word or "") + text[i + 1:j]
                    line += text[i:j].count("\n")
                    i = j + 1
                    continue
                if c == "#":
                    while i < n and text[i] != "\n":
                        i += 1
                    continue
                if c in " \t\r\n" or (c == ")" and depth == 0):
                    if word is not None:
                        words.append((word, word_line))
                        word = None
                    if c == "\n":
                        line += 1
                    i += 1
                    if c == ")":
                        break
                    continue
                if c == "(":
                    depth += 1
                elif c == ")":
                    depth -= 1
                if word is None:
                    word_line = line
                word = (word or "") + c
                i += 1
            yield name, words, start


def expand(words, variables):
    """The words with ${name} replaced by the variable's values (a list expands to several)."""
    out = []
    for word, line in words:
        whole = re.fullmatch(r"\$\{([A-Za-z0-9_]+)\}", word)
        if whole and whole.group(1) in variables:
            out.extend((value, line) for value in variables[whole.group(1)])
            continue
        for _ in range(8):
            replaced = re.sub(r"\$\{([A-Za-z0-9_]+)\}",
                              lambda m: ";".join(variables.get(m.group(1), [m.group(0)])), word)
            if replaced == word:
                break
            word = replaced
        out.append((word, line))
    return out


class Target:
    def __init__(self, name, where):
        self.name = name
        self.where = where  # "file:line" of its declaration
        self.owns = []  # repository-relative folders and files
        self.depends = []  # (name, "file:line")
        self.library = None  # for a test program: the library it tests


targets = {}  # declared targets by name
defined = {}  # every target the tree defines: name -> defining file
links = []  # (from, to, "file:line", CMake file) of every target_link_libraries entry
compiled = defaultdict(set)  # target -> files its add_library, add_executable or target_sources name
faults = defaultdict(list)  # check -> messages


def split_arguments(words, keywords):
    lists, current = defaultdict(list), None
    for word, line in words:
        if word in keywords:
            current = word
        elif current:
            lists[current].append((word, line))
    return lists


def relative(folder, path):
    if "$" in path:
        return None
    return os.path.relpath(os.path.normpath(os.path.join(ROOT, folder, path)), ROOT)


def declare(name, where, folder, owned, depends):
    if name in targets:
        faults["links"].append(f"{where}: {name} is declared twice (first at {targets[name].where})")
        return None
    target = targets[name] = Target(name, where)
    for path, line in owned:
        path_name = relative(folder, path)
        if path_name is None or not os.path.exists(path_name):
            faults["files"].append(
                f"{where.split(':')[0]}:{line}: {name} owns \"{path_name or path}\", which does not exist")
        else:
            target.owns.append(path_name)
    for dep, line in depends:
        if dep not in LINK_KEYWORDS and "$" not in dep:
            target.depends.append((dep, f"{where.split(':')[0]}:{line}"))
    return target


for cmake_file in listed("CMakeLists.txt", "*/CMakeLists.txt"):
    folder = os.path.dirname(cmake_file)
    variables = {"CMAKE_CURRENT_SOURCE_DIR": [os.path.join(ROOT, folder)],
                 "CMAKE_CURRENT_LIST_DIR": [os.path.join(ROOT, folder)],
                 "PROJECT_SOURCE_DIR": [ROOT], "CMAKE_SOURCE_DIR": [ROOT]}
    with open(cmake_file, encoding="utf-8") as stream:
        text = stream.read()
    for command, words, line in commands(text):
        command = command.lower()
        where = f"{cmake_file}:{line}"
        if command == "set" and words:
            variables[words[0][0]] = [w for w, _ in expand(words[1:], variables) if w != "PARENT_SCOPE"]
            continue
        words = expand(words, variables)
        if not words:
            continue
        name = words[0][0]
        if "$" in name:
            continue
        if command in ("add_library", "add_executable"):
            defined.setdefault(name, cmake_file)
            compiled[name] |= {path for path in (relative(folder, word) for word, _ in words[1:]) if path}
        elif command == "target_sources":
            compiled[name] |= {path for path in (relative(folder, word) for word, _ in words[1:]) if path}
        elif command == "kavri_add_module":
            arguments = split_arguments(words[1:], {"DIRECTORY", "SOURCE_DIRS", "TEST_DIRS", "DEPENDS", "TEST_DEPENDS"})
            defined.setdefault(name, cmake_file)
            declare(name, where, folder, arguments["DIRECTORY"] + arguments["SOURCE_DIRS"], arguments["DEPENDS"])
            # The test program: the library's Tests folder, or the TEST_DIRS.
            test_dirs = [(path + "/Tests", line) for path, line in arguments["DIRECTORY"]] + arguments["TEST_DIRS"]
            tests = declare(name + "Tests", where, folder, [], [(name, line)] + arguments["TEST_DEPENDS"])
            if tests:
                tests.owns = [p for p in (relative(folder, path) for path, _ in test_dirs) if p]
                defined.setdefault(tests.name, cmake_file)
        elif command == "kavri_declare_target":
            arguments = split_arguments(words[1:], {"DIRECTORY", "SOURCE_DIRS", "DEPENDS"})
            declare(name, where, folder, arguments["DIRECTORY"] + arguments["SOURCE_DIRS"], arguments["DEPENDS"])
        elif command == "target_link_libraries":
            for word, word_line in words[1:]:
                if word not in LINK_KEYWORDS and "$" not in word:
                    links.append((name, word, f"{cmake_file}:{word_line}", cmake_file))

# A declared <Name>Tests tests the declared <Name>.
for target in targets.values():
    if target.library is None and target.name.endswith("Tests") and target.name[:-5] in targets:
        target.library = targets[target.name[:-5]]


def depends(target):
    return {dep for dep, _ in target.depends}


def is_test(target):
    return target.name.endswith("Tests")


# --- Ownership -------------------------------------------------------------------------------

owners_by_path = defaultdict(list)
for target in targets.values():
    for path in target.owns:
        owners_by_path[path].append(target)


def test_program(library):
    """The test program of a library, declared or not."""
    name = library.name + "Tests"
    if name not in targets:
        tests = targets[name] = Target(name, library.where)
        tests.depends = [(library.name, library.where)]
    tests = targets[name]
    tests.library = tests.library or library
    return tests


owner_cache = {}


def owners(path):
    """The targets owning a path: the most specific declared folder or file; a file below a
    Tests folder of a library belongs to its test program."""
    if path in owner_cache:
        return owner_cache[path]
    found, prefix = [], path
    while prefix:
        if prefix in owners_by_path:
            found = owners_by_path[prefix]
            break
        prefix = os.path.dirname(prefix)
    below = path[len(prefix):].split("/")[:-1]
    result = []
    for target in found:
        if not is_test(target) and "Tests" in below:
            target = test_program(target)
        result.append(target)
    owner_cache[path] = result
    return result


def may_include(target, header_owner, header):
    if header_owner is target:
        return True
    allowed = {target.name} | depends(target)
    if target.library is not None:
        allowed |= {target.library.name} | depends(target.library)
    if header_owner.name in allowed:
        return True
    if is_test(target):
        if header.startswith(TEST_SUPPORT):
            return True
        # The test headers of a library the test program may use (shared fixtures).
        return header_owner.library is not None and header_owner.library.name in allowed
    return False


include_line = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"')
tracked = set(listed())
included = {}


def includes(path):
    """(line number, header) of every #include "..." of a file that names a file of the tree."""
    if path not in included:
        found = []
        with open(path, encoding="utf-8", errors="replace") as stream:
            for number, text in enumerate(stream, 1):
                m = include_line.match(text)
                if m and m.group(1) in tracked:
                    found.append((number, m.group(1)))
        included[path] = found
    return included[path]


for source in listed(*("*" + suffix for suffix in SOURCE_SUFFIXES)):
    if source.startswith(UNCHECKED):
        continue
    file_owners = owners(source)
    if not file_owners:
        faults["files"].append(
            f"{source}: lies in no declared folder (give it to a kavri_add_module or kavri_declare_target)")
        continue
    for number, header in includes(source):
        header_owners = owners(header)
        for target in file_owners:
            if not header_owners:
                faults["includes"].append(f'{source}:{number}: includes "{header}" (which lies in no declared folder)')
            elif not any(may_include(target, owner, header) for owner in header_owners):
                faults["includes"].append(f'{source}:{number}: includes "{header}" '
                                          f'({target.name} does not declare {header_owners[0].name})')

# --- Declarations nothing uses ---------------------------------------------------------------

HEADER_SUFFIXES = (".h", ".hpp", ".inl")
main_definition = re.compile(r"^[ \t]*int[ \t]+main[ \t]*\(", re.MULTILINE)


def check_unused_declarations():
    """Every declared dependency no file of its target uses: none includes a header of it (or a
    test header of its tests), and it is not linked for its objects alone (a target owning no
    header, or one defining main()). A test header of another library's tests brings what it
    includes itself. A target without files yet declares where its first sources will stand
    and is left out, as is a test program's use of its own library."""
    files, headers, programs = defaultdict(set), defaultdict(set), set()
    for source in listed(*("*" + suffix for suffix in SOURCE_SUFFIXES)):
        for target in owners(source):
            files[target.name].add(source)
            if source.endswith(HEADER_SUFFIXES):
                headers[target.name].add(source)
            elif target.name not in programs:
                with open(source, encoding="utf-8", errors="replace") as stream:
                    if main_definition.search(stream.read()):
                        programs.add(target.name)
    for name, paths in compiled.items():
        files[name] |= {path for path in paths if path in tracked and path.endswith(SOURCE_SUFFIXES)}

    def uses(target, path, seen):
        for _, header in includes(path):
            for owner in owners(header):
                yield owner.name
                if owner.library is not None:
                    yield owner.library.name
                if is_test(owner) and owner is not target and header not in seen:
                    seen.add(header)
                    yield from uses(target, header, seen)

    for target in sorted(targets.values(), key=lambda t: t.name):
        if not files[target.name]:
            continue
        seen = set()
        used = {name for path in sorted(files[target.name]) for name in uses(target, path, seen)}
        for dep, where in target.depends:
            if dep not in targets or dep in used or not headers[dep] or dep in programs:
                continue
            if target.library is not None and dep == target.library.name:
                continue
            faults["unused"].append(f"{where}: {target.name} declares {dep}, which none of its files uses")


check_unused_declarations()

# --- Links -----------------------------------------------------------------------------------

for name, to, where, cmake_file in links:
    if to not in defined:
        continue
    if name in targets:
        if to not in depends(targets[name]):
            faults["links"].append(f"{where}: {name} links {to} ({name} does not declare {to})")
    elif not cmake_file.startswith(UNCHECKED):
        faults["links"].append(f"{where}: {name} links {to} ({name} is not declared: make it with kavri_add_module or "
                               "declare it with kavri_declare_target)")

# --- Cycles ----------------------------------------------------------------------------------

state = {}


def visit(target, path):
    state[target.name] = "open"
    path.append(target)
    for dep, where in target.depends:
        if dep not in targets:
            continue
        if state.get(dep) == "open":
            cycle = path[[t.name for t in path].index(dep):]
            steps = [t.name for t in cycle] + [dep]
            lines = []
            for a, b in zip(steps, steps[1:]):
                lines.append(f"  {next(w for d, w in targets[a].depends if d == b)}: {a} declares {b}")
            faults["cycles"].append("cycle: " + " -> ".join(steps) + "\n" + "\n".join(lines))
        elif dep not in state:
            visit(targets[dep], path)
    path.pop()
    state[target.name] = "done"


for name in sorted(targets):
    if name not in state:
        visit(targets[name], [])

# --- Folders ---------------------------------------------------------------------------------

# Every folder directly under Runtime/ is one library, and no library lies inside another's
# folder: the folder names then draw the library graph truthfully.
RUNTIME = "Runtime/"
runtime_owners = defaultdict(list)
for target in targets.values():
    if is_test(target):
        continue
    for path in target.owns:
        if path.startswith(RUNTIME) and os.path.isdir(path):
            runtime_owners[path].append(target)
for path, owning in sorted(runtime_owners.items()):
    if path.count("/") != 1:
        names = ", ".join(t.name for t in owning)
        faults["folders"].append(f"{owning[0].where}: {names} owns {path}, a folder inside another folder of "
                                 "Runtime/ (give the library a folder of its own directly under Runtime/)")
    elif len(owning) > 1:
        faults["folders"].append(f"{path}: holds {len(owning)} libraries ({', '.join(t.name for t in owning)})")
for entry in sorted(os.listdir(RUNTIME)) if os.path.isdir(RUNTIME) else []:
    path = RUNTIME + entry
    if os.path.isdir(path) and path not in runtime_owners:
        faults["folders"].append(f"{path}: is no library's folder (declare it with kavri_add_module)")

# --- The library graph -----------------------------------------------------------------------

libraries = {name: target for name, target in targets.items() if not is_test(target)}
height = {}


def library_height(name):
    """0 for a library that uses no other; else one above the highest library it uses."""
    if name not in height:
        height[name] = 0  # a cycle is reported above; this only stops the recursion
        uses = [dep for dep in depends(libraries[name]) if dep in libraries]
        height[name] = 1 + max((library_height(dep) for dep in uses), default=-1)
    return height[name]


reach = {}


def reachable(name):
    if name not in reach:
        reach[name] = set()
        for dep in depends(libraries[name]):
            if dep in libraries:
                reach[name] |= {dep} | reachable(dep)
    return reach[name]


def direct_uses(name):
    """What a library uses that none of its other uses already brings (the graph's edges)."""
    uses = {dep for dep in depends(libraries[name]) if dep in libraries}
    return sorted(dep for dep in uses if not any(dep in reachable(other) for other in uses if other != dep))


# The graph Docs/Status.md shows, between these markers: the libraries of the tree without the
# test support and the tools, those of one height with the same edges on one line.
STATUS_PAGE = "Docs/Status.md"
GRAPH_BEGIN = "<!-- check-layers: the library graph -->"
GRAPH_END = "<!-- check-layers: end of the library graph -->"
GRAPH_INDENT = "      "
GRAPH_LEFT_OUT = ("Tests/", "Tools/")


def graph_lines():
    """The graph, bottom up: "height  libraries <- what they use that their other uses do not
    already bring"."""
    rows = defaultdict(list)
    for name, library in libraries.items():
        if not library.where.startswith(GRAPH_LEFT_OUT):
            rows[(library_height(name), tuple(direct_uses(name)))].append(name)
    lines = []
    for (floor, uses), names in sorted(rows.items(), key=lambda row: (row[0][0], sorted(row[1]))):
        lines.append(f"{floor:3d}  {', '.join(sorted(names))}" + (f" <- {', '.join(uses)}" if uses else ""))
    return lines


def graph_block():
    """The text the status page holds between its markers."""
    return "".join(GRAPH_INDENT + line + "\n" for line in graph_lines()) + "\n"


def check_status_graph():
    """The status page's copy of the graph is the one the declarations give."""
    if not os.path.isfile(STATUS_PAGE):
        return
    with open(STATUS_PAGE, encoding="utf-8") as stream:
        text = stream.read()
    begin, end = text.find(GRAPH_BEGIN + "\n"), text.find(GRAPH_END)
    if begin < 0 or end < begin:
        faults["graph"].append(f"{STATUS_PAGE}: holds no library graph between \"{GRAPH_BEGIN}\" and "
                               f"\"{GRAPH_END}\"")
        return
    start, end = begin + len(GRAPH_BEGIN) + 1, text.rfind("\n", 0, end) + 1
    rows = itertools.zip_longest(text[start:end].splitlines(), graph_block().splitlines(), fillvalue="")
    for number, (shown, wanted) in enumerate(rows, text.count("\n", 0, start) + 1):
        if shown != wanted:
            faults["graph"].append(f'{STATUS_PAGE}:{number}: shows "{shown.strip()}" where the declarations give '
                                   f'"{wanted.strip()}" (scripts/check-layers.sh --graph prints the graph)')
            return


if "--graph" in sys.argv[1:]:
    if faults["cycles"]:
        print("\n".join(faults["cycles"]))
        sys.exit(1)
    print("  " + GRAPH_BEGIN + "\n" + graph_block() + "  " + GRAPH_END)
    sys.exit(0)

if not faults["cycles"]:
    print("check-layers: the library graph, bottom up (height: libraries <- what they use that their other uses "
          "do not already bring; test support and tools left out)", flush=True)
    for line in graph_lines():
        print(f"check-layers: {line}", flush=True)
    check_status_graph()

# --- Include circles ---------------------------------------------------------------------------

# A unit is the files of one folder that share a stem (X.h, X.cpp, X.inl); a circle is a strongly
# connected set of more than one unit in the graph of #include "..." edges between units of the
# same library (a Tests folder's files: of its test program; Tools/GameBuilder's: of the builder).
# A circle means none of its units can be read, built or tested without all the others, so the
# count and the largest may only fall: the ceilings below are today's figures.
CIRCLE_CEILINGS = {"circles": 19, "largest": 29, "largest outside Mono": 6}
BUILDER = "Tools/GameBuilder/"


def circle_library(path):
    """The library whose circles a file counts in, or None."""
    if path.startswith(BUILDER):
        return "GameBuilderTests" if "/Tests/" in path[len(BUILDER) - 1:] else "GameBuilder"
    file_owners = [] if path.startswith(UNCHECKED) else owners(path)
    return file_owners[0].name if file_owners else None


def strong_components(edges):
    """The strongly connected components of a graph {node: {node...}} (Tarjan, without recursion)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    for root in sorted(edges):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        while work:
            node, successors = work[-1]
            for successor in successors:
                if successor not in index:
                    index[successor] = low[successor] = len(index)
                    stack.append(successor)
                    on_stack.add(successor)
                    work.append((successor, iter(sorted(edges.get(successor, ())))))
                    break
                if successor in on_stack:
                    low[node] = min(low[node], index[successor])
            else:
                work.pop()
                if work:
                    low[work[-1][0]] = min(low[work[-1][0]], low[node])
                if low[node] == index[node]:
                    component = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        component.append(member)
                        if member == node:
                            break
                    found.append(sorted(component))
    return found


def include_circles(shown):
    """Prints the circles per library (the units of each for the libraries in shown) and
    records a fault where the count or the largest passes its ceiling."""
    graphs = defaultdict(lambda: defaultdict(set))
    for source in listed(*("*" + suffix for suffix in SOURCE_SUFFIXES)):
        library = circle_library(source)
        if library is None:
            continue
        unit = os.path.splitext(source)[0]
        graphs[library][unit]
        with open(source, encoding="utf-8", errors="replace") as stream:
            for text in stream:
                m = include_line.match(text)
                if m and m.group(1) in tracked and circle_library(m.group(1)) == library:
                    included = os.path.splitext(m.group(1))[0]
                    if included != unit:
                        graphs[library][unit].add(included)
    circles = {library: [c for c in strong_components(graph) if len(c) > 1] for library, graph in graphs.items()}
    circles = {library: sorted(found, key=len, reverse=True) for library, found in circles.items() if found}
    print("check-layers: include circles per library (units: a folder's X.h, X.cpp, X.inl; "
          "circles: units that include each other round)", flush=True)
    for library in sorted(circles, key=lambda name: (-len(circles[name][0]), name)):
        found = circles[library]
        print(f"check-layers: {len(found):4d} circles in {library}, the largest {len(found[0])} units", flush=True)
        if library in shown:
            for circle in found:
                print(f"check-layers:        {len(circle)} units: {' '.join(circle)}", flush=True)
    figures = {"circles": sum(len(found) for found in circles.values()),
               "largest": max((len(found[0]) for found in circles.values()), default=0),
               "largest outside Mono": max((len(found[0]) for library, found in circles.items()
                                            if library != "Mono"), default=0)}
    print("check-layers: " + ", ".join(f"{name} {value} (at most {CIRCLE_CEILINGS[name]})"
                                        for name, value in figures.items()), flush=True)
    for name, value in figures.items():
        if value > CIRCLE_CEILINGS[name]:
            faults["circles"].append(f"scripts/check-layers.sh: include circles: {name} {value}, "
                                     f"past its ceiling {CIRCLE_CEILINGS[name]}")


include_circles(set(sys.argv[1:]))

# --- Report ----------------------------------------------------------------------------------

messages = {
    "includes": ("a file includes a header of a target it does not declare (declare it, or reach up through a "
                 "*Hooks table)", "every include is declared"),
    "files": ("a file lies outside every declared folder, or a declared one does not exist",
              "every file lies in a declared folder"),
    "links": ("a target links a target it does not declare", "every link is declared"),
    "unused": ("a target declares a dependency none of its files uses (remove the declaration)",
               "every declared dependency is used"),
    "folders": ("a folder under Runtime/ is not exactly one library", "every folder under Runtime/ is one library"),
    "graph": (f"{STATUS_PAGE} shows another library graph than the declarations give (put in what "
              "scripts/check-layers.sh --graph prints)", f"{STATUS_PAGE} shows the library graph"),
    "cycles": ("the declared dependencies form a cycle (the lower library reaches up through a *Hooks table "
               "instead)", "the declared dependencies form no cycle"),
    "circles": ("more include circles than the ceiling, or a larger one (break it: forward declarations in the "
                "hub header, per-kind lists in the kinds)", "the include circles stay within their ceilings"),
}
failed = False
for check, (failure, success) in messages.items():
    if faults[check]:
        failed = True
        print("\n".join(faults[check]), flush=True)
        print(f"check-layers: {failure}", file=sys.stderr, flush=True)
    else:
        print(f"check-layers: {success}", flush=True)


# --- Hook tables -----------------------------------------------------------------------------
# A hook table is a struct of a header in Runtime/, Platform/ or External/ whose name ends in
# Hooks, or a struct made only of function pointers that a file of another library names (that
# library fills it). Its entries are its function-pointer members (a "(*name)(...)" declarator,
# or a type that a typedef makes a function or function-pointer type). The figure may only fall:
# lower the ceilings when a change removes tables or entries. The tables named *Hooks are also
# counted on their own (the narrower figure earlier reviews counted).
HOOK_TABLE_CEILING, HOOK_ENTRY_CEILING = 22, 89


def hook_tables():
    headers = {h: re.sub(r"//[^\n]*", "", open(h, encoding="utf-8", errors="replace").read())
               for h in listed("Runtime/*.h", "Platform/*.h", "External/*.h") if "/Tests/" not in h}
    function_types = set()
    for text in headers.values():
        function_types |= set(re.findall(r"typedef\s[^;]*?\(\s*\*\s*(\w+)\s*\)\s*\(", text))
        function_types |= set(re.findall(r"typedef\s+[\w:<>\s*&]+?\s\*?(\w+)\s*\(", text))
    pointer = re.compile(r"\(\s*\*\s*\w+\s*\)\s*\(|^(?:const\s+)?(\w+)\s*\*?\s*\w+\s*(?:=[^()]*)?$")
    sources = {s: open(s, encoding="utf-8", errors="replace").read()
               for s in listed(*("*" + suffix for suffix in SOURCE_SUFFIXES))
               if not s.startswith(UNCHECKED) and any(not is_test(t) for t in owners(s))}
    tables = []
    for header, text in headers.items():
        for m in re.finditer(r"\bstruct\s+(\w+)\s*\{", text):
            depth, top = 0, ""
            for c in text[m.end() - 1:]:
                depth += (c == "{") - (c == "}")
                if depth == 0:
                    break
                top += ";" if depth == 1 and c == "}" else c if depth == 1 and c != "{" else ""
            members = [re.sub(r"^((public|private|protected)\s*:\s*)*", "", d.strip()) for d in top.split(";")]
            members = [d for d in members if d and not re.match(r"(static|typedef|using|friend|template|enum)\b", d)]
            entries = [d for d in members if (found := pointer.search(d)) and found.group(1) in (None, *function_types)]
            data = [d for d in members if "(" not in d or re.search(r"\(\s*\*", d)]
            filled_elsewhere = entries and len(entries) == len(data) and any(
                set(owners(source)).isdisjoint(owners(header)) and re.search(rf"\b{m.group(1)}\b", code)
                for source, code in sources.items())
            if m.group(1).endswith("Hooks") or filled_elsewhere:
                tables.append((m.group(1).endswith("Hooks"), len(entries)))
    named = [count for is_named, count in tables if is_named]
    return len(tables), sum(count for _, count in tables), len(named), sum(named)


tables, entries, named_tables, named_entries = hook_tables()
print(f"check-layers: hook tables: {tables}, entries: {entries} (named *Hooks: {named_tables} tables, "
      f"{named_entries} entries)", flush=True)
if tables > HOOK_TABLE_CEILING or entries > HOOK_ENTRY_CEILING:
    failed = True
    print(f"check-layers: the hook tables grew past {HOOK_TABLE_CEILING} tables or {HOOK_ENTRY_CEILING} entries "
          "(reach the layer above through its door instead)", file=sys.stderr, flush=True)


# --- Single setters ----------------------------------------------------------------------------
# A single setter is a one-entry hook: a function at namespace scope in a header of Runtime/ (tests
# left out) named Set... whose first parameter is a function (a "(*name)(...)" declarator, or a
# type that a typedef or using makes a function or function-pointer type), called by a file
# outside its library and outside every test (the library, or a tool, above that installs it).
# The figure may only fall: lower the ceiling with it.
SINGLE_SETTER_CEILING = 16


def single_setters():
    headers = {h: re.sub(r"//[^\n]*", "", open(h, encoding="utf-8", errors="replace").read())
               for h in listed("Runtime/*.h") if "/Tests/" not in h}
    function_types = set()
    for text in headers.values():
        function_types |= set(re.findall(r"typedef\s[^;]*?\(\s*\*\s*(\w+)\s*\)\s*\(", text))
        function_types |= set(re.findall(r"typedef\s+[\w:<>\s*&]+?\s\*?(\w+)\s*\(", text))
        function_types |= set(re.findall(r"\busing\s+(\w+)\s*=[^;]*\(", text))
    sources = {path: open(path, encoding="utf-8", errors="replace").read()
               for path in listed(*("*" + suffix for suffix in SOURCE_SUFFIXES))
               if "/Tests/" not in path and not path.startswith("Tests/")}
    setter = re.compile(r"\bvoid\s+(Set\w+)\s*\(\s*(?:const\s+)?(?:[^,()]*\(\s*\*|(\w+)\b)")
    found = []
    for header, text in headers.items():
        # Namespace-scope text only: class, struct and function bodies are cut out.
        depth, kept, scopes = 0, [], []
        for m in re.finditer(r"\bnamespace\b[^{;]*\{|\{|\}|(?:(?!\bnamespace\b)[^{}])+|namespace", text):
            piece = m.group(0)
            if piece.endswith("{"):
                scopes.append(piece.startswith("namespace"))
                kept.append(piece[:-1] if all(scopes) else "")
            elif piece == "}":
                kept.append(";" if scopes and all(scopes) else "")
                if scopes:
                    scopes.pop()
            elif all(scopes):
                kept.append(piece)
        for m in setter.finditer("".join(kept)):
            if m.group(2) is not None and m.group(2) not in function_types:
                continue
            call = re.compile(rf"\b{m.group(1)}\s*\(")
            if any(set(owners(path)).isdisjoint(owners(header)) and call.search(code)
                   for path, code in sources.items()):
                found.append(f"{header}: {m.group(1)}")
    return found


setters = single_setters()
print(f"check-layers: single setters: {len(setters)} (at most {SINGLE_SETTER_CEILING})", flush=True)
if len(setters) > SINGLE_SETTER_CEILING:
    failed = True
    print("\n".join(setters), flush=True)
    print(f"check-layers: the single setters grew past {SINGLE_SETTER_CEILING} (reach the layer above through "
          "its door instead)", file=sys.stderr, flush=True)
sys.exit(1 if failed else 0)
PYTHON
