// The stored forms of compiled animation data: offset pointers (stored as their target), blob
// arrays of records and of pointers, fixed-capacity arrays; round trips in both byte orders,
// reading through a type tree with longer and shorter stored arrays, targets far from their
// pointers, and damaged counts.
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"

namespace
{
using BlobTransferTest::Read;
using BlobTransferTest::ReadThroughTypeTree;
using BlobTransferTest::Write;

struct BlobLeaf
{
    static const char* GetTypeString() { return "BlobLeaf"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Index, "m_Index");
        transfer.Transfer(m_Weight, "m_Weight");
    }
    uint32_t m_Index = 7;
    float m_Weight = 0.5f;
};

struct BlobNode
{
    static const char* GetTypeString() { return "BlobNode"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        TransferBlobArray(m_Leaves, "m_Leaves", transfer);
        TransferOffsetPtr(m_Single, "m_Single", transfer);
        TransferBlobArray(m_Pointers, "m_Pointers", transfer);
        TransferStaticVector(m_Fixed, "m_Fixed", transfer);
    }
    uint32_t m_Value = 0;
    BlobArray<BlobLeaf> m_Leaves;
    OffsetPtr<BlobLeaf> m_Single;
    BlobArray<OffsetPtr<BlobLeaf>> m_Pointers;
    uint32_t m_Fixed[3] = {};
};

// The same record with a fixed-capacity array of another length, as other data may store it.
template<int N> struct StoredNode
{
    static const char* GetTypeString() { return "BlobNode"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Value, "m_Value");
        TransferStaticVector(m_Fixed, "m_Fixed", transfer);
    }
    uint32_t m_Value = 0;
    uint32_t m_Fixed[N] = {};
};

// A node with every kind of member filled, its storage in memory.
BlobNode* MakeFilledNode(AnimationMemoryList& memory)
{
    BlobNode* node = AnimationMemoryListNew<BlobNode>(memory);
    node->m_Value = 0x01020304;
    BlobLeaf* leaves = AnimationMemoryListNew<BlobLeaf>(memory, 2);
    leaves[0] = {11, 1.5f};
    leaves[1] = {12, -2.0f};
    node->m_Leaves.count = 2;
    node->m_Leaves.data.Set(leaves);
    BlobLeaf* single = AnimationMemoryListNew<BlobLeaf>(memory);
    *single = {21, 0.25f};
    node->m_Single.Set(single);
    OffsetPtr<BlobLeaf>* pointers = AnimationMemoryListNew<OffsetPtr<BlobLeaf>>(memory, 3);
    pointers[0].Set(&leaves[1]);
    pointers[1].Set(single);
    pointers[2].Set(&leaves[0]);
    node->m_Pointers.count = 3;
    node->m_Pointers.data.Set(pointers);
    node->m_Fixed[0] = 31;
    node->m_Fixed[1] = 32;
    node->m_Fixed[2] = 33;
    return node;
}

void ExpectLeaf(const BlobLeaf* leaf, uint32_t index, float weight)
{
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->m_Index, index);
    EXPECT_EQ(leaf->m_Weight, weight);
}

void ExpectFilledNode(const BlobNode& node)
{
    EXPECT_EQ(node.m_Value, 0x01020304u);
    ASSERT_EQ(node.m_Leaves.count, 2u);
    ExpectLeaf(&node.m_Leaves[0], 11, 1.5f);
    ExpectLeaf(&node.m_Leaves[1], 12, -2.0f);
    ExpectLeaf(node.m_Single.Get(), 21, 0.25f);
    // Pointers are stored as their targets: the copies read back are equal, not shared.
    ASSERT_EQ(node.m_Pointers.count, 3u);
    ExpectLeaf(node.m_Pointers[0].Get(), 12, -2.0f);
    ExpectLeaf(node.m_Pointers[1].Get(), 21, 0.25f);
    ExpectLeaf(node.m_Pointers[2].Get(), 11, 1.5f);
    EXPECT_EQ(node.m_Fixed[0], 31u);
    EXPECT_EQ(node.m_Fixed[2], 33u);
}

template<class Swap> class BlobTransferByteOrder : public ::testing::Test
{
};
struct NativeOrder : std::false_type
{
};
struct SwappedOrder : std::true_type
{
};
typedef ::testing::Types<NativeOrder, SwappedOrder> ByteOrders;
TYPED_TEST_SUITE(BlobTransferByteOrder, ByteOrders);
} // namespace

TYPED_TEST(BlobTransferByteOrder, EveryMemberRoundTrips)
{
    constexpr bool kSwap = TypeParam::value;
    AnimationMemoryList source;
    const dynamic_array<uint8_t> bytes = Write<kSwap>(*MakeFilledNode(source));
    AnimationMemoryList memory;
    BlobNode* copy = AnimationMemoryListNew<BlobNode>(memory);
    Read<kSwap>(bytes, *copy, memory);
    ExpectFilledNode(*copy);
}

