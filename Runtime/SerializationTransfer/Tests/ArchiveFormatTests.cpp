/*
 * Tests how ArchiveStorageReader parses container files and serves reads from their blocks. The
 * fixture writes bytes made by ArchiveFixtureWriter to a file, opens a reader on it and compares
 * nodes, block tables and data with what went in. Damaged files come from a valid one with a
 * single field patched or its end cut off. For compressed blocks a small run-length codec is
 * installed through SetBlockDecompressorFactory, which is global, so it must be set before the
 * reads that need it and is taken out in TearDown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"
#include "Runtime/SerializationTransfer/FileSystem/BlockDecompressor.h"
#include "Runtime/SerializationTransfer/FileSystem/MemoryFileSystem.h"
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"
#include "Runtime/SerializationTransfer/Tests/FileSystemTestSupport.h"

using namespace ArchiveFixture;

namespace
{
// --- A run-length codec in the decoder slot of compression type 2 ---
// Stored bytes are (count 1-255, byte) pairs.

const uint32_t kRunLengthType = 2;

// Joins equal neighbours into one pair: "aaab" becomes (3, 'a')(1, 'b'). The count has to fit one
// byte, so 300 equal bytes become runs of 255 and 45. Empty input gives empty output.
std::string EncodeRunLength(const std::string& decoded)
{
    std::string stored;
    for (size_t i = 0; i < decoded.size();)
    {
        size_t run = 1;
        while (i + run < decoded.size() && decoded[i + run] == decoded[i] && run < 255)
            ++run;
        stored += static_cast<char>(run);
        stored += decoded[i];
        i += run;
    }
    return stored;
}

// The stored bytes of a block that lost its last run.
std::string EncodeRunLengthWithoutLastRun(const std::string& decoded)
{
    std::string stored = EncodeRunLength(decoded);
    // One run is two stored bytes. The input must not be empty, or the subtraction would wrap
    // around.
    stored.resize(stored.size() - 2);
    return stored;
}

// Counts the calls of DecompressBlock so that a test can tell a cached block from one decoded
// again. It is atomic because the threaded test decodes from several threads.
std::atomic<int> s_WholeBlockDecodes{0};

// Decodes whole blocks and streamed pieces with the same loop; a whole block is one piece with a
// state that lives for just that call.
class RunLengthDecompressor : public BlockDecompressor
{
public:
    // Carries what a piece can leave unfinished, since input may end between a count and its byte,
    // and output may fill up in the middle of a run.
    struct State
    {
        int pendingCount = 0; // bytes of the current run not yet produced
        uint8_t pendingByte = 0;
        int heldCount = -1; // a count whose byte has not arrived yet
    };

    bool DecompressBlock(const uint8_t* stored, size_t storedSize, uint8_t* decoded, size_t& decodedSize) override
    {
        ++s_WholeBlockDecodes;
        State state;
        // The piece decoder takes its sizes as in-out values, so it works on a copy of the stored
        // size here, while decodedSize goes back to the caller as the number of bytes produced.
        size_t consumed = storedSize;
        // A run still pending means the block holds more than the caller has room for, which
        // counts as failure. Too little data is not a failure here: it returns true with a smaller
        // decodedSize, which the caller has to compare.
        return DecompressStreamPiece(&state, stored, consumed, decoded, decodedSize, true) && state.pendingCount == 0;
    }
    // The state is handed out as an opaque pointer, so ReleaseStreamState has to cast it back to
    // State before deleting it, with the same memory label it was created with.
    StreamState CreateStreamState() override { return KAVRI_NEW(State, kMemFile)(); }
    void ReleaseStreamState(StreamState state) override { KAVRI_DELETE(static_cast<State*>(state), kMemFile); }
    // On entry the sizes give the available input and the room for output, on return the bytes
    // consumed and produced. The last parameter is unused because the pairs have no end marker.
    bool DecompressStreamPiece(StreamState opaque, const uint8_t* stored, size_t& storedSize, uint8_t* decoded,
                               size_t& decodedSize, bool) override
    {
        State& state = *static_cast<State*>(opaque);
        size_t in = 0, out = 0;
        for (;;)
        {
            // Output pending from an earlier call or pair is written before more input is taken,
            // which keeps the bytes in order.
            while (state.pendingCount > 0 && out < decodedSize)
            {
                decoded[out++] = state.pendingByte;
                --state.pendingCount;
            }
            // Stops when the output is full within a run or the input is used up. If the output
            // fills exactly at the end of a run, the next pair is still taken in and waits in the
            // state.
            if (state.pendingCount > 0 || in == storedSize)
                break;
            // Count and byte are read in separate turns, so they may arrive in different pieces.
            // With the pair (3, 'a') split, the first call leaves heldCount at 3, and the next
            // call reads 'a' and produces "aaa".
            if (state.heldCount < 0)
                state.heldCount = stored[in++];
            else
            {
                state.pendingCount = state.heldCount;
                state.pendingByte = stored[in++];
                state.heldCount = -1;
            }
        }
        storedSize = in;
        decodedSize = out;
        return true;
    }
};

// Returns null for the other types, which lets the tests check how the reader treats blocks it has
// no decoder for.
BlockDecompressor* TestDecompressors(uint32_t type)
{
    return type == kRunLengthType ? KAVRI_NEW(RunLengthDecompressor, kMemFile)() : nullptr;
}

// Bytes that differ from position to position, with runs for the codec to shorten.
std::string Pattern(size_t size, int seed)
{
    std::string text(size, '\0');
    // The value changes every 7 bytes: seed 2 gives seven bytes of 2, then seven of 33. It repeats
    // after 7 * 256 = 1792 bytes, because 31 is odd and so runs through all 256 values.
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>(((i / 7) * 31 + seed) & 0xff);
    return text;
}

class ArchiveFormatTest : public FileSystemTest
{
protected:
    void TearDown() override
    {
        // The factory outlives the test, so without the reset the next test would start with this
        // codec installed.
        SetBlockDecompressorFactory(nullptr);
        FileSystemTest::TearDown();
    }

    // Writes the bytes to a local file and opens a reader on it (parsed or not).
    std::unique_ptr<ArchiveStorageReader> OpenBytes(const std::string& bytes, const std::string& name = "test.archive")
    {
        // Reusing a name overwrites the earlier file, so tests that keep several readers open at
        // once have to pass different ones.
        Write(At(name), bytes);
        std::unique_ptr<ArchiveStorageReader> reader(new ArchiveStorageReader());
        // The result of Open is not checked here, because the tests with damaged files need the
        // reader back to look at its parse result and error.
        reader->Open(At(name));
        return reader;
    }

    // A failed read gives an empty string whatever the count says, so a caller that must tell
    // failure from an empty result passes ok.
    static std::string ReadAll(ArchiveStorageReader& reader, uint64_t position, uint64_t size, bool* ok = nullptr)
    {
        std::string bytes(size, '\0');
        uint64_t got = 0;
        const bool read = reader.Read(position, size, bytes.data(), &got);
        if (ok != nullptr)
            *ok = read;
        bytes.resize(read ? got : 0);
        return bytes;
    }
};

// --- Parsing the three forms ---

TEST_F(ArchiveFormatTest, AStreamOfVersion3BecomesNodesOverOneStoredBlock)
{
    StreamOptions options;
    // The directory of these two files takes 24 bytes, so 100 leaves a gap. The data offset then
    // has to come from the first file's record, not from the end of the directory.
    options.firstFileOffset = 100;
    StreamLayout layout;
    const std::string bytes = WriteStream({{"a", std::string(10, 'a')}, {"b", Pattern(20, 1)}}, options, &layout);
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(bytes);
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    EXPECT_EQ("KavriRaw", reader->GetSignature());
    EXPECT_EQ(3u, reader->GetFormatVersion());
    EXPECT_EQ("5.x.x", reader->GetVersionText());
    EXPECT_EQ("fixture", reader->GetRevisionText());
    EXPECT_EQ(0x01020304u, reader->GetDownloadHeaderValue());
    EXPECT_EQ(layout.headerSize, reader->GetHeaderSize());
    EXPECT_EQ(layout.headerSize + 100, reader->GetDataOffset());

    ASSERT_EQ(2u, reader->GetNodes().size());
    EXPECT_EQ("a", reader->GetNodes()[0].path);
    // The records store 100 and 110, counted from the header size; the nodes count from the first
    // file's data and so start at 0 and 10.
    EXPECT_EQ(0u, reader->GetNodes()[0].offset);
    EXPECT_EQ(10u, reader->GetNodes()[0].size);
    EXPECT_EQ("b", reader->GetNodes()[1].path);
    EXPECT_EQ(10u, reader->GetNodes()[1].offset);
    EXPECT_EQ(20u, reader->GetNodes()[1].size);

    // A single block has two entries in each table. The second one closes it: its offsets are the
    // end of the data, 10 + 20 = 30.
    ASSERT_EQ(1u, reader->GetBlockCount());
    EXPECT_EQ(0u, reader->GetDecodedOffsets()[0]);
    EXPECT_EQ(30u, reader->GetDecodedOffsets()[1]);
    EXPECT_EQ(kArchiveCompressionNone, reader->GetBlocks()[0].compressionType);
    EXPECT_EQ(kArchiveBlockStreamed, reader->GetBlocks()[0].flags);
    EXPECT_EQ(30u, reader->GetBlocks()[1].storedOffset);
    EXPECT_EQ(0x80000000u, reader->GetBlocks()[1].flags);

    EXPECT_EQ(std::string(10, 'a') + Pattern(20, 1), ReadAll(*reader, 0, 30));
    EXPECT_EQ(0u, reader->GetCacheEntryCount()); // stored data goes straight from the file
}

TEST_F(ArchiveFormatTest, VersionFourKeepsTheHashAndACompressedStreamNeedsADecoder)
{
    StreamOptions options;
    options.signature = "KavriWeb";
    options.formatVersion = 4;
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteStream({{"level0", "0123456789"}}, options));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();
    // These values are the ones the fixture writer puts into headers from version 4 on.
    EXPECT_EQ(0xA0, reader->GetHash()[0]);
    EXPECT_EQ(0xAF, reader->GetHash()[15]);
    EXPECT_EQ(0xC0FFEE01u, reader->GetCRC());
    // The signature alone decides this; the writer stored the bytes as they are.
    EXPECT_EQ(kArchiveCompressionLZMA, reader->GetBlocks()[0].compressionType);

    // The file layer decodes nothing: every read of the compressed block fails.
    bool ok = true;
    EXPECT_EQ("", ReadAll(*reader, 0, 4, &ok));
    EXPECT_FALSE(ok);
}

TEST_F(ArchiveFormatTest, AnArchiveReadsItsHeaderFromTheBaseAndItsDataFromAPlainPosition)
{
    ArchiveOptions options;
    options.base = 64;
    options.blockSize = 8;
    ArchiveLayout layout;
    // 21 + 13 = 34 bytes give four blocks of 8 and one of 2, and the border between the nodes
    // falls inside the third block.
    const std::string first = Pattern(21, 2), second = Pattern(13, 3);
    const std::string bytes = WriteArchive({{"CAB-1/first", first}, {"CAB-1/second", second}}, options, &layout);
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(bytes);
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    EXPECT_EQ("KavriArchive", reader->GetSignature());
    EXPECT_EQ(5u, reader->GetFormatVersion());
    EXPECT_EQ(64u, reader->GetBase());
    // The header size is relative to the base, so the base is taken off the directory's plain
    // position.
    EXPECT_EQ(layout.directory - 64, reader->GetHeaderSize());
    EXPECT_EQ(layout.data, reader->GetDataOffset()); // not counted from the base
    EXPECT_EQ(5u, reader->GetBlockCount());          // 34 bytes in blocks of 8
    EXPECT_EQ(34u, reader->GetDecodedSize());

    // Reads inside one block, across blocks and of whole nodes.
    EXPECT_EQ(first + second, ReadAll(*reader, 0, 34));
    EXPECT_EQ(first.substr(3, 4), ReadAll(*reader, 3, 4));
    // Bytes 6 to 25 touch the first four blocks and cross from the first node into the second at
    // 21.
    EXPECT_EQ((first + second).substr(6, 20), ReadAll(*reader, 6, 20));
    // The second node starts at 21, in the middle of the block that covers 16 to 23.
    EXPECT_EQ(second, ReadAll(*reader, reader->GetNodes()[1].offset, reader->GetNodes()[1].size));
}

TEST_F(ArchiveFormatTest, ReadsAtAndPastTheEndOfTheData)
{
    const std::string data = Pattern(40, 4);
    ArchiveOptions options;
    // The 40 bytes fall into blocks starting at 0, 16 and 32. The read of 20 at 30 therefore joins
    // the last 2 bytes of the second block with the 8 of the third.
    options.blockSize = 16;
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteArchive({{"data", data}}, options));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    struct Case
    {
        uint64_t position, size;
        bool succeeds;
        uint64_t bytes;
    };
    // In the last row, position plus size wraps around to 0, so a bounds check on the plain sum
    // would let it pass.
    const Case cases[] = {
        {39, 1, true, 1},   // the last byte
        {39, 100, true, 1}, // cut at the end
        {30, 20, true, 10}, // cut at the end, from inside the last block
        {0, 40, true, 40},
        {16, 0, true, 0},  // nothing asked for
        {40, 1, false, 0}, // at the end
        {41, 1, false, 0}, // past it
        {~uint64_t(0), 1, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "position " << c.position << " size " << c.size);
        // The buffer is smaller than the 100 bytes one case asks for, which works because the read
        // must be cut to the single byte left.
        std::string buffer(64, '#');
        // Starts at a wrong value so that a failed read has to report 0.
        uint64_t got = 77;
        EXPECT_EQ(c.succeeds, reader->Read(c.position, c.size, buffer.data(), &got));
        EXPECT_EQ(c.bytes, got);
        if (c.succeeds)
        {
            EXPECT_EQ(data.substr(c.position, c.bytes), buffer.substr(0, c.bytes));
        }
        EXPECT_EQ(std::string(64 - c.bytes, '#'), buffer.substr(c.bytes)); // nothing else touched
    }
}

TEST_F(ArchiveFormatTest, AnArchiveWithoutBlocksParsesButCannotBeRead)
{
    ArchiveOptions options;
    // Both block tables are left out along with the blocks, so there is not even a closing entry
    // to take the decoded size from.
    options.withoutBlocks = true;
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteArchive({{"empty", ""}}, options));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();
    EXPECT_EQ(0u, reader->GetBlockCount());
    EXPECT_EQ(1u, reader->GetNodes().size());
    char byte;
    // The count pointer may be null.
    EXPECT_FALSE(reader->Read(0, 1, &byte, nullptr));
}

TEST_F(ArchiveFormatTest, AContainerInMemoryFilesReadsLikeOneOnDisk)
{
    GetFileSystem().MountMemoryFileSystem();
    const std::string bytes = WriteArchive({{"inside", "held in memory"}});
    ASSERT_TRUE(WriteThroughFileSystem("mem:/streams/one.archive", bytes));
    // The reader is a local object, so it closes its file before TearDown takes the file system
    // apart.
    ArchiveStorageReader reader;
    ASSERT_TRUE(reader.Open("mem:/streams/one.archive")) << reader.GetParseError();
    EXPECT_EQ("held in memory", ReadAll(reader, 0, 14));
}

TEST_F(ArchiveFormatTest, ListingNodesFollowsThePrefixAndTheListingFlags)
{
    // "b/late" is kept apart from the other "b/" nodes by "c/three", which shows that the listing
    // follows the order in the file and ends at the first node after a run of matches.
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(
        WriteArchive({{"a/one", "1"}, {"b/.hidden", "2"}, {"b/two", "3"}, {"c/three", "4"}, {"b/late", "5"}}));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    // Expects success even when nothing matches: the prefix "d/" gives true with an empty listing.
    // A null listing, below, is the case that returns false.
    auto list = [&](const char* prefix, uint32_t flags) {
        FileEntryInfoList listing;
        EXPECT_TRUE(reader->ListNodes(prefix, &listing, flags));
        std::string paths;
        for (const FileEntryInfo& info : listing)
        {
            EXPECT_EQ(0, info.isDirectory);
            paths += std::string(info.path) + ";";
        }
        return paths;
    };
    EXPECT_EQ("a/one;b/.hidden;b/two;c/three;b/late;", list("", 0));
    EXPECT_EQ("b/.hidden;b/two;", list("b/", 0)); // stops after the run of matches
    EXPECT_EQ("b/two;", list("b/", kSkipDotNames));
    EXPECT_EQ("", list("d/", 0));
    EXPECT_FALSE(reader->ListNodes("", nullptr, 0));
}

// --- Damaged and foreign files ---

struct Corruption
{
    // One row of the table of refused files: how to build the bytes, which result the parser must
    // report and part of the message that names the reason. The bytes are built when the row's
    // turn comes, not when the table is set up.
    const char* name;
    std::function<std::string()> make;
    int result;
    const char* message; // a fragment of the parse error
};

std::string ValidArchive(ArchiveLayout& layout)
{
    ArchiveOptions options;
    // 20 + 12 bytes in blocks of 8 give four uncompressed blocks, so the decoded and stored
    // offsets are both 0, 8, 16, 24 and 32. The patches in the table below are chosen against
    // these numbers.
    options.blockSize = 8;
    return WriteArchive({{"one", Pattern(20, 5)}, {"two", Pattern(12, 6)}}, options, &layout);
}

std::string ValidStream(StreamLayout& layout)
{
    return WriteStream({{"one", Pattern(20, 5)}, {"two", Pattern(12, 6)}}, StreamOptions(), &layout);
}

// Builds the valid archive anew for each call, then lets the callback change it. The layout
// describes the undamaged bytes, so positions behind a cut no longer exist.
std::string Archive(const std::function<void(std::string&, const ArchiveLayout&)>& damage)
{
    ArchiveLayout layout;
    std::string bytes = ValidArchive(layout);
    damage(bytes, layout);
    return bytes;
}

std::string Stream(const std::function<void(std::string&, const StreamLayout&)>& damage)
{
    StreamLayout layout;
    std::string bytes = ValidStream(layout);
    damage(bytes, layout);
    return bytes;
}

// The two outcomes are kept apart: files with a foreign signature or format version are not
// archives, while files that begin as ours but do not hold together are damaged.
const int kNotAnArchive = ArchiveStorageReader::kParseNotAnArchive;
const int kDamaged = ArchiveStorageReader::kParseDamaged;

TEST_F(ArchiveFormatTest, DamagedAndForeignFilesAreRefusedWithAReason)
{
    // Positions written as plain numbers follow from the format. The base field sits at 13, behind
    // the signature and its zero. A node with a three-letter name takes 8 + 8 + 4 + 4 = 24 bytes,
    // so cutting at 45 leaves the first node whole and ends inside the second.
    const Corruption corruptions[] = {
        {"empty file", [] { return std::string(); }, kNotAnArchive, "empty"},
        {"other signature",
         [] { return Archive([](std::string& b, const ArchiveLayout&) { b.replace(0, 5, "Zippy"); }); }, kNotAnArchive,
         "signature"},
        {"signature that only begins with ours",
         [] {
             // The signature has to match up to its terminator, not just in its first letters.
             return WriteStream({{"a", "x"}}, StreamOptions{"KavriWebExtended", 3, 0});
         },
         kNotAnArchive, "signature"},
        {"binary without a terminator", [] { return std::string(4096, '\x7f'); }, kNotAnArchive, "signature"},
        {"file ending inside the signature", [] { return std::string("KavriArch"); }, kDamaged, "signature"},
        {"format version 6",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { PatchU32(b, l.formatVersion, 6); }); },
         kNotAnArchive, "format version 6"},
        {"truncated header",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { b.resize(l.formatVersion + 6); }); },
         kDamaged, "truncated header"},
        {"base past the end",
         [] { return Archive([](std::string& b, const ArchiveLayout&) { PatchU64(b, 13, 1u << 20); }); }, kDamaged,
         "base"},
        {"header size past the end",
         [] {
             // Added to the base of 64, this points far beyond the end of the file.
             return Archive([](std::string& b, const ArchiveLayout& l) { PatchU32(b, l.headerSizeField, 0x7fffffff); });
         },
         kDamaged, "directory"},
        {"node count larger than the file",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { PatchU32(b, l.nodeCount, 0xffffffff); }); },
         kDamaged, "node count"},
        {"truncated directory",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { b.resize(l.firstNode + 45); }); }, kDamaged,
         "ends inside node 1"},
        {"block count larger than the file",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { PatchU32(b, l.blockCount, 0x10000000); }); },
         kDamaged, "block count"},
        {"node offset past the end",
         [] { return Archive([](std::string& b, const ArchiveLayout& l) { PatchU64(b, l.firstNode, 100); }); },
         kDamaged, "node 0 (\"one\") lies past the end of the data"},
        {"node size that wraps around",
         [] {
             // The size field follows the 8-byte offset field. All bits set is the largest 64-bit
             // value, so adding it to any offset other than 0 would wrap around.
             return Archive([](std::string& b, const ArchiveLayout& l) { PatchU64(b, l.firstNode + 8, ~uint64_t(0)); });
         },
         kDamaged, "past the end of the data"},
        {"decoded offsets going backwards",
         [] {
             // Changes the third decoded offset from 16 to 2, which is below the 8 before it.
             return Archive([](std::string& b, const ArchiveLayout& l) { PatchU64(b, l.firstDecodedOffset + 16, 2); });
         },
         kDamaged, "decoded offsets go backwards"},
        {"stored offsets going backwards",
         [] {
             // Records take 16 bytes, so this raises the second block's stored offset from 8 to
             // 0x7fff, above the 16 that follows.
             return Archive(
                 [](std::string& b, const ArchiveLayout& l) { PatchU64(b, l.firstBlockRecord + 16, 0x7fff); });
         },
         kDamaged, "stored offsets go backwards"},
        {"stored block shorter than it decodes",
         [] {
             // The offsets become 0, 12, 16 and still rise, so the order check passes. The first
             // block now decodes to 12 bytes but has 8 stored, which an uncompressed block cannot
             // satisfy.
             return Archive([](std::string& b, const ArchiveLayout& l) { PatchU64(b, l.firstDecodedOffset + 8, 12); });
         },
         kDamaged, "stored block 0"},
        {"truncated data", [] { return Archive([](std::string& b, const ArchiveLayout&) { b.resize(b.size() - 1); }); },
         kDamaged, "truncated data"},
        {"data offset past the end",
         [] {
             // The 32 stored bytes behind this offset end beyond the 32-bit range; a sum kept in
             // 32 bits would wrap to 0x10 and look valid.
             return Archive([](std::string& b, const ArchiveLayout& l) { PatchU32(b, l.dataOffsetField, 0xfffffff0); });
         },
         kDamaged, "truncated data"},
        {"stream without levels",
         [] { return Stream([](std::string& b, const StreamLayout& l) { PatchU32(b, l.levelCount, 0); }); }, kDamaged,
         "no levels"},
        {"stream with a level count larger than the file",
         [] { return Stream([](std::string& b, const StreamLayout& l) { PatchU32(b, l.levelCount, 0x40000000); }); },
         kDamaged, "level count"},
        {"stream without files",
         [] { return Stream([](std::string& b, const StreamLayout& l) { PatchU32(b, l.fileCount, 0); }); }, kDamaged,
         "no files"},
        {"stream with a file count larger than the file",
         [] { return Stream([](std::string& b, const StreamLayout& l) { PatchU32(b, l.fileCount, 0x20000000); }); },
         kDamaged, "file count"},
        {"stream file before the first",
         [] {
             return Stream([](std::string& b, const StreamLayout& l) {
                 // Skips "one" with its zero, its offset and its size, then "two" with its zero,
                 // four bytes each.
                 PatchU32(b, l.firstFileRecord + 4 + 4 + 4 + 4, 0); // "two"'s offset
             });
         },
         kDamaged, "starts before the first file"},
        {"stream whose stored data ends before it begins",
         [] { return Stream([](std::string& b, const StreamLayout& l) { PatchU32(b, l.lastLevelEnd, 1); }); }, kDamaged,
         "ends (1) before"},
        {"stream whose stored data is shorter than its files",
         [] {
             return Stream([](std::string& b, const StreamLayout& l) {
                 // The level then ends 10 bytes after the first file's start, while the files need
                 // 32.
                 PatchU32(b, l.lastLevelEnd, static_cast<uint32_t>(l.data - l.headerSize + 10));
             });
         },
         kDamaged, "stored block 0"},
        {"truncated stream", [] { return Stream([](std::string& b, const StreamLayout&) { b.resize(b.size() - 5); }); },
         kDamaged, "truncated data"},
    };
    for (const Corruption& corruption : corruptions)
    {
        SCOPED_TRACE(corruption.name);
        // The reader is gone at the end of each turn, before the next turn writes the same file
        // again.
        std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(corruption.make());
        EXPECT_EQ(corruption.result, reader->GetParseResult());
        EXPECT_NE(std::string::npos, std::string(reader->GetParseError().c_str()).find(corruption.message))
            << reader->GetParseError();
    }

    // The undamaged originals parse.
    ArchiveLayout archiveLayout;
    StreamLayout streamLayout;
    // Shows that the refusals above come from the damage and not from the files it was applied to.
    EXPECT_EQ(ArchiveStorageReader::kParseSucceeded, OpenBytes(ValidArchive(archiveLayout))->GetParseResult());
    EXPECT_EQ(ArchiveStorageReader::kParseSucceeded, OpenBytes(ValidStream(streamLayout))->GetParseResult());
}

TEST_F(ArchiveFormatTest, AMissingFileIsNotOpened)
{
    ArchiveStorageReader reader;
    EXPECT_FALSE(reader.Open(At("missing.archive")));
    // The reason is reported through the same error text as parse errors, although nothing was
    // parsed.
    EXPECT_NE(std::string::npos, std::string(reader.GetParseError().c_str()).find("could not open"));
}

// --- Blocks that need a decoder ---

TEST_F(ArchiveFormatTest, CompressedBlocksAreDecodedOnceIntoTheCache)
{
    SetBlockDecompressorFactory(&TestDecompressors);
    const std::string data = Pattern(3000, 7);
    ArchiveOptions options;
    // 3000 bytes make blocks of 1024, 1024 and 952, hence the three decodes and three cache
    // entries.
    options.blockSize = 1024;
    options.compressionType = kRunLengthType;
    options.encode = &EncodeRunLength;
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteArchive({{"packed", data}}, options));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    // The counter is shared by the whole program run, so it is cleared before it is compared.
    s_WholeBlockDecodes = 0;
    EXPECT_EQ(data, ReadAll(*reader, 0, data.size()));
    EXPECT_EQ(3, s_WholeBlockDecodes.load());
    // Bytes 1000 to 1099 cross the border at 1024, so two blocks are needed and both must come
    // from the cache.
    EXPECT_EQ(data.substr(1000, 100), ReadAll(*reader, 1000, 100)); // from blocks already decoded
    EXPECT_EQ(3, s_WholeBlockDecodes.load());
    EXPECT_EQ(3u, reader->GetCacheEntryCount());
}

TEST_F(ArchiveFormatTest, StreamedBlocksDecodeInWindowsFrontToBack)
{
    SetBlockDecompressorFactory(&TestDecompressors);
    // No block size is set, so all 200000 bytes form one streamed block.
    const std::string data = Pattern(200000, 8);
    ArchiveOptions options;
    options.compressionType = kRunLengthType;
    options.blockFlags = kArchiveBlockStreamed;
    options.encode = &EncodeRunLength;
    std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteArchive({{"music", data}}, options));
    ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();

    // A reader walking the block keeps its one entry, across window ends.
    std::string walked;
    // Twenty reads, each starting where the last one ended, so decoding can continue from the kept
    // stream state.
    for (uint64_t at = 0; at < data.size(); at += 10000)
        walked += ReadAll(*reader, at, 10000);
    EXPECT_EQ(data, walked);
    EXPECT_EQ(1u, reader->GetCacheEntryCount());

    // Going back needs a decode from the start, in an entry of its own (the first one was used
    // just now and is not reused yet).
    EXPECT_EQ(data.substr(70000, 70000), ReadAll(*reader, 70000, 70000));
    EXPECT_EQ(2u, reader->GetCacheEntryCount());
}

TEST_F(ArchiveFormatTest, BlocksThatCannotBeDecodedFailTheirReads)
{
    SetBlockDecompressorFactory(&TestDecompressors);
    const std::string data = Pattern(100, 9);
    struct Case
    {
        const char* name;
        uint32_t compressionType;
        uint32_t flags;
        BlockEncoder encode;
        bool readable;
    };
    // The fourth argument of each row decides the stored bytes. Type 3 has no decoder here, yet
    // its whole block is readable since 100 bytes are stored for 100 decoded; streamed, the same
    // bytes are refused. Losing the last run leaves 98 of 100 bytes, because the pattern ends with
    // a run of 2.
    const Case cases[] = {
        {"decoded whole", kRunLengthType, 0, &EncodeRunLength, true},
        {"streamed", kRunLengthType, kArchiveBlockStreamed, &EncodeRunLength, true},
        {"a type without a decoder, stored and decoded sizes equal", 3, 0, nullptr, true},
        {"a streamed block of a type without a decoder", 3, kArchiveBlockStreamed, nullptr, false},
        {"a compression type above 4", 7, 0, nullptr, false},
        {"decoded whole, stored data losing its last run", kRunLengthType, 0, &EncodeRunLengthWithoutLastRun, false},
        {"streamed, stored data losing its last run", kRunLengthType, kArchiveBlockStreamed,
         &EncodeRunLengthWithoutLastRun, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArchiveOptions options;
        options.compressionType = c.compressionType;
        options.blockFlags = c.flags;
        options.encode = c.encode;
        std::unique_ptr<ArchiveStorageReader> reader = OpenBytes(WriteArchive({{"n", data}}, options));
        // Each file parses, including the unreadable ones: these problems show when a block is
        // decoded, not when the header is read.
        ASSERT_EQ(ArchiveStorageReader::kParseSucceeded, reader->GetParseResult()) << reader->GetParseError();
        std::string buffer(100, '#');
        // Must become 0 when the read fails.
        uint64_t got = 1;
        EXPECT_EQ(c.readable, reader->Read(0, 100, buffer.data(), &got));
        EXPECT_EQ(c.readable ? 100u : 0u, got);
        if (c.readable)
        {
            EXPECT_EQ(data, buffer);
        }
        // A second try gives the same answer (a failed decode leaves no half-filled entry).
        EXPECT_EQ(c.readable, reader->Read(50, 50, buffer.data(), &got));
    }
}

TEST_F(ArchiveFormatTest, ManyThreadsReadOneReaderAtOnce)
{
    SetBlockDecompressorFactory(&TestDecompressors);
    const std::string packed = Pattern(40000, 10), streamed = Pattern(30000, 11), plain = Pattern(20000, 12);
    // Three archives' worth of block kinds in one reader is not possible (one encoding per
    // archive), so each thread reads all three readers.
    auto make = [&](const std::string& name, const std::string& data, uint32_t type, uint32_t flags,
                    BlockEncoder encode) {
        ArchiveOptions options;
        options.blockSize = 4096;
        options.compressionType = type;
        options.blockFlags = flags;
        options.encode = encode;
        // The three readers are open together, so each needs a file name of its own.
        return OpenBytes(WriteArchive({{"data", data}}, options), name);
    };
    std::unique_ptr<ArchiveStorageReader> readers[] = {
        make("packed.archive", packed, kRunLengthType, 0, &EncodeRunLength),
        make("streamed.archive", streamed, kRunLengthType, kArchiveBlockStreamed, &EncodeRunLength),
        make("plain.archive", plain, 0, 0, nullptr),
    };
    // Has the same order as readers, since one index picks from both.
    const std::string* contents[] = {&packed, &streamed, &plain};

    // The threads only count, and the single check happens on the test's own thread after they are
    // done.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        // t is captured by value because the loop changes it while the threads run; the rest is
        // shared by reference and must outlive them.
        threads.emplace_back([&, t] {
            // Each thread starts from its own seed, so the sequences differ between threads but
            // repeat from run to run.
            uint32_t state = 12345u + t;
            for (int i = 0; i < 150; ++i)
            {
                // The product is meant to overflow; unsigned arithmetic wraps around in a defined
                // way.
                state = state * 1664525u + 1013904223u;
                const int which = (state >> 8) % 3;
                const std::string& expected = *contents[which];
                const uint64_t at = (state >> 4) % expected.size();
                // Sizes run from 1 to 6000 with blocks of 4096, so one read can touch up to three
                // blocks: 6000 bytes from 4095 take the end of the first, the whole second and
                // part of the third.
                const uint64_t size = 1 + (state >> 12) % 6000;
                std::string buffer(size, '\0');
                uint64_t got = 0;
                // A read that runs over the end is cut, and substr cuts the expected text at the
                // same place. A count that is too small also shows up as a mismatch.
                if (!readers[which]->Read(at, size, buffer.data(), &got) ||
                    buffer.substr(0, got) != expected.substr(at, size))
                    ++mismatches;
            }
        });
    }
    // The threads use the readers, contents and counter of this function, so they have to finish
    // before it checks the result and returns.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}
} // namespace
