// The crash report folder and its "error.log".
#include "Platform/Windows/Crash/CrashReporter.h"
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <ucontext.h>
#include <unistd.h>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include "External/Win32/WindowSystem.h"
#include "Platform/Windows/Crash/CrashSafeIO.h"
#include "Runtime/Foundation/Logging/ConsoleWriter.h"

namespace
{
// Both s_Sink's initial value and the fallback when SetCrashReportSink is given null, so s_Sink is
// not null and GetCrashReportSink can return a reference without a check.
kavri::DefaultCrashReporter s_DefaultSink;
kavri::CrashReporter* s_Sink = &s_DefaultSink;
// Holds a plain pointer without ownership. Install fills it by compare-and-exchange when it is
// empty, and Uninstall, which the destructor also runs, empties it if it still names that object.
std::atomic<CrashReporting*> s_Installed{nullptr};
// Shared by every CrashReporting, whereas m_Handled belongs to one object. HandleCrash claims it
// by compare-and-exchange, so a second thread that crashes while a report is being written gets 0
// and does not touch s_ReportBuffer.
std::atomic<bool> s_ReportInProgress{false};

// Matched against the file name of the module that holds the faulting instruction, without its
// folder. The whole name must match, so an entry does not cover longer names that begin with it.
const char* const kModulesWithoutReport[] = {"iexplore.exe",
                                             "firefox.exe",
                                             "Flash9.ocx",
                                             "ntdll.dll",
                                             "Explorer.EXE",
                                             "QuickTimeH264.qtx",
                                             "wmnetmgr.dll",
                                             "RPCRT4.dll",
                                             "mshtml.dll",
                                             "ieframe.dll",
                                             "dirapi.dll",
                                             "mswsock.dll",
                                             "ole32.dll",
                                             "Download.dll",
                                             "WebHelper.dll",
                                             "AcroIEHelper.dll",
                                             "Shockwave 3d Asset.x32",
                                             "Flash9b.ocx",
                                             "Flash9c.ocx",
                                             "Flash9d.ocx",
                                             "Flash9e.ocx",
                                             "Flash9f.ocx",
                                             "Flash9g.ocx"};

// The report writer: pieces of at most 1024 characters gathered in 8 KiB and written out
// whenever more than 7168 bytes wait, so a piece always fits. The buffer is not on the stack:
// the handler runs on a small alternate stack, and only one writer exists at a time.
char s_ReportBuffer[8192];

// Every instance formats into the same s_ReportBuffer and starts at fill 0. A writer must
// therefore be flushed and finished before the next one prints, which is why HandleCrash puts its
// writers in separate scopes around WriteCrashStackDump.
class ReportWriter
{
public:
    explicit ReportWriter(int fd) : m_Fd(fd), m_Buffer(s_ReportBuffer) {}
    // Writes the waiting rest, so the writer's scope has to end before its descriptor is closed.
    // After an explicit Flush this does nothing, because m_Fill is 0 again.
    ~ReportWriter() { Flush(); }

    // In the format attribute the implicit this counts as argument 1, which makes the format
    // string 2 and the first variable argument 3.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // At a fill of exactly 7168 there is no flush yet: 7168 + 1024 = 8192 still fits the
        // buffer.
        if (m_Fill > 7168)
            Flush();
        char piece[1025];
        va_list arguments;
        va_start(arguments, format);
        int length = vsnprintf(piece, sizeof(piece), format, arguments);
        va_end(arguments);
        if (length <= 0)
            return;
        // vsnprintf returns the length the full text would have had, not what it stored. For a
        // 3000-character text, piece holds 1024 characters and a terminator, so the length is cut
        // to 1024 before the copy.
        if (length > 1024)
            length = 1024;
        memcpy(m_Buffer + m_Fill, piece, static_cast<size_t>(length));
        m_Fill += length;
    }

    void Flush()
    {
        if (m_Fill > 0)
            CrashWriteBytes(m_Fd, m_Buffer, static_cast<size_t>(m_Fill));
        m_Fill = 0;
    }

private:
    int m_Fd;
    char* m_Buffer;
    int m_Fill = 0;
};

// Rounds up to whole mebibytes: 1 byte gives 1, 1048576 bytes give 1 and 1048577 bytes give 2.
uint64_t ToMB(uint64_t bytes) { return (bytes + 1048575) / 1048576; }

