/*
 * Starts the command-line host as a child process once per table row and compares its exit code
 * and the end of what it printed. RunHost collects the output and turns the wait status into a
 * plain number; EndsWith then looks only at the tail, so lines the host prints earlier do not
 * disturb a case. The expected codes run from 0 for a result, through 1 for a raised exception, to
 * 2 for a call that could not be made.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdio>
#include <string>

// The command-line host as a child process: what it prints and its exit code.
namespace
{
struct HostRun
{
    int exitCode;
    std::string output;
};

HostRun RunHost(const std::string& arguments)
{
    // The shell splits the arguments at spaces, which is how one row passes two methods; the paths
    // must therefore hold no spaces. "2>&1" puts error messages into the same pipe as results.
    const std::string command = std::string(KAVRI_BINDING_TEST_HOST) + " " + arguments + " 2>&1";
    HostRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        run.output += buffer;
    const int status = pclose(pipe);
    // A host ended by a signal has no exit code and yields -1, which no row expects.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

TEST(BindingTestHost, PrintsEachResultAndExitsByTheWorstOutcome)
{
    const std::string assembly = std::string(KAVRI_BINDING_TEST_DATA) + "/Managed/KavriBindingTestScripts.dll";
    const struct
    {
        std::string arguments;
        int exitCode;
        std::string outputEnd;
    } cases[] = {
        {assembly + " KavriBindingTests.ObjectTests::CountTransforms", 0, "\n0\n"},
        {assembly + " KavriBindingTests.ObjectTests::InstantiateNull KavriBindingTests.ObjectTests::CountTransforms", 1,
         "\nSystem.ArgumentException: The Object you want to instantiate is null.\n0\n"},
        {assembly + " KavriBindingTests.Missing::Method", 2,
         "No class 'Missing' in namespace 'KavriBindingTests' of KavriBindingTestScripts.dll\n"},
        {assembly + " NoSeparator", 2, "'NoSeparator' is not a method name of the form Namespace.Class::Method\n"},
        {std::string(KAVRI_BINDING_TEST_HOST) + " KavriBindingTests.ObjectTests::CountTransforms", 2,
         "is not inside a data folder's \"Managed\" folder\n"},
        {"/nonexistent/Managed/X.dll A::B", 2, "cannot open '/nonexistent/Managed/X.dll'\n"},
        {"", 2, "not exist, or a runtime or assembly that did not load.\n"},
    };
    for (const auto& c : cases)
    {
        const HostRun run = RunHost(c.arguments);
        EXPECT_EQ(c.exitCode, run.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(EndsWith(run.output, c.outputEnd)) << c.arguments << "\n" << run.output;
    }
}
