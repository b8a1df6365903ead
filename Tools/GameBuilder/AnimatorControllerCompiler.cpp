/*
 * Turns one animator controller description into a ControllerConstant, along with the names behind
 * its hashed IDs and the clip slots its motions use. LayoutStateMachine numbers states and
 * machines depth first, and that numbering underlies every destination code: a state's code is its
 * index, while a machine's entry or exit is kSelectorDestinationBase plus a selector index. The
 * compiler writes its arrays in that same order, building state machines before the layers that
 * refer to them. Behaviour gathering walks the same layout, so its keys equal the full path IDs of
 * the compiled states.
 */
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include <cmath>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"

namespace
{
constexpr const char* kExitDestination = "Exit";

// Appends this machine, then all its own states, then each child's subtree, so a parent always has
// a lower index than its children. A machine's path keeps a trailing dot, so a name can be
// appended directly: the root is "", a child Air is "Air." and its state Fall is "Air.Fall". The
// layout stores pointers into the description, which must outlive it unchanged.
void LayoutMachine(const AnimatorStateMachineDescription& machine, int32_t parent, const std::string& path,
                   StateMachineLayout& layout)
{
    const uint32_t index = uint32_t(layout.machines.size());
    layout.machines.push_back(StateMachineLayout::Machine{&machine, parent, path});
    for (const AnimatorStateDescription& state : machine.states)
        layout.states.push_back(StateMachineLayout::State{&state, index, path + state.name});
    for (const AnimatorStateMachineDescription& child : machine.stateMachines)
        LayoutMachine(child, int32_t(index), path + child.name + ".", layout);
}

// The default a machine names, else its first state, else its first sub-state machine.
std::string DefaultName(const AnimatorStateMachineDescription& machine)
{
    if (!machine.defaultState.empty())
        return machine.defaultState;
    if (!machine.states.empty())
        return machine.states[0].name;
    return machine.stateMachines.empty() ? std::string() : machine.stateMachines[0].name;
}

// Each machine owns two neighbouring selectors, entry first: machine 1 has entry 2 and exit 3.
// CompileStateMachine pushes them in this order and DefaultStateOf halves the index to get the
// machine back, so the three must change together.
uint32_t EntrySelector(uint32_t machine) { return 2 * machine; }
uint32_t ExitSelector(uint32_t machine) { return 2 * machine + 1; }

// Holds references to its arguments for the length of one compilation. Names and clip slots gather
// in m_Out as a side effect of compiling, so the order in which states and motions are visited
// decides the slot numbers.
class Compiler
{
public:
    Compiler(const AnimatorControllerAssetDescription& controller, const std::vector<ControllerClip>& clips,
             AnimationMemoryList& memory, CompiledAnimatorController& out)
        : m_Controller(controller), m_Clips(clips), m_Memory(memory), m_Out(out)
    {
    }

    ControllerConstant* Compile()
    {
        ControllerConstant* constant = AnimationMemoryListNew<ControllerConstant>(m_Memory);
        CompileParameters(*constant);
        std::vector<StateMachineConstant*> machines;
        std::vector<LayerConstant*> layers;
        std::vector<uint32_t> machineOfLayer(m_Controller.layers.size(), kNoControllerIndex);
        // Layers with a state machine of their own are compiled first, since a synchronised layer
        // may stand before the layer it follows. With layers Base, Upper (following Base) and
        // Third, machineOfLayer becomes 0, kNoControllerIndex, 1, and CompileLayer then gives
        // Upper machine 0 through Base.
        for (size_t i = 0; i < m_Controller.layers.size(); ++i)
            if (m_Controller.layers[i].syncedLayer < 0)
            {
                machineOfLayer[i] = uint32_t(machines.size());
                machines.push_back(CompileStateMachine(i));
            }
        for (size_t i = 0; i < m_Controller.layers.size(); ++i)
            layers.push_back(CompileLayer(i, machineOfLayer));
        PointBlobArray(constant->m_LayerArray, layers, m_Memory);
        PointBlobArray(constant->m_StateMachineArray, machines, m_Memory);
        return constant;
    }

private:
    // Hashes a string and records its text under the hash, so that an ID in the constant can be
    // turned back into a name. IDs made without this call do not reach m_Out.names.
    uint32_t Name(const std::string& name)
    {
        const uint32_t id = ComputeCRC32(name.c_str());
        m_Out.names.emplace(id, name);
        return id;
    }