TYPED_TEST(BlobTransferByteOrder, NullPointersAndEmptyArraysStayReadable)
{
    constexpr bool kSwap = TypeParam::value;
    BlobNode empty;
    const dynamic_array<uint8_t> bytes = Write<kSwap>(empty);
    // Value, leaf count 0, a default target (two words), pointer count 0, fixed count 3 and its
    // three values: nine words.
    ASSERT_EQ(bytes.size(), 9u * 4u);
    AnimationMemoryList memory;
    BlobNode read;
    Read<kSwap>(bytes, read, memory);
    EXPECT_TRUE(read.m_Leaves.data.IsNull());
    EXPECT_EQ(read.m_Leaves.count, 0u);
    EXPECT_TRUE(read.m_Pointers.data.IsNull());
    // A null pointer is written as a default target, which reads back as a target.
    ExpectLeaf(read.m_Single.Get(), 7, 0.5f);
}

TEST(BlobTransfer, SwappedFormIsTheNativeFormWordByWord)
{
    AnimationMemoryList source;
    BlobNode& node = *MakeFilledNode(source);
    const dynamic_array<uint8_t> native = Write<false>(node);
    const dynamic_array<uint8_t> swapped = Write<true>(node);
    ASSERT_EQ(native.size(), swapped.size());
    ASSERT_EQ(native.size() % 4, 0u);
    for (size_t i = 0; i < native.size(); i += 4)
    {
        uint32_t word;
        memcpy(&word, native.data() + i, 4);
        SwapEndianBytes(word);
        EXPECT_EQ(memcmp(&word, swapped.data() + i, 4), 0) << "word " << i / 4;
    }
}

TEST(BlobTransfer, TypeTreeReadingKeepsWhatFitsInAFixedCapacityArray)
{
    AnimationMemoryList memory;
    StoredNode<5> longer;
    longer.m_Value = 9;
    for (int i = 0; i < 5; ++i)
        longer.m_Fixed[i] = uint32_t(100 + i);
    BlobNode fromLonger;
    ReadThroughTypeTree(longer, fromLonger, memory);
    EXPECT_EQ(fromLonger.m_Value, 9u);
    EXPECT_EQ(fromLonger.m_Fixed[0], 100u);
    EXPECT_EQ(fromLonger.m_Fixed[2], 102u);

    StoredNode<1> shorter;
    shorter.m_Fixed[0] = 55;
    BlobNode fromShorter;
    fromShorter.m_Fixed[1] = 66;
    fromShorter.m_Fixed[2] = 77;
    ReadThroughTypeTree(shorter, fromShorter, memory);
    EXPECT_EQ(fromShorter.m_Fixed[0], 55u);
    EXPECT_EQ(fromShorter.m_Fixed[1], 66u);
    EXPECT_EQ(fromShorter.m_Fixed[2], 77u);
    // Members absent from the stored tree keep their values; a pointer gets no target.
    EXPECT_TRUE(fromShorter.m_Single.IsNull());
}

TEST(BlobTransfer, TypeTreeRoundTripMatchesTheStreamedOne)
{
    AnimationMemoryList source;
    AnimationMemoryList memory;
    BlobNode read;
    ReadThroughTypeTree(*MakeFilledNode(source), read, memory);
    ExpectFilledNode(read);
}

TEST(BlobTransfer, PointersReachTargetsInSeparateAllocations)
{
    // A record on the stack and a target in the heap lie further apart than 32 bits reach on
    // 64-bit systems; the pointer keeps the whole distance.
    auto target = std::make_unique<BlobLeaf>();
    target->m_Index = 99;
    BlobNode node;
    node.m_Single.Set(target.get());
    const intptr_t distance = reinterpret_cast<intptr_t>(target.get()) - reinterpret_cast<intptr_t>(&node);
    EXPECT_GT(distance > 0 ? distance : -distance, intptr_t(1) << 32);
    EXPECT_EQ(node.m_Single.Get(), target.get());
    // Moving a record with its targets keeps every pointer valid inside the copy.
    struct Pair
    {
        OffsetPtr<BlobLeaf> pointer;
        BlobLeaf leaf;
    };
    Pair first;
    first.leaf.m_Index = 5;
    first.pointer.Set(&first.leaf);
    alignas(Pair) unsigned char moved[sizeof(Pair)];
    memcpy(moved, &first, sizeof(Pair));
    const Pair& second = *reinterpret_cast<const Pair*>(moved);
    EXPECT_EQ(second.pointer.Get(), &second.leaf);
}

TEST(BlobTransfer, DamagedCountsReadNoElements)
{
    // A node whose leaf count, and then pointer count, claims far more than the data holds.
    for (size_t countWord : {1u, 4u})
    {
        BlobNode empty;
        dynamic_array<uint8_t> bytes = Write<false>(empty);
        const uint32_t huge = 0x7FFFFFF0u;
        memcpy(bytes.data() + countWord * 4, &huge, 4);
        TransferTest::LogCapture log;
        AnimationMemoryList memory;
        BlobNode read;
        Read<false>(bytes, read, memory);
        EXPECT_EQ(read.m_Leaves.count, 0u) << countWord;
        EXPECT_EQ(read.m_Pointers.count, 0u) << countWord;
        EXPECT_NE(log.Text().find("corrupted"), std::string::npos) << countWord;
    }
}
