#include "Tests/Fuzz/FuzzEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Serialization/FileSystem/FileSystem.h"

// Damaged inputs are expected to ask for impossible sizes: the allocator answers null, as the
// system's does, instead of stopping the process.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:detect_leaks=0"; }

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

void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size != 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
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
} // namespace KavriFuzz
