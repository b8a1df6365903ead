/*
 * Walks a blend tree's node array once, in index order, and refuses the tree at the first node
 * whose links or data could lead an evaluator outside an array. The tree-level pass tests presence
 * and child indices; the per-type helpers then compare an inner node's data arrays with its child
 * count. Nothing is modified, and null tests come before the pointers they cover are followed.
 */
#include "Runtime/Animator/Constants/BlendTreeConstant.h"

namespace
{
// The array holds exactly count elements (storage present unless empty).
template<class T> bool Holds(const BlobArray<T>& array, uint64_t count)
{
    return array.count == count && (count == 0 || !array.data.IsNull());
}

bool IsValid2dData(const Blend2dDataConstant& data, uint32_t n)
{
    // Squared in 64 bits: with n = 65536 a 32-bit product would wrap to 0, and two empty pair
    // arrays would pass.
    const uint64_t pairs = uint64_t(n) * n;
    if (!Holds(data.m_ChildPositionArray, n) || !Holds(data.m_ChildMagnitudeArray, n) ||
        !Holds(data.m_ChildPairVectorArray, pairs) || !Holds(data.m_ChildPairAvgMagInvArray, pairs) ||
        !Holds(data.m_ChildNeighborListArray, n))
        return false;
    for (const MotionNeighborList& neighbors : data.m_ChildNeighborListArray)
    {
        if (neighbors.m_NeighborArray.count != 0 && neighbors.m_NeighborArray.data.IsNull())
            return false;
        for (uint32_t neighbor : neighbors.m_NeighborArray)
            if (neighbor >= n)
                return false;
    }
    return true;
}

bool IsValidInnerNode(const BlendTreeNodeConstant& node)
{
    const uint32_t n = node.m_ChildIndices.count;
    switch (node.m_BlendType)
    {
        case kBlendTree1d: return !node.m_Blend1dData.IsNull() && Holds(node.m_Blend1dData->m_ChildThresholdArray, n);
        case kBlendTree2dSimpleDirectional:
        case kBlendTree2dFreeformDirectional:
        case kBlendTree2dFreeformCartesian:
            return !node.m_Blend2dData.IsNull() && IsValid2dData(*node.m_Blend2dData, n);
        case kBlendTreeDirect:
            return !node.m_BlendDirectData.IsNull() && Holds(node.m_BlendDirectData->m_ChildBlendEventIDArray, n);
        default: return false;
    }
}
} // namespace

bool BlendTreeConstantIsValid(const BlendTreeConstant& tree)
{
    const uint32_t nodeCount = tree.m_NodeArray.count;
    if (nodeCount != 0 && tree.m_NodeArray.data.IsNull())
        return false;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[i].Get();
        if (node == nullptr)
            return false;
        if (node->m_ChildIndices.count != 0 && node->m_ChildIndices.data.IsNull())
            return false;
        // A leaf's blend type and data records are not looked at; it only has to be childless.
        if (node->IsLeaf())
        {
            if (node->m_ChildIndices.count != 0)
                return false;
            continue;
        }
        // With 5 nodes, node 2 may name only 3 and 4. Indices thus rise along every path, which
        // rules out cycles, though two parents may still share a child.
        for (uint32_t child : node->m_ChildIndices)
            if (child <= i || child >= nodeCount)
                return false;
        if (!IsValidInnerNode(*node))
            return false;
    }
    return true;
}
