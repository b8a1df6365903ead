// Content streams: the signature header, plain and LZMA payloads unpacked into memory files, the
// CRC, levels and progress, and streams that must fail with one error text.
#include <gtest/gtest.h>
#include <zlib.h>
#include <cstring>
#include <string>
#include <vector>
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"
#include "Runtime/AssetBundles/WebStream.h"
#include "Runtime/AssetBundles/WebStreamFileWriter.h"
#include "Runtime/SerializationTransfer/FileSystem/FileOperations.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace ContentStreamWriter;

// Runs one zlib CRC-32 over the contents of the files in order. Names and the directory do not
// count, so the same value serves a plain and a compressed stream of the same files.
uint32_t ZlibCRC(const std::vector<StreamFile>& files)
{
    // zlib returns the start value, 0, for a null buffer. An empty file later leaves the running
    // value as it is, because std::string::data() is not null even for an empty string.
    uLong crc = crc32(0, nullptr, 0);
    for (const StreamFile& file : files)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(file.contents.data()), uInt(file.contents.size()));
    return uint32_t(crc);
}

// A failed read comes back as text naming the path, so the comparison in the test fails and its
// message shows which file was missing.
std::string ReadMemoryFile(const KavriStr& path)
{
    KavriStr contents;
    if (!ReadStringFromFile(contents, path))
        return "<unreadable " + std::string(path.c_str()) + ">";
    // The size is passed along because contents may hold zero bytes, as the noise of the large
    // stream test does; the pointer alone would end the string at the first one.
    return std::string(contents.c_str(), contents.size());
}

// A stream the test holds and releases.
struct HeldStream
{
    WebStream* stream;
    // With the default expected CRC of 0 the stream is not checked: tests that pass none expect
    // success whatever the files hold. The reference taken here is the one the destructor gives
    // back, and copying is deleted because a copy would release it a second time.
    explicit HeldStream(uint32_t expectedCRC = 0) : stream(new WebStream(expectedCRC)) { stream->Retain(); }
    ~HeldStream() { stream->Release(); }
    HeldStream(const HeldStream&) = delete;
    HeldStream& operator=(const HeldStream&) = delete;
    WebStream* operator->() const { return stream; }

    // Feeds the bytes in pieces of `piece` bytes, the last one final, then waits for the end.
    void FeedAll(const Bytes& bytes, size_t piece = 4096) const
    {
        // A piece of 0 would loop for ever. With 10,000 bytes and the default piece the sizes are
        // 4096, 4096 and 1808, and just the third feed has at + size equal to the total, which
        // marks it final.
        for (size_t at = 0; at < bytes.size(); at += piece)
        {
            const size_t size = std::min(piece, bytes.size() - at);
            stream->FeedData(bytes.data() + at, size, at + size == bytes.size());
        }
        // The loop does not run for an empty input, so the final mark has to be sent by a feed of
        // its own; otherwise the wait below would have no end of data to wait for.
        if (bytes.empty())
            stream->FeedData(nullptr, 0, true);
        stream->WaitUntilDone();
    }
    // Lists name and contents in directory order, so tests can compare by index. A stream that has
    // no writer gives an empty list, and an entry without a path gives a marker instead of
    // contents.
    std::vector<std::pair<std::string, std::string>> WrittenFiles() const
    {
        std::vector<std::pair<std::string, std::string>> files;
        WebStreamFileWriter* writer = stream->GetWriter();
        if (writer == nullptr)
            return files;
        // Held for the whole walk, file reads included, so that neither the entries nor their
        // paths can change under the loop.
        std::lock_guard<std::mutex> lock(writer->GetDirectoryMutex());
        for (const WebStreamFileEntry& entry : writer->GetDirectory())
            files.emplace_back(entry.name.c_str(), entry.path.empty() ? "<not written>" : ReadMemoryFile(entry.path));
        return files;
    }
};

class WebStreamTest : public testing::Test
{
protected:
    // Each test gets a file system of its own, so a folder left by one test cannot push the next
    // onto a numbered folder name.
    void SetUp() override { CreateFileSystem(); }
    void TearDown() override
    {
        // The streams are locals of the test body and are gone by now, so they have released their
        // memory files while the file system still existed.
        DestroyFileSystem();
        WebStreamChunkPool::FreeSpares();
    }
};

