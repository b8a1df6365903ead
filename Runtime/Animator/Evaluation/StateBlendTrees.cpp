/*
 * Evaluates a state's blend tree in each motion set, turns the resulting leaves into entries of
 * that set's leaf list and sums the blended durations into one state length. A set's tree output
 * lives in the workspace and is overwritten by the next state evaluated with it, so the leaves are
 * copied out right away. The returned length does not include the state's speed, which here scales
 * just the leaves' time.
 */
#include "Runtime/Animator/Evaluation/StateBlendTrees.h"
#include <algorithm>
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"

namespace
{
// The state's tree in motion set c, or null.
const BlendTreeConstant* TreeOfMotionSet(const StateConstant& state, uint32_t c)
{
    if (c >= state.m_BlendTreeConstantIndexArray.count)
        return nullptr;
    const int32_t b = state.m_BlendTreeConstantIndexArray[c];
    // The index is signed: a negative one means that the state has no tree in this motion set.
    if (b < 0 || uint32_t(b) >= state.m_BlendTreeConstantArray.count)
        return nullptr;
    return state.m_BlendTreeConstantArray[uint32_t(b)].Get();
}

// Copies the tree's leaves into the list; leaves come out in leaf-info order, so each search
// starts where the previous one stopped, and a leaf whose clip is not listed is dropped.
void CopyLeaves(const StateConstant& state, const BlendTreeOutput& tree, const LeafInfoConstant& infos,
                float weightScale, LeafList& list)
{
    const float mirrorOffset = state.m_Mirror ? 0.5f : 0.0f;
    uint32_t search = 0;
    for (uint32_t i = 0; i < tree.m_Capacity && tree.m_Leaves[i].m_ClipID != kNoBlendTreeID; ++i)
    {
        const BlendTreeLeaf& leaf = tree.m_Leaves[i];
        // The search stays on a match, so consecutive leaves with the same clip ID find the same
        // entry.
        while (search < infos.m_IDArray.count && infos.m_IDArray[search] != leaf.m_ClipID)
            ++search;
        if (search == infos.m_IDArray.count || list.m_Count == list.m_Capacity)
            continue;
        const uint32_t k = list.m_Count++;
        list.m_LeafIndices[k] = search + infos.m_IndexOffset;
        list.m_Weights[k] = weightScale * leaf.m_Weight;
        list.m_TimeScales[k] = leaf.m_Speed * state.m_Speed;
        list.m_Mirrors[k] = leaf.m_Mirror != state.m_Mirror;
        // Not wrapped to one cycle here: offsets 0.25 and 0.5 on a mirrored state give 1.25.
        list.m_CycleOffsets[k] = mirrorOffset + leaf.m_CycleOffset + state.m_CycleOffset;
    }
}
} // namespace

float EvaluateStateBlendTrees(const StateConstant& state, StateOutput& output, StateMachineWorkspace& workspace,
                              const StateMachineInput& input, float weightScale)
{
    float duration = 0.0f;
    const uint32_t motionSets = workspace.m_MotionSetCount;
    for (uint32_t c = 0; c < motionSets; ++c)
    {
        const BlendTreeConstant* tree = TreeOfMotionSet(state, c);
        if (tree == nullptr)
            continue;
        const LeafInfoConstant& infos = state.m_LeafInfoArray.Get()[c];
        BlendTreeOutput& treeOutput = workspace.m_TreeOutputs[c];
        EvaluateBlendTree(*tree, *workspace.m_ValuesConstant, *input.m_Values, treeOutput,
                          workspace.m_TreeWorkspaces[c], workspace.m_ClipLengths, workspace.m_ClipCount,
                          infos.m_IndexOffset);
        CopyLeaves(state, treeOutput, infos, weightScale, output.m_LeafLists[c]);
        // Only later sets with a tree in this state take a share. With weights 1 and 0.5 and
        // durations of 2 s and 4 s, the sum is 1 × 2 × 0.5 + 0.5 × 4 = 3 s.
        float later = 1.0f;
        for (uint32_t m = c + 1; m < motionSets; ++m)
            if (TreeOfMotionSet(state, m) != nullptr)
                later *= 1.0f - input.m_MotionSetWeights[m];
        duration += input.m_MotionSetWeights[c] * treeOutput.m_BlendedDuration * later;
    }
    return duration;
}
