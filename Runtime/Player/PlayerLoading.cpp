/*
 * Starts the player in two stages, hands finished level loads to the scene, and unloads a file's
 * objects. The first stage needs no graphics device: it points the persistent manager at the data
 * folder, initialises the engine and preloads the settings managers. PlayerInitEngineGraphics
 * follows once a device exists and loads the global managers from the same file. Two flags guard
 * the first stage, one for the engine and one for the player's start, and PlayerCleanupEngine
 * clears only the second.
 */
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/PlayerGUI.h"
#include "Runtime/Meshes/PrimitiveMeshes.h"
#include "Runtime/Player/SceneLoading.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include <set>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/GameObject/Primitives.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Modules/ModuleManager.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/PersistentManager/GlobalManagerLoading.h"
#include "Runtime/Serialization/Preload/PreloadManager.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
bool s_EngineInitializedNoGraphics = false;
bool s_PlayerStartedNoGraphics = false;

// Logs the message and returns the same text, so a failing start step can report and leave in one
// statement.
KavriStr Fail(const char* message)
{
    ErrorString(message);
    return KavriStr(message);
}

// Adapts the level operations' completion callback to the overload that takes an operation.
void LevelLoadedFromOperation(LoadLevelOperation& operation) { HandleLevelLoaded(operation); }
}

namespace
{
Object* GetBuiltinMesh(const char* name) { return GetBuiltinResourceManager().GetResource(ClassID(Mesh), name); }
}

bool InitializeEngineNoGraphics()
{
    if (s_EngineInitializedNoGraphics)
        return true;
    // The calling thread is recorded as the main thread, so the first call has to come from it.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    StartBatchDeleteThread();
    // Registration is skipped when both base classes already have their type information, as when
    // something else registered them earlier. Otherwise the player's rows go in before the core
    // ones, and the classes are initialised after both.
    if (Object::ClassIDToRTTI(ClassID(Object)) == nullptr || Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterPlayerCoreClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
    if (GetAsyncReadManagerPtr() == nullptr)
        CreateAsyncReadManager();
    Kavri::GameObject::InitializeMessageIdentifiers();
    InitializeManagerContext();
    ModuleManager::Get().InvokeSetup();
    CreateScreenManager();
    CreateTempRenderTexturePool();
    Object::CallInitializeClass();
    // Primitives take their meshes from the built-in resources; the mesh, physics and material
    // entries are filled when those modules arrive.
    PrimitiveServices primitives = {};
    primitives.getBuiltinMesh = &GetBuiltinMesh;
    SetPrimitiveServices(&primitives);
    // The built-in resources hand out the primitive meshes the engine makes itself.
    InstallBuiltinPrimitiveMeshes();
    PlayerInitGUI();
    // Set as the last step, so the guard at the top only skips work that has run to its end.
    s_EngineInitializedNoGraphics = true;
    return true;
}

KavriStr PlayerInitEngineNoGraphics(const KavriStr& dataFolder)
{
    if (s_PlayerStartedNoGraphics)
        return KavriStr();
    // Checked before anything is changed: a wrong folder returns an error with the current
    // directory and the managers untouched.
    const KavriStr mainData = AppendPathName(dataFolder, "mainData");
    if (!IsFileCreated(mainData))
        return Fail("No mainData file was found, quitting player!");

    // From here on relative paths start at the data folder, which is why the later loads can name
    // just "mainData".
    SetCurrentDirectoryPath(dataFolder);
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        manager = CreatePersistentManager(2);
    // Redirects a built-in path to the player's own copy: a request for "library/kavri default
    // resources" opens "Resources/kavri default resources" under the data folder.
    manager->SetPathRemap("library/kavri default resources",
                          AppendPathName(dataFolder, "Resources/kavri default resources"));
    manager->SetPathRemap("Resources/kavri_builtin_extra", AppendPathName(dataFolder, "Resources/kavri_builtin_extra"));

    if (!InitializeEngineNoGraphics())
        return Fail("The engine could not be initialised.");
    SetHandleLevelLoadedFunction(&LevelLoadedFromOperation);

    const KavriStr error = PreloadGlobalManagerSettings("mainData");
    if (!error.empty())
        return Fail(error.c_str());
    // Reached only when the settings loaded, so after a failure the next call tries the whole
    // start again, apart from the engine initialisation, which its own flag skips.
    s_PlayerStartedNoGraphics = true;
    return KavriStr();
}

// Call after PlayerInitEngineNoGraphics has succeeded and the device has been created: it relies
// on the class registry, the path remaps and the current directory set there.
KavriStr PlayerInitEngineGraphics()
{
    // The render settings' class makes the default and lookup textures here, now that the
    // device exists.
    Object::CallPostInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
    GetBuiltinResourceManager().InitializeResources();
    const KavriStr error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
        return Fail(error.c_str());
    // The shader variant collections the game preloads are warmed up once the device exists.
    if (GraphicsSettings* graphics = GetGraphicsSettingsPtr())
        graphics->WarmUpPreloadedShaders();
    return KavriStr();
}

void PlayerCleanupEngine()
{
    // Loading stops first, because a running operation could still use the level handler, the
    // manager slots or the persistent manager that are taken away next.
    PreloadManager::Destroy();
    SetHandleLevelLoadedFunction(nullptr);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        SetManagerPtrInContext(slot, nullptr);
    if (GetPersistentManagerPtr() != nullptr)
        CleanupPersistentManager();
    // The engine flag stays set: a later start repeats the data-folder steps, while
    // InitializeEngineNoGraphics returns at once.
    s_PlayerStartedNoGraphics = false;
}

void HandleLevelLoaded(LoadLevelOperation& operation)
{
    HandleLevelLoaded(operation.GetLevelIndex(), operation.GetLevelPath(), operation.GetAwakeQueue(),
                      operation.GetLoadingMode());
}

void HandleLevelLoaded(int levelIndex, const KavriStr& levelPath, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    // Additive loads also pass the mode on, so the callee can tell the two kinds apart. A mode not
    // named here is treated like kLoadLevel, as a full level.
    switch (mode)
    {
        case kLoadAdditiveLevel:
        case kLoadAdditiveLevelAsync: PlayerIntegrateAdditiveLevel(levelPath, queue, mode); break;
        case kLoadMainData: PlayerIntegrateFirstScene(queue); break;
        case kLoadLevel:
        case kLoadFirstLevel:
        default: PlayerIntegrateLoadedLevel(levelIndex, levelPath, queue); break;
    }
}

void UnloadFileObjects(const KavriStr& path)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr)
        return;
    // The IDs are copied out first because the deletions below make the manager forget objects,
    // which would disturb a walk over its own records.
    std::set<int32_t> instanceIDs;
    {
        PersistentManagerAutoLock lock(*manager);
        manager->GetLoadedInstanceIDsAtPath(path, instanceIDs);
    }
    {
        // The manager's lock is taken before the creation lock, the order the loading thread
        // uses: destroying a persistent object takes the manager's lock again to forget it.
        PersistentManagerAutoLock managerLock(*manager);
        AutoLockObjectCreation lock;
        for (int32_t instanceID : instanceIDs)
        {
            // Looked up afresh for each ID: an object may have gone since the list was made, for
            // instance along with one deleted earlier in this loop, and is then skipped.
            if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            {
                DetachObjectBeforeDelete(object);
                DeleteDetachedObject(object);
            }
        }
    }
    // Runs even when no object of the path was loaded, so its mappings are dropped in that case
    // too.
    PersistentManagerAutoLock lock(*manager);
    manager->ForgetFileMappings(path);
}
