#pragma once
// The crash reporter: after the crash handler has written the stack trace to the log, it writes
// the report folder "Crash_<start time>" beside the executable: "error.log" (the signal, the
// machine's memory, the x86-64 registers, the code bytes at the fault, a raw stack dump and the
// loaded modules) and, through the start-up code's crash callback, a copy of the player's log.
// There is no minidump on this platform. "error.log" holds raw stack bytes, so it is created
// readable by its owner only (0600) and the folder 0700.
//
// Configured once at start-up; a report is written at most once per process, on the crashing
// thread, from the crash handler's signal handler: the writer formats into a fixed buffer and
// writes with write(2), and memory is read through CrashSafeRead.
#include <csignal>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"

namespace kavri
{
// Receives the report's properties and files. The player's default ignores them.
class CrashReporter
{
public:
    virtual void AddProperty(const char* name, const char* value) = 0;
    virtual void AddFile(const char* description, const char* path) = 0;
    // Not called by the player.
    virtual bool SubmitReport(const char* text) = 0;
    virtual ~CrashReporter() {}
};

class DefaultCrashReporter : public CrashReporter
{
public:
    void AddProperty(const char*, const char*) override {}
    void AddFile(const char*, const char*) override {}
    bool SubmitReport(const char*) override { return true; }
};

// The sink every CrashReporting uses; the default one unless replaced. Null restores it.
void SetCrashReportSink(CrashReporter* sink);
CrashReporter& GetCrashReportSink();
} // namespace kavri

// Called with the report folder's path (ending in '/') before "error.log" is written.
typedef void (*CrashCallback)(const char* folderPath);

// The start-up code's crash callback: copies the player's log file (ConsoleWriter.h) into the
// folder under its own file name. Does nothing when there is no log file.
void CopyLogFileToCrashFolder(const char* folderPath);

class CrashReporting
{
public:
    // The time stamp is taken now, so the folder is named after the player's start. filesPath:
    // the folder the report folder is made in (the executable's).
    CrashReporting(const char* appName, const char* info, const char* filesPath);
    ~CrashReporting(); // uninstalls
    CrashReporting(const CrashReporting&) = delete;
    CrashReporting& operator=(const CrashReporting&) = delete;

    void SetCrashCallback(CrashCallback callback, bool noDialogs);
    // Makes this the installed reporter; when one is already installed, answers whether it is
    // this one.
    bool Install();
    void Uninstall();
    bool IsInstalled() const;
    // Reported to the sink after the error log, in the order added ("Output log file").
    void AddAttachment(const char* path, const char* description);

    // 0 when a debugger (a tracer) is attached; otherwise HandleCrash. ucontext is the signal
    // handler's third argument.
    int ProcessCrash(int signalNumber, const siginfo_t* info, void* ucontext);

    const KavriStr& GetInfo() const { return m_Info; } // the version text of "error.log"'s first line
    const KavriStr& GetFolderName() const { return m_FolderName; }
    const KavriStr& GetFolderPath() const { return m_FolderPath; }
    const KavriStr& GetErrorLogPath() const { return m_ErrorLogPath; }

private:
    // 1 when a report was written, else 0.
    int HandleCrash(int signalNumber, const siginfo_t* info, void* ucontext);

    struct Attachment
    {
        KavriStr path;
        KavriStr description;
    };

    KavriStr m_AppName;
    KavriStr m_Info;
    KavriStr m_FolderName;
    KavriStr m_FolderPath;
    KavriStr m_ErrorLogPath;
    dynamic_array<Attachment> m_Attachments;
    CrashCallback m_CrashCallback = nullptr;
    bool m_NoDialogs = false;
    bool m_Handled = false;
};

// The installed reporter, or null.
CrashReporting* GetInstalledCrashReporting();

// "%d-%02d-%02d_%02d%02d%02d" of the local time, seconds rounded down to even (the packed
// date-time form keeps two-second steps). 20 bytes are enough.
void FormatCrashTimeStamp(int64_t unixSeconds, char* out, int outSize);

// The exception code and its description for a signal ("an Access Violation" for SIGSEGV, a
// stack overflow when the fault lies within 64 KiB of the stack pointer, ...).
struct CrashExceptionKind
{
    uint32_t code;
    const char* description;
};
CrashExceptionKind DescribeCrashSignal(int signalNumber, int signalCode, uint64_t faultAddress, uint64_t stackPointer);

// The raw stack part of "error.log" (after its "Stack:" heading): 32-bit words from the stack
// pointer up to the lower of stackEnd and the stack pointer + 8192 bytes, four to a line with
// their bytes as characters; a word that cannot be read ends the dump. Written to fd.
void WriteCrashStackDump(int fd, uint64_t stackPointer, uint64_t stackEnd);

// True for module file names whose faults produce no report (compared without case).
bool IsModuleWithoutCrashReport(const char* moduleFileName);
