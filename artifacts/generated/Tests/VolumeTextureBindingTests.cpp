// Cube maps, volume textures and sparse textures as scripts make and fill them, through the
// texture bindings on the real runtime.
#include <gtest/gtest.h>
#include <string>
#include "artifacts/generated/Tests/BindingTestSupport.h"
#include "Tests/Support/LogCapture.h"

using BindingTests::RunManaged;

namespace
{
std::string RunVolumeTextureTest(const char* method)
{
    return RunManaged((std::string("KavriBindingTests.VolumeTextureTests::") + method).c_str());
}
} // namespace

TEST(VolumeTextureBindings, ScriptsFillCubemapFacesAndVolumes)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // A face is the image index: the pixel set on one face is not on another (a new cube map
        // is grey); a face's level 2 is 4 x 4, a level past the last reads as one pixel.
        {"CubemapFaces", "RGBA32 (1000 0 0 1000) (804 804 804 804) 256 (0 0 1000 1000) 16 1"},
        {"CubemapNoLongerReadable",
         "KavriEngine.KavriException: Texture 'Sky' is not readable, the texture memory can not be accessed from "
         "scripts. You can make the texture readable in the Texture Import Settings."},
        {"CubemapOfNoSize", "KavriEngine.KavriException: Failed to create texture because of invalid parameters."},
        // Slice by slice: pixel 8 is the first of the second slice.
        {"VolumePixels", "4 2 2 RGBA32 16 (502 0 0 1000)"},
        {"DepthOfADestroyedVolume", "System.NullReferenceException: "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, RunVolumeTextureTest(c.method)) << c.method;
}

TEST(VolumeTextureBindings, RefusedTexturesAreLoggedAndRaise)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ("KavriEngine.KavriException: Failed to create texture because of invalid parameters.",
              RunVolumeTextureTest("VolumeOfAnOddSize"));
    EXPECT_EQ(1, log.Count("Texture3D has non-power of two size")) << log.Text();
    // Without a device that has sparse textures.
    EXPECT_EQ("KavriEngine.KavriException: Failed to create sparse texture because of invalid parameters.",
              RunVolumeTextureTest("SparseWithoutSupport"));
    EXPECT_EQ(1, log.Count("Sparse textures are not supported")) << log.Text();
}
