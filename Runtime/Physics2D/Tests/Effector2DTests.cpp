// 2D effectors in small scenes: the area effector's push (once per touching shape, masked by
// layer), the point effector's pull in its three fall-off modes, the surface effector's conveyor
// speed, the platform letting a body through from below and holding it from above, a collider
// used by an effector without one, settings that restart the platform's contacts, the collider as
// a force's target turning a body, drag on a kinematic body and the platform's frictionless sides.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EffectorContacts.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

using namespace Physics2DTests;

namespace
{
constexpr float kEffectorStep = 0.02f;

class Effector2DTest : public Physics2DModuleFixture
{
protected:
    // A static box collider used by an effector (a trigger unless solid).
    Kavri::GameObject& MakeEffectorArea(const char* name, const Vector3f& position, const Vector2f& size,
                                        bool trigger = true)
    {
        Kavri::GameObject& object = Make(name, position);
        BoxCollider2D& box = Add<BoxCollider2D>(object);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        box.SetUsedByEffector(true);
        return object;
    }
    // A dynamic unit box of mass 1, floating without gravity unless asked.
    Kavri::GameObject& MakeBody(const char* name, const Vector3f& position, float gravityScale = 0)
    {
        Kavri::GameObject& object = Make(name, position);
        AddBody(object).SetGravityScale(gravityScale);
        Add<BoxCollider2D>(object);
        return object;
    }
    static Vector2f VelocityOf(Kavri::GameObject& object)
    {
        return object.QueryComponent<Rigidbody2D>()->GetVelocity();
    }
};
} // namespace

// The area effector pushes at each step after the contact began (the first step finds it): a
// body of mass 1 gains force x step time a step, twice as much through two shapes, nothing on a
// layer outside the mask or while the effector is disabled.
TEST_F(Effector2DTest, AreaEffectorPushesOncePerTouchingShape)
{
    Kavri::GameObject& area = MakeEffectorArea("Area", Vector3f(0, 0, 0), Vector2f(20, 20));
    AreaEffector2D& effector = Add<AreaEffector2D>(area);
    effector.SetForceDirection(90);
    effector.SetForceMagnitude(5);
    EXPECT_TRUE(effector.GetDesignedForTrigger());
    EXPECT_FALSE(effector.GetDesignedForNonTrigger());
    Kavri::GameObject& one = MakeBody("One", Vector3f(-5, 0, 0));
    Kavri::GameObject& two = MakeBody("Two", Vector3f(0, 0, 0));
    Add<CircleCollider2D>(two).SetRadius(0.25f);
    Kavri::GameObject& masked = MakeBody("Masked", Vector3f(5, 0, 0));
    masked.SetLayer(3);
    effector.SetColliderMask(~(1 << 3));

    Step(11);
    const float pushed = 5 * 10 * kEffectorStep;
    EXPECT_NEAR(VelocityOf(one).x, 0, 1e-4f);
    EXPECT_NEAR(VelocityOf(one).y, pushed, 1e-3f);
    EXPECT_NEAR(VelocityOf(two).y, 2 * pushed, 1e-3f) << "two shapes, two pushes";
    EXPECT_EQ(VelocityOf(masked).y, 0) << "its layer is masked out";
    EXPECT_EQ(effector.GetContacts().size(), 3u);

    effector.SetEnabled(false);
    const float before = VelocityOf(one).y;
    Step(5);
    EXPECT_NEAR(VelocityOf(one).y, before, 1e-4f) << "a disabled effector pushes nothing";
    effector.SetEnabled(true);

    // Drag: the velocity shrinks by 1 / (drag x step + 1) each step, beside the push.
    effector.SetForceMagnitude(0);
    effector.SetDrag(10);
    const float start = VelocityOf(one).y;
    Step(3);
    EXPECT_NEAR(VelocityOf(one).y, start * std::pow(1 / (10 * kEffectorStep + 1), 3), 1e-3f);
}