    uint32_t ParameterID(int32_t parameter)
    {
        return parameter < 0 ? kNoBlendTreeID : Name(m_Controller.parameters[size_t(parameter)].name);
    }

    // Each parameter's entry holds its index within the default array of its own type, not its
    // place in the parameter list. Speed (float), Jump (trigger) and Lives (int) all get index 0,
    // and a second float would get 1.
    void CompileParameters(ControllerConstant& constant)
    {
        std::vector<ValueConstant> entries;
        std::vector<bool> bools;
        std::vector<int32_t> ints;
        std::vector<float> floats;
        for (const AnimatorParameterDescription& parameter : m_Controller.parameters)
        {
            const uint32_t id = Name(parameter.name);
            switch (parameter.kind)
            {
                case kAnimatorFloatParameter:
                    entries.push_back(ValueConstant{id, 0, kFloatValueType, uint32_t(floats.size())});
                    floats.push_back(parameter.defaultFloat);
                    break;
                case kAnimatorIntParameter:
                    entries.push_back(ValueConstant{id, 0, kIntValueType, uint32_t(ints.size())});
                    ints.push_back(parameter.defaultInt);
                    break;
                // Bools and triggers share the bool array but keep their own kind in the entry. A
                // trigger starts false whatever defaultBool holds.
                default:
                    entries.push_back(ValueConstant{id, 0, parameter.kind, uint32_t(bools.size())});
                    bools.push_back(parameter.kind == kAnimatorBoolParameter && parameter.defaultBool);
                    break;
            }
        }
        ValueArrayConstant* values = AnimationMemoryListNew<ValueArrayConstant>(m_Memory);
        FillBlobArray(values->m_ValueArray, entries, m_Memory);
        constant.m_Values.Set(values);
        ValueArray* defaults = AnimationMemoryListNew<ValueArray>(m_Memory);
        FillBlobArray(defaults->m_BoolValues, bools, m_Memory);
        FillBlobArray(defaults->m_IntValues, ints, m_Memory);
        FillBlobArray(defaults->m_FloatValues, floats, m_Memory);
        constant.m_DefaultValues.Set(defaults);
    }

    LayerConstant* CompileLayer(size_t index, const std::vector<uint32_t>& machineOfLayer)
    {
        const AnimatorLayerDescription& layer = m_Controller.layers[index];
        LayerConstant* made = AnimationMemoryListNew<LayerConstant>(m_Memory);
        const bool synced = layer.syncedLayer >= 0;
        // A synchronised layer borrows the machine of the layer it follows, which must have one of
        // its own: the entry of another synchronised layer is kNoControllerIndex.
        made->m_StateMachineIndex = machineOfLayer[synced ? size_t(layer.syncedLayer) : index];
        made->m_StateMachineMotionSetIndex = synced ? MotionSetOf(index) : 0;
        made->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
        // The skeleton mask is allocated only when the layer lists entries. An entry with an empty
        // path gets ID 0 and adds nothing to the names.
        if (!layer.mask.empty())
        {
            std::vector<SkeletonMaskElement> elements;
            for (const AnimatorMaskEntryDescription& entry : layer.mask)
                elements.push_back(SkeletonMaskElement{entry.path.empty() ? 0u : Name(entry.path), entry.weight});
            made->m_SkeletonMask.Set(AnimationMemoryListNew<SkeletonMask>(m_Memory));
            FillBlobArray(made->m_SkeletonMask->m_Data, elements, m_Memory);
        }
        made->m_Binding = Name(layer.name);
        made->m_LayerBlendingMode = layer.additive ? 1 : 0;
        made->m_DefaultWeight = layer.weight;
        made->m_IKPass = layer.ikPass;
        made->m_SyncedLayerAffectsTiming = layer.syncedLayerAffectsTiming;
        return made;
    }

