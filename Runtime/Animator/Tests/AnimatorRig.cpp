/*
 * Builds in memory, record by record, the clips and controllers that the Animator tests play,
 * along with the character that plays them. SetUp makes the character's hierarchy and the rig's
 * controller, but the two are joined only when a test calls Play; Frame then advances the chosen
 * Animators. Clips, states and parameters refer to each other by CRC32 of their names or by array
 * position, so names and push orders have to agree across the helpers. Curves come from one fixed
 * pool shared by the clip builders, and the clips and top-level characters are remembered until
 * TearDown destroys them.
 */
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/ClipMuscleCurveTable.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorTestClasses.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// The path is the CRC32 of the object's path below the Animator, with 0 for the Animator's own
// object. Fields not set here keep their defaults; the humanoid builder sets customType
// afterwards.
ClipGenericBinding Binding(int classID, uint32_t path, uint32_t attribute)
{
    ClipGenericBinding made;
    made.classID = uint16_t(classID);
    made.path = path;
    made.attribute = attribute;
    return made;
}

// A state playing, in motion set 0, the clip of the slot (clip ID slot + 1); nothing in motion
// set 1.
StateConstant* MakeState(const char* name, uint32_t slot, AnimationMemoryList& memory)
{
    // The tree is a single leaf, so the state plays one clip with no blending. The leaf's clip ID
    // must equal the one put in the leaf info below.
    BlendTreeNodeConstant* leaf = NewRecord<BlendTreeNodeConstant>(memory);
    leaf->m_ClipID = slot + 1;
    leaf->m_Duration = 1.0f;
    BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(memory);
    PointBlobArray(tree->m_NodeArray, std::vector<BlendTreeNodeConstant*>{leaf}, memory);
    StateConstant* state = NewRecord<StateConstant>(memory);
    state->m_NameID = ComputeCRC32(name);
    // The path carries the prefix "Base." even though the layer "Upper" runs the same state
    // machine, so a state is looked up under Base's path.
    state->m_PathID = ComputeCRC32((std::string("Base.") + name).c_str());
    state->m_FullPathID = state->m_PathID;
    state->m_TagID = ComputeCRC32("Tagged");
    state->m_Loop = true;
    // One entry for each motion set: set 0 uses tree 0, and -1 means that set 1 has no tree. A
    // state machine using these states therefore declares two motion sets.
    FillBlobArray(state->m_BlendTreeConstantIndexArray, std::vector<int32_t>{0, -1}, memory);
    // One leaf info for each motion set as well, with only the first filled in. For slot 1 it
    // holds clip ID 2 and index offset 1, the second clip in the controller's list, so clips must
    // be pushed there in slot order.
    LeafInfoConstant* leafInfos = AnimationMemoryListNew<LeafInfoConstant>(memory, 2);
    FillBlobArray(leafInfos[0].m_IDArray, std::vector<uint32_t>{slot + 1}, memory);
    leafInfos[0].m_IndexOffset = slot;
    state->m_LeafInfoArray.Set(leafInfos);
    PointBlobArray(state->m_BlendTreeConstantArray, std::vector<BlendTreeConstant*>{tree}, memory);
    return state;
}

// The parameter is found by the hash of its name, so the spelling must match the entry in the
// controller's parameter list exactly.
ConditionConstant* Condition(uint32_t mode, const char* parameter, AnimationMemoryList& memory)
{
    ConditionConstant* condition = NewRecord<ConditionConstant>(memory);
    condition->m_ConditionMode = mode;
    condition->m_EventID = ComputeCRC32(parameter);
    return condition;
}
} // namespace

