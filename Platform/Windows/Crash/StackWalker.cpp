// Stack walks for crash reports: libunwind for the frames, dladdr and the ELF symbol tables for
// native names, the managed runtime's JIT table for script frames.
#define UNW_LOCAL_ONLY
#include "Platform/Windows/Crash/StackWalker.h"
#include <cxxabi.h>
#include <dlfcn.h>
#include <libunwind.h>
#include <link.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Platform/Windows/Crash/CrashSafeIO.h"
#include "Platform/Windows/Crash/ElfSymbols.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingRuntime.h"

namespace
{
// The runtime's source-location record (file, row, column, IL offset).
struct ManagedSourceLocation
{
    char* sourceFile;
    uint32_t row;
    uint32_t column;
    uint32_t ilOffset;
};

typedef MonoMethod* (*JitInfoGetMethodFunction)(MonoJitInfo*);
typedef void* (*JitInfoGetCodeStartFunction)(MonoJitInfo*);
typedef void (*FreeSourceLocationFunction)(ManagedSourceLocation*);

JitInfoGetMethodFunction s_JitInfoGetMethod = nullptr;
JitInfoGetCodeStartFunction s_JitInfoGetCodeStart = nullptr;

// Names of the managed runtime's primitive types as its own method names print them, by type code.
const char* ManagedPrimitiveTypeName(int code)
{
    switch (code)
    {
        case 0x02: return "bool";
        case 0x03: return "char";
        case 0x04: return "sbyte";
        case 0x05: return "byte";
        case 0x06: return "int16";
        case 0x07: return "uint16";
        case 0x08: return "int";
        case 0x09: return "uint";
        case 0x0a: return "long";
        case 0x0b: return "ulong";
        case 0x0c: return "single";
        case 0x0d: return "double";
        case 0x0e: return "string";
        case 0x18: return "intptr";
        case 0x19: return "uintptr";
        case 0x1c: return "object";
        default: return nullptr;
    }
}

// Appends text to out (2048 bytes) where it still fits.
void AppendText(char* out, const char* text)
{
    const size_t used = strnlen(out, 2047);
    snprintf(out + used, 2048 - used, "%s", text != nullptr ? text : "");
}

void AppendClassName(char* out, MonoClass* klass)
{
    const char* nameSpace = MonoApi::mono_class_get_namespace(klass);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
    {
        AppendText(out, nameSpace);
        AppendText(out, ".");
    }
    AppendText(out, MonoApi::mono_class_get_name(klass));
}

// "Namespace.Class:Method (int,string)" from the runtime's metadata, which reading allocates
// nothing (the runtime's own full-name function builds strings on the process's allocator). A
// parameter of a kind without a plain name prints as "?".
void ComposeManagedMethodName(MonoMethod* method, char* out)
{
    out[0] = '\0';
    if (MonoClass* klass = MonoApi::mono_method_get_class(method))
        AppendClassName(out, klass);
    AppendText(out, ":");
    AppendText(out, MonoApi::mono_method_get_name(method));
    AppendText(out, " (");
    if (MonoMethodSignature* signature = MonoApi::mono_method_signature(method))
    {
        void* iterator = nullptr;
        bool first = true;
        while (MonoType* type = MonoApi::mono_signature_get_params(signature, &iterator))
        {
            if (!first)
                AppendText(out, ",");
            first = false;
            const int code = MonoApi::mono_type_get_type(type);
            if (const char* primitive = ManagedPrimitiveTypeName(code))
                AppendText(out, primitive);
            else if ((code == 0x11 || code == 0x12) && MonoApi::mono_type_get_class(type) != nullptr)
                AppendClassName(out, MonoApi::mono_type_get_class(type));
            else
                AppendText(out, "?");
        }
    }
    AppendText(out, ")");
}

// Functions that run with an allocator's lock held: the C library's by name, the sanitizer's
// and the engine's allocators and the C++ operators by the start of their mangled names.
bool IsAllocatorFunction(const char* name)
{
    static const char* const kNames[] = {"malloc",         "calloc",        "realloc",        "free",
                                         "posix_memalign", "aligned_alloc", "memalign",       "valloc",
                                         "__libc_malloc",  "__libc_calloc", "__libc_realloc", "__libc_free",
                                         "_int_malloc",    "_int_free",     "_int_realloc",   "_int_memalign"};
    static const char* const kPrefixes[] = {"_Znw",
                                            "_Zna",
                                            "_Zdl",
                                            "_Zda",
                                            "_ZN6__asan9Allocator",
                                            "_ZN11__sanitizer14RunMallocHooks",
                                            "_ZN13MemoryManager"};
    for (const char* known : kNames)
    {
        if (strcmp(name, known) == 0)
            return true;
    }
    for (const char* prefix : kPrefixes)
    {
        if (strncmp(name, prefix, strlen(prefix)) == 0)
            return true;
    }
    return false;
}

// Demangling writes into this buffer, made before any crash so the handler need not allocate
// (the demangler grows it with realloc only for names longer than this).
char* s_DemangleBuffer = nullptr;
size_t s_DemangleBufferSize = 0;

void CopyText(char* out, const char* text)
{
    if (text == nullptr)
    {
        out[0] = '\0';
        return;
    }
    snprintf(out, 2048, "%s", text);
}

const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void Demangle(const char* name, char* out)
{
    if (s_DemangleBuffer != nullptr && name[0] == '_' && name[1] == 'Z')
    {
        int status = 0;
        size_t length = s_DemangleBufferSize;
        char* result = abi::__cxa_demangle(name, s_DemangleBuffer, &length, &status);
        if (status == 0 && result != nullptr)
        {
            s_DemangleBuffer = result;
            if (length > s_DemangleBufferSize)
                s_DemangleBufferSize = length;
            CopyText(out, result);
            return;
        }
    }
    CopyText(out, name);
}

bool ManagedRuntimeUp()
{
    return IsScriptingRuntimeStarted() && MonoApi::mono_jit_info_table_find != nullptr &&
           MonoApi::mono_domain_get != nullptr;
}

MonoJitInfo* FindJitInfo(void* domain, uint64_t pc)
{
    if (pc == 0 || domain == nullptr || !ManagedRuntimeUp())
        return nullptr;
    return MonoApi::mono_jit_info_table_find(static_cast<MonoDomain*>(domain), reinterpret_cast<void*>(pc));
}

// Whether the bytes before address end in a call instruction: E8 rel32, or FF /2 with a
// register, memory or displacement operand. A word on the stack that passes is taken for a
// return address.
bool FollowsCallInstruction(uint64_t address)
{
    uint8_t code[8];
    if (address < 8 || !CrashSafeRead(address - 8, code, sizeof(code)))
        return false;
    if (code[3] == 0xE8)
        return true;
    // FF /2: ModRM reg field 2, at 2, 3, 6 or 7 bytes (register, disp8, disp32, SIB forms).
    for (int length : {2, 3, 4, 6, 7})
    {
        if (code[8 - length] == 0xFF && ((code[8 - length + 1] >> 3) & 7) == 2)
            return true;
    }
    return false;
}

struct ModuleListContext
{
    CrashStackWalker* walker;
    int fd;
};

int PrintModule(struct dl_phdr_info* info, size_t, void* data)
{
    const ModuleListContext& context = *static_cast<ModuleListContext*>(data);
    uint64_t size = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type == PT_LOAD && header.p_vaddr + header.p_memsz > size)
            size = header.p_vaddr + header.p_memsz;
    }
    const char* image =
        info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' ? info->dlpi_name : "(main executable)";
    // Symbols come from each image's own ELF tables, loaded by the dynamic linker: "exported".
    CrashPrint(context.fd, "%s:%s (%p), size: %llu (result: %d), SymType: '%s', PDB: '%s'\n", image, BaseName(image),
               reinterpret_cast<void*>(info->dlpi_addr), static_cast<unsigned long long>(size), 0, "-exported-", image);
    return 0;
}
} // namespace

