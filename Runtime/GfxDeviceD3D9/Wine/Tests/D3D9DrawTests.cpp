/*
 * Draws rectangles through the fixed-function path and reads pixels back to check colours, buffers
 * and render states. Vertices are given straight in clip space, which relies on the identity
 * transforms from PrepareClipSpaceDraw, so x from -1 to 1 spans the 320 columns. The tests cover
 * vertex colours against the pass colour, dynamic buffers across a reset, the bounds of buffer
 * writes, and depth and blend states. Each test deletes the buffers it made, because the shared
 * device lives on.
 */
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
    // Three floats take 12 bytes, so the colour begins at byte 12 and a vertex is 16 bytes long;
    // PositionLayout depends on this.
    float x, y, z;
    uint8_t b, g, r, a;
};

// Both layouts describe the same ColoredVertex data: without the colour channel its four bytes are
// stepped over by the stride. The 12 is the colour's byte offset and must follow any change to the
// struct.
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
    // The corners run round the rectangle from the lower left, so the indices 0, 1, 2 and 0, 2, 3
    // cover it without a gap.
    const float corners[4][2] = {{x0, -1.0f}, {x1, -1.0f}, {x1, 1.0f}, {x0, 1.0f}};
    // Red, green and blue change places to match the struct: 255, 0, 0 is stored as the bytes 0,
    // 0, 255, 255.
    for (int i = 0; i < 4; ++i)
        v[i] = ColoredVertex{corners[i][0], corners[i][1], 0.5f, b, g, r, 255};
}
}

TEST(D3D9Draw, FixedFunctionDrawsVertexColoursAndThePassColourWithoutThem)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    D3D9TestSupport::PrepareClipSpaceDraw(*device);

    ColoredVertex vertices[8];
    FillRectangle(vertices, -1.0f, 0.0f, 255, 0, 0);    // left half, red vertex colours
    FillRectangle(vertices + 4, 0.5f, 1.0f, 0, 0, 255); // right quarter, its colours not read
    // The second six indices name vertices 4 to 7 directly, so the right rectangle needs no base
    // vertex.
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
    // Same counts as the left rectangle, but it starts at the seventh index, and the lowest vertex
    // those indices use is 4.
    DrawBuffersRange right = left;
    right.firstIndex = 6;
    right.firstVertex = 4;

    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    // Drawn before SetColor, so the red can only come from the vertices.
    device->DrawBuffers(ib, &stream, 1, &left, 1, colored, withColor);
    const float passColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->SetColor(passColor);
    // The vertices hold blue and the pass colour is green, so a blue result would mean the vertex
    // colours were read after all.
    device->DrawBuffers(ib, &stream, 1, &right, 1, plain, positionOnly);
    device->EndFrame();

    struct Probe
    {
        int x, y;
        D3D9TestSupport::Pixel expected;
    };
    // Clip x maps to column (x + 1) / 2 * 320: the left rectangle covers columns 0 to 159, the
    // right one 240 to 319, and 200 falls in the gap between them.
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

TEST(D3D9Draw, ADeviceResetReleasesDynamicBuffersAndTheirNextWriteDrawsAgain)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    VertexDeclaration* colored = device->GetVertexDeclaration(PositionLayout(true));
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    VertexBuffer* vb = device->CreateVertexBuffer();
    // Null data sets the size, 4 * 16 = 64 bytes, without contents; each frame below writes its
    // own.
    device->UpdateVertexBuffer(*vb, kGfxBufferModeDynamic, 4 * sizeof(ColoredVertex), nullptr);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    IndexBuffer* ib = device->CreateIndexBuffer();
    device->UpdateIndexBuffer(*ib, kGfxBufferModeStatic, sizeof(indices), indices);
    VertexStreamSource stream;
    stream.buffer = vb;
    stream.stride = sizeof(ColoredVertex);
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;

    // Each frame writes the whole screen in one colour into the dynamic buffer and draws it.
    struct Frame
    {
        uint8_t r, g, b;
        // Set for the frame that must be the first one drawn after a device reset.
        bool resetBefore;
    };
    // Red is drawn before the reset, blue right after it, and yellow shows that ordinary writes go
    // on working. The colours all differ, so a frame that drew old contents would fail.
    const Frame frames[] = {{255, 0, 0, false}, {0, 0, 255, true}, {255, 255, 0, false}};
    for (const Frame& frame : frames)
    {
        if (frame.resetBefore)
        {
            // Direct3D 9 refuses a reset while resources in its default pool still exist, so the
            // release must come first.
            device->ReleaseBeforeReset();
            EXPECT_TRUE(vb->IsStorageLost()) << "a dynamic buffer lets its storage go before a reset";
            EXPECT_FALSE(ib->IsStorageLost()) << "a static buffer is managed by the runtime";
            ASSERT_TRUE(device->ResetD3DDevice());
        }
        // After a reset the device forgets what it sent, so the same state objects reach the API.
        D3D9TestSupport::PrepareClipSpaceDraw(*device);
        // After the reset this call has to provide new storage, since the old was let go above.
        void* target = device->BeginWriteVertices(*vb, 0, 4 * sizeof(ColoredVertex));
        // Stops the test here, because FillRectangle would otherwise write through a null pointer.
        ASSERT_NE(nullptr, target);
        FillRectangle(static_cast<ColoredVertex*>(target), -1.0f, 1.0f, frame.r, frame.g, frame.b);
        // Ends the write before the draw; the byte count equals the 64 bytes asked for above.
        device->EndWriteVertices(*vb, 4 * sizeof(ColoredVertex));
        device->BeginFrame();
        device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
        device->DrawBuffers(ib, &stream, 1, &range, 1, colored, channels);
        device->EndFrame();
        const D3D9TestSupport::Pixel got = D3D9TestSupport::ReadPixel(*device, 160, 120);
        EXPECT_EQ(frame.r, got.r);
        EXPECT_EQ(frame.g, got.g);
        EXPECT_EQ(frame.b, got.b);
        device->PresentBackBuffer();
    }
    device->DeleteVertexBuffer(vb);
    device->DeleteIndexBuffer(ib);
}

