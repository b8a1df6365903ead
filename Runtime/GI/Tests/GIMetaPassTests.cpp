// The meta pass's image work (dilation of uncovered texels, halving, the byte order of the read
// back), its emission filter, its global shader values, the finding of a material's meta pass and
// the refusal to render albedo without a device. The rendering itself is checked on a real device
// by the player's realtime GI frame test.
#include <gtest/gtest.h>

#include <array>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;

// Lays the pixels out as the image functions take them: four bytes each, in the order given, with
// no padding between rows.
std::vector<uint8_t> Flatten(const std::vector<Pixel>& pixels)
{
    std::vector<uint8_t> bytes;
    for (const Pixel& p : pixels)
        bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
}

// Rows follow each other and a pixel is four bytes: at width 3, pixel (1, 1) starts at byte (1 * 3
// + 1) * 4 = 16. The width must be that of the image being read, so a halved image needs its
// halved width.
Pixel PixelAt(const std::vector<uint8_t>& bytes, int width, int x, int y)
{
    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// The colour byte and coverage byte a dilated pixel takes from its counted neighbours, worked out
// as the definition gives them: colour = 255 sum(c x colour / 255) / sum(c), coverage =
// 255 sum(c) / k, c each neighbour's coverage / 255.
Pixel Dilated(const std::vector<Pixel>& neighbours)
{
    // Pass only neighbours that count, at least one of them with coverage above 0, or the
    // divisions below have a zero divisor. For red and faint the weights are 1 and 51 / 255 = 0.2,
    // so the red channel is 200 / 1.2 = 166.67.
    double weights = 0, sums[3] = {0, 0, 0};
    for (const Pixel& n : neighbours)
    {
        const double c = n[3] / 255.0;
        for (int i = 0; i < 3; ++i)
            sums[i] += c * n[i] / 255.0;
        weights += c;
    }
    Pixel p{};
    // The cast cuts the fraction off and does not round, so 166.67 becomes 166.
    for (int i = 0; i < 3; ++i)
        p[i] = uint8_t(255.0 * sums[i] / weights);
    // Coverage is averaged over the neighbours passed in, not over all eight around the pixel,
    // which is why one fully covered neighbour spreads at full coverage.
    p[3] = uint8_t(255.0 * weights / double(neighbours.size()));
    return p;
}
} // namespace

TEST(GIMetaPass, DilationFillsUncoveredPixelsFromCoveredNeighboursOnly)
{
    const Pixel none{0, 0, 0, 0};
    const Pixel red{200, 10, 0, 255}, faint{0, 100, 50, 51};
    const struct
    {
        const char* what;
        int width, height;
        std::vector<Pixel> image;
        // Pixels run row by row, so in the 3 x 2 images red is at (0, 0), faint at (2, 0), and the
        // checked pixel (1, 1) touches both. With the IDs {1, 2, 2, 2, 2, 2} that pixel has ID 2,
        // which leaves out red and keeps faint.
        std::vector<int> ids; // empty: no ID map
        int x, y;             // the pixel checked after one dilation
        Pixel expected;
    } cases[] = {
        {"a fully uncovered image stays zero", 3, 3, std::vector<Pixel>(9, none), {}, 1, 1, none},
        {"a covered pixel is kept", 3, 3, {none, none, none, none, red, none, none, none, none}, {}, 1, 1, red},
        {"one covered texel spreads unchanged to a corner",
         3,
         3,
         {none, none, none, none, red, none, none, none, none},
         {},
         0,
         0,
         red},
        {"and to an edge", 3, 3, {none, none, none, none, red, none, none, none, none}, {}, 2, 1, red},
        {"two neighbours weigh by coverage",
         3,
         2,
         {red, none, faint, none, none, none},
         {},
         1,
         1,
         Dilated({red, faint})},
        {"a neighbour of another ID does not count",
         3,
         2,
         {red, none, faint, none, none, none},
         {1, 2, 2, 2, 2, 2},
         1,
         1,
         Dilated({faint})},
        {"with none of its own ID the pixel stays uncovered", 2, 1, {red, none}, {1, 2}, 1, 0, none},
    };
    for (const auto& c : cases)
    {
        const std::vector<uint8_t> image = Flatten(c.image);
        // The fill value is neither 0 nor a colour used here, so a pixel the function fails to
        // write cannot pass for an uncovered one.
        std::vector<uint8_t> output(image.size(), 0xCD);
        // No halving and one dilation, so the output keeps the input's size. A null ID pointer
        // means that every covered neighbour counts.
        DilateAndDownsampleImage(image.data(), c.width, c.height, 0, 1, output.data(),
                                 c.ids.empty() ? nullptr : c.ids.data());
        EXPECT_EQ(c.expected, PixelAt(output, c.width, c.x, c.y)) << c.what;
    }
}

