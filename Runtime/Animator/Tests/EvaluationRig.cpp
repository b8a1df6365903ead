/*
 * Assembles a controller, its clips and the records one Animator needs to evaluate them, then runs
 * frames on them. The Add calls create constants and collect them in vectors; Bind turns the
 * vectors into the controller's arrays and creates the animation set, memory, workspace and
 * output. All adding therefore comes before Bind, and Bind before Step and the accessors, which
 * use what it made. Constants live in m_Constants, while the per-Animator records come from
 * m_Allocator and are given back in the destructor. The animation set and its memory point into
 * the rig's vectors, which must not be resized after Bind.
 */
#include "Runtime/Animator/Tests/EvaluationRig.h"
#include <gtest/gtest.h>
#include <algorithm>
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Evaluation/ClipSamplingMemory.h"
#include "Runtime/Animator/Evaluation/ControllerEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Animator/Evaluation/StateMachineEvaluation.h"
#include "Runtime/Animator/Evaluation/StateMachineOutput.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Animator/Values/ValueArrayOps.h"

using BlobTransferTest::Fill;
using BlobTransferTest::Point;

namespace
{
// Added to a slot number to make its clip ID: slot 2 is clip 1002, so an ID is never equal to its
// slot.
constexpr uint32_t kClipIDBase = 1000;

BlendTreeConstant* SingleLeafTree(uint32_t clipID, AnimationMemoryList& memory)
{
    BlendTreeNodeConstant* leaf = NewRecord<BlendTreeNodeConstant>(memory);
    leaf->m_ClipID = clipID;
    // A duration of 1 leaves the clip's own length unscaled.
    leaf->m_Duration = 1.0f;
    leaf->m_Blend1dData.Set(NewRecord<Blend1dDataConstant>(memory));
    leaf->m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(memory));
    leaf->m_BlendDirectData.Set(NewRecord<BlendDirectDataConstant>(memory));
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(memory);
    Point(tree->m_NodeArray, {leaf}, memory);
    return tree;
}
} // namespace

EvaluationRig::EvaluationRig() = default;

// If Bind never ran or stopped at a failed ASSERT, some of these pointers are still null and are
// passed on as such. The value constant goes last, after the arrays whose shape came from it.
EvaluationRig::~EvaluationRig()
{
    DestroyControllerWorkspace(m_Workspace, m_Allocator);
    DestroyControllerMemory(m_Memory, m_Allocator);
    DestroyAvatarOutput(m_Output, m_Allocator);
    m_Allocator.Deallocate(m_Input.m_GotoStateRequests);
    for (ClipSamplingMemory* memory : m_ClipMemories)
        DestroyClipSamplingMemory(memory, m_Allocator);
    DestroyValueArray(m_Defaults, m_Allocator);
    DestroyValueArrayConstant(m_DynamicValues, m_Allocator);
}

// Floats and all other types are numbered separately, since each index refers to its own storage:
// a float, a bool and a float get 0, 0 and 1. The counters restart in each call, so give all
// parameters in a single call.
void EvaluationRig::SetParameters(const std::vector<std::pair<uint32_t, uint32_t>>& parameters)
{
    uint32_t floats = 0, bools = 0;
    for (const auto& [id, type] : parameters)
        m_Parameters.push_back(ValueConstant{id, 0, type, type == kFloatValueType ? floats++ : bools++});
}

void EvaluationRig::AddClip(const RigClip& source)
{
    ClipMuscleConstant* clip = ClipMuscleConstantCreate(m_Constants);
    ClipCurveSources sources;
    for (const AnimationCurve& curve : source.curves)
        sources.streamed.push_back(&curve);
    clip->m_Clip.Set(BuildClip(m_Constants, sources));
    clip->m_StopTime = source.length;
    clip->m_LoopTime = source.loop;
    // One start and stop pair per curve, in curve order: a curve rising from 0 to 3 over the
    // clip's length gives {0, 3}.
    std::vector<ValueDelta> deltas;
    for (const AnimationCurve& curve : source.curves)
        deltas.push_back(ValueDelta{curve.EvaluateClamp(0.0f), curve.EvaluateClamp(source.length)});
    Fill(clip->m_ValueArrayDelta, deltas, m_Constants);
    // Turns the list around, from curve to float into float to curve, with -1 for a float the clip
    // leaves alone. With floatsAnimated {2, 0} the result is {1, -1, 0}. The entries must be below
    // kDynamicFloats, and there must not be more of them than curves.
    std::vector<int16_t> indices(kDynamicFloats, int16_t(-1));
    for (size_t k = 0; k < source.floatsAnimated.size(); ++k)
        indices[size_t(source.floatsAnimated[k])] = int16_t(k);
    m_Clips.push_back(clip);
    m_FloatIndices.push_back(indices);
}

