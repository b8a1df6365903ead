// The legacy Animation component's calls through a managed test method: play, sample, cross-fade,
// queue, the state values and a state whose component removed it.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(LegacyAnimationBindings, ScriptsPlayCrossFadeQueueAndReadStates)
{
    // Walk at 0.5 puts the arm at 5; the cross-fade starts Wave at weight 0 and leaves Walk
    // fading; the queued copy waits disabled; the clip sampled by itself at 0.25 puts the arm at
    // 2.5; a removed state's wrapper raises.
    EXPECT_EQ(
        "2 False | Walk True 1 1 0.5 5 | True 0 True True | Walk - Queued Clone False 2 True | False 2.5 null GetRef",
        RunManaged("KavriBindingTests.LegacyAnimationTests::PlayCrossFadeQueueAndReadStates"));
}

TEST(LegacyAnimationBindings, CurvesDriveOtherComponentsStoredFields)
{
    // At 0.25: intensity 1 and red 0.75; at the end: 4 and 0.
    EXPECT_EQ("1 0.75 | 4 0", RunManaged("KavriBindingTests.LegacyAnimationTests::FieldCurvesDriveOtherComponents"));
}
