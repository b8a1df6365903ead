// Compiled blend trees: their stored form in both byte orders and through the type tree, the
// upgrade of version-1 nodes, and the check that keeps damaged trees (indices past arrays,
// cycles, arrays shorter than their child counts) from evaluation.
#include <gtest/gtest.h>
#include <functional>
#include <vector>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
using BlobTransferTest::Fill;

// Leaves all three data records null, unlike the nodes of MakeTree, so that writing such a node
// exercises the null pointers.
BlendTreeNodeConstant* Leaf(uint32_t clip, AnimationMemoryList& memory)
{
    BlendTreeNodeConstant* node = AnimationMemoryListNew<BlendTreeNodeConstant>(memory);
    node->m_ClipID = clip;
    node->m_Duration = 1.5f;
    return node;
}

// Node 0: a 1D node over nodes 1 and 2; node 1: a 2D freeform node over leaves 3 and 4;
// node 2: a direct node over leaf 5; leaves 3, 4, 5. Every data record present, as read trees
// have them.
BlendTreeConstant* MakeTree(AnimationMemoryList& memory)
{
    // Every child gets a higher index than its parent (0 to 1 and 2, 1 to 3 and 4, 2 to 5). Keep
    // that order when adding nodes, since BlendTreeConstantIsValid is expected to reject children
    // that point back.
    std::vector<BlendTreeNodeConstant*> nodes(6);
    for (auto*& node : nodes)
        node = AnimationMemoryListNew<BlendTreeNodeConstant>(memory);
    // The root's m_BlendType is left alone because a new node is already a 1D node.
    nodes[0]->m_BlendEventID = 0x1234;
    Fill(nodes[0]->m_ChildIndices, {1u, 2u}, memory);
    nodes[1]->m_BlendType = kBlendTree2dFreeformCartesian;
    nodes[1]->m_BlendEventYID = 0x5678;
    Fill(nodes[1]->m_ChildIndices, {3u, 4u}, memory);
    nodes[2]->m_BlendType = kBlendTreeDirect;
    Fill(nodes[2]->m_ChildIndices, {5u}, memory);
    // The leaves get clips 103, 104 and 105, and only node 4 is mirrored. Offsets in steps of
    // 0.125 are exact in binary, so node 4's 0.5 can be compared with plain equality.
    for (uint32_t clip = 3; clip < 6; ++clip)
    {
        nodes[clip]->m_ClipID = 100 + clip;
        nodes[clip]->m_Mirror = clip == 4;
        nodes[clip]->m_CycleOffset = 0.125f * float(clip);
    }
    for (auto* node : nodes)
    {
        node->m_Blend1dData.Set(AnimationMemoryListNew<Blend1dDataConstant>(memory));
        node->m_Blend2dData.Set(AnimationMemoryListNew<Blend2dDataConstant>(memory));
        node->m_BlendDirectData.Set(AnimationMemoryListNew<BlendDirectDataConstant>(memory));
    }
    Fill(nodes[0]->m_Blend1dData->m_ChildThresholdArray, {-1.0f, 2.0f}, memory);
    // The pair arrays hold n × n entries, four for two children, with zeros where a child meets
    // itself. Entry 1 of the vectors is position 0 minus position 1, (1, 0) - (0, 2) = (1, -2),
    // and entry 2 is its negative. The 0.66 is roughly one over the average magnitude, 1 / 1.5.
    Blend2dDataConstant& plane = *nodes[1]->m_Blend2dData;
    Fill(plane.m_ChildPositionArray, {Vector2f(1, 0), Vector2f(0, 2)}, memory);
    Fill(plane.m_ChildMagnitudeArray, {1.0f, 2.0f}, memory);
    Fill(plane.m_ChildPairVectorArray, {Vector2f(0, 0), Vector2f(1, -2), Vector2f(-1, 2), Vector2f(0, 0)}, memory);
    Fill(plane.m_ChildPairAvgMagInvArray, {0.0f, 0.66f, 0.66f, 0.0f}, memory);
    // Each of the two children has the other as its neighbour. The array is set up by hand here,
    // so its count must match the number of lists allocated.
    MotionNeighborList* lists = AnimationMemoryListNew<MotionNeighborList>(memory, 2);
    Fill(lists[0].m_NeighborArray, {1u}, memory);
    Fill(lists[1].m_NeighborArray, {0u}, memory);
    plane.m_ChildNeighborListArray.count = 2;
    plane.m_ChildNeighborListArray.data.Set(lists);
    Fill(nodes[2]->m_BlendDirectData->m_ChildBlendEventIDArray, {0x9999u}, memory);
    nodes[2]->m_BlendDirectData->m_NormalizedBlendValues = true;

    BlendTreeConstant* tree = AnimationMemoryListNew<BlendTreeConstant>(memory);
    // The tree's array holds pointers to separately allocated nodes, which is why a single slot
    // can be null, as the missing node case needs.
    OffsetPtr<BlendTreeNodeConstant>* slots = AnimationMemoryListNew<OffsetPtr<BlendTreeNodeConstant>>(memory, 6);
    for (size_t i = 0; i < 6; ++i)
        slots[i].Set(nodes[i]);
    tree->m_NodeArray.count = 6;
    tree->m_NodeArray.data.Set(slots);
    return tree;
}

