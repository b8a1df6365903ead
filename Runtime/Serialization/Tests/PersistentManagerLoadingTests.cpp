// Loading and awakening objects: on demand through persistent pointers, whole files, externals,
// untrusted and damaged files, the awakening queues and the thread-safe lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ObjectModel/Tests/ScopedScriptingHost.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

using KavriTestSupport::LogCapture;

namespace
{
// Lists the IDs in the order the objects were awakened, with one entry per awakening, so a test
// can check order and repeats in a single comparison.
std::vector<int> AwokenIDs()
{
    std::vector<int> ids;
    for (const PersistentTestAwake& awake : GetPersistentTestAwakeLog())
        ids.push_back(awake.instanceID);
    return ids;
}

// Counts how often one object was awakened. Tests use it where the order does not matter but a
// second awakening would be an error.
int AwakeCount(int instanceID)
{
    int count = 0;
    for (const PersistentTestAwake& awake : GetPersistentTestAwakeLog())
        count += awake.instanceID == instanceID ? 1 : 0;
    return count;
}
} // namespace

TEST_F(PersistentManagerTest, DereferencingAPointerLoadsRegistersAndAwakesTheObjectOnce)
{
    SerializedFileWriter writer;
    PersistentTestAsset* a = MakeAsset(7);
    PersistentTestAsset* b = MakeAsset(8);
    // Both objects go into the same file, so the reference can be stored as a local identifier.
    a->m_Reference = b;
    writer.AddObject(*a, 1);
    writer.AddObject(*b, 2);
    WriteFixture(writer, "level");

    const int idA = Manager().GetInstanceIDFromPathAndFileID("level", 1);
    const int idB = Manager().GetInstanceIDFromPathAndFileID("level", 2);
    // The mapping alone must not load anything.
    EXPECT_EQ(Object::IDToPointer(idA), nullptr);
    PPtr<PersistentTestAsset> pointer(idA);
    // The conversion does the whole work: it opens the file, reads the object, registers it and
    // awakens it before returning.
    PersistentTestAsset* loaded = pointer;
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), idA);
    EXPECT_EQ(loaded->m_Value, 7);
    EXPECT_TRUE(loaded->IsPersistent());
    EXPECT_EQ(loaded->m_ThreadedAwakeCount, 1);
    EXPECT_EQ(Object::IDToPointer(idA), loaded);
    // The reference got its ID before its target was read; the target loads on its own
    // dereference.
    EXPECT_EQ(loaded->m_Reference.GetInstanceID(), idB);
    EXPECT_EQ(Object::IDToPointer(idB), nullptr);
    // A second dereference finds the registered object. The log size checked next proves that it
    // was not awakened again.
    EXPECT_EQ(static_cast<PersistentTestAsset*>(pointer), loaded);
    ASSERT_EQ(GetPersistentTestAwakeLog().size(), 1u);
    EXPECT_EQ(GetPersistentTestAwakeLog()[0].mode, int(kLoadedFromFileAwakeFromLoad));

    // The member is a pointer to Object, so the inner cast loads the target and the outer one only
    // changes the type.
    PersistentTestAsset* target = static_cast<PersistentTestAsset*>(static_cast<Object*>(loaded->m_Reference));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_Value, 8);
    // Nothing may be left waiting once the loads have finished.
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
}

// IDs of file objects are positive. Zero and negative IDs are answered with null without
// registering a file, and a positive ID that was never mapped has no file to be read from.
TEST_F(PersistentManagerTest, NullAndRunTimeIDsNeverReachTheFiles)
{
    EXPECT_EQ(ReadObjectFromPersistentManager(0), nullptr);
    EXPECT_EQ(ReadObjectFromPersistentManager(-5), nullptr);
    EXPECT_EQ(Manager().GetFileCount(), 0);
    EXPECT_EQ(Manager().ReadObject(1234), nullptr);
}

TEST_F(PersistentManagerTest, LoadedFileObjectsGetIDsFromTwoThenAboveTenThousand)
{
    SerializedFileWriter writer;
    // The objects are added with identifiers 3, 1 and 2 on purpose, to show that IDs follow the
    // identifiers and not the order of adding.
    writer.AddObject(*MakeAsset(1), 3);
    writer.AddObject(*MakeAsset(2), 1);
    writer.AddObject(*MakeAsset(3), 2);
    WriteFixture(writer, "mainData");
    ASSERT_EQ(Manager().LoadFileCompletely("mainData"), 0);
    // Identifier 1 gets ID 2, identifier 2 gets 4 and identifier 3 gets 6. The values below
    // confirm it: ID 2 holds value 2, which was stored as identifier 1, and ID 6 holds value 1,
    // stored as identifier 3.
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(static_cast<PersistentTestAsset*>(Object::IDToPointer(2))->m_Value, 2);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(Object::IDToPointer(6))->m_Value, 1);

    // From here on new IDs start above ten thousand, which keeps them apart from those of the
    // files loaded before.
    Manager().DoneLoadingManagers();
    WriteFixture(writer, "level0");
    // The log is shared by both loads, so the entries of the first have to go before the second is
    // checked.
    GetPersistentTestAwakeLog().clear();
    ASSERT_EQ(Manager().LoadFileCompletely("level0"), 0);
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{10002, 10004, 10006}));
    // A result of 0 means success; a file that cannot be opened gives 1.
    EXPECT_EQ(Manager().LoadFileCompletely("missing"), 1);
}

