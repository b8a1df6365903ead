#pragma once
// The compiled animator controller: layers, state machines, states, transitions, conditions,
// selectors (entry and exit nodes) and the parameters with their defaults, one graph of plain
// records joined by offset pointers. Read once into the controller's AnimationMemoryList (the
// transfer's user data), never changed afterwards, shared read-only by every Animator and its
// evaluation jobs. A graph read from data passes ControllerConstantIsValid before any Animator
// binds to it.
//
// Encodings: a destination below 30000 is a state index, d ≥ 30000 the selector d − 30000,
// 0xFFFFFFFF none. IDs are CRC-32s of names. Condition modes 1 true, 2 false, 3 greater, 4 less,
// 6 equals, 7 differs (any other never holds). Interruption sources 0 none, 1 source, 2
// destination, 3 source then destination, 4 destination then source. Layer blending 1 additive,
// anything else override.
//
// Stored forms: each record under its own type name (version 1; "StateConstant" version 2:
// older states read m_CycleOffset as 0), members in declaration order, 4-byte alignment after
// the trailing booleans. A state's leaf infos share the count of its blend-tree index array in
// memory but are stored as a full vector with that count again; a reader keeps the smaller of
// the two. Older data named the layers "m_HumanLayerArray" and a state's path "m_ID"
// (RegisterControllerConstantNameConversions).
#include <cstdint>
#include "Runtime/Animation/ClipData.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"

struct BlendTreeConstant;
struct ValueArray;

constexpr uint32_t kNoControllerIndex = 0xFFFFFFFFu;
constexpr uint32_t kSelectorDestinationBase = 30000;

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

enum InterruptionSource : int32_t
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4,
};

#define CONTROLLER_RECORD(Name) \
    static const char* GetTypeString() { return #Name; } \
    static constexpr bool MightContainPPtr() { return false; } \
    template<class TransferFunction> void Transfer(TransferFunction& transfer)

struct HumanPoseMask
{
    CONTROLLER_RECORD(HumanPoseMask);
    uint32_t word0 = 0; // low half of the 64-bit mask
    uint32_t word1 = 0;
};

struct SkeletonMaskElement
{
    CONTROLLER_RECORD(SkeletonMaskElement);
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;
};

struct SkeletonMask
{
    CONTROLLER_RECORD(SkeletonMask);
    BlobArray<SkeletonMaskElement> m_Data;
};

struct LayerConstant
{
    CONTROLLER_RECORD(LayerConstant);
    uint32_t m_StateMachineIndex = kNoControllerIndex;
    uint32_t m_StateMachineMotionSetIndex = 0; // 0 drives the state machine; others are synchronised
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0; // ID of the layer's name
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;
};

struct ConditionConstant
{
    CONTROLLER_RECORD(ConditionConstant);
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0; // the tested parameter
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;
};

struct TransitionConstant
{
    CONTROLLER_RECORD(TransitionConstant);
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    int32_t m_InterruptionSource = kInterruptionNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;
};

struct LeafInfoConstant
{
    CONTROLLER_RECORD(LeafInfoConstant);
    BlobArray<uint32_t> m_IDArray; // clip IDs of the motion set's leaves, in leaf order
    uint32_t m_IndexOffset = 0;    // first of those leaves among the Animator's clip slots
};

struct StateConstant
{
    CONTROLLER_RECORD(StateConstant);
    BlobArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // One entry per motion set; the leaf infos share this count.
    BlobArray<int32_t> m_BlendTreeConstantIndexArray;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;
};

struct SelectorTransitionConstant
{
    CONTROLLER_RECORD(SelectorTransitionConstant);
    uint32_t m_Destination = 0;
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
};

struct SelectorStateConstant
{
    CONTROLLER_RECORD(SelectorStateConstant);
    BlobArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;
};

struct StateMachineConstant
{
    CONTROLLER_RECORD(StateMachineConstant);
    BlobArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    BlobArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;
};

struct ControllerConstant
{
    CONTROLLER_RECORD(ControllerConstant);
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;
};

#undef CONTROLLER_RECORD

// Whether a graph read from data can be evaluated: every record present; layer state machine
// and motion-set indices, default states, destinations and blend-tree indices inside their
// arrays; each state with an entry per motion set; every blend tree valid; the parameters'
// constant valid and the default values sized by it. A failing graph binds no Animator.
bool ControllerConstantIsValid(const ControllerConstant& constant);

// Lets type-tree reading accept the older member names of the controller records.
void RegisterControllerConstantNameConversions();
