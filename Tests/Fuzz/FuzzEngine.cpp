#include "Tests/Fuzz/FuzzEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "artifacts/generated/BoundScriptingHost.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

// Damaged inputs are expected to ask for impossible sizes: the allocator answers null, as the
// system's does, instead of stopping the process.
// A smaller quarantine than the default 256 MB: the loading targets free thousands of objects per
// input, and keeping them all poisoned set the pace of the run (a freed block is still caught
// while it is among the last 16 MB freed).
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:detect_leaks=0:quarantine_size_mb=16";
}

namespace KavriFuzz
{
namespace
{
void DropConsoleRecord(LogType, const char*, void*) {}

std::vector<int> LiveObjects()
{
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(ClassID(Object), &ids);
    std::vector<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
} // namespace

void StartRuntime()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
    if (std::getenv("KAVRI_FUZZ_VERBOSE") == nullptr)
        SetConsoleCapture(&DropConsoleRecord, nullptr);
    CreateFileSystem();
    InitializeEngineNoGraphics();
}

const char* ScriptingDataFolder() { return KAVRI_FUZZ_SCRIPTING_DATA; }

void StartScriptingRuntime()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartRuntime();
    // Script components register their message handlers with the other classes'.
    Kavri::GameObject::InitializeMessageHandlers();
    // The managed API's internal calls: script fields of the wrapped kinds (curves, gradients,
    // styles) make their native values through them.
    InstallScriptingBindings();
    if (!LoadScriptingRuntimeFromDataFolder(ScriptingDataFolder()))
    {
        std::fprintf(stderr, "The managed runtime did not start from %s:\n%s", ScriptingDataFolder(),
                     GetScriptingRuntimeErrorText().c_str());
        std::abort();
    }
}

MonoManager& FuzzScriptingManager()
{
    static MonoManager* s_Manager = nullptr;
    if (s_Manager != nullptr)
        return *s_Manager;
    StartScriptingRuntime();
    // The manager finds its assemblies in "Managed" below the current folder.
    const KavriStr previousFolder = FileSystem::GetCurrentDirectory();
    SetCurrentDirectoryPath(ScriptingDataFolder());
    s_Manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
    s_Manager->SetAssemblyNames({"KavriEngine.dll", "", "KavriFuzzScripts.dll"});
    const bool loaded = s_Manager->ReloadAssembly() == MonoManager::kAssemblyLoadSucceeded;
    SetCurrentDirectoryPath(previousFolder);
    if (!loaded)
    {
        std::fprintf(stderr, "The fuzz scripts did not load from %s\n", ScriptingDataFolder());
        std::abort();
    }
    return *s_Manager;
}

MonoClass* FuzzScriptClass(const char* name)
{
    return FuzzScriptingManager().GetMonoClassWithAssemblyName(name, "KavriTests.ScriptData", "KavriFuzzScripts.dll");
}

const std::string& ScratchFolder()
{
    static const std::string s_Folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string folder = std::string(base != nullptr ? base : "/tmp") + "/kavri-fuzz-" + std::to_string(getpid());
        const std::string command = "mkdir -p '" + folder + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
        return folder;
    }();
    return s_Folder;
}

// The bytes are written over the file's old ones and the file is then cut to their length. Ext4
// flushes a file to the disk when it is closed after being emptied (its guard against losing
// rewritten files in a crash), which made every input wait for the disk: opening with truncation
// empties the file, writing in place does not.
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0)
        std::abort();
    for (size_t written = 0; written < size;)
    {
        const ssize_t count = pwrite(file, data + written, size - written, static_cast<off_t>(written));
        if (count <= 0)
            std::abort();
        written += static_cast<size_t>(count);
    }
    if (ftruncate(file, static_cast<off_t>(size)) != 0)
        std::abort();
    close(file);
}

ObjectScope::ObjectScope() : m_Existing(LiveObjects()) {}

ObjectScope::~ObjectScope()
{
    // High-level destruction of a game object takes other new objects along, so every ID is
    // looked up again before it is used.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int id : LiveObjects())
        {
            if (std::binary_search(m_Existing.begin(), m_Existing.end(), id))
                continue;
            Object* object = Object::IDToPointer(id);
            if (object == nullptr)
                continue;
            if (pass == 0 && object->GetClassID() == ClassID(GameObject))
                DestroyObjectHighLevel(object);
            else if (pass == 1)
                DestroySingleObject(object);
        }
    }
}
namespace
{
template<bool kSwap>
void ReadStreamedInOrder(Object& object, const dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    reader.EndReading();
}
} // namespace

void ReadObjectStreamed(Object& object, const dynamic_array<uint8_t>& bytes, bool swapped,
                        TransferInstructionFlags flags)
{
    if (swapped)
        ReadStreamedInOrder<true>(object, bytes, flags);
    else
        ReadStreamedInOrder<false>(object, bytes, flags);
}

void ReadObjectThroughTree(Object& object, const dynamic_array<uint8_t>& bytes, bool swapped, const TypeTree* stored,
                           TransferInstructionFlags flags)
{
    TypeTree own;
    if (stored == nullptr)
    {
        BuildTypeTree(object, own);
        stored = &own;
    }
    ArrayCacheReader cacher(bytes);
    SafeBinaryRead transfer;
    if (swapped)
        flags = TransferInstructionFlags(flags | kConvertEndianess);
    CachedReader& reader = transfer.Init(stored->Root(), 0, bytes.size(), flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    reader.EndReading();
}
} // namespace KavriFuzz
