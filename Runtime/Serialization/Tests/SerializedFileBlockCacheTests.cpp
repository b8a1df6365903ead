// The file block cache (FileBlockReader), ranges read through it, serialized files opened from disk
// (also from inside a larger file) and resource images.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/Serialization/SerializedFile/FileBlockReader.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"
#include "Runtime/Serialization/Tests/SerializedFileTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"

using namespace SerializedFileTests;
using KavriTestSupport::LogCapture;

namespace
{
// Runs each test twice: with the asynchronous read manager, and without it (reads on the
// calling thread).
class SerializedFileBlockCacheTest : public FileSystemTest, public testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        EnsureClassesRegistered();
        // A manager that already exists is used as it is. The flag records that this test made its
        // own, so TearDown releases no other.
        if (GetParam() && GetAsyncReadManagerPtr() == nullptr)
        {
            CreateAsyncReadManager();
            m_CreatedManager = true;
        }
    }
    void TearDown() override
    {
        if (m_CreatedManager)
            ReleaseAsyncReadManager();
        FileSystemTest::TearDown();
    }

    // A file of `size` bytes whose byte i is i * 7 mod 251.
    std::string Pattern(const std::string& name, size_t size)
    {
        // 7 and 251 share no factor, so the pattern repeats after 251 bytes and not at a 64-byte
        // block boundary: byte 0 is 0 while byte 64 is 448 mod 251 = 197. A block read from the
        // wrong place therefore shows.
        std::string contents(size, '\0');
        for (size_t i = 0; i < size; ++i)
            contents[i] = char(uint8_t(i * 7 % 251));
        Write(At(name), contents);
        return At(name);
    }

    bool m_CreatedManager = false;
};

TEST_P(SerializedFileBlockCacheTest, BlocksReadWhatExistsAndReadAhead)
{
    // 138 bytes in blocks of 64 make two full blocks and a third with bytes 128 to 137.
    const std::string path = Pattern("blocks.bin", 2 * 64 + 10);
    FileBlockReader reader(KavriStr(path.c_str()), 64);
    EXPECT_EQ(138u, reader.GetTotalLength());

    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    reader.AcquireBlock(0, &start, &end);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(64, end - start);
    EXPECT_EQ(uint8_t(63 * 7 % 251), start[63]);
    // Block 0 sits in slot 1, which leaves slot 0 for the block read ahead.
    EXPECT_EQ(1, reader.GetSlotBlock(0)) << "the next block is read ahead into the other slot";
    EXPECT_EQ(0, reader.GetSlotBlock(1));
    reader.ReleaseBlock(0);

    reader.AcquireBlock(2, &start, &end);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(10, end - start) << "the last block holds only the bytes that exist";
    EXPECT_EQ(uint8_t(137 * 7 % 251), start[9]);
    reader.ReleaseBlock(2);

    // Block 3 would start at byte 192, past the end. Both pointers come back null, and the acquire
    // is still paired with a release.
    reader.AcquireBlock(3, &start, &end);
    EXPECT_EQ(nullptr, start);
    EXPECT_EQ(nullptr, end);
    reader.ReleaseBlock(3);

    // Going back to an earlier block after later ones must still give that block's own bytes.
    reader.AcquireBlock(1, &start, &end);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(uint8_t(64 * 7 % 251), start[0]);
    reader.ReleaseBlock(1);
}

TEST_P(SerializedFileBlockCacheTest, RangesAndDirectReads)
{
    const std::string path = Pattern("copy.bin", 300);
    FileBlockReader reader(KavriStr(path.c_str()), 64);
    uint8_t bytes[200];
    // Bytes 50 to 249 touch four blocks, more than the two slots the cache is seen to use above.
    ASSERT_TRUE(reader.ReadRange(bytes, 50, sizeof(bytes))); // blocks 0 to 3
    for (size_t i = 0; i < sizeof(bytes); ++i)
        ASSERT_EQ(uint8_t((50 + i) * 7 % 251), bytes[i]) << i;
    // 250 + 51 is one byte past the 300 of the file and fails as a whole; 250 + 50 ends exactly at
    // the end and succeeds.
    EXPECT_FALSE(reader.ReadRange(bytes, 250, 51));
    EXPECT_TRUE(reader.ReadRange(bytes, 250, 50));
    ASSERT_TRUE(reader.ReadRange(bytes, 10, 100)); // two blocks: through the cache
    EXPECT_EQ(uint8_t(109 * 7 % 251), bytes[99]);

    // A file cut short after it was measured: ranges over the lost part fail, read directly
    // or through the cache, rather than passing off unread bytes.
    {
        FileBlockReader shortened(KavriStr(path.c_str()), 64);
        // The reader measured 300 bytes before the cut to 100. The range from 50 spans four
        // blocks, the one from 130 spans blocks 2 and 3, and both need lost bytes. The range from
        // 0 to 59 lies in what is left.
        ASSERT_EQ(0, truncate(path.c_str(), 100));
        EXPECT_FALSE(shortened.ReadRange(bytes, 50, 200));
        EXPECT_FALSE(shortened.ReadRange(bytes, 130, 100));
        EXPECT_TRUE(shortened.ReadRange(bytes, 0, 60));
    }
    // Puts the 300 bytes back before the first reader is used again.
    Pattern("copy.bin", 300);

    LogCapture log;
    reader.ReadBypassingCache(bytes, 100, 100);
    EXPECT_EQ(uint8_t(199 * 7 % 251), bytes[99]);
    EXPECT_EQ("", log.GetText());
    // Ten of the twenty bytes exist. The read before left file byte 110, which is 17, in
    // bytes[10], so the zero found there below must have been written by this call.
    reader.ReadBypassingCache(bytes, 290, 20);
    EXPECT_TRUE(log.Contains("m_FileSize - position < size"));
    EXPECT_EQ(uint8_t(299 * 7 % 251), bytes[9]);
    EXPECT_EQ(0, bytes[10]) << "bytes past the end read as zeros";
}

