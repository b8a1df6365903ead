#include "Runtime/Audio/IAudio.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/Input/InputManager.h"
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Threads/HighResolutionTimer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/PPtrDependencies.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/BuildSettings.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/RenderLoops/RendererUpdate.h"
#include "Runtime/Renderers/LevelLightmapMerge.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// Objects carrying this hide flag are never destroyed by a scene unload.
const int kSurvivesSceneUnload = kDontSaveInEditor;

// Which scene is loaded. Changed only by single loads and the first scene.
struct LevelState
{
    int levelIndex = -1;
    KavriStr levelPath;
    // Appended without a duplicate test; entries of destroyed objects go at the next single load.
    std::vector<int32_t> dontDestroyOnLoad;
    bool loadedFromBundle = false;
    KavriStr bundleLevelName;
    // The bundle scene whose files were chosen last, taken over when its load integrates.
    KavriStr pendingBundleLevelName;
};

LevelState s_LevelState;

KavriStr BundleScenePath(const KavriStr& name)
{
    const KavriStr file = "BuildPlayer-" + name;
    return "archive:/" + file + "/" + file;
}

// Whether the data folder holds the scene file (the player runs inside its data folder).
bool SceneFileExists(const KavriStr& file)
{
    if (file.empty())
        return false;
    PersistentManager* manager = GetPersistentManagerPtr();
    return IsFileCreated(manager != nullptr ? manager->RemapPath(file) : file);
}

// The steps that follow awakening, shared by the first scene (in its own order) and later ones.
void AwakePhysicsManager()
{
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void CallAfterLoadDelayedCalls()
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(kDelayedCallAfterLevelLoad);
}

void AwakeLoadedObjects(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeAwakeFromLoad.Invoke(path, queue, mode);
    queue.AwakeAllLoadedFromFile();
    callbacks.afterAwakeFromLoad.Invoke(path, queue, mode);
}

// The current quality level's values again (texture anisotropy and limits among them), since the
// loaded scene's textures and cameras were made without them.
void ReapplyQualitySettings()
{
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void AfterLevelLoadCleanup()
{
    GlobalCallbacks::Get().afterLevelLoadCleanup.Invoke();
    // Every free temporary render texture goes before the new scene.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePool())
        pool->GarbageCollect(0);
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
    // One-time messages may appear again in the new scene.
    ClearPrintedOnceMessages();
    if (IsScriptingRuntimeStarted())
        MonoApi::mono_gc_collect(MonoApi::mono_gc_max_generation());
    UpdateAllRenderers();
    AwakePhysicsManager();
    CallAfterLoadDelayedCalls();
    ReapplyQualitySettings();
}

void PlayerAwakeLoadedLevel(const KavriStr& path, AwakeFromLoadQueue& queue)
{
    ResetInputAxes();
    queue.RegisterInstanceIDs();
    RegisterLoadedManagers(queue);
    AwakeLoadedObjects(path, queue, kLoadLevel);
    AfterLevelLoadCleanup();
}

// Flags every surviving object (and all it references) so that the unload keeps it; returns
// the instance IDs of the objects that were flagged here, whose flag is taken away afterwards.
std::vector<int32_t> FlagSurvivors()
{
    std::vector<int32_t>& ids = s_LevelState.dontDestroyOnLoad;
    PPtrDependencySet survivors;
    for (size_t i = 0; i < ids.size();)
    {
        Object* object = PPtrToObject(ids[i]);
        if (object == nullptr)
        {
            ids[i] = ids.back();
            ids.pop_back();
            continue;
        }
        survivors.insert(object);
        CollectReferencedObjects(object, survivors);
        ++i;
    }
    std::vector<int32_t> flagged;
    for (Object* object : survivors)
    {
        if (object->TestHideFlag(kSurvivesSceneUnload))
            continue;
        object->SetHideFlagsObjectOnly(object->GetHideFlags() | kSurvivesSceneUnload);
        flagged.push_back(object->GetInstanceID());
    }
    return flagged;
}

void UnflagSurvivors(const std::vector<int32_t>& flagged)
{
    for (int32_t instanceID : flagged)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            object->SetHideFlagsObjectOnly(object->GetHideFlags() & ~kSurvivesSceneUnload);
    }
}

bool IsRootGameObject(Object& object)
{
    const Transform* transform = static_cast<Kavri::GameObject&>(object).QueryComponent<Transform>();
    return transform == nullptr || transform->GetParent() == nullptr;
}
} // namespace

bool IsStreamedLevelAvailable(const KavriStr& name)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && manager->IsFileLoaded(BundleScenePath(name));
}

bool PlayerGetLevelFiles(const KavriStr& name, int index, KavriStr& path, KavriStr& sharedAssetsPath, int& levelIndex)
{
    path.clear();
    sharedAssetsPath.clear();
    levelIndex = -1;
    if (index == -1 && IsStreamedLevelAvailable(name))
    {
        path = BundleScenePath(name);
        sharedAssetsPath = path + ".sharedAssets";
        s_LevelState.pendingBundleLevelName = name;
        return true;
    }

    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (index == -1 && buildSettings != nullptr)
        index = buildSettings->GetLevelIndex(name);
    const KavriStr file = buildSettings != nullptr ? buildSettings->GetLevelPathName(index) : KavriStr();
    if (!SceneFileExists(file))
    {
        ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\n"
                           "To add a level to the build settings use the menu File->Build Settings...",
                           name.c_str(), index));
        return false;
    }
    path = file;
    levelIndex = index;
    sharedAssetsPath = Format("sharedassets%d.assets", index);
    return true;
}

