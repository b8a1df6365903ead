/*
 * Allocates the scratch memory a controller evaluation works in, and the output it writes to, once
 * and at full size. Capacities come from the controller's layer and state machine counts and from
 * the animation set's largest blend. CreateControllerWorkspace runs four part builders in order,
 * then links each state machine's workspace to arrays that all machines share. The builders do not
 * clean up after themselves: they return false and leave what they made attached, and
 * DestroyControllerWorkspace frees a workspace in any stage of completion. Goto requests and the
 * avatar output are created separately and are not part of the workspace.
 */
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include <algorithm>
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"

namespace
{
// Gives the number of trigger marks: bools and triggers both count, so two floats, one bool and
// two triggers make 3.
uint32_t BooleanParameterCount(const ValueArrayConstant& constant)
{
    uint32_t count = 0;
    for (const ValueConstant& value : constant.m_ValueArray)
        if (value.m_Type == kBoolValueType || value.m_Type == kTriggerValueType)
            ++count;
    return count;
}

// Makes one workspace and one output per state machine, each with room for leafCapacity leaves,
// and a single motion set weight array for the whole controller.
bool CreateStateMachineParts(ControllerWorkspace& workspace, const ControllerConstant& controller,
                             uint32_t leafCapacity, InstanceMemoryAllocator& allocator)
{
    const uint32_t count = controller.m_StateMachineArray.count;
    // Stored before the tables exist, because destruction loops up to this count; it therefore
    // tests each table for null.
    workspace.m_StateMachineCount = count;
    // Null entries mark machines not yet made, so a failure halfway through the loop leaves no
    // garbage pointers for destruction to follow.
    if (!AllocateItems(workspace.m_StateMachineWorkspaces, count, static_cast<StateMachineWorkspace*>(nullptr),
                       allocator) ||
        !AllocateItems(workspace.m_StateMachineOutputs, count, static_cast<StateMachineOutput*>(nullptr), allocator))
        return false;
    uint32_t motionSets = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const StateMachineConstant& machine = *controller.m_StateMachineArray[i];
        // The weight array is sized for the machine with the most motion sets: machines with 1, 3
        // and 2 sets need 3 entries, not 6.
        motionSets = std::max(motionSets, machine.m_MotionSetCount);
        workspace.m_StateMachineWorkspaces[i] = CreateStateMachineWorkspace(machine, leafCapacity, allocator);
        workspace.m_StateMachineOutputs[i] = CreateStateMachineOutput(machine, leafCapacity, allocator);
        if (workspace.m_StateMachineWorkspaces[i] == nullptr || workspace.m_StateMachineOutputs[i] == nullptr)
            return false;
    }
    workspace.m_MotionSetWeightCount = motionSets;
    return AllocateItems(workspace.m_MotionSetWeights, motionSets, 0.0f, allocator);
}

// One slot holds a clip's sampled values, its weight and, with root motion, its motion. The slots
// number the largest blend of the set and are not multiplied by layers, so layers have to take
// turns using them.
bool CreateBlendSlots(ControllerWorkspace& workspace, const ValueArrayConstant& dynamicValues, bool rootMotion,
                      uint32_t slots, InstanceMemoryAllocator& allocator)
{
    workspace.m_BlendSlotCapacity = slots;
    // Without root motion the motion table is requested with 0 entries, so it must not be indexed
    // unless rootMotion was set.
    if (!AllocateItems(workspace.m_SlotValues, slots, static_cast<ValueArray*>(nullptr), allocator) ||
        !AllocateItems(workspace.m_SlotMotions, rootMotion ? slots : 0, static_cast<MotionOutput*>(nullptr),
                       allocator) ||
        !AllocateItems(workspace.m_SlotWeights, slots, 0.0f, allocator))
        return false;
    for (uint32_t i = 0; i < slots; ++i)
    {
        workspace.m_SlotValues[i] = CreateValueArray(dynamicValues, allocator);
        if (workspace.m_SlotValues[i] == nullptr)
            return false;
        if (rootMotion && (workspace.m_SlotMotions[i] = AllocateRecord<MotionOutput>(allocator)) == nullptr)
            return false;
    }
    return true;
}

