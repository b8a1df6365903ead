// The recording device's aids for render-loop traces: built-in shader values written before
// draws only when asked and only when they changed, filtering the trace by operation, the
// target size it answers and the caps scope.
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// Sets just row 0, column 3. The trace lists matrices column by column, so an x of 2 shows up as
// the thirteenth of the sixteen numbers in the expected text below.
Matrix4x4f RecordingTranslation(float x)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = x;
    return m;
}

TEST(RecordingGfxDevice, WritesChangedBuiltinValuesBeforeDrawsOnlyWhenAsked)
{
    RecordingGfxDevice device;
    // Written while recording of built-in values is off, so the trace holds the draw alone.
    device.GetBuiltinParamValues().SetVector(kShaderVecLODFade, Vector4f(0.5f, 0, 0, 0));
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(std::vector<std::string>{"DrawNullGeometry 0 3 1"}, device.TakeCalls());

    device.SetRecordBuiltinValues(true);
    // Differs from the 0.5 set earlier, so it counts as a change whatever the device noted while
    // recording was off.
    device.GetBuiltinParamValues().SetVector(kShaderVecLODFade, Vector4f(0.25f, 1, 0, 0));
    device.GetBuiltinParamValues().SetMatrix(kShaderMatView, RecordingTranslation(2));
    device.DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    device.DrawNullGeometry(kPrimitiveTriangles, 6, 1); // nothing changed in between
    // The counts 3 and 6 tell the two draws apart: both value lines come before the first draw and
    // none comes between the two.
    const std::vector<std::string> expected = {
        "BuiltinVector 58 [0.25 1 0 0]",
        "BuiltinMatrix 0 [1 0 0 0 0 1 0 0 0 0 1 0 2 0 0 1]",
        "DrawNullGeometry 0 3 1",
        "DrawNullGeometry 0 6 1",
    };
    EXPECT_EQ(expected, device.TakeCalls());
    // TakeCalls hands over the trace and empties it, which is also why the draw from the first
    // half is missing from the expected list.
    EXPECT_TRUE(device.calls.empty());
}

TEST(RecordingGfxDevice, FiltersTheTraceByOperation)
{
    RecordingGfxDevice device;
    device.SetViewport(RectInt(0, 0, 8, 4));
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetScissorRect(RectInt(1, 1, 2, 2));
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    device.DisableScissor();
    // Matching lines keep their call order, and the filter leaves the trace in place, so the
    // queries below still see the whole of it.
    const std::vector<std::string> viewportsAndScissors = device.CallsOf({"SetViewport", "SetScissorRect"});
    ASSERT_EQ(2u, viewportsAndScissors.size());
    EXPECT_EQ("SetViewport (0 0 8 4)", viewportsAndScissors[0]);
    EXPECT_EQ("SetScissorRect (1 1 2 2)", viewportsAndScissors[1]);
    EXPECT_EQ(1u, device.CallsOf({"Clear"}).size());
    EXPECT_TRUE(device.CallsOf({"Set"}).empty()); // whole operation names only
}

TEST(RecordingGfxDevice, AnswersTheTargetSizeAndRestoresCapsAfterAScope)
{
    RecordingGfxDevice device;
    device.SetCurrentTargetSize(800, 600);
    EXPECT_EQ(800, device.GetCurrentTargetWidth());
    EXPECT_EQ(600, device.GetCurrentTargetHeight());
    // Read first because the caps are global; adding 3 to it makes the change visible whatever the
    // starting value is.
    const int before = GetGraphicsCaps().maxMRTs;
    {
        ScopedGraphicsCaps scope;
        scope.caps().maxMRTs = before + 3;
        EXPECT_EQ(before + 3, GetGraphicsCaps().maxMRTs);
    }
    EXPECT_EQ(before, GetGraphicsCaps().maxMRTs);
}
} // namespace
