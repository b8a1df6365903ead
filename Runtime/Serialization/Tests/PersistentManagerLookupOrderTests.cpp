// The persistent manager's lookups that take shortcuts for objects met in file order: mapping
// identifiers, finding a file's objects, the destroyed-object list and the awakening order must
// give the same answers whatever the order of the requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

// Records the ID given to each path and identifier pair on its first request, checks repeats
// against that record, removes one mapping in the middle, then walks the record to confirm that
// both directions of the lookup still agree.
TEST_F(PersistentManagerTest, IdentifiersMapOnceInAnyRequestOrder)
{
    // Ascending runs, steps back, repeats, another file in between and removals in the middle.
    struct Request
    {
        const char* path;
        int64_t localIdentifier;
    };
    // Fifteen distinct pairs in sixteen requests: only {"a", 2} comes twice. "a" climbs 1, 2, 3,
    // 10 and then drops back to 5, so later identifiers land between ones already mapped. 1, 4 and
    // 5 occur under both paths, which makes the path part of the key matter.
    const Request requests[] = {{"a", 1}, {"a", 2},  {"a", 3},  {"a", 10}, {"a", 5}, {"a", 6}, {"b", 4}, {"a", 7},
                                {"a", 2}, {"a", 11}, {"a", -4}, {"a", 12}, {"b", 1}, {"b", 5}, {"a", 4}, {"a", 8}};
    std::map<std::pair<std::string, int64_t>, int> seen;
    for (const Request& request : requests)
    {
        const int id = Manager().GetInstanceIDFromPathAndFileID(request.path, request.localIdentifier);
        // emplace leaves an existing entry alone, so inserted.first points at the ID from the
        // first request. For the second {"a", 2} the check below therefore compares the new answer
        // with the old one.
        auto inserted = seen.emplace(std::make_pair(std::string(request.path), request.localIdentifier), id);
        EXPECT_EQ(inserted.first->second, id) << request.path << " " << request.localIdentifier;
    }
    // A removal drops only its own mapping (asked again, the object gets a fresh ID); requests
    // around it still find the rest.
    const int removedID = seen[{"a", 6}];
    Manager().MakeObjectUnpersistent(removedID, kDestroyFromFile);
    // 9 has not been requested before, so this adds a mapping between 8 and 10 just after the
    // removal.
    EXPECT_GT(Manager().GetInstanceIDFromPathAndFileID("a", 9), 0);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a", 7), (seen[{"a", 7}]));
    // The record must take the new ID, because the final loop resolves every entry and would stop
    // at the removed one.
    seen[{"a", 6}] = Manager().GetInstanceIDFromPathAndFileID("a", 6);
    EXPECT_GT((seen[{"a", 6}]), removedID);
    SerializedObjectIdentifier gone;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(removedID, gone));

    for (const auto& [key, id] : seen)
    {
        SerializedObjectIdentifier identifier;
        ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(id, identifier)) << key.first << " " << key.second;
        EXPECT_EQ(identifier.localIdentifierInFile, key.second);
        // Held until the end of the iteration, so the repeated lookup below also runs under this
        // lock.
        PersistentManagerAutoLock lock(Manager());
        EXPECT_EQ(identifier.serializedFileIndex, Manager().PathToFileIndex(key.first.c_str(), false));
        EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID(key.first.c_str(), key.second), id);
    }
}

TEST_F(PersistentManagerTest, FileObjectsAreFoundInAnyQueryOrder)
{
    SerializedFileWriter writer;
    const int64_t pathIDs[] = {2, 3, 5, 8, 13, 21};
    for (int64_t pathID : pathIDs)
    {
        // Parity picks the type: 2 and 8 become assets, while 3, 5, 13 and 21 become components.
        if (pathID % 2 == 0)
            writer.AddObject(*MakeAsset(int(pathID)), pathID);
        else
            writer.AddObject(*Make<PersistentTestComponent>(), pathID);
    }
    WriteFixture(writer, "objects");
    SerializedFile* file = Manager().GetSerializedFile("objects");
    ASSERT_NE(file, nullptr);

    // Mixes repeats and steps back with absent identifiers: 4 falls in a gap, 1 and -1 lie before
    // the first object and 22 after the last.
    const int64_t queries[] = {2, 2, 3, 5, 21, 4, 13, 13, 8, 1, 2, 22, 21, 3, -1, 8};
    for (int64_t pathID : queries)
    {
        const bool stored = std::find(std::begin(pathIDs), std::end(pathIDs), pathID) != std::end(pathIDs);
        // Presence is tested before parity: 4 is even but not stored, so it expects -1 and not the
        // asset class.
        const int expected = !stored           ? -1
                             : pathID % 2 == 0 ? kClassIDPersistentTestAsset
                                               : kClassIDPersistentTestComponent;
        EXPECT_EQ(file->GetClassID(pathID), expected) << pathID;
        EXPECT_EQ(file->IsAvailable(pathID), stored) << pathID;
    }
}

TEST_F(PersistentManagerTest, ObjectsDestroyedInAnyOrderStayUnavailable)
{
    SerializedFileWriter writer;
    for (int i = 1; i <= 6; i++)
        writer.AddObject(*MakeAsset(i), i);
    WriteFixture(writer, "level");

    // Out of order on purpose, with 2 listed twice; the null check in the loop covers a request
    // that yields no object.
    const int destroyOrder[] = {5, 2, 6, 2};
    for (int localIdentifier : destroyOrder)
    {
        const int id = Manager().GetInstanceIDFromPathAndFileID("level", localIdentifier);
        if (Object* object = PPtr<Object>(id))
            DestroySingleObject(object);
    }
    dynamic_array<int64_t> loadable(kMemTempAlloc);
    Manager().GetLoadableFileIDs("level", loadable);
    for (int localIdentifier = 1; localIdentifier <= 6; localIdentifier++)
    {
        const bool destroyed = localIdentifier == 2 || localIdentifier == 5 || localIdentifier == 6;
        const int id = Manager().GetInstanceIDFromPathAndFileID("level", localIdentifier);
        EXPECT_EQ(Manager().IsObjectAvailable(id), !destroyed) << localIdentifier;
    }
}

// Every third object is a component, giving 27 assets and 13 components interleaved in the file.
// Awakening in plain file order would therefore fail the checks.
TEST_F(PersistentManagerTest, AWholeFileAwakesInAscendingIDOrderPerQueue)
{
    SerializedFileWriter writer;
    for (int i = 1; i <= 40; i++)
    {
        if (i % 3 == 0)
            writer.AddObject(*Make<PersistentTestComponent>(), i);
        else
            writer.AddObject(*MakeAsset(i), i);
    }
    WriteFixture(writer, "many");
    // The log is shared, so entries left from earlier loads would upset the count of 40.
    GetPersistentTestAwakeLog().clear();
    ASSERT_EQ(Manager().LoadFileCompletely("many"), 0);

    // Assets (queue 1) first, then components (queue 5), each in ascending instance ID order.
    const std::vector<PersistentTestAwake>& log = GetPersistentTestAwakeLog();
    ASSERT_EQ(log.size(), 40u);
    for (size_t i = 1; i < log.size(); i++)
    {
        // A change of class is accepted only when it leads to a component. Going back to an asset
        // fails, so the log can switch at most once.
        const bool sameQueue = log[i].classID == log[i - 1].classID;
        if (sameQueue)
            EXPECT_GT(log[i].instanceID, log[i - 1].instanceID) << i;
        else
            EXPECT_EQ(log[i].classID, kClassIDPersistentTestComponent) << i;
    }
    DestroyLoadedTestObjects();
}
