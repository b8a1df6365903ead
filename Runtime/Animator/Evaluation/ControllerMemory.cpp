/*
 * Builds and frees the records a controller carries between frames, and answers small questions
 * about the running transition, state IDs and parameter damping. CreateControllerMemory allocates
 * the arrays first, then fills them per layer and per state machine; when a step fails it hands
 * the half-built record to DestroyControllerMemory, so a member added to one must be added to the
 * other. Records come from the caller's allocator, and freeing has to use the same one. The lookup
 * functions only read the memory and the constants.
 */
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include <cmath>
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/InstanceMemoryRecords.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

namespace
{
// Frees what one blending state points at, not the state itself, which lives inside an array. The
// reset at the end keeps it from pointing at freed records.
void DestroyBlendingState(BlendingState& state, InstanceMemoryAllocator& allocator)
{
    DestroyValueArray(state.m_DynamicValuesBlending.Get(), allocator);
    DestroyValueArrayMask(state.m_DynamicValuesBlendingMask.Get(), allocator);
    allocator.Deallocate(state.m_MotionBlending.Get());
    state = BlendingState();
}

// Tries its allocations without stopping at a failure and judges them together at the end. On
// false, the records that did succeed stay attached to the state, and CreateControllerMemory
// releases them through DestroyControllerMemory.
bool FillBlendingState(BlendingState& state, const ValueArrayConstant& dynamicValues, bool rootMotion,
                       InstanceMemoryAllocator& allocator)
{
    state.m_DynamicValuesBlending.Set(CreateValueArray(dynamicValues, allocator));
    state.m_DynamicValuesBlendingMask.Set(CreateValueArrayMask(dynamicValues, allocator));
    if (rootMotion)
        state.m_MotionBlending.Set(AllocateRecord<MotionOutput>(allocator));
    return !state.m_DynamicValuesBlending.IsNull() && !state.m_DynamicValuesBlendingMask.IsNull() &&
           (!rootMotion || !state.m_MotionBlending.IsNull());
}
} // namespace

void ClearMotionOutput(MotionOutput& output)
{
    // Saved first, because the assignment below resets the whole record, this transform included.
    const xform prevMotionX = output.m_PrevMotionX;
    output = MotionOutput();
    output.m_PrevMotionX = prevMotionX;
}

StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, InstanceMemoryAllocator& allocator)
{
    StateMachineMemory* memory = AllocateRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    memory->m_MotionSetCount = constant.m_MotionSetCount;
    memory->m_CurrentStateIndex = constant.m_DefaultState;
    if (!AllocateArray(memory->m_MotionSetAutoWeightArray, constant.m_MotionSetCount, 0.0f, allocator))
    {
        // The caller only gets null, so the record has to be released here.
        DestroyStateMachineMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, InstanceMemoryAllocator& allocator)
{
    if (memory == nullptr)
        return;
    FreeArray(memory->m_MotionSetAutoWeightArray, allocator);
    allocator.Deallocate(memory);
}

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, const ValueArrayConstant& dynamicValues,
                                         bool rootMotion, InstanceMemoryAllocator& allocator)
{
    ControllerMemory* memory = AllocateRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t machineCount = constant.m_StateMachineArray.count;
    const uint32_t layerCount = constant.m_LayerArray.count;
    memory->m_StateMachineCount = machineCount;
    memory->m_LayerCount = layerCount;
    // The elements start as null pointers or default records, so after a later failure destruction
    // meets null in the entries not yet filled. The chain stops at the first array that fails.
    bool created =
        AllocateArray(memory->m_StateMachineMemory, machineCount, OffsetPtr<StateMachineMemory>(), allocator) &&
        AllocateArray(memory->m_InteruptedTransitionsBlendingStateArray, layerCount, BlendingState(), allocator) &&
        AllocateArray(memory->m_BlendingStateArray, layerCount, BlendingState(), allocator) &&
        AllocateArray(memory->m_LayerWeights, layerCount, 0.0f, allocator);
    if (created)
    {
        // Parameters take their shape from the controller's own value list, while the blending
        // states below are shaped by dynamicValues; the two layouts are separate.
        memory->m_Values.Set(CreateValueArray(*constant.m_Values, allocator));
        created = !memory->m_Values.IsNull();
        if (created)
            ValueArrayCopy(*constant.m_DefaultValues, *memory->m_Values);
    }
    // The flag is part of the loop condition, so the first failure ends this loop and skips the
    // next one.
    for (uint32_t i = 0; created && i < layerCount; ++i)
    {
        memory->m_LayerWeights[i] = constant.m_LayerArray[i]->m_DefaultWeight;
        created = FillBlendingState(memory->m_InteruptedTransitionsBlendingStateArray[i], dynamicValues, rootMotion,
                                    allocator) &&
                  FillBlendingState(memory->m_BlendingStateArray[i], dynamicValues, rootMotion, allocator);
    }
    for (uint32_t i = 0; created && i < machineCount; ++i)
    {
        memory->m_StateMachineMemory[i].Set(CreateStateMachineMemory(*constant.m_StateMachineArray[i], allocator));
        created = !memory->m_StateMachineMemory[i].IsNull();
    }
    if (!created)
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    return memory;
}