// Reads mostly the last element of an array, where a wrong element size or a short read would
// show. It ends with the validity check, so a tree that was read back must also be accepted for
// evaluation.
void ExpectTree(const BlendTreeConstant& tree)
{
    ASSERT_EQ(tree.m_NodeArray.count, 6u);
    const BlendTreeNodeConstant& root = *tree.m_NodeArray[0];
    EXPECT_EQ(root.m_BlendEventID, 0x1234u);
    EXPECT_FALSE(root.IsLeaf());
    ASSERT_EQ(root.m_Blend1dData->m_ChildThresholdArray.count, 2u);
    EXPECT_EQ(root.m_Blend1dData->m_ChildThresholdArray[1], 2.0f);
    const BlendTreeNodeConstant& plane = *tree.m_NodeArray[1];
    EXPECT_EQ(plane.m_BlendType, uint32_t(kBlendTree2dFreeformCartesian));
    EXPECT_EQ(plane.m_Blend2dData->m_ChildPositionArray[1].y, 2.0f);
    EXPECT_EQ(plane.m_Blend2dData->m_ChildPairVectorArray[1].y, -2.0f);
    EXPECT_EQ(plane.m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0], 0u);
    const BlendTreeNodeConstant& direct = *tree.m_NodeArray[2];
    EXPECT_EQ(direct.m_BlendDirectData->m_ChildBlendEventIDArray[0], 0x9999u);
    EXPECT_TRUE(direct.m_BlendDirectData->m_NormalizedBlendValues);
    const BlendTreeNodeConstant& leaf = *tree.m_NodeArray[4];
    EXPECT_EQ(leaf.m_ClipID, 104u);
    EXPECT_TRUE(leaf.m_Mirror);
    EXPECT_EQ(leaf.m_CycleOffset, 0.5f);
    EXPECT_TRUE(BlendTreeConstantIsValid(tree));
}

// A version-1 node: the 1D thresholds in the node, no data records.
struct NodeVersion1
{
    // Gives the real node's type name, so that the stored data passes for a BlendTreeNodeConstant
    // when it is read.
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    static constexpr bool MightContainPPtr() { return false; }
    // There is no SetVersion call, and that is what makes this data version 1. The member names
    // are part of the stored form and have to stay as they are.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BlendType, "m_BlendType");
        transfer.Transfer(m_ChildIndices, "m_ChildIndices");
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
    uint32_t m_BlendType = 0;
    std::vector<uint32_t> m_ChildIndices{1, 2, 3};
    uint32_t m_ClipID = kNoBlendTreeID;
    std::vector<float> m_ChildThresholdArray{0.0f, 1.0f, 2.0f};
};

// The same node stored under version 2: a stray thresholds member is ignored.
struct NodeVersion2WithStrayThresholds : NodeVersion1
{
    // Hides the base Transfer, which is then called by its qualified name so that both structs
    // store the same members. The version is set before any member is transferred.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        NodeVersion1::Transfer(transfer);
    }
};
} // namespace

TEST(BlendTreeConstant, RoundTripsInBothByteOrders)
{
    AnimationMemoryList source;
    BlendTreeConstant& tree = *MakeTree(source);
    // Checking the source first separates a mistake in MakeTree from one in the transfer.
    ExpectTree(tree);
    {
        // Each read gets a fresh tree and memory list, so values left from an earlier pass cannot
        // satisfy the checks. The bool selects the byte order and must be the same for Write and
        // Read.
        AnimationMemoryList memory;
        BlendTreeConstant read;
        BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(tree), read, memory);
        ExpectTree(read);
    }
    {
        AnimationMemoryList memory;
        BlendTreeConstant read;
        BlobTransferTest::Read<true>(BlobTransferTest::Write<true>(tree), read, memory);
        ExpectTree(read);
    }
    AnimationMemoryList memory;
    BlendTreeConstant read;
    BlobTransferTest::ReadThroughTypeTree(tree, read, memory);
    ExpectTree(read);
}

TEST(BlendTreeConstant, LeavesWithoutDataRecordsReadBackWithThem)
{
    AnimationMemoryList source;
    BlendTreeNodeConstant& leaf = *Leaf(7, source);
    AnimationMemoryList memory;
    BlendTreeNodeConstant read;
    BlobTransferTest::Read<false>(BlobTransferTest::Write<false>(leaf), read, memory);
    EXPECT_EQ(read.m_ClipID, 7u);
    EXPECT_EQ(read.m_Duration, 1.5f);
    // Leaf set none of these records, yet reading creates all three with empty arrays. Code
    // working on a tree read this way can therefore follow the pointers without testing them
    // first.
    ASSERT_FALSE(read.m_Blend1dData.IsNull());
    ASSERT_FALSE(read.m_Blend2dData.IsNull());
    ASSERT_FALSE(read.m_BlendDirectData.IsNull());
    EXPECT_EQ(read.m_Blend2dData->m_ChildNeighborListArray.count, 0u);
    // A node made by a transfer is an inner 1D node with no children.
    BlendTreeNodeConstant fresh;
    EXPECT_FALSE(fresh.IsLeaf());
    EXPECT_EQ(fresh.m_BlendType, uint32_t(kBlendTree1d));
    EXPECT_EQ(fresh.m_BlendEventID, kNoBlendTreeID);
}

