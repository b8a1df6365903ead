// CachedReader and CachedWriter over the in-memory cachers: block changes, direct reads of whole
// blocks, the readable range and its out-of-bounds rule.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"

using namespace TransferTest;

namespace
{
// Tests count this complete text in the log, so a change of its wording must be made here too.
const char kCorrupted[] =
    "The file 'MemoryStream' is corrupted! Remove it and launch kavri again!\n[Position out of bounds!]";

// Byte i holds i modulo 251, so every offset is recognisable.
dynamic_array<uint8_t> Pattern(size_t size)
{
    // The modulus differs from the block size of 256, so neighbouring blocks never hold the same
    // bytes at the same place: byte 0 holds 0, byte 256 holds 5 and byte 512 holds 10. Reading
    // from the wrong block therefore shows.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(uint8_t(i % 251));
    return bytes;
}

// Counts the reads that go past the block cache.
class CountingArrayReader : public ArrayCacheReader
{
public:
    using ArrayCacheReader::ArrayCacheReader;
    // Counts the call and its bytes, then lets the base class do the copying, so the data read
    // stays the same.
    void ReadBypassingCache(void* destination, size_t position, size_t size) override
    {
        ++bypassCount;
        bypassBytes += size;
        ArrayCacheReader::ReadBypassingCache(destination, position, size);
    }
    int bypassCount = 0;
    size_t bypassBytes = 0;
};
}

TEST(CachedReader, ReadsValuesAtAnyPositionIncludingAcrossBlockBoundaries)
{
    const dynamic_array<uint8_t> bytes = Pattern(600);
    ArrayCacheReader cacher(bytes);
    CachedReader reader;
    reader.BeginReading(&cacher, 0, bytes.size());
    // Blocks are 256 bytes long. The four-byte reads at 253, 254 and 255 cross the first boundary,
    // those at 509 and 510 the second, and the one at 596 ends exactly at the end of the data.
    for (size_t position : {0u, 100u, 253u, 254u, 255u, 256u, 509u, 510u, 596u})
    {
        uint32_t value = 0;
        reader.Read(value, position);
        uint32_t expected;
        memcpy(&expected, bytes.data() + position, 4);
        EXPECT_EQ(expected, value) << "at " << position;
        EXPECT_EQ(position + 4, reader.GetPosition());
    }
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(600u, reader.EndReading());
    // EndReading must release the block still held, which brings the lock count back to zero.
    EXPECT_EQ(0, cacher.GetLockCount());
}