TEST_P(SerializedFileBlockCacheTest, SerializedFilesOpenFromDiskAndFromInsideOtherFiles)
{
    Fixture f;
    f.version = 14;
    f.types = {{ClassID(TextAsset), NamedAssetTree("TextAsset")}};
    // Objects large enough to span several blocks.
    const std::string longName(20000, 'x');
    f.objects.push_back({1, ClassID(TextAsset), int16_t(ClassID(TextAsset)), -1, StringData("ab", false)});
    f.objects.push_back({2, ClassID(TextAsset), int16_t(ClassID(TextAsset)), -1, StringData(longName, false)});
    const Bytes file = BuildFile(f);

    // Inside the container the file begins at byte 100 and has foreign bytes on both sides, so an
    // offset counted from the container's start, or a length taken from its size, would give wrong
    // data.
    std::string container(100, 'J');
    container.append(file.begin(), file.end());
    container.append(50, 'J');
    Write(At("container.bin"), container);
    Write(At("level0"), std::string(file.begin(), file.end()));

    for (size_t start : {size_t(0), size_t(100)})
    {
        SCOPED_TRACE(start);
        SerializedFile* serialized = KAVRI_NEW(SerializedFile, kMemSerialization)();
        const std::string path = start == 0 ? At("level0") : At("container.bin");
        ASSERT_TRUE(serialized->Init(KavriStr(path.c_str()), ResourceImageGroup(), kSerializedFileBlockSize, 0,
                                     kNoTransferInstructionFlags, start,
                                     start == 0 ? SerializedFile::kWholeFile : file.size()));
        NamedObject* object = static_cast<NamedObject*>(Object::Produce(ClassID(TextAsset)));
        // Both reads go into the same object, the later one from an earlier place in the file, so
        // "ab" must fully replace the long name.
        serialized->ReadObject(2, kCreationDefault, true, nullptr, nullptr, *object);
        EXPECT_EQ(longName, std::string(object->GetName()));
        serialized->ReadObject(1, kCreationDefault, true, nullptr, nullptr, *object);
        EXPECT_EQ("ab", std::string(object->GetName()));
        DestroySingleObject(object);
        serialized->Release();
    }

    // A missing file and a file cut short are refused.
    for (const std::string& path : {At("missing"), At("short")})
    {
        // The 20 header bytes survive the cut, but the file size they state no longer holds. The
        // missing path is not written at all.
        Write(At("short"), std::string(file.begin(), file.begin() + 100));
        SerializedFile* serialized = KAVRI_NEW(SerializedFile, kMemSerialization)();
        LogCapture log;
        EXPECT_FALSE(serialized->Init(KavriStr(path.c_str()), ResourceImageGroup(), kSerializedFileBlockSize, 0,
                                      kNoTransferInstructionFlags));
        serialized->Release();
    }
}

TEST_P(SerializedFileBlockCacheTest, ResourceImagesReadWholeOrKeepOnlyTheirPath)
{
    Write(At("level0.resS"), "streamed bytes");
    Write(At("level0.resG"), "whole");
    // With false the bytes are read into memory at once, and the address is a multiple of 16. With
    // true the image stays unloaded even though its file exists, and just the path is kept. A
    // missing file leaves the image unloaded with size 0.
    ResourceImage whole(At("level0.resG"), false);
    ASSERT_TRUE(whole.IsLoaded());
    EXPECT_EQ(5u, whole.GetSize());
    EXPECT_EQ(0, memcmp(whole.GetData(), "whole", 5));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(whole.GetData()) % 16);

    ResourceImage streamed(At("level0.resS"), true);
    EXPECT_FALSE(streamed.IsLoaded());
    EXPECT_EQ(At("level0.resS"), std::string(streamed.GetPath().c_str()));

    ResourceImage missing(At("level0.res"), false);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(0u, missing.GetSize());
}

INSTANTIATE_TEST_SUITE_P(ReadThreads, SerializedFileBlockCacheTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AsyncReadManager" : "CallingThread";
                         });
} // namespace
