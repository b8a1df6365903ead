// The crash handler and reporter in child processes that crash on purpose, and the report's
// pieces on small fixtures.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>
#include <pthread.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <vector>
#include "Platform/Windows/Crash/CrashHandler.h"
#include "Platform/Windows/Crash/CrashReporter.h"
#include "Platform/Windows/Crash/StackWalker.h"
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Tests/Support/TemporaryFolder.h"
#if KAVRI_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
const char* const kTraceStart = "\n========== OUTPUTING STACK TRACE ==================\n\n";
const char* const kTraceEnd = "\n========== END OF STACKTRACE ===========\n\n";

std::string g_ChildLogPath;

void CopyChildLog(const char* folder)
{
    const std::string copy = std::string(folder) + "output_log.txt";
    TemporaryFolder::WriteFile(copy, TemporaryFolder::ReadFile(g_ChildLogPath));
}

// The null write must reach the processor: the undefined-behaviour checker would stop it first.
__attribute__((noinline, no_sanitize("undefined"))) void CrashTestWriteThroughNull(volatile int* target)
{
    *target = 42;
}

__attribute__((noinline)) void CrashTestAbort() { abort(); }

// A fault inside the allocator: with the hook armed, the arming thread's next allocation faults
// from within the allocator's call, and every allocation of that thread after that (the crash
// report's, which must make none) leaves a line in the log. Other threads go on as they like.
// Sanitizer builds only: the hook is the sanitizer's.
const char* const kAllocationInReport = "an allocation while the crash was reported\n";
std::atomic<int> g_AllocatorFault{0}; // 0 off, 1 armed, 2 faulted
pthread_t g_AllocatorFaultThread;
[[maybe_unused]] void FaultInsideTheAllocatorHook(const volatile void*, size_t)
{
    if (g_AllocatorFault.load() == 0 || !pthread_equal(pthread_self(), g_AllocatorFaultThread))
        return;
    if (g_AllocatorFault.load() == 1)
    {
        g_AllocatorFault.store(2);
        CrashTestWriteThroughNull(nullptr);
    }
    else if (g_AllocatorFault.load() == 2)
    {
        [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, kAllocationInReport, strlen(kAllocationInReport));
    }
}

[[maybe_unused]] void IgnoreFreeHook(const volatile void*) {}

__attribute__((noinline)) void CrashTestFaultInsideTheAllocator()
{
#if KAVRI_ADDRESS_SANITIZER
    static const bool installed = // the sanitizer takes both hooks or none
        __sanitizer_install_malloc_and_free_hooks(&FaultInsideTheAllocatorHook, &IgnoreFreeHook) != 0;
    if (!installed)
        return;
#endif
    g_AllocatorFaultThread = pthread_self();
    g_AllocatorFault.store(1);
    void* volatile block = malloc(24); // volatile: the pair must not be optimised away
    free(block);
}

// The internal call behind CrashScripts.CrashNatively.
bool g_InternalCallFaultsInsideTheAllocator = false;
__attribute__((noinline)) void CrashTestInternalCall()
{
    if (g_InternalCallFaultsInsideTheAllocator)
        CrashTestFaultInsideTheAllocator();
    CrashTestWriteThroughNull(nullptr);
}

void NoCrashCallback(const char*) {}

void CrashInsideCallback(const char*) { CrashTestWriteThroughNull(nullptr); }

// Pipes between the test and a crashing child's callback: the callback says it runs, then waits
// until the test has sent its signal.
int g_CallbackRunning[2] = {-1, -1};
int g_SignalSent[2] = {-1, -1};

void WaitForSignalInsideCallback(const char* folder)
{
    CopyChildLog(folder);
    char byte = 1;
    [[maybe_unused]] ssize_t written = write(g_CallbackRunning[1], &byte, 1);
    // The sent signal interrupts this read; its handler has run when the read goes on.
    while (read(g_SignalSent[0], &byte, 1) != 1)
    {
    }
}

