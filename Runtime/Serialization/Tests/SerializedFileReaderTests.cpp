// The serialized file reader: header and metadata of every version in both byte orders, the
// refusals of damaged files, the class-ID corrections, script extraction of old versions and
// reading objects (streamed or through the stored type tree).
#include <gtest/gtest.h>

#include "Runtime/Foundation/Allocators/BaseAllocator.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

using namespace SerializedFileTests;
using KavriTestSupport::LogCapture;

namespace
{
// The hand-written version 14 bytes below store this class as 286 (0x1E, 0x01) and are looked up
// through this constant, so the test class has to keep that ID.
const int kNamedAsset = ClassID(PersistentTestNamedAsset);

class SerializedFileReaderTest : public testing::Test
{
protected:
    // ReadName produces objects by class ID, which needs the classes registered first.
    void SetUp() override { EnsurePersistentTestClasses(); }

    // Two named assets (path IDs 1 and 5) with their type tree, one external and, from version
    // 11, one script type that the second object names.
    static Fixture TwoAssets(int version, bool big)
    {
        Fixture f;
        f.version = version;
        f.bigEndian = big;
        f.types = {{kNamedAsset, NamedAssetTree("PersistentTestNamedAsset")}};
        // The values are path ID, type ID, class ID, script type index and data. The index -1
        // stands for no script.
        f.objects.push_back({1, kNamedAsset, int16_t(kNamedAsset), -1, StringData("ab", big)});
        f.objects.push_back(
            {5, kNamedAsset, int16_t(kNamedAsset), int16_t(version >= 11 ? 0 : -1), StringData("cdef", big)});
        f.externals.push_back({"sharedassets0.assets", {1, 2, 3, 4}, 3});
        // Versions before 11 have no script type table, so the second object's index must stay -1
        // there. The entry {1, 7} is file index 1 and identifier 7, which the tests read back
        // through GetObjectCreationInfo.
        if (version >= 11)
            f.scripts.push_back({1, 7});
        return f;
    }

    // Reads a stored named asset into a new object of its class and returns its name.
    static std::string ReadName(SerializedFile& file, int64_t pathID, bool* throughTypeTree = nullptr,
                                int classID = kNamedAsset)
    {
        // The class can differ from the stored one, which lets a test read stored data into an
        // object of another class. The cast requires that it derives from NamedObject.
        NamedObject* object = static_cast<NamedObject*>(Object::Produce(classID));
        bool through = false;
        const TypeTree* tree = nullptr;
        file.ReadObject(pathID, kCreationDefault, true, &tree, &through, *object);
        // The name is copied into a string because the object that holds it is destroyed before
        // the return.
        std::string name = object->GetName();
        if (throughTypeTree != nullptr)
            *throughTypeTree = through;
        DestroySingleObject(object);
        return name;
    }
};

TEST_F(SerializedFileReaderTest, EveryVersionInBothByteOrdersGivesTheSameTablesAndObjects)
{
    // 2 and 14 are the ends of the accepted range; the refusal cases below show 1 and 15 turned
    // away. The conditions inside the loop mark where the format grew: GUID and type of externals
    // with 5, the engine version with 7, the build target with 8 and the script types with 11.
    for (int version = 2; version <= 14; ++version)
    {
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big-endian" : " little-endian"));
            OpenedFile file(BuildFile(TwoAssets(version, big)));
            ASSERT_TRUE(file.Ok());
            EXPECT_EQ(version, file->GetVersion());
            EXPECT_EQ(big, file->IsBigEndian());
            EXPECT_TRUE(file->HasTypeTrees());
            EXPECT_EQ(version >= 8 ? 5 : kBuildNoTargetPlatform, file->GetBuildTargetPlatform());
            EXPECT_EQ(version >= 7 ? "5.0.0f4" : "", std::string(file->GetEngineVersion().c_str()));

            ASSERT_EQ(2u, file->GetObjects().size());
            EXPECT_TRUE(file->IsAvailable(1));
            EXPECT_TRUE(file->IsAvailable(5));
            // Path ID 3 lies between the two stored ones, so it checks a lookup that ends in a gap
            // and not past either end.
            EXPECT_FALSE(file->IsAvailable(3));
            EXPECT_EQ(kNamedAsset, file->GetClassID(5));
            EXPECT_EQ(5, file->GetLastPathID());

            int classID = 0;
            LocalSerializedObjectIdentifier script;
            MemLabelId label = kMemDefault;
            ASSERT_TRUE(file->GetObjectCreationInfo(5, classID, script, label));
            EXPECT_EQ(kNamedAsset, classID);
            EXPECT_EQ(kMemBaseObject.identifier, label.identifier);
            // Before version 11 the object has no script, and the reference comes back as index -1
            // with identifier 0, not as leftovers of the caller's variable.
            EXPECT_EQ(version >= 11 ? 1 : -1, script.localSerializedFileIndex);
            EXPECT_EQ(version >= 11 ? 7 : 0, script.localIdentifierInFile);
            EXPECT_FALSE(file->GetObjectCreationInfo(4, classID, script, label));

            ASSERT_EQ(1u, file->GetExternals().size());
            const ExternalFileRef& external = file->GetExternals()[0];
            EXPECT_EQ("sharedassets0.assets", std::string(external.pathName.c_str()));
            // Older versions store neither value, so both keep their defaults: an empty GUID and
            // type 0.
            EXPECT_EQ(version >= 5 ? GUID(1, 2, 3, 4) : GUID(), external.guid);
            EXPECT_EQ(version >= 5 ? 3 : 0, external.type);

            ASSERT_EQ(1u, file->GetTypeMap().count(kNamedAsset));
            ASSERT_NE(nullptr, file->GetTypeMap().at(kNamedAsset).type);
            EXPECT_EQ(5u, file->GetTypeMap().at(kNamedAsset).type->GetNodeCount());

            bool throughTypeTree = true;
            EXPECT_EQ("ab", ReadName(*file, 1, &throughTypeTree));
            // Version 3 stores no meta flags, so its trees never equal the running code's.
            EXPECT_EQ(version == 3, throughTypeTree);
            EXPECT_EQ("cdef", ReadName(*file, 5));
        }
    }
}

