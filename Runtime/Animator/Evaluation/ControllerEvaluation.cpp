/*
 * Evaluates a controller's layers in index order into the frame's values, root motion and human
 * pose. For each layer, EvaluateLayer has the leaf clips of the current and next state sampled
 * into workspace slots and blends those slots; EvaluateControllerLayers then lays the result over
 * the layers below. Values, motion, weight and pose at one slot index belong to the same leaf. Two
 * masks carry the bookkeeping: the layer's written mask tells what the layer touched, and the
 * not-written mask what still needs its default at the end. The base layer can write straight into
 * the output, so it has to come first.
 */
#include "Runtime/Animator/Evaluation/ControllerEvaluation.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ClipHumanPose.h"
#include "Runtime/Animator/Evaluation/ClipMotion.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ClipTime.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/HumanClipMotion.h"
#include "Runtime/Animator/Evaluation/HumanEvaluation.h"
#include "Runtime/Animator/Evaluation/HumanLayerBlend.h"
#include "Runtime/Animator/Evaluation/LayerBlend.h"
#include "Runtime/Animator/Evaluation/MotionBlend.h"
#include "Runtime/Animator/Evaluation/RootMotionBone.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Human/HumanPose.h"
#include "Runtime/Animator/Math/Float4Operators.h"
#include "Runtime/Animator/Math/XformMath.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