TEST(GIMetaPass, HalvingTakesTheIntegerMeanOfEachBlock)
{
    // 4 x 2 pixels, halved once into 2 x 1: each channel (a + b + c + d) >> 2.
    const std::vector<Pixel> image = {{1, 255, 0, 255}, {2, 255, 0, 255}, {10, 0, 0, 0}, {10, 0, 0, 0},
                                      {3, 254, 3, 255}, {4, 255, 0, 255}, {10, 0, 0, 0}, {11, 0, 0, 0}};
    const std::vector<uint8_t> bytes = Flatten(image);
    // Eight bytes hold the two pixels that remain of the 4 x 2 image.
    std::vector<uint8_t> output(8, 0xCD);
    DilateAndDownsampleImage(bytes.data(), 4, 2, 1, 0, output.data(), nullptr);
    // The left block is the first two pixels of both rows. Its red is 10 >> 2 = 2, its green 1019
    // >> 2 = 254 and its blue 3 >> 2 = 0, so fractions are dropped, not rounded.
    EXPECT_EQ((Pixel{(1 + 2 + 3 + 4) >> 2, (255 * 3 + 254) >> 2, 3 >> 2, 255}), PixelAt(output, 2, 0, 0));
    EXPECT_EQ((Pixel{41 >> 2, 0, 0, 0}), PixelAt(output, 2, 1, 0));

    // Dilated first, then halved: of the uncovered right block, the column beside the covered
    // pixels takes their coverage (255), the far column has no covered neighbour (0).
    std::vector<uint8_t> dilatedThenHalved(8, 0xCD);
    // The expected coverage is 510 >> 2 = 127, which also fixes the order of the steps: halving
    // first would leave the right pixel at 0 and then dilate it to the full 255 of its left
    // neighbour. The far column stays 0 because one dilation does not pass on what it has just
    // filled.
    DilateAndDownsampleImage(bytes.data(), 4, 2, 1, 1, dilatedThenHalved.data(), nullptr);
    EXPECT_EQ((255 + 0 + 255 + 0) >> 2, PixelAt(dilatedThenHalved, 2, 1, 0)[3]);
}

TEST(GIMetaPass, ReadBackPixelsTurnFromARGBToRGBA)
{
    // The two pixels have different alpha values, 1 and 255, at the front. The conversion works in
    // place: alpha moves to the end and the three colours each move one byte forward.
    std::vector<uint8_t> pixels = {1, 2, 3, 4, 255, 10, 20, 30};
    ConvertARGBToRGBA(pixels.data(), 2, 1);
    EXPECT_EQ((std::vector<uint8_t>{2, 3, 4, 1, 10, 20, 30, 255}), pixels);
}

