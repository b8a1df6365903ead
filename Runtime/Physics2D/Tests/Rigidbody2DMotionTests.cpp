// 2D rigid bodies in motion: one-step moves that keep the user's velocity, gravity and drag,
// velocities, forces and impulses against their closed forms, sleep modes, the kinematic switch,
// Transforms moved by the user, constant forces, hostile values, and an animator's root motion.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/ObjectModel/Messages/AnimatorMoveData.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2DTests;
using KavriTestSupport::LogCapture;

namespace
{
// A dynamic unit box (mass 1) floating at the origin without gravity, unless a test turns it on.
class Rigidbody2DMotionTest : public Physics2DModuleFixture
{
protected:
    void SetUp() override
    {
        Physics2DModuleFixture::SetUp();
        m_Object = &Make("Body", Vector3f(0, 0, 0));
        m_Body = &AddBody(*m_Object);
        Add<BoxCollider2D>(*m_Object);
        m_Body->SetGravityScale(0);
    }

    Kavri::GameObject* m_Object = nullptr;
    Rigidbody2D* m_Body = nullptr;
};
} // namespace

// MovePosition moves the body by velocity in the coming step alone: the user sees (and may
// change) the velocity from before, and gets it back with gravity and drag after the step.
TEST_F(Rigidbody2DMotionTest, MovePositionLastsOneStepAndKeepsTheUsersVelocity)
{
    m_Body->SetGravityScale(1);
    m_Body->SetDrag(0.5f);
    m_Body->SetVelocity(Vector2f(1, 0));
    m_Body->MovePosition(Vector2f(1.5f, 0));
    EXPECT_FLOAT_EQ(m_Body->GetBody()->GetLinearVelocity().x, 75) << "(1.5 - 0) / 0.02";
    EXPECT_FLOAT_EQ(m_Body->GetVelocity().x, 1) << "the user's velocity";
    EXPECT_EQ(m_Body->GetBody()->GetGravityScale(), 0);
    m_Body->SetVelocity(Vector2f(2, 0));
    EXPECT_FLOAT_EQ(m_Body->GetBody()->GetLinearVelocity().x, 75) << "the move is not changed";
    Step();
    EXPECT_NEAR(m_Body->GetPosition().x, 1.5f, 1e-4f);
    EXPECT_NEAR(m_Body->GetPosition().y, 0, 1e-4f) << "no gravity during the move";
    EXPECT_NEAR(TransformOf(*m_Object).GetPosition().y, -9.81f * 0.02f, 1e-4f)
        << "shown where gravity would have taken it as well: g dt / m";
    EXPECT_FLOAT_EQ(m_Body->GetBody()->GetLinearVelocity().x, 2) << "the velocity set during the move";
    EXPECT_EQ(m_Body->GetBody()->GetGravityScale(), 1);
    EXPECT_FLOAT_EQ(m_Body->GetBody()->GetLinearDamping(), 0.5f);
}

// MoveRotation turns the shorter way round, for one step.
TEST_F(Rigidbody2DMotionTest, MoveRotationTurnsTheShorterWay)
{
    m_Body->SetRotation(10);
    m_Body->SetAngularVelocity(90);
    m_Body->MoveRotation(350);
    EXPECT_NEAR(m_Body->GetBody()->GetAngularVelocity(), -20 * 0.017453292f / 0.02f, 1e-3f);
    EXPECT_NEAR(m_Body->GetAngularVelocity(), 90, 1e-3f) << "the user's angular velocity";
    Step();
    EXPECT_NEAR(m_Body->GetRotation(), -10, 1e-2f);
    EXPECT_NEAR(m_Body->GetBody()->GetAngularVelocity(), 90 * 0.017453292f, 1e-4f);
}

