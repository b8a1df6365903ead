// The persistent manager's registry: paths and file indices, instance IDs and their
// translation back, preallocated ranges, path remapping, and opening and closing files.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include "Runtime/Foundation/Logging/ConsoleWriter.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// Converts to a standard string, which the test macros can compare and print.
std::string Str(const KavriStr& text) { return std::string(text.c_str(), text.size()); }
} // namespace

// The lookups ignore letter case, but the spelling of the first registration is the one kept.
TEST_F(PersistentManagerTest, PathsAreRegisteredOnceWhateverTheirLetterCase)
{
    PersistentManagerAutoLock lock(Manager());
    // With false the call only looks up: an unknown path gives -1 and is not added.
    EXPECT_EQ(Manager().PathToFileIndex("Assets/Level.scene", false), -1);
    const int first = Manager().PathToFileIndex("Assets/Level.scene", true);
    const int second = Manager().PathToFileIndex("sharedassets0.assets", true);
    // Indices are handed out consecutively, so the failed lookup above used none up.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Manager().PathToFileIndex("assets/level.scene", false), first);
    // Even with permission to add, a path that differs only in case returns the existing index.
    EXPECT_EQ(Manager().PathToFileIndex("ASSETS/LEVEL.SCENE", true), first);
    EXPECT_EQ(Str(Manager().FileIndexToPath(first)), "Assets/Level.scene");
    EXPECT_EQ(Str(Manager().FileIndexToExternalFileRef(second).pathName), "sharedassets0.assets");
    // An index that was never given out yields an empty path instead of an error.
    EXPECT_EQ(Manager().FileIndexToPath(99), "");
}

// IDs grow by 2 in the order identifiers are first asked for, whatever their file or number: ("a",
// 1) gets 2, ("a", 5) gets 4 and ("b", 1) gets 6.
TEST_F(PersistentManagerTest, FileObjectsGetEvenIDsFromTwoAndKeepThem)
{
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a", 1), 2);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("a", 5), 4);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("b", 1), 6);
    // The file is the same one despite the capital letter, so the known ID 4 comes back and no new
    // one is made.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("A", 5), 4);

    SerializedObjectIdentifier identifier;
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(6, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, Manager().PathToFileIndex("b", false));
    EXPECT_EQ(identifier.localIdentifierInFile, 1);
    // 8 would be the next ID but has not been given out. The identifier still holds the result for
    // 6, so the next two checks prove that a failed lookup resets it to -1 and 0.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(8, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, -1);
    EXPECT_EQ(identifier.localIdentifierInFile, 0);
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(0, identifier));
}

TEST_F(PersistentManagerTest, IdentifiersMappedInAnyOrderKeepOneIDEach)
{
    // Ascending runs (the fast path), steps back, gaps filled in later and two files taking
    // turns: every identifier gets one ID, asked again it gets the same one, and the ID leads
    // back to it.
    const struct
    {
        const char* path;
        int64_t localIdentifier;
    } requests[] = {{"a", 10}, {"a", 11}, {"a", 12}, {"a", 5},  {"a", 6},  {"a", 11}, {"b", 1}, {"a", 13},
                    {"b", 2},  {"a", 7},  {"a", 20}, {"a", 8},  {"b", 1},  {"a", 9},  {"a", 4}, {"a", 21},
                    {"a", -3}, {"a", 0},  {"b", 3},  {"a", 12}, {"a", 15}, {"a", 14}, {"a", 16}};
    // The map remembers the ID of each identifier, and the set holds the IDs alone, so that one ID
    // given to two different identifiers is noticed.
    std::map<std::pair<std::string, int64_t>, int> seen;
    std::set<int> ids;
    for (const auto& request : requests)
    {
        const int id = Manager().GetInstanceIDFromPathAndFileID(request.path, request.localIdentifier);
        const auto key = std::make_pair(std::string(request.path), request.localIdentifier);
        SCOPED_TRACE(testing::Message() << request.path << " " << request.localIdentifier);
        const auto known = seen.find(key);
        if (known != seen.end())
        {
            // A repeated request, such as the second ("a", 11), has to return the ID from the
            // first one. The reverse lookup was already checked then.
            EXPECT_EQ(id, known->second);
            continue;
        }
        // The insertion fails if another identifier already holds this ID.
        EXPECT_TRUE(ids.insert(id).second) << "ID " << id << " given twice";
        seen[key] = id;
        SerializedObjectIdentifier identifier;
        // The way back is checked right after the mapping, while later requests may still insert
        // identifiers before or between the known ones.
        ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(id, identifier));
        EXPECT_EQ(identifier.serializedFileIndex, Manager().PathToFileIndex(request.path, false));
        EXPECT_EQ(identifier.localIdentifierInFile, request.localIdentifier);
    }
    // Asks again once everything is mapped, to catch an early mapping that a later insertion moved
    // or overwrote.
    for (const auto& [key, id] : seen)
        EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID(key.first.c_str(), key.second), id);
}