void FormatCallstackEntry(const CallstackEntry& entry, char* out, int outSize)
{
    if (outSize <= 0)
        return;
    out[0] = '\0';
    if (entry.address == 0)
        return;
    const char* module = entry.moduleName[0] != '\0' ? entry.moduleName : "(<unknown>)";
    void* address = reinterpret_cast<void*>(entry.address);
    if (entry.lineFileName[0] != '\0')
        snprintf(out, static_cast<size_t>(outSize), "%p (%s) [%s:%d] %s \n", address, module, entry.lineFileName,
                 entry.lineNumber, entry.fullName);
    else
        snprintf(out, static_cast<size_t>(outSize), "%p (%s) %s\n", address, module, entry.fullName);
}

CrashStackWalker::CrashStackWalker(int outputFd) : m_Fd(outputFd), m_Domain(nullptr) {}

void CrashStackWalker::PrepareManagedLookup()
{
    PrepareCrashSafeRead();
    if (s_DemangleBuffer == nullptr)
    {
        s_DemangleBufferSize = 16384;
        s_DemangleBuffer = static_cast<char*>(malloc(s_DemangleBufferSize));
        if (s_DemangleBuffer == nullptr)
            s_DemangleBufferSize = 0;
    }
    if (s_JitInfoGetMethod != nullptr || MonoApi::mono_jit_info_table_find == nullptr)
        return;
    // The bound table lacks the two JIT-record accessors; they live in the same runtime
    // library as mono_jit_info_table_find, which is already loaded.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(MonoApi::mono_jit_info_table_find), &info) == 0 || info.dli_fname == nullptr)
        return;
    void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
        return;
    s_JitInfoGetCodeStart =
        reinterpret_cast<JitInfoGetCodeStartFunction>(dlsym(library, "mono_jit_info_get_code_start"));
    s_JitInfoGetMethod = reinterpret_cast<JitInfoGetMethodFunction>(dlsym(library, "mono_jit_info_get_method"));
    // The handle only proves the library is loaded; the runtime keeps it loaded.
    dlclose(library);
}

