// The runtime script set and the registry of script caches are reached from two threads at once:
// the loading thread awakes script assets and script components of a scene loaded in the
// background (which take cache references and look scripts up), while scripts on the main thread
// add components (looking scripts up, taking references) and release them. These tests run the
// two sides against each other; ThreadSanitizer (CI's threaded stage) reports any unguarded
// access, and AddressSanitizer a cache freed while another thread takes it.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

namespace
{
const int kRegistryThreadRounds = 300;

// Both threads start together, so that their loops overlap.
class StartingGate
{
public:
    void Open() { m_Open.store(true, std::memory_order_release); }
    void Wait() const
    {
        while (!m_Open.load(std::memory_order_acquire))
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_Open{false};
};
} // namespace

TEST(ScriptRegistryThreads, ALoadingThreadAndTheMainThreadShareTheCacheRegistry)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ASSERT_NE(nullptr, manager);
    // Both sides take and give back references to one class's cache (a class that is not found
    // has a cache too): the last release on either side takes it out of the registry and frees
    // it, while the other side may be taking it at that moment.
    auto takeAndRelease = [] {
        for (int round = 0; round < kRegistryThreadRounds; ++round)
        {
            MonoScriptCache* cache = GetOrCreateScriptCache(nullptr, nullptr);
            EXPECT_EQ(nullptr, cache->klass);
            cache->Release();
        }
    };
    StartingGate gate;
    std::thread loading([&] {
        gate.Wait();
        takeAndRelease();
    });
    gate.Open();
    takeAndRelease();
    loading.join();

    MonoScriptCache* cache = GetOrCreateScriptCache(nullptr, nullptr);
    EXPECT_EQ(cache, manager->GetMonoScriptCache(GetScriptCacheKeyHash("ClassNotFound")));
    cache->Release();
}

TEST(ScriptRegistryThreads, ALoadingThreadEntersScriptsWhileTheMainThreadLooksScriptsUp)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    ASSERT_NE(nullptr, manager);
    MonoScriptManager& scripts = manager->GetMonoScriptManager();
    // The set holds assets that are gone: the main thread's lookups drop those entries while the
    // loading thread enters the assets of the scene it loads.
    const int kScriptCount = 16;
    std::vector<MonoScript*> loaded;
    std::vector<int> gone;
    for (int i = 0; i < kScriptCount; ++i)
    {
        loaded.push_back(static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript))));
        MonoScript* destroyed = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        scripts.RegisterRuntimeScript(*destroyed);
        gone.push_back(destroyed->GetInstanceID());
        DestroySingleObject(destroyed);
    }
    StartingGate gate;
    std::thread loading([&] {
        gate.Wait();
        for (int round = 0; round < kRegistryThreadRounds; ++round)
            scripts.RegisterRuntimeScript(*loaded[round % kScriptCount]);
    });
    gate.Open();
    for (int round = 0; round < kRegistryThreadRounds; ++round)
        EXPECT_EQ(nullptr, scripts.FindRuntimeScript(KavriStr("NoScriptHasThisName")));
    loading.join();

    EXPECT_EQ(nullptr, scripts.FindRuntimeScript(KavriStr("NoScriptHasThisName")));
    for (int id : gone)
        EXPECT_EQ(0u, scripts.GetScripts().count(PPtr<Object>(id))) << id;
    for (MonoScript* script : loaded)
    {
        EXPECT_EQ(1u, scripts.GetScripts().count(PPtr<Object>(script->GetInstanceID())));
        DestroySingleObject(script);
    }
}