// Version 14, written out byte by byte: an odd-length type table puts the first path ID
// after 3 bytes of padding; three objects without type trees.
TEST_F(SerializedFileReaderTest, Version14PadsPathIDsFromTheMetadataStart)
{
    // The header is big-endian although the rest of the file is little-endian. The metadata runs
    // from 20 to 145. An object entry takes 24 bytes (8 + 4 + 4 + 4 + 2 + 2), so after the padding
    // to 44 the entries at 68 and 92 need none. Byte starts count from the data offset: 160, 168
    // and 176.
    const Bytes bytes = {
        0x00, 0x00, 0x00, 0x7D, // metadata size 125 (big-endian)
        0x00, 0x00, 0x00, 0xB8, // file size 184
        0x00, 0x00, 0x00, 0x0E, // version 14
        0x00, 0x00, 0x00, 0xA0, // data offset 160
        0x00, 0x00, 0x00, 0x00, // little-endian, 3 reserved
        // metadata (offset 20)
        '5', '.', '0', '.', '0', 'f', '4', 0x00,                    // engine version          [0, 8)
        0x05, 0x00, 0x00, 0x00,                                     // build target 5          [8, 12)
        0x00,                                                       // no type trees           [12]
        0x01, 0x00, 0x00, 0x00,                                     // one type                [13, 17)
        0x1E, 0x01, 0x00, 0x00,                                     // class 286               [17, 21)
        0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0, 0, 0x44, 0, 0, 0, // type hash  [21, 37)
        0x03, 0x00, 0x00, 0x00,                                     // three objects           [37, 41)
        0x00, 0x00, 0x00,                                           // padding to 44
        0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,             // path ID -3
        0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,             // byte start 0, size 8
        0x1E, 0x01, 0x00, 0x00, 0x1E, 0x01, 0xFF, 0xFF,             // type 286, class 286, no script
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // path ID 1                [68, 76)
        0x08, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,             // byte start 8, size 8
        0x1E, 0x01, 0x00, 0x00, 0x1E, 0x01, 0xFF, 0xFF,             // type 286, class 286, no script
        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,             // path ID 2^40             [92, 100)
        0x10, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,             // byte start 16, size 8
        0x1E, 0x01, 0x00, 0x00, 0x1E, 0x01, 0xFF, 0xFF,             // type 286, class 286, no script
        0x00, 0x00, 0x00, 0x00,                                     // no script types        [116, 120)
        0x00, 0x00, 0x00, 0x00,                                     // no externals           [120, 124)
        0x00,                                                       // user information ""    [124]
        // padding from 145 to the data offset 160
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0x00, 0x00, 0x00, 'a', 'b', 0x00, 0x00, // "ab"
        0x02, 0x00, 0x00, 0x00, 'c', 'd', 0x00, 0x00,                                              // "cd"
        0x02, 0x00, 0x00, 0x00, 'e', 'f', 0x00, 0x00,                                              // "ef"
    };
    // Guards the hand count: the last object starts at 176 and has 8 bytes, which must match the
    // file size in the header.
    ASSERT_EQ(184u, bytes.size());
    OpenedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    EXPECT_FALSE(file->HasTypeTrees());
    ASSERT_EQ(3u, file->GetObjects().size());
    // Path IDs are signed and sorted as such, so -3 comes first. 2^40 checks that the upper 32
    // bits survive.
    EXPECT_EQ(-3, file->GetObjects()[0].pathID);
    EXPECT_EQ(int64_t(1) << 40, file->GetLastPathID());
    // The type hash is stored even without a type tree, so the type map has an entry whose tree
    // pointer is null.
    EXPECT_EQ(0x11u, file->GetTypeMap().at(kNamedAsset).typeHash.hashData.u32[0]);
    EXPECT_EQ(nullptr, file->GetTypeMap().at(kNamedAsset).type);
    EXPECT_EQ("ab", ReadName(*file, -3));
    bool throughTypeTree = true;
    EXPECT_EQ("ef", ReadName(*file, int64_t(1) << 40, &throughTypeTree));
    EXPECT_FALSE(throughTypeTree) << "a file without type trees always streams";
}

