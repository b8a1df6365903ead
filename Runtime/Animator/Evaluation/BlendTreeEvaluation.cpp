/*
 * Turns a blend tree into weighted leaf clips in one forward pass over its node array. Each inner
 * node's weight is split among its children by the functions of BlendWeights.h and kept in the
 * workspace until the pass reaches them, so parents have to stand before their children. Leaves
 * that weigh something go to the output in node order and add their clip lengths to the blended
 * duration. BlendTreeMaxLeafCount walks the same array backwards to find how large that output can
 * get.
 */
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Evaluation/BlendWeights.h"

namespace
{
// Fills m_ChildWeights for the one node being expanded; the next inner node overwrites it. Both
// inputs are read whatever the type, and an ID that names no float parameter reads 0.
void ComputeChildWeights(const BlendTreeNodeConstant& node, const ValueArrayConstant& constant,
                         const ValueArray& values, BlendTreeWorkspace& workspace)
{
    const float x = ReadFloatParameter(constant, values, node.m_BlendEventID);
    const float y = ReadFloatParameter(constant, values, node.m_BlendEventYID);
    float* weights = workspace.m_ChildWeights;
    switch (node.m_BlendType)
    {
        case kBlendTree1d: Blend1dWeights(*node.m_Blend1dData, weights, x); break;
        case kBlendTree2dSimpleDirectional: Blend2dSimpleDirectionalWeights(*node.m_Blend2dData, weights, x, y); break;
        case kBlendTree2dFreeformDirectional:
            Blend2dFreeformDirectionalWeights(*node.m_Blend2dData, weights, workspace.m_ChildVectors, x, y);
            break;
        case kBlendTree2dFreeformCartesian: Blend2dFreeformCartesianWeights(*node.m_Blend2dData, weights, x, y); break;
        // Every type not named above is treated as a direct blend and needs m_BlendDirectData.
        default: BlendDirectWeights(*node.m_BlendDirectData, constant, values, weights); break;
    }
}
} // namespace

uint32_t BlendTreeMaxLeafCount(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.count;
    if (nodeCount == 0)
        return 0;
    // Children come after their parents, so counting from the last node up sees every child first.
    std::vector<uint32_t> counts(nodeCount, 0);
    for (uint32_t i = nodeCount; i-- > 0;)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const BlobArray<uint32_t>& children = node.m_ChildIndices;
        // A node may be a leaf and list children too. Evaluation stops at the leaf, so counting
        // both can only make the bound larger.
        const uint32_t self = node.IsLeaf() ? 1 : 0;
        uint32_t count = 0;
        if (node.m_BlendType == kBlendTree1d && children.count != 0)
        {
            // Covers a single child, for which the loop over neighbouring pairs does not run.
            count = counts[children[0]];
            // A 1D blend gives weight to at most two neighbours. Three children that count 1, 1
            // and 3 make 4 here, where another node type would make 5.
            for (uint32_t k = 0; k + 1 < children.count; ++k)
                count = std::max(count, counts[children[k]] + counts[children[k + 1]]);
            count = std::max(count, self);
        }
        else
        {
            for (uint32_t child : children)
                count += counts[child];
            count += self;
        }
        counts[i] = count;
    }
    return counts[0];
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const ValueArrayConstant& constant, const ValueArray& values,
                       BlendTreeOutput& output, BlendTreeWorkspace& workspace, const float* clipLengths,
                       uint32_t clipCount, uint32_t leafSlotBase)
{
    // Clears every entry up front, so those behind the last leaf written are recognisable by their
    // ID.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ClipID = kNoBlendTreeID;
    output.m_BlendedDuration = 0.0f;
    const uint32_t nodeCount = std::min(tree.m_NodeArray.count, workspace.m_NodeCapacity);
    // Nodes that no parent gives a weight to must read 0, not a weight left by the previous
    // evaluation.
    std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + nodeCount, 0.0f);
    if (nodeCount != 0)
        workspace.m_NodeWeights[0] = 1.0f;
    uint32_t slot = leafSlotBase;
    uint32_t leafCount = 0;
    float weightSum = 0.0f;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        const float weight = workspace.m_NodeWeights[i];
        if (node.IsLeaf())
        {
            if (weight > 0.0f && leafCount < output.m_Capacity)
            {
                BlendTreeLeaf& leaf = output.m_Leaves[leafCount++];
                leaf.m_Weight = weight;
                leaf.m_ClipID = node.m_ClipID;
                // The node's duration scales the clip's length, so a duration of 2 plays at speed
                // 0.5. A negative one plays at negative speed, which is why the length below is
                // taken absolute.
                leaf.m_Speed = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                leaf.m_CycleOffset = node.m_CycleOffset;
                leaf.m_Mirror = node.m_Mirror;
                const float length = slot < clipCount ? clipLengths[slot] : 0.0f;
                // Clips of length 2 and 4 with node duration 1 and weights 0.25 and 0.75 give 0.5
                // + 3 = 3.5.
                output.m_BlendedDuration += std::fabs(length * node.m_Duration) * weight;
                weightSum += weight;
            }
            // Advances for weightless leaves too, so a leaf's slot depends on its place in the
            // tree and not on the parameters.
            ++slot;
            continue;
        }
        const uint32_t childCount = node.m_ChildIndices.count;
        if (childCount == 0 || childCount > workspace.m_NodeCapacity)
            continue;
        ComputeChildWeights(node, constant, values, workspace);
        // m_NodeWeights is written ahead of the pass: a child index at or below i would come too
        // late to count.
        for (uint32_t k = 0; k < childCount; ++k)
            if (node.m_ChildIndices[k] < nodeCount)
                workspace.m_NodeWeights[node.m_ChildIndices[k]] = workspace.m_ChildWeights[k] * weight;
    }
    if (weightSum == 0.0f)
        output.m_BlendedDuration = 1.0f;
    else if (weightSum < 1.0f)
        output.m_BlendedDuration /= weightSum;
}
