#pragma once
// The crash handler's stack walker: the module list and one line per frame of the crashing
// thread, written straight to a file descriptor (the log). Native frames are resolved through
// libunwind and dladdr, frames of JIT-compiled script code through the managed runtime when it
// is running. The walk reads memory only after checking it is mapped and stops after
// kMaxFrames, so a corrupt stack cannot fault or loop the handler.
#include <cstdint>

// One frame. The texts hold at most 2047 characters.
struct CallstackEntry
{
    uint64_t address;
    uint64_t offset; // from the start of the symbol
    uint64_t imageBase;
    int lineNumber;      // 0 when unknown
    char name[2048];     // the symbol as found (mangled for C++)
    char fullName[2048]; // demangled, or the managed method's full name with its signature
    char lineFileName[2048];
    char moduleName[2048];
    char loadedImageName[2048];
};

// The line printed for a frame: "%p (%s) [%s:%d] %s \n" when a source file is known, else
// "%p (%s) %s\n" (address, module, [file, line,] full name). A module name defaults to
// "(<unknown>)". Empty for a zero address. Cut to 2047 characters.
void FormatCallstackEntry(const CallstackEntry& entry, char* out, int outSize);

class CrashStackWalker
{
public:
    enum
    {
        kMaxFrames = 256
    };

    explicit CrashStackWalker(int outputFd);

    // The "SymInit:" and "OS-Version:" lines, then one line per loaded module.
    void LoadModules();

    // Walks from a signal handler's context (a ucontext_t), or from the caller when null.
    // Prints one line per frame and answers the number of frames printed. From a signal's
    // context nothing allocates: native symbols come from the files' symbol tables read in
    // place and are printed as found (not demangled), managed method names are composed from
    // the runtime's metadata, and managed source lines (whose look-up allocates) are left out
    // when the crashed thread is inside an allocator.
    int ShowCallstack(void* signalContext);

    // Resolves the runtime functions the managed look-up needs beyond the bound table. Safe to
    // call at any time; the crash handler calls it when installed and again at a crash.
    static void PrepareManagedLookup();

private:
    void Output(const char* text);
    bool ResolveManagedFrame(uint64_t pc, CallstackEntry& entry);
    void ResolveNativeFrame(uint64_t pc, void* cursor, CallstackEntry& entry);
    // Whether a frame from the cursor's on is an allocator's function (by its symbol).
    bool IsInsideAllocator(const void* cursor);
    // Prints one frame; true when it is managed.
    bool PrintFrame(uint64_t pc, bool faultingFrame, void* cursor);
    // Prints the words above sp that look like return addresses into code; the number printed.
    int ScanForReturnAddresses(uint64_t sp, int maxFrames);

    int m_Fd;
    void* m_Domain;                      // the managed domain, asked once per walk; null without the runtime
    bool m_InCrash = false;              // walking from a signal's context: nothing may allocate
    bool m_CrashInsideAllocator = false; // ... and the crashed thread is inside an allocator
};

// Whether pc lies in code the managed runtime compiled (false when the runtime is not running).
// The crash handler passes faults at such addresses on to the runtime's own handler.
bool IsManagedCodeAddress(uint64_t pc);
