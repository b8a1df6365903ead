// The reflection filter's cube blur ("Hidden/CubeBlur", its program CubeBlur.glslinc) on Mesa's
// software renderer: each texel of a blurred face against the blur the test works out on a small
// hand-made cube, the blur's values reaching the program through a property block.
#include "Runtime/GfxDeviceGLCommon/Tests/CubeBlurTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Shaders/GpuProgramFactory.h"

using GLTestTables::RealGLDevice;

TEST(GLCubeBlurPixelTests, EachBlurredTexelIsTheTentWeightedAverageOfTheSourceLevelAroundIt)
{
    RealGLDevice real;
    KAVRI_REQUIRE_OPENGL(real);
    GfxDeviceGL& device = *real.Get();
    const std::string text = "!!GLSL\n" + CubeBlurTesting::ReadBuiltinProgram("CubeBlur.glslinc");
    GpuProgramCreation output;
    GLTestTables::ProgramPointer program(device.CreateGpuProgram(text.c_str(), output));
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->IsSupported());
    const CubeBlurTesting::HandMadeCube cube;
    const TextureID texture = CubeBlurTesting::UploadHandMadeCube(device, cube);
    const CubeBlurTesting::BlurCase cases[] = {
        {"the filter's values: level 1 of the 8 x 8 cube from level 0, three taps each side", 4, 0.0f, 3.0f, 1.0f},
        {"taps half a texel apart", 4, 0.0f, 3.0f, 0.5f},
        {"level 2 from level 1, one tap each side", 2, 1.0f, 1.0f, 1.0f},
    };
    for (const CubeBlurTesting::BlurCase& c : cases)
    {
        const int certain = CubeBlurTesting::DrawAndCompareFaces(device, *program, output, cube, texture, c);
        EXPECT_GE(certain, 6 * c.targetSize * c.targetSize / 2) << c.name << ": most texels have one expected value";
    }
    device.DeleteTexture(texture);
    device.DestroyGpuProgram(program.release());
}
