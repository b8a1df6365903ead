// The Animator component: its stored form (older data's "animate physics" switch becoming the
// update mode), binding its controller over its hierarchy and unbinding when the controller
// changes, is destroyed or the game object deactivates, its place in the manager's lists, and the
// manager's passes writing clip values to the hierarchy (the root's own curves only without root
// motion), inline and on a job queue.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animator/Component/Animator.h"
#include "Runtime/Animator/Component/AnimatorControl.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Controller/AnimatorController.h"
#include "Runtime/Animator/Tests/AnimatorRig.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using AnimatorComponent = AnimatorRigTest;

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
        others.push_back(&MakeCharacter());
        Play(*others.back());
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
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.25f), 1e-5f);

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
            EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(time), 1e-4f) << time;
            EXPECT_NEAR(hand->GetLocalScale().y, IdleCurves::HandScale(time), 1e-4f) << time;
            EXPECT_NEAR(root->GetLocalPosition().x, applyRootMotion ? -3.0f : IdleCurves::RootX(time), 1e-4f) << time;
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
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.0f), 1e-5f);
    animator->SetSpeed(0.5f);
    Frame({animator}, 0.5f);
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.25f), 1e-5f);
}

// A speed below 0 or not a number cannot run the clocks: it becomes 0, with a warning, and the
// Animator holds its pose.
TEST_F(AnimatorComponent, NegativeOrNaNSpeedsStopTheAnimatorWithAWarning)
{
    Play();
    Frame({animator}, 0.25f);
    for (float speed : {-1.0f, std::nanf("")})
    {
        KavriTestSupport::LogCapture log;
        animator->SetSpeed(speed);
        EXPECT_EQ(animator->GetSpeed(), 0.0f) << speed;
        EXPECT_EQ(log.Count("Animator.speed must be a number of 0 or more"), 1) << speed;
        Frame({animator}, 0.25f);
        EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.25f), 1e-5f) << speed;
    }
}

// Many Animators evaluated as jobs on a queue with workers give each its own pose.
TEST_F(AnimatorComponent, JobsEvaluateEachAnimatorOnItsOwnRecords)
{
    CreateJobQueue(2);
    std::vector<Animator*> animators;
    std::vector<Transform*> arms;
    for (int i = 0; i < 16; ++i)
    {
        Transform* copyArm = nullptr;
        Animator& copy = MakeCharacter(&copyArm);
        arms.push_back(copyArm);
        copy.SetSpeed(float(i) / 16.0f);
        Play(copy);
        animators.push_back(&copy);
    }
    Frame(animators, 0.5f);
    DestroyJobQueue();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(arms[size_t(i)]->GetLocalPosition().x, IdleCurves::ArmX(0.5f * float(i) / 16.0f), 1e-4f) << i;
}