// Starts the runtime from the test data folder, with reinstall puts the crash handler in front
// of the runtime's handlers again (else the runtime chains to it), and calls a static method of
// the test scripts; its int result, or -1.
int CallCrashScript(const char* method, bool reinstall)
{
    if (!LoadScriptingRuntimeFromDataFolder(KAVRI_CRASH_TEST_DATA))
        return -1;
    if (reinstall)
        InstallCrashHandler();
    MonoApi::mono_add_internal_call("CrashScripts::CrashNatively",
                                    reinterpret_cast<const void*>(&CrashTestInternalCall));
    typedef MonoAssembly* (*OpenFunction)(MonoDomain*, const char*);
    typedef MonoMethod* (*FindMethodFunction)(MonoClass*, const char*, int);
    MonoAssembly* assembly = reinterpret_cast<OpenFunction>(MonoApi::mono_domain_assembly_open)(
        MonoApi::mono_domain_get(), KAVRI_CRASH_TEST_DATA "/Managed/KavriCrashTestScripts.dll");
    if (assembly == nullptr)
        return -1;
    MonoClass* scripts = MonoApi::mono_class_from_name(MonoApi::mono_assembly_get_image(assembly), "", "CrashScripts");
    MonoMethod* function =
        scripts != nullptr
            ? reinterpret_cast<FindMethodFunction>(MonoApi::mono_class_get_method_from_name)(scripts, method, 0)
            : nullptr;
    if (function == nullptr)
        return -1;
    MonoObject* exception = nullptr;
    MonoObject* result = MonoApi::mono_runtime_invoke(function, nullptr, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        return -1;
    return *static_cast<int*>(MonoApi::mono_object_unbox(result));
}

struct ChildResult
{
    int terminatingSignal = 0; // 0 when the child exited
    int exitCode = -1;
    std::string log;    // the child's standard output
    std::string folder; // the one "Crash_" folder, empty when none
};

// Runs body in a child whose standard output (the log) goes to a file, with a reporter that
// writes into the test's folder and the crash handler installed.
ChildResult RunCrashingChild(const TemporaryFolder& folder, const std::function<void()>& body,
                             CrashCallback callback = &CopyChildLog)
{
    g_ChildLogPath = folder / "child_log.txt";
    const pid_t child = fork();
    if (child == 0)
    {
        const int log = open(g_ChildLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(log, STDOUT_FILENO);
        CrashReporting reporter("CrashTestApp", "1.2.3", folder.Path().c_str());
        reporter.SetCrashCallback(callback, true);
        reporter.Install();
        InstallCrashHandler();
        body();
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
    }
    ChildResult result;
    result.terminatingSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.log = TemporaryFolder::ReadFile(g_ChildLogPath);
    if (DIR* directory = opendir(folder.Path().c_str()))
    {
        while (dirent* entry = readdir(directory))
        {
            if (strncmp(entry->d_name, "Crash_", 6) == 0)
                result.folder = folder / entry->d_name;
        }
        closedir(directory);
    }
    return result;
}

std::string TraceOf(const std::string& log)
{
    const size_t start = log.find(kTraceStart);
    const size_t end = log.find(kTraceEnd);
    if (start == std::string::npos || end == std::string::npos || end < start)
        return std::string();
    return log.substr(start + strlen(kTraceStart), end - start - strlen(kTraceStart));
}

int CountLines(const std::string& text)
{
    int lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines;
}
} // namespace

struct CrashCase
{
    const char* name;
    void (*crash)();
    int signal;
    const char* frameName;        // a function the trace must show
    const char* errorLogFragment; // a line error.log must hold
};

class CrashInChild : public ::testing::TestWithParam<CrashCase>
{
};

TEST_P(CrashInChild, WritesTheTraceBetweenTheMarkersAndAReportFolderThenDiesByTheSignal)
{
    const CrashCase& crash = GetParam();
    TemporaryFolder folder;
    const ChildResult result = RunCrashingChild(folder, crash.crash);

    EXPECT_EQ(result.terminatingSignal, crash.signal);
    EXPECT_NE(result.log.find("Crash!!!\n"), std::string::npos);
    EXPECT_NE(result.log.find("SymInit: Symbol-SearchPath: '"), std::string::npos);
    const std::string trace = TraceOf(result.log);
    EXPECT_NE(trace.find(crash.frameName), std::string::npos) << trace;
    EXPECT_NE(trace.find("main"), std::string::npos) << trace;
    EXPECT_LE(CountLines(trace), CrashStackWalker::kMaxFrames);

    ASSERT_FALSE(result.folder.empty());
    struct stat logStat;
    ASSERT_EQ(stat((result.folder + "/error.log").c_str(), &logStat), 0);
    EXPECT_EQ(logStat.st_mode & 0777, 0600u);
    const std::string errorLog = TemporaryFolder::ReadFile(result.folder + "/error.log");
    EXPECT_EQ(errorLog.rfind("CrashTestApp [version: 1.2.3]\r\n\r\n", 0), 0u);
    EXPECT_NE(errorLog.find(crash.errorLogFragment), std::string::npos) << errorLog;
    EXPECT_NE(errorLog.find("Context:\r\nRDI:    0x"), std::string::npos);
    EXPECT_NE(errorLog.find("\r\nBytes at CS:RIP:\r\n"), std::string::npos);
    EXPECT_NE(errorLog.find("\r\n\r\nStack:\r\n0x"), std::string::npos);
    EXPECT_NE(errorLog.find("Module 1\r\n"), std::string::npos);
    EXPECT_NE(errorLog.find("\r\n== [end of error.log] ==\r\n"), std::string::npos);
    // The log was copied by the callback before the error log was written: it holds the trace.
    EXPECT_NE(TemporaryFolder::ReadFile(result.folder + "/output_log.txt").find(kTraceEnd), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    CrashHandler, CrashInChild,
    ::testing::Values(
        CrashCase{"NullWrite", [] { CrashTestWriteThroughNull(nullptr); }, SIGSEGV, "CrashTestWriteThroughNull",
                  "caused an Access Violation (0xc0000005)"},
        CrashCase{"NullWriteLocation", [] { CrashTestWriteThroughNull(nullptr); }, SIGSEGV, "CrashTestWriteThroughNull",
                  "Write to location 0000000000000000 caused an access violation.\r\n"},
        CrashCase{"Abort", [] { CrashTestAbort(); }, SIGABRT, "CrashTestAbort", "caused an Unknown exception type"}),
    [](const ::testing::TestParamInfo<CrashCase>& info) { return std::string(info.param.name); });

TEST(CrashHandler, ASignalSentWhileTheReportIsWrittenLosesNothing)
{
    for (int second : {SIGSEGV, SIGABRT, SIGBUS})
    {
        SCOPED_TRACE(strsignal(second));
        TemporaryFolder folder;
        ASSERT_EQ(pipe(g_CallbackRunning), 0);
        ASSERT_EQ(pipe(g_SignalSent), 0);
        // A helper process sends the second signal once the child's report is under way, as a
        // supervisor or an impatient user would.
        const pid_t sender = fork();
        ASSERT_GE(sender, 0);
        if (sender == 0)
        {
            pid_t child = 0;
            char byte = 0;
            if (read(g_CallbackRunning[0], &child, sizeof(child)) != sizeof(child) ||
                read(g_CallbackRunning[0], &byte, 1) != 1)
                _exit(1);
            if (kill(child, second) != 0)
                _exit(2);
            _exit(write(g_SignalSent[1], &byte, 1) == 1 ? 0 : 3);
        }
        const ChildResult result = RunCrashingChild(
            folder,
            [] {
                const pid_t self = getpid();
                [[maybe_unused]] ssize_t written = write(g_CallbackRunning[1], &self, sizeof(self));
                CrashTestWriteThroughNull(nullptr);
            },
            &WaitForSignalInsideCallback);
        int senderStatus = 0;
        ASSERT_EQ(waitpid(sender, &senderStatus, 0), sender);
        EXPECT_TRUE(WIFEXITED(senderStatus) && WEXITSTATUS(senderStatus) == 0);
        for (int fd : {g_CallbackRunning[0], g_CallbackRunning[1], g_SignalSent[0], g_SignalSent[1]})
            close(fd);

        EXPECT_EQ(result.terminatingSignal, SIGSEGV);
        EXPECT_EQ(result.log.find("Crash in winutils"), std::string::npos) << result.log;
        ASSERT_FALSE(result.folder.empty());
        const std::string errorLog = TemporaryFolder::ReadFile(result.folder + "/error.log");
        EXPECT_NE(errorLog.find("caused an Access Violation (0xc0000005)"), std::string::npos) << errorLog;
        EXPECT_NE(errorLog.find("\r\n== [end of error.log] ==\r\n"), std::string::npos);
    }
}

TEST(CrashHandler, AFaultInsideTheAllocatorIsReportedWithoutAllocating)
{
#if !KAVRI_ADDRESS_SANITIZER
    GTEST_SKIP() << "the allocation hook is the address sanitizer's";
#endif
    struct Case
    {
        const char* what;
        bool managed; // below a script's call, whose frame names come from the runtime
    };
    for (const Case& c : {Case{"native", false}, Case{"below a script", true}})
    {
        SCOPED_TRACE(c.what);
        TemporaryFolder folder;
        const bool managed = c.managed;
        const ChildResult result = RunCrashingChild(
            folder,
            [managed] {
                if (!managed)
                    CrashTestFaultInsideTheAllocator();
                g_InternalCallFaultsInsideTheAllocator = true;
                _exit(CallCrashScript("CrashInsideManagedCall", true) == -1 ? 3 : 4);
            },
            &NoCrashCallback);
        ASSERT_EQ(result.terminatingSignal, SIGSEGV) << result.log;
        const std::string trace = TraceOf(result.log);
        EXPECT_NE(trace.find("FaultInsideTheAllocatorHook"), std::string::npos) << trace;
        if (managed)
        {
            // The method's name comes from the runtime's metadata; its source line, whose look-up
            // allocates, is left out while the crashed thread is inside the allocator.
            EXPECT_NE(trace.find("CrashScripts:CrashInsideManagedCall ()"), std::string::npos) << trace;
            EXPECT_EQ(trace.find("CrashScripts.cs:"), std::string::npos) << trace;
        }
        EXPECT_EQ(result.log.find(kAllocationInReport), std::string::npos) << result.log;
        ASSERT_FALSE(result.folder.empty());
        const std::string errorLog = TemporaryFolder::ReadFile(result.folder + "/error.log");
        EXPECT_NE(errorLog.find("\r\n== [end of error.log] ==\r\n"), std::string::npos) << errorLog;
    }
}

TEST(CrashHandler, ACrashInsideTheHandlingPrintsOneLineAndStillEndsTheProcess)
{
    TemporaryFolder folder;
    const ChildResult result = RunCrashingChild(
        folder, [] { CrashTestWriteThroughNull(nullptr); }, &CrashInsideCallback);
    EXPECT_EQ(result.terminatingSignal, SIGSEGV);
    EXPECT_NE(result.log.find(kTraceEnd), std::string::npos);
    size_t first = result.log.find("Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(result.log.find("Crash in winutils", first + 1), std::string::npos);
    EXPECT_EQ(result.log.find("Crash!!!", result.log.find("Crash!!!") + 1), std::string::npos);
}

// Both orders: the handler installed again after the runtime started (in front of it), and only
// before (the runtime's handler chains native faults to it).
class CrashWithManagedRuntime : public ::testing::TestWithParam<bool>
{
};

TEST_P(CrashWithManagedRuntime, ACrashBelowAManagedMethodShowsItsFrameFromTheRuntime)
{
    TemporaryFolder folder;
    const bool reinstall = GetParam();
    const ChildResult result = RunCrashingChild(
        folder, [reinstall] { _exit(CallCrashScript("CrashInsideManagedCall", reinstall) == -1 ? 3 : 4); });
    ASSERT_EQ(result.terminatingSignal, SIGSEGV) << result.log;
    const std::string trace = TraceOf(result.log);
    EXPECT_NE(trace.find("CrashTestWriteThroughNull"), std::string::npos) << result.log;
    EXPECT_NE(trace.find("(Mono JIT Code) ["), std::string::npos) << trace;
    EXPECT_NE(trace.find("CrashScripts:CrashInsideManagedCall ()"), std::string::npos) << trace;
    EXPECT_NE(trace.find("CrashScripts.cs:"), std::string::npos) << trace;
    EXPECT_FALSE(result.folder.empty());
}

TEST_P(CrashWithManagedRuntime, AManagedNullReferenceStaysAnOrdinaryManagedException)
{
    TemporaryFolder folder;
    const bool reinstall = GetParam();
    const ChildResult result =
        RunCrashingChild(folder, [reinstall] { _exit(CallCrashScript("CatchNullReference", reinstall)); });
    EXPECT_EQ(result.terminatingSignal, 0);
    EXPECT_EQ(result.exitCode, 42) << result.log;
    EXPECT_EQ(result.log.find("Crash!!!"), std::string::npos);
    EXPECT_TRUE(result.folder.empty());
}

INSTANTIATE_TEST_SUITE_P(CrashHandler, CrashWithManagedRuntime, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InstalledAgainAfterTheRuntime"
                                                           : "InstalledBeforeTheRuntimeOnly");
                         });

TEST(CrashHandler, ANormalExitWritesNoReport)
{
    TemporaryFolder folder;
    const ChildResult result = RunCrashingChild(folder, [] {});
    EXPECT_EQ(result.terminatingSignal, 0);
    EXPECT_TRUE(result.folder.empty());
}

TEST(CrashReporter, TheStackDumpPrintsFourWordsALinePaddingTheLastAndTheirBytes)
{
    // 100 bytes below the end of the stack: 25 words, six full lines and one of one word.
    alignas(16) uint8_t stack[100];
    for (int i = 0; i < 100; ++i)
        stack[i] = static_cast<uint8_t>('A' + i % 26);
    stack[0] = 0x01;
    TemporaryFolder folder;
    const std::string path = folder / "dump.txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
    WriteCrashStackDump(fd, reinterpret_cast<uint64_t>(stack), reinterpret_cast<uint64_t>(stack) + sizeof(stack));
    close(fd);
    const std::string dump = TemporaryFolder::ReadFile(path);

    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = dump.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(dump.substr(at, end - at));
    ASSERT_EQ(lines.size(), 8u); // seven lines of words and the final empty line
    char address[32];
    snprintf(address, sizeof(address), "0x%016llx: ", (unsigned long long)reinterpret_cast<uint64_t>(stack));
    EXPECT_EQ(lines[0], std::string(address) + "44434201 48474645 4c4b4a49 504f4e4d .BCDEFGHIJKLMNOP");
    EXPECT_EQ(lines[6].substr(20), "56555453 " + std::string(27, ' ') + "STUV");
    EXPECT_EQ(lines[7], "");
}

TEST(CrashReporter, TheStackDumpStopsAtEightKilobytesOrAtTheFirstUnreadableWord)
{
    const long page = sysconf(_SC_PAGESIZE);
    // Three readable pages with a fourth that cannot be read.
    auto* memory =
        static_cast<uint8_t*>(mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(mprotect(memory + 3 * page, page, PROT_NONE), 0);
    TemporaryFolder folder;
    struct Case
    {
        uint64_t start;
        int expectedWordLines;
    } cases[] = {
        {reinterpret_cast<uint64_t>(memory), 8192 / 16},               // the 8 KiB limit, no stack end given
        {reinterpret_cast<uint64_t>(memory + 3 * page - 64), 64 / 16}, // ends at the unreadable page
    };
    for (const Case& c : cases)
    {
        const std::string path = folder / "dump.txt";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        WriteCrashStackDump(fd, c.start, 0);
        close(fd);
        EXPECT_EQ(CountLines(TemporaryFolder::ReadFile(path)), c.expectedWordLines + 1);
    }
    munmap(memory, 4 * page);
}

TEST(CrashReporter, SignalsMapToTheExceptionDescriptions)
{
    struct Case
    {
        int signal, code;
        uint64_t address, sp;
        uint32_t expectedCode;
        const char* description;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, 0x7fff0000, 0xC0000005, "an Access Violation"},
        {SIGSEGV, SEGV_MAPERR, 0x7ffeff00, 0x7fff0000, 0xC00000FD, "a Stack Overflow"},
        {SIGFPE, FPE_INTDIV, 0, 0, 0xC0000094, "an Integer Divide by Zero"},
        {SIGILL, ILL_ILLOPC, 0, 0, 0xC000001D, "an Illegal Instruction"},
        {SIGBUS, BUS_ADRALN, 0, 0, 0x80000002, "a Datatype Misalignment"},
        {SIGABRT, 0, 0, 0, 0x40000015, "an Unknown exception type"},
    };
    for (const Case& c : cases)
    {
        const CrashExceptionKind kind = DescribeCrashSignal(c.signal, c.code, c.address, c.sp);
        EXPECT_EQ(kind.code, c.expectedCode) << c.description;
        EXPECT_STREQ(kind.description, c.description);
    }
    EXPECT_TRUE(IsModuleWithoutCrashReport("NTDLL.DLL"));
    EXPECT_FALSE(IsModuleWithoutCrashReport("libc.so.6"));
}

TEST(CrashReporter, ThePlayersReportGivesTheVersionJoinedToTheRevision)
{
    // In a child: the set-up installs the handler and keeps its reporter for the process.
    int info[2];
    ASSERT_EQ(pipe(info), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        SetupCrashReporting("");
        const CrashReporting* reporter = GetInstalledCrashReporting();
        const std::string text = reporter != nullptr ? reporter->GetInfo().c_str() : "<no reporter>";
        _exit(write(info[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    close(info[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(info[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(info[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(std::regex_match(text, std::regex("Kavri 5\\.0\\.0f4_[0-9a-f]{12}"))) << text;
}

TEST(CrashReporter, TheFolderIsNamedAfterTheStartTimeInEvenSeconds)
{
    setenv("TZ", "UTC", 1);
    tzset();
    char stamp[32];
    FormatCrashTimeStamp(1700000001, stamp, sizeof(stamp)); // 2023-11-14 22:13:21 UTC
    EXPECT_STREQ(stamp, "2023-11-14_221320");
    CrashReporting reporter("App", "1", "/games/demo");
    EXPECT_EQ(reporter.GetFolderName().substr(0, 6), "Crash_");
    EXPECT_EQ(reporter.GetErrorLogPath(), "/games/demo/" + reporter.GetFolderName() + "/error.log");
    unsetenv("TZ");
    tzset();
}

TEST(StackWalker, ACorruptFrameChainEndsWithinTheFrameCap)
{
    // Frames that point at themselves (a frame-pointer loop), and a long run of plausible
    // return addresses: neither may hang or fault the walk.
    std::vector<uint64_t> frames(64 * 1024);
    ucontext_t context;
    getcontext(&context);
    const uint64_t code = reinterpret_cast<uint64_t>(&CrashTestAbort);
    for (uint64_t& word : frames)
        word = code;
    struct Case
    {
        uint64_t sp, bp, ip;
    } cases[] = {
        {reinterpret_cast<uint64_t>(frames.data()), reinterpret_cast<uint64_t>(frames.data()),
         reinterpret_cast<uint64_t>(frames.data())},
        {reinterpret_cast<uint64_t>(frames.data()), 0x10, code},
    };
    frames[0] = reinterpret_cast<uint64_t>(frames.data());
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        ucontext_t fake = context;
        fake.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(c.sp);
        fake.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(c.bp);
        fake.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(c.ip);
        const int fd = open((folder / "walk.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        CrashStackWalker walker(fd);
        const int printed = walker.ShowCallstack(&fake);
        close(fd);
        EXPECT_GE(printed, 1);
        EXPECT_LE(printed, CrashStackWalker::kMaxFrames);
    }
}

TEST(StackWalker, FrameLinesNameModuleFileAndLine)
{
    CallstackEntry entry = {};
    entry.address = 0x1234;
    char line[2048];
    FormatCallstackEntry(entry, line, sizeof(line));
    EXPECT_STREQ(line, "0x1234 ((<unknown>)) \n");
    strcpy(entry.moduleName, "Mono JIT Code");
    strcpy(entry.fullName, "Game:Update ()");
    strcpy(entry.lineFileName, "Game.cs");
    entry.lineNumber = 12;
    FormatCallstackEntry(entry, line, sizeof(line));
    EXPECT_STREQ(line, "0x1234 (Mono JIT Code) [Game.cs:12] Game:Update () \n");
    entry.address = 0;
    FormatCallstackEntry(entry, line, sizeof(line));
    EXPECT_STREQ(line, "");
}
