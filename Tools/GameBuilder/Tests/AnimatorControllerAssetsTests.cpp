// Animator controllers written by the game builder: read back by the player's own controller
// class from "resources.assets" (the constant passes the player's check and equals the one the
// description compiles to; parameters, layers with masks and synchronisation, states, every kind
// of transition, sub-state machine selectors, blend trees of the five kinds, the clip slots and
// the names), a generic clip sampled through a loaded controller's animation set against its
// curves, and the faults of a description, each naming the file, the controller, the layer,
// the state and the field.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipSampling.h"
#include "Runtime/Animation/Tests/BlobTransferTestSupport.h"
#include "Runtime/Animator/Bindings/AnimationSetBindings.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Evaluation/AnimationSet.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Controller/AnimatorOverrideController.h"
#include "Runtime/Animator/Values/InstanceMemoryAllocator.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Tools/GameBuilder/AnimatorControllerCompiler.h"
#include "Tools/GameBuilder/GenericClipCompiler.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// One controller that takes in each feature the first test reads back. The test finds things by
// position, so the order here is part of its contract: states compile to Idle 0, Move 1, Aim 2,
// Strafe 3, Turn 4, Mix 5 and then Air's Fall 6, and parameters to Speed 0 through W 5. A state
// added to the base machine moves Fall's index, and a motion added early moves the clip slots.
const char* const kHeroGame = R"({"companyName": "Studio", "productName": "Hero",
  "animationClips": [{"path": "Anim/Idle", "legacy": false, "wrapMode": "loop"},
                     {"path": "Anim/Walk", "legacy": false, "wrapMode": "loop"},
                     {"path": "Anim/Run", "legacy": false, "wrapMode": "loop"}, {"path": "Anim/Fall", "legacy": false},
                     {"path": "Anim/Wave", "legacy": false}],
  "animatorControllers": [{"path": "Anim/Hero",
    "parameters": [{"name": "Speed", "type": "float", "default": 0.5}, {"name": "Direction", "type": "float"},
                   {"name": "Jump", "type": "trigger"}, {"name": "Grounded", "type": "bool", "default": true},
                   {"name": "Mode", "type": "int", "default": 2}, {"name": "W", "type": "float"}],
    "layers": [
      {"name": "Base", "stateMachine": {
        "defaultState": "Idle",
        "states": [
          {"name": "Idle", "motion": "Anim/Idle",
           "transitions": [{"destination": "Move", "duration": 0.1, "offset": 0.2,
                            "interruptionSource": "sourceThenDestination", "orderedInterruption": false,
                            "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]}]},
          {"name": "Move", "speed": 1.5, "mirror": true, "footIK": true, "writeDefaults": false, "tag": "Moving",
           "motion": {"type": "1D", "parameter": "Speed",
                      "children": [{"motion": "Anim/Walk", "threshold": 0}, {"motion": "Anim/Run", "threshold": 1, "timeScale": 2}]},
           "transitions": [{"destination": "Idle", "hasExitTime": true, "exitTime": 0.8,
                            "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.1}]}]},
          {"name": "Aim", "motion": {"type": "2DFreeformDirectional", "parameter": "Speed", "parameterY": "Direction",
             "children": [{"motion": "Anim/Idle", "position": [0, 0]}, {"motion": "Anim/Walk", "position": [1, 0]},
                          {"motion": "Anim/Run", "position": [0, 2]}]}},
          {"name": "Strafe", "motion": {"type": "2DFreeformCartesian", "parameter": "Speed", "parameterY": "Direction",
             "children": [{"motion": "Anim/Walk", "position": [-1, 0]}, {"motion": "Anim/Run", "position": [1, 0]}]}},
          {"name": "Turn", "motion": {"type": "2DSimpleDirectional", "parameter": "Speed", "parameterY": "Direction",
             "children": [{"motion": "Anim/Walk", "position": [0, 1]}, {"motion": "Anim/Run", "position": [1, 0]}]}},
          {"name": "Mix", "cycleOffset": 0.25, "motion": {"type": "direct", "normalizeBlendValues": true,
             "children": [{"motion": "Anim/Wave", "directParameter": "W", "mirror": true, "cycleOffset": 0.5},
                          {"motion": {"type": "1D", "parameter": "Speed",
                                      "children": [{"motion": "Anim/Walk", "threshold": 0}, {"motion": "Anim/Run", "threshold": 2}]},
                           "directParameter": "Speed"}]}}],
        "stateMachines": [{"name": "Air",
          "states": [{"name": "Fall", "motion": "Anim/Fall",
                      "transitions": [{"destination": "Exit", "conditions": [{"parameter": "Grounded", "mode": "if"}]}]}],
          "exitTransitions": [{"destination": "Idle", "conditions": [{"parameter": "Mode", "mode": "equals", "threshold": 2}]}]}],
        "entryTransitions": [{"destination": "Move", "conditions": [{"parameter": "Mode", "mode": "notEqual", "threshold": 0}]}],
        "anyStateTransitions": [{"destination": "Air", "canTransitionToSelf": false,
                                 "conditions": [{"parameter": "Jump", "mode": "if"}]}]}},
      {"name": "Upper", "syncedLayer": "Base", "weight": 0.5, "blending": "additive", "ikPass": true,
       "syncedLayerAffectsTiming": true, "mask": [{"path": ""}, {"path": "Spine", "weight": 0}],
       "motions": {"Idle": "Anim/Wave", "Air.Fall": "Anim/Wave"}}]}],
  "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": []}]}]})";

// Adds a loader for controllers to the base fixture, which gives the tests WriteGame, LoadFirst
// and Manager. Tests that need another kind of object call those directly.
class AnimatorControllerAssetsTest : public WrittenResourcesTest
{
protected:
    // The game written, then its first controller of "resources.assets" loaded.
    AnimatorController* WriteGameAndLoadController(const char* json)
    {
        // The game has to be written first, since the load reads the "resources.assets" this call
        // produces. Each test writes its own game and so depends on no other test.
        WriteGame(json);
        // The result can be null, so each caller asserts on it before reading through it. A test
        // that went on without the assert would crash the whole run instead of failing alone.
        return dynamic_pptr_cast<AnimatorController>(LoadFirst(ClassID(AnimatorController), "resources.assets"));
    }
};

// The constant stores names as hashes, so expectations hash the expected name the same way. A path
// is hashed as one string with its dots: "Base.Air.Fall", "Air.Fall" and "Fall" are three
// different IDs of one state.
uint32_t ID(const char* name) { return ComputeCRC32(name); }

