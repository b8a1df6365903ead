// The UI canvas as scripts build it: UIVertex quads into canvas renderers and what the canvas
// batches of them, the canvas's settings and their limits, nesting and groups, hit tests and
// pixel snapping against rectangles the scripts work out from anchors and sizes, and the frame's
// call of Canvas.willRenderCanvases.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunCanvasTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.CanvasTests::") + method).c_str());
}
} // namespace

TEST(UIBindings, ScriptsBuildQuadsIntoCanvasRenderers)
{
    // Before the first update no depths; then 12 vertices in one sub-mesh (one material), the
    // second renderer's single quad taken from its array of 4 although 99 were asked for. As a
    // mask the first draws its quads twice, opening and closing with its stencil copies: 20
    // vertices in three sub-meshes. Clearing leaves nothing to draw.
    EXPECT_EQ("-1 -1|12001 0 1 1|0.5 0.25 1 0.5 True|True 20003|0 True 1", RunCanvasTest("QuadsIntoRenderers"));
}

TEST(UIBindings, VertexCountsBeyondTheListAreRefused)
{
    // The refused list leaves the renderer without vertices (nothing drawn); two vertices of the
    // array are taken but make no quad; a whole quad draws, and a null list takes it away again
    // (without an error) while the renderer keeps its place.
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("0 2001 4001 0 0", RunCanvasTest("RefusedVertexCounts"));
    EXPECT_EQ(2, log.Count("vertices asked for, but the list holds")) << log.Text();
}

TEST(UIBindings, CanvasSettingsKeepTheirLimitsAndNestedCanvasesUseTheRoot)
{
    // The nested canvas writes the root's scale factor; overriding sorting puts it into the list
    // before the root, whose sorting order 7 is greater.
    EXPECT_EQ("0.0001 10000 2 0.0001 7 0 True ScreenSpaceOverlay|False 3 3 True True False|0.5 False True True",
              RunCanvasTest("Settings"));
}

TEST(UIBindings, HitTestsFollowTheEvenOddRuleWithEdgesInside)
{
    EXPECT_EQ("11110000 True 10", RunCanvasTest("HitTests"));
}

TEST(UIBindings, PixelSnappingLandsOnWholeScreenPixels)
{
    EXPECT_EQ("True True 10 8 10.3 10.4 0", RunCanvasTest("PixelSnapping"));
}

TEST(UIBindings, TheFrameRaisesWillRenderCanvases) { EXPECT_EQ("2", RunCanvasTest("WillRenderCanvases")); }
