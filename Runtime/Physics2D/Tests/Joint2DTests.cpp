// 2D joints in small scenes: each kind settling where the arithmetic puts it (a held distance, a
// rope, a spring at rest length plus mg/k, a hinge and a slider at their limits, a wheel's
// suspension), motors at their speeds, the life cycle of the Box2D joint (the ground as the
// other side, a body joined to itself, disabled and inactive sides, bodies that go, the rest
// angle kept or measured anew), the setters' clamps and the read-backs without a joint.
#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Tests/Support/LogCapture.h"

using namespace Physics2DTests;
using KavriTestSupport::LogCapture;

namespace
{
constexpr float kJointGravity = 9.81f;
constexpr float kJointPi = 3.14159265f;

class Joint2DTest : public Physics2DModuleFixture
{
protected:
    // A dynamic box of mass 1 (1 x 1 unless sized) at the position.
    Kavri::GameObject& MakeBox(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1))
    {
        Kavri::GameObject& object = Make(name, position);
        AddBody(object);
        Add<BoxCollider2D>(object).SetSize(size);
        return object;
    }
    static Vector2f PositionOf(Kavri::GameObject& object)
    {
        const Vector3f p = TransformOf(object).GetPosition();
        return Vector2f(p.x, p.y);
    }
    static Rigidbody2D& BodyOf(Kavri::GameObject& object) { return *object.QueryComponent<Rigidbody2D>(); }
};
} // namespace