TEST_F(PersistentManagerTest, DoneLoadingManagersMovesNewIDsAboveTenThousand)
{
    struct Case
    {
        int64_t largestPreallocated; // sets the highest ID to 2 + 2 * this
        int expectedNextID;
    };
    // With -1 nothing is preallocated. 249 raises the highest ID to 2 + 2 * 249 = 500, still below
    // the threshold, so the next ID is 10002. 5999 raises it to 12000, already above, so counting
    // simply goes on with 12002.
    const Case cases[] = {{-1, 10002}, {249, 10002}, {5999, 12002}};
    for (const Case& c : cases)
    {
        // Each case needs a new manager, because the highest ID carries over and would shift the
        // next result.
        CleanupPersistentManager();
        CreatePersistentManager(2);
        if (c.largestPreallocated >= 0)
        {
            ASSERT_TRUE(Manager().PreallocateInstanceIDRange(0, c.largestPreallocated));
            // Ends the computed range but leaves the highest ID where the range put it, which is
            // what the case needs.
            Manager().ClearPreallocatedInstanceIDRange();
        }
        Manager().DoneLoadingManagers();
        EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level", 1), c.expectedNextID) << c.largestPreallocated;
    }
}

// Forgetting a file drops its mappings in both directions but does not free the numbers: the same
// identifier later gets a higher ID, so an old ID cannot come to mean a new mapping.
TEST_F(PersistentManagerTest, ForgottenFilesGetFreshIDs)
{
    const int before = Manager().GetInstanceIDFromPathAndFileID("level", 3);
    // The path is matched without regard to case here too.
    EXPECT_TRUE(Manager().ForgetFileMappings("LEVEL"));
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(before, identifier));
    EXPECT_GT(Manager().GetInstanceIDFromPathAndFileID("level", 3), before);
    // The result tells whether there was a file to forget.
    EXPECT_FALSE(Manager().ForgetFileMappings("never registered"));
}

// Inside a preallocated range an ID is calculated as highest ID before the range + 2 + 2 * local
// identifier, and nothing is stored for it.
TEST_F(PersistentManagerTest, PreallocatedRangesComputeIDsWithoutMapping)
{
    // Highest ID 100 first.
    ASSERT_TRUE(Manager().PreallocateInstanceIDRange(0, 49));
    // The range from 0 to 49 ended at 0 + 2 + 2 * 49 = 100, and that stays the highest ID after
    // clearing.
    Manager().ClearPreallocatedInstanceIDRange();
    ASSERT_EQ(Manager().GetHighestInstanceID(), 100);

    int fileIndex;
    {
        PersistentManagerAutoLock lock(Manager());
        fileIndex = Manager().PathToFileIndex("level0", true);
    }
    // The range covers identifiers 0 to 7 and begins after 100, so it ends at 102 + 2 * 7 = 116.
    // The whole range is reserved at once, even for identifiers that are never asked for.
    ASSERT_TRUE(Manager().PreallocateInstanceIDRange(fileIndex, 7));
    EXPECT_EQ(Manager().GetHighestInstanceID(), 116);
    // 102 + 2 * 3 = 108; the gaps left by unused identifiers are the price of not storing a
    // mapping.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", 3), 108);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", 0), 102);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", 7), 116);
    // Identifiers the range was not sized for are mapped as usual instead of colliding.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", 8), 118);
    // Negative identifiers are outside the range as well. 8 took 118, the first ID past the range,
    // so this one gets 120.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level0", -1), 120);

    SerializedObjectIdentifier identifier;
    // The way back is calculated too: (108 - 102) / 2 = 3, in the file the range was made for.
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(108, identifier));
    EXPECT_EQ(identifier.serializedFileIndex, fileIndex);
    EXPECT_EQ(identifier.localIdentifierInFile, 3);
    Manager().ClearPreallocatedInstanceIDRange();
    // 108 existed only by calculation and means nothing once the range is gone, while 118 was
    // really mapped and stays valid.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(108, identifier));
    EXPECT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(118, identifier));
}

