// A collection of the managed heap stops every thread attached to the runtime wherever it is: the
// engine's threads stay attached while they wait in native code (the loading thread between
// operations, the main thread while it waits for a load), and never reach a safepoint there.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"

TEST(ScriptingThreadSuspension, ACollectionFinishesWhileAnAttachedThreadWaitsInNativeCode)
{
    std::mutex lock;
    std::condition_variable changed;
    bool attached = false;
    bool collected = false;
    bool releasedByTheCollector = false;
    std::thread waiter([&]() {
        const bool ok = AttachCurrentThreadToScripting(nullptr) != 0;
        std::unique_lock<std::mutex> guard(lock);
        attached = true;
        changed.notify_all();
        // A collection that cannot stop this thread waits for it for ever; the bound turns that
        // into a failure instead of a hung test (the thread's detach then lets it finish).
        releasedByTheCollector = changed.wait_for(guard, std::chrono::seconds(30), [&]() { return collected; });
        guard.unlock();
        if (ok)
            DetachCurrentThreadFromScripting();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&]() { return attached; });
    }
    MonoApi::mono_gc_collect(MonoApi::mono_gc_max_generation());
    {
        std::lock_guard<std::mutex> guard(lock);
        collected = true;
    }
    changed.notify_all();
    waiter.join();
    EXPECT_TRUE(releasedByTheCollector);
}