// The four vectors grow together, so the returned index is valid in each of them.
uint32_t EvaluationRig::AddStateMachine(uint32_t motionSets)
{
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(m_Constants);
    machine->m_MotionSetCount = motionSets;
    m_Machines.push_back(machine);
    m_States.emplace_back();
    m_AnyStateTransitions.emplace_back();
    m_StateTransitions.emplace_back();
    return uint32_t(m_Machines.size() - 1);
}

// The slots list needs one entry per motion set of the machine. Slot numbers are the order of the
// AddClip calls and are not checked here.
StateConstant* EvaluationRig::AddState(uint32_t machine, uint32_t name, const std::vector<int>& slots, float speed)
{
    StateConstant* state = NewRecord<StateConstant>(m_Constants);
    state->m_NameID = name;
    state->m_PathID = name;
    state->m_FullPathID = name + 1;
    state->m_Speed = speed;
    std::vector<int32_t> treeIndices;
    std::vector<BlendTreeConstant*> trees;
    LeafInfoConstant* infos = AnimationMemoryListNew<LeafInfoConstant>(m_Constants, slots.size());
    for (size_t c = 0; c < slots.size(); ++c)
    {
        // An empty set adds no tree, so tree indices count only the sets that play: slots
        // {kNoSlot, 2} give the indices {-1, 0} and a single tree. The set's leaf info stays a
        // default record.
        if (slots[c] == kNoSlot)
        {
            treeIndices.push_back(-1);
            continue;
        }
        const uint32_t id = kClipIDBase + uint32_t(slots[c]);
        treeIndices.push_back(int32_t(trees.size()));
        trees.push_back(SingleLeafTree(id, m_Constants));
        Fill(infos[c].m_IDArray, {id}, m_Constants);
        infos[c].m_IndexOffset = uint32_t(slots[c]);
    }
    Fill(state->m_BlendTreeConstantIndexArray, treeIndices, m_Constants);
    state->m_LeafInfoArray.Set(infos);
    Point(state->m_BlendTreeConstantArray, trees, m_Constants);
    m_States[machine].push_back(state);
    // Gives the state its own transition list at the same index, which AddTransition relies on.
    m_StateTransitions[machine].emplace_back();
    return state;
}

// The source state must already exist, because its list is indexed here. The destination is only
// stored as a number, so that state may be added later, before Bind.
TransitionConstant* EvaluationRig::AddTransition(uint32_t machine, uint32_t from, uint32_t destination,
                                                 const std::vector<ConditionConstant>& conditions)
{
    TransitionConstant* transition = NewRecord<TransitionConstant>(m_Constants);
    transition->m_DestinationState = destination;
    std::vector<ConditionConstant*> stored;
    // The record array holds pointers, so each condition is copied into a record in m_Constants
    // that outlives the caller's vector.
    for (const ConditionConstant& condition : conditions)
    {
        stored.push_back(NewRecord<ConditionConstant>(m_Constants));
        *stored.back() = condition;
    }
    Point(transition->m_ConditionConstantArray, stored, m_Constants);
    if (from == kNoControllerIndex)
        m_AnyStateTransitions[machine].push_back(transition);
    else
        m_StateTransitions[machine][from].push_back(transition);
    return transition;
}

LayerConstant* EvaluationRig::AddLayer(uint32_t machine, uint32_t motionSet)
{
    LayerConstant* layer = NewRecord<LayerConstant>(m_Constants);
    layer->m_StateMachineIndex = machine;
    layer->m_StateMachineMotionSetIndex = motionSet;
    layer->m_DefaultWeight = 1.0f;
    m_Layers.push_back(layer);
    // Keeps one mask entry per layer, null for no mask. A test may replace an entry in place,
    // since the set points at this storage.
    m_LayerMasks.push_back(nullptr);
    return layer;
}

