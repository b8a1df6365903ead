// The writer of the tools against the player's reader: every version in both byte orders, the
// stored form of persistent pointers, raw objects and the text dump.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/SerializedFileWriter/SerializedFileDump.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Runtime/Serialization/PersistentManager/SerializationCoreClasses.h"
#include "Tests/StandInClasses/StandInClasses.h"

namespace
{
using KavriTestSupport::LogCapture;

// Builds live engine objects, has a local writer turn them into bytes, then reads those bytes back
// with the runtime reader and compares fields, names and dumps. SetUp prepares the process-wide
// file system and class registry once, Make creates source objects that live until TearDown, and
// Open turns a byte array into a SerializedFile that the test must release. Source objects have to
// outlive the call to Write, because the writer holds pointers and transfers them at that point.
// The last test takes the route through files on disk instead.
class SerializedFileWriterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!IsFileSystemCreated())
            CreateFileSystem();
        // The registry outlives a single test while SetUp runs before each one, so a registered
        // GameObject serves as the sign that registration has already been done.
        if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        {
            RegisterSerializationCoreClasses();
            // The mesh and material written here, from the libraries this program lacks.
            FillEmptyClassRowsWithStandIns();
            RegisterAllCoreClasses();
            Object::InitializeAllClasses();
        }
    }

    // The cast to T is unchecked: className alone decides what is produced, so the caller must
    // pass a T that matches it. SetName has to compile for each T used, even when name is null and
    // the call is skipped.
    template<class T = NamedObject> T* Make(const char* className, const char* name = nullptr)
    {
        T* object = static_cast<T*>(Object::Produce(Object::StringToClassID(className)));
        if (name != nullptr)
            object->SetName(name);
        // From here TearDown destroys the object, so a test must not destroy it as well.
        m_Objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
    }

    // Opens bytes with the player's reader.
    static SerializedFile* Open(const dynamic_array<uint8_t>& bytes)
    {
        ArrayCacheReader* cacher = KAVRI_NEW(ArrayCacheReader, kMemFile)(bytes);
        SerializedFile* file = KAVRI_NEW(SerializedFile, kMemSerialization)();
        // A failed init releases the file and yields null, which is why callers assert on the
        // result before using it. After success the caller owes one Release.
        if (!file->InitWithCacher(cacher, true, ResourceImageGroup(), kNoTransferInstructionFlags))
        {
            file->Release();
            return nullptr;
        }
        return file;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(SerializedFileWriterTest, EveryVersionAndByteOrderReadsBackThroughThePlayersReader)
{
    NamedObject* mesh = Make("Mesh", "SampleMesh");
    NamedObject* material = Make("Material", "SampleMaterial");
    Kavri::GameObject* gameObject = Make<Kavri::GameObject>("GameObject", "Player");

    for (int version = 2; version <= 14; ++version)
    {
        // Indexed by the bool big: slot 0 holds the little-endian dump, slot 1 the big-endian one.
        KavriStr dumps[2];
        for (bool big : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big" : " little"));
            SerializedFileWriter writer;
            writer.AddObject(*material, 30); // out of order: the table is sorted
            writer.AddObject(*mesh, 2);
            writer.AddObject(*gameObject, 1);
            writer.AddExternal("sharedassets0.assets", GUID(5, 6, 7, 8), 2);
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            ASSERT_TRUE(writer.Write(bytes, version, big ? kBigEndian : kLittleEndian));

            SerializedFile* file = Open(bytes);
            ASSERT_NE(nullptr, file);
            EXPECT_EQ(version, file->GetVersion());
            EXPECT_EQ(big, file->IsBigEndian());
            ASSERT_EQ(3u, file->GetObjects().size());
            EXPECT_EQ(ClassID(GameObject), file->GetClassID(1));
            EXPECT_EQ(ClassID(Mesh), file->GetClassID(2));
            // Path 30 was added first, so getting it as the last ID shows that the table was
            // sorted.
            EXPECT_EQ(30, file->GetLastPathID());
            ASSERT_EQ(1u, file->GetExternals().size());
            EXPECT_EQ("sharedassets0.assets", std::string(file->GetExternals()[0].pathName.c_str()));

            for (int64_t pathID : {int64_t(1), int64_t(2), int64_t(30)})
            {
                // The class comes from the file rather than from the source object, so a wrongly
                // stored class ID would surface in the read. This copy bypasses Make and must be
                // destroyed in the loop.
                Object* copy = Object::Produce(file->GetClassID(pathID));
                // Starts as true so that the false expected for versions other than 3 has to be
                // set by ReadObject.
                bool throughTypeTree = true;
                LogCapture log;
                file->ReadObject(pathID, kCreationDefault, true, nullptr, &throughTypeTree, *copy);
                // Version 3 stores no meta flags: its trees never equal the running code's.
                EXPECT_EQ(version == 3, throughTypeTree);
                EXPECT_EQ("", log.GetText());
                const char* expected = pathID == 1 ? "Player" : pathID == 2 ? "SampleMesh" : "SampleMaterial";
                EXPECT_STREQ(expected, copy->GetName());
                DestroySingleObject(copy);
            }
            // The dump walks the open file, so it has to be taken before Release.
            dumps[big] = DumpSerializedFile(*file);
            file->Release();
        }
        // The twins differ in their byte order only.
        std::string little(dumps[0].c_str()), bigText(dumps[1].c_str());
        // Replacing the label together with its value keeps the match off any other "little" in
        // the dump. If the label were absent, find would return npos and replace would throw.
        little.replace(little.find("endianness: little"), strlen("endianness: little"), "endianness: big");
        EXPECT_EQ(little, bigText) << "version " << version;
    }
}

TEST_F(SerializedFileWriterTest, PersistentPointersAreStoredAsFileAndPathIDs)
{
    Kavri::GameObject* owner = Make<Kavri::GameObject>("GameObject", "Owner");
    Kavri::GameObject* elsewhere = Make<Kavri::GameObject>("GameObject", "Elsewhere");
    Kavri::GameObject* unknown = Make<Kavri::GameObject>("GameObject", "Unknown");
    Kavri::Component* inFile = Make<Kavri::Component>("LightProbeGroup");
    Kavri::Component* inExternal = Make<Kavri::Component>("LightProbeGroup");
    Kavri::Component* unmapped = Make<Kavri::Component>("LightProbeGroup");
    // Each component gets a real owner, so the null pair expected for path 4 comes from the
    // missing mapping and not from an empty pointer.
    inFile->SetGameObjectInternal(owner);
    inExternal->SetGameObjectInternal(elsewhere);
    unmapped->SetGameObjectInternal(unknown);

    for (bool big : {false, true})
    {
        SerializedFileWriter writer;
        writer.AddObject(*owner, 1);
        writer.AddObject(*inFile, 2);
        writer.AddObject(*inExternal, 3);
        writer.AddObject(*unmapped, 4);
        const int32_t shared = writer.AddExternal("sharedassets1.assets");
        // The negative path ID shows that the sign survives all 64 bits. The index in shared is 1,
        // this being the first external.
        writer.MapInstanceID(elsewhere->GetInstanceID(), shared, -9);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(writer.Write(bytes, 14, big ? kBigEndian : kLittleEndian));
        SerializedFile* file = Open(bytes);
        ASSERT_NE(nullptr, file);

        // m_GameObject is the first field of a component: file index (32) and path ID (64).
        auto pointerOf = [&](int64_t pathID) {
            const ObjectEntry* entry = file->FindObject(pathID);
            // byteStart counts from the start of the data section, hence the added data offset.
            // Reading the raw bytes checks the stored form itself, without the reader's own
            // pointer handling.
            const uint8_t* at = bytes.data() + file->GetDataOffset() + entry->byteStart;
            int32_t fileID;
            int64_t id;
            // The pair is packed into 12 bytes, so the path ID at offset 4 may be misaligned for a
            // 64-bit load; memcpy avoids that.
            memcpy(&fileID, at, 4);
            memcpy(&id, at + 4, 8);
            // The swap assumes a little-endian host: a stored 00 00 00 01 loads there as
            // 0x01000000 and becomes 1 once reversed.
            if (big)
            {
                fileID = int32_t(__builtin_bswap32(uint32_t(fileID)));
                id = int64_t(__builtin_bswap64(uint64_t(id)));
            }
            return std::make_pair(fileID, id);
        };
        EXPECT_EQ(std::make_pair(0, int64_t(1)), pointerOf(2));
        EXPECT_EQ(std::make_pair(1, int64_t(-9)), pointerOf(3));
        EXPECT_EQ(std::make_pair(0, int64_t(0)), pointerOf(4));
        file->Release();
    }
}

TEST_F(SerializedFileWriterTest, RawObjectsScriptTypesAndRefusals)
{
    SerializedFileWriter writer;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.push_back(1);
    data.push_back(2);
    const int16_t script = writer.AddScriptType(LocalSerializedObjectIdentifier{1, int64_t(1) << 33});
    // Path ID 1 << 35 (34359738368) cannot fit in 32 bits, and type ID -3 differs from class ID
    // 114, so the checks can tell the two apart. With a null tree and type trees on by default, a
    // root node alone is stored.
    writer.AddRawObject(int64_t(1) << 35, 114, data, nullptr, script, -3);
    writer.SetTypeHash(-3, Hash128(11, 12), Hash128(13, 14));
    writer.AddExternal("other");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(bytes, 14, kLittleEndian));
    SerializedFile* file = Open(bytes);
    ASSERT_NE(nullptr, file);
    // This reference points into the file's object table, so it must not be used after Release.
    const ObjectEntry& entry = file->GetObjects()[0];
    EXPECT_EQ(int64_t(1) << 35, entry.pathID);
    EXPECT_EQ(-3, entry.typeID);
    EXPECT_EQ(2, entry.byteSize);
    // The first script type added gets index 0, and the object carries that index through the
    // file.
    EXPECT_EQ(0, entry.scriptTypeIndex);
    EXPECT_EQ(int64_t(1) << 33, file->GetScriptTypes()[0].localIdentifierInFile);
    EXPECT_TRUE(SerializedFile::IsScriptTypeID(entry.typeID));
    // The two hashes have different values, so storing them in swapped order would be noticed.
    EXPECT_EQ(Hash128(13, 14), file->GetTypeMap().at(-3).scriptID);
    EXPECT_EQ(Hash128(11, 12), file->GetTypeMap().at(-3).typeHash);
    file->Release();

    // Capturing starts after the successful write, so the log holds messages from the refused
    // writes below.
    LogCapture log;
    EXPECT_FALSE(writer.Write(bytes, 13, kLittleEndian)) << "64-bit path IDs need version 14";
    // 15 and 1 lie just outside the accepted range of 2 to 14, one past each end.
    EXPECT_FALSE(writer.Write(bytes, 15, kLittleEndian));
    EXPECT_FALSE(writer.Write(bytes, 1, kLittleEndian));
    EXPECT_TRUE(log.Contains("version 15"));
}