TEST(CachedReader, MovingToAnotherRangeKeepsItsBlockAndClipsToTheNewRange)
{
    const dynamic_array<uint8_t> bytes = Pattern(600);
    ArrayCacheReader cacher(bytes);
    CachedReader reader;
    LogCapture log;
    reader.BeginReading(&cacher, 0, 100);
    reader.Skip(100);
    // Returns the position but keeps the block. EndReading would release it, and the next range
    // would have to acquire it again.
    EXPECT_EQ(100u, reader.FinishRange());

    // The next range starts in the block held: nothing is acquired, and the range's end holds
    // even though the block goes on.
    reader.MoveToRange(100, 50);
    EXPECT_EQ(1, cacher.GetAcquireCount());
    uint8_t inRange[50];
    reader.Read(inRange, sizeof(inRange));
    EXPECT_TRUE(std::equal(inRange, inRange + 50, bytes.begin() + 100));
    uint8_t past = 0xAA;
    // Byte 150 is in the held block but outside the range [100, 150), so the read is refused. The
    // target is zeroed, and the position stays at 150.
    reader.Read(past);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(0, past);
    EXPECT_EQ(150u, reader.FinishRange());
    EXPECT_EQ(1, log.Count(kCorrupted));

    // A new range starts afresh: in bounds, reading across into the next block.
    reader.MoveToRange(150, 200);
    EXPECT_FALSE(reader.IsOutOfBounds());
    uint8_t across[200];
    reader.Read(across, sizeof(across));
    EXPECT_TRUE(std::equal(across, across + 200, bytes.begin() + 150));
    EXPECT_EQ(350u, reader.FinishRange());
    // The range [150, 350) runs from block 0 into block 1, which starts at 256, so exactly one
    // more block is acquired.
    EXPECT_EQ(2, cacher.GetAcquireCount());

    // Back in an earlier block: it is acquired again, and only one block is held at a time.
    uint32_t value = 0;
    reader.MoveToRange(10, 4);
    reader.Read(value);
    uint32_t expected;
    memcpy(&expected, bytes.data() + 10, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(3, cacher.GetAcquireCount());
    EXPECT_EQ(1, cacher.GetLockCount());
    EXPECT_EQ(14u, reader.EndReading());
    EXPECT_EQ(0, cacher.GetLockCount());
    // Still the one message from the failed read: the later ranges reported nothing.
    EXPECT_EQ(1, log.Count(kCorrupted));
}

TEST(CachedReader, LargeReadsCopyWholeBlocksPastTheCacheInOneRead)
{
    const dynamic_array<uint8_t> bytes = Pattern(2000);
    CountingArrayReader cacher(bytes);
    CachedReader reader;
    reader.BeginReading(&cacher, 0, bytes.size());
    reader.SetPosition(10);

    std::vector<uint8_t> out(1500);
    reader.Read(out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 10));
    // The three parts make up the request: 246 bytes reach 256, 1024 bytes reach 1280, and 230
    // more end at 1510.
    EXPECT_EQ(1510u, reader.GetPosition());
    // 246 bytes up to the first boundary, 4 whole blocks directly, 230 bytes from the next block.
    EXPECT_EQ(1, cacher.bypassCount);
    EXPECT_EQ(4u * 256u, cacher.bypassBytes);

    // A small read right after the large one checks that the cached block and the position still
    // agree.
    uint8_t next = 0;
    reader.Read(next);
    EXPECT_EQ(bytes[1510], next);
    reader.EndReading();
}

TEST(CachedReader, ZeroBytesAtTheMaximumAreAllowedOneMoreIsRefusedAndZeroed)
{
    // The readable range [4, 12) of a longer source: only the maximum test fails past it.
    const dynamic_array<uint8_t> bytes = Pattern(64);
    ArrayCacheReader cacher(bytes);
    CachedReader reader;
    LogCapture log;
    reader.BeginReading(&cacher, 4, 8);
    // Moves to 12, just past the last readable byte. Standing there is allowed, and so is reading
    // nothing.
    reader.Skip(8);
    uint8_t nothing[1];
    reader.Read(nothing, 0);
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ("", log.GetText());

    uint8_t value = 0xAA;
    reader.Read(value);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(0, value);
    EXPECT_EQ(1, log.Count(kCorrupted));

    // Nothing moves and nothing more is logged once out of bounds.
    uint32_t more = 0xFFFFFFFF;
    // Here the second argument is a position, as in Read(value, position). Position 0 is not taken
    // over, the value is zeroed, and EndReading still reports 12.
    reader.Read(more, 0);
    EXPECT_EQ(0u, more);
    EXPECT_EQ(12u, reader.EndReading());
    EXPECT_EQ(1, log.Count(kCorrupted));
}

