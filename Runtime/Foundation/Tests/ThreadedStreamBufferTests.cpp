/*
 * Drives one stream class through three setups: a fixed ring shared by a writer and a reader, a
 * growable buffer, and a read-only view of memory owned elsewhere. In the ring tests a writer
 * reserves or writes bytes and submits them, and the reader consumes them and releases the space
 * for reuse. Neither side stores item sizes or kinds, so both must ask for the same sizes and
 * alignments in the same order. Refused requests are checked through a count of logged errors,
 * kept in a static that the log callback can reach.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"

namespace
{
// Counts errors logged from any thread while alive.
class ErrorCount
{
public:
    // The count is static, so keep one instance alive at a time: a second would zero the first
    // one's count, and whichever died first would remove the callback for both.
    ErrorCount()
    {
        s_Count = 0;
        SetLogMessageCallback(&Record, true);
    }
    ~ErrorCount() { SetLogMessageCallback(nullptr, false); }
    int Get() const { return s_Count.load(); }

private:
    // Other log types are ignored, so a warning does not disturb the exact counts the tests
    // expect.
    static void Record(const KavriStr&, const KavriStr&, int logType)
    {
        if (logType == LogType_Error)
            ++s_Count;
    }
    static std::atomic<int> s_Count;
};
std::atomic<int> ErrorCount::s_Count{0};

// Bytes step by 7 modulo 256, so no value repeats within 256 bytes and a shifted copy is noticed.
// Seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16: two seeds differ at every offset, which exposes
// stale data.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Copies the bytes out because callers pass offsets such as 1, where a direct uint32_t access
// would be misaligned. The stream's read and write positions are not touched.
uint32_t WordAt(const ThreadedStreamBuffer& stream, size_t offset)
{
    uint32_t word;
    memcpy(&word, static_cast<const char*>(stream.GetBuffer()) + offset, sizeof(word));
    return word;
}
}

TEST(ThreadedStreamBuffer, AnItemThatDoesNotFitBeforeTheEndStartsAtOffsetZeroOnBothSides)
{
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    const char* buffer = static_cast<const char*>(stream.GetBuffer());
    const std::vector<uint8_t> first = Pattern(40, 1), second = Pattern(40, 2);

    void* written = stream.GetWriteDataPointer(first.size());
    EXPECT_EQ(buffer, written);
    memcpy(written, first.data(), first.size());
    // One thread plays both sides here, so each step must finish before the next: reading before
    // the submit would wait for data that nobody else can supply.
    stream.WriteSubmitData();
    const void* read = stream.GetReadDataPointer(first.size());
    EXPECT_EQ(buffer, read);
    EXPECT_EQ(0, memcmp(read, first.data(), first.size()));
    // Gives the 40 bytes back. The next item needs offsets 0 to 39 again and could not have them
    // while they are still held by the reader.
    stream.ReadReleaseData();

    // 40 + 40 passes the 64-byte end: the item moves to offset 0 rather than straddling it.
    written = stream.GetWriteDataPointer(second.size());
    EXPECT_EQ(buffer, written);
    memcpy(written, second.data(), second.size());
    // The position is 40, not 80: it restarts with the item, and the 24 bytes left at the end of
    // the ring are skipped.
    EXPECT_EQ(second.size(), stream.GetWritePos());
    stream.WriteSubmitData();
    read = stream.GetReadDataPointer(second.size());
    EXPECT_EQ(buffer, read);
    EXPECT_EQ(0, memcmp(read, second.data(), second.size()));
    EXPECT_EQ(second.size(), stream.GetReadPos());
    stream.ReadReleaseData();
}

namespace
{
std::atomic<int> s_WriterSleeps{0};
std::atomic<int> s_WriterWakes{0};

// The conditional yields the chosen counter itself, so the increment is atomic. The counters are
// globals because the callback is a plain function with no context argument.
void CountWriterWaits(bool sleeping) { ++(sleeping ? s_WriterSleeps : s_WriterWakes); }
}

TEST(ThreadedStreamBuffer, AWriterFarAheadSleepsUntilTheReaderReleasesData)
{
    constexpr uint32_t kValues = 1000; // 4,000 bytes through a 256-byte ring
    s_WriterSleeps = 0;
    s_WriterWakes = 0;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256);
    // Installed before the writer thread starts, so its first sleep is counted. The loop below
    // depends on that count to end.
    stream.SetWriteWaitCallback(&CountWriterWaits);

    std::thread writer([&stream] {
        for (uint32_t i = 0; i < kValues; ++i)
        {
            stream.WriteValueType<uint32_t>(i);
            stream.WriteSubmitData();
        }
    });

    // Nothing is read until the writer has filled the ring and gone to sleep.
    while (s_WriterSleeps.load() == 0)
        std::this_thread::yield();
    // At most 64 four-byte values fit in 256 bytes, and no space has been released yet, so the
    // sleeping writer cannot have woken.
    EXPECT_EQ(0, s_WriterWakes.load());

    bool inOrder = true;
    for (uint32_t i = 0; i < kValues; ++i)
    {
        inOrder = inOrder && stream.ReadValueType<uint32_t>() == i;
        // Releasing after each value is what makes room for the writer; without it the ring would
        // stay full and the join would never return.
        stream.ReadReleaseData();
    }
    writer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_GE(s_WriterSleeps.load(), 1);
    // Compared only after the join, since a writer still inside a wait would have one more sleep
    // than wakes.
    EXPECT_EQ(s_WriterSleeps.load(), s_WriterWakes.load());
    EXPECT_GT(stream.GetTotalWriteWaitTime(), 0.0);
}

// One growth scenario. The expected size is the initial size plus the larger of 8,192 and the
// number of bytes by which the aligned second item passes the old end.
struct GrowthCase
{
    size_t initialSize;
    size_t firstItem;
    size_t secondItem;
    size_t secondAlignment;
    size_t expectedSize;
};

// GoogleTest finds this overload by argument type and uses it to describe a failing case; it must
// stay in the namespace of GrowthCase.
void PrintTo(const GrowthCase& testCase, std::ostream* out)
{
    *out << testCase.initialSize << " bytes, items " << testCase.firstItem << " and " << testCase.secondItem
         << " aligned " << testCase.secondAlignment;
}

class ThreadedStreamBufferGrowth : public testing::TestWithParam<GrowthCase>
{
};

TEST_P(ThreadedStreamBufferGrowth, GrowsByTheLargerOfTheItemAndTheStepAndKeepsTheData)
{
    const GrowthCase& testCase = GetParam();
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, testCase.initialSize);
    const std::vector<uint8_t> first = Pattern(testCase.firstItem, 3), second = Pattern(testCase.secondItem, 4);

    // A first size of 0 skips the write: an empty vector may return null from data(), which memcpy
    // does not accept.
    if (!first.empty())
        memcpy(stream.GetWriteDataPointer(first.size()), first.data(), first.size());
    char* secondAt = static_cast<char*>(stream.GetWriteDataPointer(second.size(), testCase.secondAlignment));
    ASSERT_NE(nullptr, secondAt);
    memcpy(secondAt, second.data(), second.size());

    EXPECT_EQ(testCase.expectedSize, stream.GetBufferSize());
    EXPECT_EQ(stream.GetWritePos(), stream.GetAllocatedSize());
    if (!first.empty())
    {
        // The buffer is fetched again because growing may have moved it, which would leave a
        // pointer taken before the second request dangling.
        EXPECT_EQ(0, memcmp(stream.GetBuffer(), first.data(), first.size()));
    }
    EXPECT_EQ(0, memcmp(secondAt, second.data(), second.size()));

    // A reset drops the contents but keeps the grown capacity for the next use.
    stream.ResetGrowable();
    EXPECT_EQ(0u, stream.GetAllocatedSize());
    EXPECT_EQ(testCase.expectedSize, stream.GetBufferSize());
}

// In the third case 998 rounds up to 1008, the item ends at 21008, and the 1000-byte buffer is
// 20008 short, which is more than the step.
INSTANTIATE_TEST_SUITE_P(
    ThreadedStreamBuffer, ThreadedStreamBufferGrowth,
    testing::Values(GrowthCase{1000, 0, 20000, 1, 21000},    // one step of the item's size
                    GrowthCase{1000, 1000, 100, 1, 9192},    // a small item grows by the 8,192-byte step
                    GrowthCase{1000, 998, 20000, 16, 21008}, // alignment padding past the old end is covered too
                    GrowthCase{0, 0, 4, 1, 8192}));

TEST(ThreadedStreamBuffer, GrowableStreamsAreReadBackAfterTheyAreSubmitted)
{
    ErrorCount errors;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 16);
    for (uint64_t i = 0; i < 100; ++i)
        stream.WriteValueType<uint64_t>(i * i);
    stream.WriteSubmitData();

    bool allMatch = true;
    for (uint64_t i = 0; i < 100; ++i)
        allMatch = allMatch && stream.ReadValueType<uint64_t>() == i * i;
    EXPECT_TRUE(allMatch);
    EXPECT_EQ(0, errors.Get());

    // Nothing more was written: the read fails instead of waiting for a writer that is not there.
    EXPECT_EQ(0u, stream.ReadValueType<uint64_t>());
    // The failed read returned a zero value and logged exactly one error.
    EXPECT_EQ(1, errors.Get());
}

TEST(ThreadedStreamBuffer, ReadOnlyStreamsReadExternalMemoryInPlaceAndNeverFreeIt)
{
    ErrorCount errors;
    uint32_t external[3] = {7, 8, 9}; // on the stack: freeing it would be fatal
    {
        ThreadedStreamBuffer stream;
        stream.CreateReadOnly(external, sizeof(external));
        // The same address proves nothing was copied. Fetching the pointer also consumes the 4
        // bytes, so the next read gives 8.
        EXPECT_EQ(external, stream.GetReadDataPointer(sizeof(uint32_t)));
        EXPECT_EQ(8u, stream.ReadValueType<uint32_t>());
        EXPECT_EQ(9u, stream.ReadValueType<uint32_t>());
        EXPECT_EQ(0, errors.Get());

        EXPECT_EQ(0u, stream.ReadValueType<uint32_t>());   // past the end
        EXPECT_EQ(nullptr, stream.GetWriteDataPointer(4)); // nothing may be written
        EXPECT_EQ(2, errors.Get());
        // Destroy and a second attach show the object can be reused, and they cover both ways of
        // letting go of the memory: the explicit call and the destructor.
        stream.Destroy();
        stream.CreateReadOnly(external, sizeof(external));
    }
    EXPECT_EQ(7u, external[0]);
    EXPECT_EQ(9u, external[2]);
}

TEST(ThreadedStreamBuffer, ArraysAreWrittenAsCountThenAlignedPaddedChunksEachFollowedBy1234)
{
    const std::vector<uint8_t> data = Pattern(250, 5);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, 1024);
    stream.WriteValueType<uint8_t>(0xAB);
    stream.WriteArrayType(data.data(), data.size(), 16, 100);

    // byte at 0; count at 1; chunks at 16 (100 -> 112 bytes), 144, 272 (50 -> 64 bytes);
    // a separator after each chunk.
    EXPECT_EQ(250u, WordAt(stream, 1));
    // Offsets add up as 16 + 112 = 128, then 132 rounds up to 144; 144 + 112 = 256, then 260
    // rounds up to 272; 272 + 64 = 336, and the last separator ends at 340.
    EXPECT_EQ(1234u, WordAt(stream, 128));
    EXPECT_EQ(1234u, WordAt(stream, 256));
    EXPECT_EQ(1234u, WordAt(stream, 336));
    EXPECT_EQ(340u, stream.GetWritePos());
    const char* buffer = static_cast<const char*>(stream.GetBuffer());
    EXPECT_EQ(0, memcmp(buffer + 16, data.data(), 100));
    EXPECT_EQ(0, memcmp(buffer + 144, data.data() + 100, 100));
    EXPECT_EQ(0, memcmp(buffer + 272, data.data() + 200, 50));

    std::vector<uint8_t> readBack(data.size());
    EXPECT_EQ(0xAB, stream.ReadValueType<uint8_t>());
    // Alignment and chunk size must match the write, or the reader would look for chunks and
    // separators at other offsets.
    stream.ReadArrayType(readBack.data(), readBack.size(), 16, 100);
    EXPECT_EQ(data, readBack);
    EXPECT_EQ(stream.GetWritePos(), stream.GetReadPos());
}

TEST(ThreadedStreamBuffer, AnItemLargerThanTheRingIsRefusedInsteadOfWaitingForever)
{
    ErrorCount errors;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 64);
    EXPECT_EQ(nullptr, stream.GetWriteDataPointer(65));
    EXPECT_EQ(nullptr, stream.GetReadDataPointer(65));
    EXPECT_EQ(2, errors.Get());
    // The limit is inclusive: an item of exactly the ring's size still fits while the ring is
    // empty.
    EXPECT_NE(nullptr, stream.GetWriteDataPointer(64));
}

namespace
{
// The item sequence both sides follow: kinds and sizes come from the same generator.
struct ItemSequence
{
    // Each thread owns an instance with this same start value, so both derive identical choices
    // without sharing anything.
    uint32_t state = 12345;
    // Unsigned overflow wraps by definition. Multiplier and increment are odd, so the lowest state
    // bit merely alternates; the shift drops the eight least varied bits.
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};
}

TEST(ThreadedStreamBuffer, ManyMixedValuesCrossBetweenTwoThreadsIntact)
{
    constexpr uint32_t kItems = 30000;
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 1024);

    std::thread writer([&stream] {
        ItemSequence sequence;
        uint8_t array[300];
        for (uint32_t i = 0; i < kItems; ++i)
        {
            const uint32_t choice = sequence.Next();
            switch (choice % 4)
            {
                case 0: stream.WriteValueType<uint32_t>(i); break;
                case 1: stream.WriteValueType<uint64_t>(uint64_t(i) << 32 | choice); break;
                case 2: stream.WriteValueType<uint8_t>(static_cast<uint8_t>(i)); break;
                default:
                {
                    // Here choice % 4 is 3 and 300 is a multiple of 4, so sizes run 3, 7, up to
                    // 299 and are never 0. Above 200 the array takes two chunks.
                    const size_t size = choice % sizeof(array);
                    for (size_t b = 0; b < size; ++b)
                        array[b] = static_cast<uint8_t>(i + b);
                    stream.WriteArrayType(array, size, 16, 200);
                    break;
                }
            }
            if (i % 3 == 2)
                stream.WriteSubmitData();
        }
        // With 30,000 items the last index is 29,999, which the loop already submits; this call
        // matters once kItems is not a multiple of 3.
        stream.WriteSubmitData();
    });

    ItemSequence sequence;
    uint8_t array[300];
    uint32_t firstMismatch = kItems;
    // Every item is read and released even after a mismatch, so the writer keeps getting space and
    // can finish.
    for (uint32_t i = 0; i < kItems; ++i)
    {
        const uint32_t choice = sequence.Next();
        bool match = true;
        switch (choice % 4)
        {
            case 0: match = stream.ReadValueType<uint32_t>() == i; break;
            case 1: match = stream.ReadValueType<uint64_t>() == (uint64_t(i) << 32 | choice); break;
            case 2: match = stream.ReadValueType<uint8_t>() == static_cast<uint8_t>(i); break;
            default:
            {
                const size_t size = choice % sizeof(array);
                stream.ReadArrayType(array, size, 16, 200);
                for (size_t b = 0; b < size; ++b)
                    match = match && array[b] == static_cast<uint8_t>(i + b);
                break;
            }
        }
        stream.ReadReleaseData();
        if (!match && firstMismatch == kItems)
            firstMismatch = i;
    }
    writer.join();
    // kItems is no valid index, so it stands for "no mismatch"; otherwise the value names the
    // first bad item.
    EXPECT_EQ(kItems, firstMismatch);
}