// The contents are 3006, 6 and 0 bytes long. The first name decides the target folder, and the
// last entry covers a file without any bytes.
const std::vector<StreamFile> kBundleFiles = {
    {"CAB-0123456789abcdef", std::string(3000, 'a') + "bundle"},
    {"CAB-0123456789abcdef.resS", "texels"},
    {"empty", ""},
};
} // namespace

TEST(WebStreamHeaderParse, ResultsAndFieldsByVersionAndDamage)
{
    struct Case
    {
        const char* what;
        Bytes bytes;
        WebStreamHeaderResult result;
        uint32_t completeFileSize;
    };
    // The base for the other headers: each copy changes one or two fields, so a differing result
    // comes from those fields. Its single level ends at 10 compressed and 20 uncompressed bytes,
    // which the checks at the end expect.
    HeaderFields v1;
    v1.version = 1;
    v1.levels = {{10, 20}};
    HeaderFields v2 = v1;
    v2.version = 2;
    HeaderFields v4 = v1;
    v4.version = 4;
    v4.padding = 7;
    HeaderFields tooManyNeeded = v1;
    tooManyNeeded.levelsNeeded = 2;
    HeaderFields archive = v1;
    archive.signature = "KavriArchive";
    Bytes truncated = MakeHeader(v2, 10);
    // Six bytes are missing at the end, so the fields before the cut are all well formed and the
    // answer has to be a request for more bytes, not a refusal.
    truncated.resize(truncated.size() - 6);
    // A level count of 2^32 - 1 whose table is not there: more bytes are asked for and nothing
    // is allocated for the table.
    Bytes hugeLevelCount = MakeHeader(v1, 10);
    // The sum is 39: the fields in front of the level count, among them an eight-letter signature
    // with its zero byte (9) and "5.x.x" with its own (6). Bytes 39 to 42 are overwritten, and as
    // all four become 0xFF their byte order does not matter.
    const size_t countAt = 9 + 4 + 6 + 8 + 4 + 4 + 4;
    for (size_t index = 0; index < 4; ++index)
        hugeLevelCount[countAt + index] = 0xFF;
    // The 10 given to MakeHeader is the payload length. It adds no bytes to the result, so the
    // complete file size expected is the header's own size plus 10.
    const Case cases[] = {
        {"version 1 has no complete file size", MakeHeader(v1, 10), kWebStreamHeaderComplete, 0},
        {"version 2 carries it", MakeHeader(v2, 10), kWebStreamHeaderComplete,
         uint32_t(MakeHeader(v2, 10).size() + 10)},
        {"version 4 reads like 3, padding skipped", MakeHeader(v4, 10), kWebStreamHeaderComplete,
         uint32_t(MakeHeader(v4, 10).size() + 10)},
        {"another signature", MakeHeader(archive, 10), kWebStreamHeaderInvalid, 0},
        {"no zero byte at all", Bytes{'K', 'a', 'v', 'r', 'i'}, kWebStreamHeaderNeedsMoreBytes, 0},
        {"levels needed past the level count", MakeHeader(tooManyNeeded, 10), kWebStreamHeaderInvalid, 0},
        {"cut before the header's end", truncated, kWebStreamHeaderNeedsMoreBytes, 0},
        {"a level count past the bytes", hugeLevelCount, kWebStreamHeaderNeedsMoreBytes, 0},
    };
    for (const Case& test : cases)
    {
        WebStreamHeader header;
        EXPECT_EQ(test.result, ParseWebStreamHeader(header, test.bytes.data(), test.bytes.data() + test.bytes.size()))
            << test.what;
        // The fields are compared after a complete parse; for the other results the return value
        // is the whole expectation.
        if (test.result != kWebStreamHeaderComplete)
            continue;
        EXPECT_TRUE(header.parsed) << test.what;
        EXPECT_EQ(header.completeFileSize, test.completeFileSize) << test.what;
        // The input is a header and nothing more, so the parsed size must cover every byte,
        // including the 7 bytes of padding in the version 4 case.
        EXPECT_EQ(header.headerSize, test.bytes.size()) << test.what;
        // An assertion, because the next two lines index the first level and would read past an
        // empty table.
        ASSERT_EQ(header.levels.size(), 1u) << test.what;
        EXPECT_EQ(header.levels[0].compressedEnd, 10u) << test.what;
        EXPECT_EQ(header.levels[0].uncompressedEnd, 20u) << test.what;
        EXPECT_EQ(header.firstVersionText, "5.x.x") << test.what;
    }
}