    // A synchronised layer's motion set: 1 + the synchronised layers before it on the same layer.
    uint32_t MotionSetOf(size_t layerIndex) const
    {
        const int32_t followed = m_Controller.layers[layerIndex].syncedLayer;
        // Counting starts at 1 because set 0 is the followed layer's own. If layers 1 and 3 both
        // follow layer 0, they get sets 1 and 2. MotionSets appends in the same layer order, and
        // the two must agree or a layer would play another's motions.
        uint32_t set = 1;
        for (size_t i = 0; i < layerIndex; ++i)
            if (m_Controller.layers[i].syncedLayer == followed)
                ++set;
        return set;
    }

    // The motions of motion set k of a state: the state's own for 0, a synchronised layer's else.
    std::vector<const AnimatorMotionDescription*> MotionSets(size_t layerIndex, const StateMachineLayout::State& state)
    {
        std::vector<const AnimatorMotionDescription*> sets = {&state.state->motion};
        for (size_t i = 0; i < m_Controller.layers.size(); ++i)
        {
            const AnimatorLayerDescription& layer = m_Controller.layers[i];
            if (layer.syncedLayer != int32_t(layerIndex))
                continue;
            // The pointer stays null when the synchronised layer gives this state no motion, and
            // it is still pushed so that later layers keep their set numbers. Entries are matched
            // by the path below the layer, such as "Air.Fall", and the last of several matches
            // wins.
            const AnimatorMotionDescription* motion = nullptr;
            for (const auto& entry : layer.syncedMotions)
                if (entry.first == state.path)
                    motion = &entry.second;
            sets.push_back(motion);
        }
        return sets;
    }

    StateMachineConstant* CompileStateMachine(size_t layerIndex)
    {
        const AnimatorLayerDescription& layer = m_Controller.layers[layerIndex];
        StateMachineLayout layout;
        LayoutStateMachine(layer.stateMachine, layout);
        StateMachineConstant* machine = AnimationMemoryListNew<StateMachineConstant>(m_Memory);
        std::vector<StateConstant*> states;
        // States are compiled in layout order because a transition's destination code is an index
        // into this array.
        for (const StateMachineLayout::State& state : layout.states)
            states.push_back(CompileState(layerIndex, state));
        std::vector<TransitionConstant*> any;
        // Any-state transitions are taken from the layer's root machine, and their IDs are built
        // from the source name "Base.AnyState" for a layer named Base.
        for (const AnimatorTransitionDescription& transition : layer.stateMachine.anyStateTransitions)
            any.push_back(CompileTransition(transition, layer.name + ".AnyState"));
        std::vector<SelectorStateConstant*> selectors;
        for (uint32_t i = 0; i < layout.machines.size(); ++i)
        {
            const StateMachineLayout::Machine& at = layout.machines[i];
            // The root's full path is the layer name alone. For a sub-state machine the trailing
            // dot is cut, so "Air." in layer Base gives "Base.Air".
            const std::string fullPath =
                layer.name + (at.path.empty() ? "" : "." + at.path.substr(0, at.path.size() - 1));
            const uint32_t pathID = Name(fullPath);
            SelectorStateConstant* entry = AnimationMemoryListNew<SelectorStateConstant>(m_Memory);
            entry->m_IsEntry = true;
            entry->m_FullPathID = pathID;
            std::vector<SelectorTransitionConstant*> entryTransitions;
            for (const AnimatorTransitionDescription& transition : at.machine->entryTransitions)
                entryTransitions.push_back(
                    CompileSelectorTransition(transition.destinationCode, transition.conditions));
            // After the conditional entry transitions comes one without conditions to the
            // machine's default, so the list is never empty. Its destination is kNoControllerIndex
            // if the default does not resolve, as in a machine with neither states nor children.
            entryTransitions.push_back(CompileSelectorTransition(DefaultDestination(layout, i), {}));
            PointBlobArray(entry->m_TransitionConstantArray, entryTransitions, m_Memory);
            SelectorStateConstant* exit = AnimationMemoryListNew<SelectorStateConstant>(m_Memory);
            exit->m_FullPathID = pathID;
            std::vector<SelectorTransitionConstant*> exitTransitions;
            for (const AnimatorTransitionDescription& transition : at.machine->exitTransitions)
                exitTransitions.push_back(CompileSelectorTransition(transition.destinationCode, transition.conditions));
            // Leaving a sub-state machine without a matching exit transition leads to its parent's
            // entry, while the root, having no parent, leads back to its own entry. For machine 2
            // under parent 1 the destination is kSelectorDestinationBase + 2.
            const uint32_t back = at.parent < 0 ? i : uint32_t(at.parent);
            exitTransitions.push_back(CompileSelectorTransition(kSelectorDestinationBase + EntrySelector(back), {}));
            PointBlobArray(exit->m_TransitionConstantArray, exitTransitions, m_Memory);
            selectors.push_back(entry);
            selectors.push_back(exit);
        }
        PointBlobArray(machine->m_StateConstantArray, states, m_Memory);
        PointBlobArray(machine->m_AnyStateTransitionConstantArray, any, m_Memory);
        PointBlobArray(machine->m_SelectorStateConstantArray, selectors, m_Memory);
        machine->m_DefaultState = DefaultStateOf(layout, 0);
        // One set for the layer itself plus one for each layer following it, the same number of
        // entries that MotionSets returns for every state of this machine.
        machine->m_MotionSetCount = 1;
        for (const AnimatorLayerDescription& other : m_Controller.layers)
            if (other.syncedLayer == int32_t(layerIndex))
                ++machine->m_MotionSetCount;
        return machine;
    }

