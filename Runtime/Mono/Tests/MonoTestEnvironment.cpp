#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include <gtest/gtest.h>
#include "Runtime/Foundation/Utility/PathNameUtility.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Tests/StandInClasses/StandInClasses.h"

// The runtime keeps part of its own memory until the process ends, even after its shutdown.
#if KAVRI_ADDRESS_SANITIZER
extern "C" const char* __lsan_default_suppressions() { return "leak:libmonosgen-2.0.so\n"; }
#endif

namespace
{
MonoManager* s_Manager = nullptr;

class MonoRuntimeEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterMonoCoreClasses();
        // The delayed calls (coroutines, Invoke) and the time manager they count on.
        RegisterPlayerManagerClasses();
        RegisterDelayedCallClasses();
        // Cameras and the other classes of the rendering libraries this program lacks.
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
        // Messages are numbered before the classes register their handlers (script components
        // register theirs), and the tables are built before any script cache reads them.
        Kavri::GameObject::InitializeMessageIdentifiers();
        InitializeManagerContext();
        Object::CallInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
        CreateFileSystem();
        SetCurrentDirectoryPath(KAVRI_MONO_TEST_DATA);
#if KAVRI_THREAD_SANITIZER
        // The ThreadSanitizer build compiles only the threaded suites, which work on the scripting
        // manager's registries without managed code: the managed runtime, whose own threads and
        // signals are not built for the sanitizer, is not started there.
        s_Manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
        return;
#endif
        ASSERT_TRUE(LoadScriptingRuntimeFromDataFolder(KAVRI_MONO_TEST_DATA)) << GetScriptingRuntimeErrorText().c_str();
        // Every script's constructor is the engine's MonoBehaviour constructor, an internal call of the
        // bindings, which this program does not register: an empty one stands in.
        MonoApi::mono_add_internal_call("KavriEngine.MonoBehaviour::.ctor",
                                        reinterpret_cast<const void*>(+[](MonoObject*) {}));
        s_Manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        SetManagerPtrInContext(ManagerContext::kMonoManager, s_Manager);
        s_Manager->SetAssemblyNames({"KavriEngine.dll", "", "KavriTestScripts.dll"});
        ASSERT_EQ(MonoManager::kAssemblyLoadSucceeded, s_Manager->ReloadAssembly());
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
#if KAVRI_THREAD_SANITIZER
        DestroySingleObject(s_Manager);
        DestroyFileSystem();
        return;
#endif
        ShutdownScriptingRuntime();
        UnloadScriptingRuntime();
        DestroyFileSystem();
    }
};

const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new MonoRuntimeEnvironment());
} // namespace

MonoManager& GetTestMonoManager() { return *s_Manager; }

MonoClass* GetTestClass(const char* name)
{
    return s_Manager->GetMonoClassWithAssemblyName(name, "KavriTests", "KavriTestScripts.dll");
}