void CrashStackWalker::Output(const char* text) { CrashWriteText(m_Fd, text); }

void CrashStackWalker::LoadModules()
{
    char cwd[1024] = "";
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        cwd[0] = '\0';
    char exe[1024] = "";
    const ssize_t exeLength = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    exe[exeLength > 0 ? exeLength : 0] = '\0';
    if (char* slash = strrchr(exe, '/'))
        *slash = '\0';
    const char* user = getenv("USER");
    CrashPrint(m_Fd, "SymInit: Symbol-SearchPath: '.;%s;%s;', symOptions: %d, UserName: '%s'\n", cwd, exe, 0x10 | 0x200,
               user != nullptr ? user : "Unknown");
    utsname name;
    unsigned major = 0, minor = 0, patch = 0;
    if (uname(&name) == 0 && sscanf(name.release, "%u.%u.%u", &major, &minor, &patch) >= 2)
        CrashPrint(m_Fd, "OS-Version: %u.%u.%u (%s) 0x%x-0x%x\n", major, minor, patch, name.version, 0, 0);
    ModuleListContext context = {this, m_Fd};
    dl_iterate_phdr(&PrintModule, &context);
}

bool CrashStackWalker::ResolveManagedFrame(uint64_t pc, CallstackEntry& entry)
{
    MonoJitInfo* jit = FindJitInfo(m_Domain, pc);
    if (jit == nullptr)
        return false;
    CopyText(entry.moduleName, "Mono JIT Code");
    MonoMethod* method = s_JitInfoGetMethod != nullptr ? s_JitInfoGetMethod(jit) : nullptr;
    if (method == nullptr)
        return true;
    CopyText(entry.name, MonoApi::mono_method_get_name(method));
    if (m_InCrash)
        ComposeManagedMethodName(method, entry.fullName);
    else if (char* fullName = MonoApi::mono_method_full_name(method, 1))
    {
        CopyText(entry.fullName, fullName);
        MonoApi::g_free(fullName);
    }
    // The runtime's source look-up allocates: inside a crash it runs only when the crashed thread
    // is not inside an allocator, whose lock it may hold. Other threads go on running and let
    // go of theirs.
    if (m_InCrash && m_CrashInsideAllocator)
        return true;
    if (s_JitInfoGetCodeStart != nullptr && MonoApi::mono_debug_lookup_source_location != nullptr)
    {
        const uint64_t start = reinterpret_cast<uint64_t>(s_JitInfoGetCodeStart(jit));
        entry.offset = pc - start;
        auto* location = reinterpret_cast<ManagedSourceLocation*>(MonoApi::mono_debug_lookup_source_location(
            method, static_cast<uint32_t>(entry.offset), static_cast<MonoDomain*>(m_Domain)));
        if (location != nullptr)
        {
            CopyText(entry.lineFileName, location->sourceFile);
            entry.lineNumber = static_cast<int>(location->row);
            reinterpret_cast<FreeSourceLocationFunction>(MonoApi::mono_debug_free_source_location)(location);
        }
    }
    return true;
}