// Forces act for one step (F / m dt), impulses at once (J / m); at a point off the centre they
// turn the body too; relative forces turn with the body; torques are Box2D's units.
TEST_F(Rigidbody2DMotionTest, ForcesAndImpulsesFollowTheirClosedForms)
{
    const float inertia = m_Body->GetBody()->GetInertia(); // 1/6 for a unit box of mass 1
    EXPECT_NEAR(inertia, 1.0f / 6, 1e-4f);
    m_Body->AddForce(Vector2f(50, 0));
    Step();
    EXPECT_NEAR(m_Body->GetVelocity().x, 50 * 0.02f, 1e-4f);
    m_Body->SetVelocity(Vector2f(0, 0));
    m_Body->AddForce(Vector2f(0, 3), Rigidbody2D::kImpulse);
    EXPECT_NEAR(m_Body->GetVelocity().y, 3, 1e-5f);
    m_Body->SetVelocity(Vector2f(0, 0));
    const Vector2f center = m_Body->GetPosition();
    m_Body->AddForceAtPosition(Vector2f(0, 1), center + Vector2f(0.5f, 0), Rigidbody2D::kImpulse);
    EXPECT_NEAR(m_Body->GetBody()->GetAngularVelocity(), 0.5f / inertia, 1e-3f) << "r x J / I";
    m_Body->SetAngularVelocity(0);
    m_Body->AddTorque(2, Rigidbody2D::kImpulse);
    EXPECT_NEAR(m_Body->GetBody()->GetAngularVelocity(), 2 / inertia, 1e-3f);

    m_Body->SetAngularVelocity(0);
    m_Body->SetVelocity(Vector2f(0, 0));
    m_Body->SetRotation(90);
    m_Body->AddRelativeForce(Vector2f(1, 0), Rigidbody2D::kImpulse);
    EXPECT_NEAR(m_Body->GetVelocity().x, 0, 1e-5f);
    EXPECT_NEAR(m_Body->GetVelocity().y, 1, 1e-5f) << "body x points along world y";
}

TEST_F(Rigidbody2DMotionTest, KinematicAndStaticChangesStopTheBody)
{
    m_Body->SetVelocity(Vector2f(3, 4));
    m_Body->SetIsKinematic(true);
    EXPECT_EQ(m_Body->GetBody()->GetType(), b2_kinematicBody);
    EXPECT_FLOAT_EQ(m_Body->GetVelocity().x, 0);
    m_Body->AddForce(Vector2f(10, 0), Rigidbody2D::kImpulse);
    EXPECT_FLOAT_EQ(m_Body->GetVelocity().x, 0) << "forces move dynamic bodies only";
    m_Body->SetIsKinematic(false);
    EXPECT_EQ(m_Body->GetBody()->GetType(), b2_dynamicBody);
    EXPECT_FLOAT_EQ(m_Body->GetBody()->GetMass(), 1) << "the mass rule applies again";
}

// Sleep modes: never sleeping wakes the body and keeps it awake; starting asleep does not put an
// awake body to sleep; Sleep and WakeUp act at once.
TEST_F(Rigidbody2DMotionTest, SleepModesAndSleepCalls)
{
    m_Body->Sleep();
    EXPECT_TRUE(m_Body->IsSleeping());
    m_Body->WakeUp();
    EXPECT_FALSE(m_Body->IsSleeping());
    m_Body->SetSleepingMode(Rigidbody2D::kStartAsleep);
    EXPECT_FALSE(m_Body->IsSleeping());
    m_Body->SetSleepingMode(Rigidbody2D::kNeverSleep);
    Step(100);
    EXPECT_FALSE(m_Body->IsSleeping()) << "a body at rest that may not sleep";
    m_Body->SetSleepingMode(Rigidbody2D::kStartAwake);
    Step(100);
    EXPECT_TRUE(m_Body->IsSleeping()) << "at rest for more than half a second";

    Kavri::GameObject& late = Make("Late", Vector3f(5, 0, 0));
    Rigidbody2D& asleep = AddBody(late);
    asleep.SetSleepingMode(Rigidbody2D::kStartAsleep);
    late.Deactivate(kDeactivateNormal);
    late.Activate();
    EXPECT_TRUE(asleep.IsSleeping()) << "a new body of a body starting asleep";
}

