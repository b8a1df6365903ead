// Signal handlers for crashes, chained with the handlers installed before them.
#include <csignal>
#include "Platform/Windows/Crash/CrashHandler.h"
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include "Platform/Windows/Crash/CrashReporter.h"
#include "Platform/Windows/Crash/CrashSafeIO.h"
#include "Platform/Windows/Crash/StackWalker.h"

namespace
{
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
const int kCrashSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
// Enough for the walker's frame record, the report writer's buffers and libunwind.
const size_t kAlternateStackSize = 256 * 1024;
// The report runs on a stack of its own: a signal arrives on whatever alternate stack the
// faulting thread has, and the managed runtime gives its threads small ones.
const size_t kReportStackSize = 512 * 1024;

struct sigaction s_Previous[kCrashSignalCount]; // what each install replaced
struct sigaction s_Original[kCrashSignalCount]; // what the first install replaced
bool s_HaveOriginal = false;

// The report stack (its lowest page is a guard) and what the switch to it needs. Only the one
// thread that handles the crash uses them.
char* s_ReportStack = nullptr;
ucontext_t s_ReportContext;
ucontext_t s_InterruptedContext;
int s_ReportSignal = 0;
siginfo_t* s_ReportInfo = nullptr;
void* s_ReportUcontext = nullptr;

// 0 before any crash, 1 while the first crash is handled, 2 after a crash inside the handling.
std::atomic<int> s_CrashState{0};
// The thread handling a crash; another thread crashing meanwhile waits for the process to end.
std::atomic<pthread_t> s_CrashingThread{};

int SignalIndex(int signalNumber)
{
    for (int i = 0; i < kCrashSignalCount; ++i)
    {
        if (kCrashSignals[i] == signalNumber)
            return i;
    }
    return -1;
}

void SetUpAlternateStack()
{
    stack_t current;
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0)
        return; // the thread has one already (the managed runtime gives its threads theirs)
    void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackSize;
    if (sigaltstack(&stack, nullptr) != 0)
        munmap(memory, kAlternateStackSize);
}

void AllocateReportStack()
{
    if (s_ReportStack != nullptr)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* memory = mmap(nullptr, kReportStackSize + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    mprotect(memory, page, PROT_NONE);
    s_ReportStack = static_cast<char*>(memory) + page;
}

bool IsOnReportStack()
{
    char here = 0;
    return s_ReportStack != nullptr && &here >= s_ReportStack && &here < s_ReportStack + kReportStackSize;
}

void RunReport() { winutils::ProcessInternalCrash(s_ReportSignal, s_ReportInfo, s_ReportUcontext, true); }

// Runs on the report stack. It becomes the thread's alternate stack: a signal arriving during
// the report (sent from outside, or a fault inside it) is then pushed below the report's frames
// instead of over the interrupted handler's frames at the top of the old alternate stack.
void RunReportOnItsStack()
{
    stack_t stack = {};
    stack.ss_sp = s_ReportStack;
    stack.ss_size = kReportStackSize;
    sigaltstack(&stack, nullptr);
    RunReport();
}

// Writes the report on the report stack when one exists and this is not already on it (a
// crash inside the report comes back here while on it), else on the current stack.
void ReportCrash(int signalNumber, siginfo_t* info, void* ucontext)
{
    s_ReportSignal = signalNumber;
    s_ReportInfo = info;
    s_ReportUcontext = ucontext;
    if (s_ReportStack == nullptr || IsOnReportStack() || getcontext(&s_ReportContext) != 0)
    {
        RunReport();
        return;
    }
    s_ReportContext.uc_stack.ss_sp = s_ReportStack;
    s_ReportContext.uc_stack.ss_size = kReportStackSize;
    s_ReportContext.uc_link = &s_InterruptedContext;
    makecontext(&s_ReportContext, &RunReportOnItsStack, 0);
    if (swapcontext(&s_InterruptedContext, &s_ReportContext) != 0)
        RunReport();
}

// Hands the signal to the handler ours replaced. True when that handler ran.
bool ChainToPrevious(int index, int signalNumber, siginfo_t* info, void* ucontext)
{
    const struct sigaction& previous = s_Previous[index];
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
    {
        previous.sa_sigaction(signalNumber, info, ucontext);
        return true;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
    {
        previous.sa_handler(signalNumber);
        return true;
    }
    return false;
}

// Ends the process by the same signal: with the default action restored, the signal is raised
// again and, blocked while this handler runs, delivered as it returns. A fault that is not
// re-raised by returning (abort, a kill) needs the explicit raise; a synchronous fault would
// recur anyway.
void DieBySignal(int signalNumber)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signalNumber, &fallback, nullptr);
    raise(signalNumber);
}

