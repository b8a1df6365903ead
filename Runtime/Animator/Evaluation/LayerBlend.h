#pragma once
// A layer's clip slots (ControllerWorkspace.h) blended into the layer's result and kept for the
// next frame in the layer's blending state; the frozen blend of an interrupted transition, and
// a blending state re-used as one more slot. Generic values and root motion only.
//
// A single slot of full weight (within 1e-6 of 1) is taken as it is (for a pass-through slot, the
// base layer sampling straight into the output, that is the output itself); override layers blend their
// slots from the default values (what the weights leave goes to the defaults), additive layers
// from nothing.
#include <cstdint>

struct BlendingState;
struct ControllerWorkspace;
struct HumanPoseMask;
struct MotionOutput;
struct ValueArray;
struct ValueArrayMask;

// The layer's values under the written mask; returns where they are: a single slot of full
// weight itself (passThrough when given, nothing copied), else result. With a state, its values
// receive the defaults outside the mask and the layer's values inside, and its mask is set whole.
const ValueArray& BlendLayerValues(const ValueArray& defaults, const ValueArrayMask& written, ValueArray* const* slots,
                                   const float* weights, uint32_t count, ValueArray& result, BlendingState* state,
                                   const ValueArray* passThrough, bool additive);
// The slots' root motion into result, and into the state's motion when it has one; with human, the
// humanoid parts too (previous body and feet, target, feet-pivot weight) under the body mask.
void BlendLayerMotion(MotionOutput* const* slots, const float* weights, uint32_t count, MotionOutput& result,
                      BlendingState* state, const HumanPoseMask& bodyMask, bool human);
// What the layer showed (its last blending state) frozen into the interrupted blending state.
void FreezeInterruptedBlendingState(const BlendingState& last, BlendingState& interrupted, bool motion,
                                    const HumanPoseMask& bodyMask, bool human);
// A blending state as the next slot (index count, which grows by one) with the weight; its mask
// joins the layer's written mask. False, adding nothing, when every slot is taken.
bool AddInterruptedBlendSlot(const BlendingState& state, ControllerWorkspace& workspace, uint32_t& count, float weight,
                             const HumanPoseMask& bodyMask, bool human);
