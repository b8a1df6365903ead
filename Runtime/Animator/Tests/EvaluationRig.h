#pragma once
// A small Animator's evaluation records for the evaluation tests: a controller built state by
// state, clips whose float curves animate a few dynamic float values, the animation set that
// maps them, and the memory, workspace, input and output bound to them.
//
// Every state plays in each motion set either nothing or one leaf naming a clip slot (leaf
// speed 1, so the state lasts its clip's length over its speed). Parameters: floats and bools
// with the IDs the tests choose; dynamic values: kDynamicFloats floats whose defaults are
// −1, −2, −3.
#include <cstdint>
#include <vector>
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Evaluation/ControllerWorkspace.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"

struct ClipMuscleConstant;
struct ControllerMemory;
struct HumanEvaluation;
struct StateMachineMemory;
struct StateMachineOutput;

constexpr uint32_t kDynamicFloats = 3;
constexpr int kNoSlot = -1;

// A clip of the given length whose curves animate dynamic floats: curve k of `streamed`
// animates float value floatsAnimated[k]. Its start and stop values are the curves' values at
// 0 and at the length.
struct RigClip
{
    float length = 1.0f;
    bool loop = true;
    std::vector<AnimationCurve> curves;
    std::vector<int> floatsAnimated;
};

class EvaluationRig
{
public:
    EvaluationRig();
    ~EvaluationRig();

    // Parameters: (ID, type) with 0 / false defaults.
    void SetParameters(const std::vector<std::pair<uint32_t, uint32_t>>& parameters);
    void AddClip(const RigClip& clip);
    // A state (name ID, full path ID name + 1) playing, per motion set, the clip slot or kNoSlot.
    StateConstant* AddState(uint32_t machine, uint32_t name, const std::vector<int>& slots, float speed = 1.0f);
    // A transition from a state (or the any-state list for kNoControllerIndex) to a destination
    // with its conditions (mode, parameter ID, threshold).
    TransitionConstant* AddTransition(uint32_t machine, uint32_t from, uint32_t destination,
                                      const std::vector<ConditionConstant>& conditions);
    uint32_t AddStateMachine(uint32_t motionSets);
    LayerConstant* AddLayer(uint32_t machine, uint32_t motionSet);

    // Builds the constant, animation set and the per-Animator records; checks the constant.
    void Bind(bool rootMotion);
    // One frame: the state machine pass, then the layers.
    void Step(float deltaTime);

    void SetFloat(uint32_t id, float value);
    void SetBool(uint32_t id, bool value);
    bool GetBool(uint32_t id) const;

    StateMachineMemory& Machine(uint32_t machine = 0);
    StateMachineOutput& MachineOutput(uint32_t machine = 0);
    float OutputFloat(uint32_t i) const;

    AnimationMemoryList m_Constants;
    ControllerConstant* m_Controller = nullptr;
    std::vector<StateMachineConstant*> m_Machines;
    std::vector<LayerConstant*> m_Layers;
    std::vector<ClipMuscleConstant*> m_Clips;
    std::vector<std::vector<int16_t>> m_FloatIndices;
    std::vector<AnimationSetClip> m_SetClips;
    std::vector<const ValueArrayMask*> m_LayerMasks;
    std::vector<int32_t> m_ParameterCurves;
    AnimationSet m_Set;
    AnimationSetMemory m_SetMemory;
    InstanceMemoryHeapAllocator m_Allocator{kMemAnimation};
    ValueArrayConstant* m_DynamicValues = nullptr;
    ValueArray* m_Defaults = nullptr;
    ControllerMemory* m_Memory = nullptr;
    ControllerWorkspace* m_Workspace = nullptr;
    AvatarInput m_Input;
    AvatarOutput m_Output;
    bool m_RootMotion = false;
    HumanEvaluation* m_Human = nullptr; // given to the layers when set (a humanoid's records)

private:
    std::vector<ValueConstant> m_Parameters;
    std::vector<std::vector<StateConstant*>> m_States;
    std::vector<std::vector<TransitionConstant*>> m_AnyStateTransitions;
    std::vector<std::vector<std::vector<TransitionConstant*>>> m_StateTransitions;
    std::vector<ClipSamplingMemory*> m_ClipMemories;
    std::vector<float> m_ClipOutput;
};