// A reference into another file is stored as an index into the externals table plus a local
// identifier. Loading translates it into the instance ID of that file's object, without loading
// the object yet.
TEST_F(PersistentManagerTest, ReferencesResolveThroughTheExternalsTable)
{
    SerializedFileWriter shared;
    PersistentTestAsset* texture = MakeAsset(99);
    shared.AddObject(*texture, 3);
    WriteFixture(shared, "sharedassets0.assets");

    SerializedFileWriter level;
    PersistentTestAsset* user = MakeAsset(1);
    PersistentTestAsset* dangling = MakeAsset(2);
    const int external = level.AddExternal("sharedassets0.assets");
    // Tells the writer how to store references to this instance ID: object 3 of the external file.
    // Without it the writer could not know that the texture lives elsewhere.
    level.MapInstanceID(texture->GetInstanceID(), external, 3);
    // A second external index the file does not list.
    level.MapInstanceID(12345678, external + 1, 3);
    user->m_Reference = texture;
    // The ID belongs to no object; it only serves as a key for the mapping made above.
    dangling->m_Reference = PPtr<Object>(12345678);
    level.AddObject(*user, 1);
    level.AddObject(*dangling, 2);
    WriteFixture(level, "level0");

    PPtr<PersistentTestAsset> pointer(Manager().GetInstanceIDFromPathAndFileID("level0", 1));
    ASSERT_NE(static_cast<PersistentTestAsset*>(pointer), nullptr);
    // Both sides must agree: the ID found through the table is the one the manager gives for that
    // path and identifier.
    EXPECT_EQ(pointer->m_Reference.GetInstanceID(),
              Manager().GetInstanceIDFromPathAndFileID("sharedassets0.assets", 3));
    PersistentTestAsset* loadedTexture = static_cast<PersistentTestAsset*>(static_cast<Object*>(pointer->m_Reference));
    ASSERT_NE(loadedTexture, nullptr);
    EXPECT_EQ(loadedTexture->m_Value, 99);

    PPtr<PersistentTestAsset> other(Manager().GetInstanceIDFromPathAndFileID("level0", 2));
    ASSERT_NE(static_cast<PersistentTestAsset*>(other), nullptr);
    // With no file behind the index the reference becomes null, and the object that holds it still
    // loads.
    EXPECT_EQ(other->m_Reference.GetInstanceID(), 0);
}

// An immediate pointer differs from an ordinary reference: its target has to be loaded, registered
// and awakened by the time its holder is returned.
TEST_F(PersistentManagerTest, ImmediatePointersToOtherFilesAreLoadedBeforeTheLoadReturns)
{
    SerializedFileWriter shared;
    PersistentTestAsset* target = MakeAsset(5);
    shared.AddObject(*target, 4);
    WriteFixture(shared, "shared.assets");

    SerializedFileWriter level;
    PersistentTestAsset* holder = MakeAsset(6);
    level.MapInstanceID(target->GetInstanceID(), level.AddExternal("shared.assets"), 4);
    holder->m_Immediate = target;
    level.AddObject(*holder, 1);
    WriteFixture(level, "level0");

    PPtr<PersistentTestAsset> pointer(Manager().GetInstanceIDFromPathAndFileID("level0", 1));
    PersistentTestAsset* loaded = pointer;
    ASSERT_NE(loaded, nullptr);
    // GetTarget returns the stored pointer, so the target must be there already; no dereference by
    // ID takes place here.
    PersistentTestAsset* immediate = static_cast<PersistentTestAsset*>(loaded->m_Immediate.GetTarget());
    ASSERT_NE(immediate, nullptr);
    EXPECT_EQ(immediate->m_Value, 5);
    EXPECT_EQ(immediate->GetInstanceID(), Manager().GetInstanceIDFromPathAndFileID("shared.assets", 4));
    EXPECT_EQ(Object::IDToPointer(immediate->GetInstanceID()), immediate);
    // The target was loaded as part of another object's load and must still be awakened exactly
    // once.
    EXPECT_EQ(AwakeCount(immediate->GetInstanceID()), 1);
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
}

