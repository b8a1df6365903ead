// Cameras as scripts set them up and ask them about points, rays and the other cameras.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunCameraTest(const char* method)
{
    // The script class is fixed here, so the tables need only bare method names. The joined string
    // is a temporary that lives until RunManaged has returned its own text.
    return RunManaged((std::string("KavriBindingTests.CameraTests::") + method).c_str());
}
} // namespace

TEST(CameraBindings, ScriptsSetUpCamerasAndConvertPoints)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // The player-settings path is the forward one.
        {"Settings", "40 0.5 500 True 3 2 5 6 0.75 (500 0 500 1000) Depth Orthographic True 0.1 5 1 False True Depth "
                     "True|UsePlayerSettings Forward VertexLit|2 True"},
        {"PointsRaysAndMatrices", "(0 0 10000) (500 500 10000) (0 0 1000) (250 750 3000) (1000 2000 10000) (0 0 1000)|"
                                  "(0 0 1000) (0 0 -1000)|True True False False True"},
        {"ObliqueProjection", "same"},
        {"Lists", "True True True 1|2 True True True True True"},
        {"LayerCullDistances", "32 0 50"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunCameraTest(c.method)) << c.method;
}

TEST(CameraBindings, CopiesReplacementShadersAndTargets)
{
    // Has to exist before the script runs. The counts below also show that these misuses are
    // logged without raising: an exception's text would have come back in place of "33 1 True
    // True".
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("33 1 True True", RunCameraTest("Copies"));
    EXPECT_EQ(1, log.Count("Camera to copy from must not be null")) << log.Text();
    EXPECT_EQ(2, log.Count("Invalid color buffer count for SetTargetBuffers")) << log.Text();
}

TEST(CameraBindings, MisuseRaisesWithTheEngineTexts)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    // The message tells two causes of the same exception type apart: a null array gives "(null)",
    // a destroyed camera an empty text.
    const Case cases[] = {
        {"GetAllCamerasIntoTooSmallAnArray",
         "System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of cameras. "
         "Use Camera.allCamerasCount to get the needed size."},
        {"GetAllCamerasIntoNull", "System.NullReferenceException: (null)"},
        // The array is checked first, even on a destroyed camera.
        {"ThirtyOneDistancesOnADestroyedCamera",
         "KavriEngine.KavriException:  Array needs to contain exactly 32 floats for layerCullDistances."},
        {"ThirtyThreeDistances",
         "KavriEngine.KavriException:  Array needs to contain exactly 32 floats for layerCullDistances."},
        {"NullDistances", "System.NullReferenceException: (null)"},
        {"FieldOfViewOfDestroyed", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunCameraTest(c.method)) << c.method;
}

TEST(CameraBindings, RenderingOnDemandAndItsMisuse)
{
    // This is a copy, whereas caps on the next line refers to the global values; it has to be
    // taken before the first change so that the caps can be put back at the end.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    caps.maxRenderTextureSize = 4096;
    caps.npotRT = 1;
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // A pool that already exists is used and left alone. One made here is deleted again while the
    // recording device is still set.
    const bool ownPool = GetTempRenderTexturePool() == nullptr;
    if (ownPool)
        CreateTempRenderTexturePool();
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True True False False True", RunCameraTest("RenderOnDemand"));
    // Three renders and two cube faces, each clearing with the camera's colour.
    const size_t clears = device.CallsOf({"Clear"}).size();
    // The clears are counted before this second method runs, so its renders cannot help to reach
    // the five that are expected.
    EXPECT_EQ("cull True pre True post True | cull True", RunCameraTest("CallbacksAroundARender"));
    if (ownPool)
        DeleteTempRenderTexturePool();
    // The device is a local object, so the global pointer to it is reset before the function ends.
    SetGfxDevice(nullptr);
    GetGraphicsCaps() = savedCaps;
    EXPECT_GE(clears, 5u);
    EXPECT_EQ(2, log.Count("Cubemap must not be null")) << log.Text();
    // Runs with no device set, since the exception is expected in place of a render.
    EXPECT_EQ("System.NullReferenceException: ", RunCameraTest("RenderDestroyed"));
}
