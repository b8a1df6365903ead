// The engine's side of MonoStartupBenchmark: binds and starts the runtime from the data folder
// given as argument and loads the assemblies through MonoManager, as the player's start-up
// will.
#include <unistd.h>
#include <cstdio>
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Serialization/FileSystem/FileOperations.h"
#include "Runtime/Serialization/FileSystem/FileSystem.h"
#include "Runtime/Mono/MonoCoreClasses.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
    RegisterMonoCoreClasses();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    InitializeManagerContext();
    CreateFileSystem();
    SetCurrentDirectoryPath(argv[1]);
    if (!LoadScriptingRuntimeFromDataFolder(argv[1]))
        return 1;
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    manager->SetAssemblyNames({"KavriEngine.dll", "", "KavriTestScripts.dll"});
    const bool loaded = manager->ReloadAssembly() == MonoManager::kAssemblyLoadSucceeded;
    std::fflush(stdout);
    _exit(loaded ? 0 : 1);
}