TEST_F(PersistentManagerTest, ExternalsOutsideTheDataFolderAreRefused)
{
    struct Case
    {
        const char* path;
        bool allowed;
    };
    // Relative paths are judged by where they end up: "sub/../../secret.assets" goes down one
    // level and up two, so it leaves the folder. Absolute, network and drive paths are refused,
    // and a prefix does not excuse a step upwards. The last four cases stay inside or use an
    // accepted prefix or built-in name.
    const Case cases[] = {
        {"../secret.assets", false},  {"sub/../../secret.assets", false},
        {"/etc/passwd", false},       {"\\\\server\\share\\file", false},
        {"C:/Windows/file", false},   {"..", false},
        {"archive:/../x", false},     {"", false},
        {"sub/ok.assets", true},      {"archive:/CAB-1/CAB-1", true},
        {"mem:/inline.assets", true}, {"library/kavri default resources", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A new manager for each case, so that a path registered by an earlier one cannot
        // influence the lookup at the end.
        CleanupPersistentManager();
        CreatePersistentManager(2);

        SerializedFileWriter level;
        PersistentTestAsset* user = MakeAsset(1);
        // 555 stands for object 9 of the external file. That file is never written; the test looks
        // only at whether the reference is translated.
        level.MapInstanceID(555, level.AddExternal(c.path), 9);
        user->m_Reference = PPtr<Object>(555);
        level.AddObject(*user, 1);
        WriteFixture(level, "level0");

        LogCapture log;
        PPtr<PersistentTestAsset> pointer(Manager().GetInstanceIDFromPathAndFileID("level0", 1));
        // A refused external costs only the references into it; the object itself must load in
        // every case.
        ASSERT_NE(static_cast<PersistentTestAsset*>(pointer), nullptr);
        const bool refused = log.Contains("lies outside the data folder");
        EXPECT_EQ(refused, !c.allowed) << log.Text();
        // An allowed path gives the reference an ID even though no such file exists, because
        // existence matters only when it is dereferenced.
        EXPECT_EQ(pointer->m_Reference.GetInstanceID() != 0, c.allowed);
        PersistentManagerAutoLock lock(Manager());
        // A refused path must not even be entered in the registry, where a later lookup by name
        // could find it.
        EXPECT_EQ(Manager().PathToFileIndex(c.path, false) >= 0, c.allowed);
        // The loaded objects have to go before the next round replaces the manager they came from.
        DestroyLoadedTestObjects();
    }
}

// Whatever is wrong with the bytes, the outcome is the same: no file, an error code from a full
// load, an ID that leads to null and nothing left in the activation map.
TEST_F(PersistentManagerTest, DamagedFilesAreRefusedWithoutACrash)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    dynamic_array<uint8_t> valid(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(valid, 14, kLittleEndian));
    // A valid file is kept as a string, so each case can copy it and change only one thing.
    const std::string good(reinterpret_cast<const char*>(valid.data()), valid.size());

    std::vector<std::pair<std::string, std::string>> cases;
    cases.push_back({"empty", std::string()});
    cases.push_back({"garbage", std::string(300, '\xAB')});
    // Too short to hold even the four 4-byte fields at the start, the last of which ends at byte
    // 15.
    cases.push_back({"truncated header", good.substr(0, 10)});
    cases.push_back({"truncated metadata", good.substr(0, 40)});
    std::string hugeMetadata = good;
    hugeMetadata[0] = '\x7F'; // big-endian metadata size far beyond the file
    cases.push_back({"huge metadata size", hugeMetadata});
    std::string hugeFileSize = good;
    // Byte 4 is the highest byte of the big-endian file size, so the header now claims more than
    // two billion bytes.
    hugeFileSize[4] = '\x7F';
    cases.push_back({"file size past the end", hugeFileSize});
    std::string badVersion = good;
    // Byte 11 is the lowest byte of the big-endian version number, which turns 14 into 99.
    badVersion[11] = '\x63';
    cases.push_back({"unknown version", badVersion});

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        const std::string name = "damaged " + c.first;
        ASSERT_TRUE(WriteBytesToFile(c.second.data(), c.second.size(), std::string(At(name).c_str())));
        LogCapture log;
        // The later calls meet the same file again, so a failed opening has to leave the manager
        // able to answer repeated requests.
        EXPECT_EQ(Manager().GetSerializedFile(KavriStr(name.c_str())), nullptr);
        EXPECT_EQ(Manager().LoadFileCompletely(KavriStr(name.c_str())), 1);
        // Mapping an ID does not need a readable file, so this succeeds; only the use of the ID
        // fails.
        const int id = Manager().GetInstanceIDFromPathAndFileID(KavriStr(name.c_str()), 1);
        EXPECT_FALSE(Manager().IsObjectAvailable(id));
        EXPECT_EQ(static_cast<Object*>(PPtr<Object>(id)), nullptr);
        EXPECT_FALSE(Manager().IsFileLoaded(KavriStr(name.c_str())));
    }
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
}

// The manager remembers that a file could not be opened and answers later requests from that
// memory, so the message appears once instead of once per reference.
TEST_F(PersistentManagerTest, ADamagedFileReportsItsCorruptionOnceHoweverOftenItIsReferenced)
{
    SerializedFileWriter shared;
    shared.AddObject(*MakeAsset(7), 1);
    dynamic_array<uint8_t> valid(kMemTempAlloc);
    ASSERT_TRUE(shared.Write(valid, 14, kLittleEndian));
    const std::string damaged(reinterpret_cast<const char*>(valid.data()), 40); // metadata cut short
    ASSERT_TRUE(WriteBytesToFile(damaged.data(), damaged.size(), std::string(At("shared.assets").c_str())));

    SerializedFileWriter level;
    const int external = level.AddExternal("shared.assets");
    // The users refer to identifiers 1 to 4 of the damaged file through the made-up IDs 9000 to
    // 9003. These are different references, so the failure has to be remembered for the file and
    // not for a single ID.
    const int kUsers = 4;
    for (int i = 0; i < kUsers; i++)
    {
        PersistentTestAsset* user = MakeAsset(i);
        level.MapInstanceID(9000 + i, external, i + 1);
        user->m_Reference = PPtr<Object>(9000 + i);
        level.AddObject(*user, i + 1);
    }
    WriteFixture(level, "level0");

    LogCapture log;
    for (int i = 0; i < kUsers; i++)
    {
        PPtr<PersistentTestAsset> user(Manager().GetInstanceIDFromPathAndFileID("level0", i + 1));
        ASSERT_NE(static_cast<PersistentTestAsset*>(user), nullptr);
        EXPECT_EQ(static_cast<Object*>(user->m_Reference), nullptr);
        // Dereferenced a second time to show that the same reference does not report again either.
        EXPECT_EQ(static_cast<Object*>(user->m_Reference), nullptr);
    }
    EXPECT_EQ(Manager().GetSerializedFile("shared.assets"), nullptr);
    // Four users with two dereferences each and the direct request above make nine attempts, but
    // the file may be named in the log only once.
    EXPECT_EQ(1, log.Count("shared.assets")) << log.Text();

    // Unloading forgets the failure: a repaired file loads.
    Manager().UnloadStream("shared.assets", true);
    ASSERT_TRUE(WriteBytesToFile(valid.data(), valid.size(), std::string(At("shared.assets").c_str())));
    // The first user is taken because the repaired file contains only identifier 1. The user is
    // still in memory, and its reference kept its ID through the failure.
    PPtr<PersistentTestAsset> first(Manager().GetInstanceIDFromPathAndFileID("level0", 1));
    // Dereferencing the reference held since before the repair is enough; it does not have to be
    // read again.
    PersistentTestAsset* repaired = static_cast<PersistentTestAsset*>(static_cast<Object*>(first->m_Reference));
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(7, repaired->m_Value);
}

