// Immediate-mode drawing, the device's matrices, flags and clears through GL, the frustum helpers
// of GeometryUtility and the procedural draws of Graphics, on the real runtime with a recording
// device as the current one.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunImmediateTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.ImmediateTests::") + method).c_str());
}

class ImmediateBindings : public testing::Test
{
protected:
    ImmediateBindings() { SetGfxDevice(&m_Device); }
    ~ImmediateBindings() override { SetGfxDevice(nullptr); }

    // The recorded calls of these operations, in order.
    std::vector<std::string> Calls(std::initializer_list<const char*> operations)
    {
        return m_Device.CallsOf(operations);
    }

    RecordingGfxDevice m_Device;
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
} // namespace

TEST_F(ImmediateBindings, VerticesFeedTheDeviceAndBadModesAreRefused)
{
    EXPECT_EQ("Invalid mode for GL.Begin", RunImmediateTest("QuadsAndABadMode"));
    const std::vector<std::string> begins = Calls({"ImmediateBegin"});
    ASSERT_EQ(1u, begins.size()); // the refused mode began nothing
    EXPECT_TRUE(StartsWith(begins[0], "ImmediateBegin 2 channels(")) << begins[0];
    const std::vector<std::string> expected = {
        "ImmediateColor 1 0.5 0 1",  "ImmediateTexCoordAll 0.5 0.25 0", "ImmediateTexCoord 1 1 2 0",
        "ImmediateTexCoord 2 3 4 5", "ImmediateVertex 0 0 0",           "ImmediateVertex 1 0 0",
        "ImmediateVertex 1 1 0",     "ImmediateVertex 0 1 0",           "ImmediateEnd",
    };
    EXPECT_EQ(expected, Calls({"ImmediateColor", "ImmediateTexCoordAll", "ImmediateTexCoord", "ImmediateVertex",
                               "ImmediateEnd"}));
}

TEST_F(ImmediateBindings, MatrixStacksSaveFifteenStatesAndReportOverAndUnderflow)
{
    KavriTestSupport::LogCapture log;
    // Saves 1 to 15 come back in reverse order; the refused sixteenth save leaves the outermost
    // state on the bottom, which the refused sixteenth restore applies again.
    EXPECT_EQ("15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 1", RunImmediateTest("NestedPushesAndPops"));
    EXPECT_EQ(3, log.Count("Matrix stack full depth reached")) << log.Text();
    EXPECT_EQ(3, log.Count("Matrix stack empty")) << log.Text();
}

TEST_F(ImmediateBindings, StateFlagsClearsAndEvents)
{
    // The older name of inverted culling sets the same flag.
    EXPECT_EQ("7 True False True", RunImmediateTest("InvalidateKeepsMatricesAndFlagsReachTheDevice"));
    EXPECT_EQ(1u, Calls({"InvalidateState"}).size());
    EXPECT_EQ((std::vector<std::string>{"SetUserBackfaceMode true", "SetUserBackfaceMode false"}),
              Calls({"SetUserBackfaceMode"}));

    m_Device.TakeCalls();
    EXPECT_EQ("", RunImmediateTest("ClearsAndPluginEvent"));
    // Depth alone clears depth and stencil (6), colour alone only colour (1); no camera, no sky.
    EXPECT_EQ((std::vector<std::string>{"Clear 6 [1 0 0 1] 1 0", "Clear 1 [0 1 0 1] 0.5 0"}), Calls({"Clear"}));
    EXPECT_EQ(std::vector<std::string>{"InsertCustomMarker 42"}, Calls({"InsertCustomMarker"}));
}

TEST_F(ImmediateBindings, ClearWithTheCamerasSky)
{
    // Without a sky material nothing is cleared or drawn.
    EXPECT_EQ("", RunImmediateTest("ClearWithoutASky"));
    EXPECT_TRUE(Calls({"Clear", "DrawBuffers"}).empty());
    // With one: depth and stencil cleared, then the sky drawn.
    EXPECT_EQ("", RunImmediateTest("ClearWithTheCamerasSky"));
    EXPECT_EQ(std::vector<std::string>{"Clear 6 [0 0 0 0] 1 0"}, Calls({"Clear"}));
    EXPECT_FALSE(Calls({"DrawBuffers"}).empty());
}

TEST_F(ImmediateBindings, ProjectionsForTheDevice)
{
    struct Case
    {
        bool openGLConvention;
        const char* expected; // the given m11, for the screen, for a texture; the screen's m22
    };
    const Case cases[] = {
        {false, "1.732 1.732 -1.732 -1.111"},
        {true, "1.732 1.732 1.732 -1.222"},
    };
    for (const Case& c : cases)
    {
        m_Device.SetConventions(c.openGLConvention, false);
        EXPECT_EQ(c.expected, RunImmediateTest("GpuProjection")) << c.openGLConvention;
    }
    m_Device.SetConventions(false, false);
    // No camera renders: the pixel matrix leaves the projection; a rectangle's pixel matrix and
    // the unit square's projection come with an identity view.
    EXPECT_EQ("1 0.01 0.02 0 2 -1", RunImmediateTest("PixelMatrices"));
}

TEST_F(ImmediateBindings, ProceduralDraws)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("", RunImmediateTest("ProceduralDraws"));
    EXPECT_EQ(std::vector<std::string>{"DrawNullGeometry 3 6 1"}, Calls({"DrawNullGeometry"}));
    // The test device has neither instancing nor indirect draws.
    EXPECT_EQ(2, log.Count("Can't do indirect Graphics.DrawProcedural")) << log.Text();
}

TEST(GeometryUtilityBindings, FrustumPlanesAndBoxTests)
{
    // Six inward planes (the left one x + 1 >= 0); a box inside, one across the right plane, one
    // outside; no planes pass every box; the fortieth plane of a long list is tested too.
    EXPECT_EQ("6 1 1 True True False True False",
              RunManaged("KavriBindingTests.ImmediateTests::FrustumPlanesAndBoxes"));
}

TEST(ImmediateBindingsWithoutDevice, CallsDoNothing)
{
    // Before the graphics start-up every call is a no-op (the invalid mode still raises).
    EXPECT_EQ("Invalid mode for GL.Begin", RunImmediateTest("QuadsAndABadMode"));
    EXPECT_EQ("0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", RunImmediateTest("NestedPushesAndPops"));
    EXPECT_EQ("", RunImmediateTest("ProceduralDraws"));
}
