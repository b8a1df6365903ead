#pragma once
// The crash handler: signal handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT that write
// the crashing thread's stack trace to the log between the lines
//     "\n========== OUTPUTING STACK TRACE ==================\n\n"
//     "\n========== END OF STACKTRACE ===========\n\n"
// and then let the installed crash reporter (CrashReporter.h) write its report folder. The
// process then ends by the same signal, so its parent sees how it died.
//
// Chaining: the managed runtime turns faults inside JIT-compiled code into managed exceptions
// (a null reference is a SIGSEGV there). A fault whose instruction lies in managed code is
// passed to the handler that was installed before ours, untouched. The player calls
// InstallCrashHandler at start-up and once more after the scripting runtime has started, so
// that ours sits in front of the runtime's and the runtime's becomes the chained one.
//
// A crash signal that another process sends while a crash is being handled (a second kill, a
// supervisor's SIGABRT) is ignored: the report is always written. Only a fault inside the
// handling itself counts as a crash there.
//
// The handlers run on an alternate signal stack (set up for the calling thread when it has
// none), so a stack overflow can still be reported.

// Installs (or re-installs in front of handlers added since) the five handlers. Safe to call
// more than once; each call also gives the calling thread an alternate stack if it lacks one.
void InstallCrashHandler();

// Puts the handlers that were in place before the first install back.
void UninstallCrashHandler();

// The crash handling proper, from a signal handler (ucontext is its third argument): prints
// "Crash!!!", the module lines and the stack trace, then answers the installed reporter's
// ProcessCrash when useReporter is set (1: a report was written), else 0. A crash inside this
// handling prints "Crash in winutils::ProcessInternalCrash(PEXCEPTION_POINTERS pExInfo)" once and
// answers 0; a further one answers 0 silently.
namespace winutils
{
int ProcessInternalCrash(int signalNumber, siginfo_t* info, void* ucontext, bool useReporter);
}
