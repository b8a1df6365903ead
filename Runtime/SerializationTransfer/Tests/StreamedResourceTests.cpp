/*
 * Checks how a StreamedResource is described, stored and read back. One sample value passes
 * through its own Transfer method in different ways: into a type tree that records the fields, and
 * into bytes and back in both byte orders. The last test writes a narrower record and reads it
 * with SafeBinaryRead, which uses the type tree of the stored bytes to fill the current fields, so
 * the converter table has to be filled before that read.
 */
#include <gtest/gtest.h>

#include <string>
#include "Runtime/SerializationTransfer/FileSystem/StreamedResource.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/StandardConverters.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

namespace
{
template<class T> TypeTree DescribeLayout(T& value)
{
    TypeTree tree;
    ProxyTransfer transfer(tree, kNoTransferInstructionFlags, &value, sizeof(T));
    transfer.Transfer(value, "Base");
    return tree;
}

StreamedResource Sample()
{
    StreamedResource resource;
    resource.m_Source = "sharedassets0.resS";
    // The offset needs more than 32 bits, so a path that kept only the low word would yield 0x10
    // and fail the comparisons.
    resource.m_Offset = 0x0000000500000010ull;
    resource.m_Size = 4096;
    return resource;
}

TEST(StreamedResource, DescribesItsThreeInnerFields)
{
    StreamedResource resource = Sample();
    const TypeTree tree = DescribeLayout(resource);
    SCOPED_TRACE(TypeTreeTestSupport::DescribeTree(tree));
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("StreamedResource", root.Type());

    struct Field
    {
        const char* name;
        const char* type;
    };
    const Field fields[] = {{"m_Source", "string"}, {"m_Offset", "UInt64"}, {"m_Size", "UInt64"}};
    TypeTreeIterator child = root.Children();
    for (const Field& field : fields)
    {
        // ASSERT ends the test on a missing field, because the checks below dereference child.
        ASSERT_TRUE(child);
        EXPECT_STREQ(field.name, child.Name());
        EXPECT_STREQ(field.type, child.Type());
        EXPECT_EQ(uint32_t(kMetaInnerField), child->m_MetaFlag & kMetaInnerField) << field.name;
        child = child.Next();
    }
    // After three steps the iterator must be null, so a field added to the layout fails here until
    // the table above lists it.
    EXPECT_FALSE(child);
    // The 64-bit values begin on a 4-byte boundary after the text.
    EXPECT_NE(0u, root.Children()->m_MetaFlag & kMetaAlignAfter);
}

TEST(StreamedResource, RoundTripsInBothByteOrdersWithTheValuesAligned)
{
    StreamedResource written = Sample();
    const dynamic_array<uint8_t> native = TransferTest::WriteValue<false>(written);
    const dynamic_array<uint8_t> swapped = TransferTest::WriteValue<true>(written);
    // 4 (length) + 18 (text) + 2 (padding) + 8 + 8.
    ASSERT_EQ(40u, native.size());
    ASSERT_EQ(40u, swapped.size());
    // m_Offset fills bytes 24 to 31. Swapped they are 00 00 00 05 00 00 00 10, which puts 0x05 at
    // 27 and 0x10 at 31.
    EXPECT_EQ(0x10, native[24]);  // m_Offset, low byte first in the machine's order
    EXPECT_EQ(0x05, swapped[27]); // and high byte first when swapped
    EXPECT_EQ(0x10, swapped[31]);

    StreamedResource read, readSwapped;
    EXPECT_EQ(native.size(), TransferTest::ReadValue<false>(native, read));
    EXPECT_EQ(swapped.size(), TransferTest::ReadValue<true>(swapped, readSwapped));
    EXPECT_EQ(written, read);
    EXPECT_EQ(written, readSwapped);

    StreamedResource other = written;
    other.m_Size = 1;
    EXPECT_NE(written, other);
    other = written;
    other.m_Source = "sharedassets1.resS";
    EXPECT_NE(written, other);
}

// An older layout that stored the two values as 32-bit fields.
struct NarrowStreamedResource
{
    KavriStr m_Source;
    uint32_t m_Offset = 0;
    uint32_t m_Size = 0;

    // Returns the type name of the current structure, so the two layouts disagree in field widths
    // but not in the root's type.
    static const char* GetTypeString() { return "StreamedResource"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source", kMetaInnerField);
        transfer.Align();
        transfer.Transfer(m_Offset, "m_Offset", kMetaInnerField);
        transfer.Transfer(m_Size, "m_Size", kMetaInnerField);
    }
};

TEST(StreamedResource, ReadsAStoredLayoutOfOtherWidthsThroughConverters)
{
    // The table outlives a single test, so it is filled only while it is still empty.
    if (GetConverterCount() == 0)
        RegisterStandardConverters();
    NarrowStreamedResource narrow;
    narrow.m_Source = "audio.resS";
    narrow.m_Offset = 123456;
    narrow.m_Size = 789;
    // The tree and the bytes must come from the same record, since the reader finds the stored
    // fields in the bytes by this tree.
    const TypeTree stored = DescribeLayout(narrow);
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(narrow);

    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    CachedReader& cache = transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc);
    cache.BeginReading(&reader, 0, bytes.size());
    StreamedResource resource;
    transfer.Transfer(resource, "Base");
    cache.EndReading();
    EXPECT_EQ("audio.resS", resource.m_Source);
    EXPECT_EQ(123456u, resource.m_Offset);
    EXPECT_EQ(789u, resource.m_Size);
}
} // namespace