void CrashStackWalker::ResolveNativeFrame(uint64_t pc, void* cursor, CallstackEntry& entry)
{
    // A return address points after its call; look the caller's symbol up one byte earlier
    // for every frame but the faulting one, which the walk marks as a signal frame.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(pc), &info) != 0)
    {
        if (info.dli_fname != nullptr)
        {
            CopyText(entry.loadedImageName, info.dli_fname);
            CopyText(entry.moduleName, BaseName(info.dli_fname));
        }
        entry.imageBase = reinterpret_cast<uint64_t>(info.dli_fbase);
        if (info.dli_sname != nullptr)
        {
            CopyText(entry.name, info.dli_sname);
            entry.offset = pc - reinterpret_cast<uint64_t>(info.dli_saddr);
        }
    }
    // The ELF symbol table also names functions the dynamic table does not export. Inside a crash
    // it is read in place (libunwind's look-up allocates).
    if (entry.name[0] == '\0' && m_InCrash)
    {
        uint64_t offset = 0;
        if (FindElfFunctionSymbol(entry.loadedImageName, entry.imageBase, pc, entry.name, sizeof(entry.name), offset))
            entry.offset = offset;
    }
    unw_word_t offset = 0;
    if (entry.name[0] == '\0' && !m_InCrash && cursor != nullptr &&
        unw_get_proc_name(static_cast<unw_cursor_t*>(cursor), entry.name, sizeof(entry.name), &offset) == 0)
        entry.offset = offset;
    // The demangler allocates as it works: inside a crash the symbol is printed as found.
    if (entry.name[0] != '\0')
    {
        if (m_InCrash)
            CopyText(entry.fullName, entry.name);
        else
            Demangle(entry.name, entry.fullName);
    }
}