// Version 5, written out byte by byte: the metadata at the end, a nested type tree, an external
// with a GUID.
TEST_F(SerializedFileReaderTest, Version5KeepsItsMetadataAtTheEnd)
{
    // The metadata is found from the end: 136 - 104 = 32, where its endianness byte stands. The
    // version has no data offset, so the object's byte start of 24 counts from the start of the
    // file. Path IDs take 4 bytes and no padding.
    const Bytes bytes = {
        0x00, 0x00, 0x00, 0x68,                                  // metadata size 104, its endianness byte included
        0x00, 0x00, 0x00, 0x88,                                  // file size 136
        0x00, 0x00, 0x00, 0x05,                                  // version 5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,          // unused before version 9
        0x00, 0x00, 0x00, 0x00,                                  // padding to the first object at 24
        0x02, 0x00, 0x00, 0x00, 'h',  'i',  0x00, 0x00,          // object data: "hi"      [24, 32)
        0x00,                                                    // endianness (file size - metadata size = 32)
        0x01, 0x00, 0x00, 0x00,                                  // one type (so: type trees)
        0x31, 0x00, 0x00, 0x00,                                  // class 49
        'T',  'e',  'x',  't',  'A',  's',  's',  'e',  't',  0, // root type
        'B',  'a',  's',  'e',  0,                               // root name
        0xFF, 0xFF, 0xFF, 0xFF,                                  // byteSize -1
        0x00, 0x00, 0x00, 0x00,                                  // index 0
        0x00, 0x00, 0x00, 0x00,                                  // not an array
        0x01, 0x00, 0x00, 0x00,                                  // version 1
        0x00, 0x80, 0x00, 0x00,                                  // meta flags 0x8000
        0x00, 0x00, 0x00, 0x00,                                  // no children: the stored layout differs
        0x01, 0x00, 0x00, 0x00,                                  // one object
        0x07, 0x00, 0x00, 0x00,                                  // path ID 7
        0x18, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,          // byte start 24, size 8
        0x31, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00,          // type 49, class 49, 2 skipped bytes
        0x01, 0x00, 0x00, 0x00,                                  // one external
        0x0A, 0,    0,    0,    0x0B, 0,    0,    0,    0x0C, 0, 0, 0, 0x0D, 0, 0, 0, // GUID
        0x02, 0x00, 0x00, 0x00,                                                       // type 2
        'l',  'e',  'v',  'e',  'l',  '1',  0,                                        // path
        0x00,                                                                         // user information ""
    };
    ASSERT_EQ(136u, bytes.size());
    OpenedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    EXPECT_EQ(5, file->GetVersion());
    EXPECT_EQ(7, file->GetLastPathID());
    EXPECT_EQ(GUID(10, 11, 12, 13), file->GetExternals()[0].guid);
    EXPECT_EQ("level1", std::string(file->GetExternals()[0].pathName.c_str()));
    // The stored root has no fields, so reading through it leaves the name as it was.
    bool throughTypeTree = false;
    // A streamed read would have returned "hi", so the empty name confirms what the flag says.
    EXPECT_EQ("", ReadName(*file, 7, &throughTypeTree));
    EXPECT_TRUE(throughTypeTree);
}

// --- Refusals ---

struct RefusalCase
{
    const char* name;
    // A function and not the bytes themselves, so each file is built inside the loop, under the
    // trace that names its case.
    std::function<Bytes()> make;
    const char* message; // a fragment of the logged error; null: refused without a message
};

// The bytes come by value, so one built file can serve many cases unchanged. The header is
// big-endian whatever the byte order of the file. It holds the metadata size at 0, the file size
// at 4, the version at 8 and the data offset at 12.
Bytes Patched(Bytes bytes, size_t at, uint32_t bigEndianValue)
{
    PutBig32(bytes, at, bigEndianValue);
    return bytes;
}

// There are no scripts and no externals, so the end of the metadata has a fixed length. The cases
// that patch a count find it by stepping back from that end.
Fixture Assets(int version, bool big = false)
{
    Fixture f;
    f.version = version;
    f.bigEndian = big;
    f.types = {{kNamedAsset, NamedAssetTree("PersistentTestNamedAsset")}};
    f.objects.push_back({1, kNamedAsset, int16_t(kNamedAsset), -1, StringData("ab", big)});
    f.objects.push_back({2, kNamedAsset, int16_t(kNamedAsset), -1, StringData("cd", big)});
    return f;
}

// Changes the second object, the one with path ID 2, before the file is built. A new path ID is
// thus judged against the 1 before it: -5 breaks the order and 1 repeats it.
Bytes WithObject(int version, std::function<void(FixtureObject&)> change)
{
    Fixture f = Assets(version);
    change(f.objects[1]);
    return BuildFile(f);
}