TEST(D3D9Draw, WritesOutsideABufferAreRefused)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    VertexBuffer* vb = device->CreateVertexBuffer();
    device->UpdateVertexBuffer(*vb, kGfxBufferModeDynamic, 64, nullptr);
    struct Case
    {
        size_t offset, bytes;
        bool fits;
    };
    // The buffer holds 64 bytes. 32 + 33 = 65 runs one past the end, and offset 65 is refused even
    // for no bytes. size_t(-1) + 2 wraps round to 1, so a check on the plain sum would let it
    // through.
    const Case cases[] = {{0, 64, true}, {32, 32, true}, {32, 33, false}, {65, 0, false}, {size_t(-1), 2, false}};
    for (const Case& c : cases)
    {
        void* target = device->BeginWriteVertices(*vb, c.offset, c.bytes);
        EXPECT_EQ(c.fits, target != nullptr) << c.offset << " + " << c.bytes;
        // Only a write that began may be ended; a refused one has nothing to close.
        if (target != nullptr)
            device->EndWriteVertices(*vb, c.bytes);
    }
    device->DeleteVertexBuffer(vb);
}

TEST(D3D9Draw, DepthAndBlendStatesDecideWhatReachesThePixels)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    D3D9TestSupport::PrepareClipSpaceDraw(*device);
    GfxRasterState noCulling;
    noCulling.cullMode = 0;
    // Equal descriptions give the same pointer, so making a state again inside a test adds no
    // second object.
    EXPECT_EQ(device->CreateRasterState(noCulling), device->CreateRasterState(noCulling))
        << "one object per description";

    // Three full-screen rectangles: red at depth 0.5, green behind it at 0.7, blue at 0.7.
    ColoredVertex vertices[12];
    FillRectangle(vertices, -1.0f, 1.0f, 255, 0, 0);
    FillRectangle(vertices + 4, -1.0f, 1.0f, 0, 255, 0);
    FillRectangle(vertices + 8, -1.0f, 1.0f, 0, 0, 255);
    // FillRectangle puts every vertex at depth 0.5; the green and blue rectangles, vertices 4 to
    // 11, move back to 0.7.
    for (int i = 4; i < 12; ++i)
        vertices[i].z = 0.7f;
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBuffer* vb = device->CreateVertexBuffer();
    IndexBuffer* ib = device->CreateIndexBuffer();
    device->UpdateVertexBuffer(*vb, kGfxBufferModeStatic, sizeof(vertices), vertices);
    device->UpdateIndexBuffer(*ib, kGfxBufferModeStatic, sizeof(indices), indices);
    VertexDeclaration* colored = device->GetVertexDeclaration(PositionLayout(true));
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    VertexStreamSource stream;
    stream.buffer = vb;
    stream.stride = sizeof(ColoredVertex);
    // The base vertex is added to each index, so the same six indices serve all three rectangles:
    // with 4 they reach vertices 4 to 7, with 8 vertices 8 to 11.
    auto draw = [&](uint32_t baseVertex) {
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        range.baseVertex = baseVertex;
        device->DrawBuffers(ib, &stream, 1, &range, 1, colored, channels);
    };

    GfxDepthState lessEqual;
    // Passes when the new depth is not greater than the stored one: red's 0.5 passes against the
    // cleared 1.0, then green's 0.7 fails against 0.5.
    lessEqual.depthFunc = 4;
    GfxDepthState always;
    // Lets blue through although its 0.7 lies behind the 0.5 that red stored.
    always.depthFunc = 8;
    always.depthWrite = false;
    GfxBlendState opaque;
    GfxBlendState additive;
    // Factors of one for source and destination add the two colours: blue 0, 0, 255 on red 255, 0,
    // 0 gives 255, 0, 255.
    additive.srcBlend = additive.srcBlendAlpha = 1;
    additive.dstBlend = additive.dstBlendAlpha = 1;

    device->BeginFrame();
    device->Clear(kGfxClearAll, ColorRGBAf{0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0);
    device->SetBlendState(device->CreateBlendState(opaque), 0.0f);
    device->SetDepthState(device->CreateDepthState(lessEqual));
    draw(0); // red, nearest so far
    draw(4); // green, behind red: fails the depth test
    // Both states change only now, since green has to meet the depth test without blending.
    device->SetDepthState(device->CreateDepthState(always));
    device->SetBlendState(device->CreateBlendState(additive), 0.0f);
    draw(8); // blue, added to red
    device->EndFrame();
    const D3D9TestSupport::Pixel got = D3D9TestSupport::ReadPixel(*device, 160, 120);
    // Red still at 255 shows that blue was added and did not replace it.
    EXPECT_EQ(255, got.r);
    // Any green here would mean that the second draw got past the depth test.
    EXPECT_EQ(0, got.g);
    EXPECT_EQ(255, got.b);
    // The device is shared and PrepareClipSpaceDraw sets no blend state, so additive blending is
    // not left for whatever draws next.
    device->SetBlendState(device->CreateBlendState(opaque), 0.0f);
    device->DeleteVertexBuffer(vb);
    device->DeleteIndexBuffer(ib);
}