// Reduces a selector's transitions to their destinations in stored order, so one comparison checks
// count, order and targets. A value below kSelectorDestinationBase is a state index; from that
// base upwards it is a selector index added to the base.
std::vector<uint32_t> Destinations(const BlobArray<OffsetPtr<SelectorTransitionConstant>>& transitions)
{
    std::vector<uint32_t> destinations;
    for (const OffsetPtr<SelectorTransitionConstant>& transition : transitions)
        destinations.push_back(transition->m_Destination);
    return destinations;
}
} // namespace

// Works from the whole to the parts: first the loaded constant is compared byte for byte with a
// fresh compile, then single fields are checked against kHeroGame. Both sides of the byte
// comparison come from the same compiler, so a wrong rule in it would show only in the field
// checks. ASSERT guards the counts and pointers that later lines index or follow.
TEST_F(AnimatorControllerAssetsTest, ControllersReadBackCheckedAndAsCompiled)
{
    AnimatorController* controller = WriteGameAndLoadController(kHeroGame);
    ASSERT_NE(controller, nullptr);
    EXPECT_STREQ(controller->GetName(), "Hero");
    const ControllerConstant* constant = controller->GetControllerConstant();
    ASSERT_NE(constant, nullptr); // dropped on waking if it failed the player's check
    EXPECT_TRUE(ControllerConstantIsValid(*constant));

    // The same description compiled here streams to the same bytes.
    GameDescription game;
    std::string error;
    // A failed read must stop the test, because the compile below takes animatorControllers[0].
    // The error text is streamed so that a failure says which field was refused.
    ASSERT_TRUE(ReadGameDescription(kHeroGame, "game.json", game, error)) << error;
    // The clips go in with their paths and whether they loop, in the order of the description.
    // Idle, Walk and Run carry true here; Fall and Wave, which give no wrap mode, are expected not
    // to loop, and the state loop checks below rest on that.
    std::vector<ControllerClip> gameClips;
    for (const AnimationClipAssetDescription& clip : game.animationClips)
        gameClips.push_back({clip.path, clip.wrapMode == kLoopWrapMode});
    // Declared before the compiled result, so it is destroyed after it. The result is read again
    // near the end of the test for its clip slots, and the list handed to the compiler has to last
    // until then.
    AnimationMemoryList memory;
    CompiledAnimatorController compiled = CompileAnimatorController(game.animatorControllers[0], gameClips, memory);
    // The controller hands out its constant as const, while the writer is given a plain reference.
    // The cast only serves the streaming: the test assigns nothing through it. Comparing streamed
    // bytes rather than memory keeps addresses out of the result, since the two constants lie in
    // different places.
    ControllerConstant& loaded = const_cast<ControllerConstant&>(*constant);
    EXPECT_EQ(BlobTransferTest::Write<false>(loaded), BlobTransferTest::Write<false>(*compiled.constant));

    // Parameters with their defaults.
    const ValueArrayConstant& values = *constant->m_Values;
    // Values keep the order of the description's parameters, whatever their type: Speed 0,
    // Direction 1, Jump 2, Grounded 3, Mode 4, W 5. The count is asserted because the next lines
    // index up to 4.
    ASSERT_EQ(values.m_ValueArray.count, 6u);
    EXPECT_EQ(values.m_ValueArray[2].m_ID, ID("Jump"));
    EXPECT_EQ(values.m_ValueArray[2].m_Type, uint32_t(kTriggerValueType));
    EXPECT_EQ(values.m_ValueArray[4].m_Type, uint32_t(kIntValueType));
    // Defaults are held in one array per type, so an index here counts only parameters of that
    // type and differs from the one in m_ValueArray. Speed is the first float, at 0; Mode is
    // parameter 4 but the first int, also at 0.
    EXPECT_EQ(constant->m_DefaultValues->m_FloatValues[0], 0.5f);
    // Triggers share the bool array. Jump takes index 0 there and Grounded index 1, although
    // Grounded is parameter 3.
    EXPECT_TRUE(constant->m_DefaultValues->m_BoolValues[1]); // Grounded, after the trigger
    EXPECT_EQ(constant->m_DefaultValues->m_IntValues[0], 2);

    // Layers: the second plays the first's machine as motion set 1, additive and masked.
    ASSERT_EQ(constant->m_LayerArray.count, 2u);
    // Two layers but one machine: a synchronised layer brings no machine of its own and refers to
    // that of the layer it follows, which is why m_StateMachineIndex of the second layer is 0.
    ASSERT_EQ(constant->m_StateMachineArray.count, 1u);
    const LayerConstant& upper = *constant->m_LayerArray[1];
    EXPECT_EQ(upper.m_StateMachineIndex, 0u);
    EXPECT_EQ(upper.m_StateMachineMotionSetIndex, 1u);
    EXPECT_EQ(upper.m_LayerBlendingMode, 1);
    EXPECT_EQ(upper.m_DefaultWeight, 0.5f);
    EXPECT_TRUE(upper.m_IKPass);
    EXPECT_TRUE(upper.m_SyncedLayerAffectsTiming);
    // Mask entries stay in written order, and an entry of weight 0 is kept rather than dropped, so
    // "Spine" is still found at index 1 with its weight of 0.
    ASSERT_EQ(upper.m_SkeletonMask->m_Data.count, 2u);
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[0].m_PathHash, 0u);
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[1].m_PathHash, ID("Spine"));
    EXPECT_EQ(upper.m_SkeletonMask->m_Data[1].m_Weight, 0.0f);
    // A layer described without a mask still has a mask object, with no entries. Code that reads
    // it can therefore follow the pointer and look at the count.
    EXPECT_EQ(constant->m_LayerArray[0]->m_SkeletonMask.Get()->m_Data.count, 0u);

    // States: the machine's own, then the sub-state machine's; selectors: entry and exit of each.
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    // Six states of the base machine plus the one inside Air, flattened into a single array. The
    // assert covers the fixed indices up to 6 used in the rest of the test.
    ASSERT_EQ(machine.m_StateConstantArray.count, 7u);
    // One motion set for the layer that owns the machine and one for the layer synchronised to it.
    EXPECT_EQ(machine.m_MotionSetCount, 2u);
    EXPECT_EQ(machine.m_DefaultState, 0u);
    // Sub-state machine states come after the machine's own, so Fall has index 6 even though Air
    // is described inside the same machine.
    const StateConstant& fall = *machine.m_StateConstantArray[6];
    // A state carries three hashes: the path with the layer name, the path within the layer, and
    // the bare name. Only the first tells apart states of the same path in different layers.
    EXPECT_EQ(fall.m_FullPathID, ID("Base.Air.Fall"));
    EXPECT_EQ(fall.m_PathID, ID("Air.Fall"));
    EXPECT_EQ(fall.m_NameID, ID("Fall"));
    // The constant holds only hashes, so the controller must keep the strings as well. This looks
    // the name up from its hash and shows that the full path was written with it.
    EXPECT_EQ(controller->StringFromID(ID("Base.Air.Fall")), "Base.Air.Fall");
    const StateConstant& move = *machine.m_StateConstantArray[1];
    EXPECT_EQ(move.m_Speed, 1.5f);
    EXPECT_TRUE(move.m_Mirror);
    EXPECT_TRUE(move.m_IKOnFeet);
    EXPECT_FALSE(move.m_WriteDefaultValues);
    EXPECT_EQ(move.m_TagID, ID("Moving"));
    // A state loops when its motion does throughout: Idle's clip and Move's two clips loop; Mix
    // blends in Wave, which does not, and Fall's clip does not.
    const struct
    {
        // Index into the flattened state array, not a position within the state's own machine.
        uint32_t state;
        bool loops;
    } loops[] = {{0, true}, {1, true}, {5, false}, {6, false}};
    // The state index is streamed on failure, because the loop's line alone would not say which
    // case failed.
    for (const auto& c : loops)
        EXPECT_EQ(machine.m_StateConstantArray[c.state]->m_Loop, c.loops) << c.state;

    // Transitions: to a state, to a sub-state machine's entry, to the exit, with their settings.
    const TransitionConstant& toMove = *machine.m_StateConstantArray[0]->m_TransitionConstantArray[0];
    // "Move" in the description has become the state's index, 1. The transition is found through
    // its source, Idle, at state 0.
    EXPECT_EQ(toMove.m_DestinationState, 1u);
    EXPECT_EQ(toMove.m_TransitionDuration, 0.1f);
    EXPECT_EQ(toMove.m_TransitionOffset, 0.2f);
    EXPECT_EQ(toMove.m_InterruptionSource, int32_t(kInterruptionSourceThenDestination));
    EXPECT_FALSE(toMove.m_OrderedInterruption);
    // Idle's transition does not mention an exit time, so this checks the value used when the
    // field is left out. Move's transition below gives one and checks the other case.
    EXPECT_FALSE(toMove.m_HasExitTime);
    EXPECT_EQ(toMove.m_ConditionConstantArray[0]->m_ConditionMode, uint32_t(kConditionGreater));
    // A condition refers to its parameter by the hash of the name, the same value as the m_ID of
    // the parameter in the value array.
    EXPECT_EQ(toMove.m_ConditionConstantArray[0]->m_EventID, ID("Speed"));
    const TransitionConstant& toIdle = *move.m_TransitionConstantArray[0];
    EXPECT_TRUE(toIdle.m_HasExitTime);
    EXPECT_EQ(toIdle.m_ExitTime, 0.8f);
    const TransitionConstant& any = *machine.m_AnyStateTransitionConstantArray[0];
    // Each state machine takes two selectors, entry then exit, in the order of the machines: base
    // entry 0, base exit 1, Air entry 2, Air exit 3. A transition to "Air" means going in through
    // its entry, hence the base plus 2.
    EXPECT_EQ(any.m_DestinationState, kSelectorDestinationBase + 2); // Air's entry
    EXPECT_FALSE(any.m_CanTransitionToSelf);
    // "Exit" is resolved against the machine that holds the state. Fall lies in Air, so its exit
    // is selector 3 and not the base machine's exit, selector 1.
    EXPECT_EQ(fall.m_TransitionConstantArray[0]->m_DestinationState, kSelectorDestinationBase + 3); // Air's exit
    // Two machines with an entry and an exit each. The selector indices 0, 2 and 3 used below
    // depend on this count.
    ASSERT_EQ(machine.m_SelectorStateConstantArray.count, 4u);
    // The base entry first tries Move (1) under its condition on Mode, then falls back to the
    // default state Idle (0). Destinations keeps the order, so a default placed before the
    // conditional transition would fail here.
    EXPECT_EQ(Destinations(machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray),
              std::vector<uint32_t>({1, 0})); // the entry transition, then the default
    EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
    // Air names neither a default state nor entry transitions, yet its entry must lead somewhere:
    // it goes to Fall, its one state, by the flattened index 6.
    EXPECT_EQ(Destinations(machine.m_SelectorStateConstantArray[2]->m_TransitionConstantArray),
              std::vector<uint32_t>({6}));
    // A selector bears the path of its machine, layer name included, so "Base.Air" is hashed here
    // and not "Air".
    EXPECT_EQ(machine.m_SelectorStateConstantArray[2]->m_FullPathID, ID("Base.Air"));
    // Leaving Air goes to Idle (0) if the described exit transition's condition holds. Otherwise
    // control goes to selector 0, the base entry, which picks a state afresh, so leaving a
    // sub-state machine has a destination even when no exit condition is met.
    EXPECT_EQ(Destinations(machine.m_SelectorStateConstantArray[3]->m_TransitionConstantArray),
              std::vector<uint32_t>({0, kSelectorDestinationBase})); // the way out, then the layer's entry
    // Shows that the condition stayed with the described way out, "Mode equals 2", which comes
    // first in the list.
    EXPECT_EQ(machine.m_SelectorStateConstantArray[3]
                  ->m_TransitionConstantArray[0]
                  ->m_ConditionConstantArray[0]
                  ->m_ConditionMode,
              uint32_t(kConditionEquals));

    // Motion sets: the synchronised layer's motions where it has one.
    const StateConstant& idle = *machine.m_StateConstantArray[0];
    // One entry per motion set, each an index into the state's own blend trees. Idle has its clip
    // as tree 0 for the base layer and Wave as tree 1 for the synchronised layer.
    EXPECT_EQ(
        std::vector<int32_t>(idle.m_BlendTreeConstantIndexArray.begin(), idle.m_BlendTreeConstantIndexArray.end()),
        std::vector<int32_t>({0, 1}));
    // The synchronised layer's "motions" do not mention Move, so its entry for set 1 is -1. A
    // reader must test for that before indexing the tree array.
    EXPECT_EQ(
        std::vector<int32_t>(move.m_BlendTreeConstantIndexArray.begin(), move.m_BlendTreeConstantIndexArray.end()),
        std::vector<int32_t>({0, -1}));

    // Blend trees of the five kinds, leaves taking clip slots in order.
    const BlendTreeNodeConstant& moveRoot = *move.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_EQ(moveRoot.m_BlendType, uint32_t(kBlendTree1d));
    EXPECT_EQ(moveRoot.m_Blend1dData->m_ChildThresholdArray[1], 1.0f);
    // A leaf stores the inverse of the time scale: Run at scale 2 takes half the time, 1 / 2 =
    // 0.5.
    EXPECT_EQ(move.m_BlendTreeConstantArray[0]->m_NodeArray[2]->m_Duration, 0.5f); // time scale 2
    struct TreeKind
    {
        // Index into the flattened state array; tree 0 of that state is the one examined, its
        // motion for the base layer.
        uint32_t state;
        uint32_t type;
        // Counts the root and nested trees as well as the leaves. Aim has 1 + 3 = 4. Mix has 5:
        // its root, Wave, the nested 1D tree, and that tree's Walk and Run.
        uint32_t nodes;
    };
    // The 1D kind is covered by Move above; these are the other four. Strafe and Turn both have
    // two children, so their node counts agree and only the type tells them apart.
    const TreeKind kinds[] = {{2, kBlendTree2dFreeformDirectional, 4},
                              {3, kBlendTree2dFreeformCartesian, 3},
                              {4, kBlendTree2dSimpleDirectional, 3},
                              {5, kBlendTreeDirect, 5}};
    for (const TreeKind& kind : kinds)
    {
        const BlendTreeConstant& tree = *machine.m_StateConstantArray[kind.state]->m_BlendTreeConstantArray[0];
        EXPECT_EQ(tree.m_NodeArray.count, kind.nodes) << kind.state;
        EXPECT_EQ(tree.m_NodeArray[0]->m_BlendType, kind.type) << kind.state;
    }
    const BlendTreeNodeConstant& mix = *machine.m_StateConstantArray[5]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_TRUE(mix.m_BlendDirectData->m_NormalizedBlendValues);
    // Each child of a direct tree has a parameter of its own for its weight, named by hash. Child
    // 0 is Wave, driven by W; the nested 1D tree is driven by Speed.
    EXPECT_EQ(mix.m_BlendDirectData->m_ChildBlendEventIDArray[0], ID("W"));
    const Blend2dDataConstant& aim =
        *machine.m_StateConstantArray[2]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData;
    // The compiler works out distances from the origin ahead of time. Child 2 lies at (0, 2), so
    // its magnitude is 2.
    EXPECT_EQ(aim.m_ChildMagnitudeArray[2], 2.0f);
    // Aim's child 0 sits at the origin, and both other children count as its neighbours. The list
    // holds only other children, so 2 is the most that three children can give.
    EXPECT_EQ(aim.m_ChildNeighborListArray[0].m_NeighborArray.count, 2u);

    // Clip slots: Idle, Wave (Idle in motion set 1), Walk and Run (Move), ...
    const dynamic_array<PPtr<AnimationClip>>& clips = controller->GetAnimationClips();
    // The sizes must agree before the loop indexes the first slots. The compiled result gives the
    // expected count, so the test need not repeat how slots are counted.
    ASSERT_EQ(clips.size(), compiled.clipSlots.size());
    // Slots are handed out state by state and, within a state, motion set by motion set. Idle
    // therefore takes slot 0 for its own clip and slot 1 for Wave before Move's leaves take 2 and
    // 3.
    const char* const firstSlots[] = {"Idle", "Wave", "Walk", "Run"};
    for (size_t i = 0; i < std::size(firstSlots); ++i)
    {
        const AnimationClip* clip = clips[i];
        ASSERT_NE(clip, nullptr) << i;
        EXPECT_STREQ(clip->GetName(), firstSlots[i]);
    }
    // The offset says where the leaves of one motion set begin in the controller's clip list.
    // Idle's set 1 starts at 1; Move's set 0 starts at 2, because Idle has used two slots. A wrong
    // offset would play another state's clips.
    EXPECT_EQ(idle.m_LeafInfoArray.Get()[1].m_IndexOffset, 1u);
    EXPECT_EQ(move.m_LeafInfoArray.Get()[0].m_IndexOffset, 2u);

    // Waking merged the clips' bindings.
    ASSERT_NE(controller->GetAnimationSetBindings(), nullptr);
    // The bindings count clip slots as the controller lists them, so an evaluation can use the
    // same slot index in both.
    EXPECT_EQ(controller->GetAnimationSetBindings()->m_ClipCount, uint32_t(clips.size()));
}

