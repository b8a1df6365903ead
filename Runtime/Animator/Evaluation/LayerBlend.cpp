/*
 * Merges a layer's slots into one set of values and one root motion, and saves both in a blending
 * state that can later return as a slot. An interruption freezes the last state into a second one,
 * and AddInterruptedBlendSlot then feeds a state back in beside the clips. That slot has to be
 * added before the blend runs, since it changes the slot count, the weights and the written mask
 * the blend relies on.
 */
#include "Runtime/Animator/Evaluation/LayerBlend.h"
#include <cmath>
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/MotionBlend.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

namespace
{
bool IsFullWeight(float weight) { return std::fabs(weight - 1.0f) <= 1e-6f; }
} // namespace

const ValueArray& BlendLayerValues(const ValueArray& defaults, const ValueArrayMask& written, ValueArray* const* slots,
                                   const float* weights, uint32_t count, ValueArray& result, BlendingState* state,
                                   const ValueArray* passThrough, bool additive)
{
    // A layer whose states write defaults writes every value: whole-array copies then replace
    // the masked ones.
    const bool writesAll = ValueArrayMaskAllTrue(written);
    // Points at whichever array ends up holding the layer's values, so that a single full slot
    // needs no copy.
    const ValueArray* shown = &result;
    if (count == 0)
    {
        // With no slot the layer falls back to the defaults, though only for the values it writes.
        if (writesAll)
            ValueArrayCopyAll(defaults, result);
        else
            ValueArrayCopyMasked(defaults, result, written);
    }
    else if (count == 1 && IsFullWeight(weights[0]))
        shown = passThrough != nullptr ? passThrough : slots[0];
    else
        ValueArrayBlend(additive ? nullptr : &defaults, result, slots, weights, count, written);
    // The state needs its own copy, because the slot or output shown may be overwritten by the
    // next evaluation.
    if (state != nullptr)
    {
        ValueArray& kept = *state->m_DynamicValuesBlending;
        if (writesAll)
            ValueArrayCopyAll(*shown, kept);
        else
            ValueArraySelect(*shown, defaults, kept, written);
        ValueArrayMask& keptMask = *state->m_DynamicValuesBlendingMask;
        // Outside the written mask the kept array holds defaults, so every entry is meaningful and
        // the mask can be whole.
        if (!ValueArrayMaskAllTrue(keptMask))
            ValueArrayMaskSetAll(keptMask, true);
    }
    // May refer to a slot or to passThrough, so it is valid only as long as those keep their
    // content.
    return *shown;
}

void BlendLayerMotion(MotionOutput* const* slots, const float* weights, uint32_t count, MotionOutput& result,
                      BlendingState* state, const HumanPoseMask& bodyMask, bool human)
{
    // Unlike the values, motion has no defaults to fall back on: result and state keep what they
    // had.
    if (count == 0)
        return;
    if (count == 1 && IsFullWeight(weights[0]))
        CopyMotionOutput(result, *slots[0], true, human, bodyMask);
    else
        BlendMotionOutputs(result, slots, weights, count, true, human, bodyMask);
    if (state != nullptr && !state->m_MotionBlending.IsNull())
        CopyMotionOutput(*state->m_MotionBlending, result, true, human, bodyMask);
}

void FreezeInterruptedBlendingState(const BlendingState& last, BlendingState& interrupted, bool motion,
                                    const HumanPoseMask& bodyMask, bool human)
{
    // The two copies take their arguments in opposite order: source first for values, destination
    // first for masks.
    ValueArrayCopy(*last.m_DynamicValuesBlending, *interrupted.m_DynamicValuesBlending);
    ValueArrayMaskCopy(*interrupted.m_DynamicValuesBlendingMask, *last.m_DynamicValuesBlendingMask);
    if (motion && !last.m_MotionBlending.IsNull() && !interrupted.m_MotionBlending.IsNull())
        CopyMotionOutput(*interrupted.m_MotionBlending, *last.m_MotionBlending, true, human, bodyMask);
}

bool AddInterruptedBlendSlot(const BlendingState& state, ControllerWorkspace& workspace, uint32_t& count, float weight,
                             const HumanPoseMask& bodyMask, bool human)
{
    if (count >= workspace.m_BlendSlotCapacity)
        return false;
    ValueArrayCopy(*state.m_DynamicValuesBlending, *workspace.m_SlotValues[count]);
    ValueArrayMaskCopy(*workspace.m_SlotMask, *state.m_DynamicValuesBlendingMask);
    // m_SlotMask is only a stepping stone here. Joining it to the layer's mask lets values that
    // just the interrupted state wrote take part in the blend.
    ValueArrayMaskOr(*workspace.m_LayerWrittenMask, *workspace.m_SlotMask);
    if (workspace.m_SlotMotions != nullptr && !state.m_MotionBlending.IsNull())
        CopyMotionOutput(*workspace.m_SlotMotions[count], *state.m_MotionBlending, true, human, bodyMask);
    // The weight is stored as given; the other slots' weights are not rescaled to make room for
    // it.
    workspace.m_SlotWeights[count] = weight;
    ++count;
    return true;
}
