#!/usr/bin/env bash
# Checks the one rule for templates whose body lives in a .cpp file: the .cpp explicitly
# instantiates the template for the arguments other files use it with. Another file sees only
# the declaration, so it relies on a copy the defining file emits; an implicit copy there is the
# compiler's to drop once it has inlined every call of its own (g++ at -O3 does), and the program
# then fails to link. Fails (exit 1) listing every template body, with its file and line, that
#   - is a `Transfer` member (the serialization traits reach it from every file that transfers
#     the type): it needs INSTANTIATE_TEMPLATE_TRANSFER(Type) or the object's
#     IMPLEMENT_OBJECT_SERIALIZE(Type) (or a `template void Type::Transfer(Kind&);` of its own);
#   - is any other member or function template that another file names (a file that names both
#     the template and its class, outside the template's declaration): it needs a
#     `template ... Class::name...;` (or `template class Class<...>;`) for each argument used.
# A template that only its own file calls (a private helper called with that file's lambdas)
# needs no instantiation. Templates defined in headers (.h, .inl) are outside the rule.
# Macros are expanded (one file's own and every header's) before instantiations are looked for.
set -euo pipefail
cd "$(dirname "$0")/.."

exec python3 - "$@" <<'PYTHON'
import re
import subprocess
import sys

files = [f for f in subprocess.run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard", "--",
                                    "*.cpp", "*.h", "*.inl"],
                                   capture_output=True, text=True, check=True).stdout.split("\0") if f]

NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)


def code_of(path):
    """The file's code: comments and literals blanked (lines kept), continuation lines joined."""
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    text = NOT_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
    return re.sub(r"\\\n", "  ", text)


def after_angles(text, i):
    """The index after the '>' closing the '<' at text[i]."""
    depth = paren = 0
    while i < len(text):
        c = text[i]
        if c in "([{":
            paren += 1
        elif c in ")]}":
            paren -= 1
        elif paren == 0 and c == "<":
            depth += 1
        elif paren == 0 and c == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


QUALIFIED = re.compile(r"((?:\w+\s*(?:<[^()<>;]*(?:<[^()<>;]*>[^()<>;]*)*>)?\s*::\s*)*(?:operator\b.*|~?\w+))\s*$")
TOKEN = re.compile(r"[{};]|\btemplate\b|^[ \t]*#[^\n]*", re.M)


def template_definitions(text):
    """(line, name) of every function template defined at namespace scope; name is as written
    (`Class::member`, `Class<T>::member`, `function`)."""
    found = []
    blocks = []  # "namespace" or "code", one per open brace
    i = start = 0
    while True:
        m = TOKEN.search(text, i)
        if not m:
            return found
        token = m.group(0)
        if token.lstrip().startswith("#") or token == ";":
            i = start = m.end()
            continue
        if token == "{":
            head = text[start:m.start()]
            blocks.append("namespace" if re.search(r"\bnamespace\b[^;]*$|\bextern\s*$", head) else "code")
            i = start = m.end()
            continue
        if token == "}":
            if blocks:
                blocks.pop()
            i = start = m.end()
            continue
        # `template`: a definition opens with `template<...>`, not inside a class or function.
        j = m.end()
        while j < len(text) and text[j].isspace():
            j += 1
        if "code" in blocks or j >= len(text) or text[j] != "<":
            i = j
            continue
        k = after_angles(text, j)
        if re.fullmatch(r"<\s*>", text[j:k]):
            i = k  # an explicit specialization defines no template
            continue
        while (more := re.match(r"\s*template\s*<", text[k:])):
            k = after_angles(text, k + more.end() - 1)
        paren, p = 0, k
        while p < len(text):
            c = text[p]
            if c == "(":
                paren += 1
            elif c == ")":
                paren -= 1
            elif paren == 0 and c in "{;=":
                break
            p += 1
        head = text[k:p]
        if p < len(text) and text[p] == "{" and "(" in head:
            named = QUALIFIED.search(head.split("(")[0].strip() if not re.search(r"\boperator\s*\(\s*\)", head)
                                     else head[:head.index("operator")] + "operator()")
            if named:
                found.append((text.count("\n", 0, m.start()) + 1, re.sub(r"\s+", "", named.group(1))))
        i = start = p  # the main loop sees the brace (or the semicolon)


MACRO = re.compile(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)(.*)$", re.M)


def macros_of(text):
    return {m.group(1): ([a.strip() for a in m.group(2).split(",") if a.strip()], m.group(3))
            for m in MACRO.finditer(text)}


def call_arguments(text, i):
    """The arguments of the call whose '(' is at text[i], and the index after its ')'."""
    depth, first, arguments = 0, i + 1, []
    for j in range(i, len(text)):
        c = text[j]
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                arguments.append(text[first:j])
                return arguments, j + 1
        elif c == "," and depth == 1:
            arguments.append(text[first:j])
            first = j + 1
    return None, i + 1


def expanded(text, macros):
    """The text with the calls of the macros that (through others) instantiate templates expanded."""
    # Those whose body instantiates, or calls a macro named by a parameter (a list of kinds).
    instantiating = {name for name, (parameters, body) in macros.items() if re.search(r"\btemplate\b", body) or
                     any(re.search(r"\b" + re.escape(parameter) + r"\s*\(", body) for parameter in parameters)}
    while True:
        more = {name for name, (_, body) in macros.items() if name not in instantiating and
                any(re.search(r"\b" + other + r"\b", body) for other in instantiating)}
        if not more:
            break
        instantiating |= more
    if not instantiating:
        return text
    call = re.compile(r"\b(" + "|".join(sorted(instantiating, key=len, reverse=True)) + r")\s*(?=\()")
    for _ in range(6):
        pieces, position = [], 0
        for m in call.finditer(text):
            if m.start() < position:
                continue
            line_start = text.rfind("\n", 0, m.start()) + 1
            if re.match(r"\s*#", text[line_start:m.start()]):
                continue
            arguments, end = call_arguments(text, m.end())
            if arguments is None:
                continue
            parameters, body = macros[m.group(1)]
            for parameter, argument in zip(parameters, arguments):
                body = re.sub(r"(?:##\s*)?\b" + re.escape(parameter) + r"\b(?:\s*##)?", lambda _: argument.strip(), body)
            pieces += [text[position:m.start()], " ", body, " "]
            position = end
        if not pieces:
            return text
        text = "".join(pieces) + text[position:]
    return text


