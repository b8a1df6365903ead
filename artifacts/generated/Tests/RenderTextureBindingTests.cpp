// Render textures as scripts set them up, take them from the pool and draw into them, with and
// without a graphics device.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "artifacts/generated/Tests/RenderTextureTestCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunRenderTextureTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.RenderTextureTests::") + method).c_str());
}

// The null device as the current device, with the capabilities render textures need, and the
// pool of temporary render textures the graphics start-up makes.
class ScopedRenderTextureDevice
{
public:
    ScopedRenderTextureDevice() : m_SavedCaps(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        EnableRenderTextureTestCaps(caps);
        caps.hasStencil = true;
        caps.hasRenderTo3D = true;
        caps.hasRenderToCubemap = true;
        caps.hasMultiSample = true;
        caps.hasAutoMipMapGeneration = true;
        SetGfxDevice(&m_Device);
        CreateTempRenderTexturePool();
    }
    ~ScopedRenderTextureDevice()
    {
        DeleteTempRenderTexturePool();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    ScopedRenderTextureDevice(const ScopedRenderTextureDevice&) = delete;
    ScopedRenderTextureDevice& operator=(const ScopedRenderTextureDevice&) = delete;

private:
    GraphicsCaps m_SavedCaps;
    NullGfxDevice m_Device;
};
} // namespace

// Scripts run after the graphics start-up: every case has a device.
TEST(RenderTextureBindings, SettingsTheConstructorAndTheSettersMake)
{
    ScopedRenderTextureDevice device;
    // Depth bits 24, 32 and 17 read back as 24; 16 and 1 as 16; 0 and -8 as 0. A 0-wide
    // texture counts as a power of two; setting isPowerOfTwo changes nothing. sRGB conversion
    // stays off while rendering in gamma space, whatever is asked. Manual mip generation is
    // refused (logged) for a texture with a depth buffer.
    EXPECT_EQ("256x128 24 ARGBHalf False True False|True True 4 True True 3 False False True|24 24 24 16 16 0 0 |"
              "True False False",
              RunRenderTextureTest("Settings"));
}

TEST(RenderTextureBindings, ThePoolRefusesWhatItCannotMakeAndLogsTexturesItDidNotHandOut)
{
    ScopedRenderTextureDevice device;
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("True 64x32 16", RunRenderTextureTest("Temporaries"));
    EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer")) << log.Text();
}

TEST(RenderTextureBindings, CreationBuffersAndTheActiveTargetOnADevice)
{
    ScopedRenderTextureDevice device;
    EXPECT_EQ("True True True False|True True True|True True 0|False", RunRenderTextureTest("OnTheDevice"));
}

TEST(RenderTextureBindings, ATextureSetAsAGlobalPropertyIsTheGlobalValue)
{
    ScopedRenderTextureDevice device;
    ASSERT_EQ("", RunRenderTextureTest("GlobalProperty"));
    const Tintral::PropertySheet* global = GetDefaultPassContext().properties;
    ASSERT_NE(global, nullptr);
    const Tintral::TexEnv* environment = global->GetTexEnv(Tintral::FastPropertyName("_BindingGlobalRenderTexture"));
    ASSERT_NE(environment, nullptr);
    EXPECT_NE(environment->GetTexture(), nullptr);
    EXPECT_EQ("", RunRenderTextureTest("ForgetGlobalProperty"));
}

TEST(RenderTextureBindings, MisuseRaises)
{
    ScopedRenderTextureDevice device;
    EXPECT_EQ("System.NullReferenceException: ", RunRenderTextureTest("DepthOfDestroyed"));
    EXPECT_EQ("System.NotSupportedException: This texture's width cannot be set",
              RunRenderTextureTest("WidthOfA2DTexture"));
}
