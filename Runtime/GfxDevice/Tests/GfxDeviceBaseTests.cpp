// The base behaviour every device inherits: built-in values it derives, projection conventions,
// texture IDs, recording refusals, statistics and dynamic batching.
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// A device that keeps the base projection inversion (the null device ignores it).
class InvertingDevice : public NullGfxDevice
{
public:
    void SetInvertProjectionMatrix(bool invert) override { GfxDevice::SetInvertProjectionMatrix(invert); }
};

TEST(GfxDeviceBase, LODFadeIsQuantisedToSixteenths)
{
    struct Case
    {
        float fade;
        float expectQuantised;
    };
    // The second component is the fade rounded down to a multiple of 1/16 and held at 15/16. 0.5 *
    // 16 is 8, which gives 0.5 back; 0.99 * 16 is 15.84, cut to 15, which is 0.9375; 1.0 would
    // reach 16/16 but has to stay at 0.9375 too.
    const Case cases[] = {{0.5f, 0.5f}, {1.0f, 0.9375f}, {0.99f, 0.9375f}, {0.0f, 0.0f}};
    NullGfxDevice device;
    for (const Case& test : cases)
    {
        device.SetLODFade(test.fade);
        const Vector4f& value = device.GetBuiltinParamValues().GetVector(kShaderVecLODFade);
        EXPECT_EQ(value, Vector4f(test.fade, test.expectQuantised, 0.0f, 0.0f)) << test.fade;
    }
}

TEST(GfxDeviceBase, InvertingTheProjectionTwiceRestoresItExactly)
{
    InvertingDevice device;
    // A reference into the device's own values, so later reads of `projection` see what
    // SetInvertProjectionMatrix did in place, while `original` is a copy taken beforehand.
    // Comparing with memcmp asks for the same bits; a float comparison would let 0.0 and -0.0 pass
    // as equal.
    Matrix4x4f& projection = device.GetBuiltinParamValues().matrices[kShaderMatProj];
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    const Matrix4x4f original = projection;
    device.SetInvertProjectionMatrix(false); // already off: nothing changes
    EXPECT_EQ(std::memcmp(&projection, &original, sizeof(original)), 0);
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(projection[5], -original[5]);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, -1.0f);
    // Asking for the state that is already on must do nothing. A second negation would give
    // element 5, the y scale on the diagonal, its upright sign again while the device still
    // counted itself as inverted.
    device.SetInvertProjectionMatrix(true);
    EXPECT_EQ(projection[5], -original[5]);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(std::memcmp(&projection, &original, sizeof(original)), 0);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVector(kShaderVecProjectionParams).x, 1.0f);
}

TEST(GfxDeviceBase, DeviceProjectionMapsClipDepthToZeroThroughW)
{
    NullGfxDevice device;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 1.0f, 100.0f);
    Matrix4x4f unchanged = projection;
    device.CalculateDeviceProjectionMatrix(unchanged, true, false);
    EXPECT_EQ(std::memcmp(&unchanged, &projection, sizeof(projection)), 0);

    Matrix4x4f converted = projection;
    device.CalculateDeviceProjectionMatrix(converted, false, false);
    // Multiplies the matrix by the column vector (0, 0, z, 1) by hand. The camera looks down
    // negative z, so the near plane is z = -1, where clip z should be 0, and the far plane is z =
    // -100, where clip z should equal w. The far check allows a larger error because both numbers
    // are about 100 there.
    auto clip = [&](float z) {
        const Vector4f p(0.0f, 0.0f, z, 1.0f);
        float out[4];
        for (int r = 0; r < 4; ++r)
            out[r] = converted.Get(r, 0) * p.x + converted.Get(r, 1) * p.y + converted.Get(r, 2) * p.z +
                     converted.Get(r, 3) * p.w;
        return Vector4f(out);
    };
    EXPECT_NEAR(clip(-1.0f).z, 0.0f, 1e-4f);
    const Vector4f far = clip(-100.0f);
    EXPECT_NEAR(far.z, far.w, 1e-3f);

    Matrix4x4f flipped = projection;
    device.CalculateDeviceProjectionMatrix(flipped, false, true);
    EXPECT_EQ(flipped[5], -projection[5]);
}

