// Command buffers through their bindings on the real runtime: recording, running at once,
// attaching to camera events, and the misuse the scripts can commit.
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/RenderTextureTestCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunCommandBufferTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.CommandBufferTests::") + method).c_str());
}
} // namespace

TEST(CommandBufferBindings, ScriptsRecordAndAttachBuffers)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"Recording", "Unnamed command buffer|Glow 0 True 0"},
        // Four attachments over two events; the released script handle leaves the camera's
        // reference alive; removing a buffer removes each of its attachments to that event.
        {"CameraEvents", "4 First,Second,First, 0|2 Second 1 0 Second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunCommandBufferTest(c.method)) << c.method;
}

TEST(CommandBufferBindings, ExecutingRunsTheRecordedClearsOnTheDevice)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    EXPECT_EQ("ran", RunCommandBufferTest("ExecuteClears"));
    std::vector<std::string> flags;
    for (const std::string& call : device.CallsOf({"Clear"}))
        flags.push_back(call.substr(0, call.find(' ', 6)));
    SetGfxDevice(nullptr);
    // Depth alone clears depth and stencil (6), both 7, colour alone 1.
    EXPECT_EQ((std::vector<std::string>{"Clear 6", "Clear 7", "Clear 1"}), flags);
}

TEST(CommandBufferBindings, TemporaryTexturesTakeTheDepthFormatOfTheirBits)
{
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    EnableRenderTextureTestCaps(caps);
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    const bool ownPool = GetTempRenderTexturePool() == nullptr;
    if (ownPool)
        CreateTempRenderTexturePool();
    EXPECT_EQ("ran", RunCommandBufferTest("TemporaryDepths"));
    // Width and depth format of each depth surface: none for 0 bits, 1 up to 16 bits, 2 above.
    std::vector<std::string> depths;
    for (const std::string& call : device.CallsOf({"CreateRenderDepthSurface"}))
    {
        std::istringstream fields(call);
        std::string name, texture, width, height, samples, dimension, format;
        fields >> name >> texture >> width >> height >> samples >> dimension >> format;
        depths.push_back(width + ":" + format);
    }
    if (ownPool)
        DeleteTempRenderTexturePool();
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = savedCaps;
    EXPECT_EQ((std::vector<std::string>{"8:0", "9:1", "10:2"}), depths);
}

TEST(CommandBufferBindings, MisuseRaisesOrLogs)
{
    KavriTestSupport::LogCapture log;
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        {"NameOfReleased", "System.NullReferenceException: GetRef"},
        {"NineTargetsOnAReleasedBuffer", "logged"},
        {"ExecuteNull", "System.NullReferenceException: GetRef"},
        {"AttachToAnEventBeyondTheLast", "System.ArgumentException: Invalid camera event 21: events are 0 to 20."},
        {"AttachAReleasedBuffer", "System.NullReferenceException: GetRef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunCommandBufferTest(c.method)) << c.method;
    // Nine identifiers and none are both refused.
    EXPECT_EQ(2, log.Count("Invalid color buffer count for SetRenderTarget")) << log.Text();
}