code = {path: code_of(path) for path in files}
header_macros = {}
for path in files:
    if not path.endswith(".cpp"):
        header_macros.update(macros_of(code[path]))


def words(text):
    return set(re.findall(r"\b\w+\b", text))


# A template's declaration names it without using it: every declaration (to its semicolon) is
# left out of the words a file uses.
DECLARATION = re.compile(r"\btemplate\s*<[^;{}]*;")
used_words = {path: words(DECLARATION.sub(" ", text)) for path, text in code.items()}
class_bodies = {}  # class name -> (header, body), for the classes the headers define
for path, text in code.items():
    if path.endswith(".cpp"):
        continue
    for m in re.finditer(r"\b(class|struct)\s+(\w+)\b[^;{()]*\{", text):
        depth, j = 1, m.end()
        while j < len(text) and depth:
            depth += {"{": 1, "}": -1}.get(text[j], 0)
            j += 1
        class_bodies.setdefault(m.group(2), (path, m.group(1), text[m.end():j - 1]))


def is_private(owner, member):
    """Whether the class defined in a header declares the member private or protected."""
    if owner not in class_bodies:
        return False
    _, kind, body = class_bodies[owner]
    flat = re.sub(r"\{[^{}]*\}", " ", body)
    while re.search(r"\{[^{}]*\}", flat):
        flat = re.sub(r"\{[^{}]*\}", " ", flat)
    declared = re.search(r"\b" + re.escape(member) + r"\s*\(", flat)
    if not declared:
        return False
    sections = re.findall(r"\b(public|private|protected)\s*:", flat[:declared.start()])
    access = sections[-1] if sections else ("private" if kind == "class" else "public")
    return access != "public"


def users(path, owner, member):
    """The other files that may call the template: for a private member, those that define the
    class's members or the class itself; otherwise those that name both it and its class."""
    private = owner is not None and is_private(owner, member)
    found = []
    for other, seen in used_words.items():
        if other == path or member not in seen or (owner is not None and owner not in seen):
            continue
        if private and not (re.search(r"\b" + re.escape(owner) + r"\s*::\s*~?\w+\s*\(", code[other]) or
                            class_bodies.get(owner, ("",))[0] == other):
            continue
        if not re.search(r"\b" + re.escape(member) + r"\s*[<(]", DECLARATION.sub(" ", code[other])):
            continue
        found.append(other)
    return found


def declared_in_headers(path, name):
    """Whether a header the .cpp includes declares the function template (without its body)."""
    for included in re.findall(r'^\s*#\s*include\s*"([^"]+)"', code_of(path), re.M):
        for header in (included, "/".join(path.split("/")[:-1] + [included])):
            if header in code and re.search(r"\btemplate\s*<[^;{}]*\b" + re.escape(name) + r"\s*\([^;{}]*;",
                                            code[header]):
                return True
    return False


faults = []
for path in sorted(files):
    if not path.endswith(".cpp"):
        continue
    text = code[path]
    definitions = template_definitions(text)
    if not definitions:
        continue
    local_classes = set(re.findall(r"\b(?:class|struct|union)\s+(\w+)\s*(?:final\s*)?[:{]", text))
    macros = dict(header_macros)
    macros.update(macros_of(text))
    instantiations = None
    for line, name in definitions:
        parts = [re.sub(r"<.*", "", part) for part in name.split("::")]
        member = parts[-1]
        owner = parts[-2] if len(parts) > 1 else None
        if owner in local_classes or member.startswith("operator"):
            continue
        if owner is None and not declared_in_headers(path, member):
            continue  # a function template of this file alone
        if member != "Transfer" and not users(path, owner, member):
            continue
        if instantiations is None:
            instantiations = [m.group(0) for m in
                              re.finditer(r"(?<![\w<])template\s+(?!<)[^;{}]*;", expanded(text, macros))]
        qualified = (r"\b" + re.escape(owner) + r"\s*(?:<[^;]*?>)?\s*::\s*" if owner else r"(?<!::)\b")
        pattern = re.compile(qualified + re.escape(member) + r"\s*[<(]")
        whole_class = re.compile(r"\btemplate\s+(?:class|struct)\s+(?:\w+::)*" + re.escape(owner or "~") + r"\s*<")
        if not any(pattern.search(s) or whole_class.search(s) for s in instantiations):
            faults.append(f"{path}:{line}: {name} is defined here and used from other files, "
                          "but this file instantiates it for no argument")

if faults:
    print(f"check-templates: {len(faults)} template(s) defined in a .cpp file without an explicit instantiation:")
    print("\n".join(faults))
    print("Instantiate each in its .cpp for every argument other files use (a Transfer body: "
          "INSTANTIATE_TEMPLATE_TRANSFER(Type), Runtime/SerializationTransfer/Transfer/TransferInstantiation.h).")
    sys.exit(1)
print("check-templates: every template defined in a .cpp file and used from other files is instantiated there")
PYTHON