// These records exist once per workspace, not per layer, so what one layer leaves in them is
// overwritten or mixed up if the next does not reset it. Allocation goes on after a failure, and
// the final test covers the whole group.
bool CreateLayerScratch(ControllerWorkspace& workspace, const ValueArrayConstant& dynamicValues, bool rootMotion,
                        InstanceMemoryAllocator& allocator)
{
    workspace.m_LayerValues = CreateValueArray(dynamicValues, allocator);
    if (rootMotion)
        workspace.m_LayerMotion = AllocateRecord<MotionOutput>(allocator);
    workspace.m_StartValues = CreateValueArray(dynamicValues, allocator);
    workspace.m_StopValues = CreateValueArray(dynamicValues, allocator);
    workspace.m_LayerWrittenMask = CreateValueArrayMask(dynamicValues, allocator);
    workspace.m_SlotMask = CreateValueArrayMask(dynamicValues, allocator);
    workspace.m_NotWrittenMask = CreateValueArrayMask(dynamicValues, allocator);
    return workspace.m_LayerValues != nullptr && (!rootMotion || workspace.m_LayerMotion != nullptr) &&
           workspace.m_StartValues != nullptr && workspace.m_StopValues != nullptr &&
           workspace.m_LayerWrittenMask != nullptr && workspace.m_SlotMask != nullptr &&
           workspace.m_NotWrittenMask != nullptr;
}

// Sizes the per-clip data and the trigger marks. Clip lengths are computed here once, so they
// describe the clips as they were when the workspace was made.
bool CreateClipParts(ControllerWorkspace& workspace, const ControllerConstant& controller, const AnimationSet& set,
                     InstanceMemoryAllocator& allocator)
{
    // Unlike the blend slots, play records are kept apart per layer: 3 layers with a largest blend
    // of 8 give 24 records.
    workspace.m_ClipPlayCapacity = controller.m_LayerArray.count * set.m_MaxBlendStates;
    workspace.m_ClipCount = set.m_ClipCount;
    if (!AllocateItems(workspace.m_ClipPlays, workspace.m_ClipPlayCapacity, ClipPlayRecord(), allocator) ||
        !AllocateItems(workspace.m_ClipLengths, set.m_ClipCount, 0.0f, allocator))
        return false;
    for (uint32_t i = 0; i < set.m_ClipCount; ++i)
    {
        const ClipMuscleConstant* clip = set.m_Clips[i].m_Constant;
        // A clip slot without a constant counts as length 0, so code dividing by a length must
        // allow for that. A clip running from 0.5 to 2.0 has length 1.5.
        workspace.m_ClipLengths[i] = clip == nullptr ? 0.0f : clip->m_StopTime - clip->m_StartTime;
    }
    workspace.m_TriggerMarkCount = BooleanParameterCount(*controller.m_Values);
    return AllocateItems(workspace.m_TriggerMarks, workspace.m_TriggerMarkCount, uint8_t(0), allocator);
}
} // namespace

// The animation set supplies the dynamic value layout and the blend capacity, so a workspace fits
// only the controller and set it was made from. The caller gets either a complete workspace or
// null.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AnimationSet& set,
                                               bool rootMotion, InstanceMemoryAllocator& allocator)
{
    ControllerWorkspace* workspace = AllocateRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const ValueArrayConstant& dynamicValues = *set.m_DynamicValues;
    // The order matters for cleanup only through the counts each builder stores; the chain stops
    // at the first false, and destruction then frees what the earlier builders made.
    if (!CreateStateMachineParts(*workspace, controller, set.m_MaxBlendStates, allocator) ||
        !CreateBlendSlots(*workspace, dynamicValues, rootMotion, set.m_MaxBlendStates, allocator) ||
        !CreateLayerScratch(*workspace, dynamicValues, rootMotion, allocator) ||
        !CreateClipParts(*workspace, controller, set, allocator))
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    // Done last because the state machine workspaces are created before the trigger marks and clip
    // lengths exist. The pointers are borrowed: the arrays belong to the controller workspace and
    // the value list to the controller, which must outlive it. A mark set through one machine is
    // visible to the others.
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        StateMachineWorkspace& machine = *workspace->m_StateMachineWorkspaces[i];
        machine.m_ValuesConstant = controller.m_Values.Get();
        machine.m_TriggerMarks = workspace->m_TriggerMarks;
        machine.m_ClipLengths = workspace->m_ClipLengths;
        machine.m_ClipCount = workspace->m_ClipCount;
    }
    return workspace;
}