// Each case puts one faulty piece of JSON into an otherwise complete game and expects the read to
// fail with a message that starts as given. Cases whose "layers" is empty still report the
// parameter or path fault, so those are found before the layers are looked at.
TEST(AnimatorControllerAssetFaults, EachNamesTheControllerLayerStateAndField)
{
    // A sound state machine as a bare field, without braces around it, so that it can be pasted
    // into a layer object. Cases about a second layer use it to keep the first layer free of
    // faults.
    const char* const kMachine = R"("stateMachine": {"states": [{"name": "Idle", "motion": "Anim/Idle"}]})";
    // Messages count list items from 1: the second child of equal thresholds 1 and 1 is "child
    // #2". A controller is called by its number when its own fields are unknown or its path is
    // taken, and by its path otherwise. The case of the unknown destination sets an exit time so
    // that the missing condition is not a second fault.
    const struct
    {
        // Printed when the case fails, to tell which of them it was.
        const char* what;
        // The value of the field "animatorControllers", brackets included. A std::string and not a
        // pointer, since some cases are put together from kMachine at run time.
        std::string controllers;
        // The beginning of the expected error. Some stop early, such as the one ending in "must be
        // a non-empty", and leave the rest of the wording free to change.
        const char* message;
    } cases[] = {
        {"a misspelt field", R"([{"path": "C", "layerz": []}])",
         "game.json: animator controller #1: unknown field 'layerz' (did you mean 'layers'?)"},
        {"no layers", R"([{"path": "C"}])", "game.json: animator controller 'C': field 'layers' must be a non-empty"},
        {"a parameter type", R"([{"path": "C", "parameters": [{"name": "P", "type": "double"}], "layers": []}])",
         "game.json: animator controller 'C', parameter 'P': field 'type' is 'double', which is not one of"},
        {"a trigger's default",
         R"([{"path": "C", "parameters": [{"name": "P", "type": "trigger", "default": true}], "layers": []}])",
         "game.json: animator controller 'C', parameter 'P': field 'default' does not apply to a trigger"},
        {"a missing state machine", R"([{"path": "C", "layers": [{"name": "Base"}]}])",
         "game.json: animator controller 'C', layer 'Base': field 'stateMachine' is missing"},
        {"an unknown clip",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle", "motion": "Anim/Nope"}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle': field 'motion' names 'Anim/Nope', which is "
         "not a path of 'animationClips'"},
        {"a misspelt state field",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle", "speeds": 1}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle': unknown field 'speeds' (did you mean "
         "'speed'?)"},
        {"a state name with a dot",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "A.B"}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'A.B': field 'name' must be"},
        {"an unknown destination",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle",
              "transitions": [{"destination": "Idel", "hasExitTime": true}]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle', transitions #1: field 'destination' names "
         "'Idel', which is no state or sub-state machine path of the layer, nor 'Exit' (did you mean 'Idle'?)"},
        {"a transition that would always fire",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle",
              "transitions": [{"destination": "Idle"}]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle', transitions #1: a transition without exit "
         "time needs a condition"},
        {"a condition on an unknown parameter",
         R"([{"path": "C", "parameters": [{"name": "Speed", "type": "float"}], "layers": [{"name": "Base", "stateMachine":
              {"states": [{"name": "Idle", "transitions": [{"destination": "Idle",
               "conditions": [{"parameter": "Sped", "mode": "greater"}]}]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle', transitions #1, condition #1: field "
         "'parameter' names 'Sped', which is not a parameter of the controller (did you mean 'Speed'?)"},
        {"a mode that does not fit the parameter",
         R"([{"path": "C", "parameters": [{"name": "Speed", "type": "float"}], "layers": [{"name": "Base", "stateMachine":
              {"states": [{"name": "Idle", "transitions": [{"destination": "Idle",
               "conditions": [{"parameter": "Speed", "mode": "if"}]}]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle', transitions #1, condition #1: field 'mode' "
         "does not test a parameter of this type"},
        {"thresholds out of order",
         R"([{"path": "C", "parameters": [{"name": "Speed", "type": "float"}], "layers": [{"name": "Base", "stateMachine":
              {"states": [{"name": "Move", "motion": {"type": "1D", "parameter": "Speed", "children": [
                {"motion": "Anim/Idle", "threshold": 1}, {"motion": "Anim/Idle", "threshold": 1}]}}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Move', blend tree, child #2: field 'threshold' must "
         "be greater than the child before it"},
        {"a 2D tree without its y parameter",
         R"([{"path": "C", "parameters": [{"name": "X", "type": "float"}], "layers": [{"name": "Base", "stateMachine":
              {"states": [{"name": "Move", "motion": {"type": "2DFreeformCartesian", "parameter": "X", "children": [
                {"motion": "Anim/Idle", "position": [0, 0]}]}}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Move', blend tree: field 'parameterY' is missing"},
        {"a default state that is not there",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"defaultState": "Run", "states": [{"name": "Idle"}]}}]}])",
         "game.json: animator controller 'C', layer 'Base': field 'defaultState' names 'Run', which is no state or "
         "sub-state machine here"},
        {"an unknown synchronised layer",
         std::string(R"([{"path": "C", "layers": [{"name": "Base", )") + kMachine +
             R"(}, {"name": "Upper", "syncedLayer": "Bse"}]}])",
         "game.json: animator controller 'C', layer 'Upper': field 'syncedLayer' names 'Bse', which is no earlier "
         "layer "
         "with a state machine (did you mean 'Base'?)"},
        {"a synchronised motion for no state",
         std::string(R"([{"path": "C", "layers": [{"name": "Base", )") + kMachine +
             R"(}, {"name": "Upper", "syncedLayer": "Base", "motions": {"Run": "Anim/Idle"}}]}])",
         "game.json: animator controller 'C', layer 'Upper': field 'motions.Run' names no state of layer 'Base'"},
        {"a layer name taken",
         std::string(R"([{"path": "C", "layers": [{"name": "Base", )") + kMachine + R"(}, {"name": "Base", )" +
             kMachine + R"(}]}])",
         "game.json: animator controller 'C', layer 'Base': field 'name' is taken by another layer"},
        {"a path taken", R"([{"path": "Anim/Idle", "layers": []}])",
         "game.json: animator controller #1: field 'path' names 'Anim/Idle', which an animation clip has already"},
        {"behaviours that are not class names",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle", "behaviours": [3]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle': field 'behaviours' must hold class names"},
        {"behaviours on the layer's machine",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"behaviours": [], "states": [{"name": "Idle"}]}}]}])",
         "game.json: animator controller 'C', layer 'Base': field 'behaviours' belongs to sub-state machines only"},
        {"behaviours of a game without scripts",
         R"([{"path": "C", "layers": [{"name": "Base", "stateMachine": {"states": [{"name": "Idle", "behaviours": ["G.Log"]}]}}]}])",
         "game.json: animator controller 'C', layer 'Base', state 'Idle': field 'behaviours' names the class 'G.Log', "
         "but the game has no 'scripts'"},
    };
    for (const auto& c : cases)
    {
        // The frame holds one clip, "Anim/Idle", which the cases may name freely, and no
        // "scripts", on which the last behaviour case depends.
        const std::string text =
            R"({"companyName": "Studio", "productName": "Hero", "animationClips": [{"path": "Anim/Idle", "legacy": false}],
                "animatorControllers": )" +
            c.controllers + R"(, "scenes": [{"name": "Main", "objects": []}]})";
        // A new description and error for each case, so that nothing from a refused read is
        // carried into the next.
        GameDescription game;
        std::string error;
        // EXPECT and not ASSERT, here and below, so one failing case does not hide the ones after
        // it.
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Position 0 means the message starts with the expected text. A match further in or none
        // at all fails, so the file name has to come first.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}

