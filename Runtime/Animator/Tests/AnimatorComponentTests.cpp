// The Animator component: its stored form (older data's "animate physics" switch becoming the
// update mode), binding its controller over its hierarchy and unbinding when the controller
// changes, is destroyed or the game object deactivates, its place in the manager's lists, and the
// manager's passes writing clip values to the hierarchy (the root's own curves only without root
// motion), inline and on a job queue.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipBuilder.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorTestClasses.h"
#include "Runtime/Animator/Tests/ControllerTestGraph.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace
{

// A line through (0, a) with slope b: exact under the curve's cubic between two keys.
void AssignLine(AnimationCurve& curve, float a, float b)
{
    const AnimationCurve::Keyframe keys[] = {{0.0f, a, b, b}, {1.0f, a + b, b, b}};
    curve.Assign(keys, keys + 2);
}

// Character (Animator) > Arm > Hand. The controller plays one looping state of one second; its
// clip moves the Arm's x (0.5 + 2t), the Character's own x (10 + 4t) and the Hand's scale.
class AnimatorComponent : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        EnsureAnimatorTestClasses();
        // The messages the Animator hears, and its manager.
        Kavri::GameObject::InitializeMessageIdentifiers();
        AnimatorController::InitializeClass();
        Animator::InitializeClass();
        Kavri::GameObject::InitializeMessageHandlers();
    }

    static void TearDownTestSuite()
    {
        Kavri::GameObject::CleanupMessageHandlers();
        Animator::CleanupClass();
    }

    void SetUp() override
    {
        Kavri::GameObject& character = CreateGameObject("Character", "Transform", "Animator", nullptr);
        m_Made.push_back(&character);
        root = static_cast<Transform*>(character.QueryComponentTransform());
        animator = character.QueryComponent<Animator>();
        arm = &Make("Arm", *root);
        hand = &Make("Hand", *arm);
        controller = MakeController();
    }

    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        if (controller != nullptr)
        {
            controller->MainThreadCleanup();
            DestroySingleObject(controller);
        }
        DestroySingleObject(m_Clip);
    }

    Transform& Make(const char* name, Transform& parent)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        Transform& transform = *static_cast<Transform*>(gameObject.QueryComponentTransform());
        transform.SetParent(&parent, Transform::kDefaultParentingOptions);
        return transform;
    }

    AnimatorController* MakeController()
    {
        m_Clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
        AssignLine(m_Curves[0], 0.5f, 2.0f);  // Arm x
        AssignLine(m_Curves[1], 0.0f, 0.0f);  // Arm y
        AssignLine(m_Curves[2], 0.0f, 0.0f);  // Arm z
        AssignLine(m_Curves[3], 10.0f, 4.0f); // Character x
        AssignLine(m_Curves[4], 0.0f, 0.0f);
        AssignLine(m_Curves[5], 0.0f, 0.0f);
        AssignLine(m_Curves[6], 1.0f, 1.0f); // Hand scale, all three
        ClipCurveSources sources;
        for (int c = 0; c < 6; ++c)
            sources.streamed.push_back(&m_Curves[c]);
        for (int c = 0; c < 3; ++c)
            sources.streamed.push_back(&m_Curves[6]);
        ClipMuscleConstant& constant = m_Clip->CreateCompiledData(2048);
        constant.m_Clip.Set(BuildClip(m_Clip->GetClipMemory(), sources));
        constant.m_StopTime = 1.0f;
        constant.m_LoopTime = true;
        const auto binding = [](uint32_t path, uint32_t type) {
            ClipGenericBinding made;
            made.classID = ClassID(Transform);
            made.path = path;
            made.attribute = type;
            return made;
        };
        m_Clip->GetBindingConstant().genericBindings = {binding(ComputeCRC32("Arm"), kPositionTransformBinding),
                                                        binding(0, kPositionTransformBinding),
                                                        binding(ComputeCRC32("Arm/Hand"), kScaleTransformBinding)};

        AnimatorController* made = static_cast<AnimatorController*>(Object::Produce(ClassID(AnimatorController)));
        AnimationMemoryList& memory = made->GetControllerMemory();
        BlendTreeNodeConstant* leaf = NewRecord<BlendTreeNodeConstant>(memory);
        leaf->m_ClipID = 1;
        leaf->m_Duration = 1.0f;
        BlendTreeConstant* tree = NewRecord<BlendTreeConstant>(memory);
        PointBlobArray(tree->m_NodeArray, std::vector<BlendTreeNodeConstant*>{leaf}, memory);
        StateConstant* state = NewRecord<StateConstant>(memory);
        state->m_NameID = 5;
        state->m_PathID = 6;
        state->m_FullPathID = 7;
        state->m_Speed = 1.0f;
        state->m_Loop = true;
        FillBlobArray(state->m_BlendTreeConstantIndexArray, std::vector<int32_t>{0}, memory);
        LeafInfoConstant* leafInfo = NewRecord<LeafInfoConstant>(memory);
        FillBlobArray(leafInfo->m_IDArray, std::vector<uint32_t>{1}, memory);
        state->m_LeafInfoArray.Set(leafInfo);
        PointBlobArray(state->m_BlendTreeConstantArray, std::vector<BlendTreeConstant*>{tree}, memory);
        StateMachineConstant* machine = NewRecord<StateMachineConstant>(memory);
        PointBlobArray(machine->m_StateConstantArray, std::vector<StateConstant*>{state}, memory);
        machine->m_MotionSetCount = 1;
        LayerConstant* layer = NewRecord<LayerConstant>(memory);
        layer->m_StateMachineIndex = 0;
        layer->m_DefaultWeight = 1.0f;
        ControllerConstant* constantGraph = NewRecord<ControllerConstant>(memory);
        PointBlobArray(constantGraph->m_LayerArray, std::vector<LayerConstant*>{layer}, memory);
        PointBlobArray(constantGraph->m_StateMachineArray, std::vector<StateMachineConstant*>{machine}, memory);
        constantGraph->m_Values.Set(NewRecord<ValueArrayConstant>(memory));
        constantGraph->m_DefaultValues.Set(NewRecord<ValueArray>(memory));
        made->SetControllerConstant(constantGraph, 1024);
        made->GetClips().push_back(PPtr<AnimationClip>(m_Clip->GetInstanceID()));
        made->AwakeFromLoad(kDidLoadFromDisk);
        return made;
    }

    void Play()
    {
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
    }

    // Both passes over the given Animators.
    static void Frame(std::vector<Animator*> animators, float deltaTime)
    {
        GetAnimatorManagerPtr()->UpdateAnimators(animators.data(), animators.size(), deltaTime, 0.0f, true, true);
    }

    Transform* root = nullptr;
    Transform* arm = nullptr;
    Transform* hand = nullptr;
    Animator* animator = nullptr;
    AnimatorController* controller = nullptr;
    AnimationClip* m_Clip = nullptr;
    AnimationCurve m_Curves[7];
    std::vector<Kavri::GameObject*> m_Made;
};