// Frees the contents of the pointer tables before the tables, and the workspace record last. A
// member added to a builder needs its release here too.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, InstanceMemoryAllocator& allocator)
{
    if (workspace == nullptr)
        return;
    for (uint32_t i = 0; i < workspace->m_StateMachineCount; ++i)
    {
        if (workspace->m_StateMachineWorkspaces != nullptr)
            DestroyStateMachineWorkspace(workspace->m_StateMachineWorkspaces[i], allocator);
        if (workspace->m_StateMachineOutputs != nullptr)
            DestroyStateMachineOutput(workspace->m_StateMachineOutputs[i], allocator);
    }
    // The capacity is set before the slot tables are allocated, and the motion table has no
    // entries without root motion, hence the separate null tests.
    for (uint32_t i = 0; i < workspace->m_BlendSlotCapacity; ++i)
    {
        if (workspace->m_SlotValues != nullptr)
            DestroyValueArray(workspace->m_SlotValues[i], allocator);
        if (workspace->m_SlotMotions != nullptr)
            allocator.Deallocate(workspace->m_SlotMotions[i]);
    }
    allocator.Deallocate(workspace->m_SlotValues);
    allocator.Deallocate(workspace->m_SlotMotions);
    allocator.Deallocate(workspace->m_SlotWeights);
    DestroyValueArray(workspace->m_LayerValues, allocator);
    allocator.Deallocate(workspace->m_LayerMotion);
    allocator.Deallocate(workspace->m_ClipPlays);
    allocator.Deallocate(workspace->m_MotionSetWeights);
    allocator.Deallocate(workspace->m_StateMachineWorkspaces);
    allocator.Deallocate(workspace->m_StateMachineOutputs);
    DestroyValueArray(workspace->m_StartValues, allocator);
    DestroyValueArray(workspace->m_StopValues, allocator);
    DestroyValueArrayMask(workspace->m_LayerWrittenMask, allocator);
    DestroyValueArrayMask(workspace->m_SlotMask, allocator);
    DestroyValueArrayMask(workspace->m_NotWrittenMask, allocator);
    allocator.Deallocate(workspace->m_TriggerMarks);
    allocator.Deallocate(workspace->m_ClipLengths);
    allocator.Deallocate(workspace);
}

// Gives each layer one default request. The array is handed to the caller, who has to free it with
// the same allocator.
bool CreateGotoStateRequests(uint32_t layerCount, GotoStateRequest*& requests, InstanceMemoryAllocator& allocator)
{
    return AllocateItems(requests, layerCount, GotoStateRequest(), allocator);
}

// Overwrites both pointers without freeing what they held, so the output must own nothing on
// entry. It ends up with all its records or, on failure, reset to its default state.
bool CreateAvatarOutput(const ValueArrayConstant& dynamicValues, bool rootMotion, AvatarOutput& output,
                        InstanceMemoryAllocator& allocator)
{
    output.m_DynamicValues = CreateValueArray(dynamicValues, allocator);
    output.m_MotionOutput = rootMotion ? AllocateRecord<MotionOutput>(allocator) : nullptr;
    if (output.m_DynamicValues == nullptr || (rootMotion && output.m_MotionOutput == nullptr))
    {
        DestroyAvatarOutput(output, allocator);
        return false;
    }
    return true;
}

// The output record itself belongs to the caller; it is reset so that it no longer refers to the
// freed records.
void DestroyAvatarOutput(AvatarOutput& output, InstanceMemoryAllocator& allocator)
{
    DestroyValueArray(output.m_DynamicValues, allocator);
    allocator.Deallocate(output.m_MotionOutput);
    output = AvatarOutput();
}