TEST_F(SerializedFileReaderTest, DamagedFilesAreRefusedWithTheirReason)
{
    const Bytes v14 = BuildFile(Assets(14));
    const Bytes v8 = BuildFile(Assets(8));
    // The sizes are picked just past a limit. Version 14 metadata starts at byte 20, so a metadata
    // size equal to the file size already runs 20 bytes over. Version 8 counts its metadata back
    // from the end, so there it takes one byte more than the file. Its last object has 8 bytes of
    // data, and a stored size of 12 reaches 4 bytes into the metadata.
    const RefusalCase cases[] = {
        {"19 bytes", [&] { return Bytes(v14.begin(), v14.begin() + 19); }, nullptr},
        {"version 1", [&] { return Patched(v14, 8, 1); }, nullptr},
        {"version 15", [&] { return Patched(v14, 8, 15); }, nullptr},
        {"metadata size -1", [&] { return Patched(v14, 0, 0xFFFFFFFFu); }, nullptr},
        {"version 8 without metadata", [&] { return Patched(v8, 0, 0); }, "metadata size is 0"},
        {"version 8 metadata larger than the file", [&] { return Patched(v8, 0, uint32_t(v8.size() + 1)); },
         "larger than the file"},
        {"file size past the data", [&] { return Patched(v14, 4, uint32_t(v14.size() + 1)); },
         "shorter than its header"},
        {"data offset past the file", [&] { return Patched(v14, 12, uint32_t(v14.size() + 1)); }, "data offset"},
        {"version 14 metadata larger than the file", [&] { return Patched(v14, 0, uint32_t(v14.size())); },
         "metadata runs past"},
        {"endianness 2",
         [&] {
             Bytes b = v14;
             // Byte 16 of the header is the endianness, which is 0 or 1 in the files that open.
             b[16] = 2;
             return b;
         },
         "endianness"},
        {"object past the end", [] { return WithObject(14, [](FixtureObject& o) { o.storedSize = 1000; }); },
         "outside the file's data"},
        {"version 8 object into the metadata",
         [] { return WithObject(8, [](FixtureObject& o) { o.storedSize = 12; }); }, "outside the file's data"},
        {"negative byte size", [] { return WithObject(14, [](FixtureObject& o) { o.storedSize = -1; }); },
         "outside the file's data"},
        {"negative byte start", [] { return WithObject(14, [](FixtureObject& o) { o.storedStart = -100000; }); },
         "outside the file's data"},
        {"byte start + size overflows",
         [] {
             return WithObject(14, [](FixtureObject& o) {
                 // The sum is 0xFFFFFFE0, which is -32 as a signed 32-bit number. An end computed
                 // in 32 bits would seem to lie before the end of the file.
                 o.storedStart = 0x7FFFFFF0;
                 o.storedSize = 0x7FFFFFF0;
             });
         },
         "outside the file's data"},
        {"objects out of order", [] { return WithObject(14, [](FixtureObject& o) { o.pathID = -5; }); },
         "not in ascending order"},
        {"path ID twice", [] { return WithObject(11, [](FixtureObject& o) { o.pathID = 1; }); },
         "not in ascending order"},
        {"script type index past the table",
         [] { return WithObject(14, [](FixtureObject& o) { o.scriptTypeIndex = 0; }); }, "script type"},
        {"build target 1",
         [] {
             Fixture f = Assets(9);
             f.target = 1;
             return BuildFile(f);
         },
         "File's Build target is: 1"},
        {"object count beyond the metadata",
         [] {
             // Without objects the count is followed by fixed values alone, so it can be found
             // from the end of the metadata: 4 bytes each for the object, script and external
             // counts and 1 for the empty string make 13.
             Fixture f = Assets(12);
             f.objects.clear();
             Bytes b = BuildFile(f);
             // The count is the last-but-three value of the metadata: count, scripts, externals, "".
             const size_t countAt =
                 20 + ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]) - 13;
             // Two low bytes of 0xFF make a little-endian count of 65535, far more entries than
             // the metadata has room for.
             b[countAt] = 0xFF;
             b[countAt + 1] = 0xFF;
             return b;
         },
         "object count"},
        {"externals count beyond the metadata",
         [] {
             Fixture f = Assets(14);
             Bytes b = BuildFile(f);
             // The externals count and the empty string after it are the last 4 + 1 bytes of the
             // metadata. Setting the third byte of the count to 1 below makes it 65536.
             const size_t countAt =
                 20 + ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]) - 5;
             b[countAt + 2] = 0x01;
             return b;
         },
         "externals count"},
        {"type tree with a broken node count",
         [] {
             // The node count starts at byte 57 of the file and has its high byte at 60, so 0x7F
             // there asks for more than two billion nodes.
             Fixture f = Assets(14);
             Bytes b = BuildFile(f);
             // engine version (8), target (4), present (1), count (4), class (4), hash (16): the node count.
             b[20 + 37 + 3] = 0x7F;
             return b;
         },
         "type tree"},
        {"engine version of another player",
         [] {
             Fixture f = Assets(14);
             // The engine version is compared just for files with objects and no type trees, so
             // the trees have to go for this refusal to happen.
             f.typeTreesPresent = false;
             f.engineVersion = "4.6.1f1";
             return BuildFile(f);
         },
         "Invalid serialized file version. File: \"MemoryStream\". Expected version: 5.0.0f4. Actual version: "
         "4.6.1f1."},
        {"version 4 without type trees",
         [] {
             // In this version the type trees count as present when there are types, so an empty
             // table means none. No engine version is stored before version 7 either, which leaves
             // nothing that could match.
             Fixture f = Assets(4);
             f.types.clear();
             return BuildFile(f);
         },
         "Invalid serialized file version"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case, made before the file is opened, so a message cannot come
        // from the case before.
        LogCapture log;
        OpenedFile file(c.make());
        EXPECT_FALSE(file.Ok());
        // A case without a message must leave the log empty; being refused with some error is not
        // enough.
        if (c.message == nullptr)
            EXPECT_EQ("", log.GetText());
        else
            EXPECT_TRUE(log.Contains(c.message)) << log.GetText();
    }
}

// A source that claims more bytes than it holds, as an archive node may: reads past the bytes it
// holds fail.
class ClaimingCacheReader : public ArrayCacheReader
{
public:
    ClaimingCacheReader(const dynamic_array<uint8_t>& data, size_t claimed)
        : ArrayCacheReader(data), m_Held(data.size()), m_Claimed(claimed)
    {
    }
    size_t GetTotalLength() const override { return m_Claimed; }
    bool ReadRange(void* destination, size_t position, size_t size) override
    {
        // The position is compared first so that the subtraction cannot wrap around: a position
        // beyond m_Held would make it a huge unsigned number and let the size pass.
        return position <= m_Held && size <= m_Held - position &&
               ArrayCacheReader::ReadRange(destination, position, size);
    }

private:
    size_t m_Held;
    size_t m_Claimed;
};

// A header that claims 2 GB of metadata, inside a source that claims 3 GB but holds a few hundred
// bytes: the file is refused before the metadata gets memory of the claimed size.
TEST_F(SerializedFileReaderTest, MetadataGetsMemoryOnlyOnceItsLastByteCanBeRead)
{
    // The claimed metadata fits inside the claimed file, and the source claims that same length,
    // so the sizes agree with each other. Just an actual read near the end of the metadata can
    // reveal that the bytes are not there.
    const uint32_t claimedMetadata = 0x80000000u;
    const uint32_t claimedFile = 0xC0000000u;
    const Bytes bytes = Patched(Patched(BuildFile(TwoAssets(14, false)), 0, claimedMetadata), 4, claimedFile);
    dynamic_array<uint8_t> held(kMemTempAlloc);
    held.assign(bytes.begin(), bytes.end());

    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemSerialization);
    // Taken before the file object is made, as the base line for the check of the peak.
    const size_t usedBefore = allocator->GetAllocatedMemorySize();
    LogCapture log;
    SerializedFile* file = KAVRI_NEW(SerializedFile, kMemSerialization)();
    EXPECT_FALSE(file->InitWithCacher(KAVRI_NEW(ClaimingCacheReader, kMemFile)(held, claimedFile), true,
                                      ResourceImageGroup(), kNoTransferInstructionFlags));
    file->Release();
    EXPECT_TRUE(log.Contains("the metadata lies past the end of the data")) << log.GetText();
    // The peak also counts memory that was freed again on refusal, which the current size would
    // hide. Half the claim, 1 GB, is far above what the refusal needs and far below the 2 GB that
    // an early allocation would add.
    EXPECT_LT(allocator->GetPeakAllocatedMemorySize(), usedBefore + claimedMetadata / 2);
}