// A signal another process sent (kill, sigqueue), as against a fault the kernel raised for an
// instruction or one this process raised itself (abort inside the handling is a crash there).
bool IsSentByAnotherProcess(const siginfo_t* info)
{
    return info != nullptr && (info->si_code == SI_USER || info->si_code == SI_TKILL || info->si_code == SI_QUEUE) &&
           info->si_pid != getpid();
}

void CrashSignalHandler(int signalNumber, siginfo_t* info, void* ucontext)
{
    // While a crash is handled, a signal sent from outside is no crash inside the handling:
    // ignored, so that the report is still written and the process ends by the crash's signal.
    if (!pthread_equal(s_CrashingThread.load(), pthread_t{}) && IsSentByAnotherProcess(info))
        return;
    const int index = SignalIndex(signalNumber);
    const uint64_t pc = static_cast<uint64_t>(static_cast<ucontext_t*>(ucontext)->uc_mcontext.gregs[REG_RIP]);
    // Faults in script code are the runtime's own business (null references and the like).
    if (signalNumber != SIGABRT && index >= 0 && IsManagedCodeAddress(pc) &&
        ChainToPrevious(index, signalNumber, info, ucontext))
        return;

    const pthread_t self = pthread_self();
    pthread_t none{};
    if (!s_CrashingThread.compare_exchange_strong(none, self) && !pthread_equal(none, self))
    {
        // Another thread is reporting; it ends the process when done.
        for (;;)
            pause();
    }
    ReportCrash(signalNumber, info, ucontext);
    DieBySignal(signalNumber);
}
} // namespace

namespace winutils
{
int ProcessInternalCrash(int signalNumber, siginfo_t* info, void* ucontext, bool useReporter)
{
    int expected = 0;
    if (!s_CrashState.compare_exchange_strong(expected, 1))
    {
        if (expected == 1)
        {
            s_CrashState.store(2);
            CrashWriteText(STDOUT_FILENO, "Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)\n");
        }
        return 0;
    }
    CrashWriteText(STDOUT_FILENO, "Crash!!!\n");
    CrashStackWalker walker(STDOUT_FILENO);
    walker.LoadModules();
    CrashWriteText(STDOUT_FILENO, "\n========== OUTPUTING STACK TRACE ==================\n\n");
    walker.ShowCallstack(ucontext);
    CrashWriteText(STDOUT_FILENO, "\n========== END OF STACKTRACE ===========\n\n");
    CrashReporting* reporter = GetInstalledCrashReporting();
    if (useReporter && reporter != nullptr && reporter->IsInstalled())
        return reporter->ProcessCrash(signalNumber, info, ucontext);
    return 0;
}
} // namespace winutils

void InstallCrashHandler()
{
    CrashStackWalker::PrepareManagedLookup();
    SetUpAlternateStack();
    AllocateReportStack();
    struct sigaction ours = {};
    ours.sa_sigaction = &CrashSignalHandler;
    // SA_NODEFER: a fault inside the handling must reach the handler again (which then gives
    // up) instead of being forced on a blocked signal.
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&ours.sa_mask);
    for (int i = 0; i < kCrashSignalCount; ++i)
    {
        struct sigaction current;
        if (sigaction(kCrashSignals[i], nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &CrashSignalHandler)
            continue; // still in front
        if (sigaction(kCrashSignals[i], &ours, &s_Previous[i]) == 0 && !s_HaveOriginal)
            s_Original[i] = s_Previous[i];
    }
    s_HaveOriginal = true;
}

void UninstallCrashHandler()
{
    if (!s_HaveOriginal)
        return;
    for (int i = 0; i < kCrashSignalCount; ++i)
        sigaction(kCrashSignals[i], &s_Original[i], nullptr);
    s_HaveOriginal = false;
}