TEST_F(WebStreamTest, PlainAndCompressedStreamsUnpackTheSameFilesWithTheCRCZlibComputes)
{
    for (const bool compressed : {false, true})
    {
        // Declared inside the loop, so the first stream and its folder are gone before the second
        // starts. Were it still held, the compressed run would get a numbered folder and fail the
        // folder check below.
        HeldStream stream(ZlibCRC(kBundleFiles));
        stream.FeedAll(MakeStream(kBundleFiles, compressed));
        ASSERT_TRUE(stream->IsDone()) << compressed;
        EXPECT_FALSE(stream->HasError()) << stream->GetErrorText();
        EXPECT_TRUE(stream->IsFinished());
        EXPECT_EQ(stream->GetCompleteLevels(), 1);
        EXPECT_EQ(stream->GetWriter()->GetKind(), compressed ? kLzmaToMemory : kRawToMemory);
        // The folder is named after the bundle's first file.
        EXPECT_EQ(stream->GetWriter()->GetTargetFolder(), "mem:/CAB-0123456789abcdef");
        const auto files = stream.WrittenFiles();
        // Stops the test on a wrong count, since the loop below uses one index for both lists.
        ASSERT_EQ(files.size(), kBundleFiles.size());
        for (size_t index = 0; index < files.size(); ++index)
        {
            EXPECT_EQ(files[index].first, kBundleFiles[index].name);
            EXPECT_EQ(files[index].second, kBundleFiles[index].contents) << files[index].first;
        }
    }
    // The files lived as long as their stream.
    EXPECT_FALSE(IsFileCreated("mem:/CAB-0123456789abcdef/CAB-0123456789abcdef"));
    EXPECT_FALSE(IsDirectoryCreated("mem:/CAB-0123456789abcdef"));
}

