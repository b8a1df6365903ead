// Archives from outside: decoded sizes that the stored bytes cannot back, and the order in
// which a reader, its mount, the read thread and the file system go away.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveRedirectFileSystem.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"
#include "Runtime/SerializationTransfer/FileSystem/BlockDecompressor.h"
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

using namespace ArchiveFixture;

namespace
{
// A decoder that never runs: only its presence matters to the size bounds.
class IdleDecompressor : public BlockDecompressor
{
public:
    bool DecompressBlock(const uint8_t*, size_t, uint8_t*, size_t&) override { return false; }
    StreamState CreateStreamState() override { return nullptr; }
    void ReleaseStreamState(StreamState) override {}
    bool DecompressStreamPiece(StreamState, const uint8_t*, size_t&, uint8_t*, size_t&, bool) override { return false; }
};

// Must differ from types 1 and 9 in the test table, which stand for types without a decoder.
const uint32_t kDecodedType = 2;

// Allocates a new decoder on each call and keeps no pointer to it, so the caller has to own the
// result. Null tells the reader that the type has no decoder.
BlockDecompressor* IdleDecompressors(uint32_t type)
{
    return type == kDecodedType ? KAVRI_NEW(IdleDecompressor, kMemFile)() : nullptr;
}

class ArchiveUntrustedDataTest : public FileSystemTest
{
protected:
    void TearDown() override
    {
        // The factory outlives the fixture object, and TearDown also runs after a failed ASSERT,
        // so resetting it here keeps the idle decoder out of later tests.
        SetBlockDecompressorFactory(nullptr);
        FileSystemTest::TearDown();
    }