// The user moving a body's Transform teleports the body; a kinematic child follows its parent
// while the parent is written back; a dynamic awake child keeps its own pose.
TEST_F(Rigidbody2DMotionTest, BodiesFollowTransformsTheUserMoves)
{
    TransformOf(*m_Object).SetPosition(Vector3f(3, 4, 0));
    EXPECT_FLOAT_EQ(m_Body->GetPosition().x, 3);
    EXPECT_FLOAT_EQ(m_Body->GetPosition().y, 4);
    TransformOf(*m_Object).SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
    EXPECT_NEAR(m_Body->GetBody()->GetAngle(), 0.5f, 1e-5f);

    Kavri::GameObject& parent = Make("Parent", Vector3f(0, 10, 0));
    AddBody(parent);
    Kavri::GameObject& kinematic = Make("Kinematic", Vector3f(1, 10, 0), &parent);
    AddBody(kinematic).SetIsKinematic(true);
    Kavri::GameObject& dynamic = Make("Dynamic", Vector3f(-1, 10, 0), &parent);
    AddBody(dynamic).SetGravityScale(0);
    Step(10);
    const float fallen = TransformOf(parent).GetPosition().y;
    EXPECT_LT(fallen, 10);
    EXPECT_NEAR(kinematic.QueryComponent<Rigidbody2D>()->GetPosition().y, fallen, 1e-4f);
    EXPECT_FLOAT_EQ(dynamic.QueryComponent<Rigidbody2D>()->GetPosition().y, 10);
}

// A constant force adds its world force, its relative force (turned with the body) and its torque
// (degree units, times pi/180) in every fixed step while enabled on an active object; without a
// body it does nothing.
TEST_F(Rigidbody2DMotionTest, ConstantForcesActInEveryFixedStepWhileEnabled)
{
    ConstantForce2D& constant = Add<ConstantForce2D>(*m_Object);
    constant.SetForce(Vector2f(10, 0));
    constant.SetRelativeForce(Vector2f(0, 5));
    m_Body->SetRotation(90);
    const auto fixedSteps = [](int steps) {
        for (int step = 0; step < steps; ++step)
        {
            GetFixedBehaviourManager().Update();
            Step();
        }
    };
    fixedSteps(3);
    EXPECT_NEAR(m_Body->GetVelocity().x, (10 - 5) * 0.02f * 3, 1e-4f) << "relative y is world -x";
    EXPECT_NEAR(m_Body->GetVelocity().y, 0, 1e-4f);
    constant.SetForce(Vector2f(0, 0));
    constant.SetRelativeForce(Vector2f(0, 0));
    constant.SetTorque(90);
    m_Body->SetAngularDrag(0);
    fixedSteps(3);
    EXPECT_NEAR(m_Body->GetBody()->GetAngularVelocity(), 1.5707964f / m_Body->GetBody()->GetInertia() * 0.02f * 3,
                1e-3f);

    m_Body->SetVelocity(Vector2f(0, 0));
    constant.SetEnabled(false);
    GetFixedBehaviourManager().Update();
    Step();
    EXPECT_FLOAT_EQ(m_Body->GetVelocity().x, 0) << "disabled";
    constant.SetEnabled(true);
    m_Object->Deactivate(kDeactivateNormal);
    GetFixedBehaviourManager().Update();
    m_Object->Activate();
    EXPECT_FLOAT_EQ(m_Body->GetVelocity().x, 0) << "inactive";

    Kavri::GameObject& bodiless = Make("Bodiless", Vector3f(0, 0, 0));
    Scoped<ConstantForce2D> alone;
    alone->SetForce(Vector2f(NAN, 1));
    alone->FixedUpdate(); // no game object, no body: nothing
    EXPECT_TRUE(std::isnan(alone->GetForce().x)) << "the setter stores what it is given";
    alone->SetTorque(INFINITY);
    alone->CheckConsistency();
    EXPECT_EQ(alone->GetForce().x, 0);
    EXPECT_EQ(alone->GetForce().y, 0);
    EXPECT_EQ(alone->GetTorque(), 0);
    (void)bodiless;
}