TEST(GfxDeviceBase, VertexLightsUseTheViewMatrix)
{
    NullGfxDevice device;
    // The view is a pure translation by -5 in z, so a transformed position shows it, (1, 0, 0)
    // becoming (1, 0, -5), while a direction must come through without it.
    device.GetBuiltinParamValues().SetMatrix(kShaderMatView, Matrix4x4f().SetTranslate(Vector3f(0.0f, 0.0f, -5.0f)));
    GfxVertexLight point;
    point.position[0] = 1.0f;
    point.color[0] = 0.5f;
    point.range = 3.0f;
    point.quadAtten = 0.25f;
    device.SetVertexLightParams(2, point);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(values.GetVector(kShaderVecLightColor0 + 2).x, 0.5f);
    EXPECT_EQ(values.GetVector(kShaderVecLightPosition0 + 2), Vector4f(1.0f, 0.0f, -5.0f, 1.0f));
    EXPECT_EQ(values.GetVector(kShaderVecSpotDirection0 + 2), Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    // A light without a cone gets -1 and 1 in the first two components, followed by the quadratic
    // attenuation as given and the squared range, 3 * 3 = 9.
    EXPECT_EQ(values.GetVector(kShaderVecLightAtten0 + 2), Vector4f(-1.0f, 1.0f, 0.25f, 9.0f));

    GfxVertexLight directional;
    directional.type = 1;
    directional.position[1] = 1.0f;
    device.SetVertexLightParams(0, directional);
    // A directional light stores its negated direction, (0, 1, 0) turning into (0, -1, 0), with w
    // = 0 where the point light has 1. The view's -5 must not show up here.
    EXPECT_EQ(values.GetVector(kShaderVecLightPosition0), Vector4f(-0.0f, -1.0f, -0.0f, 0.0f));

    GfxVertexLight spot;
    spot.spotAngle = 90.0f;
    spot.spotDirection[2] = 1.0f;
    device.SetVertexLightParams(1, spot);
    const Vector4f atten = values.GetVector(kShaderVecLightAtten0 + 1);
    // The 90 degrees are the full cone: x is the cosine of half of it, cos 45 = 0.7071, and y is
    // one over the difference to the cosine of a quarter of it, 1 / (0.9239 - 0.7071), about 4.61.
    EXPECT_NEAR(atten.x, std::cos(3.14159265f / 4.0f), 1e-6f);
    EXPECT_NEAR(atten.y, 1.0f / (std::cos(3.14159265f / 8.0f) - std::cos(3.14159265f / 4.0f)), 1e-4f);
    EXPECT_EQ(values.GetVector(kShaderVecSpotDirection0 + 1).z, -1.0f);
}

TEST(GfxDeviceBase, BuiltinValuesStartZeroWithLightsAlongX)
{
    NullGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(values.GetVector(kShaderVecLightPosition0 + 7), Vector4f(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(values.GetVector(kShaderVecLightColor0), Vector4f());
    // The view matrix starts as zeros and not as the identity, so anything transformed before a
    // view is set collapses to zero.
    EXPECT_EQ(values.GetMatrix(kShaderMatView)[0], 0.0f);
    EXPECT_EQ(values.texEnvs[0].dimension, kTexDimAny);
}

TEST(GfxDeviceBase, TextureIDsAreNeverBelowElevenOrReused)
{
    NullGfxDevice device;
    std::set<TextureID> seen;
    std::atomic<bool> lowValue{false};
    std::vector<TextureID> a(1000), b(1000);
    // Both threads draw IDs from one device at the same time, each into its own vector, so the ID
    // counter is the one thing they contend for. `a` may be read only after the join; 2000
    // distinct values in the set then show that no ID was handed out twice.
    std::thread other([&] {
        for (TextureID& id : a)
            id = device.CreateTextureID();
    });
    for (TextureID& id : b)
        id = device.CreateTextureID();
    other.join();
    for (TextureID id : a)
    {
        seen.insert(id);
        lowValue = lowValue || id < 11;
    }
    for (TextureID id : b)
    {
        seen.insert(id);
        lowValue = lowValue || id < 11;
    }
    EXPECT_EQ(seen.size(), 2000u);
    EXPECT_FALSE(lowValue);
    EXPECT_GT(device.CreateComputeBufferID(), 0u);
}

TEST(GfxDeviceBase, ScreenStatisticsTakeOnlyNonNegativeValues)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenBytes, 49152);
    stats.SetScreenParams(100, 50, -1, -1, -1, 4);
    // A negative argument keeps the value the statistics already hold, here 4 for each of the
    // three sizes: 5000 pixels times (8 * 4 + 4) is 180000 bytes. The next call changes one size
    // to 2 and must leave the sample count at 4.
    EXPECT_EQ(stats.screenBytes, 100 * 50 * ((4 + 4) * 4 + 4));
    stats.SetScreenParams(100, 50, 2, -1, -1, -1);
    EXPECT_EQ(stats.screenBackBPP, 2);
    EXPECT_EQ(stats.screenAA, 4);
}

class DynamicBatching : public testing::Test
{
protected:
    // The capabilities are one global object, so each test starts from the defaults and not from
    // what an earlier test left in it.
    void SetUp() override { GetGraphicsCaps().ResetToDefaults(); }
    // One quad of position-only vertices at x offset `x`.
    static void BatchQuad(GfxDevice& device, float x)
    {
        const float vertices[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
        const uint16_t indices[4] = {0, 1, 2, 3};
        device.DynamicBatchVertices(Matrix4x4f().SetTranslate(Vector3f(x, 0.0f, 0.0f)), vertices, 4, indices, 4, 0);
    }
};

TEST_F(DynamicBatching, QuadsAreTransformedAndDrawnAsTrianglesInOneCall)
{
    RecordingGfxDevice device;
    device.BeginFrameStats();
    // Room for 8 vertices and 8 indices, which two quads fill exactly. The index limit counts the
    // quad indices as they are passed in: the two quads come out as 12 triangle indices and still
    // fit.
    device.BeginDynamicBatching(ChannelAssigns(), 1u << kShaderChannelVertex, 12, nullptr, 8, 8, kPrimitiveQuads);
    BatchQuad(device, 10.0f);
    BatchQuad(device, 20.0f);
    BatchQuad(device, 30.0f); // does not fit: left out
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 1u);
    // Each quad 0 1 2 3 is split into 0 1 2 and 0 2 3, and the second quad's indices are moved up
    // by the 4 vertices in front of it. The statistics below count the result, 4 triangles, and
    // leave the third quad out.
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    float x;
    std::memcpy(&x, device.draws[0].firstVertex.data(), 4);
    EXPECT_EQ(x, 10.0f);
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.dynamicBatching.batches, 1);
    EXPECT_EQ(stats.dynamicBatching.batchedObjects, 2);
    EXPECT_EQ(stats.dynamicBatching.primitives, 4);
    EXPECT_EQ(stats.dynamicBatching.vertices, 8);
}