// Call it once, after all adding: a second call would append the clips again and overwrite the
// pointers to the first set of records. A failed ASSERT returns from here only, leaving the later
// records unmade while the caller goes on.
void EvaluationRig::Bind(bool rootMotion)
{
    m_RootMotion = rootMotion;
    for (size_t m = 0; m < m_Machines.size(); ++m)
    {
        for (size_t s = 0; s < m_States[m].size(); ++s)
            Point(m_States[m][s]->m_TransitionConstantArray, m_StateTransitions[m][s], m_Constants);
        Point(m_Machines[m]->m_StateConstantArray, m_States[m], m_Constants);
        Point(m_Machines[m]->m_AnyStateTransitionConstantArray, m_AnyStateTransitions[m], m_Constants);
    }
    m_Controller = NewRecord<ControllerConstant>(m_Constants);
    Point(m_Controller->m_LayerArray, m_Layers, m_Constants);
    Point(m_Controller->m_StateMachineArray, m_Machines, m_Constants);
    ValueArrayConstant* parameters = NewRecord<ValueArrayConstant>(m_Constants);
    Fill(parameters->m_ValueArray, m_Parameters, m_Constants);
    m_Controller->m_Values.Set(parameters);
    ValueArray* parameterDefaults = NewRecord<ValueArray>(m_Constants);
    // Splits the parameters just as SetParameters numbers them, float or not, so both default
    // arrays are long enough for every index handed out.
    const auto count = [this](bool floats) {
        return std::count_if(m_Parameters.begin(), m_Parameters.end(), [floats](const ValueConstant& value) {
            return (value.m_Type == kFloatValueType) == floats;
        });
    };
    Fill(parameterDefaults->m_FloatValues, std::vector<float>(size_t(count(true)), 0.0f), m_Constants);
    Fill(parameterDefaults->m_BoolValues, std::vector<bool>(size_t(count(false)), false), m_Constants);
    m_Controller->m_DefaultValues.Set(parameterDefaults);
    // The memory and workspace are shaped by this constant, so it is checked before they are
    // created.
    ASSERT_TRUE(ControllerConstantIsValid(*m_Controller));

    m_DynamicValues = CreateValueArrayConstant(kFloatValueType, kDynamicFloats, m_Allocator);
    m_Defaults = CreateValueArray(*m_DynamicValues, m_Allocator);
    // Gives −1, −2 and −3, so a value left at its default shows which one it is. The conversion to
    // float comes before the minus sign; negating the unsigned number would wrap.
    for (uint32_t i = 0; i < kDynamicFloats; ++i)
        m_Defaults->m_FloatValues[i] = -float(i + 1);
    uint32_t largest = 0;
    for (size_t i = 0; i < m_Clips.size(); ++i)
    {
        AnimationSetClip entry;
        entry.m_Constant = m_Clips[i];
        entry.m_ClipIndex = uint32_t(i);
        entry.m_FloatIndices = m_FloatIndices[i].data();
        m_SetClips.push_back(entry);
        // Every clip has its own sampling memory, but all share one output buffer sized for the
        // largest: clips with 2 and 5 curves need 5 floats.
        const uint32_t curves = m_Clips[i]->m_Clip->CurveCount();
        m_ClipMemories.push_back(CreateClipSamplingMemory(*m_Clips[i]->m_Clip, curves, m_Allocator));
        largest = std::max(largest, curves);
    }
    m_ClipOutput.assign(largest, 0.0f);
    // -1 for each parameter: no clip curve drives it.
    m_ParameterCurves.assign(m_Parameters.size(), -1);
    m_Set.m_MaxBlendStates = 2;
    m_Set.m_LayerCount = uint32_t(m_Layers.size());
    m_Set.m_ClipCount = uint32_t(m_SetClips.size());
    m_Set.m_Clips = m_SetClips.data();
    m_Set.m_ParameterCount = uint32_t(m_Parameters.size());
    m_Set.m_ParameterCurves = m_ParameterCurves.data();
    m_Set.m_DynamicValues = m_DynamicValues;
    m_Set.m_LayerMasks = m_LayerMasks.data();
    m_Set.m_HasRootMotion = rootMotion;
    m_SetMemory.m_ClipCount = uint32_t(m_ClipMemories.size());
    m_SetMemory.m_ClipMemories = m_ClipMemories.data();
    m_SetMemory.m_ClipOutput = m_ClipOutput.data();
    m_SetMemory.m_ClipOutputCount = largest;

    m_Memory = CreateControllerMemory(*m_Controller, *m_DynamicValues, rootMotion, m_Allocator);
    // Comes after m_Set is filled in, because the workspace takes its capacities and clip lengths
    // from the set.
    m_Workspace = CreateControllerWorkspace(*m_Controller, m_Set, rootMotion, m_Allocator);
    ASSERT_NE(m_Memory, nullptr);
    ASSERT_NE(m_Workspace, nullptr);
    ASSERT_TRUE(CreateGotoStateRequests(uint32_t(m_Layers.size()), m_Input.m_GotoStateRequests, m_Allocator));
    ASSERT_TRUE(CreateAvatarOutput(*m_DynamicValues, rootMotion, m_Output, m_Allocator));
    // Puts the defaults into the output and each blending state, so OutputFloat(0) gives −1 even
    // before the first Step.
    ValueArrayCopy(*m_Defaults, *m_Output.m_DynamicValues);
    for (BlendingState& state : m_Memory->m_BlendingStateArray)
        ValueArrayCopy(*m_Defaults, *state.m_DynamicValuesBlending);
    m_Memory->m_FirstEval = 1;
}

