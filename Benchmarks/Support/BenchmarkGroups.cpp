#include "Benchmarks/Support/BenchmarkGroups.h"

#include <map>

namespace
{
struct GroupTable
{
    std::vector<BenchmarkGroup> groups;
    std::string current;
    // The group of every registration object made so far, for names given to it later.
    std::map<const void*, std::string> groupOfBenchmark;
};

// Built on first use: the entries fill it while the program's files are initialized.
GroupTable& Table()
{
    static GroupTable table;
    return table;
}
} // namespace

const std::vector<BenchmarkGroup>& GetBenchmarkGroups() { return Table().groups; }

void BeginBenchmarkGroup(const char* name, BenchmarkGroupMain main)
{
    Table().groups.push_back(BenchmarkGroup{name, main});
    Table().current = name;
}

namespace
{
std::string InGroup(const std::string& group, const std::string& name)
{
    return group.empty() ? name : group + "/" + name;
}

// A new registration object belongs to the current group.
std::string NameOfNewBenchmark(const void* benchmark, const char* name)
{
    GroupTable& table = Table();
    table.groupOfBenchmark[benchmark] = table.current;
    return InGroup(table.current, name);
}

// A name given later keeps the group the object was made in.
std::string RenamedBenchmark(const void* benchmark, const std::string& name)
{
    const auto found = Table().groupOfBenchmark.find(benchmark);
    return found == Table().groupOfBenchmark.end() ? name : InGroup(found->second, name);
}
} // namespace

// Every benchmark's name passes through the benchmark library's registration object: its base
// constructor, or its Name() for a name given afterwards. The combined program links with --wrap
// for these symbols (the constructor's complete and base object ones), so the calls of the
// program's files arrive here and the name gets its group in front; the library's own function
// then runs with it.
extern "C" void __real__ZN9benchmark8internal9BenchmarkC1EPKc(void* self, const char* name);
extern "C" void __real__ZN9benchmark8internal9BenchmarkC2EPKc(void* self, const char* name);
extern "C" void* __real__ZN9benchmark8internal9Benchmark4NameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    void* self, const std::string& name);

extern "C" void __wrap__ZN9benchmark8internal9BenchmarkC1EPKc(void* self, const char* name)
{
    __real__ZN9benchmark8internal9BenchmarkC1EPKc(self, NameOfNewBenchmark(self, name).c_str());
}

extern "C" void __wrap__ZN9benchmark8internal9BenchmarkC2EPKc(void* self, const char* name)
{
    __real__ZN9benchmark8internal9BenchmarkC2EPKc(self, NameOfNewBenchmark(self, name).c_str());
}

extern "C" void* __wrap__ZN9benchmark8internal9Benchmark4NameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
    void* self, const std::string& name)
{
    return __real__ZN9benchmark8internal9Benchmark4NameERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE(
        self, RenamedBenchmark(self, name));
}
