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

TEST(LegacyAnimationBindings, CurvesDriveScriptFieldsAndMaterialOverrides)
{
    // At 0.25: speed 2, lit true (the eased curve is at 0.156, past 0.001), gain 1.5, the field
    // that is not serialized untouched, offset 0.75; at the end: 8, true, 3, 0, 0. Each sample tells
    // the script once. (x of the renderer's "_Offsets" override: 1 - time; the enabled curve
    // eases from 1 to 0, so the script is disabled only at the end.)
    EXPECT_EQ("2 True 1.5 0 0.75 1 True | 8 True 3 0 0 2 False | ",
              RunManaged("KavriBindingTests.LegacyAnimationTests::ScriptFieldAndMaterialOverrideCurves"));
}