// Files cut anywhere (the header, the metadata, the objects) and metadata sizes that stop
// inside any of its fields are refused. Every third size keeps the run short under sanitizers
// while still landing in every field.
TEST_F(SerializedFileReaderTest, TruncatedFilesAndShortenedMetadataAreRefused)
{
    // 5 and 8 keep their metadata at the end of the file, the others right after the header. The
    // odd versions are written big-endian, so both byte orders take part.
    for (int version : {5, 8, 9, 11, 14})
    {
        const bool big = version % 2 != 0;
        SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
        const Bytes full = BuildFile(TwoAssets(version, big));
        LogCapture log;
        for (size_t size = version % 3; size < full.size(); size += 3)
            EXPECT_FALSE(OpenedFile(Bytes(full.begin(), full.begin() + ptrdiff_t(size))).Ok()) << size;
        // From version 9 on the metadata starts at byte 20, so a smaller size cuts its tail. In
        // older versions the size also decides where the metadata starts, and a smaller one would
        // move the start instead.
        if (version >= 9)
        {
            const uint32_t metadataSize =
                (uint32_t(full[0]) << 24) | (uint32_t(full[1]) << 16) | (uint32_t(full[2]) << 8) | full[3];
            for (uint32_t size = uint32_t(version % 3); size < metadataSize; size += 3)
                EXPECT_FALSE(OpenedFile(Patched(full, 0, size)).Ok()) << size;
        }
    }
}

// Damaged bytes anywhere: the file is refused or read, never a crash (run under ASan).
TEST_F(SerializedFileReaderTest, CorruptBytesAnywhereNeverCrash)
{
    for (int version : {5, 10, 14})
    {
        const Bytes full = BuildFile(TwoAssets(version, version == 10));
        LogCapture log;
        for (size_t at = 0; at < full.size(); ++at)
        {
            Bytes bytes = full;
            // Even offsets have all their bits flipped, odd ones just the top bit, so every byte
            // changes. A top bit turns small counts and sizes into large or negative ones: 0x05
            // becomes 0x85.
            bytes[at] = uint8_t(bytes[at] ^ (at % 2 == 0 ? 0xFF : 0x80));
            OpenedFile file(bytes);
            // Being refused is a fine outcome here. A file that opens goes on to have its objects
            // read, since the damage may lie in their data.
            if (!file.Ok())
                continue;
            for (const ObjectEntry& entry : file->GetObjects())
            {
                // The damage may have changed a class ID, and ReadName makes an object of
                // kNamedAsset unless told otherwise, so entries of other classes are passed over.
                if (entry.classID == kNamedAsset)
                    ReadName(*file, entry.pathID);
            }
        }
    }
}

TEST_F(SerializedFileReaderTest, EngineVersionIsCheckedOnlyForObjectsWithoutTypeTrees)
{
    struct Case
    {
        const char* name;
        std::string engineVersion;
        bool typeTrees;
        bool objects;
        TransferInstructionFlags options;
        bool accepted;
    };
    // A line feed in the engine version replaces the comparison: what follows it must be 2, and
    // the text before it does not count. So "anything\n2" opens, while "5.0.0f4\n3" is refused
    // although its first part matches. The last three rows carry a wrong version, and each takes
    // away one condition of the check.
    const Case cases[] = {
        {"exact version", "5.0.0f4", false, true, kNoTransferInstructionFlags, true},
        {"other version", "5.0.0f5", false, true, kNoTransferInstructionFlags, false},
        {"text after the line feed is 2", "anything\n2", false, true, kNoTransferInstructionFlags, true},
        {"text after the line feed is 3", "5.0.0f4\n3", false, true, kNoTransferInstructionFlags, false},
        {"hidden objects skip the check", "1.0", false, true, kHideLoadedObjects, true},
        {"no objects", "1.0", false, false, kNoTransferInstructionFlags, true},
        {"type trees", "1.0", true, true, kNoTransferInstructionFlags, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fixture f = Assets(14);
        f.engineVersion = c.engineVersion;
        f.typeTreesPresent = c.typeTrees;
        if (!c.objects)
            f.objects.clear();
        LogCapture log;
        EXPECT_EQ(c.accepted, OpenedFile(BuildFile(f), c.options).Ok());
    }
}

TEST_F(SerializedFileReaderTest, NegativeObjectCountReadsAsAnEmptyTable)
{
    Fixture f = Assets(14);
    f.objects.clear();
    Bytes b = BuildFile(f);
    // The same step back of 13 bytes from the end of the metadata as in the refusal case for the
    // object count.
    const size_t countAt = 20 + ((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]) - 13;
    // Four bytes of 0xFF are -1. Unlike the 65535 of the refusal case, this count is accepted and
    // gives no entries, and the last path ID is then 0.
    for (size_t i = 0; i < 4; ++i)
        b[countAt + i] = 0xFF;
    OpenedFile file(b);
    ASSERT_TRUE(file.Ok());
    EXPECT_TRUE(file->GetObjects().empty());
    EXPECT_EQ(0, file->GetLastPathID());
}

// --- Class-ID corrections ---

TEST_F(SerializedFileReaderTest, ClassIDCorrections)
{
    Fixture f;
    f.version = 14;
    f.typeTreesPresent = false;
    // The objects are not read in this test, just their table entries, so any data will do.
    const Bytes data = {0, 0, 0, 0};
    auto object = [&](int64_t pathID, int classID, int16_t script) {
        f.objects.push_back({pathID, classID, int16_t(classID), script, data});
    };
    // The first four classes are renumbered by their ID alone: 241 to 240, 243 to 273, 245 to 272
    // and 1012 to 1011.
    object(1, 241, -1);
    object(2, 243, -1);
    object(3, 245, -1);
    object(4, 1012, -1);
    // For class 114 the script decides. Its file must be the external known by GUID or by path,
    // and its identifier must be 12000, for the class to become 218. The other three each miss one
    // of these and stay 114.
    object(5, 114, 0); // terrain script by GUID
    object(6, 114, 1); // terrain script by path
    object(7, 114, 2); // another identifier
    object(8, 114, 3); // the file itself
    object(9, 114, 4); // an external the file does not have
    object(10, 13, -1);
    f.externals.push_back({"whatever", {0, 0, 14, 0}, 0});
    f.externals.push_back({"library/kavri default resources", {0, 0, 0, 0}, 0});
    // The first number is a file index that counts externals from 1, with 0 for the file itself.
    // There are two externals, so the 3 in the last entry points past them and must be tolerated.
    f.scripts = {{1, 12000}, {2, 12000}, {1, 12001}, {0, 12000}, {3, 12000}};
    OpenedFile file(BuildFile(f));
    ASSERT_TRUE(file.Ok());

    const int expected[] = {240, 273, 272, 1011, 218, 218, 114, 114, 114, 13};
    // An object corrected to 218 also loses its script index; the ones that stay 114 keep theirs.
    const int16_t expectedScript[] = {-1, -1, -1, -1, -1, -1, 2, 3, 4, -1};
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(expected[i], file->GetClassID(i + 1));
        EXPECT_EQ(expectedScript[i], file->FindObject(i + 1)->scriptTypeIndex);
    }
}