// Each kind left to settle under gravity, against where the test works out it must come to rest.
TEST_F(Joint2DTest, EachKindSettlesWhereTheArithmeticPutsIt)
{
    const float springFrequency = 1, wheelFrequency = 2;
    const float springStretch = kJointGravity / ((2 * kJointPi * springFrequency) * (2 * kJointPi * springFrequency));
    const float wheelSag = kJointGravity / ((2 * kJointPi * wheelFrequency) * (2 * kJointPi * wheelFrequency));
    const float limit = 30 * kJointPi / 180;
    const struct Case
    {
        const char* what;
        Vector3f start;
        Vector2f size;
        std::function<void(Kavri::GameObject&)> join;
        Vector2f rest;
    } cases[] = {
        {"a distance joint holds its distance from a world point", Vector3f(0, -3, 0), Vector2f(1, 1),
         [](Kavri::GameObject& box) { Add<DistanceJoint2D>(box).SetDistance(2); }, Vector2f(0, -2)},
        {"a rope lets the body fall until it is taut", Vector3f(0, -1, 0), Vector2f(1, 1),
         [](Kavri::GameObject& box) {
             DistanceJoint2D& rope = Add<DistanceJoint2D>(box);
             rope.SetDistance(2);
             rope.SetMaxDistanceOnly(true);
         },
         Vector2f(0, -2)},
        {"a spring rests at its length plus mg/k", Vector3f(0, -2, 0), Vector2f(1, 1),
         [&](Kavri::GameObject& box) {
             SpringJoint2D& spring = Add<SpringJoint2D>(box);
             spring.SetDistance(2);
             spring.SetFrequency(springFrequency);
             spring.SetDampingRatio(1);
         },
         Vector2f(0, -2 - springStretch)},
        {"a hinged bar swings down until its limit", Vector3f(1, 0, 0), Vector2f(2, 0.2f),
         [](Kavri::GameObject& bar) {
             HingeJoint2D& hinge = Add<HingeJoint2D>(bar);
             hinge.SetAnchor(Vector2f(-1, 0));
             JointAngleLimits2D limits;
             limits.m_LowerAngle = 30; // either order
             limits.m_UpperAngle = -30;
             hinge.SetLimits(limits);
         },
         Vector2f(std::cos(-limit), std::sin(-limit))},
        {"a slider falls along its axis until its translation limit", Vector3f(0, 0, 0), Vector2f(1, 1),
         [](Kavri::GameObject& box) {
             SliderJoint2D& slider = Add<SliderJoint2D>(box);
             slider.SetAngle(90);
             JointTranslationLimits2D limits;
             limits.m_LowerTranslation = 0;
             limits.m_UpperTranslation = 1.5f;
             slider.SetLimits(limits);
         },
         Vector2f(0, -1.5f)},
        {"a wheel hangs from a fixed chassis by g/k below its anchor", Vector3f(0, -1, 0), Vector2f(0.5f, 0.5f),
         [&](Kavri::GameObject& wheel) {
             Kavri::GameObject& chassis = Make("Chassis", Vector3f(0, 0, 0));
             AddBody(chassis).SetIsKinematic(true);
             WheelJoint2D& joint = Add<WheelJoint2D>(chassis);
             joint.SetAnchor(Vector2f(0, -1));
             JointSuspension2D suspension;
             suspension.m_Frequency = wheelFrequency;
             suspension.m_DampingRatio = 1;
             suspension.m_Angle = 90;
             joint.SetSuspension(suspension);
             joint.SetConnectedBody(&BodyOf(wheel));
         },
         Vector2f(0, -1 - wheelSag)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Kavri::GameObject& box = MakeBox("Box", c.start, c.size);
        c.join(box);
        Step(400);
        EXPECT_NEAR(PositionOf(box).x, c.rest.x, 0.01f);
        EXPECT_NEAR(PositionOf(box).y, c.rest.y, 0.01f);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
    }
}

// The read-backs of joints at rest: limit states, angles and translations, and the reaction of a
// held distance (the body's weight).
TEST_F(Joint2DTest, ReadBacksDescribeTheJointAtRest)
{
    Kavri::GameObject& bar = MakeBox("Bar", Vector3f(1, 0, 0), Vector2f(2, 0.2f));
    HingeJoint2D& hinge = Add<HingeJoint2D>(bar);
    hinge.SetAnchor(Vector2f(-1, 0));
    JointAngleLimits2D limits;
    limits.m_LowerAngle = -10;
    limits.m_UpperAngle = 45;
    hinge.SetLimits(limits);
    Kavri::GameObject& box = MakeBox("Box", Vector3f(5, 0, 0));
    SliderJoint2D& slider = Add<SliderJoint2D>(box);
    slider.SetConnectedAnchor(Vector2f(5, 0));
    slider.SetAngle(90);
    JointTranslationLimits2D range;
    range.m_LowerTranslation = -1;
    range.m_UpperTranslation = 0.5f;
    slider.SetLimits(range);
    Kavri::GameObject& weight = MakeBox("Weight", Vector3f(10, -2, 0));
    DistanceJoint2D& distance = Add<DistanceJoint2D>(weight);
    distance.SetConnectedAnchor(Vector2f(10, 0));
    distance.SetDistance(2);
    Step(200);

    // The bar turned clockwise: its angle against the ground grows up to the upper limit.
    EXPECT_NEAR(hinge.GetJointAngle(), 45, 0.5f);
    EXPECT_EQ(hinge.GetLimitState(), 2);
    EXPECT_FLOAT_EQ(hinge.GetReferenceAngle(), 0);
    EXPECT_NEAR(BodyOf(bar).GetRotation(), -45, 0.5f);
    EXPECT_NEAR(slider.GetJointTranslation(), 0.5f, 0.01f);
    EXPECT_EQ(slider.GetLimitState(), 2);
    const Vector2f reaction = distance.GetReactionForce(0.02f);
    EXPECT_NEAR(Magnitude(reaction), kJointGravity, 0.05f);
    EXPECT_NEAR(distance.GetReactionTorque(0.02f), 0, 1e-3f);
    for (const float tooShort : {0.0f, 0.00009f, -1.0f})
    {
        EXPECT_EQ(distance.GetReactionForce(tooShort).x, 0);
        EXPECT_EQ(distance.GetReactionForce(tooShort).y, 0);
        EXPECT_EQ(hinge.GetReactionTorque(tooShort), 0);
        EXPECT_EQ(hinge.GetMotorTorque(tooShort), 0);
        EXPECT_EQ(slider.GetMotorForce(tooShort), 0);
    }
    // Limits as wide as equal.
    limits.m_UpperAngle = limits.m_LowerAngle;
    hinge.SetLimits(limits);
    EXPECT_EQ(hinge.GetLimitState(), 3);
    hinge.SetUseLimits(false);
    EXPECT_EQ(hinge.GetLimitState(), 0);
}

// Motors drive the joints at their speeds: degrees a second for the hinge and the wheel, the
// degree factor times the speed in units a second for the slider.
TEST_F(Joint2DTest, MotorsDriveTheJointsAtTheirSpeeds)
{
    Kavri::GameObject& bar = MakeBox("Bar", Vector3f(1, 0, 0), Vector2f(2, 0.2f));
    BodyOf(bar).SetGravityScale(0);
    HingeJoint2D& hinge = Add<HingeJoint2D>(bar);
    hinge.SetAnchor(Vector2f(-1, 0));
    JointMotor2D motor;
    motor.m_MotorSpeed = 90;
    hinge.SetMotor(motor);
    EXPECT_TRUE(hinge.GetUseMotor());

    Kavri::GameObject& box = MakeBox("Box", Vector3f(5, 0, 0));
    BodyOf(box).SetGravityScale(0);
    SliderJoint2D& slider = Add<SliderJoint2D>(box);
    slider.SetConnectedAnchor(Vector2f(5, 0));
    slider.SetAngle(90);
    motor.m_MotorSpeed = 45;
    slider.SetMotor(motor);

    Kavri::GameObject& chassis = Make("Chassis", Vector3f(10, 0, 0));
    AddBody(chassis).SetIsKinematic(true);
    Kavri::GameObject& wheel = Make("Wheel", Vector3f(10, -1, 0));
    AddBody(wheel).SetGravityScale(0);
    Add<CircleCollider2D>(wheel).SetRadius(0.5f);
    WheelJoint2D& axle = Add<WheelJoint2D>(chassis);
    axle.SetAnchor(Vector2f(0, -1));
    axle.SetConnectedBody(&BodyOf(wheel));
    motor.m_MotorSpeed = 180;
    axle.SetMotor(motor);

    Step(50);
    // One second: the bar turned a quarter turn clockwise (its angle against the ground grew).
    EXPECT_NEAR(hinge.GetJointSpeed(), 90, 0.5f);
    EXPECT_NEAR(hinge.GetJointAngle(), 90, 2);
    EXPECT_NEAR(PositionOf(bar).x, 0, 0.05f);
    EXPECT_NEAR(PositionOf(bar).y, -1, 0.05f);
    EXPECT_GT(std::fabs(hinge.GetMotorTorque(0.02f)), 0);
    const float sliderSpeed = 45 * 0.01745329238474369f;
    EXPECT_NEAR(slider.GetJointSpeed(), 45, 0.5f);
    EXPECT_NEAR(slider.GetJointTranslation(), sliderSpeed, 0.05f);
    EXPECT_NEAR(PositionOf(box).y, -sliderSpeed, 0.05f);
    EXPECT_NEAR(axle.GetJointSpeed(), 180, 1);
    EXPECT_NEAR(BodyOf(wheel).GetAngularVelocity(), 180, 1);
}

// Where the joint's other side is, and when the Box2D joint exists.
TEST_F(Joint2DTest, TheJointExistsOnlyBetweenTwoLiveBodies)
{
    Kavri::GameObject& a = MakeBox("A", Vector3f(0, 0, 0));
    Kavri::GameObject& b = MakeBox("B", Vector3f(3, 0, 0));
    BodyOf(a).SetGravityScale(0);
    BodyOf(b).SetGravityScale(0);
    HingeJoint2D& hinge = Add<HingeJoint2D>(a);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), &GetPhysics2DWorld()->GetGroundBody()) << "no connected body: the ground";

    {
        LogCapture log;
        hinge.SetConnectedBody(&BodyOf(a));
        EXPECT_EQ(hinge.GetJoint(), nullptr);
        EXPECT_TRUE(log.Contains("Cannot create 2D joint on 'A' as it connects to itself."));
    }
    hinge.SetConnectedBody(PPtr<Rigidbody2D>());
    ASSERT_NE(hinge.GetJoint(), nullptr);
    hinge.SetConnectedBody(&BodyOf(b));
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(hinge.GetJoint()->GetBodyB(), BodyOf(b).GetBody());

    // Disabled: no joint; an anchor set meanwhile is used when enabled again.
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetAnchor(Vector2f(1.5f, 0));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetLocalAnchorA().x, 1.5f);

    // An inactive connected body: no joint, also after it comes back, until the next re-creation.
    b.SetSelfActive(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr) << "the body went and took the joint";
    hinge.SetCollideConnected(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    b.SetSelfActive(true);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetCollideConnected(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_TRUE(hinge.GetJoint()->GetCollideConnected());

    // Sleeping bodies are woken by a new joint.
    BodyOf(a).Sleep();
    BodyOf(b).Sleep();
    hinge.SetCollideConnected(false);
    EXPECT_TRUE(BodyOf(a).IsAwake());
    EXPECT_TRUE(BodyOf(b).IsAwake());

    // The connected body's game object destroyed: the joint goes with its body, nothing dangles.
    DestroyObjectHighLevel(&b);
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &b));
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    EXPECT_EQ(GetPhysics2DWorld()->GetWorld().GetJointCount(), 0);
    Step(2);

    // A wheel needs a connected body; without one its read-backs are 0.
    WheelJoint2D& wheel = Add<WheelJoint2D>(Make("Chassis", Vector3f(0, 5, 0)));
    EXPECT_EQ(wheel.GetJoint(), nullptr);
    EXPECT_EQ(wheel.GetJointTranslation(), 0);
    EXPECT_EQ(wheel.GetJointSpeed(), 0);
    EXPECT_EQ(wheel.GetMotorTorque(0.02f), 0);
}