namespace
{
// A generic clip (a looping sway of the arm's position, a light's intensity) played by a
// one-state controller.
const char* const kSwayGame = R"({"companyName": "Studio", "productName": "Sway",
  "animationClips": [{"path": "Anim/Sway", "legacy": false, "wrapMode": "loop", "curves": [
    {"path": "Arm", "type": "Transform", "property": "localPosition.x", "keys": [[0, 0], [1, 2, 1, 3]]},
    {"path": "Arm", "type": "Transform", "property": "localPosition.y", "keys": [[0, 1, 0.5, 0.5], [1, -1]]},
    {"path": "Arm", "type": "Transform", "property": "localPosition.z", "keys": [[0, 0.25], [1, 0.25]]},
    {"path": "", "type": "Light", "property": "m_Intensity", "keys": [[0, 4], [0.5, 1, -2, 0], [1, 3]]}]}],
  "animatorControllers": [{"path": "Anim/Swayer", "layers": [{"name": "Base", "stateMachine": {
    "defaultState": "Sway", "states": [{"name": "Sway", "motion": "Anim/Sway"}]}}]}],
  "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": []}]}]})";
} // namespace

// Checks the path from stored clip to animated values: the clip is sampled into a flat array of
// floats, the animation set's bindings spread these over typed values, and the result is compared
// with the source clip's curves at the same time. An error in compiling, binding or mapping would
// show as a wrong value in one of the components.
TEST_F(AnimatorControllerAssetsTest, GenericClipsAreSampledThroughTheControllersAnimationSet)
{
    AnimatorController* controller = WriteGameAndLoadController(kSwayGame);
    ASSERT_NE(controller, nullptr);
    const AnimationSetBindings* bindings = controller->GetAnimationSetBindings();
    ASSERT_NE(bindings, nullptr);
    const AnimationSet& set = *bindings->m_AnimationSet;
    ASSERT_EQ(set.m_ClipCount, 1u);
    const AnimationSetClip& slot = set.m_Clips[0];
    ASSERT_NE(slot.m_Constant, nullptr); // the built clip has its compiled constant
    EXPECT_TRUE(slot.m_Constant->m_LoopTime);
    // The last keys lie at time 1, and the stop time follows from them; the description gives no
    // length.
    EXPECT_EQ(slot.m_Constant->m_StopTime, 1.0f);
    const Clip& clip = *slot.m_Constant->m_Clip;
    // Each component counts as a curve of its own, and z is counted although its two keys have the
    // same value 0.25. The sample buffer of 4 floats below relies on this assert.
    ASSERT_EQ(clip.CurveCount(), 4u); // the arm's position (three) and the intensity
    // Three position curves make a single transform binding, as they drive one property of one
    // object. The curve count and the binding count are thus different numbers.
    ASSERT_EQ(bindings->m_TransformBindings.count, 1u);
    ASSERT_EQ(bindings->m_FloatBindings.count, 1u);
    // The binding knows the object by the hash of its path and the light's property by the hash of
    // its name, so the expected values are hashed from the strings in kSwayGame.
    EXPECT_EQ(bindings->m_TransformBindings[0].m_Path, ComputeCRC32("Arm"));
    EXPECT_EQ(bindings->m_FloatBindings[0].attribute, ComputeCRC32("m_Intensity"));

    // One frame's values, sampled and mapped as the evaluation does, against the clip's own curves.
    AnimationClip* source = dynamic_pptr_cast<AnimationClip>(LoadFirst(ClassID(AnimationClip), "resources.assets"));
    ASSERT_NE(source, nullptr);
    // The x, y and z curves of the description come back merged into one vector curve, which is
    // why the size is 1 and the comparison below evaluates it once per time.
    ASSERT_EQ(source->GetPositionCurves().size(), 1u);
    ASSERT_EQ(source->GetFloatCurves().size(), 1u);
    AnimationMemoryList memory;
    StreamedClipCache cache;
    // The cache is set up for this clip once, before the first sample, and is then passed to each
    // SampleClip call along with the same clip.
    CreateStreamedClipCache(clip, memory, cache);
    // The three arrays below are created from this allocator and must be given back to the same
    // one.
    InstanceMemoryHeapAllocator allocator(kMemAnimation);
    // The arrays take their layout from the set's dynamic values, so the position sits at index 0
    // of the positions and the intensity at index 0 of the floats, whatever their curve indices
    // are.
    ValueArray* defaults = CreateValueArray(*set.m_DynamicValues, allocator);
    ValueArray* values = CreateValueArray(*set.m_DynamicValues, allocator);
    ValueArrayMask* mask = CreateValueArrayMask(*set.m_DynamicValues, allocator);
    // 0, 0.5 and 1 fall on keys, 0.5 on the intensity curve's middle one. 0.3 and 0.8 fall between
    // keys, on either side of that middle key, so both of its segments and their tangents are
    // tried.
    for (float time : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f})
    {
        // One float for each of the clip's 4 curves, cleared for every time so that a curve left
        // unsampled shows up as 0 and not as the value of the time before.
        float sampled[4] = {};
        SampleClip(clip, cache, time, sampled);
        // Turns the flat samples into typed values by the slot's bindings. The 4 is the length of
        // the sample array and has to agree with it.
        ValuesFromClip(*defaults, slot, sampled, 4, *values, *mask, false);
        const Vector3f position = source->GetPositionCurves()[0].curve.Evaluate(time);
        // A small tolerance, since the compiled clip and the source curve are evaluated by
        // different code and rounding may differ in the last digits.
        EXPECT_NEAR(values->m_PositionValues[0].x, position.x, 1e-5f) << time;
        EXPECT_NEAR(values->m_PositionValues[0].y, position.y, 1e-5f) << time;
        EXPECT_NEAR(values->m_PositionValues[0].z, position.z, 1e-5f) << time;
        EXPECT_NEAR(values->m_FloatValues[0], source->GetFloatCurves()[0].curve.Evaluate(time), 1e-5f) << time;
    }
    // Released in reverse order of creation. The loop above uses only EXPECT, so a wrong value
    // does not return from the test before these lines are reached.
    DestroyValueArrayMask(mask, allocator);
    DestroyValueArray(values, allocator);
    DestroyValueArray(defaults, allocator);
}

