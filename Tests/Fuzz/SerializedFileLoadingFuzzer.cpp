// One input is one serialized file, loaded through the player's own paths: as "mainData" (the
// global managers, the scripting manager among them), then as a level with the same bytes as
// its shared assets. The engine and the managed runtime start once per process; after each
// input everything the load changed is put back: the loaded and made objects are destroyed
// (the kept global managers, made once, stand for those the input does not hold),
// the manager context and the scene record are reset, and every file the load opened is closed
// with its identifiers forgotten, so that the next input is read afresh.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/EngineInitialization.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
std::vector<Object*> s_ContextAtStart;

// The global managers whose defaults are costly to make (the audio manager starts the audio
// kit, the scripting manager loads the assemblies) are made once and stand in their slots for
// every input that holds none of their class. An input that holds one has the kept manager
// destroyed first (two of a class fail the load), and a new one made after it.
const int kKeptManagerSlots[] = {ManagerContext::kAudioManager, ManagerContext::kMonoManager};

int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

void MakeKeptManagers()
{
    for (int slot : kKeptManagerSlots)
    {
        if (s_ContextAtStart[slot] == nullptr)
            s_ContextAtStart[slot] = CreateDefaultManager(SlotClassID(slot));
    }
}

// Destroys the kept managers of the classes the data file holds.
void DropKeptManagersTheFileHolds(const char* path)
{
    PersistentManager& manager = *GetPersistentManagerPtr();
    dynamic_array<int64_t> fileIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    {
        PersistentManagerAutoLock lock(manager);
        manager.GetLoadableFileIDsAndClassIDs(KavriStr(path), fileIDs, classIDs);
    }
    for (int slot : kKeptManagerSlots)
    {
        Object*& kept = s_ContextAtStart[slot];
        for (int32_t classID : classIDs)
        {
            if (kept == nullptr || !Object::IsDerivedFromClassID(classID, SlotClassID(slot)))
                continue;
            DestroySingleObject(kept);
            kept = nullptr;
            SetManagerPtrInContext(slot, nullptr);
        }
    }
}

void CloseEveryFile()
{
    PersistentManager& manager = *GetPersistentManagerPtr();
    std::set<KavriStr> paths;
    {
        PersistentManagerAutoLock lock(manager);
        for (int index = 0; index < manager.GetFileCount(); ++index)
            paths.insert(manager.FileIndexToPath(index));
    }
    for (const KavriStr& path : paths)
    {
        if (path.empty())
            continue;
        manager.UnloadStream(path, true);
        PersistentManagerAutoLock lock(manager);
        manager.ForgetFileMappings(path);
    }
}

// Completes every queued load as the player's CompleteAllOperations does (the loading thread at
// high priority, integration steps until nothing is queued or integrating), but looks again
// after 50 microseconds where the player waits 10 ms between steps: those waits would otherwise
// set the pace of the target (an input hands work between the threads a few times, and each
// hand-over waited for the end of a sleep). The wait is a real sleep: Thread::Sleep below a
// millisecond only yields, which kept this thread spinning on a core the loading thread (and,
// in CI, the other targets fuzzed side by side) needed.
void CompleteAllLoads()
{
    PreloadManager& preload = GetPreloadManager();
    const int previousPriority = preload.GetThreadPriority();
    preload.SetThreadPriority(kHighPriority);
    while (preload.GetQueuedCount() + preload.GetIntegratingCount() != 0)
    {
        preload.RunIntegrationStep(false);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    preload.SetThreadPriority(previousPriority);
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    KavriFuzz::StartScriptingRuntime();
    // The scripting manager of an input finds the assemblies in "Managed" beside the data.
    const std::string& folder = KavriFuzz::ScratchFolder();
    std::error_code error;
    std::filesystem::create_directory_symlink(std::string(KavriFuzz::ScriptingDataFolder()) + "/Managed",
                                              folder + "/Managed", error);
    // The player's own start, on a data file without settings: it stops at their load, after
    // the persistent manager and the loading thread's attachment to the managed runtime (script
    // assets and components are made on that thread) are in place.
    KavriFuzz::WriteFile(folder + "/mainData", nullptr, 0);
    PlayerInitEngineNoGraphics(KavriStr(folder.c_str()), KavriStr(folder.c_str()));
    SetCurrentDirectoryPath(folder);
    SetHandleLevelLoadedFunction(&HandleLevelLoaded);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        s_ContextAtStart.push_back(GetManagerPtrFromContext(slot));
    MakeKeptManagers();
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = KavriFuzz::ScratchFolder();
    for (const char* name : {"mainData", "level0", "sharedassets0.assets"})
        KavriFuzz::WriteFile(folder + "/" + name, data, size);
    {
        KavriFuzz::ObjectScope scope;
        ResetLevelState(0);
        // The global managers exist before any level loads, as in the player: those the file
        // does not hold are the kept ones or made with their defaults.
        PreloadGlobalManagerSettings("mainData");
        DropKeptManagersTheFileHolds("mainData");
        for (int slot : kKeptManagerSlots)
            SetManagerPtrInContext(slot, s_ContextAtStart[slot]);
        PlayerLoadGlobalManagers("mainData");
        LoadLevelOperation* operation = QueueLoadLevelOperation("level0", "sharedassets0.assets", 0, kLoadLevel, false);
        CompleteAllLoads();
        operation->Release();
        UnloadFileObjects("level0");
        UnloadFileObjects("sharedassets0.assets");
        UnloadFileObjects("mainData");
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, s_ContextAtStart[slot]);
    }
    CloseEveryFile();
    MakeKeptManagers();
    return 0;
}

KAVRI_FUZZ_TARGET(SerializedFileLoadingFuzzer, InitializeTarget, TestOneInput);
