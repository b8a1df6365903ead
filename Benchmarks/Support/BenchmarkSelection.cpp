#include "Benchmarks/Support/BenchmarkSelection.h"

#include <benchmark/benchmark.h>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace
{
// The value of the last --<flag> or --<flag>=<value> option; `found` says whether there was one.
std::string LastFlagValue(const std::vector<std::string>& arguments, const std::string& flag, bool& found)
{
    found = false;
    std::string value;
    const std::string bare = "--" + flag;
    for (size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (argument == bare)
        {
            found = true;
            value.clear();
        }
        else if (argument.compare(0, bare.size() + 1, bare + "=") == 0)
        {
            found = true;
            value = argument.substr(bare.size() + 1);
        }
    }
    return value;
}

std::vector<char*> ArgumentPointers(std::vector<std::string>& arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

bool ListSelectedBenchmarks(const std::vector<std::string>& arguments, std::vector<std::string>& names,
                            std::string& error)
{
    // The library keeps its options between calls: the filter starts from its default (all, or
    // BENCHMARK_FILTER from the environment) unless the arguments give one.
    std::vector<std::string> listing = arguments;
    const char* defaultFilter = std::getenv("BENCHMARK_FILTER");
    listing.insert(listing.begin() + (listing.empty() ? 0 : 1),
                   std::string("--benchmark_filter=") + (defaultFilter ? defaultFilter : ""));
    listing.push_back("--benchmark_list_tests=true");
    // Listing opens no result file (the library would end the process on a bad name, its message
    // going to the listing's error stream); the run that follows opens it.
    listing.push_back("--benchmark_out=");
    std::vector<char*> pointers = ArgumentPointers(listing);
    int count = static_cast<int>(listing.size());
    benchmark::Initialize(&count, pointers.data());
    if (benchmark::ReportUnrecognizedArguments(count, pointers.data()))
    {
        error = "the options above are not the benchmark library's";
        return false;
    }
    std::ostringstream listed;
    std::ostringstream errors;
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&listed);
    reporter.SetErrorStream(&errors);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    names.clear();
    std::istringstream lines(listed.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    error = errors.str();
    // The library says why nothing matched (no match, or an invalid expression).
    return !names.empty() || error.empty();
}

std::string BenchmarkGroupOf(const std::string& name) { return name.substr(0, name.find('/')); }

std::vector<BenchmarkGroupSelection> SplitByBenchmarkGroup(const std::vector<std::string>& names)
{
    std::vector<BenchmarkGroupSelection> groups;
    for (const std::string& name : names)
    {
        const std::string group = BenchmarkGroupOf(name);
        BenchmarkGroupSelection* selection = nullptr;
        for (BenchmarkGroupSelection& candidate : groups)
            if (candidate.group == group)
                selection = &candidate;
        if (selection == nullptr)
        {
            groups.push_back(BenchmarkGroupSelection{group, {}});
            selection = &groups.back();
        }
        selection->benchmarks.push_back(name);
    }
    return groups;
}

std::string ExactBenchmarkFilter(const std::vector<std::string>& names)
{
    std::string filter = "--benchmark_filter=^(";
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            filter += '|';
        for (const char c : names[i])
        {
            // The library's expressions take a backslash before these, but not before a closing
            // bracket or brace, which a bracket expression holds instead.
            if (c == ']' || c == '}')
            {
                filter += '[';
                filter += c;
                filter += ']';
                continue;
            }
            if (std::string("\\^$.|?*+()[{").find(c) != std::string::npos)
                filter += '\\';
            filter += c;
        }
    }
    return filter + ")$";
}

bool AsksForBenchmarkList(const std::vector<std::string>& arguments)
{
    bool found = false;
    std::string value = LastFlagValue(arguments, "benchmark_list_tests", found);
    for (char& c : value)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The library's false values; anything else (the bare flag too) is true.
    return found && value != "false" && value != "no" && value != "off" && value != "0" && value != "f" && value != "n";
}

bool AsksForBenchmarkOutputFile(const std::vector<std::string>& arguments)
{
    bool found = false;
    return !LastFlagValue(arguments, "benchmark_out", found).empty();
}
