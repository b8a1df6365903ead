// The class registry between engine classes and managed classes, the common class table and
// the script cache registry.
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Checks the tables that connect native class IDs with managed classes, the table of common
// classes, the registry of script caches and the table of attached threads. The tests mostly work
// on the manager shared by the test environment, so whatever they register or attach has to be
// given back before they end. The case of missing classes uses a manager and a class table of its
// own, which leaves the shared ones intact. Engine classes are looked up by name here,
// independently of the ID tables under test.
MonoClass* EngineClass(const char* name)
{
    return GetTestMonoManager().GetMonoClassWithAssemblyName(name, "KavriEngine", "KavriEngine.dll");
}
} // namespace

TEST(ScriptingManager, MapsEngineClassesToTheirManagedCounterpartsAndBack)
{
    MonoManager& manager = GetTestMonoManager();
    MonoClass* camera = EngineClass("Camera");
    MonoClass* behaviour = EngineClass("Behaviour");
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(camera, manager.ClassIDToScriptingClass(ClassID(Camera)));
    EXPECT_EQ(ClassID(Camera), manager.ClassIDForScriptingClass(camera));
    // A class without a managed class of its own takes its nearest ancestor's; the reverse map
    // still names the ancestor.
    EXPECT_EQ(behaviour, manager.ClassIDToScriptingClass(ClassID(HaloLayer)));
    EXPECT_EQ(ClassID(Behaviour), manager.ClassIDForScriptingClass(behaviour));
    // A script class has no class ID of its own in this map, even though it derives from an engine
    // class that does.
    EXPECT_EQ(-1, manager.ClassIDForScriptingClass(GetTestClass("Early")));
    // The stamped word: (class ID << 2) | 1, plus 2 for a sealed engine class.
    EXPECT_EQ((static_cast<uintptr_t>(ClassID(Behaviour)) << 2) | 1u,
              scripting_class_get_class_id_word(EngineClass("Behaviour")));
    // For a class ID of 5 the word would be 21, or 23 if sealed. The lowest bit is set in every
    // stamped word, so even class ID 0 gives a nonzero word and 0 can mean "not stamped", as for
    // the script class below.
    EXPECT_EQ((static_cast<uintptr_t>(ClassID(MonoBehaviour)) << 2) | 3u,
              scripting_class_get_class_id_word(manager.GetCommonClasses().monoBehaviour));
    EXPECT_EQ(0u, scripting_class_get_class_id_word(GetTestClass("Early")));
    // Outside the table: no class, no crash.
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(100000));
    // -1 is also what the reverse lookup returns for an unknown class, so its result can be passed
    // back in.
    EXPECT_EQ(nullptr, manager.ClassIDToScriptingClass(-1));
}

// Unlike the direct map, this lookup resolves script classes to the engine class whose native
// object carries them. Settings has no game object but is still held by a MonoBehaviour, so it
// gives the same ID as Early. Unrelated classes and null give -1.
TEST(ScriptingManager, ManagedClassesMapToClassIDsByName)
{
    EXPECT_EQ(ClassID(MonoBehaviour), ScriptingClassToClassID(GetTestClass("Early")));
    EXPECT_EQ(ClassID(MonoBehaviour), ScriptingClassToClassID(GetTestClass("Settings")));
    EXPECT_EQ(ClassID(Camera), ScriptingClassToClassID(EngineClass("Camera")));
    EXPECT_EQ(-1, ScriptingClassToClassID(GetTestClass("NotAScript")));
    EXPECT_EQ(-1, ScriptingClassToClassID(nullptr));
}

TEST(ScriptingManager, CommonClassesFillEveryEntryThatExists)
{
    KavriTestSupport::LogCapture log;
    // The table is filled again while the log is captured, because the messages from its first
    // filling are not available here.
    GetTestMonoManager().RebuildCommonMonoClasses();
    // The engine assembly declares every class and method the table requires.
    EXPECT_FALSE(log.Contains("Unable to find")) << log.GetText();
    const CommonScriptingClasses& common = GetTestMonoManager().GetCommonClasses();
    EXPECT_EQ(EngineClass("MonoBehaviour"), common.monoBehaviour);
    EXPECT_NE(nullptr, common.iEnumerator);
    EXPECT_TRUE(common.iEnumeratorMoveNext.IsValid());
    EXPECT_TRUE(common.getRequiredComponents.IsValid());
    // Two entries of the table refer to the same managed class.
    EXPECT_EQ(common.event, common.guiEvent);
    EXPECT_NE(nullptr, common.floatSingleArray);
    // Networking's message information is part of the engine assembly.
    EXPECT_NE(nullptr, common.networkMessageInfo);
}