TEST_F(PersistentManagerTest, PreallocationIsRefusedWhenTheRangeLeavesThirtyTwoBits)
{
    // The smallest of these already fails: 2 + 2 * 2^30 is 2^31 + 2, more than a signed 32-bit ID
    // can hold. INT64_MAX also checks that the size test does not itself overflow.
    const int64_t tooLarge[] = {int64_t(1) << 30, int64_t(1) << 40, INT64_MAX};
    for (int64_t largest : tooLarge)
    {
        EXPECT_FALSE(Manager().PreallocateInstanceIDRange(0, largest)) << largest;
        // A refused request must leave the counter alone, or later IDs would start from a
        // meaningless value.
        EXPECT_EQ(Manager().GetHighestInstanceID(), 0);
    }
    // The limit concerns only calculated ranges. A large identifier can still be mapped one at a
    // time and gets the first ordinary ID, 2.
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level", int64_t(1) << 40), 2);
}

TEST_F(PersistentManagerTest, PathRemappingIsCaseInsensitiveAndFirstEntryWins)
{
    Manager().SetPathRemap("Library/Kavri Default Resources", "/data/Resources/kavri default resources");
    // The same path in another case, so this second entry does not replace the first.
    Manager().SetPathRemap("library/kavri default resources", "/elsewhere");
    EXPECT_EQ(Str(Manager().RemapPath("LIBRARY/kavri default resources")), "/data/Resources/kavri default resources");
    // A path without an entry is made absolute by the file system; the next line confirms that
    // this is the test's own folder.
    EXPECT_EQ(Str(Manager().RemapPath("level0")), Str(GetFileSystem().ToAbsolute("level0")));
    EXPECT_EQ(Str(Manager().RemapPath("level0")), Str(At("level0")));

    Manager().SetPathRemap("library/kavri default resources", "");
    EXPECT_EQ(Str(Manager().RemapPath("library/kavri default resources")), Str(At("library/kavri default resources")));
}

// A remapped file is registered under the path it was asked for; only opening it uses the target.
TEST_F(PersistentManagerTest, RemappedPathsOpenTheirTarget)
{
    SerializedFileWriter writer;
    // The second argument is the local identifier under which the object is stored and later asked
    // for.
    writer.AddObject(*MakeAsset(42), 1);
    WriteFixture(writer, "actual.assets");
    Manager().SetPathRemap("Virtual/Level", At("actual.assets"));

    PPtr<PersistentTestAsset> asset(Manager().GetInstanceIDFromPathAndFileID("virtual/level", 1));
    // The conversion to a raw pointer is what loads the object, and so what opens the file.
    ASSERT_NE(static_cast<PersistentTestAsset*>(asset), nullptr);
    EXPECT_EQ(asset->m_Value, 42);
    EXPECT_TRUE(Manager().IsFileLoaded("Virtual/Level"));
    // The target was opened, yet its own name stays unknown as a loaded file.
    EXPECT_FALSE(Manager().IsFileLoaded("actual.assets"));
}