// --- Script extraction (versions before 11) ---

std::vector<Node> ScriptComponentTree(bool variableBeforeScript)
{
    // The offset of m_Script has to be worked out from the fields before it: 12 bytes of
    // m_GameObject and 1 of m_Enabled, whose flag 0x4000 asks for alignment, which brings it to
    // 16.
    std::vector<Node> nodes = {
        {"MonoBehaviour", "Base", -1, 0, 0, 0x8000, 0},
        {"PPtr<GameObject>", "m_GameObject", 12, 1, 0, 0, 1},
        {"int", "m_FileID", 4, 2, 0, 1, 2},
        {"SInt64", "m_PathID", 8, 2, 0, 1, 3},
        {"UInt8", "m_Enabled", 1, 1, 0, 0x4000, 4},
        {"PPtr<MonoScript>", "m_Script", 12, 1, 0, 0, 5},
        {"int", "m_FileID", 4, 2, 0, 1, 6},
        {"SInt64", "m_PathID", 8, 2, 0, 1, 7},
    };
    // Node 4 is m_Enabled. A byte size of -1 marks a variable size, so the place of m_Script can
    // no longer be computed from the tree.
    if (variableBeforeScript)
        nodes[4].byteSize = -1;
    return nodes;
}

std::vector<Node> WithoutScriptField()
{
    std::vector<Node> nodes = ScriptComponentTree(false);
    // Keeps the nodes from the root to m_Enabled; m_Script and its two children are cut off.
    nodes.resize(5);
    return nodes;
}

TEST_F(SerializedFileReaderTest, OldVersionsExtractScriptReferencesFromTheData)
{
    for (int version : {5, 9, 10})
    {
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            Fixture f;
            f.version = version;
            f.bigEndian = big;
            f.types = {{114, ScriptComponentTree(false)}};
            ByteWriter data(big);
            // 12 bytes, 1 byte and 3 of padding come first, so the script's file index stands at
            // 16 and its identifier at 20, both as 32-bit values.
            data.I32(0).I64(0).U8(1).Zeros(3).I32(2).I32(-77); // m_GameObject, m_Enabled, m_Script
            ByteWriter second(big);
            // File index 1 is the first external, the default resources, and with identifier 12000
            // this is the reference that the corrections turn into class 218.
            second.I32(0).I64(0).U8(1).Zeros(3).I32(1).I32(12000);
            // The stored index is -1 because these versions have no script table; the reader
            // builds the table from the data and fills the indices in.
            f.objects.push_back({3, 114, 114, -1, data.Get()});
            f.objects.push_back({4, 114, 114, -1, second.Get()});
            f.externals.push_back({"library/kavri default resources", {0, 0, 0, 0}, 0});
            OpenedFile file(BuildFile(f));
            ASSERT_TRUE(file.Ok());
            // Two different references give two table entries, in the order of the objects.
            ASSERT_EQ(2u, file->GetScriptTypes().size());
            EXPECT_EQ(2, file->GetScriptTypes()[0].localSerializedFileIndex);
            EXPECT_EQ(-77, file->GetScriptTypes()[0].localIdentifierInFile);
            EXPECT_EQ(0, file->FindObject(3)->scriptTypeIndex);
            EXPECT_EQ(218, file->GetClassID(4)) << "extracted scripts take part in the corrections";
        }
    }

    struct Case
    {
        const char* name;
        std::vector<Node> tree;
        bool storeTree;
    };
    const Case failures[] = {
        {"variable size before m_Script", ScriptComponentTree(true), true},
        {"no m_Script", WithoutScriptField(), true},
        {"no stored tree", {}, false},
    };
    for (const Case& c : failures)
    {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.version = 9;
        if (c.storeTree)
            f.types = {{114, c.tree}};
        f.types.push_back({13, NamedAssetTree("InputManager")}); // keeps type trees present
        // 28 bytes would have room for m_Script at 16, so what fails is finding the field and not
        // the length of the data.
        f.objects.push_back({3, 114, 114, -1, Bytes(28, 0)});
        LogCapture log;
        EXPECT_FALSE(OpenedFile(BuildFile(f)).Ok());
        EXPECT_TRUE(log.Contains("Script extraction failure")) << log.GetText();
    }
}