bool InFrameList(const Animator& animator) { return animator.m_UpdateListIndex != -1; }
bool InPhysicsList(const Animator& animator) { return animator.m_PhysicsListIndex != -1; }

// The Animator as an older file stored it: the update mode came from "m_AnimatePhysics".
struct StoredOldAnimator
{
    int version = 2;
    bool withAnimatePhysics = true;
    bool animatePhysics = true;
    int32_t updateMode = 2;
    static const char* GetTypeString() { return "Animator"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(updateMode, "m_UpdateMode");
        if (withAnimatePhysics)
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
    }
};
} // namespace

TEST_F(AnimatorComponent, OlderDataTakesItsUpdateModeFromTheAnimatePhysicsSwitch)
{
    struct Case
    {
        int version;
        bool withAnimatePhysics;
        bool animatePhysics;
        int expectedMode;
    };
    const Case cases[] = {
        {2, true, true, kAnimatorUpdateAnimatePhysics},
        {2, true, false, kAnimatorUpdateNormal},
        {2, false, false, kAnimatorUpdateUnscaledTime}, // no switch stored: the stored mode stays
        {3, true, true, kAnimatorUpdateUnscaledTime},   // the current form ignores the switch
    };
    for (const Case& c : cases)
    {
        StoredOldAnimator stored;
        stored.version = c.version;
        stored.withAnimatePhysics = c.withAnimatePhysics;
        stored.animatePhysics = c.animatePhysics;
        Animator* read = static_cast<Animator*>(Object::Produce(ClassID(Animator)));
        TransferTest::ReadStoredThroughTypeTree(stored, *read);
        EXPECT_EQ(read->GetUpdateMode(), c.expectedMode) << c.version << c.withAnimatePhysics << c.animatePhysics;
        DestroySingleObject(read);
    }
}