    // Defaults are named relative to their machine, so the machine's path is put in front before
    // resolving: Fall in "Air." becomes "Air.Fall". The result may be a state or the entry of a
    // child machine.
    uint32_t DefaultDestination(const StateMachineLayout& layout, uint32_t machine)
    {
        return ResolveDestination(layout, machine,
                                  layout.machines[machine].path + DefaultName(*layout.machines[machine].machine));
    }

    StateConstant* CompileState(size_t layerIndex, const StateMachineLayout::State& at)
    {
        const AnimatorLayerDescription& layer = m_Controller.layers[layerIndex];
        const AnimatorStateDescription& state = *at.state;
        StateConstant* made = AnimationMemoryListNew<StateConstant>(m_Memory);
        const std::string fullPath = layer.name + "." + at.path;
        std::vector<TransitionConstant*> transitions;
        for (const AnimatorTransitionDescription& transition : state.transitions)
            transitions.push_back(CompileTransition(transition, fullPath));
        PointBlobArray(made->m_TransitionConstantArray, transitions, m_Memory);

        const std::vector<const AnimatorMotionDescription*> sets = MotionSets(layerIndex, at);
        std::vector<int32_t> treeIndices;
        std::vector<BlendTreeConstant*> trees;
        // The leaf infos are one contiguous array with an entry for every motion set, including
        // those without a motion, so that a set number indexes it directly.
        LeafInfoConstant* leafInfos = AnimationMemoryListNew<LeafInfoConstant>(m_Memory, sets.size());
        for (size_t k = 0; k < sets.size(); ++k)
        {
            const AnimatorMotionDescription* motion = sets[k];
            // The offset is read before CompileTree adds this set's leaves, because it marks where
            // they begin in the controller-wide clip slots. With 5 slots taken, a state whose own
            // tree has two clips starts at 5, and a following set starts at 7.
            leafInfos[k].m_IndexOffset = uint32_t(m_Out.clipSlots.size());
            if (motion == nullptr || (motion->clip < 0 && motion->blendType < 0))
            {
                // A set without a motion gets index -1 and no tree, so tree indices and set
                // numbers can differ: own clip, nothing, wave clip gives 0, -1, 1 over two trees.
                treeIndices.push_back(-1);
                continue;
            }
            std::vector<uint32_t> leafIDs;
            treeIndices.push_back(int32_t(trees.size()));
            trees.push_back(CompileTree(*motion, leafIDs));
            FillBlobArray(leafInfos[k].m_IDArray, leafIDs, m_Memory);
        }
        FillBlobArray(made->m_BlendTreeConstantIndexArray, treeIndices, m_Memory);
        made->m_LeafInfoArray.Set(leafInfos);
        PointBlobArray(made->m_BlendTreeConstantArray, trees, m_Memory);
        made->m_NameID = Name(state.name);
        made->m_PathID = Name(at.path);
        made->m_FullPathID = Name(fullPath);
        made->m_TagID = state.tag.empty() ? 0 : Name(state.tag);
        made->m_Speed = state.speed;
        made->m_CycleOffset = state.cycleOffset;
        made->m_IKOnFeet = state.footIK;
        made->m_WriteDefaultValues = state.writeDefaults;
        // Looping is decided by the state's own motion; the motions of synchronised layers play no
        // part.
        made->m_Loop = MotionLoops(state.motion);
        made->m_Mirror = state.mirror;
        return made;
    }