// Non-finite positions, velocities and forces are refused with a message; zero and negative
// masses are raised to the lowest mass; a body at a non-finite Transform gets no Box2D body.
TEST_F(Rigidbody2DMotionTest, HostileValuesAreRefusedWithAMessage)
{
    {
        LogCapture log;
        m_Body->SetPosition(Vector2f(NAN, 0));
        m_Body->SetVelocity(Vector2f(0, INFINITY));
        m_Body->AddForce(Vector2f(NAN, NAN));
        m_Body->AddTorque(INFINITY);
        m_Body->MovePosition(Vector2f(INFINITY, 0));
        m_Body->MoveRotation(NAN);
        m_Body->SetRotation(NAN);
        m_Body->SetAngularVelocity(NAN);
        EXPECT_EQ(log.Count("must be finite"), 8);
    }
    Step();
    EXPECT_TRUE(std::isfinite(TransformOf(*m_Object).GetPosition().x));
    for (const float mass : {0.0f, -5.0f, NAN})
    {
        m_Body->SetMass(mass);
        EXPECT_FLOAT_EQ(m_Body->GetMass(), 0.0001f);
        EXPECT_FLOAT_EQ(m_Body->GetBody()->GetMass(), 0.0001f);
    }
    m_Body->SetPosition(Vector2f(1e30f, -1e30f));
    EXPECT_FLOAT_EQ(m_Body->GetPosition().x, 1000000) << "kept within the world's range";

    Kavri::GameObject& lost = Make("Lost", Vector3f(NAN, 0, 0));
    LogCapture log;
    Rigidbody2D& body = AddBody(lost);
    EXPECT_EQ(body.GetBody(), nullptr);
    EXPECT_TRUE(log.Contains("must be finite"));
    Step();
}

// Points, vectors and point velocities between world and body space, against a body at (2, 3)
// turned a quarter turn (body x along world y) and spinning at 1 radian a second.
TEST_F(Rigidbody2DMotionTest, PointsAndVectorsMapBetweenWorldAndBody)
{
    m_Body->SetPosition(Vector2f(2, 3));
    m_Body->SetRotation(90);
    m_Body->SetAngularVelocity(57.29578f);
    const struct Case
    {
        const char* what;
        Vector2f (Rigidbody2D::*map)(const Vector2f&) const;
        Vector2f given, expected;
    } cases[] = {
        {"world point to body", &Rigidbody2D::GetPoint, {2, 4}, {1, 0}},
        {"body point to world", &Rigidbody2D::GetRelativePoint, {1, 0}, {2, 4}},
        {"world vector to body", &Rigidbody2D::GetVector, {0, 1}, {1, 0}},
        {"body vector to world", &Rigidbody2D::GetRelativeVector, {1, 0}, {0, 1}},
        {"velocity of a world point", &Rigidbody2D::GetPointVelocity, {2, 4}, {-1, 0}},
        {"velocity of a body point", &Rigidbody2D::GetRelativePointVelocity, {1, 0}, {-1, 0}},
    };
    Scoped<Rigidbody2D> bodiless;
    for (const Case& c : cases)
    {
        const Vector2f mapped = ((*m_Body).*c.map)(c.given);
        EXPECT_NEAR(mapped.x, c.expected.x, 1e-4f) << c.what;
        EXPECT_NEAR(mapped.y, c.expected.y, 1e-4f) << c.what;
        EXPECT_EQ(((*bodiless).*c.map)(c.given), Vector2f(0, 0)) << c.what << " without a body";
    }
    EXPECT_TRUE(bodiless->IsAwake());
    EXPECT_FALSE(bodiless->IsSleeping());
    EXPECT_FALSE(bodiless->IsSimulated());
}

