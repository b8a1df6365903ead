#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include <cstring>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"

namespace
{
// A vertex of position and colour; the colour as Direct3D stores it (blue, green, red, alpha).
struct ColoredVertex
{
    float x, y, z;
    uint8_t b, g, r, a;
};

VertexChannelsLayout PositionLayout(bool withColor)
{
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    if (withColor)
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    return layout;
}

// A rectangle from x0 to x1 over the whole height, in clip space (identity transforms).
void FillRectangle(ColoredVertex* v, float x0, float x1, uint8_t r, uint8_t g, uint8_t b)
{
    const float corners[4][2] = {{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}};
    for (int i = 0; i < 4; ++i)
        v[i] = ColoredVertex{corners[i][0], corners[i][1], 0.5f, b, g, r, 255};
}
}

TEST(D3D9Draw, FixedFunctionDrawsVertexColoursAndThePassColourWithoutThem)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    device->SetWorldMatrix(Matrix4x4f::identity);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    GetD3D9Runtime().device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    ColoredVertex vertices[8];
    FillRectangle(vertices, -1.0f, 0.0f, 255, 0, 0);    // left half, red vertex colours
    FillRectangle(vertices + 4, 0.5f, 1.0f, 0, 0, 255); // right quarter, its colours not read
    const uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

    VertexBuffer* vb = device->CreateVertexBuffer();
    IndexBuffer* ib = device->CreateIndexBuffer();
    ASSERT_NE(nullptr, vb);
    device->UpdateVertexBuffer(*vb, kGfxBufferModeStatic, sizeof(vertices), vertices);
    device->UpdateIndexBuffer(*ib, kGfxBufferModeStatic, sizeof(indices), indices);
    VertexDeclaration* colored = device->GetVertexDeclaration(PositionLayout(true));
    VertexDeclaration* plain = device->GetVertexDeclaration(PositionLayout(false));
    ASSERT_NE(nullptr, colored);
    EXPECT_EQ(colored, device->GetVertexDeclaration(PositionLayout(true))) << "one declaration per layout";

    ChannelAssigns withColor, positionOnly;
    withColor.Bind(kShaderChannelVertex, 0);
    withColor.Bind(kShaderChannelColor, 1);
    positionOnly.Bind(kShaderChannelVertex, 0);
    VertexStreamSource stream;
    stream.buffer = vb;
    stream.stride = sizeof(ColoredVertex);
    DrawBuffersRange left;
    left.indexCount = 6;
    left.vertexCount = 4;
    DrawBuffersRange right = left;
    right.firstIndex = 6;
    right.firstVertex = 4;

    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->DrawBuffers(ib, &stream, 1, &left, 1, colored, withColor);
    const float passColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetColor(passColor);
    device->DrawBuffers(ib, &stream, 1, &right, 1, plain, positionOnly);
    device->EndFrame();

    struct Probe
    {
        int x, y;
        D3D9TestSupport::Pixel expected;
    };
    const Probe probes[] = {
        {20, 120, {255, 0, 0, 255}},
        {150, 10, {255, 0, 0, 255}},  // the red half
        {200, 120, {0, 0, 0, 255}},   // cleared, nothing drawn
        {300, 230, {0, 255, 0, 255}}, // the pass colour: no vertex colours
    };
    for (const Probe& p : probes)
    {
        const D3D9TestSupport::Pixel got = D3D9TestSupport::ReadPixel(*device, p.x, p.y);
        EXPECT_EQ(p.expected.r, got.r) << p.x << "," << p.y;
        EXPECT_EQ(p.expected.g, got.g) << p.x << "," << p.y;
        EXPECT_EQ(p.expected.b, got.b) << p.x << "," << p.y;
    }
    device->PresentBackBuffer();
    device->DeleteVertexBuffer(vb);
    device->DeleteIndexBuffer(ib);
}
