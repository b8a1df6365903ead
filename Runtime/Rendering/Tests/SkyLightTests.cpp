// The sky's light at run time: the projection of sky faces into ambient probes, worked by hand
// for skies of one colour (the render settings' side of a changed sky is in
// RenderSettingsTests.cpp).
#include <cmath>
#include <vector>
#include "Runtime/Rendering/Sky/SkyAmbientProbe.h"
#include "Runtime/Textures/Image.h"

namespace
{
// An n x n face of one colour: floats (r, g, b, 1) or ARGB bytes.
struct UniformFace
{
    UniformFace(int n, bool floats, const float rgb[3]) : bytes(size_t(n) * size_t(n) * 16)
    {
        for (int texel = 0; texel < n * n; ++texel)
            if (floats)
            {
                float* f = reinterpret_cast<float*>(bytes.data()) + size_t(texel) * 4;
                f[0] = rgb[0], f[1] = rgb[1], f[2] = rgb[2], f[3] = 1.0f;
            }
            else
            {
                uint8_t* b = bytes.data() + size_t(texel) * 4;
                b[0] = 255, b[1] = uint8_t(rgb[0]), b[2] = uint8_t(rgb[1]), b[3] = uint8_t(rgb[2]);
            }
        image =
            ImageReference(n, n, n * (floats ? 16 : 4), floats ? kTexFormatRGBAFloat : kTexFormatARGB32, bytes.data());
    }
    std::vector<uint8_t> bytes;
    ImageReference image;
};
} // namespace

TEST(SkyAmbientProbe, ASkyOfOneColourProjectsToThatColourInEveryDirection)
{
    struct Case
    {
        const char* name;
        bool floats, linearCoefficients, linearColorSpace;
        float texel[3];    // as stored: floats, or byte values
        float expected[3]; // coefficient 0 of each channel; the others stay 0
    };
    const float half = 128.0f / 255.0f;
    const Case cases[] = {
        {"floats in linear space, linear coefficients", true, true, true, {1.0f, 0.5f, 0.25f}, {1.0f, 0.5f, 0.25f}},
        {"floats in linear space, gamma coefficients",
         true,
         false,
         true,
         {0.25f, 0.25f, 0.25f},
         {std::pow(0.25f, 1 / 2.2f), std::pow(0.25f, 1 / 2.2f), std::pow(0.25f, 1 / 2.2f)}},
        {"floats in gamma space are gamma-encoded",
         true,
         true,
         false,
         {0.5f, 0.5f, 0.5f},
         {std::pow(0.5f, 2.2f), std::pow(0.5f, 2.2f), std::pow(0.5f, 2.2f)}},
        {"bytes, linear coefficients", false, true, true, {128, 255, 0}, {std::pow(half, 2.2f), 1.0f, 0.0f}},
        {"bytes, gamma coefficients", false, false, false, {128, 255, 0}, {half, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        UniformFace face(8, c.floats, c.texel);
        SphericalHarmonicsL2 probe;
        probe.SetZero();
        for (int i = 0; i < 6; ++i)
            ProjectCubeFace(face.image, GetSkyCubeFace(i), c.linearCoefficients, c.linearColorSpace, probe);
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 9; ++j)
                EXPECT_NEAR(probe.GetCoefficient(channel, j), j == 0 ? c.expected[channel] : 0.0f, 2e-3f)
                    << c.name << ": channel " << channel << ", coefficient " << j;
    }
}

TEST(SkyAmbientProbe, ABrightUpFaceLeansTheProbeUpwardsAndOtherFormatsAddNothing)
{
    // Only the up face lit (1 in every channel): coefficient 1 (-y) is negative times its
    // negative constant, so positive; the side faces' axes cancel (x and z terms vanish).
    const float white[3] = {1, 1, 1}, black[3] = {0, 0, 0};
    UniformFace lit(8, true, white), dark(8, true, black);
    SphericalHarmonicsL2 probe;
    probe.SetZero();
    for (int i = 0; i < 6; ++i)
        ProjectCubeFace(i == 2 ? lit.image : dark.image, GetSkyCubeFace(i), true, true, probe);
    EXPECT_NEAR(probe.GetCoefficient(0, 0), 1.0f / 6.0f, 1e-3f) << "a sixth of the sphere";
    EXPECT_GT(probe.GetCoefficient(0, 1), 0.05f);
    EXPECT_NEAR(probe.GetCoefficient(0, 2), 0.0f, 1e-4f);
    EXPECT_NEAR(probe.GetCoefficient(0, 3), 0.0f, 1e-4f);
    EXPECT_EQ(2, GetSkyCubeFace(0).skyPass) << "+X is the sky's third pass";
    EXPECT_EQ(0, GetSkyCubeFace(4).skyPass) << "+Z is its first";

    std::vector<uint8_t> rgb24(8 * 8 * 3, 255);
    const ImageReference unsupported(8, 8, 24, kTexFormatRGB24, rgb24.data());
    SphericalHarmonicsL2 untouched;
    untouched.SetZero();
    ProjectCubeFace(unsupported, GetSkyCubeFace(0), true, true, untouched);
    SphericalHarmonicsL2 zero;
    zero.SetZero();
    EXPECT_TRUE(untouched == zero);
}