TEST_F(AnimatorComponent, StoredValuesSurviveEveryStreamedKind)
{
    animator->SetCullingMode(kAnimatorCullCompletely);
    animator->SetApplyRootMotion(true);
    animator->SetLinearVelocityBlending(true);
    animator->SetAllowConstantClipSamplingOptimization(false);
    Play();
    for (bool swap : {false, true})
    {
        Animator* read = static_cast<Animator*>(Object::Produce(ClassID(Animator)));
        if (swap)
        {
            dynamic_array<uint8_t> bytes = TransferTest::WriteValue<true>(*animator);
            TransferTest::ReadValue<true>(bytes, *read);
        }
        else
        {
            dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*animator);
            TransferTest::ReadValue<false>(bytes, *read);
        }
        EXPECT_EQ(read->GetCullingMode(), kAnimatorCullCompletely) << swap;
        EXPECT_TRUE(read->GetApplyRootMotion()) << swap;
        EXPECT_TRUE(read->GetLinearVelocityBlending()) << swap;
        EXPECT_FALSE(read->GetAllowConstantClipSamplingOptimization()) << swap;
        EXPECT_TRUE(read->GetHasTransformHierarchy()) << swap;
        EXPECT_EQ(read->GetRuntimeAnimatorController().GetInstanceID(), controller->GetInstanceID()) << swap;
        DestroySingleObject(read);
    }
}

// The Animator binds once it has a controller and joins the list of its update mode; it leaves
// it when it loses the controller, is disabled, or changes mode.
TEST_F(AnimatorComponent, BindsItsControllerAndKeepsToTheListOfItsUpdateMode)
{
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_FALSE(InFrameList(*animator));
    Play();
    ASSERT_TRUE(animator->IsInitialized());
    EXPECT_TRUE(InFrameList(*animator));
    EXPECT_FALSE(InPhysicsList(*animator));

    // The same controller again changes nothing.
    const ControllerMemory* bound = animator->GetEvaluation().m_ControllerMemory;
    Play();
    EXPECT_EQ(animator->GetEvaluation().m_ControllerMemory, bound);

    animator->SetUpdateMode(kAnimatorUpdateAnimatePhysics);
    EXPECT_FALSE(InFrameList(*animator));
    EXPECT_TRUE(InPhysicsList(*animator));
    EXPECT_EQ(GetAnimatorManagerPtr()->GetPhysicsList()[size_t(animator->m_PhysicsListIndex)], animator);
    animator->SetUpdateMode(kAnimatorUpdateUnscaledTime);
    EXPECT_TRUE(InFrameList(*animator));
    EXPECT_FALSE(InPhysicsList(*animator));

    animator->SetEnabled(false);
    EXPECT_FALSE(InFrameList(*animator));
    animator->SetEnabled(true);
    EXPECT_TRUE(InFrameList(*animator));

    animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    EXPECT_FALSE(animator->IsInitialized());
    EXPECT_FALSE(InFrameList(*animator));
}

// Removing one Animator moves the last into its place, with its index.
TEST_F(AnimatorComponent, ListsStayDenseWhenAnAnimatorLeaves)
{
    std::vector<Animator*> others;
    for (int i = 0; i < 3; ++i)
    {
        Kavri::GameObject& other = CreateGameObject("Other", "Transform", "Animator", nullptr);
        m_Made.push_back(&other);
        others.push_back(other.QueryComponent<Animator>());
        others.back()->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
    }
    others[0]->SetEnabled(false);
    const std::vector<Animator*>& list = GetAnimatorManagerPtr()->GetFrameList();
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i]->m_UpdateListIndex, int32_t(i));
    EXPECT_EQ(others[0]->m_UpdateListIndex, -1);
}