// GoogleTest runs this once for each suite, before its first test's SetUp, so the class and
// message setup is shared by the tests of a suite.
void AnimatorRigTest::SetUpTestSuite()
{
    EnsureAnimatorTestClasses();
    // The messages the Animator hears, and its manager.
    Kavri::GameObject::InitializeMessageIdentifiers();
    AnimatorController::InitializeClass();
    Animator::InitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

// Takes the handlers down before the Animator class, the reverse of the order in which they were
// set up.
void AnimatorRigTest::TearDownTestSuite()
{
    Kavri::GameObject::CleanupMessageHandlers();
    Animator::CleanupClass();
}

// The Animator starts without a controller; a test calls Play when it wants one. The names "Arm"
// and "Hand" and their nesting must match the paths "Arm" and "Arm/Hand" that the clips bind to.
void AnimatorRigTest::SetUp()
{
    Kavri::GameObject& character = CreateGameObject("Character", "Transform", "Animator", nullptr);
    m_Made.push_back(&character);
    root = static_cast<Transform*>(character.QueryComponentTransform());
    animator = character.QueryComponent<Animator>();
    arm = &Make("Arm", *root);
    hand = &Make("Hand", *arm);
    controller = MakeController();
}

void AnimatorRigTest::TearDown()
{
    // Users go before what they use: first the characters, newest first, then the controller their
    // Animators may be playing, and last the clips the controller refers to.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyObjectHighLevel(*it);
    // GoogleTest calls TearDown even after a fatal failure in SetUp, when the controller may not
    // have been built yet.
    if (controller != nullptr)
    {
        controller->MainThreadCleanup();
        DestroySingleObject(controller);
    }
    for (AnimationClip* clip : m_Clips)
        DestroySingleObject(clip);
}

// The object is not added to m_Made: it hangs below its parent, and TearDown destroys the
// top-level characters.
Transform& AnimatorRigTest::Make(const char* name, Transform& parent)
{
    Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
    transform.SetParent(&parent, Transform::kDefaultParentingOptions);
    return transform;
}

// This character has no Hand, so the clips' scale binding for "Arm/Hand" has no object here. Its
// different name does not matter to the clips, whose paths start below the root. It goes into
// m_Made, so the caller must not destroy it.
Animator& AnimatorRigTest::MakeCharacter(Transform** madeArm)
{
    Kavri::GameObject& character = CreateGameObject("Copy", "Transform", "Animator", nullptr);
    m_Made.push_back(&character);
    Transform& copyRoot = *static_cast<Transform*>(character.QueryComponentTransform());
    Transform& copyArm = Make("Arm", copyRoot);
    if (madeArm != nullptr)
        *madeArm = &copyArm;
    return *character.QueryComponent<Animator>();
}

// Plays the controller made in SetUp; a humanoid controller has to be set on the Animator by the
// test itself.
void AnimatorRigTest::Play(Animator& target)
{
    target.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
}

void AnimatorRigTest::Play() { Play(*animator); }

// The vector is taken by value so that a braced list can be passed and data() still gives the
// modifiable array that the manager takes.
void AnimatorRigTest::Frame(std::vector<Animator*> animators, float deltaTime)
{
    GetAnimatorManagerPtr()->UpdateAnimators(animators.data(), animators.size(), deltaTime, 0.0f, true, true);
}

// Lines (start, slope) for the Arm's x, the Character's x and the Hand's scale (all three
// components), over one looping second.
AnimationClip* AnimatorRigTest::MakeClip(const std::vector<std::pair<float, float>>& lines, bool drivesBlend)
{
    // The clip is recorded at once, so TearDown destroys it. The first clip recorded is the one
    // IdleClip returns.
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    m_Clips.push_back(clip);
    // Takes the next curve from the pool. Keys at 0 and 1 whose tangents both equal the slope make
    // a straight line: start 0.5 and slope 2 run from 0.5 to 2.5. The sources keep the returned
    // address, so m_Curves must not be resized.
    const auto line = [this](float a, float b) {
        AnimationCurve& curve = m_Curves[m_CurveCount++];
        const AnimationCurve::Keyframe keys[] = {{0.0f, a, b, b}, {1.0f, a + b, b, b}};
        curve.Assign(keys, keys + 2);
        return &curve;
    };
    // The zero and scale curves are shared by several channels. A clip thus takes four curves from
    // the pool, or five when it drives Blend; the rig's two clips use nine of the 32.
    const AnimationCurve* zero = line(0.0f, 0.0f);
    const AnimationCurve* scale = line(lines[2].first, lines[2].second);
    ClipCurveSources sources;
    // The order must follow the bindings below, three curves to each: x, y, z of the Arm's
    // position, then of the Character's position, then of the Hand's scale.
    sources.streamed = {line(lines[0].first, lines[0].second),
                        zero,
                        zero,
                        line(lines[1].first, lines[1].second),
                        zero,
                        zero,
                        scale,
                        scale,
                        scale};
    std::vector<ClipGenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    bindings = {Binding(ClassID(Transform), ComputeCRC32("Arm"), kPositionTransformBinding),
                Binding(ClassID(Transform), 0, kPositionTransformBinding),
                Binding(ClassID(Transform), ComputeCRC32("Arm/Hand"), kScaleTransformBinding)};
    // A single float curve, appended last in both lists to keep them in step. It is bound to the
    // Animator itself, with the parameter's name hash as the attribute, and stays at 0.25.
    if (drivesBlend)
    {
        sources.streamed.push_back(line(0.25f, 0.0f));
        bindings.push_back(Binding(ClassID(Animator), 0, ComputeCRC32("Blend")));
    }
    ClipMuscleConstant& constant = clip->CreateCompiledData(4096);
    constant.m_Clip.Set(BuildClip(clip->GetClipMemory(), sources));
    // Each curve's values at the start and the stop, as a compiled clip keeps them.
    std::vector<ValueDelta> deltas;
    // One pair for each streamed curve, in the same order. Idle's Arm x gives 0.5 and 2.5; a flat
    // curve gives two equal values.
    for (const AnimationCurve* curve : sources.streamed)
        deltas.push_back(ValueDelta{curve->Evaluate(0.0f), curve->Evaluate(1.0f)});
    FillBlobArray(constant.m_ValueArrayDelta, deltas, clip->GetClipMemory());
    constant.m_StopTime = 1.0f;
    constant.m_LoopTime = true;
    return clip;
}

AnimatorController* AnimatorRigTest::MakeController()
{
    // Idle must be made first, because IdleClip returns the first clip. The numbers repeat
    // IdleCurves and, for the Hand's scale of 3, WalkCurves::kHandScale; tests compare against
    // those, so change them together.
    AnimationClip* idle = MakeClip({{0.5f, 2.0f}, {10.0f, 4.0f}, {1.0f, 1.0f}}, true);
    AnimationClip* walk = MakeClip({{WalkCurves::kArmX, 0.0f}, {WalkCurves::kRootX, 0.0f}, {3.0f, 0.0f}}, false);

    AnimatorController* made = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
    AnimationMemoryList& memory = made->GetControllerMemory();
    StateConstant* idleState = MakeState("Idle", 0, memory);
    StateConstant* walkState = MakeState("Walk", 1, memory);
    TransitionConstant* toWalk = NewRecord<TransitionConstant>(memory);
    // Destinations are positions in the machine's state array below: 0 is Idle and 1 is Walk.
    toWalk->m_DestinationState = 1;
    toWalk->m_TransitionDuration = 0.5f;
    toWalk->m_ID = ComputeCRC32("Idle -> Walk");
    toWalk->m_FullPathID = ComputeCRC32("Base.Idle -> Base.Walk");
    PointBlobArray(toWalk->m_ConditionConstantArray,
                   std::vector<ConditionConstant*>{Condition(kConditionIf, "Go", memory)}, memory);
    PointBlobArray(idleState->m_TransitionConstantArray, std::vector<TransitionConstant*>{toWalk}, memory);
    // Belongs to the machine's any-state list rather than to one state, so it can be taken
    // whichever state is playing.
    TransitionConstant* jump = NewRecord<TransitionConstant>(memory);
    jump->m_DestinationState = 0;
    PointBlobArray(jump->m_ConditionConstantArray,
                   std::vector<ConditionConstant*>{Condition(kConditionIf, "Jump", memory)}, memory);
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(memory);
    PointBlobArray(machine->m_StateConstantArray, std::vector<StateConstant*>{idleState, walkState}, memory);
    PointBlobArray(machine->m_AnyStateTransitionConstantArray, std::vector<TransitionConstant*>{jump}, memory);
    machine->m_MotionSetCount = 2;

    LayerConstant* base = NewRecord<LayerConstant>(memory);
    base->m_StateMachineIndex = 0;
    base->m_DefaultWeight = 1.0f;
    base->m_Binding = ComputeCRC32("Base");
    // Points at the same state machine as Base but reads motion set 1, for which the states have
    // no tree. Its default weight is left as the record was created.
    LayerConstant* upper = NewRecord<LayerConstant>(memory);
    upper->m_StateMachineIndex = 0;
    upper->m_StateMachineMotionSetIndex = 1;
    upper->m_Binding = ComputeCRC32("Upper");
    ControllerConstant* graph = NewRecord<ControllerConstant>(memory);
    PointBlobArray(graph->m_LayerArray, std::vector<LayerConstant*>{base, upper}, memory);
    PointBlobArray(graph->m_StateMachineArray, std::vector<StateMachineConstant*>{machine}, memory);
    ValueArrayConstant* parameters = NewRecord<ValueArrayConstant>(memory);
    // The last number is the position within the default values of that type. The trigger is
    // stored among the bools, so Go is bool 0 and Jump bool 1; Speed is float 0 (0.125), Blend
    // float 1 (0) and Count int 0 (7).
    FillBlobArray(parameters->m_ValueArray,
                  std::vector<ValueConstant>{{ComputeCRC32("Go"), 0, kBoolValueType, 0},
                                             {ComputeCRC32("Jump"), 0, kTriggerValueType, 1},
                                             {ComputeCRC32("Speed"), 0, kFloatValueType, 0},
                                             {ComputeCRC32("Count"), 0, kIntValueType, 0},
                                             {ComputeCRC32("Blend"), 0, kFloatValueType, 1}},
                  memory);
    graph->m_Values.Set(parameters);
    ValueArray* defaults = NewRecord<ValueArray>(memory);
    FillBlobArray(defaults->m_BoolValues, std::vector<bool>{false, false}, memory);
    FillBlobArray(defaults->m_IntValues, std::vector<int32_t>{7}, memory);
    FillBlobArray(defaults->m_FloatValues, std::vector<float>{0.125f, 0.0f}, memory);
    graph->m_DefaultValues.Set(defaults);
    made->SetControllerConstant(graph, 4096);
    made->GetNames() = {{base->m_Binding, "Base"}, {upper->m_Binding, "Upper"}, {idleState->m_NameID, "Idle"}};
    // Same order as the slots given to MakeState: Idle is slot 0 and Walk slot 1.
    made->GetClips().push_back(PPtr<AnimationClip>(idle->GetInstanceID()));
    made->GetClips().push_back(PPtr<AnimationClip>(walk->GetInstanceID()));
    // Called last, when the graph, the names and the clips are all in place.
    made->AwakeFromLoad(kDidLoadFromDisk);
    return made;
}

// A flat curve is a line whose start and stop are equal, which makes its slope 0.
AnimatorController* AnimatorRigTest::MakeHumanoidController(const std::vector<std::pair<int, float>>& curves)
{
    std::vector<HumanoidLine> flat;
    for (const std::pair<int, float>& curve : curves)
        flat.push_back(HumanoidLine{curve.first, curve.second, curve.second});
    return MakeHumanoidLineController(flat);
}

// The clip belongs to the rig and lives until TearDown, while the returned controller belongs to
// the caller. Each curve takes one more entry from the pool of 32, of which the rig's own clips
// have already used nine.
AnimatorController* AnimatorRigTest::MakeHumanoidLineController(const std::vector<HumanoidLine>& curves)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    m_Clips.push_back(clip);
    ClipCurveSources sources;
    std::vector<ClipGenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    for (const HumanoidLine& curve : curves)
    {
        AnimationCurve& line = m_Curves[m_CurveCount++];
        // The line lasts exactly one second, so the slope is simply the difference: from 0.2 to
        // 0.5 it is 0.3.
        const float slope = curve.stop - curve.start;
        const AnimationCurve::Keyframe keys[] = {{0.0f, curve.start, slope, slope}, {1.0f, curve.stop, slope, slope}};
        line.Assign(keys, keys + 2);
        sources.streamed.push_back(&line);
        ClipGenericBinding binding = Binding(ClassID(Animator), 0, ComputeCRC32(GetClipMuscleCurveName(curve.curve)));
        binding.customType = 8; // a humanoid value
        bindings.push_back(binding);
    }
    ClipMuscleConstant& constant = clip->CreateCompiledData(4096);
    constant.m_Clip.Set(BuildClip(clip->GetClipMemory(), sources));
    // Each curve's values at the start and the stop, as a compiled clip keeps them.
    std::vector<ValueDelta> deltas;
    for (const AnimationCurve* curve : sources.streamed)
        deltas.push_back(ValueDelta{curve->Evaluate(0.0f), curve->Evaluate(1.0f)});
    FillBlobArray(constant.m_ValueArrayDelta, deltas, clip->GetClipMemory());
    constant.m_StopTime = 1.0f;
    constant.m_LoopTime = true;
    // The body's height and heading stay in the pose rather than moving the root.
    constant.m_LoopBlendPositionY = constant.m_LoopBlendOrientation = true;
    // Maps a humanoid curve index to its position in the clip. Curves 7 and 3, given in that
    // order, set entry 7 to 0 and entry 3 to 1. If an index is given twice, the later one is used.
    for (size_t i = 0; i < curves.size(); ++i)
        constant.m_IndexArray[curves[i].curve] = int32_t(i);

    AnimatorController* made = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
    AnimationMemoryList& memory = made->GetControllerMemory();
    StateConstant* pose = MakeState("Pose", 0, memory);
    StateMachineConstant* machine = NewRecord<StateMachineConstant>(memory);
    PointBlobArray(machine->m_StateConstantArray, std::vector<StateConstant*>{pose}, memory);
    // Only motion set 0 is played here, but MakeState fills in its arrays for two sets.
    machine->m_MotionSetCount = 2;
    LayerConstant* base = NewRecord<LayerConstant>(memory);
    base->m_StateMachineIndex = 0;
    base->m_DefaultWeight = 1.0f;
    base->m_Binding = ComputeCRC32("Base");
    base->m_BodyMask = HumanPoseMask{0xFFFFFFFFu, 0xFFFFFFFFu};
    ControllerConstant* graph = NewRecord<ControllerConstant>(memory);
    PointBlobArray(graph->m_LayerArray, std::vector<LayerConstant*>{base}, memory);
    PointBlobArray(graph->m_StateMachineArray, std::vector<StateMachineConstant*>{machine}, memory);
    // This controller has no parameters; empty records are still set, so that neither pointer is
    // left null.
    graph->m_Values.Set(NewRecord<ValueArrayConstant>(memory));
    graph->m_DefaultValues.Set(NewRecord<ValueArray>(memory));
    made->SetControllerConstant(graph, 4096);
    made->GetClips().push_back(PPtr<AnimationClip>(clip->GetInstanceID()));
    made->AwakeFromLoad(kDidLoadFromDisk);
    return made;
}

// The same two steps TearDown takes for the rig's own controller. The pointer must not be null,
// and the clip is left for TearDown.
void AnimatorRigTest::DestroyHumanoidController(AnimatorController* made)
{
    made->MainThreadCleanup();
    DestroySingleObject(made);
}