// These questions are answered from the file's object table; the test does not dereference a
// pointer.
TEST_F(PersistentManagerTest, ContentQueriesAnswerFromTheFile)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 5);
    writer.AddObject(*Make<PersistentTestComponent>(), 9);
    WriteFixture(writer, "level");

    EXPECT_EQ(Manager().GetSerializedClassID("level", 5), ClassID(PersistentTestAsset));
    EXPECT_EQ(Manager().GetSerializedClassID("level", 9), ClassID(PersistentTestComponent));
    // An identifier the file does not contain and a file that does not exist give the same answer,
    // -1.
    EXPECT_EQ(Manager().GetSerializedClassID("level", 6), -1);
    EXPECT_EQ(Manager().GetSerializedClassID("missing", 5), -1);
    EXPECT_EQ(Manager().GetSerializedClassIDOfInstance(Manager().GetInstanceIDFromPathAndFileID("level", 9)),
              ClassID(PersistentTestComponent));
    // This ID was never mapped, so there is no file to ask.
    EXPECT_EQ(Manager().GetSerializedClassIDOfInstance(12345), -1);

    dynamic_array<int64_t> ids(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    // Fills two parallel arrays: entry i of both describes the same object, here in ascending
    // identifier order.
    Manager().GetLoadableFileIDsAndClassIDs("level", ids, classIDs);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 9);
    EXPECT_EQ(classIDs[1], ClassID(PersistentTestComponent));

    EXPECT_TRUE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("level", 5)));
    // Asking for the ID maps one even though the file has no object 6, so having an ID does not
    // mean that an object exists.
    EXPECT_FALSE(Manager().IsObjectAvailable(Manager().GetInstanceIDFromPathAndFileID("level", 6)));
    // Zero and negative IDs do not stand for objects in files.
    EXPECT_FALSE(Manager().IsObjectAvailable(0));
    EXPECT_FALSE(Manager().IsObjectAvailable(-12));
}

// The manager remembers that a file object was destroyed, so neither its old ID nor a new one
// brings it back.
TEST_F(PersistentManagerTest, DestroyedFileObjectsAreNeverReadAgain)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    WriteFixture(writer, "level");

    const int id = Manager().GetInstanceIDFromPathAndFileID("level", 2);
    // The conversion loads the object; it has to be in memory before it can be destroyed.
    Object* object = PPtr<Object>(id);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsPersistent());
    DestroySingleObject(object);

    const int newID = Manager().GetInstanceIDFromPathAndFileID("level", 2);
    // Destroying the object ended its mapping, so the same identifier is mapped anew. The new ID
    // leads nowhere: the file still holds the data, but the object counts as gone.
    EXPECT_NE(newID, id);
    EXPECT_FALSE(Manager().IsObjectAvailable(newID));
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(newID)), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(id)), nullptr);
    dynamic_array<int64_t> ids(kMemTempAlloc);
    Manager().GetLoadableFileIDs("level", ids);
    // Only identifier 1 is left, so the listing leaves out destroyed objects too.
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 1);
}

// Closing a file's stream keeps its ID mappings, so references held elsewhere stay valid when it
// is opened again.
TEST_F(PersistentManagerTest, UnloadedStreamsReopenWithTheSameIDs)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(7), 1);
    writer.AddObject(*MakeAsset(8), 2);
    WriteFixture(writer, "level");

    const int first = Manager().GetInstanceIDFromPathAndFileID("level", 1);
    ASSERT_NE(static_cast<Object*>(PPtr<Object>(first)), nullptr);
    EXPECT_TRUE(Manager().IsFileLoaded("level"));
    Manager().UnloadStream("level", true);
    EXPECT_FALSE(Manager().IsFileLoaded("level"));

    PPtr<PersistentTestAsset> second(Manager().GetInstanceIDFromPathAndFileID("level", 2));
    // Object 2 was not loaded before the stream was closed, so this dereference has to open the
    // file again.
    ASSERT_NE(static_cast<PersistentTestAsset*>(second), nullptr);
    EXPECT_EQ(second->m_Value, 8);
    EXPECT_EQ(Manager().GetInstanceIDFromPathAndFileID("level", 1), first);
}

