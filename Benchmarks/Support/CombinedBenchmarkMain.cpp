// The combined benchmark program's main. Every benchmark is registered under "<group>/<name>";
// the command line takes the benchmark library's options. The selected benchmarks run group by
// group, each group through its own main (its set-up, its benchmarks, its tear-down) and, when the
// selection spans several groups, each in a process of its own started from this program, as the
// groups' set-ups are made once per process (some end the process when done).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Benchmarks/Support/BenchmarkGroups.h"
#include "Benchmarks/Support/BenchmarkSelection.h"

extern char** environ;

namespace
{
// Set in the environment of a child process: the group it runs.
constexpr const char* kGroupVariable = "KAVRI_BENCHMARK_GROUP";

int RunGroupHere(const std::string& group, std::vector<std::string> arguments)
{
    for (const BenchmarkGroup& candidate : GetBenchmarkGroups())
    {
        if (candidate.name != group)
            continue;
        std::vector<char*> pointers;
        for (std::string& argument : arguments)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return candidate.main(static_cast<int>(arguments.size()), pointers.data());
    }
    std::fprintf(stderr, "%s: this program has no benchmark group \"%s\"\n", arguments[0].c_str(), group.c_str());
    return 1;
}

// Runs the group in a child process of this program; answers whether it ended with 0.
bool RunGroupInChild(const std::string& group, std::vector<std::string> arguments)
{
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::fflush(stdout);
    setenv(kGroupVariable, group.c_str(), 1);
    pid_t child = 0;
    const int failed = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, pointers.data(), environ);
    unsetenv(kGroupVariable);
    if (failed != 0)
    {
        std::fprintf(stderr, "%s: could not start the %s benchmarks\n", arguments[0].c_str(), group.c_str());
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            std::fprintf(stderr, "%s: lost the %s benchmarks' process\n", arguments[0].c_str(), group.c_str());
            return false;
        }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    if (WIFSIGNALED(status))
        std::fprintf(stderr, "%s: the %s benchmarks ended with signal %d\n", arguments[0].c_str(), group.c_str(),
                     WTERMSIG(status));
    else
        std::fprintf(stderr, "%s: the %s benchmarks ended with exit code %d\n", arguments[0].c_str(), group.c_str(),
                     WEXITSTATUS(status));
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    if (const char* group = std::getenv(kGroupVariable))
    {
        const std::string name = group;
        unsetenv(kGroupVariable);
        return RunGroupHere(name, arguments);
    }

    std::vector<std::string> selected;
    std::string error;
    if (!ListSelectedBenchmarks(arguments, selected, error))
    {
        while (!error.empty() && error.back() == '\n')
            error.pop_back();
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    if (selected.empty())
    {
        std::fprintf(stderr, "%s: no benchmark matches the filter (--benchmark_list_tests lists them)\n", argv[0]);
        return 1;
    }
    if (AsksForBenchmarkList(arguments))
    {
        for (const std::string& name : selected)
            std::printf("%s\n", name.c_str());
        return 0;
    }

    const std::vector<BenchmarkGroupSelection> groups = SplitByBenchmarkGroup(selected);
    if (groups.size() > 1 && AsksForBenchmarkOutputFile(arguments))
    {
        std::fprintf(stderr,
                     "%s: --benchmark_out keeps the results of one group; the filter selects %zu groups (filter "
                     "one, e.g. --benchmark_filter=^%s/)\n",
                     argv[0], groups.size(), groups[0].group.c_str());
        return 1;
    }
    if (groups.size() == 1)
    {
        std::vector<std::string> run = arguments;
        run.push_back("--benchmark_list_tests=false");
        run.push_back(ExactBenchmarkFilter(groups[0].benchmarks));
        return RunGroupHere(groups[0].group, run);
    }
    bool allPassed = true;
    for (const BenchmarkGroupSelection& selection : groups)
    {
        std::vector<std::string> run = arguments;
        run.push_back(ExactBenchmarkFilter(selection.benchmarks));
        allPassed = RunGroupInChild(selection.group, run) && allPassed;
    }
    return allPassed ? 0 : 1;
}
