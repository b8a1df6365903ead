// Drawing from scripts (meshes queued for the frame's cameras, immediate draws with the pass a
// material set up) and the scene's render settings, through the graphics bindings on the real
// runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/RenderTextureTestCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunGraphicsTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.GraphicsTests::") + method).c_str());
}

// The drawing calls act on the current device: a recording one shows what they did.
class ScopedRecordingDevice
{
public:
    ScopedRecordingDevice() { SetGfxDevice(&m_Device); }
    ~ScopedRecordingDevice() { SetGfxDevice(nullptr); }
    ScopedRecordingDevice(const ScopedRecordingDevice&) = delete;
    ScopedRecordingDevice& operator=(const ScopedRecordingDevice&) = delete;
    RecordingGfxDevice& Device() { return m_Device; }

private:
    RecordingGfxDevice m_Device;
};
} // namespace

TEST(GraphicsBindings, ScriptsQueueMeshesAndSetUpTargets)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Every camera's list without a camera, else the camera's; a probe anchor gives the
        // nearest probe alone (3), none leaves the usage off; a block gives the renderer its own
        // values.
        {"QueuedMeshes", "2 4 3 own|0|0|2 6 0 none"},
        // Without a device the device calls do nothing and the back buffer has no surface.
        {"TargetsAndLights", "0 False"},
        {"RandomWriteBufferWithoutNativeSide", "System.NullReferenceException: GetRef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunGraphicsTest(c.method)) << c.method;
}

TEST(GraphicsBindings, ImmediateDrawsNeedAPassSetUpFirst)
{
    ScopedRecordingDevice recording;
    KavriTestSupport::LogCapture log;
    // Pass 1 of two is set up; the mesh is drawn whole, then its sub-mesh 0, each at its matrix
    // with the device's world matrix restored afterwards.
    EXPECT_EQ("False False True", RunGraphicsTest("ImmediateDraws"));
    EXPECT_EQ(2u, recording.Device().CallsOf({"DrawBuffers"}).size());
    EXPECT_EQ(4u, recording.Device().CallsOf({"SetWorldMatrix"}).size());
    // With a pass set up, a null mesh is the script's fault.
    EXPECT_EQ("System.NullReferenceException: ", RunGraphicsTest("DrawNullMeshAfterSetPass"));
    EXPECT_EQ(1, log.Count("DrawMesh requires material.SetPass before!")) << log.Text();
    EXPECT_EQ(1, log.Count("Trying to access pass 2, but material 'TwoPass' subshader (0) has only 2 valid passes."))
        << log.Text();
    EXPECT_EQ(1, log.Count("Trying to access pass -1, but material 'TwoPass' subshader (0) has only 2 valid passes."))
        << log.Text();
}

TEST(GraphicsBindings, DeviceCallsReachTheCurrentDevice)
{
    ScopedRecordingDevice recording;
    // The back buffer is current, with its surface; one vertex light for the one light given
    // beside a null entry.
    EXPECT_EQ("0 True", RunGraphicsTest("TargetsAndLights"));
    EXPECT_EQ(1u, recording.Device().CallsOf({"SetLight"}).size());
}

TEST(GraphicsBindings, ScriptsChangeTheScenesRenderSettings)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // The ambient light is the sky colour and the skybox amount the intensity; the probe read
        // is the final one (the flat colour's green 0.5, then the custom probe's 0.5, each times
        // 0.75); Reset brings back the defaults (the skybox material stays).
        {"RenderSettingsValues", "True Linear (500 250 0 1000) 0.5 2 50 Flat (250 500 750 1000) (0 1000 0 1000) "
                                 "(0 0 1000 1000) 0.75 0.5 2 0.25 0.75 4 True Custom 256|375 375|False True 1"},
        {"CustomReflection", "True True True"},
        {"RenderSettingsWithoutAScene",
         "System.NullReferenceException: No scene is loaded: the render settings do not exist yet."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunGraphicsTest(c.method)) << c.method;
}

namespace
{
// The recording device with render textures available and the temporary-texture pool.
class ScopedTargetDevice
{
public:
    ScopedTargetDevice() : m_SavedCaps(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        EnableRenderTextureTestCaps(caps);
        SetGfxDevice(&m_Device);
    }
    ~ScopedTargetDevice()
    {
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    ScopedTargetDevice(const ScopedTargetDevice&) = delete;
    ScopedTargetDevice& operator=(const ScopedTargetDevice&) = delete;
    RecordingGfxDevice& Device() { return m_Device; }

private:
    GraphicsCaps m_SavedCaps;
    RecordingGfxDevice m_Device;
};
} // namespace

TEST(GraphicsBindings, BlitsDrawEachPassOrLogWhyNot)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("logged", RunGraphicsTest("BlitsWithoutMaterialOrOffsets"));
    EXPECT_EQ(1, log.Count("Graphics.Blit: material is null")) << log.Text();
    EXPECT_EQ(1, log.Count("Graphics.BlitMultiTap: material is null")) << log.Text();
    EXPECT_EQ(1, log.Count("Graphics.BlitMultiTap: offsets is null")) << log.Text();

    ScopedTargetDevice target;
    EXPECT_EQ("drawn", RunGraphicsTest("BlitsThroughMaterialPasses"));
    // Both passes, then pass 1, then nothing for pass 5; the multi-tap blit draws both passes
    // with two texture coordinates per vertex.
    EXPECT_EQ(5u, target.Device().CallsOf({"ImmediateEnd"}).size());
    EXPECT_EQ(1, log.Count("Invalid pass number (5) for Graphics.Blit. Material=Blur, npasses=2")) << log.Text();
}

TEST(GraphicsBindings, RenderTargetsFromRenderBuffers)
{
    ScopedTargetDevice target;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True True True True True True True", RunGraphicsTest("RenderTargetMixing"));
    EXPECT_EQ(1, log.Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to "
                           "set depth buffer from the screen."))
        << log.Text();
    EXPECT_EQ(1, log.Count("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to "
                           "set color buffer from the screen."))
        << log.Text();
    // A default buffer has no surface: it reads the default actions and keeps nothing.
    EXPECT_EQ("Load Store|DontCare DontCare Load Store", RunGraphicsTest("PendingActions"));
}
