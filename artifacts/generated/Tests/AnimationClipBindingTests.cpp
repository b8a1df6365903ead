// The clip calls through managed test methods: curve edits of legacy and other clips with their
// logged refusals, the length they give, and the plain settings.
#include <gtest/gtest.h>
#include <string>
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(AnimationClipBindings, CurvesOfLegacyClipsSetTheLengthAndRefusalsAreLogged)
{
    KavriTestSupport::LogCapture log;
    // A new clip is not legacy and empty (range 0..1); its curve edit is refused. Then the curves
    // reach 2 and 3; removing the light's leaves 2; clearing leaves the empty range.
    EXPECT_EQ("False 1 60 | 1 | 3 2 1 | 24 Loop False (null)",
              RunManaged("KavriBindingTests.AnimationClipTests::ClipCurvesSetLengthAndSettings"));
    EXPECT_EQ(log.Count("Can't use AnimationClip::SetCurve at Runtime on non Legacy AnimationClips"), 1);
    EXPECT_TRUE(log.Contains("Can't assign curve because the type does not inherit from Component."));
}

TEST(AnimationClipBindings, HumanMotionFollowsTheAnimatorCurves)
{
    EXPECT_EQ("False True False",
              RunManaged("KavriBindingTests.AnimationClipTests::HumanMotionFollowsTheAnimatorCurves"));
}
