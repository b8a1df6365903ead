/*
 * Brings the engine up in three steps, each relying on the one before: settings without graphics,
 * then the device and the global managers, then the first scene. The first two return false on
 * failure and print the cause to the console, so the next step should run only after true. A
 * file-level flag keeps the device and the job queue from being created twice. Callbacks are
 * invoked once the settings are loaded and again once graphics is up, so that other code can join
 * in at those points.
 */
#include "Runtime/Player/EngineInitialization.h"

#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/PlayerManagers/UserFolders.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"

namespace
{
// The build's revision in the version texts (the crash reporter's and the engine's).
const char kBuildRevision[] = "6b3f0a9d24c1";

// Set once both the device and the job queue have been created; after a failed device creation it
// stays false, so a later call tries again.
bool s_EngineInitialized = false;
} // namespace

KavriStr GetEngineVersionText()
{
    KavriStr text("5.0.0f4 (");
    text += kBuildRevision;
    text += ")";
    return text;
}

KavriStr GetCrashReporterVersionText()
{
    KavriStr text("Kavri 5.0.0f4_");
    text += kBuildRevision;
    return text;
}

bool PlayerInitEngineNoGraphics(const KavriStr& dataFolder, const KavriStr& resourceFolder)
{
    GetPlatformServices().ShowAttachDebuggerPrompt();
    if (!IsFileCreated(AppendPathName(dataFolder, "mainData")))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    // The persistent manager's redirections of the built-in resources resolve against the data
    // folder, which is also the resource folder.
    (void)resourceFolder;
    // This is the one-argument overload, not a recursive call; it returns an error text, which is
    // empty on success.
    const KavriStr error = PlayerInitEngineNoGraphics(dataFolder);
    if (!error.empty())
    {
        GetPlatformServices().AddErrorMessage(error.c_str());
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    SetApplicationDataPath(dataFolder);
    ApplyPlayerLogOption();
    GlobalCallbacks::Get().afterSettingsLoaded.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_EngineInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", GetEngineVersionText().c_str());
    if (!SelectAndCreateGfxDevice())
        return false;
    CreateJobQueue();
    // Set before the callbacks, so one that calls this function again gets true at once instead of
    // creating a second device.
    s_EngineInitialized = true;
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    return true;
}

bool PlayerInitEngineGraphics(bool flag)
{
    (void)flag;
    if (!InitializeEngineGraphics())
    {
        GetPlatformServices().AddErrorMessage("InitializeEngineGraphics failed");
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // The check needs the device's renderer, so it follows device creation. On an unsupported GPU
    // the flag stays set, so another call would skip creation and come straight back to this
    // check.
    const KavriStr unsupported = GetGraphicsCaps().CheckGPUSupported(GetGfxDevice().GetRenderer());
    if (!unsupported.empty())
    {
        GetPlatformServices().AddErrorMessage(unsupported.c_str());
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    // Class post-initialisation, the message tables, the built-in resources and every global
    // manager from "mainData".
    const KavriStr error = PlayerInitEngineGraphics();
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}

void PlayerLoadFirstScene()
{
    ResetLevelState(0);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    RegisterLoadedManagers(queue);
    LoadLevelOperation* operation = QueueLoadLevelOperation("mainData", "sharedassets0.assets", 0, kLoadMainData, true);
    // Runs the queued load to its end here, so the scene is in place before the run-on-load
    // methods below start.
    GetPreloadManager().CompleteAllOperations();
    // The reference is held until the load is complete and given up only then.
    if (operation != nullptr)
        operation->Release();
    // The run-on-load methods see the first scene's objects, which have received Awake.
    if (RuntimeInitializeOnLoadManager* runOnLoad = GetRuntimeInitializeOnLoadManager())
        runOnLoad->ExecuteInitializeOnLoad();
}
