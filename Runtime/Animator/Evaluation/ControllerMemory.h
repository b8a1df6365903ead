#pragma once
// What an Animator keeps of its controller from one frame to the next: per state machine its
// current and next state, the running transition and the state times; per layer the weight set
// by scripts and two blending states (the last result, and the frozen result of an interrupted
// transition); the parameter values. Records are joined by offset pointers (64-bit distances,
// so separately allocated records may lie anywhere), so one Animator's memory can be copied and
// restored as blobs. Sizes are fixed when the Animator binds its controller; the memory belongs
// to that Animator's evaluation job, or to the main thread between jobs.
//
// Indices are unsigned, kNoControllerIndex for none. Transition types: bit 1 started by a
// transition, OR 2 per entry selector and OR 4 per exit selector crossed on the way.
#include <cstdint>
#include "Runtime/Animation/AnimationVectorTypes.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

class InstanceMemoryAllocator;
struct ControllerConstant;
struct StateMachineConstant;
struct TransitionConstant;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// Root motion of one clip, state, layer or the whole controller.
struct alignas(16) MotionOutput
{
    float m_DeltaTime = 0.0f;
    float4 m_Velocity{};
    float4 m_AngularVelocity{};
    xform m_PrevMotionX;
    xform m_MotionX;
    xform m_MotionStartX;
    xform m_MotionStopX;
    xform m_PrevRootX;
    xform m_PrevLeftFootX;
    xform m_PrevRightFootX;
    xform m_TargetX;
    float m_GravityWeight = 0.0f;
    float m_PivotXZWeight = 0.0f;
};

// Delta time, velocities and weights 0 and the transforms from m_MotionX on the identity;
// m_PrevMotionX keeps its value.
void ClearMotionOutput(MotionOutput& output);

struct BlendingState
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending; // null without root motion
    float m_BlendFactor = 0.0f;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    BlobArray<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_TransitionIndex = 0xFFFFFFFFu;
    uint32_t m_TransitionSourceStateIndex = 0xFFFFFFFFu; // none: the any-state list or a goto request
    uint32_t m_TransitionType = 1;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionStartTime = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_InDynamicTransition = false;
    bool m_ActiveGotoState = false;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    BlobArray<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    BlobArray<BlendingState> m_InteruptedTransitionsBlendingStateArray;
    BlobArray<BlendingState> m_BlendingStateArray;
    BlobArray<float> m_LayerWeights; // layer 0's entry is never read: the base layer weighs 1
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_FirstEval = 0; // 1 on the first evaluation after binding
};

// Null when the allocator fails. The current state is the constant's default state.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, InstanceMemoryAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, InstanceMemoryAllocator& allocator);

// The memory of a controller that passed ControllerConstantIsValid: the parameters with their
// defaults, the layers' default weights, blending states with values and masks shaped by
// dynamicValues (and motion outputs when rootMotion is set), and each state machine's memory.
// Null, with everything taken released, when the allocator fails.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, const ValueArrayConstant& dynamicValues,
                                         bool rootMotion, InstanceMemoryAllocator& allocator);
// Accepts null and partly created memory.
void DestroyControllerMemory(ControllerMemory* memory, InstanceMemoryAllocator& allocator);

// Whether the running transition came from the any-state list (or a goto request).
bool IsAnyStateTransition(const StateMachineMemory& memory);
// The running transition's constant; null when none runs or a goto request started it.
const TransitionConstant* GetActiveTransitionConstant(const StateMachineConstant& constant,
                                                      const StateMachineMemory& memory);
// The first state whose full path, path or name ID (tested in that order) is the ID;
// kNoControllerIndex when none.
uint32_t FindStateIndexByID(const StateMachineConstant& constant, uint32_t id);
// A damped float parameter's next value: current + (target − current)·|dt| / (|dt| + dampTime)
// for a damp time above 0, else the target.
float DampFloatParameter(float current, float dampTime, float target, float deltaTime);