// The result points into path and lives as long as it does. A path without a slash is returned
// whole, and one that ends in a slash gives an empty string.
const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Reads a whole small /proc file into buffer (zero-terminated); the length, or -1.
int ReadProcFile(const char* path, char* buffer, int size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int fill = 0;
    // One read may return less than was asked for, so reading goes on until end of file, an error
    // or a full buffer. One byte is kept back for the terminator; a longer file is cut there, and
    // an error after some bytes still returns those bytes.
    while (fill < size - 1)
    {
        const ssize_t n = read(fd, buffer + fill, static_cast<size_t>(size - 1 - fill));
        if (n <= 0)
            break;
        fill += static_cast<int>(n);
    }
    close(fd);
    buffer[fill] = '\0';
    return fill;
}

// An unreadable status file or a missing field counts as no tracer, so ProcessCrash goes on to
// write the report.
bool IsTracerAttached()
{
    char status[4096];
    if (ReadProcFile("/proc/self/status", status, sizeof(status)) <= 0)
        return false;
    const char* tracer = strstr(status, "TracerPid:");
    // The label is 10 characters long, so tracer + 10 is where the number begins; strtol skips the
    // white space before it. A value of 0 means that no process is tracing this one.
    return tracer != nullptr && strtol(tracer + 10, nullptr, 10) != 0;
}

// The end of the memory mapping that holds address (the top of a thread's stack), 0 when not
// found. /proc/self/maps is read in pieces so no line needs the heap.
uint64_t FindMappingEnd(uint64_t address)
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[8192];
    int fill = 0;
    uint64_t result = 0;
    for (;;)
    {
        // New bytes go behind the unfinished line kept from the previous round, and one byte stays
        // free for the terminator that strchr and sscanf rely on.
        const ssize_t n = read(fd, buffer + fill, sizeof(buffer) - 1 - static_cast<size_t>(fill));
        if (n <= 0)
            break;
        fill += static_cast<int>(n);
        buffer[fill] = '\0';
        char* line = buffer;
        char* end;
        while ((end = strchr(line, '\n')) != nullptr)
        {
            *end = '\0';
            unsigned long long low = 0, high = 0;
            // The upper bound of a mapping is exclusive. For a line beginning "7ffc1000-7ffe2000",
            // address 7ffe1ff0 gives 7ffe2000, while address 7ffe2000 itself does not match.
            if (sscanf(line, "%llx-%llx", &low, &high) == 2 && address >= low && address < high)
                result = high;
            line = end + 1;
        }
        // What is left after the last newline is the start of a line whose rest has not been read.
        // With 8191 bytes in the buffer and the last line starting at 8150, 41 bytes move to the
        // front and the next read continues at offset 41.
        fill = static_cast<int>(buffer + fill - line);
        memmove(buffer, line, static_cast<size_t>(fill));
        if (result != 0)
            break;
    }
    close(fd);
    return result;
}

// Leaves the whole section out when sysinfo fails. Free memory here is unused RAM alone, so memory
// the kernel holds as file cache counts as in use.
void WriteMemoryStatus(ReportWriter& writer)
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return;
    // sysinfo gives its sizes in multiples of mem_unit bytes, so each one is scaled before use; a
    // unit of 0 is taken as 1.
    const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    const uint64_t total = info.totalram * unit, freeRam = info.freeram * unit;
    const uint64_t swapTotal = info.totalswap * unit, swapFree = info.freeswap * unit;
    // User address space of x86-64: 128 TiB; in use: the process's virtual size.
    const uint64_t addressSpace = 1ull << 47;
    uint64_t used = 0;
    char statm[256];
    // The first number in statm is the virtual size in pages. With 4096-byte pages, 50000 pages
    // are 204800000 bytes, which ToMB turns into 196. If the file cannot be read, used stays 0 and
    // the whole address space is shown as free.
    if (ReadProcFile("/proc/self/statm", statm, sizeof(statm)) > 0)
        used = strtoull(statm, nullptr, 10) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    // Whole percent, rounded down: a total of 16000 with 4000 free gives 75. The test for a total
    // of 0 avoids a division by zero inside the crash handler.
    const int load = total != 0 ? static_cast<int>((total - freeRam) * 100 / total) : 0;
    writer.Print("%d%% memory in use.\r\n", load);
    writer.Print("%llu MB physical memory [%llu MB free].\r\n", (unsigned long long)ToMB(total),
                 (unsigned long long)ToMB(freeRam));
    writer.Print("%llu MB paging file [%llu MB free].\r\n", (unsigned long long)ToMB(swapTotal),
                 (unsigned long long)ToMB(swapFree));
    writer.Print("%llu MB user address space [%llu MB free].\r\n", (unsigned long long)ToMB(addressSpace),
                 (unsigned long long)ToMB(addressSpace - used));
}

