#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

void InitializeRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();
}

void CleanupRuntime()
{
    RunStaticCleanups();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}