namespace
{
// Behaviours on two states of the base layer (one class twice), on its sub-state machine and on a
// state of a second layer.
const char* const kBehaviourGame = R"({"companyName": "Studio", "productName": "Minds",
  "scripts": {"sources": ["Minds.cs"]},
  "animationClips": [{"path": "Anim/Idle", "legacy": false}],
  "animatorControllers": [{"path": "Anim/Mind", "layers": [
    {"name": "Base", "stateMachine": {"states": [
      {"name": "Idle", "motion": "Anim/Idle", "behaviours": ["Minds.Log", "Minds.Count"]},
      {"name": "Rest", "behaviours": ["Minds.Log"]}],
      "stateMachines": [{"name": "Air", "states": [{"name": "Fall"}], "behaviours": ["Minds.Count"]}]}},
    {"name": "Face", "stateMachine": {"states": [{"name": "Blink", "behaviours": ["Minds.Log"]}]}}]}],
  "scenes": [{"name": "Main", "objects": [{"name": "Thing", "components": []}]}]})";
} // namespace

// Each behaviour is a script object of the resources; the controller lists them and finds each
// state's by its key, and asks for its state machines on the main thread.
TEST_F(AnimatorControllerAssetsTest, StateBehavioursAreScriptObjectsTheControllerFindsByStateAndLayer)
{
    AnimatorController* controller = WriteGameAndLoadController(kBehaviourGame);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(controller->GetMultiThreadedStateMachine());
    const dynamic_array<PPtr<MonoBehaviour>>& behaviours = controller->GetStateMachineBehaviours();
    // One object per use, not per class: Idle's Log and Count, Rest's Log, Air's Count and Blink's
    // Log make five, although there are only two classes.
    ASSERT_EQ(behaviours.size(), 5u);
    // Every reference leads to a script object of "resources.assets".
    for (const PPtr<MonoBehaviour>& behaviour : behaviours)
    {
        // Says in which file an object lies and under which ID. Going through it checks the
        // reference as stored, without needing the script object itself.
        SerializedObjectIdentifier where;
        ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(behaviour.GetInstanceID(), where));
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        // Fills two arrays that run in parallel: the object with pathIDs[i] has the class
        // classIDs[i].
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("resources.assets"), pathIDs, classIDs);
        const auto at = std::find(pathIDs.begin(), pathIDs.end(), where.localIdentifierInFile);
        // Has to be an ASSERT, because the next line uses the position found as an index into the
        // class IDs.
        ASSERT_NE(at, pathIDs.end());
        EXPECT_EQ(classIDs[size_t(at - pathIDs.begin())], int32_t(ClassID(MonoBehaviour)));
    }
    // Leads from a state to its behaviours in two steps: the key gives a range, and the range
    // covers entries of an index array which in turn point into the behaviour list checked above.
    const StateMachineBehaviourVectorDescription& description = controller->GetStateMachineBehaviourVectorDescription();
    const struct
    {
        // Full path with the layer name, hashed for the key. "Base.Air" is a sub-state machine and
        // is looked up just as a state is.
        const char* state;
        int32_t layer;
        // Positions in the controller's behaviour list. They run on through the states of a layer,
        // then its sub-state machine, then the next layer: Idle 0 and 1, Rest 2, Air 3, Blink 4.
        std::vector<uint32_t> indices;
    } cases[] = {{"Base.Idle", 0, {0, 1}}, {"Base.Rest", 0, {2}}, {"Base.Air", 0, {3}}, {"Face.Blink", 1, {4}}};
    // Equal sizes rule out further entries: a state without behaviours, such as Air's Fall, has no
    // range at all, and a lookup for it must be ready to find nothing.
    EXPECT_EQ(description.m_StateMachineBehaviourRanges.size(), std::size(cases));
    for (const auto& c : cases)
    {
        // The key needs both the state's hash and the layer's index; Blink is found only with
        // layer 1.
        StateKey key;
        key.m_StateID = ID(c.state);
        key.m_LayerIndex = c.layer;
        const auto found = description.m_StateMachineBehaviourRanges.find(key);
        // Asserted before the range is read, as the end iterator must not be dereferenced.
        ASSERT_NE(found, description.m_StateMachineBehaviourRanges.end()) << c.state;
        std::vector<uint32_t> indices;
        // Copies the range out through the index array. For Rest the count is 1 and the single
        // entry is 2, its Log object, separate from Idle's.
        for (uint32_t i = 0; i < found->second.m_Count; ++i)
            indices.push_back(description.m_StateMachineBehaviourIndices[found->second.m_StartIndex + i]);
        EXPECT_EQ(indices, c.indices) << c.state;
    }
}