TEST(CachedReader, EachFailedRangeTestLogsOnce)
{
    struct Case
    {
        size_t sourceSize, begin, size, readAt, readSize;
        int messages;
    };
    // The first two ranges are [16, 32): one read starts at 8, the other covers 30 to 34. The
    // third range is [16, 46) over a source of 40 bytes, and its read from 36 to 48 breaks both
    // limits, so it logs twice.
    const Case cases[] = {
        {64, 16, 16, 8, 4, 1},   // before the minimum
        {64, 16, 16, 30, 4, 1},  // past the maximum, inside the source
        {40, 16, 30, 36, 12, 2}, // past the maximum and past the source's end
    };
    for (const Case& c : cases)
    {
        const dynamic_array<uint8_t> bytes = Pattern(c.sourceSize);
        ArrayCacheReader cacher(bytes);
        CachedReader reader;
        LogCapture log;
        reader.BeginReading(&cacher, c.begin, c.size);
        std::vector<uint8_t> out(c.readSize, 0xAA);
        // Skip takes an unsigned distance and cannot step back, so a position before the range
        // needs SetPosition.
        if (c.readAt >= c.begin)
            reader.Skip(c.readAt - c.begin);
        else
            reader.SetPosition(c.readAt);
        reader.Read(out.data(), out.size());
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(c.messages, log.Count(kCorrupted)) << "read at " << c.readAt;
        reader.EndReading();
    }
}

TEST(CachedReader, SkipAndAlignMoveToTheExpectedPositions)
{
    const dynamic_array<uint8_t> bytes = Pattern(1024);
    ArrayCacheReader cacher(bytes);
    struct Case
    {
        size_t skip, expectedAfterAlign;
    };
    // Align rounds up to a multiple of four and leaves multiples alone. From 255 it moves to 256,
    // the first byte of the next block, and from 257 to 260.
    const Case cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {255, 256}, {257, 260}, {700, 700}};
    for (const Case& c : cases)
    {
        CachedReader reader;
        reader.BeginReading(&cacher, 0, bytes.size());
        reader.Skip(c.skip);
        EXPECT_EQ(c.skip, reader.GetPosition());
        reader.Align();
        EXPECT_EQ(c.expectedAfterAlign, reader.GetPosition()) << "after skipping " << c.skip;
        // Reading a byte afterwards shows that the cached block followed the move, not just the
        // position number.
        uint8_t value = 0;
        reader.Read(value);
        EXPECT_EQ(bytes[c.expectedAfterAlign], value);
        reader.EndReading();
    }
}

TEST(CachedReader, SkippingAHugeDistanceIsRefusedInsteadOfWrappingAround)
{
    const dynamic_array<uint8_t> bytes = Pattern(300);
    ArrayCacheReader cacher(bytes);
    CachedReader reader;
    LogCapture log;
    reader.BeginReading(&cacher, 0, bytes.size());
    reader.Skip(10);
    // The cast gives a value five short of wrapping. Added to 10 it would wrap around to 5, a
    // readable position, so a check of the sum alone would let it pass. The position must stay at
    // 10.
    reader.Skip(size_t(-5));
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(10u, reader.EndReading());
}

TEST(BlockListReader, ServesEquallySizedBlocksAndDirectReadsAcrossThem)
{
    const dynamic_array<uint8_t> bytes = Pattern(40);
    // Five blocks of 8 bytes, the last one holding only 4 of them.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<const uint8_t*> blocks;
    for (size_t start = 0; start < 36; start += 8)
    {
        storage.emplace_back(bytes.begin() + start, bytes.begin() + std::min<size_t>(start + 8, 36));
        // Fills the last block up with zeros, since every block must have the full 8 bytes. The
        // total length of 36 keeps the filler out of reach.
        storage.back().resize(8);
    }
    // The pointers are collected only after the blocks are complete, because resize can move a
    // block's bytes.
    for (const auto& block : storage)
        blocks.push_back(block.data());
    BlockListReader cacher(blocks.data(), blocks.size(), 8, 36);
    EXPECT_STREQ("none", cacher.GetSourceName());

    CachedReader reader;
    reader.BeginReading(&cacher, 0, 36);
    uint32_t straddling = 0;
    // Bytes 6 and 7 come from the first block, 8 and 9 from the second; with the low byte first
    // they read 0x09080706.
    reader.Read(straddling, 6);
    EXPECT_EQ(0x09080706u, straddling);

    // From 10 to 36: the remaining 6 bytes of the second block, two whole blocks, and 4 bytes of
    // the last.
    std::vector<uint8_t> out(26);
    reader.Read(out.data(), out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin() + 10));
    EXPECT_EQ(36u, reader.EndReading());
}