TEST_F(DynamicBatching, StripsAreStitchedWithDegenerateTriangles)
{
    RecordingGfxDevice device;
    device.BeginDynamicBatching(ChannelAssigns(), 1u << kShaderChannelVertex, 12, nullptr, 8, 16,
                                kPrimitiveTriangleStrip);
    const float vertices[12] = {};
    const uint16_t odd[3] = {0, 1, 2};
    device.DynamicBatchVertices(Matrix4x4f(), vertices, 3, odd, 3, 0);
    device.DynamicBatchVertices(Matrix4x4f(), vertices, 3, odd, 3, 0);
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 1u);
    // Each odd strip is closed by its last index again; the second is joined by the pair (2, 3)
    // and starts at an even place, keeping its winding.
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 5}));
}

TEST_F(DynamicBatching, AFailedBeginDrawsNothing)
{
    RecordingGfxDevice device;
    device.failMapping = true;
    device.BeginDynamicBatching(ChannelAssigns(), 1u << kShaderChannelVertex, 12, nullptr, 8, 8, kPrimitiveQuads);
    BatchQuad(device, 1.0f);
    device.EndDynamicBatching(0);
    EXPECT_TRUE(device.draws.empty());
}
}

namespace
{
struct DerivedCapsCase
{
    int shaderLevel;
    bool depthFormat;
    int physicalMemoryMB;
    int colourTargets;
    bool expectAdvanced;
    bool expectAdvancedMRT;
};

class GraphicsCapsDerived : public testing::TestWithParam<DerivedCapsCase>
{
};

TEST_P(GraphicsCapsDerived, NeedShaderLevelDepthTexturesAndMemory)
{
    const DerivedCapsCase& test = GetParam();
    GraphicsCaps caps;
    caps.shaderCaps = test.shaderLevel;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[1] = test.depthFormat;
    // Both feature flags are on in every case, so a false result can come only from the values
    // that the case varies.
    caps.hasDerivedFeatureA = caps.hasDerivedFeatureB = true;
    caps.maxMRTs = test.colourTargets;
    caps.ComputeDerivedCaps(test.physicalMemoryMB);
    EXPECT_EQ(caps.hasAdvancedRendering, test.expectAdvanced);
    EXPECT_EQ(caps.hasAdvancedRenderingMRT, test.expectAdvancedMRT);
}

// 450 MB is the lowest amount that passes, with 449 just under it, and the MRT variant needs 4
// colour targets on top of everything else: the case with 3 keeps the plain feature and loses the
// other. The last two cases fail on the shader level alone and on the depth format alone.
INSTANTIATE_TEST_SUITE_P(Cases, GraphicsCapsDerived,
                         testing::Values(DerivedCapsCase{30, true, 0, 4, true, true}, // unknown memory counts as enough
                                         DerivedCapsCase{30, true, 449, 4, false, false},
                                         DerivedCapsCase{30, true, 450, 3, true, false},
                                         DerivedCapsCase{20, true, 1024, 4, false, false},
                                         DerivedCapsCase{30, false, 1024, 4, false, false}));
}