    std::unique_ptr<ArchiveStorageReader> OpenBytes(const std::string& bytes, const std::string& name)
    {
        Write(At(name), bytes);
        std::unique_ptr<ArchiveStorageReader> reader(new ArchiveStorageReader());
        // The result is dropped because refused archives are expected here; callers look at
        // GetParseResult and GetParseError on the returned reader instead.
        reader->Open(At(name));
        return reader;
    }
};

// One 16-byte block of the given type and flags whose decoded end (and node size) is patched
// to `claimed`.
std::string ArchiveClaiming(uint32_t type, uint32_t flags, uint64_t claimed)
{
    ArchiveOptions options;
    options.compressionType = type;
    options.blockFlags = flags;
    ArchiveLayout layout;
    std::string bytes = WriteArchive({{"big", std::string(16, 'x')}}, options, &layout);
    // Node size and block end get the same value, so the node still fits the decoded data and a
    // refusal comes from the size bound, not from a mismatch between the two.
    PatchU64(bytes, layout.firstNode + 8, claimed);
    // The offsets are 64-bit, so 8 bytes past the block's start offset lies its end offset.
    PatchU64(bytes, layout.firstDecodedOffset + 8, claimed);
    return bytes;
}

TEST_F(ArchiveUntrustedDataTest, DecodedSizesBeyondWhatTheStoredBytesCanProduceAreRefused)
{
    SetBlockDecompressorFactory(&IdleDecompressors);
    struct Case
    {
        const char* name;
        uint32_t type;
        uint32_t flags;
        uint64_t claimed;
        bool accepted;
    };
    // The 64-bit cast matters: shifting a plain int this far would overflow.
    const uint64_t k2G = uint64_t(1) << 31, k4G = uint64_t(1) << 32, k8E = uint64_t(1) << 63;
    // With 16 stored bytes, a type without a decoder may claim 16, and a decoded block up to 16 *
    // 4096 = 65536; 65537 is refused. The large claims probe narrow arithmetic: 4 GiB becomes 0 in
    // 32 bits, and 2^63 turns negative as a signed 64-bit value.
    const Case cases[] = {
        {"a type without a decoder at its stored size", 1, 0, 16, true},
        {"a type without a decoder claiming 2 GiB", 1, 0, k2G, false},
        {"a streamed type without a decoder claiming 4 GiB - 1", 1, kArchiveBlockStreamed, k4G - 1, false},
        {"a type above 4 claiming 2^63", 9, 0, k8E, false},
        {"a decoded block within the expansion bound", kDecodedType, 0, 16 * 4096, true},
        {"a decoded block past the expansion bound", kDecodedType, 0, 16 * 4096 + 1, false},
        {"a streamed decoded block claiming 4 GiB", kDecodedType, kArchiveBlockStreamed, k4G, false},
        {"a decoded block claiming 2^63", kDecodedType, 0, k8E, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(ArchiveClaiming(c.type, c.flags, c.claimed), "claim");
        if (c.accepted)
        {
            EXPECT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();
            continue;
        }
        EXPECT_EQ(ArchiveStorageReader::kParseDamaged, reader->GetParseResult());
        // Matching the text proves that the size bound refused the archive rather than some other
        // damage. The 16 is the payload length set in ArchiveClaiming, so change both together.
        EXPECT_NE(std::string::npos, std::string(reader->GetParseError().c_str()).find("more than its 16 stored bytes"))
            << reader->GetParseError();
    }
}

TEST_F(ArchiveUntrustedDataTest, AStreamWhoseFilesClaimMoreThanItStoresIsRefused)
{
    StreamOptions options;
    options.signature = "KavriWeb";
    StreamLayout layout;
    std::string bytes = WriteStream({{"level0", "0123456789"}}, options, &layout);
    // "level0" and its terminating zero take 7 bytes and the offset 4, so the size is 11 bytes
    // into the record. 0x80000000 is the 2147483648 expected in the message, which a signed 32-bit
    // size would show as negative.
    PatchU32(bytes, layout.firstFileRecord + 7 + 4, 0x80000000u); // "level0", its offset, then its size
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(bytes, "stream");
    EXPECT_EQ(ArchiveStorageReader::kParseDamaged, reader->GetParseResult());
    EXPECT_NE(std::string::npos, std::string(reader->GetParseError().c_str()).find("claims 2147483648 decoded bytes"))
        << reader->GetParseError();
}

TEST_F(ArchiveUntrustedDataTest, AReaderMayOutliveTheFileSystem)
{
    Write(At("kept.archive"), WriteArchive({{"a", "alpha"}}));
    std::unique_ptr<ArchiveStorageReader> reader(new ArchiveStorageReader());
    ASSERT_TRUE(reader->Open(At("kept.archive"))) << reader->GetParseError();

    DestroyFileSystem(); // closes the reader's file while its handler still exists
    char buffer[5];
    // Starts at 1 so that the check for 0 shows that the failed Read wrote the count.
    uint64_t got = 1;
    EXPECT_FALSE(reader->Read(0, 5, buffer, &got));
    EXPECT_EQ(0u, got);
    // Has to come before CreateFileSystem, so that the destructor runs while no file system
    // exists.
    reader.reset();     // touches no handler
    CreateFileSystem(); // for the fixture's tear-down
}

// The read thread keeps archive files open between commands; an unmount must close them, or
// a reader deleted after it is read again through them (and a new archive mounted under the
// same name is never seen).
TEST_F(ArchiveUntrustedDataTest, UnmountingClosesTheReadThreadsFilesOfTheArchive)
{
    CreateAsyncReadManager();
    // Waiting before returning keeps the path, buffer and command alive while the read thread uses
    // them. Contents passed to mount need at least 5 bytes, since a read past the end fails.
    auto readAsync = [](const char* path) {
        std::string buffer(5, '\0');
        AsyncReadCommand command;
        command.filePath = path;
        command.buffer = buffer.data();
        command.size = 5;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        return command.status.load() == kReadDone ? buffer : std::string("<failed>");
    };
    // Both archives are mounted under one name, so the same path leads to different files. The
    // handler gets a raw pointer while the caller owns the reader, so RemoveArchive must come
    // before the reader is deleted.
    auto mount = [this](const std::string& file, const std::string& contents) {
        Write(At(file), WriteArchive({{"a.asset", contents}}));
        std::unique_ptr<ArchiveStorageReader> reader(new ArchiveStorageReader());
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns the reader.
        EXPECT_TRUE(reader->Open(At(file))) << reader->GetParseError();
        reader->SetName("CAB-1/");
        GetArchiveFileSystemHandler().AddArchive(reader.get());
        return reader;
    };

    std::unique_ptr<ArchiveStorageReader> first = mount("first.archive", "first");
    EXPECT_EQ("first", readAsync("archive:/CAB-1/a.asset"));
    GetArchiveFileSystemHandler().RemoveArchive(first.get());
    first.reset();

    std::unique_ptr<ArchiveStorageReader> second = mount("second.archive", "other");
    // A file left open from the first mount would not give "other" here.
    EXPECT_EQ("other", readAsync("archive:/CAB-1/a.asset"));
    GetArchiveFileSystemHandler().RemoveArchive(second.get());
    // The second reader is still alive at this point, so the failure comes from the unmount and
    // not from the reader's deletion.
    EXPECT_EQ("<failed>", readAsync("archive:/CAB-1/a.asset"));

    // The manager goes first, so no read is running when the reader and then the handler are
    // destroyed.
    ReleaseAsyncReadManager();
    second.reset();
    DestroyArchiveFileSystemHandler();
}
} // namespace