TEST(CachedWriter, WritesAcrossBlocksAndTrimsTheArrayToWhatWasWritten)
{
    struct Case
    {
        std::vector<size_t> writes; // sizes of consecutive writes
    };
    // In the third case the 600 bytes start at 3 and split into 253 up to the boundary, a whole
    // block of 256, and 91 in the third block.
    const Case cases[] = {
        {{256}},       // exactly one block: the slow path moves on to block 1
        {{255, 1, 1}}, // the last byte of a block goes through the slow path
        {{3, 600, 5}}, // a write longer than a block is split
        {{0, 0}},      // nothing at all
    };
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArrayCacheWriter cacher(bytes);
        CachedWriter writer;
        writer.BeginWriting(&cacher);
        std::vector<uint8_t> expected;
        for (size_t size : c.writes)
        {
            // One element more than needed is allocated and dropped again, so data() points at
            // real storage even for a write of size zero.
            std::vector<uint8_t> chunk(size + 1);
            chunk.pop_back();
            for (size_t i = 0; i < size; ++i)
                chunk[i] = uint8_t(expected.size() + i);
            writer.Write(chunk.data(), chunk.size());
            expected.insert(expected.end(), chunk.begin(), chunk.end());
            EXPECT_EQ(expected.size(), writer.GetPosition());
        }
        // The array may be examined only after this call, which cuts it down to the bytes written.
        // The capacity check below shows that no spare room is left.
        EXPECT_TRUE(writer.FinishWriting());
        ASSERT_EQ(expected.size(), bytes.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
        EXPECT_EQ(bytes.size(), bytes.capacity());
    }
}

TEST(CachedWriter, AlignPadsWithZerosToTheNextMultipleOfFour)
{
    // With 254 and 255 bytes the padding ends exactly at the block boundary of 256; sizes 0 and 4
    // need none.
    for (size_t size : {0u, 1u, 2u, 3u, 4u, 254u, 255u})
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ArrayCacheWriter cacher(bytes);
        CachedWriter writer;
        writer.BeginWriting(&cacher);
        // Filled with a value other than zero, so that padding can be told from data.
        std::vector<uint8_t> data(size, 0xEE);
        writer.Write(data.data(), data.size());
        writer.Align();
        writer.FinishWriting();
        const size_t aligned = (size + 3) / 4 * 4;
        ASSERT_EQ(aligned, bytes.size());
        for (size_t i = size; i < aligned; ++i)
            EXPECT_EQ(0, bytes[i]);
    }
}

TEST(CacheReaderBase, AddressOfMemoryIsOnlyKnownForMemorySources)
{
    class NoMemoryReader : public CacheReaderBase
    {
    public:
        void ReadBypassingCache(void*, size_t, size_t) override {}
        // An empty block: start and end are equal, so there is no byte to read.
        void AcquireBlock(size_t, uint8_t** start, uint8_t** end) override { *start = *end = nullptr; }
        void ReleaseBlock(size_t) override {}
        size_t GetBlockSize() const override { return 256; }
        const char* GetSourceName() const override { return "test"; }
        size_t GetTotalLength() const override { return 0; }
    };
    NoMemoryReader reader;
    LogCapture log;
    // The class does not override GetAddressOfMemory, so the base version answers with null and
    // one logged message.
    EXPECT_EQ(nullptr, reader.GetAddressOfMemory());
    EXPECT_EQ(1, log.Count("GetAddressOfMemory called on CacheReaderBase which does not support it"));

    const dynamic_array<uint8_t> bytes = Pattern(8);
    ArrayCacheReader memory(bytes);
    // The address is that of the caller's own array, not of a copy, so the array must outlive its
    // use.
    EXPECT_EQ(bytes.data(), memory.GetAddressOfMemory());
}
