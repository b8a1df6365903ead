/*
 * Runs the scanner program over the compiled assemblies, reads its tab-separated output and
 * arranges the methods found into the run-on-load manager's tables. FindRunOnLoadMethods turns
 * output lines into method records and, on request, into a catalog of script classes;
 * MakeRunOnLoadTables then groups the records by class. The order of the assemblies matters in the
 * first step: the first is treated as the engine's and the last as the game's. The order of the
 * records carries over into the calling orders.
 */
#include "Tools/GameBuilder/RunOnLoadMethods.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>
#include "Tools/GameBuilder/AssemblyCompiler.h"
#include "Tools/GameBuilder/ProgramRunner.h"
#include "Tools/GameBuilder/ScriptClassChecks.h"

namespace
{
// Keeps empty fields, so the positions stay fixed when, say, a namespace is empty: "a", tab, tab,
// "b" gives three fields. A line without tabs gives one.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start))
    {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

// The assembly a scanner line names by its argument index; null when the index is not one.
const std::string* AssemblyAt(const std::vector<std::string>& assemblies, const std::string& index)
{
    // At most 9 digits are let through, so the number is at most 999999999 and stoul cannot
    // overflow or throw.
    if (index.empty() || index.size() > 9 || !std::all_of(index.begin(), index.end(), ::isdigit))
        return nullptr;
    const size_t at = std::stoul(index);
    return at < assemblies.size() ? &assemblies[at] : nullptr;
}

// Adds the name if it is new, so the caller's list grows and each name is listed once.
int32_t IndexOf(std::vector<std::string>& names, const std::string& name)
{
    const auto found = std::find(names.begin(), names.end(), name);
    if (found != names.end())
        return int32_t(found - names.begin());
    names.push_back(name);
    return int32_t(names.size() - 1);
}
} // namespace

bool FindRunOnLoadMethods(const ScriptingInputs& inputs, const std::vector<std::string>& assemblies,
                          std::vector<RunOnLoadMethod>& methods, std::string& error, ScriptClassCatalog* classes)
{
    if (!std::filesystem::is_regular_file(inputs.runOnLoadScanner))
    {
        error = "the run-on-load scanner '" + inputs.runOnLoadScanner +
                "' does not exist (build the KavriRunOnLoadScanner target)";
        return false;
    }
    std::vector<std::string> arguments = {inputs.runtime, inputs.runOnLoadScanner};
    arguments.insert(arguments.end(), assemblies.begin(), assemblies.end());
    std::string output;
    if (!RunProgram(arguments, output))
    {
        error = "finding the run-on-load methods failed: " + output;
        // Trailing line breaks of the program's output are cut so that the message ends cleanly.
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        return false;
    }
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> fields = SplitTabs(line);
        // A scanner line has a tag, an assembly index and at least one more field; lines of
        // another shape are skipped.
        const std::string* assembly = fields.size() >= 3 ? AssemblyAt(assemblies, fields[1]) : nullptr;
        if (assembly == nullptr)
            continue; // the runtime's own messages
        const std::string fileName = std::filesystem::path(*assembly).filename().string();
        if (fields[0] == "error")
        {
            error = fileName + ": " + fields[2];
            // Methods read before the error line stay in the list, so the caller should not use it
            // after a failure.
            return false;
        }
        // The pointer comparison works because AssemblyAt returns the address of an element of
        // assemblies itself. It also shows that the list is not empty here.
        if (fields[0] == "method" && fields.size() == 5)
            methods.push_back({fileName, fields[2], fields[3], fields[4], assembly == &assemblies.front()});
        if (classes == nullptr || assembly != &assemblies.back())
            continue;
        classes->assemblyName = fileName;
        if (fields[0] == "class" && fields.size() == 5)
        {
            static const std::map<std::string, ScriptClassInfo::Kind> kKinds = {
                {"behaviour", ScriptClassInfo::kBehaviour},
                {"abstract", ScriptClassInfo::kAbstract},
                {"generic", ScriptClassInfo::kGeneric},
                {"data", ScriptClassInfo::kData}};
            const auto kind = kKinds.find(fields[4]);
            if (kind != kKinds.end())
                classes->classes.push_back({fields[2], fields[3], kind->second, {}});
        }
        // A field line names no class: it belongs to the class added last, so it must follow that
        // class's line.
        if (fields[0] == "field" && fields.size() == 4 && !classes->classes.empty())
            classes->classes.back().fields.emplace_back(fields[2], fields[3]);
    }
    return true;
}

RunOnLoadTables MakeRunOnLoadTables(const std::vector<RunOnLoadMethod>& found)
{
    RunOnLoadTables tables;
    // The key holds the assembly and namespace too, so classes that share only a name get separate
    // entries.
    std::map<std::tuple<std::string, std::string, std::string>, int32_t> classIndices;
    std::vector<int32_t> classOf;
    for (const RunOnLoadMethod& method : found)
    {
        const auto key = std::make_tuple(method.assembly, method.nameSpace, method.className);
        auto known = classIndices.find(key);
        if (known == classIndices.end())
        {
            RunOnLoadTables::Class entry;
            entry.assemblyIndex = IndexOf(tables.assemblyNames, method.assembly);
            entry.namespaceIndex = IndexOf(tables.namespaceNames, method.nameSpace);
            entry.name = method.className;
            entry.isEngine = method.isEngine;
            tables.classes.push_back(entry);
            known = classIndices.emplace(key, int32_t(tables.classes.size() - 1)).first;
        }
        classOf.push_back(known->second);
        ++tables.classes[known->second].methodCount;
    }
    // Each class's methods are stored together, in the order found.
    std::vector<int32_t> nextSlot;
    int32_t first = 0;
    // Running totals turn the counts into ranges, which needs the counting above to be finished.
    // Classes with 2 and 1 methods start at 0 and 2.
    for (RunOnLoadTables::Class& entry : tables.classes)
    {
        entry.firstMethod = first;
        nextSlot.push_back(first);
        first += entry.methodCount;
    }
    tables.methods.resize(found.size());
    // Two numberings are made at once: the slot groups methods by class, while the calling order
    // keeps the order found. For game methods A1, B1, A2 of classes A and B, the slots are 0, 2,
    // 1, so gameOrder is {0, 2, 1} and the order numbers are 0, 1, 2.
    for (size_t i = 0; i < found.size(); ++i)
    {
        const int32_t slot = nextSlot[classOf[i]]++;
        std::vector<int32_t>& order = found[i].isEngine ? tables.engineOrder : tables.gameOrder;
        tables.methods[slot] = {classOf[i], found[i].methodName, int32_t(order.size())};
        order.push_back(slot);
    }
    return tables;
}
