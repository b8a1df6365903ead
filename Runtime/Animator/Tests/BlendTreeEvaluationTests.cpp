// A blend tree turned into weighted leaves: weights passed down through a 1D root and a direct
// node, a zero-weight leaf using up its clip slot, the blended duration (scaled up below a weight
// sum of 1, 1 for no weight, missing clips counting 0), and the leaf capacity of each node kind.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
using BlobTransferTest::Fill;
using BlobTransferTest::Point;

BlendTreeNodeConstant* Node(uint32_t type, AnimationMemoryList& memory)
{
    BlendTreeNodeConstant* node = NewRecord<BlendTreeNodeConstant>(memory);
    node->m_BlendType = type;
    node->m_Blend1dData.Set(NewRecord<Blend1dDataConstant>(memory));
    node->m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(memory));
    node->m_BlendDirectData.Set(NewRecord<BlendDirectDataConstant>(memory));
    return node;
}

BlendTreeNodeConstant* Leaf(uint32_t clip, float duration, AnimationMemoryList& memory)
{
    BlendTreeNodeConstant* leaf = Node(kBlendTree1d, memory);
    leaf->m_ClipID = clip;
    leaf->m_Duration = duration;
    leaf->m_CycleOffset = 0.1f;
    return leaf;
}

// Nodes: 0 a 1D root on parameter 7 (thresholds 0, 1) over 1 leaf A and 2 a direct node, whose
// children 3 leaf B and 4 leaf C weigh by parameters 8 and 9.
struct BlendTreeEvaluation : testing::Test
{
    AnimationMemoryList memory;
    BlendTreeConstant tree;
    ValueArrayConstant constant;
    ValueArray values;
    std::vector<float> nodeWeights = std::vector<float>(5), childWeights = std::vector<float>(5);
    std::vector<Vector2f> vectors = std::vector<Vector2f>(5);
    BlendTreeWorkspace workspace{nodeWeights.data(), childWeights.data(), vectors.data(), 5};
    std::vector<BlendTreeLeaf> leaves;
    BlendTreeOutput output;

    BlendTreeEvaluation()
    {
        BlendTreeNodeConstant* root = Node(kBlendTree1d, memory);
        root->m_BlendEventID = 7;
        Fill(root->m_ChildIndices, {1u, 2u}, memory);
        Fill(root->m_Blend1dData->m_ChildThresholdArray, {0.0f, 1.0f}, memory);
        BlendTreeNodeConstant* direct = Node(kBlendTreeDirect, memory);
        Fill(direct->m_ChildIndices, {3u, 4u}, memory);
        Fill(direct->m_BlendDirectData->m_ChildBlendEventIDArray, {8u, 9u}, memory);
        Point(tree.m_NodeArray,
              {root, Leaf(100, 2.0f, memory), direct, Leaf(200, 1.0f, memory), Leaf(300, 1.0f, memory)}, memory);
        Fill(constant.m_ValueArray,
             {ValueConstant{7, 0, kFloatValueType, 0}, ValueConstant{8, 0, kFloatValueType, 1},
              ValueConstant{9, 0, kFloatValueType, 2}},
             memory);
        Fill(values.m_FloatValues, {0.0f, 0.0f, 0.0f}, memory);
        leaves.resize(BlendTreeMaxLeafCount(tree));
        output = BlendTreeOutput{leaves.data(), uint32_t(leaves.size()), 0.0f};
    }
};

TEST_F(BlendTreeEvaluation, WeightsPassDownAndLeavesCarryTheirClipsSpeedsAndSlots)
{
    ASSERT_EQ(leaves.size(), 3u); // A beside the direct node's two
    const std::vector<float> lengths = {9, 9, 1.0f, 4.0f, 3.0f};
    const struct
    {
        float root, b, c;
        uint32_t base;
        std::vector<uint32_t> clips;
        std::vector<float> weights;
        float duration;
    } cases[] = {
        // A: |1·2|·0.5; B: |4·1|·0.5; C weighs 0 but uses slot 4.
        {0.5f, 1.0f, 0.0f, 2, {100, 200}, {0.5f, 0.5f}, 3.0f},
        {0.5f, 0.5f, 0.5f, 2, {100, 200, 300}, {0.5f, 0.25f, 0.25f}, 1.0f + 1.0f + 0.75f},
        // Only A, weighing 0.5: the duration is scaled up by 2.
        {0.5f, 0.0f, 0.0f, 2, {100}, {0.5f}, 2.0f},
        // No weight at all: duration 1.
        {1.0f, 0.0f, 0.0f, 2, {}, {}, 1.0f},
        // Slots past the known clips count as missing (length 0).
        {0.0f, 0.0f, 0.0f, 4, {100}, {1.0f}, 2.0f * 3.0f},
        {0.0f, 0.0f, 0.0f, 5, {100}, {1.0f}, 0.0f},
    };
    for (const auto& c : cases)
    {
        values.m_FloatValues[0] = c.root;
        values.m_FloatValues[1] = c.b;
        values.m_FloatValues[2] = c.c;
        EvaluateBlendTree(tree, constant, values, output, workspace, lengths.data(), uint32_t(lengths.size()), c.base);
        std::vector<uint32_t> clips;
        std::vector<float> weights;
        for (const BlendTreeLeaf& leaf : leaves)
            if (leaf.m_ClipID != kNoBlendTreeID)
            {
                clips.push_back(leaf.m_ClipID);
                weights.push_back(leaf.m_Weight);
            }
        EXPECT_EQ(clips, c.clips) << c.root << " " << c.b << " " << c.c << " " << c.base;
        EXPECT_EQ(weights, c.weights);
        EXPECT_FLOAT_EQ(output.m_BlendedDuration, c.duration);
    }
    values.m_FloatValues[0] = 0.0f;
    EvaluateBlendTree(tree, constant, values, output, workspace, lengths.data(), 5, 0);
    EXPECT_EQ(leaves[0].m_Speed, 0.5f);
    EXPECT_EQ(leaves[0].m_CycleOffset, 0.1f);
}

TEST(BlendTreeMaxLeafCount, CountsNeighbouringPairsFor1dAndEveryChildOtherwise)
{
    AnimationMemoryList memory;
    BlendTreeConstant empty;
    EXPECT_EQ(BlendTreeMaxLeafCount(empty), 0u);
    for (uint32_t type : {kBlendTree1d, kBlendTree2dFreeformCartesian, kBlendTreeDirect})
    {
        // A root over four leaves.
        BlendTreeNodeConstant* root = Node(type, memory);
        Fill(root->m_ChildIndices, {1u, 2u, 3u, 4u}, memory);
        BlendTreeConstant tree;
        Point(tree.m_NodeArray, {root, Leaf(1, 1, memory), Leaf(2, 1, memory), Leaf(3, 1, memory), Leaf(4, 1, memory)},
              memory);
        EXPECT_EQ(BlendTreeMaxLeafCount(tree), type == kBlendTree1d ? 2u : 4u) << type;
    }
    BlendTreeConstant single;
    Point(single.m_NodeArray, {Leaf(1, 1, memory)}, memory);
    EXPECT_EQ(BlendTreeMaxLeafCount(single), 1u);
}
} // namespace