TEST_F(WebStreamTest, ALargeCompressedStreamDecodesAcrossManyChunksAndOutputBlocks)
{
    // 1.5 MB of data that compresses poorly spans many 128 KiB chunks and 256 KiB output blocks.
    std::string noise(1500000, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (char& byte : noise)
    {
        state = state * 1103515245u + 12345u;
        // The top eight bits are taken because the low bits of such a generator repeat after short
        // periods (the lowest just alternates) and would compress well.
        byte = char(state >> 24);
    }
    const std::vector<StreamFile> files = {{"CAB-big", noise}, {"tail", "end"}};
    HeldStream stream(ZlibCRC(files));
    // 100,000 is no multiple of the 131,072-byte chunk, so feeds and chunks end at different
    // places: the second piece runs from 100,000 to 200,000 and crosses a chunk's end.
    stream.FeedAll(MakeStream(files, true), 100000);
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
    const auto written = stream.WrittenFiles();
    ASSERT_EQ(written.size(), 2u);
    // Compared as a bool so that a failure does not print 1.5 MB of noise twice. The small file
    // after it shows that the offset behind the large one is right too.
    EXPECT_TRUE(written[0].second == noise);
    EXPECT_EQ(written[1].second, "end");
}

TEST_F(WebStreamTest, ADirectorySplitAcrossChunksIsReadWithoutAnErrorLeft)
{
    // 2,000 entries with long names make a directory larger than the first 128 KiB chunk.
    std::vector<StreamFile> files;
    // Each name is 65 characters plus the digits of its index. Over 2,000 files that makes 130,000
    // + 6,890 = 136,890 bytes of names alone, more than the 131,072 of one chunk.
    for (int index = 0; index < 2000; ++index)
        files.push_back({"file-" + std::to_string(index) + std::string(60, 'n'), std::to_string(index)});
    HeldStream stream;
    stream.FeedAll(MakeStream(files, false), 50000);
    ASSERT_FALSE(stream->HasError()) << stream->GetErrorText();
    // A first attempt on part of the directory must leave no error text in the writer once the
    // rest has arrived and been read.
    EXPECT_EQ(stream->GetWriter()->GetErrorText(), "");
    const auto written = stream.WrittenFiles();
    ASSERT_EQ(written.size(), files.size());
    EXPECT_EQ(written[1999].second, "1999");
    // No bundle name: the folder is the first numbered one.
    EXPECT_EQ(stream->GetWriter()->GetTargetFolder(), "mem:/KavriWebStream-1");
}

TEST_F(WebStreamTest, ASecondStreamOfTheSameBundleGetsANumberedFolder)
{
    // Stays alive to the end of the test, so its folder is still taken when the second stream
    // picks a name.
    HeldStream first;
    first.FeedAll(MakeStream(kBundleFiles, false));
    HeldStream second;
    second.FeedAll(MakeStream(kBundleFiles, true));
    ASSERT_FALSE(second->HasError()) << second->GetErrorText();
    EXPECT_EQ(first->GetWriter()->GetTargetFolder(), "mem:/CAB-0123456789abcdef");
    EXPECT_EQ(second->GetWriter()->GetTargetFolder(), "mem:/KavriWebStream-1");
    // Read through the second stream's own entry, which shows that the files were written under
    // the numbered folder.
    EXPECT_EQ(second.WrittenFiles()[1].second, "texels");
}

TEST_F(WebStreamTest, DamagedStreamsFailWithOneErrorText)
{
    const Bytes plain = MakeStream(kBundleFiles, false);
    const Bytes packed = MakeStream(kBundleFiles, true);
    Bytes shortPlain = plain;
    shortPlain.resize(plain.size() - 5);
    Bytes longPlain = plain;
    // The surplus is larger than a 128 KiB chunk, so data keeps coming well after the expected
    // length is reached.
    longPlain.resize(plain.size() + 200000, 'x');
    HeaderFields bigHeader;
    bigHeader.padding = 140000; // past the first chunk
    // The range coder's first byte is always 0; anything else is data no encoder made.
    Bytes corruptPacked = packed;
    // Total size minus compressed size is where the payload starts, and the 13 bytes of LZMA
    // header lie before the coder's data. This needs CompressLzma to give the same bytes here as
    // inside MakeStream.
    corruptPacked[packed.size() - CompressLzma(MakeUncompressedData(kBundleFiles)).size() + 13] = 0xFF;
    HeaderFields packedFields;
    packedFields.signature = "KavriWeb";
    packedFields.levels = {{5, 10}};
    // The level table promises five compressed bytes and exactly five follow, so the length agrees
    // and the failure comes from the LZMA header, which needs 13.
    Bytes shortLzma = MakeHeader(packedFields, 5);
    shortLzma.insert(shortLzma.end(), {0x5D, 0, 0, 1, 0});
    const Bytes traversal = MakeStream({{"../escape", "x"}}, false);
    const Bytes lockName = MakeStream({{"__lock", "x"}}, false);
    // A directory claiming 2^32 - 1 entries in a few bytes.
    Bytes hugeCount = plain;
    // A plain payload is the uncompressed data itself, so subtracting its length gives the
    // header's size, and with it the position of the entry count that opens the directory.
    const size_t payloadAt = hugeCount.size() - MakeUncompressedData(kBundleFiles).size();
    for (size_t index = 0; index < 4; ++index)
        hugeCount[payloadAt + index] = 0xFF;

    struct Case
    {
        const char* what;
        Bytes bytes;
        uint32_t expectedCRC;
        std::string error;
    };
    // Different damage may share one text: a foreign signature, a header that outgrows the first
    // chunk and a feed that ends without bytes are all reported as a header that cannot be parsed.
    const Case cases[] = {
        {"not a stream", Bytes{'J', 'u', 'n', 'k', 0, 1, 2, 3}, 0, "Invalid Kavri Web File (Can't parse header)."},
        {"a header past the first chunk", MakeStream(kBundleFiles, false, bigHeader), 0,
         "Invalid Kavri Web File (Can't parse header)."},
        {"an LZMA header cut short", shortLzma, 0, "Invalid Kavri Web File (LZMA header to short, got 5, needed 13)."},
        {"corrupt LZMA data", corruptPacked, 0, "Invalid Kavri Web File (Decompression Failure)."},
        {"a plain payload cut short", shortPlain, 0, "Bad file length."},
        {"a plain payload too long", longPlain, 0, "Bad file length."},
        {"a name leaving the folder", traversal, 0, "Invalid Kavri Web File (Can't read Directory)."},
        {"a name the folder reserves", lockName, 0, "Invalid Kavri Web File (Can't read Directory)."},
        {"a directory larger than the data", hugeCount, 0, "Invalid Kavri Web File (Can't read Directory)."},
        {"a wrong CRC", plain, 0x1234abcd,
         "CRC Mismatch. Provided 1234abcd, calculated " +
             [] {
                 // "%x" writes at most eight digits and the terminator, so 16 bytes are enough. It
                 // adds no leading zeros, and the expected text must follow the stream's message
                 // in that.
                 char text[16];
                 std::snprintf(text, sizeof(text), "%x", ZlibCRC(kBundleFiles));
                 return std::string(text);
             }() +
             " from downloaded data. Will not load AssetBundle"},
        {"no bytes at all", Bytes{}, 0, "Invalid Kavri Web File (Can't parse header)."},
    };
    for (const Case& test : cases)
    {
        // Declared before the stream and therefore destroyed after it, so messages logged while
        // the stream is released are captured as well.
        KavriTestSupport::LogCapture log;
        HeldStream stream(test.expectedCRC);
        stream.FeedAll(test.bytes);
        // A failed stream counts as done as well; without that, whoever waits for the end would
        // not return.
        EXPECT_TRUE(stream->IsDone()) << test.what;
        EXPECT_TRUE(stream->HasError()) << test.what;
        EXPECT_EQ(std::string(stream->GetErrorText().c_str()), test.error) << test.what;
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(test.what) == "a plain payload too long")
            EXPECT_TRUE(log.Contains("Processing more than expected")) << log.Text();
    }
    // The place "../escape" would reach from a folder directly under "mem:/".
    EXPECT_FALSE(IsFileCreated("mem:/escape"));
}