    std::vector<ConditionConstant*> CompileConditions(const std::vector<AnimatorConditionDescription>& conditions)
    {
        std::vector<ConditionConstant*> made;
        for (const AnimatorConditionDescription& condition : conditions)
        {
            ConditionConstant* record = AnimationMemoryListNew<ConditionConstant>(m_Memory);
            record->m_ConditionMode = condition.mode;
            record->m_EventID = ParameterID(int32_t(condition.parameter));
            record->m_EventThreshold = condition.threshold;
            made.push_back(record);
        }
        return made;
    }

    TransitionConstant* CompileTransition(const AnimatorTransitionDescription& transition, const std::string& source)
    {
        TransitionConstant* made = AnimationMemoryListNew<TransitionConstant>(m_Memory);
        PointBlobArray(made->m_ConditionConstantArray, CompileConditions(transition.conditions), m_Memory);
        // The code is copied as it stands, so it must already have been resolved against the
        // numbering LayoutStateMachine gives this layer's machine.
        made->m_DestinationState = transition.destinationCode;
        // The ID hashes the source path and the destination text, for instance "Base.Idle ->
        // Move". Changing either text changes the ID.
        made->m_FullPathID = Name(source + " -> " + transition.destination);
        made->m_ID = made->m_FullPathID;
        made->m_TransitionDuration = transition.duration;
        made->m_TransitionOffset = transition.offset;
        made->m_ExitTime = transition.exitTime;
        made->m_HasExitTime = transition.hasExitTime;
        made->m_InterruptionSource = transition.interruptionSource;
        made->m_OrderedInterruption = transition.orderedInterruption;
        made->m_CanTransitionToSelf = transition.canTransitionToSelf;
        return made;
    }

    SelectorTransitionConstant* CompileSelectorTransition(uint32_t destination,
                                                          const std::vector<AnimatorConditionDescription>& conditions)
    {
        SelectorTransitionConstant* made = AnimationMemoryListNew<SelectorTransitionConstant>(m_Memory);
        made->m_Destination = destination;
        PointBlobArray(made->m_ConditionConstantArray, CompileConditions(conditions), m_Memory);
        return made;
    }

    // The tree's nodes in depth-first order (each after its parent); leafIDs receives the leaves'
    // clip IDs in node order, and each leaf takes the next clip slot.
    BlendTreeConstant* CompileTree(const AnimatorMotionDescription& motion, std::vector<uint32_t>& leafIDs)
    {
        std::vector<BlendTreeNodeConstant*> nodes;
        // The root has no blend child entry to take settings from, so it gets neutral ones. A
        // motion that is a single clip thus becomes a tree of one leaf with duration 1.
        AddNode(motion, 1.0f, 0.0f, false, nodes, leafIDs);
        BlendTreeConstant* tree = AnimationMemoryListNew<BlendTreeConstant>(m_Memory);
        PointBlobArray(tree->m_NodeArray, nodes, m_Memory);
        return tree;
    }

