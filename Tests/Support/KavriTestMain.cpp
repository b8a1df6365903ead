// main() of every test program: the runtime comes up as the player brings it up (main thread
// recorded, memory manager initialised, start-up registry run) before any test, and goes down
// in the player's order afterwards (registry clean-ups, final frame maintenance with clean-up,
// then the main thread's clean-up, after which allocations are served by the fallback
// allocator).
#include <gtest/gtest.h>
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Foundation/Utility/SanitizerBuild.h"

// Tests ask for impossible sizes to see the out-of-memory paths; under a sanitizer the system
// allocator must answer those with null, as the real one does, instead of stopping the process.
// The leak check does not track dynamic thread-local blocks itself (the managed runtime's calls
// can leave it a record with a bogus range, which its exit scan then reads and crashes on); those
// blocks stay reachable through the C library's own tables, so nothing is reported in their place.
#if KAVRI_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:intercept_tls_get_addr=0"; }
#endif
#if KAVRI_THREAD_SANITIZER
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main(int argc, char** argv)
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RunStaticInitializers();

    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();

    RunStaticCleanups();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
    return result;
}
