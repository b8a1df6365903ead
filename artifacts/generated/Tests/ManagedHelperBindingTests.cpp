// The managed helpers of Mathf, the vectors and AnimationCurve that games expect beside the bound
// calls: damping, angle steps, gamma shaping, list extremes and the ready-made curves, each
// checked in the script against values it works out on its own.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(ManagedHelpers, MathfAndCurveHelpersMatchTheirClosedForms)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"SmoothDampFollowsTheCriticallyDampedSpring", "ok ok ok ok ok ok ok ok"},
        {"AngleHelpersTurnTheShortWay", "ok ok ok ok ok ok"},
        {"VectorSmoothDampFollowsTheSpringAlongTheWayLeft", "ok/ok ok/ok ok/ok ok ok ok ok ok 7"},
        {"GammaAndListExtremes", "ok ok ok -2 9 ok ok 0 ok"},
        {"CurveHelpersMakeTheirShapes", "2 2 2 ok/ok ok/ok ok/ok ok/ok ok ok ok ok ok ok ok ok ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.ManagedHelperTests::") + c.method).c_str()))
            << c.method;
}