void WriteRegisters(ReportWriter& writer, const mcontext_t& m)
{
    // The saved registers are signed 64-bit values; the cast gives the unsigned type that %llx
    // expects.
    auto r = [&m](int index) { return static_cast<unsigned long long>(m.gregs[index]); };
    // One saved slot packs four 16-bit selectors, with CS in the lowest bits and SS in the
    // highest. For example 0x002b000000000033 gives CS 0x33 and SS 0x2b.
    const unsigned long long segments = r(REG_CSGSFS);
    const unsigned long long cs = segments & 0xffff, ss = (segments >> 48) & 0xffff;
    writer.Print("\r\n");
    writer.Print("Context:\r\n");
    writer.Print("RDI:    0x%016llx  RSI: 0x%016llx  RAX:   0x%016llx\r\n", r(REG_RDI), r(REG_RSI), r(REG_RAX));
    writer.Print("RBX:    0x%016llx  RCX: 0x%016llx  RDX:   0x%016llx\r\n", r(REG_RBX), r(REG_RCX), r(REG_RDX));
    writer.Print("RIP:    0x%016llx  RBP: 0x%016llx  SegCs: 0x%016llx\r\n", r(REG_RIP), r(REG_RBP), cs);
    writer.Print("EFlags: 0x%016llx  RSP: 0x%016llx  SegSs: 0x%016llx\r\n", r(REG_EFL), r(REG_RSP), ss);
    writer.Print("R8:     0x%016llx  R9:  0x%016llx  R10:   0x%016llx\r\n", r(REG_R8), r(REG_R9), r(REG_R10));
    writer.Print("R11:    0x%016llx  R12: 0x%016llx  R13:   0x%016llx\r\n", r(REG_R11), r(REG_R12), r(REG_R13));
    writer.Print("R14:    0x%016llx  R15: 0x%016llx\r\n", r(REG_R14), r(REG_R15));
}

void WriteCodeBytes(ReportWriter& writer, uint64_t pc)
{
    writer.Print("\r\nBytes at CS:RIP:\r\n");
    for (int i = 0; i < 16; ++i)
    {
        uint8_t byte;
        if (CrashSafeRead(pc + static_cast<uint64_t>(i), &byte, 1))
            writer.Print("%02x ", byte);
        else
            writer.Print("?? ");
    }
}

// Carries the writer and the running module number through the void pointer of dl_iterate_phdr.
// The number is raised just before printing, so skipped images leave no gaps and the first one
// listed is 1.
struct ModuleListState
{
    ReportWriter* writer;
    int number;
};