// An object whose stored class the running code does not know is reported and yields null.
TEST_F(PersistentManagerTest, UnknownStoredClassesAreNotProduced)
{
    SerializedFileWriter writer;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize(8, 0);
    // Written as raw bytes under class ID 299, since no object of such a class can be made here to
    // be written normally.
    writer.AddRawObject(1, 299, bytes);
    writer.SetTypeTreesEnabled(false);
    WriteFixture(writer, "level");

    LogCapture log;
    const int id = Manager().GetInstanceIDFromPathAndFileID("level", 1);
    // The entry is in the file's table, yet the object does not count as available, because its
    // class cannot be produced.
    EXPECT_FALSE(Manager().IsObjectAvailable(id));
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(id)), nullptr);
    EXPECT_TRUE(log.Contains("Could not produce class with ID 299")) << log.Text();
}

// While one object is being read, a dereference that would start another read is turned down with
// a message and gives null. The outer read goes on and completes.
TEST_F(PersistentManagerTest, DereferencingWhileReadingIsRefusedAsRecursive)
{
    SerializedFileWriter writer;
    PersistentTestAsset* a = MakeAsset(1);
    PersistentTestAsset* b = MakeAsset(2);
    a->m_Reference = b;
    writer.AddObject(*a, 1);
    writer.AddObject(*b, 2);
    WriteFixture(writer, "level");

    // Makes the test asset dereference its own reference from inside its read. The switch is
    // static, so it affects every test asset read until it is reset below.
    PersistentTestAsset::s_DereferenceWhileReading = true;
    LogCapture log;
    PPtr<PersistentTestAsset> pointer(Manager().GetInstanceIDFromPathAndFileID("level", 1));
    PersistentTestAsset* loaded = pointer;
    ASSERT_NE(loaded, nullptr);
    // The nested dereference got null, but the next line shows that the object around it was read
    // properly.
    EXPECT_EQ(loaded->m_DereferencedWhileReading, nullptr);
    EXPECT_EQ(loaded->m_Value, 1);
    EXPECT_TRUE(log.Contains("Recursive Serialization is not supported.")) << log.Text();

    // Outside a read the same pointer loads.
    PersistentTestAsset::s_DereferenceWhileReading = false;
    // The refusal did not damage the reference: it kept its ID and loads its target now.
    EXPECT_NE(static_cast<Object*>(loaded->m_Reference), nullptr);
}

// Objects read by the loading side stay in the activation map, out of reach of ordinary ID
// lookups, until the main thread integrates them. Entries are either complete, or only produced
// and still to be read.
TEST_F(PersistentManagerTest, ObjectsReadOnTheLoadingSideWaitInTheActivationMap)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(2), 2);
    WriteFixture(writer, "level");
    const int read = Manager().GetInstanceIDFromPathAndFileID("level", 1);
    const int produced = Manager().GetInstanceIDFromPathAndFileID("level", 2);

    Object* object = Manager().LoadObjectThreaded(read);
    ASSERT_NE(object, nullptr);
    // Only produces the object, so that others can point at it; its contents are not read yet.
    Object* shell = Manager().FindObjectThreadSafe(produced);
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(Object::IDToPointer(read), nullptr);
    // The three lookups differ in what they accept: the completed one returns only objects that
    // have been read, while FindInActivationMap also returns a bare shell.
    EXPECT_EQ(Manager().FindCompletedInActivationMap(read), object);
    EXPECT_EQ(Manager().FindCompletedInActivationMap(produced), nullptr);
    EXPECT_EQ(Manager().FindInActivationMap(produced), shell);
    EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(read, true), object);
    EXPECT_EQ(InstanceIDToObjectPartiallyLoadedThreadSafe(produced, true), nullptr);
    // ResolveInstanceID gives out the shell as well, unlike the partially loaded lookup just
    // above, which demands an object that has been read.
    EXPECT_EQ(ResolveInstanceID(produced, true), shell);
    EXPECT_TRUE(GetPersistentTestAwakeLog().empty());

    int32_t ids[] = {read, produced, 0};
    // Replaces IDs that need no further load by 0 in place. Both objects are in the activation
    // map, and being there is enough even for the shell.
    Manager().FilterNotLoadedInstanceIDs(ids, 3);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 0);

    // The main thread takes the completed object on dereference and integrates the rest.
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(read)), object);
    EXPECT_EQ(Object::IDToPointer(read), object);
    EXPECT_EQ(AwakeCount(read), 1);
    // The shell has not been read yet, so this has to read it before awakening it; the value 2
    // below proves that the contents arrived.
    Manager().IntegrateAllThreadedObjects();
    EXPECT_EQ(Object::IDToPointer(produced), shell);
    EXPECT_EQ(static_cast<PersistentTestAsset*>(shell)->m_Value, 2);
    EXPECT_EQ(AwakeCount(produced), 1);
    // Integration moves objects out of the map, so none may be left.
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
}

