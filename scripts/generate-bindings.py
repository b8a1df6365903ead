#!/usr/bin/env python3
"""Writes the internal-call tables of the binding files.

A binding file is one area of the managed API: <Name>.icalls lists its internal calls, one
"<managed name> <C++ body function>" a line (blank lines and lines starting with "#" are
ignored; the same body on two lines is an alias), and <Name>.cpp, when present, holds the
bodies. For each binding file this writes <output>/<area>/<Name>.gen.cpp, which includes the
bodies (so they may be static; a file whose list is empty compiles none), then the null-terminated name array, the parallel function
array and Register<Name>Bindings(). It also writes RegisterAllInternalCalls.gen.cpp from the
core list (CoreBindings.order: one binding file name a line in registration order, "-" for an
empty entry), the modules' lists (common/modules/<Module>.order, the same form: the binding
files of common/modules that the module's internal-call callback registers, in order; each of
those files belongs to exactly one module) and the list of every table for the registration test.

Files are rewritten only when their text changes, so an edit recompiles only what it touches.

usage: generate-bindings.py <source folder> <output folder> [<stamp file>]
"""
import os
import re
import sys

AREAS = ("common/runtime", "common/modules")
NAME_PATTERN = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")
ICALL_PATTERN = re.compile(r"^[A-Za-z_][A-Za-z0-9_.]*(/[A-Za-z_][A-Za-z0-9_]*)*::[A-Za-z_.][A-Za-z0-9_]*$")


class BindingError(Exception):
    pass


def read_icalls(path):
    """The (managed name, body) pairs of one .icalls file, in order."""
    entries = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            words = text.split()
            if len(words) != 2:
                raise BindingError(f"{path}:{number}: expected '<managed name> <body function>', got '{text}'")
            managed, body = words
            if not ICALL_PATTERN.match(managed):
                raise BindingError(f"{path}:{number}: '{managed}' is not a managed name 'Namespace.Class::Method'")
            if not NAME_PATTERN.match(body):
                raise BindingError(f"{path}:{number}: '{body}' is not a C++ function name")
            entries.append((managed, body))
    return entries


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as stream:
            if stream.read() == text:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as stream:
        stream.write(text)


def binding_file_source(area, name, entries, has_bodies):
    lines = [
        f"// Written by scripts/generate-bindings.py from {area}/{name}.icalls; edit that file and",
        f"// {area}/{name}.cpp instead.",
    ]
    if has_bodies:
        lines.append(f'#include "artifacts/generated/{area}/{name}.cpp"')
    lines.append('#include "artifacts/generated/BindingTables.h"')
    lines.append("")
    lines.append("namespace")
    lines.append("{")
    lines.append(f"const char* const s_{name}Names[] = {{")
    for managed, _ in entries:
        lines.append(f'    "{managed}",')
    lines.append("    nullptr};")
    lines.append(f"const void* const s_{name}Functions[] = {{")
    for _, body in entries:
        lines.append(f"    reinterpret_cast<const void*>(&{body}),")
    lines.append("    nullptr};")
    lines.append("} // namespace")
    lines.append("")
    lines.append(f'extern const BindingTable k{name}BindingTable = {{"{name}", s_{name}Names, s_{name}Functions, {len(entries)}}};')
    lines.append("")
    lines.append(f"void Register{name}Bindings()")
    lines.append("{")
    lines.append(f"    RegisterBindingTable(k{name}BindingTable);")
    lines.append("}")
    return "\n".join(lines) + "\n"


def read_order(path, known, area):
    order = []
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            if text != "-" and text not in known:
                raise BindingError(f"{path}:{number}: '{text}' names no binding file of {area}")
            order.append(text)
    return order


