#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Containers/GrowableBuffer.h"

namespace
{
// Appends a record the way command-stream writers do.
void AppendRecord(GrowableBuffer& buffer, const std::vector<uint8_t>& record)
{
    const size_t start = buffer.GetSize();
    const size_t end = start + record.size();
    buffer.EnsureRoom(start, end);
    if (!record.empty())
        std::memcpy(buffer.GetData() + start, record.data(), record.size());
    buffer.SetSize(end);
}

bool IsAligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % GrowableBuffer::kAlignment == 0; }
} // namespace

TEST(GrowableBuffer, StartsEmptyWithItsInitialCapacity)
{
    GrowableBuffer buffer(256, 8192);
    EXPECT_EQ(256u, buffer.GetCapacity());
    EXPECT_EQ(0u, buffer.GetSize());
    EXPECT_EQ(8192u, buffer.GetGrowthStep());
    ASSERT_NE(nullptr, buffer.GetData());
    EXPECT_TRUE(IsAligned(buffer.GetData()));
}

TEST(GrowableBuffer, GrowsByTheStepOrTheRecordWhicheverIsLarger)
{
    struct Case
    {
        size_t filled;
        size_t record;
        size_t capacityAfter;
    };
    const Case cases[] = {
        {256, 16, 256 + 8192},   // a small record past a full buffer: one step
        {0, 10000, 256 + 10000}, // a record larger than the step: the record's size
        {250, 16, 256 + 8192},   // straddling the end
        {100, 100, 256},         // fits: no growth
    };
    for (const Case& c : cases)
    {
        GrowableBuffer buffer(256, 8192);
        AppendRecord(buffer, std::vector<uint8_t>(c.filled, 0xAB));
        AppendRecord(buffer, std::vector<uint8_t>(c.record, 0xCD));
        EXPECT_EQ(c.capacityAfter, buffer.GetCapacity()) << c.filled << " + " << c.record;
        EXPECT_EQ(c.filled + c.record, buffer.GetSize());
    }
}

TEST(GrowableBuffer, GrowthKeepsContentsAndAlignment)
{
    GrowableBuffer buffer(64, 100);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 300; ++i)
    {
        const std::vector<uint8_t> record(static_cast<size_t>(i % 23 + 1), static_cast<uint8_t>(i));
        AppendRecord(buffer, record);
        expected.insert(expected.end(), record.begin(), record.end());
        ASSERT_TRUE(IsAligned(buffer.GetData()));
    }
    ASSERT_EQ(expected.size(), buffer.GetSize());
    EXPECT_EQ(0, std::memcmp(expected.data(), buffer.GetData(), expected.size()));
}

TEST(GrowableBuffer, ResizeAlwaysReachesTheRecordsEnd)
{
    // A writer whose position ran past the capacity still gets room up to its record's end.
    GrowableBuffer buffer(256, 16);
    buffer.Resize(1000, 1008);
    EXPECT_GE(buffer.GetCapacity(), 1008u);

    // A reversed range grows by the step and never shrinks.
    GrowableBuffer other(256, 16);
    other.Resize(300, 200);
    EXPECT_EQ(272u, other.GetCapacity());
}