// The order is fixed: the state machine pass leaves its results in the workspace, and the layer
// pass works from that same workspace.
void EvaluationRig::Step(float deltaTime)
{
    m_Input.m_DeltaTime = deltaTime;
    EvaluateStateMachines(*m_Controller, deltaTime, m_Input.m_GotoStateRequests, *m_Memory, *m_Workspace);
    // Built anew in each frame, so setting m_Human between two steps takes effect in the next one.
    const ControllerEvaluationContext context{*m_Controller, m_Set,        m_SetMemory,  *m_Defaults,
                                              *m_Memory,     *m_Workspace, m_RootMotion, m_Human};
    EvaluateControllerLayers(context, m_Input, m_Output);
    // Cleared only after both passes, so that both see the first frame as the first.
    m_Memory->m_FirstEval = 0;
}

// Goes from the ID to the parameter's position, and from there to its index among the floats. With
// a bool listed before a float, the float is at position 1 but index 0. The type is not checked,
// so the ID must be a float's.
void EvaluationRig::SetFloat(uint32_t id, float value)
{
    const int32_t i = FindValueIndex(m_Controller->m_Values.Get(), id);
    ASSERT_GE(i, 0);
    m_Memory->m_Values->m_FloatValues[m_Controller->m_Values->m_ValueArray[uint32_t(i)].m_Index] = value;
}

// Also sets triggers, which are stored among the bools.
void EvaluationRig::SetBool(uint32_t id, bool value)
{
    const int32_t i = FindValueIndex(m_Controller->m_Values.Get(), id);
    ASSERT_GE(i, 0);
    m_Memory->m_Values->m_BoolValues[m_Controller->m_Values->m_ValueArray[uint32_t(i)].m_Index] = value;
}

// ASSERT cannot be used in a function that returns a value, so the ID must be a known one: a
// result of -1 would become a huge index.
bool EvaluationRig::GetBool(uint32_t id) const
{
    const int32_t i = FindValueIndex(m_Controller->m_Values.Get(), id);
    return m_Memory->m_Values->m_BoolValues[m_Controller->m_Values->m_ValueArray[uint32_t(i)].m_Index];
}

// Refers to the live memory, so a change made through it is what the next Step starts from.
StateMachineMemory& EvaluationRig::Machine(uint32_t machine) { return *m_Memory->m_StateMachineMemory[machine]; }

StateMachineOutput& EvaluationRig::MachineOutput(uint32_t machine)
{
    return *m_Workspace->m_StateMachineOutputs[machine];
}

// Reads the result of the latest Step; i must be below kDynamicFloats.
float EvaluationRig::OutputFloat(uint32_t i) const { return m_Output.m_DynamicValues->m_FloatValues[i]; }