// Three files are opened in three ways, and only the ordinary one with no destroyed object may be
// closed.
TEST_F(PersistentManagerTest, UnloadUnusedStreamsKeepsExternalStreamsAndFilesWithDestroyedObjects)
{
    for (const char* name : {"plain", "destroyed", "bundle"})
    {
        SerializedFileWriter writer;
        writer.AddObject(*MakeAsset(1), 1);
        WriteFixture(writer, name);
    }
    // Opens the file without loading an object from it.
    ASSERT_NE(Manager().GetSerializedFile("plain"), nullptr);
    // Loads the object through the pointer conversion and destroys it at once, which leaves its
    // mark on the file.
    DestroySingleObject(PPtr<Object>(Manager().GetInstanceIDFromPathAndFileID("destroyed", 1)));
    // An external stream is known by the given name and not by the path it was read from.
    ASSERT_TRUE(Manager().LoadFileStream("archive-name", At("bundle"), 0));
    EXPECT_TRUE(Manager().IsExternalStreamLoaded("archive-name"));

    std::string console;
    // The callback captures nothing; the string it appends to reaches it through the user data
    // pointer.
    SetConsoleCapture([](LogType, const char* text, void* userData) { *static_cast<std::string*>(userData) += text; },
                      &console);
    Manager().UnloadUnusedStreams();
    // The capture points at a local string, so it has to be removed before that string goes away.
    SetConsoleCapture(nullptr, nullptr);
    // Three files were loaded and one is closed, which leaves 2.
    EXPECT_NE(console.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 2)"), std::string::npos)
        << console;
    EXPECT_FALSE(Manager().IsFileLoaded("plain"));
    EXPECT_TRUE(Manager().IsFileLoaded("destroyed"));
    EXPECT_TRUE(Manager().IsFileLoaded("archive-name"));

    // An explicit request closes an external stream, unlike the sweep above.
    Manager().UnloadStream("archive-name", true);
    EXPECT_FALSE(Manager().IsExternalStreamLoaded("archive-name"));
}

TEST_F(PersistentManagerTest, ExternalStreamsLoadOnceUnderAPathName)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(3), 1);
    WriteFixture(writer, "bundle");

    // A failed load must not take the name: the next line loads a different file under it.
    EXPECT_FALSE(Manager().LoadFileStream("stream", At("no such file"), 0));
    ASSERT_TRUE(Manager().LoadFileStream("stream", At("bundle"), 0));
    {
        LogCapture log;
        // The name is in use, so the call is refused and the stream loaded first stays in place,
        // as the value read below shows.
        EXPECT_FALSE(Manager().LoadFileStream("stream", At("bundle"), 0));
        EXPECT_TRUE(log.Contains("Tryng to load a stream which is already loaded.")) << log.Text();
    }
    PPtr<PersistentTestAsset> asset(Manager().GetInstanceIDFromPathAndFileID("stream", 1));
    ASSERT_NE(static_cast<PersistentTestAsset*>(asset), nullptr);
    EXPECT_EQ(asset->m_Value, 3);
}

// An ID alone does not put an object on the list; it has to be in memory.
TEST_F(PersistentManagerTest, GetLoadedInstanceIDsAtPathListsObjectsInMemory)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    WriteFixture(writer, "level");
    const int loaded = Manager().GetInstanceIDFromPathAndFileID("level", 1);
    // Only maps an ID for the second object, which stays unloaded and must therefore be missing
    // from the result.
    Manager().GetInstanceIDFromPathAndFileID("level", 2);
    ASSERT_NE(static_cast<Object*>(PPtr<Object>(loaded)), nullptr);

    std::set<int32_t> ids;
    Manager().GetLoadedInstanceIDsAtPath("level", ids);
    EXPECT_EQ(ids, std::set<int32_t>{loaded});
}