namespace
{
// An override controller of the hero's controller, and one of that override controller.
const char* const kOverrideGame = R"({"companyName": "Studio", "productName": "Fast",
  "animationClips": [{"path": "Anim/Idle", "legacy": false}, {"path": "Anim/Walk", "legacy": false},
                     {"path": "Anim/Run", "legacy": false}],
  "animatorControllers": [{"path": "Anim/Hero", "layers": [{"name": "Base", "stateMachine": {"states": [
    {"name": "Idle", "motion": "Anim/Idle"}, {"name": "Walk", "motion": "Anim/Walk"}]}}]}],
  "animatorOverrideControllers": [
    {"path": "Anim/HeroFast", "controller": "Anim/Hero", "clips": {"Anim/Walk": "Anim/Run", "Anim/Idle": null}},
    {"path": "Anim/HeroFaster", "controller": "Anim/HeroFast", "clips": {"Anim/Run": "Anim/Idle"}}],
  "scenes": [{"name": "Main", "objects": [{"name": "Hero", "components": [
    {"type": "Transform"}, {"type": "Animator", "controller": "Anim/HeroFaster"}]}]}]})";

// Gives the names in slot order, with "null" standing for a reference that leads to no clip. Slots
// keep their places that way, and an unresolved clip shows in the comparison instead of crashing
// it.
std::vector<std::string> ClipNames(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    std::vector<std::string> names;
    for (const PPtr<AnimationClip>& clip : clips)
    {
        const AnimationClip* resolved = clip;
        names.push_back(resolved != nullptr ? resolved->GetName() : "null");
    }
    return names;
}
} // namespace