// Whatever unbinds the Animator (the controller changing or going away, the game object
// deactivating), the next pass binds again when it can and never reads the freed records.
TEST_F(AnimatorComponent, UnboundAnimatorsBindAgainAtTheNextPass)
{
    Play();
    ASSERT_TRUE(animator->IsInitialized());

    controller->GetUsers().SendMessage(kDidModifyAnimatorController);
    EXPECT_FALSE(animator->IsInitialized());
    Frame({animator}, 0.25f);
    EXPECT_TRUE(animator->IsInitialized());
    EXPECT_NEAR(arm->GetLocalPosition().x, 0.5f + 2.0f * 0.25f, 1e-5f);

    root->GetGameObject().Deactivate(kDeactivateNormal);
    EXPECT_FALSE(animator->IsInitialized());
    Frame({animator}, 0.25f);
    EXPECT_FALSE(animator->IsInitialized());
    root->GetGameObject().Activate();
    Frame({animator}, 0.25f);
    EXPECT_TRUE(animator->IsInitialized());

    controller->MainThreadCleanup();
    DestroySingleObject(controller);
    controller = nullptr;
    EXPECT_FALSE(animator->IsInitialized());
    Frame({animator}, 0.25f);
    EXPECT_FALSE(animator->IsInitialized());
}

// Each frame the clip's values at the state's time reach the hierarchy: the Arm's position and
// the Hand's scale always; the Character's own position only without root motion, since with it
// the root's position curves drive the root through root motion.
TEST_F(AnimatorComponent, PassesWriteTheClipValuesAtTheStatesTime)
{
    for (bool applyRootMotion : {false, true})
    {
        SCOPED_TRACE(applyRootMotion);
        root->SetLocalPosition(Vector3f(-3, 0, 0));
        animator->SetApplyRootMotion(applyRootMotion);
        Play();
        float time = 0.0f;
        for (float step : {0.25f, 0.25f, 0.125f, 0.5f})
        {
            Frame({animator}, step);
            time = std::fmod(time + step, 1.0f);
            EXPECT_NEAR(arm->GetLocalPosition().x, 0.5f + 2.0f * time, 1e-4f) << time;
            EXPECT_NEAR(hand->GetLocalScale().y, 1.0f + time, 1e-4f) << time;
            EXPECT_NEAR(root->GetLocalPosition().x, applyRootMotion ? -3.0f : 10.0f + 4.0f * time, 1e-4f) << time;
        }
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    }
}

// A frame with delta time 0 writes the pose without advancing; the speed scales the delta time.
TEST_F(AnimatorComponent, SpeedScalesTheDeltaTimeAndAZeroDeltaStillWritesThePose)
{
    Play();
    arm->SetLocalPosition(Vector3f(100, 0, 0));
    Frame({animator}, 0.0f);
    EXPECT_NEAR(arm->GetLocalPosition().x, 0.5f, 1e-5f);
    animator->SetSpeed(0.5f);
    Frame({animator}, 0.5f);
    EXPECT_NEAR(arm->GetLocalPosition().x, 0.5f + 2.0f * 0.25f, 1e-5f);
}

// Many Animators evaluated as jobs on a queue with workers give each its own pose.
TEST_F(AnimatorComponent, JobsEvaluateEachAnimatorOnItsOwnRecords)
{
    CreateJobQueue(2);
    std::vector<Animator*> animators;
    std::vector<Transform*> arms;
    for (int i = 0; i < 16; ++i)
    {
        Kavri::GameObject& character = CreateGameObject("Copy", "Transform", "Animator", nullptr);
        m_Made.push_back(&character);
        Transform& copyRoot = *static_cast<Transform*>(character.QueryComponentTransform());
        arms.push_back(&Make("Arm", copyRoot));
        Animator& copy = *character.QueryComponent<Animator>();
        copy.SetSpeed(float(i) / 16.0f);
        copy.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller->GetInstanceID()));
        animators.push_back(&copy);
    }
    Frame(animators, 0.5f);
    DestroyJobQueue();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(arms[size_t(i)]->GetLocalPosition().x, 0.5f + 2.0f * 0.5f * float(i) / 16.0f, 1e-4f) << i;
}
