#pragma once
// An Animator's scratch for evaluating its controller, rebuilt every frame: per state machine
// its output and blend-tree scratch; the motion-set weights; the trigger marks (one byte per
// boolean parameter slot, shared by every state machine); a layer's clip slots (values, root
// motion and weight per slot, as many as the animation set's max blend states); the layer's
// result; the start and stop values of a clip; three value masks; the clip play records the
// event dispatch reads after the evaluation; the clip slots' lengths.
//
// Beside it the generic parts of the evaluation's input (goto requests per layer, delta time,
// target matching, flags) and output (the evaluated values and root motion); the humanoid parts
// (poses, skeleton poses) are not held here.
//
// Everything is allocated when the Animator binds its controller, sized only by the constants,
// and created whole or not at all, so the evaluation allocates nothing.
#include <cstdint>

class InstanceMemoryAllocator;
struct AnimationSet;
struct ControllerConstant;
struct GotoStateRequest;
struct MotionOutput;
struct StateMachineOutput;
struct StateMachineWorkspace;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;

// One evaluated leaf clip, for the animation events of the frame.
struct ClipPlayRecord
{
    uint32_t m_ClipIndex = 0xFFFFFFFFu; // the clip's place in the controller's clip list
    uint32_t m_LayerIndex = 0xFFFFFFFFu;
    float m_Weight = 0.0f;
    float m_PreviousTime = 0.0f; // clip seconds at the state's previous normalized time
    float m_Time = 0.0f;         // clip seconds at the state's normalized time
    float m_TimeScale = 1.0f;
    uint32_t m_StateID = 0; // the state's full path ID
    bool m_FirstEval = false;
};

struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_MotionSetWeightCount = 0; // the most motion sets of any state machine
    float* m_MotionSetWeights = nullptr;
    uint32_t m_TriggerMarkCount = 0;
    uint8_t* m_TriggerMarks = nullptr;
    bool m_IKOnFeet = false; // some evaluated state has IK on feet

    uint32_t m_BlendSlotCapacity = 0;
    ValueArray** m_SlotValues = nullptr;
    MotionOutput** m_SlotMotions = nullptr; // null without root motion
    float* m_SlotWeights = nullptr;
    ValueArray* m_LayerValues = nullptr;
    MotionOutput* m_LayerMotion = nullptr; // null without root motion
    ValueArray* m_StartValues = nullptr;
    ValueArray* m_StopValues = nullptr;
    ValueArrayMask* m_LayerWrittenMask = nullptr; // what the layer's slots wrote
    ValueArrayMask* m_SlotMask = nullptr;         // what one slot wrote
    ValueArrayMask* m_NotWrittenMask = nullptr;   // output values no layer wrote yet

    uint32_t m_ClipPlayCapacity = 0; // layers × max blend states
    uint32_t m_ClipPlayCount = 0;
    ClipPlayRecord* m_ClipPlays = nullptr;
    uint32_t m_ClipCount = 0;
    float* m_ClipLengths = nullptr; // per clip slot, stop − start seconds; 0 without constant
};

// Sized by the controller and its animation set (which names the dynamic values); motion
// outputs only when rootMotion is set. Null, with nothing kept, when the allocator fails.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& controller, const AnimationSet& set,
                                               bool rootMotion, InstanceMemoryAllocator& allocator);
// Accepts null and partly created workspaces.
void DestroyControllerWorkspace(ControllerWorkspace* workspace, InstanceMemoryAllocator& allocator);

struct AvatarInput
{
    GotoStateRequest* m_GotoStateRequests = nullptr; // one per layer
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1; // target matching: −1 none, 0 root, 1 body, 2 to 5 the goals
    float m_TargetTime = 1.0f;
    float m_FeetPivotActive = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_LayersAffectMassCenter = false;
    bool m_LinearVelocityBlending = false; // velocities blended as they are, not as displacements
};

struct AvatarOutput
{
    ValueArray* m_DynamicValues = nullptr;
    MotionOutput* m_MotionOutput = nullptr; // null without root motion
};

// One zeroed goto request per layer; false (requests null) when the allocator fails.
bool CreateGotoStateRequests(uint32_t layerCount, GotoStateRequest*& requests, InstanceMemoryAllocator& allocator);
// The output's values shaped by the dynamic values and, with rootMotion, its motion output.
// False, with nothing kept, when the allocator fails.
bool CreateAvatarOutput(const ValueArrayConstant& dynamicValues, bool rootMotion, AvatarOutput& output,
                        InstanceMemoryAllocator& allocator);
void DestroyAvatarOutput(AvatarOutput& output, InstanceMemoryAllocator& allocator);