// Anchors are scaled by each side's lossy world scale when the joint is made; with the ground on
// the other side the connected anchor is a world point.
TEST_F(Joint2DTest, AnchorsAreScaledByEachSidesScaleWhenMade)
{
    Kavri::GameObject& parent = Make("Parent", Vector3f(0, 0, 0));
    Kavri::GameObject& a = Make("A", Vector3f(0, 0, 0), &parent);
    TransformOf(parent).SetLocalScale(Vector3f(2, 3, 1));
    AddBody(a).SetGravityScale(0);
    Kavri::GameObject& b = MakeBox("B", Vector3f(4, 0, 0));
    TransformOf(b).SetLocalScale(Vector3f(0.5f, 4, 1));
    BodyOf(b).SetGravityScale(0);
    DistanceJoint2D& joint = Add<DistanceJoint2D>(a);
    joint.SetAnchor(Vector2f(1, 1));
    joint.SetConnectedAnchor(Vector2f(2, -1));
    ASSERT_NE(joint.GetJoint(), nullptr);
    auto* box2d = static_cast<b2DistanceJoint*>(joint.GetJoint());
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorA().x, 2);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorA().y, 3);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().x, 2) << "no connected body yet: a world point";
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().y, -1);
    joint.SetConnectedBody(&BodyOf(b));
    box2d = static_cast<b2DistanceJoint*>(joint.GetJoint());
    ASSERT_NE(box2d, nullptr);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().x, 1);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().y, -4);
    // A new scale reaches the anchors when the body's Transform is scaled from outside.
    TransformOf(b).SetLocalScale(Vector3f(3, 1, 1));
    box2d = static_cast<b2DistanceJoint*>(joint.GetJoint());
    ASSERT_NE(box2d, nullptr);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().x, 6);
    EXPECT_FLOAT_EQ(box2d->GetLocalAnchorB().y, -1);
}