namespace
{
constexpr uint32_t kEnterBit = 1;
constexpr uint32_t kExitBit = 2;

// One layer being evaluated.
struct LayerPass
{
    const ControllerEvaluationContext& context;
    const AvatarInput& input;
    uint32_t index;
    const LayerConstant& layer;
    const StateMachineMemory& machine;
    BlendingState& last; // the layer's result of the last frame
    bool additive;
    // Next free workspace slot. It runs on from the current state to the next one, so the leaves
    // of both end up in one blend.
    uint32_t slots = 0;
    // The workspace's written mask is cleared lazily: a state writing defaults sets it whole, so
    // the clear at the layer's start happens only before something adds to the mask.
    bool writtenClearPending = true;
};

// Performs the postponed clear at most once per layer and hands out the mask. After a leaf has
// written the mask the flag is down, and the call just returns what was gathered.
ValueArrayMask& ClearedWrittenMask(LayerPass& pass)
{
    ValueArrayMask& written = *pass.context.workspace.m_LayerWrittenMask;
    if (pass.writtenClearPending)
        ValueArrayMaskSetAll(written, false);
    pass.writtenClearPending = false;
    return written;
}

ClipTime LeafClipTime(const ClipMuscleConstant& clip, float time, float cycleOffset, float timeScale, bool loop)
{
    // The offset and direction are combined as ClipMotionTimes does it, so sampled values and root
    // motion refer to the same clip time. loop is a separate argument because RecordClipPlay also
    // asks for wrapped times of clips that do not loop.
    return ComputeClipTime(time, clip.m_StartTime, clip.m_StopTime, cycleOffset + clip.m_CycleOffset, loop,
                           timeScale < 0.0f);
}

// now: the clip time at the state's normalized time, as the leaf was sampled.
void RecordClipPlay(LayerPass& pass, const StateOutput& state, const AnimationSetClip& slotClip, float weight,
                    float timeScale, float cycleOffset, const ClipTime& now)
{
    ControllerWorkspace& workspace = pass.context.workspace;
    // When the list is full the play goes unrecorded; the leaf's values and weight are already in
    // its slot and still count.
    if (workspace.m_ClipPlayCount >= workspace.m_ClipPlayCapacity)
        return;
    const ClipMuscleConstant& clip = *slotClip.m_Constant;
    const bool loop = clip.m_LoopTime;
    float previous = LeafClipTime(clip, state.m_PreviousNormalizedTime, cycleOffset, timeScale, loop).seconds;
    float current = now.seconds;
    // On the entering frame of a clip that does not loop, the previous time may clamp to the same
    // point as the current one. Wrapping it instead makes a previous time of -0.1 read 0.9 of the
    // way through the clip, with the cycle offset counted in.
    if ((state.m_MessageBits & kEnterBit) != 0 && !loop && current == 0.0f)
        previous = LeafClipTime(clip, state.m_PreviousNormalizedTime, cycleOffset, timeScale, true).seconds;
    else if ((state.m_MessageBits & kExitBit) != 0 && loop)
    {
        // The play is made to end where the transition does. A clip from 0 to 2 seconds with a
        // transition start of 0.5 and a duration of 0.25 gives 1.0 + 0.25 = 1.25; current becomes
        // 1.25 and a previous time of 1.3 is pulled back to it, while 1.2 stays. An end past the
        // clip's stop changes nothing.
        const float end = LeafClipTime(clip, pass.machine.m_TransitionStartTime, cycleOffset, timeScale, true).seconds +
                          pass.machine.m_TransitionDuration;
        if (clip.m_StopTime >= end)
        {
            current = end;
            previous = std::min(previous, end);
        }
    }
    ClipPlayRecord& record = workspace.m_ClipPlays[workspace.m_ClipPlayCount++];
    record.m_ClipIndex = slotClip.m_ClipIndex;
    record.m_LayerIndex = pass.index;
    record.m_Weight = weight;
    record.m_PreviousTime = previous;
    record.m_Time = current;
    record.m_TimeScale = timeScale;
    record.m_StateID = state.m_ID;
    record.m_FirstEval = pass.context.memory.m_FirstEval == 1;
}

// The gravity weight a clip's slot carries: its gravity-weight curve when it has one; else 1
// without a human and without a root-motion bone; else 1 only when the clip blends its loop's
// vertical position.
float SlotGravityWeight(const ControllerEvaluationContext& context, const AnimationSetClip& clip,
                        const ValueArray& values)
{
    // The clip's own index is tested because values also holds entries the clip does not animate,
    // filled from the defaults or from the last frame; those must not pass for a curve.
    const int32_t g = context.set.m_GravityWeightIndex;
    if (g >= 0 && uint32_t(g) < values.m_FloatValues.count && clip.m_FloatIndices != nullptr &&
        clip.m_FloatIndices[g] >= 0)
        return values.m_FloatValues[uint32_t(g)];
    if (context.human == nullptr && context.rootMotionBone == nullptr)
        return 1.0f;
    return clip.m_Constant != nullptr && clip.m_Constant->m_LoopBlendPositionY ? 1.0f : 0.0f;
}

// A humanoid leaf on an additive layer: its pose relative to the clip's pose at its start (mirrored
// as the leaf's pose is), its goals at the identity, and no root motion of its own.
void SubtractHumanReference(const ClipMuscleConstant& clip, bool mirrored, MotionOutput& motion, HumanPose& pose)
{
    // HumanPoseFromReference leaves some fields as they were, such as the goals' weights and
    // hints. Starting from a copy gives them the pose's own values rather than undefined ones.
    HumanPose reference = pose;
    HumanPoseFromReference(clip, reference);
    if (mirrored)
        HumanPoseMirror(reference);
    // The reference's root comes straight from the clip's curves, so the pose's root is first put
    // back under the motion transform to be comparable. This has to happen before the motion is
    // cleared below.
    pose.m_RootX = XformMul(motion.m_MotionX, pose.m_RootX);
    HumanPoseSub(pose, pose, reference);
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = xform{};
    ClearMotionOutput(motion);
}

// A humanoid leaf's pose and root motion from the sampled curves, and its foot speeds (when the
// feet are stabilised) raising the frame's.
void SampleLeafHuman(const LayerPass& pass, const ClipMuscleConstant& clip, const HumanClipMotionInput& input,
                     MotionOutput& motion, HumanPose& pose, ClipSamplingMemory& sampling)
{
    const AnimationSetMemory& setMemory = pass.context.setMemory;
    HumanEvaluation& human = *pass.context.human;
    // This reads the shared curve buffer, so the leaf's curves must have been sampled just before,
    // with no other leaf in between.
    HumanClipMotion(clip, input, setMemory.m_ClipOutput, sampling.m_CurveCount, motion, pose, sampling);
    // The leaf's mirror and the clip's own cancel out when both are set, hence the comparison for
    // inequality.
    if (pass.additive)
        SubtractHumanReference(clip, input.mirror != clip.m_Mirror, motion, pose);
    else if (pass.input.m_StabilizeFeet && motion.m_DeltaTime != 0.0f)
    {
        // The frame's speeds keep the highest value over the sampled leaves, whatever their
        // weights.
        float speeds[4];
        ClipFootSpeeds(motion, pose, speeds);
        for (int k = 0; k < 4; ++k)
            human.m_FootSpeeds[k] = std::max(human.m_FootSpeeds[k], speeds[k]);
    }
    // A mirrored clip's left goal is the pose's right one.
    const bool swap = input.mirror != clip.m_Mirror;
    for (int side = 0; side < 2; ++side)
        if (ClipAnimatesGoal(clip, side))
            human.m_FootGoalsAnimated[swap ? 1 - side : side] = true;
}

// Samples one leaf into the next free slot; false when the leaf has nothing to sample.
bool SampleLeaf(LayerPass& pass, const StateOutput& state, const LeafList& leaves, uint32_t j, float stateWeight)
{
    const ControllerEvaluationContext& context = pass.context;
    ControllerWorkspace& workspace = context.workspace;
    const AnimationSetMemory& setMemory = context.setMemory;
    const uint32_t slot = leaves.m_LeafIndices[j];
    if (slot >= context.set.m_ClipCount || slot >= setMemory.m_ClipCount)
        return false;
    const AnimationSetClip& slotClip = context.set.m_Clips[slot];
    ClipSamplingMemory* sampling = setMemory.m_ClipMemories[slot];
    // The curve count is checked against the shared buffer because the sampling below writes that
    // many floats into it. Returning here has written nothing, so the next leaf can take the same
    // slot.
    if (slotClip.m_Constant == nullptr || slotClip.m_Constant->m_Clip.IsNull() || sampling == nullptr ||
        sampling->m_CurveCount > setMemory.m_ClipOutputCount)
        return false;
    const ClipMuscleConstant& clip = *slotClip.m_Constant;
    const float timeScale = leaves.m_TimeScales[j], cycleOffset = leaves.m_CycleOffsets[j];
    MotionOutput* motion = context.rootMotion ? workspace.m_SlotMotions[pass.slots] : nullptr;
    const ClipMotionInput motionInput{state.m_NormalizedTime, state.m_PreviousNormalizedTime, timeScale, cycleOffset};
    // A slot beyond the human pose capacity has no pose to fill, so its leaf takes the generic
    // route below.
    HumanEvaluation* human =
        context.human != nullptr && pass.slots < context.human->m_SlotCapacity ? context.human : nullptr;
    // The body's motion is the clip's root motion even where the Animator keeps none.
    MotionOutput scratch;
    MotionOutput* humanMotion = human == nullptr ? nullptr : motion != nullptr ? motion : &scratch;
    // A generic avatar's root-motion bone carries the motion; an additive layer brings none.
    const RootMotionBoneChain* bone = human == nullptr && motion != nullptr ? context.rootMotionBone : nullptr;
    // Root motion is worked out before the full sampling at the current time. GenericClipMotion
    // reads the previous time first, so in forward playback within a cycle the shared stream cache
    // keeps moving forward; the opposite order would send it back.
    if (humanMotion != nullptr)
        HumanClipPreviousTransforms(clip, motionInput, *humanMotion, *sampling);
    else if (bone != nullptr && pass.additive)
        ClearMotionOutput(*motion);
    else if (bone != nullptr)
        RootMotionBoneClipMotion(*bone, slotClip, context.defaults, motionInput, *motion, *sampling);
    else if (motion != nullptr)
        GenericClipMotion(clip, motionInput, *motion, *sampling);
    const ClipTime now = LeafClipTime(clip, state.m_NormalizedTime, cycleOffset, timeScale, clip.m_LoopTime);
    SampleClipWithMemory(*clip.m_Clip, *sampling, now.seconds, setMemory.m_ClipOutput);
    ValueArray& values = *workspace.m_SlotValues[pass.slots];
    ValueArrayMask& bound = *workspace.m_SlotMask;
    // What the clip does not animate falls back to the defaults, or, in a state that does not
    // write defaults, to the layer's blended result of the last frame, so such values hold still.
    const ValueArray& unanimated = state.m_WriteDefaultValues ? context.defaults : *pass.last.m_DynamicValuesBlending;
    ValuesFromClip(unanimated, slotClip, setMemory.m_ClipOutput, sampling->m_CurveCount, values, bound, false);
    if (humanMotion != nullptr)
    {
        // A null mirror array means that no leaf of the list is mirrored.
        const HumanClipMotionInput humanInput{motionInput, leaves.m_Mirrors != nullptr && leaves.m_Mirrors[j],
                                              pass.input.m_TargetIndex, pass.input.m_TargetTime};
        SampleLeafHuman(pass, clip, humanInput, *humanMotion, human->m_SlotPoses[pass.slots], *sampling);
    }
    // Additive layers need the start values as their reference and loop blending needs both ends.
    // The two arrays are shared by the leaves, so they are filled and used up within one leaf.
    const bool loopBlend = clip.m_LoopTime && clip.m_LoopBlend;
    const bool deltas = pass.additive || loopBlend;
    if (deltas)
        ClipDeltasToValues(slotClip, bound, *workspace.m_StartValues, *workspace.m_StopValues);
    // The bone walks in place below the root that its motion moves.
    if (bone != nullptr && !pass.additive)
        RebaseRootMotionBoneForClip(*bone, *motion, values, deltas ? workspace.m_StartValues : nullptr,
                                    deltas ? workspace.m_StopValues : nullptr);
    // These steps combine the values with the start and stop values, so they come after the bone
    // has been rebased in all three; otherwise they would mix two frames of reference.
    if (deltas)
    {
        if (pass.additive)
            ValueArraySub(*workspace.m_StartValues, values, bound);
        // now.normalized is the place within the cycle after reversal, so a leaf played backwards
        // is corrected for the point it really shows.
        if (loopBlend)
            ValueArrayAddDelta(*workspace.m_StartValues, *workspace.m_StopValues, values, now.normalized, bound);
    }
    // A state writing defaults writes every value; additive layers add only what their clips animate.
    if (state.m_WriteDefaultValues && !pass.additive)
    {
        ValueArrayMaskSetAll(*workspace.m_LayerWrittenMask, true);
        pass.writtenClearPending = false;
    }
    else if (pass.writtenClearPending)
    {
        // The layer's first leaf copies its mask, which comes to the same as clearing the mask and
        // OR-ing into it but touches it once.
        ValueArrayMaskCopy(*workspace.m_LayerWrittenMask, bound);
        pass.writtenClearPending = false;
    }
    else
        ValueArrayMaskOr(*workspace.m_LayerWrittenMask, bound);
    if (motion != nullptr)
    {
        // The gravity weight is read from the slot's values, so it follows the subtraction and
        // loop blending above and sees their result.
        motion->m_GravityWeight = SlotGravityWeight(context, slotClip, values);
        if (!pass.input.m_LinearVelocityBlending)
        {
            // Without linear velocity blending a slot carries displacements, so leaves covering
            // different amounts of clip time are blended by distance. A velocity of 3 over 0.02
            // seconds becomes 0.06, and FinishRootMotion later divides by the frame's time.
            motion->m_Velocity = motion->m_Velocity * motion->m_DeltaTime;
            motion->m_AngularVelocity = motion->m_AngularVelocity * motion->m_DeltaTime;
        }
    }
    // A leaf of weight 0.25 in a state of weight 0.6 counts 0.15. The layer's weight is not part
    // of it and is applied when the layer is laid over the output.
    const float weight = leaves.m_Weights[j] * stateWeight;
    workspace.m_SlotWeights[pass.slots] = weight;
    RecordClipPlay(pass, state, slotClip, weight, timeScale, cycleOffset, now);
    return true;
}

void EvaluateLayerClips(LayerPass& pass, const StateOutput& state, float stateWeight)
{
    const LeafList& leaves = state.m_LeafLists[pass.layer.m_StateMachineMotionSetIndex];
    ControllerWorkspace& workspace = pass.context.workspace;
    // The slot counter moves on after a successful sample, so a leaf with nothing to sample leaves
    // no gap for the blend to trip over. Leaves beyond the slot capacity are left out.
    for (uint32_t j = 0; j < leaves.m_Count && pass.slots < workspace.m_BlendSlotCapacity; ++j)
        if (SampleLeaf(pass, state, leaves, j, stateWeight))
            ++pass.slots;
    // An empty state that keeps the values of the layers below holds the layer's last result.
    if (!state.m_WriteDefaultValues && leaves.m_Count == 0 && stateWeight > 0.0f)
    {
        ClearedWrittenMask(pass);
        // The slot number is noted before the call, which is given the counter itself, so that the
        // pose goes to the slot the values took.
        const uint32_t slot = pass.slots;
        if (AddInterruptedBlendSlot(pass.last, workspace, pass.slots, stateWeight, pass.layer.m_BodyMask,
                                    pass.context.human != nullptr))
            if (HumanEvaluation* human = pass.context.human)
                SetHumanSlotPose(*human, slot, HumanBlendingStatePose(*human, pass.index));
    }
}

// The layer's clip slots blended; returns where the layer's values are (the pass-through values
// themselves when the base layer's single slot took them, a single slot, or the workspace's
// layer result).
const ValueArray& EvaluateLayer(LayerPass& pass, ValueArray* passThrough)
{
    const ControllerEvaluationContext& context = pass.context;
    ControllerWorkspace& workspace = context.workspace;
    const StateMachineOutput& output = *workspace.m_StateMachineOutputs[pass.layer.m_StateMachineIndex];
    BlendingState& interrupted = context.memory.m_InteruptedTransitionsBlendingStateArray[pass.index];
    const HumanPoseMask& bodyMask = pass.layer.m_BodyMask;
    HumanEvaluation* human = context.human;
    // The last result has to be frozen now, because the blend at the end of this function stores
    // this frame's result in the same place.
    if (output.m_Interrupted)
    {
        FreezeInterruptedBlendingState(pass.last, interrupted, context.rootMotion, bodyMask, human != nullptr);
        if (human != nullptr)
            FreezeInterruptedHumanPose(*human, pass.index);
    }
    pass.writtenClearPending = true;
    pass.slots = 0;
    // The base layer samples its first slot straight into the output.
    ValueArray* firstSlot = workspace.m_SlotValues[0];
    // The slot table is changed for the length of this function and restored before the return. An
    // early return added in between would leave the workspace pointing into the caller's output.
    if (passThrough != nullptr)
        workspace.m_SlotValues[0] = passThrough;

    const uint32_t k = pass.layer.m_StateMachineMotionSetIndex;
    const float blend = output.m_BlendFactor;
    const bool nextEvaluated = output.m_Next.m_MessageBits != kStateMessagesUnset;
    const bool currentEmpty = output.m_Current.m_LeafLists[k].m_Count == 0;
    const bool nextEmpty = !nextEvaluated || output.m_Next.m_LeafLists[k].m_Count == 0;
    // During an interrupted transition the frozen result stands in for the current state at 1 -
    // blend, and the current state's clips are not sampled.
    if (pass.machine.m_InInterruptedTransition)
    {
        ClearedWrittenMask(pass);
        const uint32_t slot = pass.slots;
        if (AddInterruptedBlendSlot(interrupted, workspace, pass.slots, 1.0f - blend, bodyMask, human != nullptr) &&
            human != nullptr)
            SetHumanSlotPose(*human, slot, HumanInterruptedStatePose(*human, pass.index));
    }
    else
    {
        // An ordinary transition at blend 0.3 weighs the states 0.7 and 0.3. When the next state
        // is absent, or is empty and writes defaults, it brings no slot, and the current state
        // keeps its full weight of 1 instead of 0.7.
        const bool currentTakesAll = !nextEvaluated || (output.m_Next.m_WriteDefaultValues && nextEmpty);
        EvaluateLayerClips(pass, output.m_Current, currentTakesAll ? 1.0f : 1.0f - blend);
    }
    if (nextEvaluated)
    {
        // The same rule seen from the other side: an empty current state that writes defaults
        // brings no slot. It does not hold in an interrupted transition, where the frozen result
        // already takes 1 - blend.
        const bool nextTakesAll =
            output.m_Current.m_WriteDefaultValues && currentEmpty && !pass.machine.m_InInterruptedTransition;
        EvaluateLayerClips(pass, output.m_Next, nextTakesAll ? 1.0f : blend);
    }

    // Asking for the mask through ClearedWrittenMask matters for a layer without slots: it gets an
    // empty mask instead of the one the layer before it left behind.
    const ValueArray& layerValues =
        BlendLayerValues(context.defaults, ClearedWrittenMask(pass), workspace.m_SlotValues, workspace.m_SlotWeights,
                         pass.slots, *workspace.m_LayerValues, &pass.last, passThrough, pass.additive);
    if (context.rootMotion)
        BlendLayerMotion(workspace.m_SlotMotions, workspace.m_SlotWeights, pass.slots, *workspace.m_LayerMotion,
                         &pass.last, bodyMask, human != nullptr);
    if (human != nullptr)
        BlendLayerHumanPoses(*human, workspace.m_SlotWeights, pass.slots, pass.index);
    pass.last.m_BlendFactor = blend;
    // layerValues refers to the array itself and not to the table entry, so putting the pointer
    // back does not disturb the result.
    workspace.m_SlotValues[0] = firstSlot;
    return layerValues;
}

void FinishRootMotion(MotionOutput& motion, float deltaTime, bool linearVelocityBlending)
{
    motion.m_DeltaTime = deltaTime;
    if (linearVelocityBlending)
        return;
    // Without linear velocity blending the motion holds displacements up to this point. A frame of
    // zero length gives zero velocities instead of infinite ones.
    const float inverse = deltaTime == 0.0f ? 0.0f : 1.0f / deltaTime;
    motion.m_Velocity = motion.m_Velocity * inverse;
    motion.m_AngularVelocity = motion.m_AngularVelocity * inverse;
}
} // namespace

