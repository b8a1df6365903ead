#pragma once
// Which benchmarks of the combined program a command line selects, and the command lines that run
// each group's share of them.
#include <string>
#include <vector>

struct BenchmarkGroupSelection
{
    std::string group;
    std::vector<std::string> benchmarks; // full names, as the benchmark library lists them
};

// The names of the benchmarks the benchmark library's options in `arguments` (argv, the program
// first) select. False, with the library's message in `error`, when the options are not the
// library's or its filter is not a valid expression.
bool ListSelectedBenchmarks(const std::vector<std::string>& arguments, std::vector<std::string>& names,
                            std::string& error);

// The group of a benchmark name, "Math" for "Math/BM_Dot".
std::string BenchmarkGroupOf(const std::string& name);

// The names split by group, groups in the order their first name appears.
std::vector<BenchmarkGroupSelection> SplitByBenchmarkGroup(const std::vector<std::string>& names);

// A --benchmark_filter option that selects exactly these names.
std::string ExactBenchmarkFilter(const std::vector<std::string>& names);

// Whether the options ask only for the names (--benchmark_list_tests), or for the results in a
// file as well (--benchmark_out).
bool AsksForBenchmarkList(const std::vector<std::string>& arguments);
bool AsksForBenchmarkOutputFile(const std::vector<std::string>& arguments);