TEST_F(WebStreamTest, LevelsProgressAndAFailedTransfer)
{
    const Bytes data = MakeUncompressedData(kBundleFiles);
    HeaderFields fields;
    fields.levelsNeeded = 1;
    // The payload is plain, so the compressed and uncompressed ends are equal. The file contents
    // alone take 3012 bytes, which keeps the second end above the first one's 100.
    fields.levels = {{100, 100}, {uint32_t(data.size()), uint32_t(data.size())}};
    const Bytes bytes = MakeStream(kBundleFiles, false, fields);
    {
        KavriTestSupport::LogCapture log;
        HeldStream stream;
        EXPECT_EQ(stream->GetProgress(), 0.0f);
        stream.FeedAll(bytes);
        // One level is needed, so the stream may report ready after the first 100 bytes; after the
        // whole feed both levels count as complete.
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(stream->GetCompleteLevels(), 2);
        EXPECT_EQ(stream->GetProgressForLevel(1), 1.0f);
        // The valid indices are 0 and 1. The index just below and the one just above each answer 0
        // and log once, which makes the count of 2.
        EXPECT_EQ(stream->GetProgressForLevel(-1), 0.0f);
        EXPECT_EQ(stream->GetProgressForLevel(2), 0.0f);
        EXPECT_EQ(log.Count("GetProgressForLevel level index is out of range"), 2);
    }
    {
        // A transfer that stops part-way without a final feed: the stream ends failed.
        HeldStream stream;
        stream->FeedData(bytes.data(), 50, false);
        // Takes the place of the final feed: the wait below has to return although the last piece
        // was not marked as the end.
        stream->MarkFailed("Failed downloading: connection reset");
        stream->WaitUntilDone();
        EXPECT_TRUE(stream->IsDone());
        // The caller's text must survive as given, not be replaced by a complaint about the
        // incomplete data.
        EXPECT_EQ(std::string(stream->GetErrorText().c_str()), "Failed downloading: connection reset");
    }
}