    // A clip loops when its time does; a blend tree when it has clips and every one loops.
    bool MotionLoops(const AnimatorMotionDescription& motion) const
    {
        if (motion.clip >= 0)
            return size_t(motion.clip) < m_Clips.size() && m_Clips[size_t(motion.clip)].loops;
        bool any = false;
        for (const AnimatorBlendChildDescription& child : motion.children)
        {
            // A child with neither a clip nor children of its own is passed over, so an unfilled
            // place in the tree does not stop it from looping.
            if (child.motion.clip < 0 && child.motion.children.empty())
                continue;
            if (!MotionLoops(child.motion))
                return false;
            any = true;
        }
        return any;
    }

    // Adds the motion and everything below it, and returns the index of its node. The time scale,
    // cycle offset and mirror come from the parent's child entry and are written only to clip
    // leaves.
    uint32_t AddNode(const AnimatorMotionDescription& motion, float timeScale, float cycleOffset, bool mirror,
                     std::vector<BlendTreeNodeConstant*>& nodes, std::vector<uint32_t>& leafIDs)
    {
        BlendTreeNodeConstant* node = AnimationMemoryListNew<BlendTreeNodeConstant>(m_Memory);
        const uint32_t index = uint32_t(nodes.size());
        // The node is pushed before the recursion so that its index is fixed and it precedes its
        // children. For a root holding clip A, a tree B of C and D, and clip E, the nodes are root
        // 0, A 1, B 2, C 3, D 4, E 5, and the root's child indices are 1, 2, 5.
        nodes.push_back(node);
        if (motion.clip >= 0)
        {
            // Here motion.clip must be a valid index into the clips, and timeScale must not be
            // zero. Duration is the inverse of the time scale, so a child played at 2 gets 0.5.
            node->m_ClipID = Name(m_Clips[size_t(motion.clip)].path);
            node->m_Duration = 1.0f / timeScale;
            node->m_CycleOffset = cycleOffset;
            node->m_Mirror = mirror;
            leafIDs.push_back(node->m_ClipID);
            // The slot and the leaf ID are pushed together, which keeps a state's leaf IDs aligned
            // with its run of clip slots. A clip used twice takes two slots.
            m_Out.clipSlots.push_back(motion.clip);
            return index;
        }
        node->m_BlendType = uint32_t(motion.blendType);
        node->m_BlendEventID = ParameterID(motion.parameter);
        node->m_BlendEventYID = ParameterID(motion.parameterY);
        std::vector<uint32_t> children;
        for (const AnimatorBlendChildDescription& child : motion.children)
            children.push_back(AddNode(child.motion, child.timeScale, child.cycleOffset, child.mirror, nodes, leafIDs));
        FillBlobArray(node->m_ChildIndices, children, m_Memory);
        if (motion.blendType == kBlendTree1d)
        {
            // Thresholds, like the direct parameters below, follow the order of motion.children,
            // and so pair up with m_ChildIndices by position.
            std::vector<float> thresholds;
            for (const AnimatorBlendChildDescription& child : motion.children)
                thresholds.push_back(child.threshold);
            node->m_Blend1dData.Set(AnimationMemoryListNew<Blend1dDataConstant>(m_Memory));
            FillBlobArray(node->m_Blend1dData->m_ChildThresholdArray, thresholds, m_Memory);
        }
        else if (motion.blendType == kBlendTreeDirect)
        {
            std::vector<uint32_t> parameters;
            for (const AnimatorBlendChildDescription& child : motion.children)
                parameters.push_back(ParameterID(child.directParameter));
            node->m_BlendDirectData.Set(AnimationMemoryListNew<BlendDirectDataConstant>(m_Memory));
            FillBlobArray(node->m_BlendDirectData->m_ChildBlendEventIDArray, parameters, m_Memory);
            node->m_BlendDirectData->m_NormalizedBlendValues = motion.normalizedBlendValues;
        }
        else
        {
            node->m_Blend2dData.Set(AnimationMemoryListNew<Blend2dDataConstant>(m_Memory));
            Fill2dData(motion, *node->m_Blend2dData);
        }
        return index;
    }

