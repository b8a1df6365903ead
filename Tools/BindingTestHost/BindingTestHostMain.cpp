// kavri-binding-test-host: runs managed test methods with every internal call registered and
// prints what each returned or threw, so any binding can be tried from the command line.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "artifacts/generated/BindingTestRunner.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"

namespace
{
const char kUsage[] =
    "usage: kavri-binding-test-host <data folder>/Managed/<assembly.dll> <Namespace.Class::Method>...\n"
    "\n"
    "Starts the scripting runtime from the data folder (its \"Mono\" folder holds the runtime\n"
    "shim, its \"Managed\" folder KavriEngine.dll and the assembly), registers every internal\n"
    "call and runs each named static parameterless method in order, in play mode, ending a frame\n"
    "after each. Prints one line per method: what it returned (nothing for void, \"null\" for\n"
    "null), or \"ExceptionType: message\" when it threw.\n"
    "\n"
    "Exit codes: 0 every method returned; 1 a method threw; 2 bad arguments, a method that does\n"
    "not exist, or a runtime or assembly that did not load.\n";

// These values become the process's exit status and are spelled out in kUsage, so the two must
// change together.
enum ExitCode
{
    kAllReturned = 0,
    kSomeThrew = 1,
    kCannotRun = 2
};
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    {
        std::fputs(kUsage, stdout);
        return kAllReturned;
    }
    // Three arguments are the least that can run: the program, the assembly and one method.
    if (argc < 3)
    {
        std::fputs(kUsage, stderr);
        return kCannotRun;
    }
    // The runner makes the data folder the current directory: paths are made absolute first.
    char resolved[PATH_MAX];
    // realpath also fails for a path that does not exist, so a missing assembly stops here. It
    // resolves links too, so the folder check below sees where the file really lies.
    if (realpath(argv[1], resolved) == nullptr)
    {
        std::fprintf(stderr, "kavri-binding-test-host: cannot open '%s'\n", argv[1]);
        return kCannotRun;
    }
    const KavriStr assemblyPath(resolved);
    // For "/g/Data/Managed/Game.dll" this gives "/g/Data/Managed"; dataFolder then becomes
    // "/g/Data", and "Game.dll" is the name passed to the start call.
    const KavriStr managedFolder = DeleteLastPathNameComponent(assemblyPath);
    if (GetLastPathNameComponent(managedFolder) != "Managed")
    {
        std::fprintf(stderr, "kavri-binding-test-host: '%s' is not inside a data folder's \"Managed\" folder\n",
                     argv[1]);
        return kCannotRun;
    }
    const KavriStr dataFolder = DeleteLastPathNameComponent(managedFolder);
    KavriStr error;
    if (!StartBindingTestEnvironment(dataFolder, GetLastPathNameComponent(assemblyPath), error))
    {
        std::fprintf(stderr, "kavri-binding-test-host: %s\n", error.c_str());
        return kCannotRun;
    }
    int exitCode = kAllReturned;
    for (int i = 2; i < argc; ++i)
    {
        const ManagedTestOutcome outcome = RunManagedTestMethod(argv[i]);
        // An unknown method ends the run: the methods after it are not called, and kCannotRun
        // replaces a kSomeThrew left by an earlier one. Its text goes to stderr, which keeps
        // stdout to one result per method that ran.
        if (outcome.kind == ManagedTestOutcome::kNotFound)
        {
            std::fprintf(stderr, "kavri-binding-test-host: %s\n", outcome.text.c_str());
            exitCode = kCannotRun;
            break;
        }
        std::printf("%s\n", outcome.text.c_str());
        // A throw does not end the loop, and a later method that returns normally leaves the code
        // at kSomeThrew.
        if (outcome.kind == ManagedTestOutcome::kThrew)
            exitCode = kSomeThrew;
    }
    // The break above also leads here, so an environment that started is stopped even when a
    // method was not found; the earlier returns all come before a successful start.
    StopBindingTestEnvironment();
    return exitCode;
}