TEST(BlendTreeConstant, Version1NodesMoveTheirThresholdsIntoTheirData)
{
    AnimationMemoryList memory;
    NodeVersion1 old;
    BlendTreeNodeConstant read;
    BlobTransferTest::ReadThroughTypeTree(old, read, memory);
    // The stored node had no m_Blend1dData, so a record here with all three thresholds shows that
    // the upgrade ran.
    ASSERT_FALSE(read.m_Blend1dData.IsNull());
    ASSERT_EQ(read.m_Blend1dData->m_ChildThresholdArray.count, 3u);
    EXPECT_EQ(read.m_Blend1dData->m_ChildThresholdArray[2], 2.0f);
    EXPECT_EQ(read.m_ChildIndices.count, 3u);

    NodeVersion2WithStrayThresholds current;
    BlendTreeNodeConstant ignoring;
    BlobTransferTest::ReadThroughTypeTree(current, ignoring, memory);
    // Nothing stored in this node supplies the record, so the pointer keeps its null default. A
    // record here would mean that the version 1 upgrade had run on version 2 data.
    EXPECT_TRUE(ignoring.m_Blend1dData.IsNull());
}

TEST(BlendTreeConstant, DamagedTreesFailTheCheck)
{
    struct Case
    {
        const char* name;
        // Receives the memory list as well, for damage that has to allocate a new array.
        std::function<void(BlendTreeConstant&, AnimationMemoryList&)> damage;
    };
    // Each case breaks one thing in an otherwise valid tree. With six nodes, child index 6 is the
    // first one past the end; an index of 0 in node 1 leads back to the root.
    const Case cases[] = {
        {"child index past the nodes",
         [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[0]->m_ChildIndices[1] = 6; }},
        {"child before its parent (a cycle)",
         [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[1]->m_ChildIndices[0] = 0; }},
        {"child is its parent",
         [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[2]->m_ChildIndices[0] = 2; }},
        {"missing node", [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[3].Set(nullptr); }},
        {"node count past the data",
         [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray.data.Set(nullptr); }},
        {"unknown node type", [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[0]->m_BlendType = 5; }},
        {"too few thresholds",
         [](BlendTreeConstant& t, AnimationMemoryList&) {
             // Only the count shrinks and the data stays: one threshold for two children.
             t.m_NodeArray[0]->m_Blend1dData->m_ChildThresholdArray.count = 1;
         }},
        {"missing 1D data",
         [](BlendTreeConstant& t, AnimationMemoryList&) { t.m_NodeArray[0]->m_Blend1dData.Set(nullptr); }},
        {"pair array not n × n",
         [](BlendTreeConstant& t, AnimationMemoryList&) {
             // Two children need 2 × 2 = 4 pair vectors, so 3 is one short.
             t.m_NodeArray[1]->m_Blend2dData->m_ChildPairVectorArray.count = 3;
         }},
        {"neighbour past the children",
         [](BlendTreeConstant& t, AnimationMemoryList&) {
             // The node has children 0 and 1, which makes 2 the first neighbour index out of
             // range.
             t.m_NodeArray[1]->m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2;
         }},
        {"neighbour count past the data",
         [](BlendTreeConstant& t, AnimationMemoryList&) {
             // The count stays at 1 with no data behind it, so reading the list would follow a
             // null pointer.
             t.m_NodeArray[1]->m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray.data.Set(nullptr);
         }},
        {"too few direct parameters",
         [](BlendTreeConstant& t, AnimationMemoryList&) {
             // Node 2 has one child, which leaves that child without a parameter to weigh it.
             t.m_NodeArray[2]->m_BlendDirectData->m_ChildBlendEventIDArray.count = 0;
         }},
        {"leaf with children",
         [](BlendTreeConstant& t, AnimationMemoryList& memory) {
             // Node 4 exists and comes after node 3, so the range and order rules both hold. What
             // must fail here is that node 3 has a clip and children at once.
             Fill(t.m_NodeArray[3]->m_ChildIndices, {4u}, memory);
         }},
    };
    for (const Case& c : cases)
    {
        // The tree is built anew for each case, so damage does not add up and a failure belongs to
        // the case named in the message.
        AnimationMemoryList memory;
        BlendTreeConstant& tree = *MakeTree(memory);
        c.damage(tree, memory);
        EXPECT_FALSE(BlendTreeConstantIsValid(tree)) << c.name;
    }
    // A tree without nodes is valid, so the check accepting a tree does not promise that node 0
    // exists.
    BlendTreeConstant empty;
    EXPECT_TRUE(BlendTreeConstantIsValid(empty));
}