    // The positions and what the 2D weights read of each pair (child i, neighbour j) at j x n + i:
    // every other child is a neighbour. In cartesian space the pair vector runs from i to j and
    // its inverse squared length scales it; in polar space (freeform directional) it holds the
    // signed angle from i to j and the magnitude difference over their average magnitude.
    void Fill2dData(const AnimatorMotionDescription& motion, Blend2dDataConstant& data)
    {
        const size_t n = motion.children.size();
        // Both pair tables start at zero, and the entries of a child with itself stay that way
        // because the loop skips them. With three children, the pair from child 0 to child 2 sits
        // at 2 x 3 + 0 = 6.
        std::vector<Vector2f> positions, pairs(n * n, Vector2f(0, 0));
        std::vector<float> magnitudes, inverses(n * n, 0.0f);
        for (const AnimatorBlendChildDescription& child : motion.children)
        {
            positions.push_back(Vector2f(child.position[0], child.position[1]));
            magnitudes.push_back(
                std::sqrt(child.position[0] * child.position[0] + child.position[1] * child.position[1]));
        }
        const bool polar = motion.blendType == kBlendTree2dFreeformDirectional;
        std::vector<MotionNeighborList> neighbours(n);
        for (size_t i = 0; i < n; ++i)
        {
            std::vector<uint32_t> others;
            for (size_t j = 0; j < n; ++j)
            {
                if (j == i)
                    continue;
                others.push_back(uint32_t(j));
                const Vector2f& a = positions[i];
                const Vector2f& b = positions[j];
                if (!polar)
                {
                    const Vector2f pair(b.x - a.x, b.y - a.y);
                    const float lengthSquared = pair.x * pair.x + pair.y * pair.y;
                    pairs[j * n + i] = pair;
                    // Two children at the same position have no distance to invert, so the scale
                    // is 0 instead of a division by zero. From (0, 0) to (0, 2) the pair is (0, 2)
                    // and the scale 1 / 4 = 0.25.
                    inverses[j * n + i] = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
                    continue;
                }
                const float average = 0.5f * (magnitudes[i] + magnitudes[j]);
                const float inverse = average > 0.0f ? 1.0f / average : 0.0f;
                float angle = 0.0f;
                // A child at the origin has no direction, so its angle to any other stays 0 and
                // only the magnitude difference tells them apart.
                if (magnitudes[i] > 0.0f && magnitudes[j] > 0.0f)
                {
                    const float cosine = (a.x * b.x + a.y * b.y) / (magnitudes[i] * magnitudes[j]);
                    // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence
                    // the clamp. acos yields no sign, so the cross product below supplies it:
                    // negative when j lies clockwise from i.
                    angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine)));
                    if (a.x * b.y - a.y * b.x < 0.0f)
                        angle = -angle;
                }
                // From (1, 0) to (0, 3) the magnitudes are 1 and 3, their average 2 and the
                // inverse 0.5; the angle is +pi/2 and the second part (3 - 1) x 0.5 = 1.
                pairs[j * n + i] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * inverse);
                inverses[j * n + i] = inverse;
            }
            FillBlobArray(neighbours[i].m_NeighborArray, others, m_Memory);
        }
        FillBlobArray(data.m_ChildPositionArray, positions, m_Memory);
        FillBlobArray(data.m_ChildMagnitudeArray, magnitudes, m_Memory);
        FillBlobArray(data.m_ChildPairVectorArray, pairs, m_Memory);
        FillBlobArray(data.m_ChildPairAvgMagInvArray, inverses, m_Memory);
        FillBlobArray(data.m_ChildNeighborListArray, neighbours, m_Memory);
    }

    const AnimatorControllerAssetDescription& m_Controller;
    const std::vector<ControllerClip>& m_Clips;
    AnimationMemoryList& m_Memory;
    CompiledAnimatorController& m_Out;
};
} // namespace

void LayoutStateMachine(const AnimatorStateMachineDescription& root, StateMachineLayout& layout)
{
    // Clearing first lets a caller reuse a layout; leftovers would shift every index and with it
    // every destination code.
    layout.machines.clear();
    layout.states.clear();
    LayoutMachine(root, -1, "", layout);
}