// Called by dl_iterate_phdr once for each loaded image. Every path returns 0, even for a skipped
// image, because any other value would end the iteration and drop the remaining modules.
int WriteModule(struct dl_phdr_info* info, size_t, void* data)
{
    ModuleListState& state = *static_cast<ModuleListState*>(data);
    char path[1040];
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0')
        snprintf(path, sizeof(path), "%s", info->dlpi_name);
    else
    {
        // The loader reports the main program with an empty name, so its path comes from the /proc
        // link. readlink does not terminate its result, hence the byte kept back and the
        // terminator added below.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return 0;
        path[length] = '\0';
    }
    // The vDSO and other images without a file are not modules of the report.
    struct stat fileStat;
    if (stat(path, &fileStat) != 0)
        return 0;
    uint64_t size = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        // The image size is the highest end of any loadable segment, counted from the image base.
        // Segments at 0x0 with 0x1000 bytes and at 0x2000 with 0x800 bytes give 0x2800, gap
        // included.
        if (header.p_type == PT_LOAD && header.p_vaddr + header.p_memsz > size)
            size = header.p_vaddr + header.p_memsz;
    }
    char fileTime[32];
    FormatCrashTimeStamp(fileStat.st_mtime, fileTime, sizeof(fileTime));
    ReportWriter& w = *state.writer;
    w.Print("Module %d\r\n", ++state.number);
    w.Print("%s\r\n", path);
    w.Print("Image Base: 0x%016llx  Image Size: 0x%08llx\r\n", (unsigned long long)info->dlpi_addr,
            (unsigned long long)size);
    w.Print("File Size:  %-10lld  File Time:  %s\r\n", (long long)fileStat.st_size, fileTime);
    // ELF images carry no version resource: the fields stay empty and zero.
    w.Print("Version:\r\n");
    w.Print("   Company:    %s\r\n", "");
    w.Print("   Product:    %s\r\n", "");
    w.Print("   FileDesc:   %s\r\n", "");
    w.Print("   FileVer:    %d.%d.%d.%d\r\n", 0, 0, 0, 0);
    w.Print("   ProdVer:    %d.%d.%d.%d\r\n", 0, 0, 0, 0);
    w.Print("\r\n");
    return 0;
}

void FormatNow(char* out, int size) { FormatCrashTimeStamp(static_cast<int64_t>(time(nullptr)), out, size); }
} // namespace

namespace kavri
{
// Stores the pointer without taking ownership, so a sink has to stay alive until it is replaced or
// no crash can be reported any more.
void SetCrashReportSink(CrashReporter* sink) { s_Sink = sink != nullptr ? sink : &s_DefaultSink; }

CrashReporter& GetCrashReportSink() { return *s_Sink; }
} // namespace kavri

void FormatCrashTimeStamp(int64_t unixSeconds, char* out, int outSize)
{
    const time_t seconds = static_cast<time_t>(unixSeconds);
    struct tm local;
    // A time that cannot be converted gives an empty stamp instead of one built from an unfilled
    // struct.
    if (localtime_r(&seconds, &local) == nullptr)
    {
        snprintf(out, static_cast<size_t>(outSize), "%s", "");
        return;
    }
    // A buffer too small for the stamp leaves it empty rather than cut short.
    const int written = snprintf(out, static_cast<size_t>(outSize), "%d-%02d-%02d_%02d%02d%02d", local.tm_year + 1900,
                                 local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec & ~1);
    // snprintf returns the full length, so a result equal to outSize is already cut. For 14:07:37
    // on 5 March 2024 the stamp is "2024-03-05_140736", 17 characters: a size of 18 holds it,
    // while 17 yields an empty string.
    if ((written < 0 || written >= outSize) && outSize > 0)
        out[0] = '\0';
}

// Translates a POSIX signal and its si_code into a Windows exception code and the words that
// follow "caused" in the report. The descriptions are string literals, so the result may be kept
// without copying.
CrashExceptionKind DescribeCrashSignal(int signalNumber, int signalCode, uint64_t faultAddress, uint64_t stackPointer)
{
    switch (signalNumber)
    {
        case SIGSEGV:
        {
            // Subtracting the smaller address from the larger keeps the unsigned difference from
            // wrapping, so the fault may lie on either side of the stack pointer.
            const uint64_t distance =
                faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress;
            // A fault 8 bytes below the stack pointer counts as a stack overflow; one exactly
            // 65536 bytes away is an access violation. Address 0 is excluded, and it is also what
            // HandleCrash passes when it has no siginfo.
            if (faultAddress != 0 && distance < 65536)
                return {0xC00000FD, "a Stack Overflow"};
            return {0xC0000005, "an Access Violation"};
        }
        case SIGBUS:
            if (signalCode == BUS_ADRALN)
                return {0x80000002, "a Datatype Misalignment"};
            return {0xC0000006, "an In Page Error"};
        case SIGILL:
            if (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG)
                return {0xC0000096, "a Privileged Instruction"};
            return {0xC000001D, "an Illegal Instruction"};
        case SIGFPE:
            // Every case returns, the default included, so control cannot run on into the SIGTRAP
            // case below.
            switch (signalCode)
            {
                case FPE_INTDIV: return {0xC0000094, "an Integer Divide by Zero"};
                case FPE_INTOVF: return {0xC0000095, "an Integer Overflow"};
                case FPE_FLTDIV: return {0xC000008E, "a Float Divide by Zero"};
                case FPE_FLTOVF: return {0xC0000091, "a Float Overflow"};
                case FPE_FLTUND: return {0xC0000093, "a Float Underflow"};
                case FPE_FLTRES: return {0xC000008F, "a Float Inexact Result"};
                case FPE_FLTSUB: return {0xC000008C, "a Array Bounds Exceeded"};
                default: return {0xC0000090, "a Float Invalid Operation"};
            }
        case SIGTRAP: return {0x80000003, "a Breakpoint"};
        default:
            // An abort has no exception code of its own.
            return {0x40000015, "an Unknown exception type"};
    }
}