// --- Reading objects ---

TEST_F(SerializedFileReaderTest, DifferentStoredLayoutsReadThroughTheTypeTree)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big" : "little");
        Fixture f = Assets(14, big);
        // A stored field the running class no longer has, after the name.
        f.types[0].tree.push_back({"int", "m_Retired", 4, 1, 0, 0, 5});
        // Each object gets the value of the extra field, so its data matches the stored tree: 8
        // bytes of name and 4 of the retired number.
        for (FixtureObject& o : f.objects)
        {
            ByteWriter extra(big);
            extra.I32(99);
            o.data.insert(o.data.end(), extra.Get().begin(), extra.Get().end());
        }
        // The big-endian option is a preset the header replaces: it must not swap the data.
        OpenedFile file(BuildFile(f), kConvertEndianess);
        ASSERT_TRUE(file.Ok());
        EXPECT_EQ(big, file->IsBigEndian());
        LogCapture log;
        bool throughTypeTree = false;
        EXPECT_EQ("ab", ReadName(*file, 1, &throughTypeTree));
        EXPECT_TRUE(throughTypeTree);
        // The first read compares the trees and keeps the result in the type entry; the second
        // read, of object 2, finds it there.
        EXPECT_EQ(FileTypeEntry::kDifferent, file->GetTypeMap().at(kNamedAsset).equalState);
        EXPECT_EQ("cd", ReadName(*file, 2, &throughTypeTree));
        EXPECT_TRUE(throughTypeTree);
        EXPECT_EQ("", log.GetText()) << "reading less than the stored size through the tree is not a mismatch";
    }
}

TEST_F(SerializedFileReaderTest, EqualLayoutsAreComparedOnceAndStreamed)
{
    OpenedFile file(BuildFile(Assets(13)));
    ASSERT_TRUE(file.Ok());
    // Opening a file does not compare its trees. That waits for the first read of an object of the
    // class, as the state before and after the next line shows.
    EXPECT_EQ(FileTypeEntry::kNotCompared, file->GetTypeMap().at(kNamedAsset).equalState);
    EXPECT_EQ("ab", ReadName(*file, 1));
    EXPECT_EQ(FileTypeEntry::kEqual, file->GetTypeMap().at(kNamedAsset).equalState);
    EXPECT_EQ("cd", ReadName(*file, 2));
    // An object of another class than the stored type is not compared against it.
    EXPECT_EQ("ab", ReadName(*file, 1, nullptr, ClassID(Mesh)));
}

TEST_F(SerializedFileReaderTest, StreamedReadOfAnotherLengthIsReported)
{
    Fixture f = Assets(14);
    // Without a tree the object is streamed, and the streamed read is the one that checks the
    // length.
    f.typeTreesPresent = false;
    // The class reads 4 bytes of length, 2 characters and 2 of padding, so 8 of the 12 stored
    // bytes are used. The name still comes out right; the difference is just reported.
    f.objects[0].data.insert(f.objects[0].data.end(), {1, 2, 3, 4});
    OpenedFile file(BuildFile(f));
    ASSERT_TRUE(file.Ok());
    LogCapture log;
    EXPECT_EQ("ab", ReadName(*file, 1));
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'PersistentTestNamedAsset'. (Read 8 bytes "
                             "but expected 12 bytes)"))
        << log.GetText();
}

TEST_F(SerializedFileReaderTest, DamagedObjectDataNamesTheObjectBeingRead)
{
    Fixture f = Assets(14);
    f.typeTreesPresent = false;
    // The name claims 100000 characters where the file holds two.
    f.objects[0].data = {0xA0, 0x86, 0x01, 0x00, 'a', 'b', 0, 0};
    OpenedFile file(BuildFile(f));
    ASSERT_TRUE(file.Ok());
    LogCapture log;
    // The returned name is ignored: what the object holds after damaged data is left open, and the
    // message is what counts.
    ReadName(*file, 1);
    EXPECT_TRUE(log.Contains("is corrupted! Remove it and launch kavri again!\n[Position out of bounds!]\n[While "
                             "reading the PersistentTestNamedAsset of path ID 1]"))
        << log.GetText();
}

TEST_F(SerializedFileReaderTest, ReadObjectAppliesTheFileOptions)
{
    OpenedFile file(BuildFile(Assets(14, true)), kHideLoadedObjects);
    ASSERT_TRUE(file.Ok());
    NamedObject* object = static_cast<NamedObject*>(Object::Produce(kNamedAsset));
    // Starts as true, so the check below shows that the call resets the flag even when the file
    // has no such object.
    bool through = true;
    const TypeTree* tree = nullptr;
    file->ReadObject(3, kCreationDefault, true, &tree, &through, *object); // not stored: nothing happens
    EXPECT_FALSE(through);
    EXPECT_EQ(0, object->GetHideFlags());
    file->ReadObject(2, kCreationFromLoadingThread, true, &tree, &through, *object);
    EXPECT_EQ(std::string("cd"), object->GetName());
    // The file was opened with kHideLoadedObjects, and the flags reach the object when it is read,
    // not before: after the call for the absent path ID they were still 0.
    EXPECT_EQ(int(kHideFlagsAll), object->GetHideFlags());
    EXPECT_TRUE(object->IsPersistent());
    // The returned tree is the one in the type map, not a copy, so it must not be used once the
    // file is gone.
    EXPECT_EQ(file->GetTypeMap().at(kNamedAsset).type, tree);
    DestroySingleObject(object);
}

