/*
 * Builds a small animation set around a controller constant and steps the controller through it
 * frame by frame. MeasureSet walks the controller's states first, because its counts size the set,
 * and the set in turn sizes the workspace. Each frame overwrites the parameters and layer weights,
 * evaluates the state machines, then the layers, and folds TimesAreNumbers into the result. The
 * set and its memory hold plain pointers into local vectors, so those vectors must keep their size
 * and outlive the last frame.
 */
#include "Runtime/Animator/Tests/HostileEvaluation.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ControllerEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// Clip slots made at most: a damaged leaf offset must not make the driver itself huge.
constexpr uint32_t kMaxClipSlots = 256;

struct SetShape
{
    // One past the highest slot a leaf reaches, so it is a count and not an index.
    uint32_t clipSlots = 0;
    uint32_t maxLeaves = 0;
};

// Takes maxima over every state of every machine, so one set serves whichever state is active. A
// controller without states yields zero for both sizes.
SetShape MeasureSet(const ControllerConstant& controller)
{
    SetShape shape;
    for (const OffsetPtr<StateMachineConstant>& machine : controller.m_StateMachineArray)
        for (const OffsetPtr<StateConstant>& state : machine->m_StateConstantArray)
        {
            // The loop is bounded by the tree index array but reads the leaf info array, so the
            // two must have matching lengths.
            for (uint32_t c = 0; c < state->m_BlendTreeConstantIndexArray.count; ++c)
            {
                const LeafInfoConstant& infos = state->m_LeafInfoArray.Get()[c];
                // Added in 64 bits because a 32-bit sum could wrap: offset 4294967295 with 2 IDs
                // gives 4294967297 here, which is then capped to 256, where a wrapped sum would
                // give 1.
                const uint64_t end = uint64_t(infos.m_IndexOffset) + infos.m_IDArray.count;
                shape.clipSlots = uint32_t(std::min<uint64_t>(std::max<uint64_t>(shape.clipSlots, end), kMaxClipSlots));
            }
            for (const OffsetPtr<BlendTreeConstant>& tree : state->m_BlendTreeConstantArray)
                shape.maxLeaves = std::max(shape.maxLeaves, BlendTreeMaxLeafCount(*tree));
        }
    return shape;
}

// Only NaN fails the check; an infinite time still passes.
bool TimesAreNumbers(const StateMachineMemory& machine)
{
    for (float time : {machine.m_CurrentStatePreviousTime, machine.m_NextStatePreviousTime, machine.m_TransitionTime})
        if (std::isnan(time))
            return false;
    return true;
}

void SetHostileParameters(ValueArray& parameters, float value, bool flag)
{
    for (float& f : parameters.m_FloatValues)
        f = value;
    // NaN is the one value unequal to itself and becomes 0. The clamp keeps the rest inside the
    // int32_t range, since converting an out-of-range float is undefined: infinity becomes
    // 2000000000.
    for (int32_t& i : parameters.m_IntValues)
        i = int32_t(std::clamp(value == value ? value : 0.0f, -2e9f, 2e9f));
    for (bool& b : parameters.m_BoolValues)
        b = flag;
}
} // namespace