// Override controllers read back as written: their controller (a controller or an override
// controller), their pairs (a null override kept), and the clips they play; an Animator refers
// to one by its path.
TEST_F(AnimatorControllerAssetsTest, OverrideControllersReadBackInLayers)
{
    // The game is written without the fixture's loader, since the objects wanted here are the two
    // override controllers and not the first animator controller.
    WriteGame(kOverrideGame);
    dynamic_array<int64_t> pathIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("resources.assets"), pathIDs, classIDs);
    // Collected in the order the file lists them, which the name checks below expect to be the
    // order of the description: HeroFast first, then HeroFaster.
    std::vector<AnimatorOverrideController*> overrides;
    for (size_t i = 0; i < pathIDs.size(); ++i)
        if (classIDs[i] == int32_t(ClassID(AnimatorOverrideController)))
            overrides.push_back(dynamic_pptr_cast<AnimatorOverrideController>(
                PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("resources.assets"), pathIDs[i]))));
    // The count and both pointers are asserted before use, because the cast may give null.
    ASSERT_EQ(overrides.size(), 2u);
    ASSERT_NE(overrides[0], nullptr);
    ASSERT_NE(overrides[1], nullptr);
    EXPECT_STREQ(overrides[0]->GetName(), "HeroFast");
    EXPECT_STREQ(overrides[1]->GetName(), "HeroFaster");
    const RuntimeAnimatorController* hero = overrides[0]->GetController();
    ASSERT_NE(hero, nullptr);
    EXPECT_STREQ(hero->GetName(), "Hero");
    // The second override controller refers to the first one and not to the hero's controller
    // beneath it. Comparing instance IDs shows that it is the same object and not an equal copy.
    EXPECT_EQ(overrides[1]->GetController().GetInstanceID(), overrides[0]->GetInstanceID());
    ASSERT_EQ(overrides[0]->GetOverrides().size(), 2u);
    // Pairs stay in written order, so index 1 is the pair of "Anim/Idle" whose override is null.
    // It keeps its place in the list, with an instance ID of 0 for no object.
    EXPECT_EQ(overrides[0]->GetOverrides()[1].m_OverrideClip.GetInstanceID(), 0);
    // The hero plays Idle and Walk. Walk is replaced by Run, while a null override leaves the
    // original clip, so Idle stays.
    EXPECT_EQ(ClipNames(overrides[0]->GetAnimationClips()), (std::vector<std::string>{"Idle", "Run"}));
    // Overrides apply on top of each other: HeroFaster sees Idle and Run from HeroFast, not the
    // hero's Idle and Walk, and turns Run into Idle. That is why its description names "Anim/Run"
    // as the clip to replace.
    EXPECT_EQ(ClipNames(overrides[1]->GetAnimationClips()), (std::vector<std::string>{"Idle", "Idle"}));
    // Compares pointers: an override controller changes clips alone and shares the state machines
    // of the controller at the bottom, even through two levels.
    EXPECT_EQ(overrides[1]->GetControllerConstant(), hero->GetControllerConstant());
    // The Animator plays the second override controller.
    dynamic_array<int64_t> mainIDs(kMemTempAlloc);
    dynamic_array<int32_t> mainClasses(kMemTempAlloc);
    // The scene's objects are looked for in "mainData", apart from the assets in
    // "resources.assets". Just one object there has an Animator.
    Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), mainIDs, mainClasses);
    int32_t animators = 0;
    for (int32_t classID : mainClasses)
        animators += classID == int32_t(ClassID(Animator)) ? 1 : 0;
    EXPECT_EQ(animators, 1);
}

