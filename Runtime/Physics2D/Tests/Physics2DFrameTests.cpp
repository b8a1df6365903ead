// 2D bodies through whole frames (frames of 1/30 s, fixed steps of 0.02 s): the rendered pose
// between fixed steps, interpolated (one fixed step behind the simulation), extrapolated (at the
// frame's time) or left at the last step, checked against a body moving at constant velocity,
// whose pose at any time is known.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Physics2D/Tests/Physics2DSceneFixture.h"

using namespace Physics2DTests;

namespace
{
class Physics2DFrameTest : public Physics2DModuleFixture
{
protected:
    void SetUp() override
    {
        Physics2DModuleFixture::SetUp();
        m_Time->SetCaptureFramerate(30);
    }

    // One frame: the fixed steps due, then the rendered poses.
    void Frame()
    {
        m_Time->Update();
        while (m_Time->StepFixedTime())
            Physics2DFixedUpdateHook();
        Physics2DInterpolateHook();
    }

    // A kinematic body at x = 1 moving at 1 unit a second along x and turning at 90 degrees a
    // second.
    Rigidbody2D& MakeMover(const char* name, Rigidbody2D::Interpolation mode)
    {
        Rigidbody2D& body = AddBody(Make(name, Vector3f(1, 0, 0)));
        body.SetIsKinematic(true);
        body.SetInterpolation(mode);
        body.SetVelocity(Vector2f(1, 0));
        body.SetAngularVelocity(90);
        return body;
    }
    static float AngleDegrees(const Transform& transform)
    {
        const Quaternionf q = transform.GetRotation();
        return 2 * std::atan2(q.z, q.w) * 57.29578f;
    }
};
} // namespace

TEST_F(Physics2DFrameTest, RenderedPosesLagFollowOrLeadTheSimulationByMode)
{
    const struct Case
    {
        Rigidbody2D::Interpolation mode;
        const char* name;
        // The rendered pose is the body's at (its simulated time + the time since the last fixed
        // step + shift), or at its simulated time.
        float shift;
        bool atStep;
    } cases[] = {
        {Rigidbody2D::kInterpolate, "Interpolated", -0.02f, false},
        {Rigidbody2D::kExtrapolate, "Extrapolated", 0, false},
        {Rigidbody2D::kNoInterpolation, "Stepped", 0, true},
    };
    Rigidbody2D* bodies[3];
    for (int i = 0; i < 3; ++i)
        bodies[i] = &MakeMover(cases[i].name, cases[i].mode);
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame();
        if (frame < 3)
            continue; // the first frames set the clocks going and the previous poses
        const double time = m_Time->GetCurTime();
        const double fixedTime = m_Time->GetFixedTime();
        ASSERT_GT(time, fixedTime) << "frames fall between fixed steps";
        // The simulated time of the bodies, read from the distance they went at 1 unit a second.
        const float simulated = bodies[0]->GetPosition().x - 1;
        for (int i = 0; i < 3; ++i)
        {
            const Case& c = cases[i];
            const Transform& transform = TransformOf(bodies[i]->GetGameObject());
            const float at = c.atStep ? simulated : simulated + float(time - fixedTime) + c.shift;
            EXPECT_NEAR(transform.GetPosition().x, 1 + at, 1e-4f) << c.name << " frame " << frame;
            EXPECT_NEAR(AngleDegrees(transform), 90 * at, 1e-2f) << c.name << " frame " << frame;
            EXPECT_FLOAT_EQ(bodies[i]->GetPosition().x, 1 + simulated) << "the bodies themselves stay at the step";
        }
    }
}

// A sleeping body is neither written back nor interpolated: its Transform keeps the pose last
// written, whatever the frame's time.
TEST_F(Physics2DFrameTest, SleepingBodiesKeepTheirLastPose)
{
    Rigidbody2D& body = MakeMover("Sleeper", Rigidbody2D::kExtrapolate);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    body.Sleep();
    const float x = TransformOf(body.GetGameObject()).GetPosition().x;
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(TransformOf(body.GetGameObject()).GetPosition().x, x);
}
