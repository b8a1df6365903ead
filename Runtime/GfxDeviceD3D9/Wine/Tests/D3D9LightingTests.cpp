#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"

using D3D9TestSupport::GetTestDevice;
using D3D9TestSupport::Pixel;
using D3D9TestSupport::ReadPixel;

namespace
{
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
};

// A full-screen rectangle at depth 0.5 facing the viewer (its normal towards -z), drawn with
// identity transforms, the fixed-function lighting of the current state and no vertex colours.
class LitQuad
{
public:
    explicit LitQuad(GfxDeviceD3D9& device) : m_Device(device), m_Quad(device, kVertices, sizeof(LitVertex), Layout())
    {
        m_Channels.Bind(kShaderChannelVertex, 0);
        m_Channels.Bind(kShaderChannelNormal, 2);
    }
    ~LitQuad()
    {
        m_Device.SetFFLighting(false, false, 0);
        m_Device.DisableLights(0);
        m_Device.DisableFog();
    }

    Pixel DrawAndReadCentre()
    {
        D3D9TestSupport::PrepareClipSpaceDraw(m_Device);
        m_Device.BeginFrame();
        m_Device.Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        m_Quad.Draw(m_Channels);
        m_Device.EndFrame();
        const Pixel centre = ReadPixel(m_Device, 160, 120);
        m_Device.PresentBackBuffer();
        return centre;
    }

private:
    static constexpr LitVertex kVertices[4] = {{-1.0f, -1.0f, 0.5f, 0.0f, 0.0f, -1.0f},
                                               {1.0f, -1.0f, 0.5f, 0.0f, 0.0f, -1.0f},
                                               {1.0f, 1.0f, 0.5f, 0.0f, 0.0f, -1.0f},
                                               {-1.0f, 1.0f, 0.5f, 0.0f, 0.0f, -1.0f}};
    static VertexChannelsLayout Layout()
    {
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelNormal] = {0, 12, kChannelFormatFloat, 3};
        return layout;
    }

    GfxDeviceD3D9& m_Device;
    D3D9TestSupport::TestQuad m_Quad;
    ChannelAssigns m_Channels;
};

// A red light of colour 1; point and spot lights lie far in front of the rectangle (its corners
// are lit per vertex, at almost the angle of its centre).
GfxVertexLight RedLight(int type, float z, float range, float spotAngle, float directionZ)
{
    GfxVertexLight light;
    light.type = type;
    light.position[2] = z;
    light.spotDirection[2] = directionZ;
    light.color[0] = 1.0f;
    light.color[3] = 1.0f;
    light.range = range;
    light.spotAngle = spotAngle;
    return light;
}
}

// A red light of colour 1 lights a white material by half (the device's light scale); the
// material's blue ambient under a scene ambient of 0.5 adds half a blue everywhere.
TEST(D3D9Lighting, EachLightKindLightsTheMaterialFromItsSide)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    LitQuad quad(*device);
    GfxMaterialParams material;
    for (int i = 0; i < 4; ++i)
        material.diffuse[i] = 1.0f;
    material.ambient[2] = 1.0f;
    device->SetMaterial(material);
    const float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    device->SetAmbient(ambient);
    struct Case
    {
        const char* name;
        GfxVertexLight light;
        uint8_t red;
    };
    const Case cases[] = {
        {"directional, shining onto the face", RedLight(1, 1.0f, 0.0f, 0.0f, 0.0f), 128},
        {"directional, shining from behind", RedLight(1, -1.0f, 0.0f, 0.0f, 0.0f), 0},
        {"point, in front", RedLight(0, -50.0f, 100.0f, 0.0f, 0.0f), 128},
        {"point, behind", RedLight(0, 50.0f, 100.0f, 0.0f, 0.0f), 0},
        {"point, out of range", RedLight(0, -50.0f, 10.0f, 0.0f, 0.0f), 0},
        {"spot, towards the face", RedLight(0, -50.0f, 100.0f, 60.0f, 1.0f), 128},
        {"spot, turned away", RedLight(0, -50.0f, 100.0f, 60.0f, -1.0f), 0},
    };
    for (const Case& c : cases)
    {
        device->SetFFLighting(true, false, 0);
        device->SetLight(0, c.light);
        device->DisableLights(1);
        const Pixel got = quad.DrawAndReadCentre();
        EXPECT_NEAR(c.red, got.r, 2) << c.name;
        EXPECT_EQ(0, got.g) << c.name;
        EXPECT_NEAR(128, got.b, 2) << c.name;
    }
    // Lighting off: the pass colour again.
    device->SetFFLighting(false, false, 0);
    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetColor(green);
    const Pixel unlit = quad.DrawAndReadCentre();
    EXPECT_EQ(0, unlit.r);
    EXPECT_EQ(255, unlit.g);
}

TEST(D3D9Lighting, LinearFogBlendsTowardsTheFogColourByDepth)
{
    GfxDeviceD3D9* device = GetTestDevice();
    ASSERT_NE(nullptr, device);
    LitQuad quad(*device);
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->SetColor(black);
    GfxFogParams fog;
    fog.mode = 1;
    fog.color[0] = fog.color[1] = fog.color[2] = fog.color[3] = 1.0f;
    fog.start = 0.0f;
    fog.end = 1.0f;
    device->EnableFog(fog);
    const Pixel fogged = quad.DrawAndReadCentre();
    // The device projection takes clip depth 0.5 to 0.75: a quarter of the way from start to end.
    EXPECT_NEAR(191, fogged.r, 3) << "three quarters of the fog colour";
    EXPECT_NEAR(fogged.r, fogged.b, 1);
    device->DisableFog();
    const Pixel clear = quad.DrawAndReadCentre();
    EXPECT_EQ(0, clear.r);
}