LoadLevelOperation* PlayerLoadLevelAsync(const KavriStr& name, int index, LoadLevelLoadingMode mode)
{
    KavriStr path;
    KavriStr sharedAssetsPath;
    int levelIndex = -1;
    if (!PlayerGetLevelFiles(name, index, path, sharedAssetsPath, levelIndex))
        return nullptr;
    return QueueLoadLevelOperation(path, sharedAssetsPath, levelIndex, mode, false);
}

bool PlayerLoadLevel(const KavriStr& name, int index, bool additive)
{
    LoadLevelOperation* operation = PlayerLoadLevelAsync(name, index, additive ? kLoadAdditiveLevel : kLoadLevel);
    if (operation == nullptr)
        return false;
    GetPreloadManager().CompleteAllOperations();
    operation->Release();
    return true;
}

int GetLoadedLevelIndex() { return s_LevelState.levelIndex; }

KavriStr GetLoadedLevelName()
{
    if (s_LevelState.levelIndex >= 0)
    {
        const BuildSettings* buildSettings = GetBuildSettingsPtr();
        return buildSettings != nullptr ? buildSettings->GetLevelName(s_LevelState.levelIndex) : KavriStr();
    }
    return s_LevelState.loadedFromBundle ? s_LevelState.bundleLevelName : KavriStr();
}

KavriStr GetLoadedLevelPath() { return s_LevelState.levelPath; }

bool IsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && (preload->GetQueuedCount() != 0 || preload->GetIntegratingCount() != 0);
}

void AddDontDestroyOnLoad(Object* object)
{
    if (object != nullptr)
        s_LevelState.dontDestroyOnLoad.push_back(object->GetInstanceID());
}

void ResetLevelState(int levelIndex)
{
    s_LevelState.levelIndex = levelIndex;
    s_LevelState.levelPath.clear();
    s_LevelState.loadedFromBundle = false;
    s_LevelState.bundleLevelName.clear();
    s_LevelState.pendingBundleLevelName.clear();
}

void UnloadTime()
{
    const TimeTicks start = GetHighResolutionTicks();
    std::vector<Object*> found;
    Object::FindObjectsOfType(ClassID(GameObject), &found);
    std::vector<int32_t> doomed;
    for (Object* object : found)
    {
        if (!object->IsPersistent() && !object->TestHideFlag(kSurvivesSceneUnload))
            doomed.push_back(object->GetInstanceID());
    }
    // Roots first: each takes its children along, so a child is never destroyed on its own
    // while its root lives on.
    for (int32_t instanceID : doomed)
    {
        Object* object = Object::IDToPointer(instanceID);
        if (object != nullptr && IsRootGameObject(*object))
            DestroyObjectHighLevel(object);
    }
    for (int32_t instanceID : doomed)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            DestroyObjectHighLevel(object);
    }
    DestroyLevelGameManagers();
    GlobalCallbacks::Get().afterSceneUnloaded.Invoke();
    const float milliseconds =
        static_cast<float>(TicksToNanoseconds(GetHighResolutionTicks() - start)) * 1e-9F * 1000.0F;
    printf_console("UnloadTime: %f ms\n", milliseconds);
}

void PlayerIntegrateLoadedLevel(int levelIndex, const KavriStr& path, AwakeFromLoadQueue& queue)
{
    const std::vector<int32_t> flagged = FlagSurvivors();
    // Movies and web cameras that survive into the new scene hold still until played again.
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    UnloadTime();
    UnflagSurvivors(flagged);

    s_LevelState.levelIndex = levelIndex;
    s_LevelState.levelPath = path;
    s_LevelState.loadedFromBundle = false;
    if (levelIndex < 0)
    {
        s_LevelState.loadedFromBundle = true;
        s_LevelState.bundleLevelName = s_LevelState.pendingBundleLevelName;
        s_LevelState.pendingBundleLevelName.clear();
    }

    PlayerAwakeLoadedLevel(path, queue);
    MessageData data;
    data.SetInt(levelIndex);
    SendMessageToEveryActiveGameObject(kLevelWasLoaded, data);
    GlobalCallbacks::Get().afterLevelLoaded.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidLoadLevel();
}

void PlayerIntegrateAdditiveLevel(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    queue.RegisterInstanceIDs();
    AwakeLoadedObjects(path, queue, mode);
    // The added scene's lightmaps join the current scene's, its renderers' indices moved past them.
    MergeLevelLightmaps(queue);
}

void PlayerIntegrateFirstScene(AwakeFromLoadQueue& queue)
{
    ResetInputAxes();
    DestroyLevelGameManagers();
    queue.RegisterInstanceIDs();
    RegisterLoadedManagers(queue);
    // The clocks start again with the freshly loaded managers, before the scene's scripts wake:
    // what they set in Awake (the capture frame rate) holds from the first frame on.
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    AwakeLoadedObjects("mainData", queue, kLoadMainData);
    AwakePhysicsManager();
    CallAfterLoadDelayedCalls();
    ReapplyQualitySettings();
    UpdateAllRenderers();
}