// Destinations are full paths below the layer; from matters only for "Exit", which means the exit
// of that machine. With states Idle, Move and Air.Fall, "Air.Fall" gives 2, "Air" gives
// kSelectorDestinationBase + 2, and "Exit" from Air gives kSelectorDestinationBase + 3. Anything
// unmatched gives kNoControllerIndex.
uint32_t ResolveDestination(const StateMachineLayout& layout, uint32_t from, const std::string& destination)
{
    if (destination == kExitDestination)
        return kSelectorDestinationBase + ExitSelector(from);
    // States are searched before machines, so a state wins over a sub-state machine with the same
    // path.
    for (uint32_t i = 0; i < layout.states.size(); ++i)
        if (layout.states[i].path == destination)
            return i;
    // The search skips machine 0, the root, which has an empty path and cannot be named as a
    // destination.
    for (uint32_t i = 1; i < layout.machines.size(); ++i)
        if (layout.machines[i].path == destination + ".")
            return kSelectorDestinationBase + EntrySelector(i);
    return kNoControllerIndex;
}

uint32_t DefaultStateOf(const StateMachineLayout& layout, uint32_t machine)
{
    // Follows defaults from machine to machine until one is a state. The bound ends walks that
    // make no progress: a root whose default is "Exit" resolves to selector 1, which halves to
    // machine 0 again, and the result is then kNoControllerIndex.
    for (size_t walked = 0; walked <= layout.machines.size(); ++walked)
    {
        const std::string name = DefaultName(*layout.machines[machine].machine);
        const uint32_t code = ResolveDestination(layout, machine, layout.machines[machine].path + name);
        if (code == kNoControllerIndex || code < kSelectorDestinationBase)
            return code;
        machine = (code - kSelectorDestinationBase) / 2;
    }
    return kNoControllerIndex;
}

CompiledAnimatorController CompileAnimatorController(const AnimatorControllerAssetDescription& controller,
                                                     const std::vector<ControllerClip>& clips,
                                                     AnimationMemoryList& memory)
{
    CompiledAnimatorController compiled;
    Compiler compiler(controller, clips, memory, compiled);
    // Compile fills compiled.names and compiled.clipSlots through the compiler's reference while
    // it builds the constant, which is allocated through memory and so relies on it after the
    // return.
    compiled.constant = compiler.Compile();
    return compiled;
}

std::vector<AnimatorStateBehaviour> ControllerStateBehaviours(const AnimatorControllerAssetDescription& controller)
{
    std::vector<AnimatorStateBehaviour> behaviours;
    for (size_t layer = 0; layer < controller.layers.size(); ++layer)
    {
        const AnimatorLayerDescription& description = controller.layers[layer];
        // Synchronised layers contribute no behaviours of their own but still count in the layer
        // index stored with each key.
        if (description.syncedLayer >= 0)
            continue;
        StateMachineLayout layout;
        LayoutStateMachine(description.stateMachine, layout);
        for (const StateMachineLayout::State& state : layout.states)
            for (const std::string& scriptClass : state.state->behaviours)
                behaviours.push_back(
                    {ComputeCRC32((description.name + "." + state.path).c_str()), int32_t(layer), scriptClass});
        // A sub-state machine's behaviours hear its entry and exit under the machine's full path
        // and layer 0, the key of state machine messages.
        for (size_t i = 1; i < layout.machines.size(); ++i)
        {
            const std::string& path = layout.machines[i].path;
            const std::string fullPath = description.name + "." + path.substr(0, path.size() - 1);
            for (const std::string& scriptClass : layout.machines[i].machine->behaviours)
                behaviours.push_back({ComputeCRC32(fullPath.c_str()), 0, scriptClass});
        }
    }
    return behaviours;
}

// Gives one class name per behaviour, with repeats kept, so the list runs in step with the results
// of ControllerStateBehaviours taken controller after controller.
std::vector<std::string> AnimatorBehaviourClasses(const std::vector<AnimatorControllerAssetDescription>& controllers)
{
    std::vector<std::string> classes;
    for (const AnimatorControllerAssetDescription& controller : controllers)
        for (const AnimatorStateBehaviour& behaviour : ControllerStateBehaviours(controller))
            classes.push_back(behaviour.scriptClass);
    return classes;
}