// The point effector pulls towards its collider's position (a static effector) with the magnitude
// as it is, divided by the scaled distance, or by its square; within a scaled distance of 1 the
// full magnitude.
TEST_F(Effector2DTest, PointEffectorFallsOffWithItsMode)
{
    const struct Case
    {
        PointEffector2D::ForceMode mode;
        float distance;
        float pull; // the force's size at the distance
    } cases[] = {
        {PointEffector2D::kPointForceConstant, 3, 10},
        {PointEffector2D::kPointForceInverseLinear, 3, 10.0f / 3},
        {PointEffector2D::kPointForceInverseSquared, 3, 10.0f / 9},
        {PointEffector2D::kPointForceInverseSquared, 0.5f, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        SCOPED_TRACE(c.distance);
        Kavri::GameObject& well = Make("Well", Vector3f(10, 10, 0));
        Add<CircleCollider2D>(well).SetRadius(6);
        well.QueryComponent<CircleCollider2D>()->SetIsTrigger(true);
        well.QueryComponent<CircleCollider2D>()->SetUsedByEffector(true);
        PointEffector2D& effector = Add<PointEffector2D>(well);
        effector.SetForceMode(c.mode);
        Kavri::GameObject& body = MakeBody("Body", Vector3f(10 + c.distance, 10, 0));
        Step(2);
        EXPECT_NEAR(VelocityOf(body).x, -c.pull * kEffectorStep, 1e-4f) << "pulled towards the well";
        EXPECT_NEAR(VelocityOf(body).y, 0, 1e-5f);
        DestroyObjectHighLevel(&body);
        DestroyObjectHighLevel(&well);
        m_Objects.clear();
    }
}

// A surface effector sets a body's velocity to its speed along the surface before each step;
// the step's friction then takes mu x g x step time from it.
TEST_F(Effector2DTest, SurfaceEffectorCarriesBodiesAtItsSpeed)
{
    Kavri::GameObject& belt = MakeEffectorArea("Belt", Vector3f(0, 0, 0), Vector2f(40, 1), false);
    SurfaceEffector2D& effector = Add<SurfaceEffector2D>(belt);
    effector.SetSpeed(2);
    Kavri::GameObject& crate = MakeBody("Crate", Vector3f(0, 1.02f, 0), 1);
    Step(40);
    EXPECT_NEAR(VelocityOf(crate).x, 2 - 0.4f * 9.81f * kEffectorStep, 0.02f);
    EXPECT_GT(TransformOf(crate).GetPosition().x, 1);
    effector.SetSpeed(-3);
    Step(5);
    EXPECT_NEAR(VelocityOf(crate).x, -3 + 0.4f * 9.81f * kEffectorStep, 0.02f);
}

// A one-way platform lets a body thrown up from below through, then holds it when it falls back;
// its settings restart its contacts. A collider used by an effector with none on its game object
// stops nothing.
TEST_F(Effector2DTest, PlatformLetsBodiesThroughFromBelowAndHoldsThemAbove)
{
    Kavri::GameObject& platform = MakeEffectorArea("Platform", Vector3f(0, 0, 0), Vector2f(6, 0.2f), false);
    PlatformEffector2D& effector = Add<PlatformEffector2D>(platform);
    Kavri::GameObject& jumper = MakeBody("Jumper", Vector3f(0, -2, 0), 1);
    jumper.QueryComponent<Rigidbody2D>()->SetVelocity(Vector2f(0, 10));
    float highest = -2;
    for (int step = 0; step < 150; ++step)
    {
        Step();
        highest = std::max(highest, TransformOf(jumper).GetPosition().y);
    }
    EXPECT_NEAR(highest, -2 + 100 / (2 * 9.81f), 0.2f) << "it flew through";
    EXPECT_NEAR(TransformOf(jumper).GetPosition().y, 0.1f + 0.5f + 0.02f - 0.005f, 0.01f) << "resting on top";
    EXPECT_EQ(effector.GetContacts().size(), 1u);

    effector.SetSideFriction(true);
    EXPECT_TRUE(effector.GetContacts().empty()) << "the settings destroyed the platform's contacts";
    Step(2);
    EXPECT_EQ(effector.GetContacts().size(), 1u) << "and the next step began them again";
    EXPECT_NEAR(TransformOf(jumper).GetPosition().y, 0.1f + 0.5f + 0.02f - 0.005f, 0.01f);

    // Without its effector the platform stops nothing.
    DestroyObjectHighLevel(&effector);
    platform.QueryComponent<BoxCollider2D>()->RefilterFixtures();
    Step(20);
    EXPECT_LT(TransformOf(jumper).GetPosition().y, 0);
}

// Effectors of a world that goes forget their records; the manager only runs those with records.
TEST_F(Effector2DTest, RecordsNeverOutliveTheirWorld)
{
    Kavri::GameObject& area = MakeEffectorArea("Area", Vector3f(0, 0, 0), Vector2f(4, 4));
    AreaEffector2D& effector = Add<AreaEffector2D>(area);
    MakeBody("Body", Vector3f(0, 0, 0));
    Step();
    ASSERT_EQ(effector.GetContacts().size(), 1u);
    EXPECT_NE(std::find(Physics2D::GetEffectors().begin(), Physics2D::GetEffectors().end(), &effector),
              Physics2D::GetEffectors().end());
    DestroyPhysics2DWorld();
    EXPECT_TRUE(effector.GetContacts().empty());
    CreatePhysics2DWorld();
    Step();
}

// With the collider as target each touching shape is pushed at its box's centre, which turns a
// body whose shapes sit unevenly about its centre of mass; with the body as target it never
// turns. Drag slows a kinematic body the force leaves alone.
TEST_F(Effector2DTest, AreaTargetsTurnBodiesAndDragSlowsKinematicOnes)
{
    for (const int target : {int(Effector2D::kEffectorTargetRigidbody), int(Effector2D::kEffectorTargetCollider)})
    {
        SCOPED_TRACE(target);
        Kavri::GameObject& area = MakeEffectorArea("Area", Vector3f(0, 0, 0), Vector2f(20, 20));
        AreaEffector2D& effector = Add<AreaEffector2D>(area);
        effector.SetForceDirection(90);
        effector.SetForceMagnitude(5);
        effector.SetForceTarget(target);
        // A unit box one unit right of the body's origin and a circle of radius 0.5 one unit left.
        Kavri::GameObject& dumbbell = Make("Dumbbell", Vector3f(0, 0, 0));
        AddBody(dumbbell).SetGravityScale(0);
        Add<BoxCollider2D>(dumbbell).SetOffset(Vector2f(1, 0));
        Add<CircleCollider2D>(dumbbell).SetOffset(Vector2f(-1, 0));
        Step(2);
        const b2Body& body = *dumbbell.QueryComponent<Rigidbody2D>()->GetBody();
        const float centre = body.GetWorldCenter().x;
        const float inertiaAboutCentre = body.GetInertia() - body.GetMass() * body.GetLocalCenter().LengthSquared();
        // One push of each shape: torque (1 - c) x 5 + (-1 - c) x 5.
        const float torque = target == Effector2D::kEffectorTargetCollider ? -2 * centre * 5 : 0;
        EXPECT_GT(std::fabs(centre), 0.05f) << "the shapes' masses differ";
        EXPECT_NEAR(body.GetAngularVelocity(), torque / inertiaAboutCentre * kEffectorStep, 1e-4f);
        DestroyObjectHighLevel(&dumbbell);
        DestroyObjectHighLevel(&area);
        m_Objects.clear();
    }

    // A kinematic body meets only a dynamic effector's shape.
    Kavri::GameObject& carrier = MakeEffectorArea("Carrier", Vector3f(0, 0, 0), Vector2f(20, 20));
    AddBody(carrier).SetGravityScale(0);
    AreaEffector2D& effector = Add<AreaEffector2D>(carrier);
    effector.SetDrag(10);
    Kavri::GameObject& sled = Make("Sled", Vector3f(3, 0, 0));
    Rigidbody2D& sledBody = AddBody(sled);
    sledBody.SetIsKinematic(true);
    Add<BoxCollider2D>(sled);
    sledBody.SetVelocity(Vector2f(2, 0));
    Step(3);
    EXPECT_NEAR(VelocityOf(sled).x, 2 * std::pow(1 / (10 * kEffectorStep + 1), 2), 1e-4f) << "two steps of drag";
    EXPECT_EQ(VelocityOf(sled).y, 0) << "no force on a kinematic body";
}

// A platform's sides lose their friction unless it is switched on: a box pressed against the side
// of a wall slides down freely, or is held by friction.
TEST_F(Effector2DTest, PlatformSidesLoseTheirFrictionUnlessKept)
{
    for (const bool sideFriction : {false, true})
    {
        SCOPED_TRACE(sideFriction);
        Kavri::GameObject& wall = MakeEffectorArea("Wall", Vector3f(0, 0, 0), Vector2f(1, 20), false);
        PlatformEffector2D& effector = Add<PlatformEffector2D>(wall);
        effector.SetOneWay(false);
        effector.SetSideFriction(sideFriction);
        Kavri::GameObject& box = MakeBody("Box", Vector3f(1.02f, 0, 0), 1);
        Rigidbody2D& body = *box.QueryComponent<Rigidbody2D>();
        const int steps = 25;
        for (int step = 0; step < steps; ++step)
        {
            body.AddForce(Vector2f(-100, 0)); // pressed against the wall, friction 0.4 x 100 > its weight
            Step();
        }
        const float fall = 0.5f * 9.81f * (steps * kEffectorStep) * (steps * kEffectorStep);
        EXPECT_NEAR(TransformOf(box).GetPosition().y, sideFriction ? 0 : -fall, sideFriction ? 0.02f : 0.1f * fall);
        DestroyObjectHighLevel(&box);
        DestroyObjectHighLevel(&wall);
        m_Objects.clear();
    }
}