TEST_F(SerializedFileReaderTest, ABatchOfObjectsReadsAsOneByOne)
{
    // Streamed objects around one read through its tree, a name across a block boundary, a
    // stored object longer than what its class reads, a path ID the file lacks and a null slot.
    const int kMesh = ClassID(Mesh);
    const std::string longName(300, 'n');
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big" : "little");
        Fixture f;
        f.bigEndian = big;
        std::vector<Node> meshTree = NamedAssetTree("Mesh");
        // The extra field makes the stored Mesh tree differ from the running class, which sends
        // object 2 through its tree while its neighbours are streamed.
        meshTree.push_back({"int", "m_Retired", 4, 1, 0, 0, 5});
        f.types = {{kNamedAsset, NamedAssetTree("PersistentTestNamedAsset")}, {kMesh, meshTree}};
        ByteWriter retired(big);
        retired.I32(99);
        Bytes mesh = StringData("cd", big);
        mesh.insert(mesh.end(), retired.Get().begin(), retired.Get().end());
        Bytes longer = StringData("gh", big);
        longer.insert(longer.end(), {1, 2, 3, 4});
        f.objects.push_back({1, kNamedAsset, int16_t(kNamedAsset), -1, StringData("ab", big)});
        f.objects.push_back({2, kMesh, int16_t(kMesh), -1, mesh});
        f.objects.push_back({3, kNamedAsset, int16_t(kNamedAsset), -1, StringData("ef", big)});
        f.objects.push_back({4, kNamedAsset, int16_t(kNamedAsset), -1, StringData(longName.c_str(), big)});
        f.objects.push_back({5, kNamedAsset, int16_t(kNamedAsset), -1, longer});
        OpenedFile file(BuildFile(f));
        ASSERT_TRUE(file.Ok());

        struct Slot
        {
            int64_t pathID;
            int classID;
            // False passes a null pointer for the slot, which the batch has to skip.
            bool produced;
            std::string expected;
        };
        // The order is not that of the file: 9 is not stored, 5 appears first with a null slot and
        // then with an object, and 1 comes again at the end. Each slot must be filled by its own
        // path ID, whatever was read before it.
        const std::vector<Slot> slots = {{1, kNamedAsset, true, "ab"},     {2, kMesh, true, "cd"},
                                         {3, kNamedAsset, true, "ef"},     {9, kNamedAsset, true, ""},
                                         {4, kNamedAsset, true, longName}, {5, kNamedAsset, false, ""},
                                         {5, kNamedAsset, true, "gh"},     {1, kNamedAsset, true, "ab"}};
        std::vector<int64_t> pathIDs;
        std::vector<Object*> objects;
        for (const Slot& slot : slots)
        {
            pathIDs.push_back(slot.pathID);
            objects.push_back(slot.produced ? Object::Produce(slot.classID) : nullptr);
        }
        LogCapture log;
        file->ReadObjects(pathIDs.data(), objects.data(), int(objects.size()), kCreationFromLoadingThread, false);
        for (size_t i = 0; i < slots.size(); i++)
        {
            if (objects[i] == nullptr)
                continue;
            EXPECT_EQ(slots[i].expected, static_cast<NamedObject*>(objects[i])->GetName()) << "slot " << i;
            // The batch was called with false for persistence, the opposite of ReadName, and each
            // object shows it.
            EXPECT_FALSE(objects[i]->IsPersistent());
            DestroySingleObject(objects[i]);
        }
        EXPECT_EQ(FileTypeEntry::kDifferent, file->GetTypeMap().at(kMesh).equalState);
        // Object 5 is requested twice but reported once, because its null slot is not read. The
        // Mesh also has unread bytes, and going through the tree it causes no report.
        EXPECT_EQ(1, log.Count("Mismatched serialization in the builtin class 'PersistentTestNamedAsset'. (Read 8 "
                               "bytes but expected 12 bytes)"))
            << log.GetText();
        // No block may stay locked after the batch, also not after the name that crosses a
        // boundary or the slots that were skipped.
        EXPECT_EQ(0, file.LockedBlocks());
    }
}

TEST_F(SerializedFileReaderTest, ListPathIDsSkipsClassesThatCannotBeProduced)
{
    Fixture f;
    f.version = 14;
    f.typeTreesPresent = false;
    const Bytes data = {0, 0, 0, 0};
    f.objects.push_back({1, kNamedAsset, int16_t(kNamedAsset), -1, data});
    f.objects.push_back({2, 0, 0, -1, data});     // Object: abstract
    f.objects.push_back({3, 299, 299, -1, data}); // not registered
    f.objects.push_back({4, ClassID(GameObject), int16_t(ClassID(GameObject)), -1, data});
    OpenedFile file(BuildFile(f));
    ASSERT_TRUE(file.Ok());
    dynamic_array<int64_t> ids(kMemTempAlloc);
    // Lists the path IDs whose class can be produced, in file order, so 2 and 3 drop out although
    // the object table holds them.
    file->ListPathIDs(ids);
    ASSERT_EQ(2u, ids.size());
    EXPECT_EQ(1, ids[0]);
    EXPECT_EQ(4, ids[1]);
    // A path ID that the file does not have gives class -1, not an error.
    EXPECT_EQ(-1, file->GetClassID(7));
}

TEST_F(SerializedFileReaderTest, ExternalsAppendedLaterKeepTheirPlace)
{
    OpenedFile file(BuildFile(TwoAssets(14, false)));
    ASSERT_TRUE(file.Ok());
    // Keeps the address of the first entry. The 3000 additions must not move it, so the container
    // may not relocate its elements when it grows, as a plain vector would.
    const ExternalFileRef* first = &file->GetExternals()[0];
    for (int i = 0; i < 3000; ++i)
    {
        ExternalFileRef external;
        external.pathName = "added";
        file->AppendExternal(external);
    }
    EXPECT_EQ(first, &file->GetExternals()[0]);
    EXPECT_EQ(3001u, file->GetExternals().size());
    EXPECT_EQ("added", std::string(file->GetExternals()[3000].pathName.c_str()));
}
} // namespace