int CrashStackWalker::ShowCallstack(void* signalContext)
{
    m_InCrash = signalContext != nullptr;
    PrepareManagedLookup();
    m_Domain = nullptr;
    if (ManagedRuntimeUp())
    {
        // A thread the runtime does not know has no current domain; its code runs in the root one.
        m_Domain = MonoApi::mono_domain_get();
        if (m_Domain == nullptr && MonoApi::mono_get_root_domain != nullptr)
            m_Domain = MonoApi::mono_get_root_domain();
    }

    unw_context_t ownContext;
    unw_cursor_t cursor;
    int status;
    if (signalContext != nullptr)
        status = unw_init_local2(&cursor, static_cast<unw_context_t*>(signalContext), UNW_INIT_SIGNAL_FRAME);
    else
    {
        unw_getcontext(&ownContext);
        status = unw_init_local(&cursor, &ownContext);
    }
    if (status != 0)
    {
        CrashPrint(m_Fd, "  ERROR: %s, GetLastError: '%s' (Address: %p)\n", "unw_init_local", unw_strerror(status),
                   nullptr);
        return 0;
    }

    m_CrashInsideAllocator = m_InCrash && IsInsideAllocator(&cursor);

    int printed = 0;
    uint64_t previousSp = 0;
    for (int frame = 0; frame < kMaxFrames; ++frame)
    {
        unw_word_t pc = 0, sp = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &pc);
        unw_get_reg(&cursor, UNW_REG_SP, &sp);
        // A frame whose code is not mapped, or a stack that runs backwards, is a corrupt chain.
        if (pc == 0 || !CrashIsReadable(pc) || (frame > 0 && sp < previousSp))
            break;
        previousSp = sp;
        const bool managed = PrintFrame(pc, frame == 0, &cursor);
        ++printed;
        // Script code has no unwind tables libunwind can read: from its first frame on, the
        // rest of the stack is scanned for return addresses instead.
        if (managed)
            return printed + ScanForReturnAddresses(sp, kMaxFrames - printed);
        if (unw_step(&cursor) <= 0)
            break;
    }
    return printed;
}

bool CrashStackWalker::IsInsideAllocator(const void* startCursor)
{
    // A copy: the walk itself starts from the same frame.
    unw_cursor_t cursor = *static_cast<const unw_cursor_t*>(startCursor);
    for (int frame = 0; frame < kMaxFrames; ++frame)
    {
        unw_word_t pc = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &pc);
        if (pc == 0 || !CrashIsReadable(pc))
            return false;
        char name[256] = "";
        Dl_info info;
        if (dladdr(reinterpret_cast<void*>(pc), &info) != 0)
        {
            uint64_t offset = 0;
            if (info.dli_sname != nullptr)
                snprintf(name, sizeof(name), "%s", info.dli_sname);
            else
                FindElfFunctionSymbol(info.dli_fname, reinterpret_cast<uint64_t>(info.dli_fbase), pc, name,
                                      sizeof(name), offset);
        }
        if (name[0] != '\0' && IsAllocatorFunction(name))
            return true;
        if (unw_step(&cursor) <= 0)
            return false;
    }
    return false;
}

bool CrashStackWalker::PrintFrame(uint64_t pc, bool faultingFrame, void* cursor)
{
    // 10 KiB: kept off the handler's small alternate stack. One crash is walked at a time.
    static CallstackEntry s_Entry;
    CallstackEntry& entry = s_Entry;
    memset(&entry, 0, sizeof(entry));
    entry.address = pc;
    const bool managed = ResolveManagedFrame(pc, entry);
    if (!managed)
        ResolveNativeFrame(faultingFrame ? pc : pc - 1, cursor, entry);
    entry.address = pc;
    char line[2048];
    FormatCallstackEntry(entry, line, sizeof(line));
    Output(line);
    return managed;
}

int CrashStackWalker::ScanForReturnAddresses(uint64_t sp, int maxFrames)
{
    // At most 256 KiB of stack, one word at a time, ending at the first unreadable word.
    int printed = 0;
    for (uint64_t address = sp; printed < maxFrames && address < sp + 256 * 1024; address += 8)
    {
        uint64_t word;
        if (!CrashSafeRead(address, &word, sizeof(word)))
            break;
        Dl_info info;
        const bool code = FindJitInfo(m_Domain, word) != nullptr || (dladdr(reinterpret_cast<void*>(word), &info) != 0);
        if (code && FollowsCallInstruction(word))
        {
            PrintFrame(word, false, nullptr);
            ++printed;
        }
    }
    return printed;
}

bool IsManagedCodeAddress(uint64_t pc)
{
    if (!ManagedRuntimeUp())
        return false;
    MonoDomain* domain = MonoApi::mono_domain_get();
    if (domain == nullptr && MonoApi::mono_get_root_domain != nullptr)
        domain = MonoApi::mono_get_root_domain();
    return FindJitInfo(domain, pc) != nullptr;
}