bool EvaluateWithHostileInputs(const ControllerConstant& controller, const float* values, uint32_t valueCount,
                               uint32_t frames)
{
    // Without values there is nothing to feed in, and the modulo by valueCount below would divide
    // by zero.
    if (valueCount == 0)
        return true;
    AnimationMemoryList clipMemory;
    AnimationCurve curve;
    const AnimationCurve::Keyframe keys[] = {AnimationCurve::Keyframe(0, 0, 1, 1),
                                             AnimationCurve::Keyframe(1, 1, 1, 1)};
    curve.Assign(keys, keys + 2);
    ClipCurveSources sources;
    sources.streamed = {&curve, &curve};
    ClipMuscleConstant& clip = *ClipMuscleConstantCreate(clipMemory);
    clip.m_Clip.Set(BuildClip(clipMemory, sources));
    clip.m_LoopTime = clip.m_LoopBlend = true;
    // These two entries select the clip's curves 0 and 1, the only ones it has.
    clip.m_IndexArray[0] = 0;
    clip.m_IndexArray[4] = 1;

    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    const SetShape shape = MeasureSet(controller);
    ValueArrayConstant* dynamic = CreateValueArrayConstant(kFloatValueType, 2, allocator);
    ValueArray* defaults = CreateValueArray(*dynamic, allocator);
    const int16_t floatIndices[] = {0, 1};
    AnimationSetClip entry;
    entry.m_Constant = &clip;
    entry.m_FloatIndices = floatIndices;
    // Every slot shares the one clip constant and index array; only the sampling memories below
    // are separate for each slot.
    std::vector<AnimationSetClip> clips(shape.clipSlots, entry);
    std::vector<ClipSamplingMemory*> clipMemories(shape.clipSlots, nullptr);
    for (ClipSamplingMemory*& memory : clipMemories)
        memory = CreateClipSamplingMemory(*clip.m_Clip, 2, allocator);
    std::vector<float> clipOutput(2, 0.0f);
    AnimationSet set;
    // Twice the largest tree's leaf count, and at least 2: 5 leaves give 10, a controller without
    // trees gives 2.
    set.m_MaxBlendStates = std::max(2u, 2 * shape.maxLeaves);
    set.m_LayerCount = controller.m_LayerArray.count;
    set.m_ClipCount = shape.clipSlots;
    set.m_Clips = clips.data();
    set.m_DynamicValues = dynamic;
    set.m_GravityWeightIndex = 1;
    AnimationSetMemory setMemory;
    setMemory.m_ClipCount = shape.clipSlots;
    setMemory.m_ClipMemories = clipMemories.data();
    setMemory.m_ClipOutput = clipOutput.data();
    setMemory.m_ClipOutputCount = 2;

    ControllerMemory* memory = CreateControllerMemory(controller, *dynamic, true, allocator);
    // Reads the set, so the counts above must be filled in before this call.
    ControllerWorkspace* workspace = CreateControllerWorkspace(controller, set, true, allocator);
    AvatarInput input;
    AvatarOutput output;
    bool numbers = true;
    // The null checks come first, as the body dereferences both pointers. If a creation fails, no
    // frame runs and the result keeps its initial true.
    if (memory != nullptr && workspace != nullptr &&
        CreateGotoStateRequests(controller.m_LayerArray.count, input.m_GotoStateRequests, allocator) &&
        CreateAvatarOutput(*dynamic, true, output, allocator))
    {
        const ControllerEvaluationContext context{controller, set, setMemory, *defaults, *memory, *workspace, true};
        // Without state machines the ID stays 0; otherwise the first machine must hold at least
        // one state.
        const uint32_t firstState = controller.m_StateMachineArray.count == 0
                                        ? 0
                                        : controller.m_StateMachineArray[0]->m_StateConstantArray[0]->m_FullPathID;
        for (uint32_t frame = 0; frame < frames; ++frame)
        {
            const float value = values[frame % valueCount];
            // One step ahead of value, wrapping at the end, so a frame mixes two neighbouring
            // inputs: with 3 values, frame 2 pairs values[2] with values[0]. A single value is
            // paired with itself.
            const float next = values[(frame + 1) % valueCount];
            // Rewritten every frame, so nothing evaluation did to the parameters carries over.
            // Bools are false on even frames and true on odd ones.
            SetHostileParameters(*memory->m_Values, value, (frame & 1) != 0);
            for (float& weight : memory->m_LayerWeights)
                weight = next;
            // Two frames have already run by now, so the request meets machines in mid-play. A run
            // of fewer than 3 frames never gets here.
            if (frame == 2 && controller.m_LayerArray.count != 0)
            {
                input.m_GotoStateRequests[0] = GotoStateRequest{firstState, value, next, value, next};
                // Every machine is flagged, although only request 0 is filled in.
                for (OffsetPtr<StateMachineMemory>& machine : memory->m_StateMachineMemory)
                    machine->m_ActiveGotoState = true;
            }
            input.m_DeltaTime = next;
            memory->m_FirstEval = frame == 0 ? 1 : 0;
            // Must precede the layer evaluation, which works from the same memory and workspace.
            EvaluateStateMachines(controller, next, input.m_GotoStateRequests, *memory, *workspace);
            EvaluateControllerLayers(context, input, output);
            // Checked after each frame, so a NaN that a later frame overwrites still counts; once
            // false, the result stays false while the remaining frames run.
            for (const OffsetPtr<StateMachineMemory>& machine : memory->m_StateMachineMemory)
                numbers = numbers && TimesAreNumbers(*machine);
        }
    }
    // The cleanup sits outside the block above, so it also runs when a creation failed. The clip
    // is not released here because it belongs to clipMemory.
    DestroyAvatarOutput(output, allocator);
    allocator.Deallocate(input.m_GotoStateRequests);
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    for (ClipSamplingMemory* clipSampling : clipMemories)
        DestroyClipSamplingMemory(clipSampling, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(dynamic, allocator);
    return numbers;
}