bool IsModuleWithoutCrashReport(const char* moduleFileName)
{
    for (const char* name : kModulesWithoutReport)
    {
        if (strcasecmp(name, moduleFileName) == 0)
            return true;
    }
    return false;
}

void WriteCrashStackDump(int fd, uint64_t stackPointer, uint64_t stackEnd)
{
    ReportWriter writer(fd);
    // A limit of 8192 bytes makes at most 512 lines of 16 bytes. A stackEnd of 0, which
    // FindMappingEnd gives when it finds no mapping, leaves this limit in force.
    uint64_t end = stackPointer + 8192;
    if (stackEnd != 0 && stackEnd < end)
        end = stackEnd;
    uint64_t address = stackPointer;
    while (address + 4 <= end)
    {
        uint32_t words[4];
        int count = 0;
        // Collects up to four words and stops at the first that would pass end or cannot be read.
        // The end test comes before the read, so nothing beyond the stack's mapping is probed when
        // its end is known.
        while (count < 4 && address + 4 * static_cast<uint64_t>(count) + 4 <= end &&
               CrashSafeRead(address + 4 * static_cast<uint64_t>(count), &words[count], 4))
            ++count;
        if (count == 0)
            break;
        writer.Print("0x%016llx: ", (unsigned long long)address);
        for (int i = 0; i < count; ++i)
            writer.Print("%08x ", words[i]);
        // Nine spaces stand for one missing word, the width of "%08x ", so the character column
        // stays aligned on a short last line.
        for (int i = count; i < 4; ++i)
            writer.Print("         ");
        char characters[17];
        for (int i = 0; i < count * 4; ++i)
        {
            // Takes the lowest byte first, which on little-endian x86-64 is the order in memory:
            // the word 0x64636261 is shown as "abcd". Bytes outside 32 to 126 become dots, so
            // control characters do not reach the log.
            const uint8_t byte = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
            characters[i] = byte < 32 || byte >= 127 ? '.' : static_cast<char>(byte);
        }
        characters[count * 4] = '\0';
        writer.Print("%s\r\n", characters);
        address += 4 * static_cast<uint64_t>(count);
        // Fewer than four words means that the end or an unreadable word was reached, so this was
        // the last line.
        if (count < 4)
            break;
    }
    writer.Print("\r\n");
}

