// The root motion an animator hands over through "OnAnimatorMoveBuiltin", sent here through the
// message system as the animator sends it: the character controller moves by it with the gravity
// weight choosing between the animation's vertical motion and the fall; a Rigidbody is moved
// (kinematic) or given the velocity that covers it over the frame.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace PhysicsTests
{
namespace
{
double StillClock() { return 0.0; }

// Frames of 1/50 s, so gravity adds -9.81 x 0.02 = -0.1962 to a fall speed per frame.
class RootMotionTest : public ::testing::Test
{
protected:
    RootMotionTest() : m_Time(static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager))))
    {
        m_Time->SetClock(&StillClock);
        m_Time->ResetTime(true);
        m_Time->SetCaptureFramerate(50);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->Update();
        m_Time->Update();
    }
    ~RootMotionTest() override
    {
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }

    static AnimatorMoveData Send(Kavri::GameObject& target, const Vector3f& delta, const Quaternionf& rotation,
                                 float gravityWeight)
    {
        AnimatorMoveData move;
        move.deltaPosition = delta;
        move.rotation = rotation;
        move.gravityWeight = gravityWeight;
        MessageData data;
        data.SetRecord(&move, kAnimatorMoveMessageParameter);
        target.SendMessageAny(kAnimatorMoveBuiltin, data);
        return move;
    }

    PhysicsFixture physics; // first: it registers the classes the time manager needs
    TimeManager* m_Time;
};

const float kFallStep = -9.81f * 0.02f * 0.02f; // the first frame's fall: speed -0.1962 for 0.02 s

TEST_F(RootMotionTest, TheCharacterControllerMovesWithTheGravityWeightAndTakesTheRotation)
{
    struct Case
    {
        const char* what;
        float weight;
        bool enabled;
        Vector3f expectedMotion;
    };
    const Vector3f delta(0.1f, 0.2f, -0.3f);
    const Case cases[] = {
        {"weight 0: the animation's motion", 0, true, delta},
        {"weight 1: the fall", 1, true, Vector3f(0.1f, kFallStep, -0.3f)},
        {"weight 0.5: half of each", 0.5f, true, Vector3f(0.1f, 0.5f * kFallStep + 0.1f, -0.3f)},
        {"weight 3 clamps to 1", 3, true, Vector3f(0.1f, kFallStep, -0.3f)},
        {"weight -1 clamps to 0", -1, true, delta},
        {"a weight that is not a number counts as 0", std::nanf(""), true, delta},
        {"disabled: nothing", 0, false, Vector3f()},
    };
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 10;
        // High in the air, where nothing stops the move.
        Kavri::GameObject& character = physics.Make("Character", Vector3f(x, 50, 0), {"CharacterController"});
        Get<CharacterController>(character).SetEnabled(c.enabled);
        AnimatorMoveData sent = Send(character, delta, turned, c.weight);
        ExpectNear(Vector3f(x, 50, 0) + c.expectedMotion, PositionOf(character), "position", 1e-4f);
        EXPECT_EQ(c.enabled ? 1 : 0, sent.handled);
        const Quaternionf rotation = Get<Transform>(character).GetRotation();
        EXPECT_NEAR(c.enabled ? turned.y : 0.0f, rotation.y, 1e-5f);
    }
}

TEST_F(RootMotionTest, AGroundedCharacterIsNotPulledThroughTheGround)
{
    Kavri::GameObject& ground = physics.Make("Ground", Vector3f(0, -0.5f, 0), {"BoxCollider"});
    Get<BoxCollider>(ground).SetSize(Vector3f(100, 1, 100));
    Kavri::GameObject& character = physics.Make("Character", Vector3f(0, 1.1f, 0), {"CharacterController"});
    for (int i = 0; i < 20; ++i)
        Send(character, Vector3f(0.05f, 0, 0), Quaternionf(), 1);
    EXPECT_TRUE(Get<CharacterController>(character).IsGrounded());
    EXPECT_NEAR(1.0f, PositionOf(character).x, 1e-3f);
    EXPECT_GT(PositionOf(character).y, 0.95f);
}

TEST_F(RootMotionTest, ARigidbodyIsMovedOrGivenTheVelocityOfTheMotion)
{
    const Quaternionf turned = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    const Vector3f delta(0.1f, 0.2f, 0); // over 0.02 s: (5, 10, 0) per second

    // Kinematic: moved to where the motion ends (the kinematic target), rotation taken.
    Kavri::GameObject& kinematic = physics.Make("Kinematic", Vector3f(0, 5, 0), {"Rigidbody", "BoxCollider"});
    Get<Rigidbody>(kinematic).SetIsKinematic(true);
    EXPECT_EQ(1, Send(kinematic, delta, turned, 0).handled);
    ExpectNear(Vector3f(0.1f, 5.2f, 0), Get<Rigidbody>(kinematic).GetPosition(), "kinematic position", 1e-4f);
    EXPECT_NEAR(turned.y, Get<Rigidbody>(kinematic).GetRotation().y, 1e-5f);

    // Dynamic, lying on its side (a quarter turn about Z: its up is the world's -x): the velocity
    // covers the motion, (5, 10, 0); with weight 1 the speed along the body's own up is kept (0: it
    // falls along world y, across its up), so the world x goes; with weight 0 gravity is cancelled
    // for the step.
    struct Case
    {
        const char* what;
        float weight;
        Vector3f expectedVelocity;
        float fallAfterStep; // the vertical speed after one 0.02 s step
    };
    const Case cases[] = {
        {"weight 0", 0, Vector3f(5, 10, 0), 10},
        {"weight 1", 1, Vector3f(0, 10, 0), 10 - 9.81f * 0.02f},
    };
    float x = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 10;
        Kavri::GameObject& body = physics.Make("Body", Vector3f(x, 20, 0), {"Rigidbody", "BoxCollider"});
        Get<Transform>(body).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPi / 2));
        Get<Rigidbody>(body).SetVelocity(Vector3f(0, -1, 0));
        EXPECT_EQ(1, Send(body, delta, turned, c.weight).handled);
        ExpectNear(c.expectedVelocity, Get<Rigidbody>(body).GetVelocity(), "velocity", 1e-3f);
        physics.Step(1, 0.02f);
        EXPECT_NEAR(c.fallAfterStep, Get<Rigidbody>(body).GetVelocity().y, 0.02f);
        EXPECT_NEAR(turned.y, Get<Rigidbody>(body).GetRotation().y, 1e-3f);
    }

    // A motion already handled, or a body without an actor, is left alone.
    Kavri::GameObject& body = physics.Make("Handled", Vector3f(50, 20, 0), {"Rigidbody", "BoxCollider"});
    AnimatorMoveData move;
    move.deltaPosition = delta;
    move.handled = 1;
    Get<Rigidbody>(body).ApplyRootMotion(move);
    ExpectNear(Vector3f(), Get<Rigidbody>(body).GetVelocity(), "handled already");
}
} // namespace
} // namespace PhysicsTests