void EvaluateControllerLayers(const ControllerEvaluationContext& context, const AvatarInput& input,
                              AvatarOutput& output)
{
    const ControllerConstant& controller = context.controller;
    ControllerMemory& memory = context.memory;
    ControllerWorkspace& workspace = context.workspace;
    ValueArray& values = *output.m_DynamicValues;
    ValueArrayMask& notWritten = *workspace.m_NotWrittenMask;
    // notWritten starts all true; it is filled only when a layer blends into it (a base layer
    // taking its slot as the output writes it whole).
    bool notWrittenFillPending = true;
    bool allWritten = false; // whether notWritten is all false
    workspace.m_ClipPlayCount = 0;
    if (context.human != nullptr)
    {
        // SampleLeafHuman raises the speeds by maximum and sets the goal flags without lowering
        // them, so both must start afresh here or old frames would linger.
        std::fill(std::begin(context.human->m_FootSpeeds), std::end(context.human->m_FootSpeeds), 0.0f);
        context.human->m_FootGoalsAnimated[0] = context.human->m_FootGoalsAnimated[1] = false;
    }
    MotionOutput* motion = context.rootMotion ? output.m_MotionOutput : nullptr;
    if (motion != nullptr)
        ClearMotionOutput(*motion);
    for (uint32_t i = 0; i < controller.m_LayerArray.count; ++i)
    {
        const LayerConstant& layer = *controller.m_LayerArray[i];
        const uint32_t machineIndex = layer.m_StateMachineIndex;
        // Such a layer is skipped whole, with its values, pose and motion; should no layer run,
        // the defaults below fill the output.
        if (machineIndex >= workspace.m_StateMachineCount)
            continue;
        const StateMachineMemory& machine = *memory.m_StateMachineMemory[machineIndex];
        const uint32_t k = layer.m_StateMachineMotionSetIndex;
        // A motion set without an automatic weight gets 0, which silences the layer unless it is
        // the base layer. With a layer weight of 0.5 and an automatic weight of 0.8 the layer
        // counts 0.4; the base layer counts 1 whatever its stored weight.
        const float share = k < machine.m_MotionSetAutoWeightArray.count ? machine.m_MotionSetAutoWeightArray[k] : 0.0f;
        const float weight = i == 0 ? 1.0f : memory.m_LayerWeights[i] * share;
        LayerPass pass{
            context, input, i, layer, machine, memory.m_BlendingStateArray[i], layer.m_LayerBlendingMode == 1};
        // Layers of weight 0 are evaluated too, so their last blended result stays current and
        // their clip plays are recorded.
        const ValueArray& layerValues = EvaluateLayer(pass, i == 0 ? &values : nullptr);
        // Comparing addresses tells whether the base layer's values already sit in the output, in
        // which case blending them in again is skipped.
        const bool taken = &layerValues == &values;
        if (HumanEvaluation* human = context.human; human != nullptr && human->m_LayerPose != nullptr)
        {
            // A layer without clip slots has no pose: the base layer clears the output poses,
            // a later one leaves them as the layers below made them.
            if (pass.slots > 0)
                BlendLayerHumanPoseIntoOutput(*human->m_Human, *human->m_LayerPose, layer.m_BodyMask, i, weight,
                                              pass.additive, *human->m_EvaluatedPose, human->m_MassCenterPose);
            else if (i == 0)
            {
                HumanPoseClear(*human->m_EvaluatedPose);
                if (human->m_MassCenterPose != nullptr)
                    HumanPoseClear(*human->m_MassCenterPose);
            }
        }

        ValueArrayMask& written = *workspace.m_LayerWrittenMask;
        const ValueArrayMask* layerMask =
            context.set.m_LayerMasks != nullptr && i < context.set.m_LayerCount ? context.set.m_LayerMasks[i] : nullptr;
        // A layer mask letting every value through changes nothing.
        if (layerMask != nullptr && !ValueArrayMaskAllTrue(*layerMask))
            ValueArrayMaskAnd(written, *layerMask);
        // Tested after the layer mask was applied, so a value the mask holds back stops the layer
        // from counting as complete.
        const bool writesAll = ValueArrayMaskAllTrue(written);
        if (taken)
        {
            // The values are in place already, so what is left is the bookkeeping: not written is
            // the exact inverse of what the layer wrote.
            if (writesAll)
                ValueArrayMaskSetAll(notWritten, false);
            else
                ValueArrayMaskCopyInverted(notWritten, written);
            allWritten = writesAll;
            notWrittenFillPending = false;
        }
        else
        {
            // The blend below works on this mask, so the postponed fill must be done before the
            // first layer that reaches this branch.
            if (notWrittenFillPending)
                ValueArrayMaskSetAll(notWritten, true);
            notWrittenFillPending = false;
            ValueArrayLayerBlend(context.defaults, layerValues, written, weight, pass.additive, values, notWritten);
            allWritten = allWritten || writesAll;
        }
        if (motion == nullptr)
            continue;
        // The base layer sets the output motion outright, and clears it when it had no slots so
        // that a stale layer motion is not copied. Later layers are mixed in by weight, and
        // additive ones leave the motion alone.
        if (i == 0)
        {
            if (pass.slots > 0)
                CopyMotionOutputAll(*motion, *workspace.m_LayerMotion);
            else
                ClearMotionOutput(*motion);
        }
        else if (weight > 0.0f && !pass.additive)
            LerpMotionOutput(*motion, *workspace.m_LayerMotion, weight, true, context.human != nullptr,
                             layer.m_BodyMask);
    }
    if (notWrittenFillPending)
    {
        // Reached when no layer got as far as the values, so the whole output takes the defaults.
        ValueArrayMaskSetAll(notWritten, true);
        ValueArrayCopyAll(context.defaults, values);
    }
    else if (!allWritten)
        ValueArrayCopyMasked(context.defaults, values, notWritten);
    const AnimationSet& set = context.set;
    // Parameters driven by curves are taken from the finished values, so this follows the filling
    // in of defaults. The counts must agree because the curve map is read alongside the
    // controller's parameters.
    if (set.m_ParameterCurves != nullptr && set.m_ParameterCount == controller.m_Values->m_ValueArray.count)
        ValueArrayCopyFromMap(*set.m_DynamicValues, values, *controller.m_Values, *memory.m_Values,
                              set.m_ParameterCurves);
    // A NaN frame time counts as 0, which keeps it out of the output's delta time and out of the
    // division for the velocities.
    if (motion != nullptr)
        FinishRootMotion(*motion, std::isnan(input.m_DeltaTime) ? 0.0f : input.m_DeltaTime,
                         input.m_LinearVelocityBlending);
}
