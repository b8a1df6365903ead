// The quit path and the engine's teardown (declared in EngineInitialization.h).
#include "Runtime/Audio/IAudio.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Player/EngineInitialization.h"

#include "External/Win32/MessageQueue.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/Player/PlayerGUI.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/PlayerPause.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
bool s_QuitRequested = false;
bool s_FrameMayRun = false;
bool s_EngineShutDown = false;

// The hide flag that lets an object survive scene changes; such objects go in the last passes.
const int kSurvivesSceneChanges = kDontSaveInEditor;

// The IDs of the live objects of a class, ascending, so objects destroyed along the way (a game
// object's components) are simply not found any more.
dynamic_array<int> LiveObjectIDs(int classID)
{
    dynamic_array<int> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(classID, &ids, true);
    return ids;
}

bool IsGameManager(const Object& object) { return object.IsDerivedFrom(ClassID(GameManager)); }

void DestroyGameObjects(bool keepSurvivors)
{
    for (int id : LiveObjectIDs(ClassID(GameObject)))
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || object->IsPersistent())
            continue;
        if (keepSurvivors && object->TestHideFlag(kSurvivesSceneChanges))
            continue;
        DestroyObjectHighLevel(object);
    }
}

void DeleteObjects(bool keepSurvivors, bool keepManagers)
{
    for (int id : LiveObjectIDs(ClassID(Object)))
    {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || (keepManagers && IsGameManager(*object)))
            continue;
        if (keepSurvivors && object->TestHideFlag(kSurvivesSceneChanges))
            continue;
        DestroySingleObject(object);
    }
}

void DeleteManagers()
{
    PersistentManager* persistent = GetPersistentManagerPtr();
    // Slot 0 (the player settings) goes last and is emptied like the others, so nothing reads
    // freed settings through it afterwards.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 0; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        SetManagerPtrInContext(slot, nullptr);
        if (persistent != nullptr)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        DestroySingleObject(manager);
    }
}

void SetScreenForQuit()
{
    ScreenManager& screen = GetScreenManager();
    screen.SetShowCursor(true);
    screen.SetCursorInsideWindow(false);
    screen.SetCursorLockMode(kCursorLockNone);
    screen.SetIsFocused(false);
}

// RequestPlayerQuit without posting, and with force when asked.
bool AttemptQuit(bool force)
{
    s_FrameMayRun = false;
    if (!PlayerQuit(force))
    {
        s_FrameMayRun = true;
        return false;
    }
    ExchangePlayerQuitDone(true);
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    return true;
}
} // namespace

void SetPlayerQuitRequested(bool requested) { s_QuitRequested = requested; }

bool IsPlayerQuitRequested() { return s_QuitRequested; }

bool GetFrameMayRun() { return s_FrameMayRun; }

void SetFrameMayRun(bool mayRun) { s_FrameMayRun = mayRun; }

bool IsEngineShutDown() { return s_EngineShutDown; }

bool PlayerPrepareQuit(bool force)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    s_QuitRequested = true;
    MessageData none;
    SendMessageToEveryActiveGameObject(kPlayerQuit, none);
    if (!force && !s_QuitRequested)
        return false;

    // Audio: IAudio::StopOutput.
    // Networking: the network manager and the master-server interface disconnect, so that the
    // peers hear of it now rather than by their connection's time-out.
    for (int slot : {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface})
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->NetworkOnApplicationQuit();
    SetScreenForQuit();
    StopPreloadManagerIfRunning();
    return true;
}

bool PlayerQuit(bool force)
{
    SetPlayerPauseStateForQuit(kPlayerPaused);
    if (!PlayerPrepareQuit(force))
    {
        SetPlayerPauseStateForQuit(kPlayerRunning);
        return false;
    }
    GlobalCallbacks::Get().onPlayerQuit.Invoke();
    PreloadManager::Destroy();
    CleanupEngine();
    if (IsScriptingRuntimeStarted())
        ShutdownScriptingRuntime();
    // Input: the input devices are deleted and their device notification unregistered.
    // The persistent manager and its file reading go last: nothing is loaded any more.
    PlayerCleanupEngine();
    return true;
}

bool RequestPlayerQuit(bool postQuitMessage)
{
    if (s_EngineShutDown || IsPlayerQuitDone())
        return true;
    if (!AttemptQuit(false))
        return false;
    if (postQuitMessage)
        PostQuitMessage(0);
    return true;
}

void ForcePlayerQuit()
{
    if (!s_EngineShutDown && !IsPlayerQuitDone())
        AttemptQuit(true);
}

void ShutdownPlayer()
{
    if (s_EngineShutDown)
        return;
    // The engine and the scripting runtime must be cleaned up before the device and the runtime
    // library go, whatever ended the run (a destroyed window, a close request): the quit path
    // runs here when it has not, and a script cannot cancel it any more.
    ForcePlayerQuit();
    DestroyGfxDevice();
    s_EngineShutDown = true;
    s_FrameMayRun = false;
}

void CleanupEngine()
{
    // Temporary render textures go with their pool, and every render texture gives its surfaces
    // back while the device still exists.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->DestroyAll();
    // The grab passes' textures went with the pool.
    ResetGrabPassTextures();
    if (IsGfxDevice())
    {
        RenderTexture::ReleaseAll();
        GetGfxDevice().FinishRendering();
    }
    DestroyAllObjectsAtExit();
    DeleteTempRenderTexturePool();
    DestroyBuiltinTextures();

    CleanupMessageHandlers();
    Object::CleanupAllClasses();
    ModuleManager::Get().InvokeCleanupAllModules();

    // Rendering: the renderer scene's device resources and the shader runtime's objects are
    // released.
    PlayerCleanupGUI();
    StopBatchDeleteThread();
    DestroyJobQueue();
    GetPlatformServices().DestroyCursors();
    DestroyScreenManager();
}

void DestroyAllObjectsAtExit()
{
    // Scene objects first, the ones that survive scene changes after them, each with its
    // components and children.
    DestroyGameObjects(true);
    DestroyGameObjects(false);

    AutoLockObjectCreation lock;
    DeleteObjects(true, true);
    DeleteObjects(false, true);
    DeleteManagers();
    DeleteObjects(false, false);
}