// Disabling and enabling a hinge keeps the rest angle it first measured; a reset, or a new
// connected body, measures it from the bodies' angles at that moment. A slider's new axis angle
// does too.
TEST_F(Joint2DTest, RestAnglesAreKeptAcrossReCreationUntilReset)
{
    Kavri::GameObject& a = MakeBox("A", Vector3f(0, 0, 0));
    BodyOf(a).SetGravityScale(0);
    BodyOf(a).SetRotation(30);
    HingeJoint2D& hinge = Add<HingeJoint2D>(a);
    SliderJoint2D& slider = Add<SliderJoint2D>(MakeBox("S", Vector3f(5, 0, 0)));
    BodyOf(slider.GetGameObject()).SetGravityScale(0);
    EXPECT_NEAR(hinge.GetReferenceAngle(), -30, 1e-3f) << "the ground's angle less the body's";
    EXPECT_EQ(hinge.GetJointAngle(), 0);

    BodyOf(a).SetRotation(50);
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetReferenceAngle(), 0) << "read-backs without a joint";
    EXPECT_EQ(hinge.GetJointAngle(), 0);
    EXPECT_EQ(hinge.GetLimitState(), 0);
    hinge.SetEnabled(true);
    EXPECT_NEAR(hinge.GetReferenceAngle(), -30, 1e-3f);
    EXPECT_NEAR(hinge.GetJointAngle(), -20, 1e-2f) << "counted from the first rest pose";
    hinge.SetConnectedBody(PPtr<Rigidbody2D>());
    EXPECT_NEAR(hinge.GetReferenceAngle(), -50, 1e-3f) << "a new connected body measures anew";
    // The Transform turned from outside remakes the joint; in play it keeps its rest angle.
    TransformOf(a).SetRotation(EulerToQuaternion(Vector3f(0, 0, 70 * kJointPi / 180)));
    EXPECT_NEAR(hinge.GetReferenceAngle(), -50, 1e-2f);
    EXPECT_NEAR(hinge.GetJointAngle(), -20, 1e-2f);

    BodyOf(slider.GetGameObject()).SetRotation(10);
    slider.SetUseMotor(true);
    EXPECT_NEAR(slider.GetReferenceAngle(), 0, 1e-3f);
    slider.SetAngle(45);
    EXPECT_NEAR(slider.GetReferenceAngle(), -10, 1e-3f) << "a new axis measures anew";
}

