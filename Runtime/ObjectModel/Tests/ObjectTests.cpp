/*
 * Exercises the base object: how instance IDs are handed out and looked up, how live objects are
 * walked by class, how flags and names are stored, and what destruction reports to the persistent
 * manager and the scripting host. Objects come from Object::Produce and live in one table shared
 * by the whole process, so tests compare against a baseline or use fixed positive IDs of their
 * own. Checks that need untouched counters or tear the object model down run in a child process.
 * The hook tests install recording functions around each test and read back what was logged.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/BaseObject/PersistentObjectHooks.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Tests/StandInClasses/StandInClasses.h"

// The texture stand-ins serve as plain asset classes here.
using TestStandIns::Cubemap;
using TestStandIns::Texture2D;
using TestStandIns::Texture3D;

using namespace ObjectModelTests;

namespace
{
// Brings the object model up before each test; after the first time the set-up finds GameObject
// registered and does not register the classes again.
class ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureObjectModelInitialized(); }
};

// The following run in a fresh process (the death-test style that starts the test program
// anew); each check returns whether it held.

bool RunTimeInstanceIDsStartAtMinus12AndJumpPastTheManagers()
{
    EnsureObjectModelInitialized();
    // Read before any object is produced here, so the size is the one from start-up and not the
    // result of growth.
    const bool tableSized = Object::GetInstanceIDTable()->bucket_count() == 131072;
    Object* a = Object::Produce(ClassID(GameObject));
    Object* b = Object::Produce(ClassID(GameObject));
    // Without this call the next ID would be -16; it moves the counter so that the next object
    // gets -10002.
    Object::DoneLoadingManagers();
    Object* c = Object::Produce(ClassID(GameObject));
    Object::DoneLoadingManagers(); // changes nothing the second time
    Object* d = Object::Produce(ClassID(GameObject));
    // The IDs run -12, -14, then after the jump -10002, -10004. The last is only two below the
    // third, which shows that the second DoneLoadingManagers did not jump again. The objects are
    // left alone, as the process exits right after.
    return tableSized && a->GetInstanceID() == -12 && b->GetInstanceID() == -14 && c->GetInstanceID() == -10002 &&
           d->GetInstanceID() == -10004;
}

// The child process ends with code 0 only if the whole check held. It does not use the ObjectTest
// fixture; the check brings the object model up itself.
TEST(ObjectFresh, TheTableStartsWith131072BucketsAndRunTimeIDsStartAtMinus12)
{
    // Makes googletest start the program anew for the child instead of only forking, so objects
    // made by earlier tests have not moved the ID counter.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RunTimeInstanceIDsStartAtMinus12AndJumpPastTheManagers() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

// Needs a process of its own, because the clean-up takes away the table and registry that all the
// other tests share.
bool LookupsAfterCleanUpFindNothing()
{
    EnsureObjectModelInitialized();
    Object* object = Object::Produce(ClassID(GameObject));
    const int id = object->GetInstanceID();
    // The clean-up step frees the table and the registry; lookups then treat both as empty.
    RunStaticCleanups();
    // The first ID belonged to a live object. With a table present it would be set to 0; with
    // none, both entries have to come back unchanged.
    int ids[2] = {id, 4};
    Object::CheckInstanceIDsLoaded(ids, 2);
    // The cast on the null array picks the std::vector overload, as a bare nullptr would fit the
    // dynamic_array one as well. An unknown class name gives -1 and an unknown class ID a null
    // RTTI.
    return Object::ms_IDToPointer == nullptr && Object::IDToPointer(id) == nullptr &&
           Object::IDToPointerThreadSafe(id) == nullptr && !IsObjectAvailable(id) &&
           Object::FindObjectsOfType(ClassID(Object), static_cast<std::vector<Object*>*>(nullptr)) == 0 &&
           Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr && Object::StringToClassID("GameObject") == -1 &&
           !Object::IsDerivedFromClassID(ClassID(GameObject), ClassID(Object)) && ids[0] == id && ids[1] == 4;
}

TEST(ObjectFresh, LookupsAfterCleanUpFindNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(LookupsAfterCleanUpFindNothing() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(ObjectTest, TheInstanceIDTableIsSizedAndKeyedAsSpecified)
{
    const InstanceIdToObjectPtrHashMap* table = Object::GetInstanceIDTable();
    ASSERT_NE(nullptr, table);
    // These two keys mark empty and erased slots, so no object may use them as its ID. Run-time
    // IDs start at -12 and go down, which keeps clear of both.
    EXPECT_EQ(-1, table->empty_key());
    EXPECT_EQ(-2, table->deleted_key());
    // Robert Jenkins' integer mix of a few IDs.
    EXPECT_EQ(0x6b4ed927u, HashInstanceID(0));
    EXPECT_EQ(0xb48681b6u, HashInstanceID(1));
    // The functor gets the first run-time ID, so a negative key is covered as well.
    EXPECT_EQ(0x8a5e3b9bu, InstanceIDHashFunctor()(-12));
}

TEST_F(ObjectTest, TheInstanceIDTableKeepsItsBucketsWhenObjectsGo)
{
    const InstanceIdToObjectPtrHashMap* table = Object::GetInstanceIDTable();
    ASSERT_NE(nullptr, table);
    // Taken from the table as it is now, since earlier tests may have made it grow beyond its
    // initial size.
    const size_t buckets = table->bucket_count();
    ASSERT_GE(buckets, size_t(InstanceIdToObjectPtrHashMap::kInitialBuckets));
    {
        // Default-constructs 2000 holders in place, each producing an object; the end of the block
        // destroys them all.
        std::vector<ScopedObject<Kavri::GameObject>> many(2000);
    }
    // The next insertion after the objects went is where an emptied table would shrink.
    ScopedObject<Kavri::GameObject> after;
    EXPECT_EQ(buckets, table->bucket_count());
}

// For example, if a gets -12, b gets -14.
TEST_F(ObjectTest, ConsecutiveRunTimeObjectsTakeEvenIDsTwoApart)
{
    ScopedObject<Kavri::GameObject> a;
    ScopedObject<Kavri::GameObject> b;
    EXPECT_LT(a.GetInstanceID(), 0);
    // The remainder of a negative number keeps its sign in C++, so comparing with 0 is a valid
    // test for evenness here.
    EXPECT_EQ(0, a.GetInstanceID() % 2);
    EXPECT_EQ(a.GetInstanceID() - 2, b.GetInstanceID());
    EXPECT_TRUE(a->IsInstanceIDCreated());
}

TEST_F(ObjectTest, ErasingOneIDLeavesLaterIDsFindable)
{
    // Held by a plain pointer because the test destroys it early; a holder would destroy it a
    // second time.
    Object* first = Object::Produce(ClassID(Texture2D));
    ScopedObject<Texture2D> second;
    ScopedObject<Texture2D> third;
    // Has to be read before the object is destroyed.
    const int firstID = first->GetInstanceID();
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Object::IDToPointer(firstID));
    // Erasing must not cut the search for entries that were placed after the erased one. That is
    // what the separate deleted key is for: a search stops at an empty slot but goes on past an
    // erased one.
    EXPECT_EQ(second.Get(), Object::IDToPointer(second.GetInstanceID()));
    EXPECT_EQ(third.Get(), Object::IDToPointerThreadSafe(third.GetInstanceID()));
    EXPECT_EQ(third.Get(), Object::IDToPointerNoThreadCheck(third.GetInstanceID()));
    // ID 0 stands for no object.
    EXPECT_EQ(nullptr, Object::IDToPointer(0));
}

TEST_F(ObjectTest, ASecondObjectUnderATakenIDStaysUnreachableAndCannotEvictTheFirst)
{
    Object* first = Object::Produce(ClassID(Texture2D), 700002);
    // Produce still returns an object for a taken ID, but the table keeps its first entry.
    Object* second = Object::Produce(ClassID(Mesh), 700002);
    EXPECT_EQ(first, Object::IDToPointer(700002));
    // Destruction must check that the table entry is really this object. Removing by ID alone
    // would take out the first one here.
    DestroySingleObject(second);
    EXPECT_EQ(first, Object::IDToPointer(700002));
    DestroySingleObject(first);
    EXPECT_EQ(nullptr, Object::IDToPointer(700002));
}

TEST_F(ObjectTest, CheckInstanceIDsLoadedClearsTheIDsOfLiveObjects)
{
    ScopedObject<Texture2D> live;
    // One live object, an ID no object has, zero, and a run-time ID that would take about a
    // million objects to reach. Expected afterwards: 0, 600002, 0, -2000000, so what stays
    // non-zero is not in memory.
    int ids[] = {live.GetInstanceID(), 600002, 0, -2000000};
    Object::CheckInstanceIDsLoaded(ids, 4);
    EXPECT_EQ(0, ids[0]);
    EXPECT_EQ(600002, ids[1]);
    EXPECT_EQ(0, ids[2]);
    EXPECT_EQ(-2000000, ids[3]);
}

TEST_F(ObjectTest, FindObjectsOfTypeCollectsDerivedObjectsSortedOrInAnyOrder)
{
    // Objects of this class that are alive already would be found too, so they are part of the
    // expected result.
    std::vector<Object*> baseline;
    Object::FindObjectsOfType(ClassID(Texture2D), &baseline);

    ScopedObject<Texture2D> texture;
    ScopedObject<Cubemap> cubemap;        // derives from Texture2D
    ScopedObject<Texture3D> otherTexture; // a Texture, not a Texture2D
    Object* fromFile = Object::Produce(ClassID(Texture2D), 424242);

    std::vector<Object*> expected = baseline;
    // The Texture3D is left out on purpose: it shares a base class with Texture2D but does not
    // derive from it.
    expected.insert(expected.end(), {texture.Get(), cubemap.Get(), fromFile});
    std::sort(expected.begin(), expected.end(),
              [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // Run-time objects (negative IDs) come before objects of files.
    EXPECT_EQ(fromFile, expected.back());

    // With true as the last argument the result has to arrive in ascending ID order, so it is
    // compared as it stands.
    dynamic_array<Object*> sorted;
    EXPECT_EQ(static_cast<int>(expected.size()), Object::FindObjectsOfType(ClassID(Texture2D), &sorted, true));
    EXPECT_EQ(expected, std::vector<Object*>(sorted.begin(), sorted.end()));

    std::vector<Object*> unsorted;
    EXPECT_EQ(static_cast<int>(expected.size()), Object::FindObjectsOfType(ClassID(Texture2D), &unsorted, false));
    // No order is promised without sorting, so the result is sorted here before the comparison.
    std::sort(unsorted.begin(), unsorted.end(),
              [](Object* a, Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    EXPECT_EQ(expected, unsorted);

    // Without an array the objects are only counted; appending keeps what was there.
    EXPECT_EQ(static_cast<int>(expected.size()),
              Object::FindObjectsOfType(ClassID(Texture2D), static_cast<dynamic_array<Object*>*>(nullptr)));
    dynamic_array<int> ids;
    // A value put in beforehand shows that results are appended. With three textures found, the
    // call returns 3 while the array holds 4 entries, the found IDs starting at index 1.
    ids.push_back(12345);
    EXPECT_EQ(static_cast<int>(expected.size()), Object::FindAllDerivedObjects(ClassID(Texture2D), &ids, true));
    // Stops on a wrong size, because the loop below reads up to index expected.size().
    ASSERT_EQ(expected.size() + 1, ids.size());
    EXPECT_EQ(12345, ids[0]);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i]->GetInstanceID(), ids[i + 1]);

    // Class 0 finds every live object.
    std::vector<Object*> everything;
    // The Texture3D, absent from the queries above, has to turn up here.
    Object::FindObjectsOfType(ClassID(Object), &everything);
    EXPECT_NE(everything.end(), std::find(everything.begin(), everything.end(), otherTexture.Get()));
    EXPECT_NE(everything.end(), std::find(everything.begin(), everything.end(), fromFile));

    DestroySingleObject(fromFile);
}

namespace
{
// Returns the IDs in ascending order, including those of derived classes such as Cubemap.
std::vector<int> LiveTexturesByWalk()
{
    dynamic_array<int> ids;
    Object::FindAllDerivedObjects(ClassID(Texture2D), &ids, true);
    return std::vector<int>(ids.begin(), ids.end());
}
} // namespace

// The walks visit a list kept beside the table: whatever order objects come and go in, a walk
// finds exactly the objects the table answers for, each once.
TEST_F(ObjectTest, WalksFindExactlyTheTabledObjectsWhateverOrderTheyGoIn)
{
    // Textures that exist already appear in every walk, so they are added to each expected list.
    const std::vector<int> before = LiveTexturesByWalk();
    std::vector<Object*> made;
    for (int i = 0; i < 5; ++i)
        made.push_back(Object::Produce(ClassID(Texture2D)));
    made.push_back(Object::Produce(ClassID(Texture2D), 700012));
    // Not entered: its ID is taken, so the table answers for the first object only.
    Object* shadow = Object::Produce(ClassID(Cubemap), 700012);

    // Captures made by reference, so each call sees the objects left at that step. The shadow is
    // never added to made: a walk that visited it would list 700012 twice and differ.
    const auto expectWalkMatchesTable = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<int> expected = before;
        for (Object* object : made)
            expected.push_back(object->GetInstanceID());
        // Run-time IDs count downwards, so made is not in ascending order by itself.
        std::sort(expected.begin(), expected.end());
        const std::vector<int> walked = LiveTexturesByWalk();
        EXPECT_EQ(expected, walked);
        // Turns each walked ID back into an object through the table, so the list and the table
        // are checked against each other.
        for (int id : walked)
            EXPECT_EQ(id, Object::IDToPointer(id)->GetInstanceID());
    };
    expectWalkMatchesTable("all made");
    // The last, the first, one in the middle, the shadow of a taken ID, then the rest.
    for (size_t index : {size_t(4), size_t(0), size_t(1)})
    {
        // The indices apply to the shrinking vector. Calling the run-time objects o0 to o4 and the
        // last one f, index 4 removes o4, index 0 removes o0, and index 1 then removes o2, leaving
        // o1, o3 and f.
        DestroySingleObject(made[index]);
        made.erase(made.begin() + static_cast<std::ptrdiff_t>(index));
        // The object is already erased from made, so adding one gives the count before: 6, 5, then
        // 4.
        expectWalkMatchesTable(("destroyed one of " + std::to_string(made.size() + 1)).c_str());
    }
    // The first object under 700012 is still alive and must stay in the walk after its shadow
    // goes.
    DestroySingleObject(shadow);
    expectWalkMatchesTable("destroyed the shadow");
    // Checks that the list takes new entries properly after removals from different places.
    Object* again = Object::Produce(ClassID(Texture2D));
    made.push_back(again);
    expectWalkMatchesTable("made another");
    // Goes from the back, so the newest object is destroyed first, another order than the removals
    // above.
    while (!made.empty())
    {
        DestroySingleObject(made.back());
        made.pop_back();
    }
    // With made empty, the walk must be back at exactly the IDs found at the start.
    expectWalkMatchesTable("destroyed all");
}

TEST_F(ObjectTest, ThePackedWordKeepsEachFieldApart)
{
    // The label and the class are set here once and checked again after every change of flags, as
    // they must not be disturbed by them.
    Object* object = Object::Produce(ClassID(Texture2D), 0, kMemTexture);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
    EXPECT_EQ(ClassID(Texture2D), object->GetClassID());

    struct Step
    {
        int hideFlags;
        bool persistent;
        int temporary;
        int expectedHideFlags;
    };
    // Only the low six bits survive: 0xFF & 0x3F is 0x3F, 0x40 & 0x3F is 0, and -1 with all bits
    // set gives 0x3F. The persistent and temporary values switch on and off between the rows, so
    // bits have to be cleared as well as set, and surplus hide bits would show up in them.
    const Step steps[] = {
        {0xFF, false, 0, 0x3F}, // only the low six bits are stored
        {0x40, true, 1, 0x00},  {kNotEditable | kHideInHierarchy, true, 0, 9}, {-1, false, 1, 0x3F}, {0, false, 0, 0},
    };
    for (const Step& step : steps)
    {
        // All three setters run before the first check, so a later setter that damages an earlier
        // field is noticed.
        object->SetHideFlagsObjectOnly(step.hideFlags);
        object->SetIsPersistent(step.persistent);
        object->SetTemporaryFlags(step.temporary);
        EXPECT_EQ(step.expectedHideFlags, object->GetHideFlags()) << step.hideFlags;
        EXPECT_EQ(step.persistent, object->IsPersistent());
        EXPECT_EQ(step.temporary, object->GetTemporaryFlags());
        EXPECT_EQ(kMemTexture, object->GetMemoryLabel());
        EXPECT_EQ(ClassID(Texture2D), object->GetClassID());
    }

    object->SetHideFlags(kHideInHierarchy | kDontSaveInEditor);
    struct FlagQuery
    {
        int mask;
        bool all;
        bool any;
    };
    // The first query form needs every bit of the mask, the second at least one. The object has
    // kHideInHierarchy but not kNotEditable, so a mask of both gives false and true.
    const FlagQuery queries[] = {
        {kHideInHierarchy, true, true},
        {kHideInHierarchy | kDontSaveInEditor, true, true},
        {kHideInHierarchy | kNotEditable, false, true},
        {kNotEditable, false, false},
    };
    for (const FlagQuery& q : queries)
    {
        EXPECT_EQ(q.all, object->TestHideFlag(q.mask)) << q.mask;
        EXPECT_EQ(q.any, object->TestHideFlagAny(q.mask)) << q.mask;
    }
    DestroySingleObject(object);
}

TEST_F(ObjectTest, NamedObjectsKeepAnEqualNameAndReplaceAnotherOne)
{
    ScopedObject<Texture2D> texture;
    EXPECT_STREQ("", texture->GetName());

    texture->SetName("Brick wall");
    // Kept as a pointer, so that the check below can compare the address and not only the text.
    const char* interned = texture->GetName();
    EXPECT_STREQ("Brick wall", interned);
    EXPECT_FALSE(texture->GetNameConstantString().IsCommonString());

    texture->SetName("Brick wall");
    EXPECT_EQ(interned, texture->GetName()); // the same interned text, nothing re-allocated

    // Replaces the allocated name by one from the shared buffer. The pointer taken above is not
    // used from here on.
    texture->SetName("m_Name"); // a name of the common buffer
    EXPECT_STREQ("m_Name", texture->GetName());
    EXPECT_TRUE(texture->GetNameConstantString().IsCommonString());

    texture->SetNameCpp(KavriStr("Grass"));
    EXPECT_STREQ("Grass", texture->GetName());

    // Object itself has no name.
    ScopedObject<EditorExtension> plain;
    // The call is accepted on an object without a name and has no effect.
    plain->SetName("ignored");
    EXPECT_STREQ("", plain->GetName());
}

// --- The seams to the persistent manager and the managed runtime ---

struct HookLog
{
    std::vector<std::pair<int, int>> unpersisted; // (instance ID, mode)
    // The one ID the availability hook answers true for.
    int available = 0;
    // Counts up from 7, so the first wrapper's handle is 7 and the second's 8, and a test can tell
    // which was freed.
    ScriptingGCHandle nextHandle = 7;
    std::vector<ScriptingGCHandle> freedHandles;
    std::vector<int> wrapperInstanceIDs;
    std::vector<void*> wrapperCachedPtrs;
};
// The hooks are plain function pointers and cannot capture the fixture, so they reach its log
// through this pointer.
HookLog* s_HookLog = nullptr;

// Records the wrapper handles and fields the object model asks for.
class RecordingScriptingHost final : public ScriptingHost
{
public:
    explicit RecordingScriptingHost(HookLog& log) : m_Log(log) {}
    ScriptingGCHandle NewStrongHandle(ScriptingObjectPtr) override { return m_Log.nextHandle++; }
    void FreeHandle(ScriptingGCHandle handle) override { m_Log.freedHandles.push_back(handle); }
    void SetWrapperInstanceID(ScriptingObjectPtr, int id) override { m_Log.wrapperInstanceIDs.push_back(id); }
    void SetWrapperCachedPtr(ScriptingObjectPtr, void* ptr) override { m_Log.wrapperCachedPtrs.push_back(ptr); }

private:
    HookLog& m_Log;
};

// Installs recording hooks for one test and removes them afterwards, so the other tests run
// without any.
class ObjectHooksTest : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Set before the hooks are installed, since both of them dereference it.
        s_HookLog = &m_Log;
        // The empty braces null every member that is not assigned below.
        PersistentObjectHooks persistent = {};
        persistent.isObjectAvailable = [](int instanceID) { return instanceID == s_HookLog->available; };
        persistent.makeObjectUnpersistent = [](int instanceID, UnpersistMode mode) {
            s_HookLog->unpersisted.push_back({instanceID, static_cast<int>(mode)});
        };
        SetPersistentObjectHooks(&persistent);

        InstallScriptingHost(&m_Scripting);
    }
    void TearDown() override
    {
        // The hooks go first and the log pointer last, so no installed hook can find it null.
        // Holders local to a test body are destroyed before this runs, with the hooks still in
        // place.
        SetPersistentObjectHooks(nullptr);
        InstallScriptingHost(nullptr);
        s_HookLog = nullptr;
    }

    HookLog m_Log;
    // Declared after m_Log, to which it keeps a reference: the log is built first and destroyed
    // last.
    RecordingScriptingHost m_Scripting{m_Log};
};

TEST_F(ObjectHooksTest, DestroyingAPersistentObjectRecordsItAsDestroyedInItsFile)
{
    // Destroying null is allowed and reports nothing.
    DestroySingleObject(nullptr);
    EXPECT_TRUE(m_Log.unpersisted.empty());

    Object* runTime = Object::Produce(ClassID(Texture2D));
    DestroySingleObject(runTime);
    EXPECT_TRUE(m_Log.unpersisted.empty());

    Object* fromFile = Object::Produce(ClassID(Texture2D), 800002);
    // The persistent mark is what makes destruction report to the file; the run-time object above
    // was not marked and left no record.
    fromFile->SetIsPersistent(true);
    DestroySingleObject(fromFile);
    ASSERT_EQ(1u, m_Log.unpersisted.size());
    EXPECT_EQ(std::make_pair(800002, static_cast<int>(kDestroyFromFile)), m_Log.unpersisted[0]);
    EXPECT_EQ(nullptr, Object::IDToPointer(800002));
}

TEST_F(ObjectHooksTest, UnpersistAndDestroyDetachesTheIDAndDestroysAnObjectInMemory)
{
    UnpersistAndDestroyObject(800004); // not in memory: only the file mapping goes
    Object* fromFile = Object::Produce(ClassID(Texture2D), 800006);
    // Destroys the object as well, so fromFile must not be used afterwards.
    UnpersistAndDestroyObject(800006);
    EXPECT_EQ(nullptr, Object::IDToPointer(800006));
    // One record per call, both with the mode that leaves the file's content alone. Destroying the
    // object in memory must not add a second record for 800006.
    const std::vector<std::pair<int, int>> expected = {{800004, kDontDestroyFromFile}, {800006, kDontDestroyFromFile}};
    EXPECT_EQ(expected, m_Log.unpersisted);
    (void)fromFile;
}

TEST_F(ObjectHooksTest, AvailabilityAsksThePersistentManagerForObjectsNotInMemory)
{
    ScopedObject<Texture2D> live;
    // The hook knows only this ID, so the true answer for the live object has to come from the
    // table.
    m_Log.available = 800008;
    EXPECT_TRUE(IsObjectAvailable(live.GetInstanceID()));
    EXPECT_TRUE(IsObjectAvailable(800008));
    EXPECT_FALSE(IsObjectAvailable(800010));
}

TEST_F(ObjectHooksTest, TheCachedWrapperIsHeldByAHandleAndUnlinkedOnDestruction)
{
    // Made-up addresses that are never dereferenced: the recording host ignores the wrapper it is
    // given, and the test only compares the pointers.
    ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(0x1000);
    ScriptingObjectPtr other = reinterpret_cast<ScriptingObjectPtr>(0x2000);
    Object* object = Object::Produce(ClassID(Texture2D));

    object->SetCachedScriptingObject(nullptr); // nothing cached: nothing happens
    EXPECT_TRUE(m_Log.freedHandles.empty());

    object->SetCachedScriptingObject(wrapper);
    EXPECT_EQ(wrapper, object->GetCachedScriptingObject());
    EXPECT_EQ(7u, object->GetGCHandle());

    // Replacing the wrapper lets go of the first one's handle.
    object->SetCachedScriptingObject(other);
    EXPECT_EQ(std::vector<ScriptingGCHandle>{7}, m_Log.freedHandles);
    EXPECT_EQ(8u, object->GetGCHandle());

    // Destruction frees the second handle, 8. By then the host has been asked once to set a
    // wrapper's instance ID to 0 and twice to null a cached pointer; whole lists are compared, so
    // an extra call fails too.
    DestroySingleObject(object);
    EXPECT_EQ((std::vector<ScriptingGCHandle>{7, 8}), m_Log.freedHandles);
    EXPECT_EQ(std::vector<int>{0}, m_Log.wrapperInstanceIDs);
    EXPECT_EQ((std::vector<void*>{nullptr, nullptr}), m_Log.wrapperCachedPtrs);
}

TEST_F(ObjectTest, ImmediateDestructionCanBeDisabledGlobally)
{
    EXPECT_FALSE(GetDisableImmediateDestruction());
    SetDisableImmediateDestruction(true);
    EXPECT_TRUE(GetDisableImmediateDestruction());
    // The switch is global, so it has to be off again before other tests run.
    SetDisableImmediateDestruction(false);
    EXPECT_FALSE(GetDisableImmediateDestruction());
}

TEST_F(ObjectTest, DynamicCastsCheckTheCachedClass)
{
    ScopedObject<Cubemap> cubemap;
    // The static type is the base class, so the casts below have to go by the object's own class:
    // Cubemap derives from Texture2D and passes, while Mesh is unrelated and gives null, as does a
    // null input.
    Object* object = cubemap.Get();
    EXPECT_EQ(cubemap.Get(), dynamic_pptr_cast<Texture2D>(object));
    EXPECT_EQ(nullptr, dynamic_pptr_cast<TestStandIns::Mesh>(object));
    EXPECT_EQ(nullptr, dynamic_pptr_cast<TestStandIns::Mesh>(nullptr));
}
} // namespace
