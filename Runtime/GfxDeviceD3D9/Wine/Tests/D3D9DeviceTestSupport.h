#pragma once
// The one Direct3D 9 device the device tests share (the layer holds one per process): made on
// first use, destroyed when the program ends.
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"

class GfxDeviceD3D9;
class IndexBuffer;
class VertexBuffer;

namespace D3D9TestSupport
{
// Null (and the test fails) when the device could not be created.
GfxDeviceD3D9* GetTestDevice();
// Back to a windowed 320 x 240 back buffer without scaling, antialiasing or buffered-frame limit
// changes, so each test starts from the same device.
void ResetTestDevice(GfxDeviceD3D9& device);
// RGBA bytes of the pixel (x, y counted from the lower left) of the bound target.
struct Pixel
{
    uint8_t r, g, b, a;
};
Pixel ReadPixel(GfxDeviceD3D9& device, int x, int y);
// Identity transforms (vertices in clip space) and no culling.
void PrepareClipSpaceDraw(GfxDeviceD3D9& device);

// A rectangle of four vertices (two triangles) in a static buffer of one layout, drawn with the
// given channel bindings.
class TestQuad
{
public:
    TestQuad(GfxDeviceD3D9& device, const void* vertices, uint32_t stride, const VertexChannelsLayout& layout);
    ~TestQuad();
    TestQuad(const TestQuad&) = delete;
    TestQuad& operator=(const TestQuad&) = delete;
    void Draw(const ChannelAssigns& channels);

private:
    GfxDeviceD3D9& m_Device;
    VertexBuffer* m_Vertices;
    IndexBuffer* m_Indices;
    VertexDeclaration* m_Declaration;
    uint32_t m_Stride;
};
}