// Scene objects get calculated IDs from a range reserved for the load. They can be moved to a
// queue, registered and awakened in separate steps, and they do not become persistent.
TEST_F(PersistentManagerTest, LevelFilesLoadWithPreallocatedSceneIDs)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(3), 3);
    writer.AddObject(*Make<PersistentTestComponent>(), 7);
    WriteFixture(writer, "level0");
    Manager().GetInstanceIDFromPathAndFileID("other", 1); // highest ID 2

    float progressValue = -1.0f;
    LoadProgress progress;
    progress.output = &progressValue;
    int callbacks = 0;
    // Called once per object read. It captures nothing, so the counter travels through the user
    // data pointer.
    progress.callback = [](Object*, void* userData) { ++*static_cast<int*>(userData); };
    progress.userData = &callbacks;
    const int64_t identifiers[] = {1, 3, 7};
    int32_t ids[3] = {};
    // The share done is measured against this total, which therefore matches the number of
    // identifiers.
    progress.total = 3;
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", identifiers, ids, 3, true, &progress), 0);
    // The highest ID was 2, so identifier 0 would get 2 + 2 = 4, and the others follow at 4 + 2 *
    // identifier: 6, 10 and 18.
    EXPECT_EQ(ids[0], 4 + 2);
    EXPECT_EQ(ids[1], 4 + 6);
    EXPECT_EQ(ids[2], 4 + 14);
    EXPECT_EQ(callbacks, 3);
    // With all three objects read the value stands at 0.9 and not at 1; reading alone does not
    // complete the bar.
    EXPECT_FLOAT_EQ(progressValue, 0.9f);
    // The range ends with the largest identifier: 4 + 2 * 7 = 18.
    EXPECT_EQ(Manager().GetHighestInstanceID(), 18);
    SerializedObjectIdentifier identifier;
    // The range is cleared when the load ends, so a scene object's ID no longer leads back to its
    // file.
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(ids[0], identifier));

    AwakeFromLoadQueue queue(kMemTempAlloc);
    Manager().MoveObjectsToQueue(ids, 3, queue);
    // The objects now belong to the queue, which is why the map is empty before a single one has
    // been awakened.
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
    EXPECT_EQ(queue.GetTotalCount(), 3u);
    // Registration comes before awakening, so an object that is awakened can already find the
    // others by ID.
    queue.RegisterInstanceIDs();
    queue.AwakeAllLoadedFromFile();
    EXPECT_EQ(AwokenIDs(), (std::vector<int>{6, 10, 18}));
    PersistentTestAsset* scene = static_cast<PersistentTestAsset*>(Object::IDToPointer(10));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->m_Value, 3);
    EXPECT_FALSE(scene->IsPersistent());
}

// A level's script components make their managed instances while they are read, so the scripts
// they use must be read first; a script kept in another file is read before the level's objects.
TEST_F(PersistentManagerTest, ALevelsScriptsInOtherFilesAreReadBeforeTheLevel)
{
    SerializedFileWriter scripts;
    scripts.AddObject(*MakeAsset(7), 1);
    scripts.AddObject(*MakeAsset(8), 2);
    WriteFixture(scripts, "mainData");

    // The level's two objects use the first script of "mainData" and a script of their own file.
    SerializedFileWriter level;
    const int32_t mainData = level.AddExternal("mainData");
    level.AddObject(*MakeAsset(1), 1);
    level.AddObject(*MakeAsset(2), 2);
    level.AddObject(*MakeAsset(3), 3);
    // A script type names a file index and an identifier. Object 1 uses script 1 of "mainData"; in
    // the next line index 0 stands for the level's own file, so object 2 uses object 3 beside it.
    level.SetScriptTypeIndex(1, level.AddScriptType({mainData, 1}));
    level.SetScriptTypeIndex(2, level.AddScriptType({0, 3}));
    WriteFixture(level, "level0");

    // Mapped before the load, so the test can look for the script without dereferencing it, which
    // would load it and hide the effect.
    const int external = Manager().GetInstanceIDFromPathAndFileID("mainData", 1);
    const int64_t identifiers[] = {1, 2, 3};
    int32_t ids[3] = {};
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", identifiers, ids, 3, true, nullptr), 0);
    PersistentTestAsset* script = static_cast<PersistentTestAsset*>(Manager().FindCompletedInActivationMap(external));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->m_Value, 7);
    // The script has been through its loading-side awakening, so it is complete and not just a
    // shell.
    EXPECT_EQ(script->m_ThreadedAwakeCount, 1);
    // Only the scripts the level uses: the other one of "mainData" stays unread.
    EXPECT_EQ(Manager().FindInActivationMap(Manager().GetInstanceIDFromPathAndFileID("mainData", 2)), nullptr);
    // The level's three objects and the one external script.
    EXPECT_EQ(Manager().GetActivationMapSize(), 4u);
    Manager().IntegrateAllThreadedObjects();
    // The script is an ordinary file object and so persistent, although it was pulled in by a
    // level load.
    EXPECT_TRUE(script->IsPersistent());

    // A script in memory is not read again by the next level that uses it.
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", identifiers, ids, 3, true, nullptr), 0);
    // The script is registered already, so it must not enter the activation map a second time; the
    // unchanged count below confirms that it was not read again.
    EXPECT_EQ(Manager().FindInActivationMap(external), nullptr);
    EXPECT_EQ(script->m_ThreadedAwakeCount, 1);
    Manager().IntegrateAllThreadedObjects();

    // An object loaded on its own has its script read first as well.
    const int other = Manager().GetInstanceIDFromPathAndFileID("mainData", 2);
    SerializedFileWriter prefabs;
    prefabs.AddObject(*MakeAsset(4), 1);
    // Refers to the second script of "mainData", which the loads above left unread, so finding it
    // afterwards can only be the work of this load.
    prefabs.SetScriptTypeIndex(1, prefabs.AddScriptType({prefabs.AddExternal("mainData"), 2}));
    WriteFixture(prefabs, "prefabs");
    PPtr<PersistentTestAsset> prefab(Manager().GetInstanceIDFromPathAndFileID("prefabs", 1));
    ASSERT_NE(static_cast<PersistentTestAsset*>(prefab), nullptr);
    // Looks the script up without loading it; a dereference here would make the check pass in any
    // case.
    PersistentTestAsset* otherScript = static_cast<PersistentTestAsset*>(Object::IDToPointer(other));
    ASSERT_NE(otherScript, nullptr);
    EXPECT_EQ(otherScript->m_Value, 8);
}

