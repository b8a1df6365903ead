// The internal calls of the classes that wrap a native value (AnimationCurve, Gradient,
// RectOffset, GUIStyleState, GUIStyle), through managed test methods.
#include <gtest/gtest.h>
#include <string>
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(WrappedValueBindings, EachCallAnswersAsItsClassDefines)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // A new curve clamps; loop and ping-pong cross both ways, every other mode reads back as
        // clamp-forever.
        {"CurveWrapModesCrossIntoTheCurvesNumbering", "ClampForever/ClampForever 2/2 4/4 8/8 8/8 8/8 8/8"},
        {"CurveKeysReadBackSortedByTime", "3 (0 0)(1 10)(2 20) 20 -0.5 | 0 []"},
        // A key moved onto another's time keeps its old time; bad indices name the call.
        {"CurveKeysAddMoveAndRemove",
         "-1 2 (0 0)(1 10)(1.5 15)(2 20) | 0 3 (0 7)(1.5 15)(3 30) 30 | IndexOutOfRange:GetKey "
         "IndexOutOfRange:GetKey IndexOutOfRange:RemoveKey IndexOutOfRange:MoveKey "
         "IndexOutOfRange:RemoveKey GetRef"},
        // Looping after the keys; before them the first key's value holds.
        {"CurveEvaluatesAsTheHermiteSpline", "close 0 0.671875"},
        // Keys at 0, 2, then 1 between them: slopes 1, 0, -1; weight 1 takes the incoming 1.
        {"CurveAddKeySmoothsAndSmoothTangentsWeighs", "0 1 1 -1 1 0 -1 | 1 0.75 | SmoothTangents"},
        // Colour keys read alpha 255; evaluation clamps the time to 0..1.
        {"GradientOfNewKeysAndEvaluation", "(1 1 1 255)@0 (1 1 1 255)@1 1@0 1@1 | (0 0 1 0.600000024) (0 0 1 "
                                           "0.600000024) (1 0 0 0.200000003) (1 0 0 0.200000003)"},
        {"GradientRefusesNullAndTooManyKeys", "2 (0 1 0 255) 2"},
        {"OffsetsGrowAndShrinkRectangles", "5 9 | 8 6 105 59 | 12 14 95 41"},
        {"StyleCopies", "source 3 copy 12 4 (0 1 0 1) RectOffset (l:1 r:2 t:3 b:4) (0 0 0 1) GetRef GetRef"},
        {"StyleRecordIndicesOutsideTheStyle", "0 0 0 RectOffset (l:0 r:0 t:0 b:0)"},
        // A style's state and offset views write into the style; a null name is stored empty.
        {"StyleRecordsAndTheirViews",
         "(0 0 0 1) RectOffset (l:0 r:0 t:0 b:0) | (0.5 0.25 1 1) (0 0 0 1) RectOffset (l:7 r:0 t:0 b:0) "
         "True Größe ✓ ''"},
        {"WrappersWithoutARecordRaiseGetRef",
         "GetRef GetRef GetRef GetRef GetRef none GetRef GetRef GetRef GetRef GetRef GetRef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.WrappedValueTests::") + c.method).c_str()))
            << c.method;
}

TEST(WrappedValueBindings, RefusedGradientKeysAreLoggedWithTheirCounts)
{
    KavriTestSupport::LogCapture log;
    RunManaged("KavriBindingTests.WrappedValueTests::GradientRefusesNullAndTooManyKeys");
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input ColorKey array")) << log.Text();
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input AlphaKey array")) << log.Text();
    EXPECT_EQ(1, log.Count("Max number of color keys is 8 (given 9)")) << log.Text();
    // Once from the setter, once from SetKeys, which then leaves the colour keys as they were.
    EXPECT_EQ(2, log.Count("Max number of alpha keys is 8 (given 9)")) << log.Text();

    log.Clear();
    RunManaged("KavriBindingTests.WrappedValueTests::WrappersWithoutARecordRaiseGetRef");
    EXPECT_EQ(1, log.Count("SetKeys: Invalid input AlphaKey array")) << log.Text();
}