def registration_source(order, modules, tables):
    lines = [
        "// Written by scripts/generate-bindings.py from common/runtime/CoreBindings.order and the",
        "// modules' lists (common/modules/*.order).",
        '#include "artifacts/generated/BindingTables.h"',
        '#include "Runtime/ObjectModel/Modules/ModuleBindingHooks.h"',
        '#include "Runtime/ObjectModel/Modules/ModuleManager.h"',
        "",
    ]
    for area, name in tables:
        lines.append(f"extern const BindingTable k{name}BindingTable;")
    listed = set(order)
    for module_order in modules.values():
        listed.update(module_order)
    for name in sorted(listed - {"-"}):
        lines.append(f"void Register{name}Bindings();")
    lines.append("")
    lines.append("namespace")
    lines.append("{")
    for module, module_order in sorted(modules.items()):
        lines.append(f"// The tables the {module} module's internal-call callback registers, in order.")
        lines.append(f"void Register{module}ModuleBindings()")
        lines.append("{")
        for name in module_order:
            if name != "-":
                lines.append(f"    Register{name}Bindings();")
        lines.append("}")
        lines.append("")
    lines.append("// The core list in registration order; an empty entry registers nothing.")
    lines.append("const BindingRegistrationFunction s_CoreRegistrations[] = {")
    for name in order:
        lines.append("    nullptr," if name == "-" else f"    &Register{name}Bindings,")
    lines.append("};")
    lines.append("const BindingTable* const s_AllTables[] = {")
    for area, name in tables:
        lines.append(f"    &k{name}BindingTable,")
    lines.append("    nullptr};")
    lines.append("} // namespace")
    lines.append("")
    lines.append("const BindingRegistrationFunction* GetCoreBindingRegistrations(int& count)")
    lines.append("{")
    lines.append(f"    count = {len(order)};")
    lines.append("    return s_CoreRegistrations;")
    lines.append("}")
    lines.append("")
    lines.append("const BindingTable* const* GetAllBindingTables()")
    lines.append("{")
    lines.append("    return s_AllTables;")
    lines.append("}")
    lines.append("")
    lines.append("void RegisterAllInternalCalls()")
    lines.append("{")
    for module in sorted(modules):
        lines.append(f'    SetModuleBindingRegistration("{module}", &Register{module}ModuleBindings);')
    lines.append("    for (BindingRegistrationFunction registration : s_CoreRegistrations)")
    lines.append("    {")
    lines.append("        if (registration != nullptr)")
    lines.append("            registration();")
    lines.append("    }")
    lines.append("    // The modules' tables: each loaded module's internal-call callback registers its own.")
    lines.append("    ModuleManager::Get().InvokeRegisterICalls();")
    lines.append("}")
    return "\n".join(lines) + "\n"


def generate(source, output):
    tables = []
    seen_names = {}
    registered = {}
    for area in AREAS:
        folder = os.path.join(source, area)
        if not os.path.isdir(folder):
            continue
        for file_name in sorted(os.listdir(folder)):
            if not file_name.endswith(".icalls"):
                continue
            name = file_name[: -len(".icalls")]
            if not NAME_PATTERN.match(name):
                raise BindingError(f"{area}/{file_name}: a binding file's name must be a C++ identifier")
            if name in seen_names:
                raise BindingError(f"{area}/{file_name}: binding file {name} also exists in {seen_names[name]}")
            seen_names[name] = area
            entries = read_icalls(os.path.join(folder, file_name))
            for managed, _ in entries:
                if managed in registered:
                    raise BindingError(f"{area}/{file_name}: {managed} is already registered by {registered[managed]}")
                registered[managed] = f"{area}/{file_name}"
            has_bodies = os.path.isfile(os.path.join(folder, name + ".cpp"))
            if entries and not has_bodies:
                raise BindingError(f"{area}/{file_name}: lists internal calls but {name}.cpp does not exist")
            # Bodies of an empty table are not compiled: an area can write them before it lists them.
            write_if_changed(os.path.join(output, area, name + ".gen.cpp"),
                             binding_file_source(area, name, entries, has_bodies and bool(entries)))
            tables.append((area, name))
    core = {name for area, name in tables if area == "common/runtime"}
    order = read_order(os.path.join(source, "common/runtime/CoreBindings.order"), core, "common/runtime")
    modules = read_module_orders(os.path.join(source, "common/modules"),
                                 {name for area, name in tables if area == "common/modules"})
    write_if_changed(os.path.join(output, "RegisterAllInternalCalls.gen.cpp"), registration_source(order, modules, tables))


def read_module_orders(folder, known):
    """Each module's list of binding files; a module binding file that no list (or two) names fails."""
    modules = {}
    owner = {}
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    for file_name in names:
        if not file_name.endswith(".order"):
            continue
        module = file_name[: -len(".order")]
        if not NAME_PATTERN.match(module):
            raise BindingError(f"common/modules/{file_name}: a module's name must be a C++ identifier")
        modules[module] = read_order(os.path.join(folder, file_name), known, "common/modules")
        for name in modules[module]:
            if name == "-":
                continue
            if name in owner and owner[name] != module:
                raise BindingError(f"common/modules/{file_name}: {name} is already registered by module {owner[name]}")
            owner[name] = module
    for name in sorted(known - set(owner)):
        raise BindingError(f"common/modules/{name}.icalls: no module's list (common/modules/<Module>.order) names it")
    return modules


def main(arguments):
    if len(arguments) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    try:
        generate(arguments[0], arguments[1])
    except (BindingError, OSError) as error:
        sys.stderr.write(f"generate-bindings: {error}\n")
        return 1
    if len(arguments) == 3:
        with open(arguments[2], "w", encoding="utf-8") as stream:
            stream.write("")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