// A list may name an object several times. It is read and awakened once, and its ID is written to
// each of its places.
TEST_F(PersistentManagerTest, ObjectsListedTwiceInALoadAreReadOnce)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(1), 1);
    writer.AddObject(*MakeAsset(3), 3);
    writer.AddObject(*MakeAsset(7), 7);
    WriteFixture(writer, "level0");

    LoadProgress progress;
    int reads = 0;
    progress.callback = [](Object*, void* userData) { ++*static_cast<int*>(userData); };
    progress.userData = &reads;
    // Six entries but only three different objects: places 0 and 2 hold identifier 3, places 1 and
    // 4 hold 1, and places 3 and 5 hold 7.
    const int64_t identifiers[] = {3, 1, 3, 7, 1, 7};
    int32_t ids[6] = {};
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", identifiers, ids, 6, false, &progress), 0);
    // The callback runs per object read and not per entry, so it counts 3.
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(ids[0], ids[2]);
    EXPECT_EQ(ids[1], ids[4]);
    EXPECT_EQ(ids[3], ids[5]);
    Manager().IntegrateAllThreadedObjects();
    for (int i = 0; i < 6; i++)
    {
        PersistentTestAsset* asset = static_cast<PersistentTestAsset*>(Object::IDToPointer(ids[i]));
        ASSERT_NE(asset, nullptr) << i;
        // The assets were written with their identifier as the value, so this proves that an ID
        // ended up beside the right identifier.
        EXPECT_EQ(asset->m_Value, identifiers[i]) << i;
        EXPECT_EQ(AwakeCount(ids[i]), 1) << i;
    }
}

TEST_F(PersistentManagerTest, LargeIdentifiersLoadWithoutAPreallocatedRange)
{
    // A calculated ID would be over 2 * 2^40, far beyond 32 bits, so no range can be reserved and
    // the load has to map its identifiers one by one.
    const int64_t large = int64_t(1) << 40;
    SerializedFileWriter writer;
    PersistentTestAsset* near = MakeAsset(1);
    PersistentTestAsset* far = MakeAsset(2);
    near->m_Reference = far;
    writer.AddObject(*near, 1);
    writer.AddObject(*far, large);
    WriteFixture(writer, "level0");

    int32_t ids[2] = {};
    const int64_t identifiers[] = {1, large};
    ASSERT_EQ(Manager().LoadFileCompletelyThreaded("level0", identifiers, ids, 2, true, nullptr), 0);
    EXPECT_GT(ids[0], 0);
    EXPECT_GT(ids[1], 0);
    // Distinct IDs matter because cutting the calculated value down to 32 bits could make
    // different identifiers collide.
    EXPECT_NE(ids[0], ids[1]);
    Manager().IntegrateAllThreadedObjects();
    PersistentTestAsset* loadedFar = static_cast<PersistentTestAsset*>(Object::IDToPointer(ids[1]));
    PersistentTestAsset* loadedNear = static_cast<PersistentTestAsset*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(loadedFar, nullptr);
    ASSERT_NE(loadedNear, nullptr);
    EXPECT_EQ(loadedFar->m_Value, 2);
    // The reference was translated by the same mapping as the list, so both lead to one object.
    EXPECT_EQ(loadedNear->m_Reference.GetInstanceID(), ids[1]);
}