TEST(ScriptingManager, AMissingCommonEntryIsLoggedAndTheRestStillLoad)
{
    // A manager without loaded assemblies: the engine's classes are all missing, the core
    // library's are all there.
    MonoManager* empty = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    // The assembly is named but not loaded, so each lookup in it fails while the messages can
    // still say where the class was expected.
    empty->SetAssemblyNames({"KavriEngine.dll"});
    KavriTestSupport::LogCapture log;
    // A separate table receives the result, so the failed lookups do not overwrite the entries
    // other tests use.
    CommonScriptingClasses common;
    FillCommonScriptingClasses(*empty, common);
    EXPECT_TRUE(log.Contains("Unable to find type [KavriEngine.dll]KavriEngine.MonoBehaviour"));
    EXPECT_TRUE(log.Contains("Unable to find method BeginGUI in [KavriEngine.dll]KavriEngine.GUIUtility"));
    // RaycastHit is missing as well, but its absence is accepted without a message.
    EXPECT_FALSE(log.Contains("RaycastHit"));
    EXPECT_EQ(nullptr, common.monoBehaviour);
    EXPECT_NE(nullptr, common.int32);
    EXPECT_TRUE(common.iEnumeratorMoveNext.IsValid());
    DestroySingleObject(empty);
}

TEST(ScriptingManager, CacheRegistryKeepsTheFirstCacheAndListsBySignedKey)
{
    MonoManager& manager = GetTestMonoManager();
    // Each new cache starts with one reference. Registering it hands that reference to the
    // registry, unless the key is already taken.
    auto make = [](uint32_t key) {
        MonoScriptCache* cache = KAVRI_NEW(MonoScriptCache, kMemScriptManager)();
        cache->keyHash = key;
        return cache;
    };
    // As a signed number 0x80000010 is negative, so it sorts before 0x10; compared as unsigned,
    // the order would be reversed.
    MonoScriptCache* high = make(0x80000010u);
    MonoScriptCache* low = make(0x10u);
    MonoScriptCache* sameKey = make(0x10u);
    manager.RegisterScriptCache(low);
    manager.RegisterScriptCache(high);
    // The key is already in use, so the registry keeps the first cache and this one remains the
    // test's to release.
    manager.RegisterScriptCache(sameKey);
    EXPECT_EQ(low, manager.GetMonoScriptCache(0x10u));

    dynamic_array<MonoScriptCache*> all(kMemTempAlloc);
    // A marker in front: it must still be at index 0 afterwards, which shows that the caches are
    // appended and the array is not cleared.
    all.push_back(nullptr);
    manager.GetAllMonoScriptCaches(all);
    // At least three: the marker and the two caches registered here. Other caches may be in the
    // shared registry too.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(nullptr, all[0]);
    size_t highAt = 0, lowAt = 0;
    for (size_t i = 0; i < all.size(); ++i)
    {
        highAt = all[i] == high ? i : highAt;
        lowAt = all[i] == low ? i : lowAt;
    }
    EXPECT_LT(highAt, lowAt);

    // The registry's reference is the only one: the notice frees them.
    manager.NotifyScriptCacheRelease(0x10u);
    manager.NotifyScriptCacheRelease(0x80000010u);
    EXPECT_EQ(nullptr, manager.GetMonoScriptCache(0x10u));
    // Was never taken into the registry, so its single reference is given back here.
    sameKey->Release();
}

TEST(ScriptingManager, AFullAttachTableRefusesTheThreadAndSaysSoOnce)
{
    // Four helpers fill the table (the first attaches twice: one entry, counted).
    std::vector<std::thread> helpers;
    std::atomic<int> attached{0};
    std::atomic<bool> release{false};
    // Needs no atomic: only the first helper writes it, and it is read after that helper has been
    // joined.
    bool countedTwice = false;
    MonoDomain* domain = scripting_domain_get();
    for (int i = 0; i < 4; ++i)
    {
        // The index is captured by value because the loop changes it while the threads run.
        helpers.emplace_back([&, i] {
            if (AttachCurrentThreadToScripting(domain) != 0)
                ++attached;
            // The second attach raises the count of the existing entry, and this detach lowers it
            // again, so the thread still holds its entry while it waits. Of the two detaches that
            // follow, the first gives up the entry and the second finds nothing and returns false.
            if (i == 0)
                countedTwice = AttachCurrentThreadToScripting(domain) != 0 && DetachCurrentThreadFromScripting();
            // Keeps all four entries occupied until the fifth thread has been refused.
            while (!release)
                std::this_thread::yield();
            DetachCurrentThreadFromScripting();
            if (i == 0)
                countedTwice = countedTwice && !DetachCurrentThreadFromScripting();
        });
    }
    // The fifth thread may start only once the table is full. All four attaches must succeed for
    // this wait to end.
    while (attached < 4)
        std::this_thread::yield();
    KavriTestSupport::LogCapture log;
    bool refused[2] = {};
    std::thread fifth([&] {
        // Two refused attempts on the same thread, which together may log the message only once.
        for (bool& result : refused)
        {
            ScopedScriptingThreadAttach attach(domain);
            result = !attach.IsAttached();
        }
    });
    // Joined before the helpers are released; otherwise one of them could free an entry and let
    // the fifth thread in.
    fifth.join();
    release = true;
    for (std::thread& helper : helpers)
        helper.join();
    EXPECT_TRUE(refused[0] && refused[1]);
    EXPECT_TRUE(countedTwice);
    EXPECT_EQ(1, log.Count("Thread is not attached to scripting runtime"));

    // With the table free again, a thread attaches.
    bool attachedLater = false;
    std::thread later([&] {
        ScopedScriptingThreadAttach attach(domain);
        attachedLater = attach.IsAttached();
    });
    later.join();
    EXPECT_TRUE(attachedLater);
}
