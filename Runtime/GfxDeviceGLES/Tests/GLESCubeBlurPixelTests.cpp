// The reflection filter's cube blur ("Hidden/CubeBlur", its program CubeBlur.glslinc after the ES
// prelude) on Mesa's software renderer through the real ES library pair, at both levels: each
// texel of a blurred face against the blur the test works out on a small hand-made cube. ES 1.00
// names no level in the fragment stage: its program reads the level above the one the target's
// size picks, which is the source level for a face drawn into the next level's size.
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLCommon/Tests/CubeBlurTestSupport.h"
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"

namespace
{
class GLESCubeBlurPixels : public ::testing::TestWithParam<GfxDeviceRenderer>
{
protected:
    void SetUp() override
    {
        m_PreviousCaps = GetGraphicsCaps();
        SetGLESLibraryOpener(nullptr);
        device = GetParam() == kGfxRendererOpenGLES20 ? CreateGfxDeviceGLES20() : CreateGfxDeviceGLES30();
        if (!device)
            GTEST_SKIP() << "no OpenGL ES context (libEGL/libGLESv2 or EGL missing)";
    }
    void TearDown() override
    {
        if (device)
            KAVRI_DELETE(device, kMemGfxDevice);
        GetGraphicsCaps() = m_PreviousCaps;
    }

    GfxDevice* device = nullptr;

private:
    GraphicsCaps m_PreviousCaps;
};
} // namespace

TEST_P(GLESCubeBlurPixels, EachBlurredTexelIsTheTentWeightedAverageOfTheSourceLevelAroundIt)
{
    const bool es3 = GetParam() == kGfxRendererOpenGLES30;
    const std::string text = std::string(es3 ? "!!GLES3\n#version 300 es\n" : "!!GLES\n") +
                             CubeBlurTesting::ReadBuiltinProgram("GLESPrelude.glslinc") + "\n" +
                             CubeBlurTesting::ReadBuiltinProgram("CubeBlur.glslinc");
    GpuProgramCreation output;
    GLPixelTesting::ProgramPointer program(device->CreateGpuProgram(text.c_str(), output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const CubeBlurTesting::HandMadeCube cube;
    const TextureID texture = CubeBlurTesting::UploadHandMadeCube(*device, cube);
    const CubeBlurTesting::BlurCase cases[] = {
        {"the filter's values: level 1 of the 8 x 8 cube from level 0, three taps each side", 4, 0.0f, 3.0f, 1.0f},
        {"taps half a texel apart", 4, 0.0f, 3.0f, 0.5f},
        {"level 2 from level 1, one tap each side", 2, 1.0f, 1.0f, 1.0f},
    };
    for (const CubeBlurTesting::BlurCase& c : cases)
    {
        const int certain = CubeBlurTesting::DrawAndCompareFaces(*device, *program, output, cube, texture, c);
        EXPECT_GE(certain, 6 * c.targetSize * c.targetSize / 2) << c.name << ": most texels have one expected value";
    }
    device->DeleteTexture(texture);
    device->DestroyGpuProgram(program.release());
}

INSTANTIATE_TEST_SUITE_P(Levels, GLESCubeBlurPixels, ::testing::Values(kGfxRendererOpenGLES20, kGfxRendererOpenGLES30),
                         [](const testing::TestParamInfo<GfxDeviceRenderer>& info) {
                             return std::string(info.param == kGfxRendererOpenGLES20 ? "ES20" : "ES30");
                         });