// The centre of mass and inertia overrides need a body, and survive mass changes; a body taken
// out of the simulation stays where it is.
TEST_F(Rigidbody2DMotionTest, MassOverridesAndSimulation)
{
    Scoped<Rigidbody2D> bodiless;
    bodiless->SetCenterOfMass(Vector2f(1, 1));
    bodiless->SetInertia(5);
    EXPECT_EQ(bodiless->GetCenterOfMass(), Vector2f(0, 0));
    EXPECT_EQ(bodiless->GetInertia(), 0);

    m_Body->SetCenterOfMass(Vector2f(0.25f, 0));
    m_Body->SetInertia(3);
    m_Body->SetMass(2);
    EXPECT_FLOAT_EQ(m_Body->GetCenterOfMass().x, 0.25f);
    EXPECT_FLOAT_EQ(m_Body->GetWorldCenterOfMass().x, 0.25f);
    EXPECT_FLOAT_EQ(m_Body->GetInertia(), 3);
    EXPECT_NEAR(m_Body->GetBody()->GetInertia(), 3 + 2 * 0.25f * 0.25f, 1e-5f) << "Box2D's is about the origin";

    m_Body->SetGravityScale(1);
    m_Body->SetSimulated(false);
    EXPECT_FALSE(m_Body->IsSimulated());
    Step(10);
    EXPECT_FLOAT_EQ(TransformOf(*m_Object).GetPosition().y, 0);
    m_Body->SetSimulated(true);
    Step(10);
    EXPECT_LT(TransformOf(*m_Object).GetPosition().y, 0);
}

namespace
{
double StillClock() { return 0.0; }

// The root motion an animator hands over through "OnAnimatorMoveBuiltin", sent as the animator
// sends it, in frames of 1/50 s: (0.1, 0.2) over a frame is a velocity of (5, 10).
class Rigidbody2DRootMotionTest : public Rigidbody2DMotionTest
{
protected:
    void SetUp() override
    {
        Rigidbody2DMotionTest::SetUp();
        m_Time->SetClock(&StillClock);
        m_Time->ResetTime(true);
        m_Time->SetCaptureFramerate(50);
        m_Time->Update();
        m_Time->Update();
    }
    AnimatorMoveData Send(float gravityWeight, uint8_t handled = 0)
    {
        AnimatorMoveData move;
        move.deltaPosition = Vector3f(0.1f, 0.2f, 0);
        move.rotation = AxisAngleToQuaternion(Vector3f(0, 0, 1), 30.0f * 0.017453292f); // 30 degrees about z
        move.gravityWeight = gravityWeight;
        move.handled = handled;
        MessageData data;
        data.SetRecord(&move, kAnimatorMoveMessageParameter);
        m_Object->SendMessageAny(kAnimatorMoveBuiltin, data);
        return move;
    }
};
} // namespace

TEST_F(Rigidbody2DRootMotionTest, AKinematicBodyIsPlacedAtOnce)
{
    m_Body->SetIsKinematic(true);
    m_Body->SetPosition(Vector2f(0, 5));
    EXPECT_EQ(1, Send(0).handled);
    EXPECT_NEAR(m_Body->GetPosition().x, 0.1f, 1e-5f);
    EXPECT_NEAR(m_Body->GetPosition().y, 5.2f, 1e-5f);
    EXPECT_NEAR(m_Body->GetRotation(), 30.0f, 1e-3f);
    // Motion another component took is left alone.
    Send(0, 1);
    EXPECT_NEAR(m_Body->GetPosition().y, 5.2f, 1e-5f);
}

TEST_F(Rigidbody2DRootMotionTest, ADynamicBodyMovesByVelocityWithTheGravityWeightsShareOfItsFall)
{
    struct Case
    {
        const char* what;
        float weight;
        float velocityY; // after one step under gravity 9.81 down
    };
    const Case cases[] = {
        {"weight 0: the animation's vertical motion, gravity cancelled", 0, 10},
        {"weight 1: the body's own vertical speed (0), then the fall", 1, -9.81f * 0.02f},
        {"weight 0.5: half of each, half of gravity", 0.5f, 5 - 0.5f * 9.81f * 0.02f},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh body each time, apart from the others.
        m_Object = &Make("Body", Vector3f(x += 10, 0, 0));
        m_Body = &AddBody(*m_Object);
        Add<BoxCollider2D>(*m_Object);
        EXPECT_EQ(1, Send(c.weight).handled);
        EXPECT_NEAR(m_Body->GetVelocity().x, 5, 1e-4f);
        Step();
        EXPECT_NEAR(m_Body->GetVelocity().x, 5, 1e-3f);
        EXPECT_NEAR(m_Body->GetVelocity().y, c.velocityY, 1e-3f);
        EXPECT_NEAR(m_Body->GetRotation(), 30.0f, 1e-2f) << "turned to the rotation in the step";
    }
}