// Reloading overwrites an object in memory with its stored values. It stays at the same address
// and is awakened again; an object without a file is refused.
TEST_F(PersistentManagerTest, ReloadFromDiskReadsTheStoredValuesAgain)
{
    SerializedFileWriter writer;
    writer.AddObject(*MakeAsset(11), 1);
    WriteFixture(writer, "level");
    PersistentTestAsset* asset = PPtr<PersistentTestAsset>(Manager().GetInstanceIDFromPathAndFileID("level", 1));
    ASSERT_NE(asset, nullptr);
    // Changes the value in memory only, so the 11 found below must have come from the file.
    asset->m_Value = 0;
    EXPECT_TRUE(Manager().ReloadFromDisk(asset));
    EXPECT_EQ(asset->m_Value, 11);
    // Once for the first load and once for the reload.
    EXPECT_EQ(AwakeCount(asset->GetInstanceID()), 2);

    // Made at run time and never written, so there is nothing on disk to read it from.
    PersistentTestAsset* runtime = MakeAsset(1);
    LogCapture log;
    EXPECT_FALSE(Manager().ReloadFromDisk(runtime));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk")) << log.Text();
}

// --- Awakening queues ---

TEST(AwakeFromLoadQueue, ClassesGoToTheirQueues)
{
    // This test does not use the fixture, so it has to register the test classes itself.
    EnsurePersistentTestClasses();
    struct Case
    {
        int classID;
        int queue;
    };
    // Lower numbers are awakened first. Managers come before assets, assets before components, and
    // script behaviours last, so an object can rely on what was awakened in the queues before its
    // own.
    const Case cases[] = {
        {ClassID(PersistentTestManager), 0},
        {ClassID(ResourceManager), 0},
        {ClassID(Texture2D), 1},
        {ClassID(PersistentTestAsset), 1},
        {ClassID(Rigidbody), 2},
        {ClassID(Rigidbody2D), 2},
        {ClassID(BoxCollider2D), 3},
        {ClassID(Canvas), 4},
        {ClassID(GameObject), 5},
        {ClassID(Transform), 5},
        {ClassID(PersistentTestComponent), 5},
        {ClassID(Animator), 6},
        {ClassID(TerrainData), 7},
        {ClassID(MonoBehaviour), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AwakeFromLoadQueue::QueueIndexForClass(c.classID), c.queue) << c.classID;
}

// The file stores component, asset and manager, which belong to queues 5, 1 and 0. They are
// awakened in the opposite order, so the queue outweighs both the position in the file and the
// instance ID.
TEST_F(PersistentManagerTest, FilesAwakeQueueByQueue)
{
    SerializedFileWriter writer;
    writer.AddObject(*Make<PersistentTestComponent>(), 1);
    writer.AddObject(*MakeAsset(2), 2);
    writer.AddObject(*Make<PersistentTestManager>(), 3);
    WriteFixture(writer, "level");
    ASSERT_EQ(Manager().LoadFileCompletely("level"), 0);
    ASSERT_EQ(GetPersistentTestAwakeLog().size(), 3u);
    EXPECT_EQ(GetPersistentTestAwakeLog()[0].classID, ClassID(PersistentTestManager));
    EXPECT_EQ(GetPersistentTestAwakeLog()[1].classID, ClassID(PersistentTestAsset));
    EXPECT_EQ(GetPersistentTestAwakeLog()[2].classID, ClassID(PersistentTestComponent));
}

namespace
{
// Maps instance IDs to execution orders. It is a function-local static so that the host below and
// the test share one table, which is why the test has to clear it afterwards.
std::map<int, int>& ExecutionOrders()
{
    static std::map<int, int> orders;
    return orders;
}
// The scripts' execution orders come from ExecutionOrders.
class OrderingScriptingHost final : public ScriptingHost
{
public:
    int GetExecutionOrder(Object& behaviour) override
    {
        auto found = ExecutionOrders().find(behaviour.GetInstanceID());
        // An object without an entry gets order 0, the same as one registered with 0.
        return found != ExecutionOrders().end() ? found->second : 0;
    }
};
} // namespace

TEST_F(PersistentManagerTest, ScriptsAwakeLastInExecutionOrder)
{
    OrderingScriptingHost host;
    // Declared after the host, so it is destroyed first and the host is never installed after its
    // own end.
    const ScopedScriptingHost installed(host);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    std::vector<Object*> scripts;
    for (int i = 0; i < 4; i++)
        scripts.push_back(Object::Produce(ClassID(MonoBehaviour)));
    // Two scripts share order 0 so that the rule for ties is tested too; the others should move to
    // the front with -100 and to the back with 50.
    ExecutionOrders() = {{scripts[0]->GetInstanceID(), 0},
                         {scripts[1]->GetInstanceID(), 0},
                         {scripts[2]->GetInstanceID(), -100},
                         {scripts[3]->GetInstanceID(), 50}};
    for (Object* script : scripts)
        queue.Add(*script);
    PersistentTestAsset* asset = MakeAsset(1);
    PersistentTestManager* manager = Make<PersistentTestManager>();
    // Added after the scripts, and the manager after the asset, so the right result cannot come
    // from the order of adding.
    queue.Add(*asset);
    queue.Add(*manager);

    queue.AwakeAll(kActivateAwakeFromLoad);
    // The log has entries for the two test objects only, so the order of the scripts has to be
    // read from their queue instead.
    ASSERT_EQ(GetPersistentTestAwakeLog().size(), 2u);
    EXPECT_EQ(GetPersistentTestAwakeLog()[0].instanceID, manager->GetInstanceID());
    EXPECT_EQ(GetPersistentTestAwakeLog()[1].mode, int(kActivateAwakeFromLoad));
    const AwakeFromLoadQueue::ItemArray& sorted = queue.GetItemArray(AwakeFromLoadQueue::kMonoBehaviourQueue);
    ASSERT_EQ(sorted.size(), 4u);
    // Equal orders: descending instance IDs (run-time IDs fall, so the older object first).
    EXPECT_EQ(sorted[0].object, scripts[2]);
    // The tie at order 0: scripts[0] was made before scripts[1], so it has the higher ID and comes
    // first.
    EXPECT_EQ(sorted[1].object, scripts[0]);
    EXPECT_EQ(sorted[2].object, scripts[1]);
    EXPECT_EQ(sorted[3].object, scripts[3]);
    // Awakening does not empty the queue; its items can still be looked up.
    EXPECT_TRUE(queue.IsInQueue(*asset));

    // The table outlives the test, so stale IDs are removed before the scripts go.
    ExecutionOrders().clear();
    for (Object* script : scripts)
        DestroySingleObject(script);
}

namespace
{
// Shared between the main thread and the loading thread. The IDs are filled in before the thread
// starts; the counter is atomic because the callback raises it on the loading thread.
struct ThreadedLoad
{
    std::vector<int32_t> ids;
    std::atomic<int> loaded{0};
};

// Entry point of the loading thread. It receives the shared structure as an untyped pointer, loads
// the whole list in one call and counts finished objects through the progress callback.
void* LoadOnLoadingThread(void* userData)
{
    ThreadedLoad& load = *static_cast<ThreadedLoad*>(userData);
    LoadProgress progress;
    progress.total = float(load.ids.size());
    progress.callback = [](Object*, void* data) { static_cast<ThreadedLoad*>(data)->loaded.fetch_add(1); };
    progress.userData = &load;
    GetPersistentManager().LoadObjectsThreaded(load.ids.data(), int(load.ids.size()), &progress);
    return nullptr;
}
} // namespace

// Runs a real loading thread against a main thread that takes objects as they are completed. At
// the end, each object must be registered, hold its own value and have been awakened once, however
// the two threads interleaved.
TEST_F(PersistentManagerTest, TheMainThreadIntegratesWhatTheLoadingThreadRead)
{
    const int kCount = 200;
    SerializedFileWriter writer;
    std::vector<PersistentTestAsset*> assets;
    for (int i = 0; i < kCount; i++)
    {
        assets.push_back(MakeAsset(i));
        // Links each object to the one before it, which makes a chain of 200. Taking one object
        // may therefore involve others whose loading has only just finished.
        if (i > 0)
            assets[size_t(i)]->m_Immediate = assets[size_t(i - 1)];
        // Identifiers start at 1, so object i is stored as i + 1 while its value stays i.
        writer.AddObject(*assets[size_t(i)], i + 1);
    }
    WriteFixture(writer, "level");

    ThreadedLoad load;
    for (int i = 0; i < kCount; i++)
        load.ids.push_back(Manager().GetInstanceIDFromPathAndFileID("level", i + 1));
    Thread thread;
    ASSERT_TRUE(thread.Run(LoadOnLoadingThread, &load));
    // Meanwhile the main thread takes whatever is complete, in order, as an integration would.
    size_t next = 0;
    while (next < load.ids.size())
    {
        // Already registered, for instance because it came in as the immediate target of an object
        // taken earlier, so there is nothing left to take.
        if (Object::IDToPointer(load.ids[next]) != nullptr)
        {
            next++;
            continue;
        }
        // Only tries the lock, so the main thread does not stall while the loading side holds it;
        // it simply comes round again.
        if (Manager().GetIntegrationMutex().TryLock())
        {
            // Null means that the object is not complete yet, and the same ID is tried again in
            // the next round.
            if (Manager().TakeCompletedObject(load.ids[next]) != nullptr)
                next++;
        }
        // Ends the loop when the thread has stopped and the object is neither complete nor
        // registered; waiting on would never end. The thread is checked first, so an object
        // finished just before it stopped is still found by the two lookups after it.
        if (!thread.IsRunning() && Manager().FindCompletedInActivationMap(load.ids[next]) == nullptr &&
            Object::IDToPointer(load.ids[next]) == nullptr)
            break;
    }
    // The thread uses the local structure, so it must have ended before the results are read and
    // the structure goes away.
    thread.WaitForExit();
    // Picks up what the loop left behind, for example after an early break.
    Manager().IntegrateAllThreadedObjects();

    // Entries that are 0 in the list stand for nothing to read and are deducted; for the rest the
    // callback must have run once per object.
    EXPECT_EQ(load.loaded.load(), kCount - int(std::count(load.ids.begin(), load.ids.end(), 0)));
    for (int i = 0; i < kCount; i++)
    {
        PersistentTestAsset* asset = static_cast<PersistentTestAsset*>(Object::IDToPointer(load.ids[size_t(i)]));
        ASSERT_NE(asset, nullptr) << i;
        EXPECT_EQ(asset->m_Value, i);
        // The risk in this test is an object awakened twice, once when taken directly and once as
        // the target of its neighbour.
        EXPECT_EQ(AwakeCount(asset->GetInstanceID()), 1);
        if (i > 0)
        {
            // The immediate pointer must lead to the registered object itself and not to a second
            // copy read for the reference.
            EXPECT_EQ(asset->m_Immediate.GetTarget(), Object::IDToPointer(load.ids[size_t(i - 1)]));
        }
    }
    EXPECT_EQ(Manager().GetActivationMapSize(), 0u);
}
