#pragma once
// What the state machine pass of one state machine produces and reads each frame: per state
// (the current one and, while a transition runs, the next one) the weighted leaf clips of every
// motion set, the state's normalized times and the behaviour message bits; the transition's
// blend factor. Beside it the pass's input (delta time, parameters, motion-set weights, the goto
// request of the layer that drives the machine) and the machine's scratch (one blend-tree
// output and workspace per motion set).
//
// Every array is sized when the Animator binds its controller (the leaf capacity from the
// largest tree, the node capacity from the largest node array) and reused every frame; a leaf
// list never holds more than its capacity. Records belong to one Animator's evaluation.
#include <cstdint>
#include "Runtime/Animator/Evaluation/BlendTreeEvaluation.h"

class InstanceMemoryAllocator;
class StateMachineMessageSink;
struct StateMachineConstant;
struct ValueArray;
struct ValueArrayConstant;

// Message bits of a state output: 1 enter, 2 exit, 4 update, 8 move, 16 IK, 32 state machine
// enter, 64 state machine exit. The evaluation writes only these combinations.
constexpr uint32_t kStateMessagesUnset = 0x80;
constexpr uint32_t kStateMessagesEnter = 25;  // enter, move, IK
constexpr uint32_t kStateMessagesExit = 26;   // exit, move, IK
constexpr uint32_t kStateMessagesUpdate = 28; // update, move, IK

// The leaves of one state in one motion set: five parallel arrays of m_Capacity entries.
struct LeafList
{
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    uint32_t* m_LeafIndices = nullptr; // clip slot: the leaf's place in the state's leaf infos + their offset
    float* m_Weights = nullptr;
    float* m_TimeScales = nullptr;
    bool* m_Mirrors = nullptr;
    float* m_CycleOffsets = nullptr;
};

struct StateOutput
{
    LeafList* m_LeafLists = nullptr; // one per motion set
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    uint32_t m_ID = 0; // the state's full path ID
    uint32_t m_MessageBits = kStateMessagesUnset;
    bool m_IKOnFeet = false;
    bool m_WriteDefaultValues = true;
};

struct StateMachineOutput
{
    float m_BlendFactor = 0.0f; // 0 all current state, 1 all next state
    StateOutput m_Current;
    StateOutput m_Next;
    uint32_t m_MotionSetCount = 0;
    bool m_Interrupted = false; // a transition started this frame while another ran
};

// A jump to a state asked by the goto API (state ID a full path, path or name ID), or the start
// time a starting transition hands to its destination (state ID 0).
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_CarriedSeconds = 0.0f; // time a transition overshot its exit time
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;          // the parameters
    const float* m_MotionSetWeights = nullptr;     // one per motion set
    GotoStateRequest* m_GotoState = nullptr;       // the request of the layer owning motion set 0
    uint32_t m_FirstEval = 0;                      // 1 on the first evaluation after binding
    StateMachineMessageSink* m_Messages = nullptr; // the behaviours' state machine messages; may be null
};

// Scratch of one state machine: per motion set a blend-tree output (leaf capacity entries) and
// workspace (node capacity entries); the parameters' constant, the trigger marks shared by all
// machines of the Animator and the clip slots' lengths (seconds; 0 for a missing clip).
struct StateMachineWorkspace
{
    uint32_t m_MotionSetCount = 0;
    BlendTreeOutput* m_TreeOutputs = nullptr;
    BlendTreeWorkspace* m_TreeWorkspaces = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    uint8_t* m_TriggerMarks = nullptr; // one byte per boolean parameter slot
    const float* m_ClipLengths = nullptr;
    uint32_t m_ClipCount = 0;
};

// The largest node array of any blend tree that a state of the machine plays.
uint32_t StateMachineMaxNodeCount(const StateMachineConstant& machine);

// Null, with nothing kept, when the allocator fails. Both states' leaf lists hold leafCapacity
// entries per motion set; blend factor 0, message bits unset, write defaults on.
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant& machine, uint32_t leafCapacity,
                                             InstanceMemoryAllocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, InstanceMemoryAllocator& allocator);

StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant& machine, uint32_t leafCapacity,
                                                   InstanceMemoryAllocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, InstanceMemoryAllocator& allocator);