// Idle's first curve (slope 2 a second) made its motion curve: with root motion applied, the
// root moves by the frame's displacement in its own space (turned and scaled by the root), the
// world deltas report it, and the root's position curve no longer writes the root.
TEST_F(AnimatorComponent, RootMotionMovesTheRootInItsOwnSpace)
{
    const_cast<ClipMuscleConstant*>(IdleClip().GetMuscleClip())->m_IndexArray[0] = 0;
    controller->RebuildAnimationSetBindings();
    struct Case
    {
        float turnY; // degrees
        float scale;
        Vector3f step; // the world displacement of a quarter second
    };
    const Case cases[] = {
        {0.0f, 1.0f, Vector3f(0.5f, 0, 0)},
        {90.0f, 1.0f, Vector3f(0, 0, -0.5f)},
        {0.0f, 2.0f, Vector3f(1.0f, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.turnY);
        root->SetLocalPosition(Vector3f(-3, 0, 0));
        root->SetLocalRotation(EulerToQuaternion(Vector3f(0, c.turnY, 0) * kDeg2Rad));
        root->SetLocalScale(Vector3f(c.scale, c.scale, c.scale));
        animator->SetApplyRootMotion(true);
        Play();
        for (int frame = 1; frame <= 2; ++frame)
        {
            Frame({animator}, 0.25f);
            const Vector3f expected = Vector3f(-3, 0, 0) + c.step * float(frame);
            EXPECT_NEAR(root->GetPosition().x, expected.x, 1e-4f) << frame;
            EXPECT_NEAR(root->GetPosition().z, expected.z, 1e-4f) << frame;
            EXPECT_NEAR(animator->GetDeltaPosition().x, c.step.x, 1e-4f);
            EXPECT_NEAR(animator->GetDeltaPosition().z, c.step.z, 1e-4f);
            EXPECT_NEAR(animator->GetVelocity().x, c.step.x * 4.0f, 1e-3f);
        }
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    }
}

// The frame's passes pick their list and delta time: the physics list advances by the fixed
// delta time in each fixed step and not in the frame; the frame list by the frame's delta time,
// and at a time scale of 0 only Animators in unscaled-time mode, by the real time that passed.
TEST_F(AnimatorComponent, EachPassAdvancesItsListByItsDeltaTime)
{
    Transform* physicsArm = nullptr;
    Transform* unscaledArm = nullptr;
    Animator& physics = MakeCharacter(&physicsArm);
    Animator& unscaled = MakeCharacter(&unscaledArm);
    physics.SetUpdateMode(kAnimatorUpdateAnimatePhysics);
    unscaled.SetUpdateMode(kAnimatorUpdateUnscaledTime);
    for (Animator* each : {animator, &physics, &unscaled})
        Play(*each);
    const bool wasPlaying = Kavri::IsWorldPlaying;
    Kavri::IsWorldPlaying = true;
    AnimatorManager& manager = *GetAnimatorManagerPtr();
    const auto frame = [&](const AnimatorManager::FrameTimes& times, int fixedSteps) {
        for (int step = 0; step < fixedSteps; ++step)
        {
            manager.FixedStepEvaluate(times);
            manager.FixedStepFinish(times);
        }
        manager.FrameEvaluate(times);
        manager.FrameFinish(times);
    };
    frame({0.1f, 0.1, 1.0f, 0.02f}, 2);
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.1f), 1e-5f);
    EXPECT_NEAR(physicsArm->GetLocalPosition().x, IdleCurves::ArmX(0.04f), 1e-5f);
    EXPECT_NEAR(unscaledArm->GetLocalPosition().x, IdleCurves::ArmX(0.1f), 1e-5f);
    // Time stopped: real time still passes for the unscaled Animator alone.
    frame({0.0f, 0.25, 0.0f, 0.0f}, 1);
    EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.1f), 1e-5f);
    EXPECT_NEAR(physicsArm->GetLocalPosition().x, IdleCurves::ArmX(0.04f), 1e-5f);
    EXPECT_NEAR(unscaledArm->GetLocalPosition().x, IdleCurves::ArmX(0.35f), 1e-5f);
    Kavri::IsWorldPlaying = wasPlaying;
}

// An Animator culled by renderers has none in its hierarchy, so it counts as invisible: its
// state machines still run, but it writes no pose; back to always animating, it writes again.
TEST_F(AnimatorComponent, WithoutRenderersACulledAnimatorWritesNoPose)
{
    for (int mode : {kAnimatorCullUpdateTransforms, kAnimatorCullCompletely})
    {
        SCOPED_TRACE(mode);
        arm->SetLocalPosition(Vector3f(9, 9, 9));
        animator->SetCullingMode(mode);
        Play();
        EXPECT_FALSE(animator->IsVisible());
        Frame({animator}, 0.25f);
        EXPECT_EQ(arm->GetLocalPosition().x, 9.0f);
        AnimatorStateInfo state;
        ASSERT_TRUE(GetAnimatorStateInfo(*animator, 0, kCurrentState, state));
        EXPECT_FLOAT_EQ(state.m_NormalizedTime, 0.25f);
        animator->SetCullingMode(kAnimatorAlwaysAnimate);
        EXPECT_TRUE(animator->IsVisible());
        Frame({animator}, 0.25f);
        EXPECT_NEAR(arm->GetLocalPosition().x, IdleCurves::ArmX(0.5f), 1e-5f);
        animator->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>());
    }
}
