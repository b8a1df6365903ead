// Rect transforms, gizmos, light probe groups, the 128-bit hash, the global event queue and the
// camera's stereo switch, through managed test methods on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

TEST(RectTransformBindings, ScriptsLayOutRectanglesInTheirParents)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Anchors and pivot at the middle, 100 × 100; the child's transform is the rect transform.
        // Anchored across the bottom half of the 200 × 100 parent: 180 wide, 60 high, the pivot
        // at the top left. A change under the tolerance is ignored.
        {"LayoutValues", "(0.5 0.5)(0.5 0.5)(0.5 0.5)(100 100)(-50 -50 100 100) True | (0 0)(1 0.5)(-20 10)(0 1)(5 -5)"
                         "(0 -60 180 60) | (0 0) True"},
        // Pivot (0.25, 0.5) with size delta (-20, -10): corners 5/5 inside the anchors; moving
        // one corner keeps the other.
        {"OffsetsAndCorners", "(5 5)(-15 -5) (30 20)(-15 -5)(-38.75 -37.5 155 75) (30 20)(-40 -30) "
                              "(-32.5 -25)(-32.5 25)(97.5 25)(97.5 -25) (130 50)"},
        // On the right edge, 10 in and 50 wide with the pivot in the middle: the pivot lies 35
        // left of the edge, x = 100 - 35 in the parent. On the bottom edge, 5 up and 20 high.
        // Sizing with anchors 0.25..0.75 across and 0..1 up: 150 - 100 and 40 - 100.
        {"EdgesAndSizes", "(1 0.5)(1 0.5)(50 100)(-35 0) 65 (1 0)(1 0)(50 20)(-35 15) (50 -60)(-75 -20 150 40)"},
        {"DrivenValuesAndDestroyedSelf", "True 0 NullReferenceException"},
    };
    KavriTestSupport::LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.RectTransformTests::") + c.method).c_str()))
            << c.method;
    EXPECT_EQ(1, log.Count("Calling GetLocalCorners with an array that is null or has less than 4 elements."))
        << log.Text();
}

TEST(EditorAidBindings, GizmosProbeGroupsHashesAndTheEventQueue)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"GizmosDrawNothingAndKeepNothing", "(1 1 1 1) True"},
        {"LightProbeGroupHasNoPositions", "0 False"},
        {"HashTextRoundTrips",
         "01020304090a0b0cefbeaddeff000000 True True abcd0000000000000000000000000000 False False"},
        {"GlobalEventQueueIsZero", "True"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunManaged((std::string("KavriBindingTests.EditorAidAndHashTests::") + c.method).c_str()))
            << c.method;
}

TEST(CameraBindings, StereoNeedsAStereoScreenAndNoTargetTexture)
{
    // The target texture needs a device to be set on the camera.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const std::string method = "KavriBindingTests.EditorAidAndHashTests::CameraStereoFollowsTheScreenAndTarget";
    EXPECT_EQ("False False", RunManaged(method.c_str()));
    GetRenderManager().SetStereoscopic(true);
    EXPECT_EQ("True False", RunManaged(method.c_str()));
    GetRenderManager().SetStereoscopic(false);
    SetGfxDevice(nullptr);
}
