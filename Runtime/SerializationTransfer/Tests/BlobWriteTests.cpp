/*
 * Checks how BlobWrite flattens a record and the targets of its offset pointers into one byte
 * array. The root's block comes first, targets follow as blocks of their own, and each pointer
 * stores the distance from its own position to its target. Most tests fill a source object,
 * transfer it as "Base" and compare raw offsets through At or cast the bytes back to the record
 * type. Others open a block by hand with Push and Pop to transfer chosen fields. Reuse of equal
 * blocks, foreign targets, padding, overlong structures and a failing allocator are covered as
 * well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"
#include "Runtime/SerializationTransfer/Blob/CopyBlob.h"
#include "Runtime/SerializationTransfer/Tests/TypeTreeTestSupport.h"

using TypeTreeTestSupport::LogCapture;

namespace
{
struct Leaf // 8 bytes
{
    float weight;
    uint32_t tag;

    static const char* GetTypeString() { return "Leaf"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "weight");
        transfer.Transfer(tag, "tag");
    }
};

struct Node // 24 bytes: id, pointer, count, pointer
{
    // Offsets in the record: id 0, leaf 4, count 12, values 16.
    uint32_t id;
    OffsetPtr<Leaf> leaf;
    uint32_t count;
    OffsetPtr<float> values;

    static const char* GetTypeString() { return "Node"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(leaf, "leaf");
        transfer.Transfer(count, "count");
        // The pointer carries no length, so the count goes along with it and must match the
        // elements that values points at.
        transfer.TransferOffsetPtr(values, count, "values");
    }
};
static_assert(sizeof(Node) == 24, "the layout the tests expect");

struct TwoArrays // 20 bytes
{
    // Offsets in the record: count 0, first 4, second 12.
    uint32_t count;
    OffsetPtr<float> first;
    OffsetPtr<float> second;

    static const char* GetTypeString() { return "TwoArrays"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.TransferOffsetPtr(first, count, "first");
        transfer.TransferOffsetPtr(second, count, "second");
    }
};

// Sources live in one object, so their offset pointers reach each other.
struct NodeSource
{
    Node root;
    Leaf leaf;
    float values[3];
};

struct TwoArraysSource
{
    TwoArrays root;
    float first[2];
    float second[2];
};

// Copies the value out because a blob offset need not suit T's alignment, such as an int64_t at
// offset 4. Nothing checks the range, so tests assert the blob's size first.
template<class T> T At(const BlobWrite::container_type& blob, size_t offset)
{
    T value;
    memcpy(&value, blob.data() + offset, sizeof(T));
    return value;
}

// Without a leaf the pointer is left as it was, so the source must arrive zeroed, as NodeSource
// source{} does.
void MakeNode(NodeSource& source, bool withLeaf)
{
    source.root.id = 7;
    source.leaf = Leaf{2.5f, 0xABCD};
    if (withLeaf)
        source.root.leaf.Set(&source.leaf);
    source.values[0] = 1.0f;
    source.values[1] = 2.0f;
    source.values[2] = 3.0f;
    source.root.count = 3;
    source.root.values.Set(source.values);
}
} // namespace

TEST(BlobWrite, BuildsABlobUsableInPlaceForThePlayer)
{
    NodeSource source{};
    MakeNode(source, true);
    BlobWrite::container_type blob;
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(source.root, "Base");
    // Depth zero means that each block opened during the transfer was closed again.
    EXPECT_EQ(0u, writer.GetBlockDepth());

    // Root block (24 bytes), the leaf's block at 24, the values' block at 32.
    ASSERT_EQ(24u + 8 + 12, blob.size());
    EXPECT_EQ(7u, At<uint32_t>(blob, 0));
    // The leaf's block starts at 24 and its pointer lies at 4, so the stored offset is 20. The
    // values pointer below lies at 16 with its target at 32, which gives 16.
    EXPECT_EQ(24 - 4, At<int32_t>(blob, 4)); // offset from the pointer's own address
    EXPECT_EQ(0u, At<uint32_t>(blob, 8));    // the sign word of a forward offset
    EXPECT_EQ(3u, At<uint32_t>(blob, 12));
    EXPECT_EQ(32 - 16, At<int32_t>(blob, 16));
    EXPECT_EQ(0u, At<uint32_t>(blob, 20));
    EXPECT_EQ(0xABCDu, At<uint32_t>(blob, 28));

    const Node& copy = *reinterpret_cast<const Node*>(blob.data());
    EXPECT_EQ(2.5f, copy.leaf->weight);
    EXPECT_EQ(3.0f, copy.values[2]);
}

TEST(BlobWrite, NullPointersWriteZeroAndStartNoBlock)
{
    NodeSource source{};
    MakeNode(source, false);
    // The values pointer is still set here. The zero count alone must make it come out as null,
    // without a block behind the 24 bytes of the root.
    source.root.count = 0;
    BlobWrite::container_type blob;
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.Transfer(source.root, "Base");
    ASSERT_EQ(24u, blob.size());
    EXPECT_EQ(0, At<int64_t>(blob, 4));
    EXPECT_EQ(0, At<int64_t>(blob, 16));
}

TEST(BlobWrite, DeduplicationPointsAtAnEarlierEqualCopy)
{
    TwoArraysSource source{};
    source.root.count = 2;
    source.first[0] = source.second[0] = 4.0f;
    source.first[1] = source.second[1] = 5.0f;
    source.root.first.Set(source.first);
    source.root.second.Set(source.second);

    BlobWrite::container_type plain;
    BlobWrite plainWriter(plain, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    plainWriter.Transfer(source.root, "Base");
    // Reduction is off by default: two equal arrays take 8 bytes each, 36 in all.
    EXPECT_EQ(20u + 8 + 8, plain.size());

    BlobWrite::container_type reduced;
    BlobWrite reducingWriter(reduced, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    // Has to be switched on before the transfer, because equal blocks are looked for while
    // writing.
    reducingWriter.SetReduceCopy(true);
    reducingWriter.Transfer(source.root, "Base");
    ASSERT_EQ(20u + 8, reduced.size()); // the second copy was dropped
    EXPECT_EQ(20 - 4, At<int64_t>(reduced, 4));
    // The second pointer lies at 12 and the shared block at 20, so it stores 8, while the first
    // stores 16 from position 4.
    EXPECT_EQ(20 - 12, At<int64_t>(reduced, 12)); // refers to the first copy
    const TwoArrays& copy = *reinterpret_cast<const TwoArrays*>(reduced.data());
    EXPECT_EQ(5.0f, copy.second[1]);
}

TEST(BlobWrite, ACopyBeforeThePointerGivesANegativeOffset)
{
    TwoArraysSource source{};
    const float one = 1.0f;
    // Read as an integer, the count is now 0x3F800000, over a billion. TwoArrays::Transfer would
    // use it as the array length, so the fields are transferred by hand with lengths 1 and 0.
    memcpy(&source.root.count, &one, 4); // the count's bits equal the first element
    source.first[0] = 1.0f;
    source.root.first.Set(source.first);
    // Written as one element: [1.0f] equals the count at offset 0.
    BlobWrite::container_type blob;
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.SetReduceCopy(true);
    // The hand-opened block must be as large as the whole record, so that its three fields fit,
    // and needs a matching Pop.
    writer.Push(sizeof(TwoArrays), &source.root, 4);
    writer.Transfer(source.root.count, "count");
    writer.TransferOffsetPtr(source.root.first, 1, "first");
    writer.TransferOffsetPtr(source.root.second, 0, "second");
    writer.Pop();
    ASSERT_EQ(20u, blob.size());
    // The offset and its sign word make the pointer's 64-bit offset: -4 in place.
    EXPECT_EQ(0 - 4, At<int32_t>(blob, 4));
    // As a 64-bit number -4 is 0xFFFFFFFFFFFFFFFC, so its upper word is all ones.
    EXPECT_EQ(0xFFFFFFFFu, At<uint32_t>(blob, 8));
    const TwoArrays& copy = *reinterpret_cast<const TwoArrays*>(blob.data());
    EXPECT_EQ(static_cast<const void*>(&copy.count), static_cast<const void*>(copy.first.Get()));
}

TEST(BlobWrite, OtherTargetsTakeTheirOffsetWidthAndByteOrder)
{
    struct Case
    {
        BuildTargetPlatform target;
        bool swap;
        bool wide;     // 64-bit offsets
        bool signWord; // the running player's sign word after a 32-bit offset
    };
    const Case cases[] = {
        {kBuildNoTargetPlatform, false, false, true},
        {5, false, false, false},
        {5, true, false, false},
        {19, false, true, false},
        {24, true, true, false},
        {25, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "target " << c.target << (c.swap ? " swapped" : ""));
        NodeSource source{};
        MakeNode(source, true);
        BlobWrite::container_type blob;
        BlobWrite writer(blob, c.swap ? kConvertEndianess : kNoTransferInstructionFlags, c.target);
        EXPECT_EQ(c.wide, writer.Use64BitOffsetPtr());
        EXPECT_EQ(c.signWord, writer.HasOffsetPtrWithDebugPtr());
        EXPECT_EQ(c.swap, writer.ConvertEndianess());
        // Validation is expected exactly when a stored pointer takes 8 bytes, either as a wide
        // offset or as a narrow one with its sign word. A bare 32-bit offset makes the stored
        // layout differ from the one in memory.
        EXPECT_EQ(c.signWord == !c.wide, writer.AllowDataLayoutValidation());
        EXPECT_EQ(c.target > 0, writer.IsBuildingTargetPlatform(kBuildAnyPlayerData));
        EXPECT_TRUE(writer.IsBuildingTargetPlatform(c.target));
        writer.Transfer(source.root, "Base");

        // Fields after a pointer move with its width: the count lies at 12 behind an 8-byte
        // pointer and at 8 behind a 4-byte one.
        const size_t pointerSize = (c.wide || c.signWord) ? 8 : 4;
        uint32_t id = At<uint32_t>(blob, 0);
        if (c.swap)
            SwapEndianBytes(id);
        EXPECT_EQ(7u, id);
        int64_t offset;
        if (c.wide)
        {
            offset = At<int64_t>(blob, 4);
            if (c.swap)
                SwapEndianBytes(offset);
        }
        else
        {
            // Swapped at its stored width first and widened afterwards. Swapping the widened value
            // would move the bytes into the wrong half.
            int32_t narrow = At<int32_t>(blob, 4);
            if (c.swap)
                SwapEndianBytes(narrow);
            offset = narrow;
        }
        // With 4-byte pointers the fields fill only 16 bytes, but the root's block keeps its 24,
        // so the leaf starts at 24 for every target here.
        EXPECT_EQ(24 - 4, offset); // blocks follow the structure's in-memory size
        uint32_t count = At<uint32_t>(blob, 4 + pointerSize);
        if (c.swap)
            SwapEndianBytes(count);
        EXPECT_EQ(3u, count);
        float weight = At<float>(blob, 24);
        if (c.swap)
            SwapEndianBytes(weight);
        EXPECT_EQ(2.5f, weight);
    }
}

TEST(BlobWrite, AStructureThatWritesMoreThanItsSizeIsRefused)
{
    struct Source
    {
        // A local struct cannot have a member template, hence no Transfer method; the test
        // transfers the field itself, twice.
        uint32_t value;
        static const char* GetTypeString() { return "Short"; }
    };
    BlobWrite::container_type blob;
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    Source source{9};
    LogCapture log;
    writer.Push(sizeof(Source), &source, 4);
    writer.Transfer(source.value, "value");
    writer.Transfer(source.value, "again"); // past the block's 4 bytes
    writer.Pop();
    // The refused write neither grows the block nor overwrites the value already in it.
    ASSERT_EQ(4u, blob.size());
    EXPECT_EQ(9u, At<uint32_t>(blob, 0));
    EXPECT_TRUE(log.Contains("more bytes than its size"));
}

namespace
{
struct alignas(16) Wide // 32 bytes: 16-aligned, 12 bytes of tail padding
{
    // The lanes take 16 bytes and the tag 4; the alignment of 16 rounds these 20 bytes up to 32.
    float lanes[4];
    uint32_t tag;

    static const char* GetTypeString() { return "Wide"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (float& lane : lanes)
            transfer.Transfer(lane, "lane");
        transfer.Transfer(tag, "tag");
    }
};

// A bool not followed by an alignment step, a nested record with tail padding, then scalars.
struct Padded // 64 bytes
{
    bool flag;
    uint32_t afterFlag; // at 4
    Wide wide;          // at 16
    uint32_t afterWide; // at 48
    // At 52, followed by count at 60, which fills the 64 bytes exactly.
    OffsetPtr<float> values;
    uint32_t count;

    static const char* GetTypeString() { return "Padded"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Transfer(afterFlag, "afterFlag");
        transfer.Transfer(wide, "wide");
        transfer.Transfer(afterWide, "afterWide");
        // The count is taken from the live record, so it may be transferred after the pointer when
        // writing.
        transfer.TransferOffsetPtr(values, count, "values");
        transfer.Transfer(count, "count");
    }
};

struct NoRoom final : BlobAllocator
{
    void* Allocate(size_t, size_t) override { return nullptr; }
};
} // namespace

TEST(BlobWrite, MembersLieWhereTheCompilerPutsThem)
{
    float values[2] = {6.5f, -1.0f};
    Padded source{true, 11, Wide{{1, 2, 3, 4}, 5}, 12, {}, 2};
    source.values.Set(values);
    BlobWrite::container_type blob;
    // Written without gaps, afterFlag would land at 1 and afterWide right behind the tag. Each
    // field has to keep its offset in memory, including the 12 padding bytes at the end of wide,
    // or the cast below would read wrong values.
    WriteConstantBlob(source, blob);
    ASSERT_EQ(sizeof(Padded) + sizeof(values), blob.size());
    const Padded& copy = *reinterpret_cast<const Padded*>(blob.data());
    EXPECT_TRUE(copy.flag);
    EXPECT_EQ(11u, copy.afterFlag);
    EXPECT_EQ(3.0f, copy.wide.lanes[2]);
    EXPECT_EQ(5u, copy.wide.tag);
    EXPECT_EQ(12u, copy.afterWide);
    EXPECT_EQ(2u, copy.count);
    EXPECT_EQ(-1.0f, copy.values[1]);
}

TEST(BlobWrite, CopyBlobGivesNothingWhenTheAllocatorHasNoRoom)
{
    Padded source{};
    NoRoom allocator;
    // Starts at a value other than zero, so the check below proves that CopyBlob resets the size
    // on failure.
    size_t size = 99;
    EXPECT_EQ(nullptr, CopyBlob(source, allocator, size));
    EXPECT_EQ(0u, size);
}