// Works from the inside out: the records that array elements point at go first, then the arrays,
// then the memory itself. Freeing an array earlier would lose the pointers to its records.
void DestroyControllerMemory(ControllerMemory* memory, InstanceMemoryAllocator& allocator)
{
    if (memory == nullptr)
        return;
    for (BlendingState& state : memory->m_InteruptedTransitionsBlendingStateArray)
        DestroyBlendingState(state, allocator);
    for (BlendingState& state : memory->m_BlendingStateArray)
        DestroyBlendingState(state, allocator);
    for (OffsetPtr<StateMachineMemory>& machine : memory->m_StateMachineMemory)
        DestroyStateMachineMemory(machine.Get(), allocator);
    DestroyValueArray(memory->m_Values.Get(), allocator);
    FreeArray(memory->m_LayerWeights, allocator);
    FreeArray(memory->m_InteruptedTransitionsBlendingStateArray, allocator);
    FreeArray(memory->m_BlendingStateArray, allocator);
    FreeArray(memory->m_StateMachineMemory, allocator);
    allocator.Deallocate(memory);
}

// Meaningful only while a transition runs: a fresh record has no source state either, so
// GetActiveTransitionConstant tests the transition index first.
bool IsAnyStateTransition(const StateMachineMemory& memory)
{
    return memory.m_TransitionSourceStateIndex == kNoControllerIndex;
}

// Chooses a list by source, then indexes it: source state 2 with transition index 1 gives the
// second transition of state 2, and no source with index 1 gives the second any-state transition.
// An index outside its list gives null instead of a read past the end.
const TransitionConstant* GetActiveTransitionConstant(const StateMachineConstant& constant,
                                                      const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex == kNoControllerIndex)
        return nullptr;
    const BlobArray<OffsetPtr<TransitionConstant>>* list = &constant.m_AnyStateTransitionConstantArray;
    if (!IsAnyStateTransition(memory))
    {
        if (memory.m_TransitionSourceStateIndex >= constant.m_StateConstantArray.count)
            return nullptr;
        list = &constant.m_StateConstantArray[memory.m_TransitionSourceStateIndex]->m_TransitionConstantArray;
    }
    return memory.m_TransitionIndex < list->count ? (*list)[memory.m_TransitionIndex].Get() : nullptr;
}

// Compares the three IDs state by state, so a name match on state 1 wins over a full path match on
// state 4.
uint32_t FindStateIndexByID(const StateMachineConstant& constant, uint32_t id)
{
    for (uint32_t i = 0; i < constant.m_StateConstantArray.count; ++i)
    {
        const StateConstant& state = *constant.m_StateConstantArray[i];
        if (state.m_FullPathID == id || state.m_PathID == id || state.m_NameID == id)
            return i;
    }
    return kNoControllerIndex;
}

float DampFloatParameter(float current, float dampTime, float target, float deltaTime)
{
    // Written as a negated test so that a NaN damp time also returns the target. Past it the
    // divisor is above 0 even for a zero time step.
    if (!(dampTime > 0.0f))
        return target;
    const float step = std::fabs(deltaTime);
    // From 0 towards 10 with a damp time of 0.1 and a step of 0.1 this gives 10 * 0.1 / 0.2 = 5,
    // and 7.5 on the next call. A step of 0 leaves the value where it is.
    return current + (target - current) * step / (step + dampTime);
}