TEST_F(SerializedFileWriterTest, SampleFilesDumpAlike)
{
    const std::string little = testing::TempDir() + "kavri_sample_little";
    const std::string big = testing::TempDir() + "kavri_sample_big";
    ASSERT_TRUE(WriteSampleSerializedFile(little, 9, false));
    ASSERT_TRUE(WriteSampleSerializedFile(big, 9, true));
    KavriStr littleText, bigText;
    ASSERT_TRUE(DumpSerializedFileAtPath(little, littleText));
    ASSERT_TRUE(DumpSerializedFileAtPath(big, bigText));
    EXPECT_NE(std::string::npos, std::string(littleText.c_str()).find("path 3: class"));
    EXPECT_NE(std::string::npos, std::string(littleText.c_str()).find("\"sharedassets0.assets\""));
    std::string expected(littleText.c_str());
    // Just the first "little" is replaced, so any other difference, such as a file path printed in
    // the dump, would fail the comparison.
    expected.replace(expected.find("little"), 6, "big");
    EXPECT_EQ(expected, std::string(bigText.c_str()));
    // littleText can be reused as the output here because expected already holds its own copy.
    EXPECT_FALSE(DumpSerializedFileAtPath(testing::TempDir() + "kavri_sample_missing", littleText));
}
} // namespace
