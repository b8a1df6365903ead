/*
 * Starts the engine and its scripting runtime in one straight run of calls on the calling thread.
 * Class registration comes before InitializeAllClasses, and the manager context exists before the
 * MonoManager is stored in it. The scriptComponents option adds the two GameObject message steps
 * at their places in that run. Both failure paths print a reason and return false, leaving the
 * stages already started as they are.
 */
#include "Benchmarks/Support/ScriptingBenchmarkStartup.h"
#include <cstdio>
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"

bool StartScriptingForBenchmark(const char* dataFolder, const ScriptingBenchmarkOptions& options)
{
    // The caller's thread is recorded as the main thread, so the call belongs on the thread that
    // goes on to run the benchmarks.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
    RegisterMonoCoreClasses();
    RegisterPlayerManagerClasses();
    RegisterDelayedCallClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    // Messages are numbered before the classes register their handlers.
    if (options.scriptComponents)
        Kavri::GameObject::InitializeMessageIdentifiers();
    InitializeManagerContext();
    if (options.scriptComponents)
    {
        // Tied to the same flag as the numbering above, so handlers are not registered without
        // message identifiers.
        Object::CallInitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
    }
    CreateFileSystem();
    SetCurrentDirectoryPath(dataFolder);
    if (!LoadScriptingRuntimeFromDataFolder(dataFolder))
    {
        std::fprintf(stderr, "%sFailed to load mono\n", GetScriptingRuntimeErrorText().c_str());
        return false;
    }
    // Every script's constructor is the engine's MonoBehaviour constructor, an internal call of the
    // bindings, which this program does not register: an empty one stands in.
    MonoApi::mono_add_internal_call("KavriEngine.MonoBehaviour::.ctor",
                                    reinterpret_cast<const void*>(+[](MonoObject*) {}));
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    // Stored in the context before ReloadAssembly runs, so a lookup through the context during
    // loading already finds this manager.
    SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    manager->SetAssemblyNames({"KavriEngine.dll", "", "KavriTestScripts.dll"});
    // Every result other than success ends here, so the message has to name both possible causes.
    if (manager->ReloadAssembly() != MonoManager::kAssemblyLoadSucceeded)
    {
        std::fprintf(stderr, "The engine assembly or the test scripts did not load from %s/Managed\n", dataFolder);
        return false;
    }
    return true;
}
