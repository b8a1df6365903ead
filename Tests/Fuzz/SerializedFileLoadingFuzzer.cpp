// One input is one serialized file, loaded through the player's own paths: as "mainData" (the
// global managers), then as a level with the same bytes as its shared assets, after which
// everything loaded is unloaded and destroyed.
#include <cstddef>
#include <cstdint>
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Serialization/FileSystem/FileOperations.h"
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include "Runtime/Serialization/Preload/LoadOperations.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Tests/Fuzz/FuzzEngine.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KavriFuzz::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = KavriFuzz::ScratchFolder();
    for (const char* name : {"mainData", "level0", "sharedassets0.assets"})
        KavriFuzz::WriteFile(folder + "/" + name, data, size);
    {
        KavriFuzz::ObjectScope scope;
        if (PlayerInitEngineNoGraphics(KavriStr(folder.c_str())).empty())
            PlayerLoadGlobalManagers("mainData");
        SetCurrentDirectoryPath(folder);
        SetHandleLevelLoadedFunction(&HandleLevelLoaded);
        LoadLevelOperation* operation = QueueLoadLevelOperation("level0", "sharedassets0.assets", 0, kLoadLevel, false);
        GetPreloadManager().CompleteAllOperations();
        operation->Release();
        UnloadFileObjects("level0");
        UnloadFileObjects("sharedassets0.assets");
        UnloadFileObjects("mainData");
        PreloadManager::Destroy();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
    }
    PlayerCleanupEngine();
    return 0;
}