// Has the CrashCallback signature, and HandleCrash runs such a callback once the folder has been
// made. folderPath must end in '/', because the log's file name is appended directly.
void CopyLogFileToCrashFolder(const char* folderPath)
{
    // Runs inside the crash handling: the path comes from fixed storage, without a lock or a copy.
    const char* log = GetLogFilePathForCrashHandler();
    if (log[0] == '\0')
        return;
    const int source = open(log, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return;
    char target[2048];
    snprintf(target, sizeof(target), "%s%s", folderPath, BaseName(log));
    // O_TRUNC replaces an earlier copy of the same name, and O_NOFOLLOW makes the open fail if
    // that name is a symbolic link. A new file can be read and written by its owner alone.
    const int destination = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (destination >= 0)
    {
        char buffer[8192];
        ssize_t n;
        while ((n = read(source, buffer, sizeof(buffer))) > 0)
        {
            // A short or failed write ends the copy; what was written up to then stays in the
            // folder.
            if (write(destination, buffer, static_cast<size_t>(n)) != n)
                break;
        }
        close(destination);
    }
    close(source);
}

// Builds all paths up front, so HandleCrash can use finished strings instead of allocating after a
// crash. With filesPath "/opt/game" the log becomes "/opt/game/Crash_<stamp>/error.log"; the slash
// is added if it is missing, and an empty filesPath puts the folder at the root. Nothing is
// created on disk yet.
CrashReporting::CrashReporting(const char* appName, const char* info, const char* filesPath)
    : m_AppName(appName), m_Info(info)
{
    char stamp[32];
    FormatNow(stamp, sizeof(stamp));
    m_FolderName = KavriStr("Crash_") + stamp;
    m_FolderPath = KavriStr(filesPath);
    if (m_FolderPath.empty() || m_FolderPath[m_FolderPath.size() - 1] != '/')
        m_FolderPath += '/';
    m_FolderPath += m_FolderName;
    m_FolderPath += '/';
    m_ErrorLogPath = m_FolderPath + "error.log";
}

CrashReporting::~CrashReporting() { Uninstall(); }

// A null callback is skipped. noDialogs suppresses just the message box at the end of HandleCrash;
// the report itself is written either way.
void CrashReporting::SetCrashCallback(CrashCallback callback, bool noDialogs)
{
    m_CrashCallback = callback;
    m_NoDialogs = noDialogs;
}

bool CrashReporting::Install()
{
    CrashReporting* expected = nullptr;
    // On failure the exchange stores the current holder in expected. Comparing that with this
    // makes a repeated Install of the same object succeed, while another object gets false and the
    // holder stays.
    if (!s_Installed.compare_exchange_strong(expected, this))
        return expected == this;
    return true;
}

void CrashReporting::Uninstall()
{
    CrashReporting* expected = this;
    // Clears the slot if this object holds it, so destroying a reporter that was not installed
    // leaves the installed one in place.
    s_Installed.compare_exchange_strong(expected, nullptr);
}

bool CrashReporting::IsInstalled() const { return s_Installed.load() == this; }

// Keeps its own path and description strings. The file is not opened or copied into the report
// folder; HandleCrash merely names it to the sink.
void CrashReporting::AddAttachment(const char* path, const char* description)
{
    m_Attachments.push_back(Attachment{KavriStr(path), KavriStr(description)});
}

int CrashReporting::ProcessCrash(int signalNumber, const siginfo_t* info, void* ucontext)
{
    // Tested before HandleCrash sets m_Handled, so a crash under a debugger does not use up this
    // object's one report.
    if (IsTracerAttached())
        return 0;
    return HandleCrash(signalNumber, info, ucontext);
}

// Order matters here: claim the report, filter by module, make the folder, run the callback, then
// write the log in three parts through one descriptor. The sink hears of the error log before the
// attachments, and the dialog comes last. ucontext must not be null, as its registers are read
// without a check.
int CrashReporting::HandleCrash(int signalNumber, const siginfo_t* info, void* ucontext)
{
    bool expected = false;
    if (m_Handled || !s_ReportInProgress.compare_exchange_strong(expected, true))
        return 0;
    // Set before any other work and not cleared again, so a fault raised while reporting, or a
    // later crash, cannot start a second report from this object.
    m_Handled = true;

    const mcontext_t& machine = static_cast<ucontext_t*>(ucontext)->uc_mcontext;
    const uint64_t pc = static_cast<uint64_t>(machine.gregs[REG_RIP]);
    const uint64_t sp = static_cast<uint64_t>(machine.gregs[REG_RSP]);
    char module[1040] = "Unknown";
    Dl_info symbol;
    // Finds the loaded image that contains the faulting instruction. When the program counter lies
    // in none, as after a jump through a bad pointer, the name stays "Unknown" and the report is
    // still written.
    if (dladdr(reinterpret_cast<void*>(pc), &symbol) != 0 && symbol.dli_fname != nullptr && symbol.dli_fname[0] != '\0')
        snprintf(module, sizeof(module), "%s", BaseName(symbol.dli_fname));
    // The in-progress flag stays set: no later crash of this run is reported either.
    if (IsModuleWithoutCrashReport(module))
        return 0;

    // Makes one level, so the parent folder must exist. The result is not tested: an existing
    // folder is fine, and any other failure shows when the log is opened.
    mkdir(m_FolderPath.c_str(), 0700);
    if (m_CrashCallback != nullptr)
        m_CrashCallback(m_FolderPath.c_str());
    kavri::CrashReporter& sink = kavri::GetCrashReportSink();
    sink.AddProperty("AppName", m_AppName.c_str());
    sink.AddProperty("Info", m_Info.c_str());
    sink.AddProperty("FilesPath", m_FolderPath.c_str());

    // O_DSYNC makes each write wait until the data has reached storage, so the parts already
    // written outlast a process that dies during the report. O_TRUNC clears an older log of the
    // same name.
    const int fd = open(m_ErrorLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_DSYNC, 0600);
    if (fd < 0)
    {
        // rmdir removes an empty folder only, so a log copy placed there by the callback is kept.
        // The shared flag is released for other reporters, but m_Handled still stops this one.
        rmdir(m_FolderPath.c_str());
        s_ReportInProgress.store(false);
        return 0;
    }
    // An error log left by an earlier run keeps the permissions it had; ours are owner-only.
    fchmod(fd, 0600);
    sink.AddFile("Error log", m_ErrorLogPath.c_str());

    const CrashExceptionKind kind =
        DescribeCrashSignal(signalNumber, info != nullptr ? info->si_code : 0,
                            info != nullptr ? reinterpret_cast<uint64_t>(info->si_addr) : 0, sp);
    {
        // This scope ends before the stack dump creates its own writer on the same buffer.
        ReportWriter writer(fd);
        writer.Print("%s [version: %s]\r\n\r\n", m_AppName.c_str(), m_Info.c_str());
        writer.Print("%s caused %s (0x%08x)\r\n  in module %s at %04x:%016llx.\r\n\r\n", module, kind.description,
                     kind.code, module, static_cast<unsigned>(machine.gregs[REG_CSGSFS] & 0xffff),
                     (unsigned long long)pc);
        char now[32];
        FormatNow(now, sizeof(now));
        writer.Print("Error occurred at %s.\r\n", now);
        char exe[1040] = "Unknown";
        const ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (length > 0)
            exe[length] = '\0';
        const char* user = getenv("USER");
        writer.Print("%s, run by %s.\r\n", exe, user != nullptr && user[0] != '\0' ? user : "Unknown");
        WriteMemoryStatus(writer);
        // Sends the sink the same stamp as in the log, the time of the crash; the folder name
        // carries the time of construction.
        sink.AddProperty("Time", now);

        if (signalNumber == SIGSEGV && info != nullptr)
        {
            // Bit 1 of the page-fault error code tells a write from a read.
            const bool write = (machine.gregs[REG_ERR] & 2) != 0;
            writer.Print("%s location %016llx caused an access violation.\r\n", write ? "Write to" : "Read from",
                         (unsigned long long)reinterpret_cast<uint64_t>(info->si_addr));
        }
        WriteRegisters(writer, machine);
        WriteCodeBytes(writer, pc);
        writer.Print("\r\n\r\nStack:\r\n");
        writer.Flush();
    }
    // The stack grows downward, so the end of the mapping around the stack pointer is the stack's
    // top. Dumping up to it covers the innermost frames first.
    WriteCrashStackDump(fd, sp, FindMappingEnd(sp));
    {
        // The module list and the closing line reach the file when this scope ends, which has to
        // happen before close(fd).
        ReportWriter writer(fd);
        ModuleListState state = {&writer, 0};
        dl_iterate_phdr(&WriteModule, &state);
        writer.Print("\r\n== [end of %s] ==\r\n", "error.log");
    }
    close(fd);

    for (const Attachment& attachment : m_Attachments)
        sink.AddFile(attachment.description.c_str(), attachment.path.c_str());

    // Shown after the log is closed, so the report is complete on disk while the message box waits
    // for the player.
    if (!m_NoDialogs)
    {
        char text[2048];
        snprintf(
            text, sizeof(text),
            "The game crashed.\nThe crash report folder named \"%s\" next to game executable.\nIt would be great if "
            "you'd send it to the developer of the game!",
            m_FolderName.c_str());
        MessageBox(nullptr, text, "Oops!", MB_OK);
    }
    s_ReportInProgress.store(false);
    return 1;
}

CrashReporting* GetInstalledCrashReporting() { return s_Installed.load(); }