// The setters' clamps and what reaches Box2D.
TEST_F(Joint2DTest, SettersClampAndReachTheLiveJoint)
{
    Kavri::GameObject& box = MakeBox("Box", Vector3f(0, 0, 0));
    DistanceJoint2D& distance = Add<DistanceJoint2D>(box);
    distance.SetDistance(0);
    EXPECT_FLOAT_EQ(distance.GetDistance(), 0.005f);
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(distance.GetJoint())->GetLength(), 0.005f);
    distance.SetDistance(3);
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(distance.GetJoint())->GetMinLength(), 3) << "held rigidly";
    b2Joint* before = distance.GetJoint();
    distance.SetMaxDistanceOnly(false);
    EXPECT_EQ(distance.GetJoint(), before) << "the same value changes nothing";
    distance.SetMaxDistanceOnly(true);
    ASSERT_NE(distance.GetJoint(), nullptr);
    EXPECT_LT(static_cast<b2DistanceJoint*>(distance.GetJoint())->GetMinLength(), 0.01f) << "a rope";
    EXPECT_FLOAT_EQ(static_cast<b2DistanceJoint*>(distance.GetJoint())->GetMaxLength(), 3);

    Kavri::GameObject& other = MakeBox("Other", Vector3f(5, 0, 0));
    HingeJoint2D& hinge = Add<HingeJoint2D>(other);
    JointAngleLimits2D limits;
    limits.m_LowerAngle = 30;
    limits.m_UpperAngle = -30;
    hinge.SetLimits(limits);
    EXPECT_EQ(hinge.GetLimits().m_LowerAngle, 30) << "stored in the order given";
    auto* revolute = static_cast<b2RevoluteJoint*>(hinge.GetJoint());
    EXPECT_NEAR(revolute->GetLowerLimit(), -30 * kJointPi / 180, 1e-5f);
    EXPECT_NEAR(revolute->GetUpperLimit(), 30 * kJointPi / 180, 1e-5f);
    JointMotor2D motor;
    motor.m_MotorSpeed = 2000000;
    motor.m_MaximumMotorForce = -5;
    hinge.SetMotor(motor);
    EXPECT_EQ(hinge.GetMotor().m_MotorSpeed, 1000000);
    EXPECT_EQ(hinge.GetMotor().m_MaximumMotorForce, 0);

    SliderJoint2D& slider = Add<SliderJoint2D>(MakeBox("Slider", Vector3f(10, 0, 0)));
    JointTranslationLimits2D range;
    range.m_LowerTranslation = 2;
    range.m_UpperTranslation = 1;
    slider.SetLimits(range);
    EXPECT_EQ(slider.GetLimits().m_LowerTranslation, 2);
    EXPECT_EQ(slider.GetLimits().m_UpperTranslation, 2);
    slider.SetMotor(motor);
    EXPECT_EQ(slider.GetMotor().m_MotorSpeed, 1000000);

    SpringJoint2D& spring = Add<SpringJoint2D>(MakeBox("Spring", Vector3f(15, 0, 0)));
    spring.SetDampingRatio(3);
    spring.SetFrequency(-1);
    EXPECT_EQ(spring.GetDampingRatio(), 1);
    EXPECT_EQ(spring.GetFrequency(), 0);
    EXPECT_EQ(static_cast<b2DistanceJoint*>(spring.GetJoint())->GetStiffness(), 0) << "frequency 0 holds rigidly";

    WheelJoint2D& wheel = Add<WheelJoint2D>(MakeBox("Wheel", Vector3f(20, 0, 0)));
    wheel.SetMotor(motor);
    EXPECT_EQ(wheel.GetMotor().m_MotorSpeed, 2000000) << "the wheel's motor is not clamped";
    LogCapture log;
    JointMotor2D broken;
    broken.m_MotorSpeed = NAN;
    wheel.SetMotor(broken);
    JointSuspension2D badSuspension;
    badSuspension.m_Frequency = INFINITY;
    wheel.SetSuspension(badSuspension);
    hinge.SetAnchor(Vector2f(NAN, 0));
    hinge.SetConnectedAnchor(Vector2f(0, INFINITY));
    EXPECT_EQ(log.Count("must be finite"), 4);
    EXPECT_EQ(wheel.GetMotor().m_MotorSpeed, 2000000);
    EXPECT_EQ(wheel.GetSuspension().m_Frequency, 2);
    EXPECT_EQ(hinge.GetAnchor().x, 0);
    Step(5);
}