// Same scheme as the controller faults: one faulty list of override controllers in a sound game,
// and the start of the error it must give.
TEST(AnimatorOverrideControllerAssetFaults, EachNamesTheOverrideControllerAndField)
{
    // An override controller may name only an animator controller or an override controller
    // described before it. Both the case that names a later one and the case that names itself are
    // refused, so a chain of overrides has an end and cannot form a loop.
    const struct
    {
        const char* what;
        // The value of the field "animatorOverrideControllers", brackets included. A plain pointer
        // is enough here, as each case is a single literal.
        const char* overrides;
        const char* message;
    } cases[] = {
        {"an unknown controller", R"([{"path": "O", "controller": "Anim/Hreo"}])",
         "game.json: animator override controller 'O': field 'controller' names 'Anim/Hreo', which is not the path "
         "of an animator controller or of an earlier override controller (did you mean 'Anim/Hero'?)"},
        {"a later override controller",
         R"([{"path": "O", "controller": "P"}, {"path": "P", "controller": "Anim/Hero"}])",
         "game.json: animator override controller 'O': field 'controller' names 'P', which is not the path"},
        {"itself", R"([{"path": "O", "controller": "O"}])",
         "game.json: animator override controller 'O': field 'controller' names 'O', which is not the path"},
        {"a clip the controller does not play",
         R"([{"path": "O", "controller": "Anim/Hero", "clips": {"Anim/Run": "Anim/Idle"}}])",
         "game.json: animator override controller 'O': field 'clips.Anim/Run' names a clip that 'Anim/Hero' does "
         "not play"},
        {"an unknown override clip",
         R"([{"path": "O", "controller": "Anim/Hero", "clips": {"Anim/Idle": "Anim/Rnu"}}])",
         "game.json: animator override controller 'O': field 'clips.Anim/Idle' names 'Anim/Rnu', which is not a path "
         "of 'animationClips' (did you mean 'Anim/Run'?)"},
        {"a path taken", R"([{"path": "Anim/Hero", "controller": "Anim/Hero"}])",
         "game.json: animator override controller #1: field 'path' names 'Anim/Hero', which an animator controller "
         "has already"},
        {"a misspelt field", R"([{"path": "O", "controler": "Anim/Hero"}])",
         "game.json: animator override controller #1: unknown field 'controler' (did you mean 'controller'?)"},
    };
    for (const auto& c : cases)
    {
        // The frame has two clips, but its controller plays only "Anim/Idle". "Anim/Run" has to
        // exist for the case of a clip the controller does not play, where the fault is the use
        // and not the name, and for the suggestion offered for "Anim/Rnu".
        const std::string text = std::string(R"({"companyName": "Studio", "productName": "Hero",
                "animationClips": [{"path": "Anim/Idle", "legacy": false}, {"path": "Anim/Run", "legacy": false}],
                "animatorControllers": [{"path": "Anim/Hero", "layers": [{"name": "Base", "stateMachine":
                  {"states": [{"name": "Idle", "motion": "Anim/Idle"}]}}]}],
                "animatorOverrideControllers": )") +
                                 c.overrides + R"(, "scenes": [{"name": "Main", "objects": []}]})";
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(text, "game.json", game, error)) << c.what;
        // Only the start is compared, so the two cases that share the wording "which is not the
        // path" can stop there and leave the rest to the first case, which checks the suggestion
        // too.
        EXPECT_EQ(0u, error.find(c.message)) << c.what << ": " << error;
    }
}