TEST(GIMetaPass, TheEmissionPassDrawsOnlyMaterialsItsFlagsLetThrough)
{
    const struct
    {
        // The cases show how the bits work: 1 matches the realtime flag, 2 matches the baked flag,
        // and a material is drawn if one of its bits is asked for. Bit 4 overrides both, so 5 and
        // 7 are refused although they share a bit with the request.
        uint32_t materialFlags;
        int metaFlags;
        bool drawn;
    } cases[] = {
        {1, kGIMetaRealtimeEmissive, true},
        {2, kGIMetaRealtimeEmissive, false},
        {2, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, true},
        {1, kGIMetaBakedEmissive, false},
        {4, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
        {5, kGIMetaRealtimeEmissive, false}, // a new material's flags: emissive but black
        {7, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
        {0, kGIMetaRealtimeEmissive | kGIMetaBakedEmissive, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.drawn, GIMetaEmissionDrawsMaterial(c.materialFlags, c.metaFlags))
            << "material flags " << c.materialFlags << ", meta flags " << c.metaFlags;
}

TEST(GIMetaPass, TheGlobalValuesFollowTheFlagsModeBoostAndColourSpace)
{
    const struct
    {
        // Flags and mode are varied separately because they drive different values. The vertex
        // control is x for the baked lightmap UV flag and y without it. In the fragment control x
        // follows the albedo mode and y the emissive flags, so an emissive flag in albedo mode
        // sets both.
        int flags, mode;
        float boost;
        bool linear;
        Vector4f vertex, fragment;
        float oneOverBoost, useLinear;
    } cases[] = {
        {kGIMetaAlbedo, kGIMetaModeAlbedo, 1.0f, false, {0, 1, 0, 0}, {1, 0, 0, 0}, 1.0f, 0.0f},
        {kGIMetaRealtimeEmissive, kGIMetaModeEmission, 2.0f, true, {0, 1, 0, 0}, {0, 1, 0, 0}, 0.5f, 1.0f},
        {kGIMetaBakedEmissive | kGIMetaBakedLightmapUV,
         kGIMetaModeEmission,
         4.0f,
         false,
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         0.25f,
         0.0f},
        {kGIMetaRealtimeEmissive, kGIMetaModeAlbedo, 1.0f, false, {0, 1, 0, 0}, {1, 1, 0, 0}, 1.0f, 0.0f},
        {kGIMetaAlbedo, kGIMetaModeAlbedo, 0.0f, false, {0, 1, 0, 0}, {1, 0, 0, 0}, 1.0f, 0.0f}, // no boost
    };
    for (const auto& c : cases)
    {
        const GIMetaGlobals g = ComputeGIMetaGlobals(c.flags, c.mode, c.boost, c.linear);
        EXPECT_EQ(c.vertex, g.vertexControl) << "flags " << c.flags;
        EXPECT_EQ(c.fragment, g.fragmentControl) << "flags " << c.flags << ", mode " << c.mode;
        // The value is the reciprocal of the boost, 4 giving 0.25; a boost of 0 gives 1 and is not
        // divided by.
        EXPECT_FLOAT_EQ(c.oneOverBoost, g.oneOverOutputBoost);
        // The same limit is expected in every case, whatever the flags, mode, boost or colour
        // space.
        EXPECT_FLOAT_EQ(0.97f, g.maxOutputValue);
        EXPECT_FLOAT_EQ(c.useLinear, g.useLinearSpace);
    }
}

TEST(GIMetaPass, AMaterialsMetaPassIsTheLastOfThatLightMode)
{
    GITests::EnsureGIClassesRegistered();
    RecordingGfxDevice device;
    // There may be no device yet, in which case null is kept and put back at the end. The
    // recording device is a local, so it must be replaced before the test returns.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    const struct
    {
        const char* what;
        const char* shader;
        // Passes are counted from 0. The meta passes are 1 and 2, so 2 shows that the later one
        // wins, and the shadow pass at 3 shows that it is not simply the shader's last pass. -1
        // means none was found.
        int pass;
    } cases[] = {
        {"two meta passes", R"(Shader "Test/TwoMeta" { SubShader {
            Pass { Tags { "LightMode" = "ForwardBase" } Color (1, 1, 1, 1) }
            Pass { Tags { "LightMode" = "Meta" } Color (1, 0, 0, 1) }
            Pass { Tags { "LightMode" = "Meta" } Color (0, 1, 0, 1) }
            Pass { Tags { "LightMode" = "ShadowCaster" } Color (0, 0, 0, 1) } } })",
         2},
        {"no meta pass", R"(Shader "Test/NoMeta" { SubShader { Pass { Color (1, 1, 1, 1) } } })", -1},
    };
    for (const auto& c : cases)
    {
        Kavri::Material* material = Kavri::Material::CreateMaterial(c.shader, 0, false);
        ASSERT_NE(nullptr, material) << c.what;
        EXPECT_EQ(c.pass, FindMetaPass(material)) << c.what;
        // The shader is reached through the material, so its pointer is taken before the material
        // is destroyed. Each is then destroyed by its own call.
        Shader* shader = material->GetShader();
        DestroySingleObject(material);
        DestroySingleObject(shader);
    }
    // A null material is valid input and gives the same -1 as a shader without a meta pass.
    EXPECT_EQ(-1, FindMetaPass(nullptr));
    SetGfxDevice(previous);
}

TEST(GIMetaPass, AlbedoIsNotRenderedWithoutADeviceThatDraws)
{
    RecordingGfxDevice device; // the null renderer
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(&device);
    // The capture must exist before the call, as the refusal is checked twice: by the false result
    // and by the error it logs.
    KavriTestSupport::LogCapture log;
    std::vector<uint8_t> output(16, 0);
    EXPECT_FALSE(RenderGIAlbedo(4, 4, {}, output.data(), 1, 1, kGIMetaAlbedo, true, nullptr));
    EXPECT_TRUE(log.Contains("Error: Global Illumination requires a graphics device to render albedo."))
        << log.GetText();
    // Put back while the local recording device still exists, so the global device never points at
    // a destroyed one.
    SetGfxDevice(previous);
}
