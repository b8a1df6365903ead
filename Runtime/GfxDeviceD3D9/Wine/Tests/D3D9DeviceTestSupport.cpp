/*
 * Lends the tests one shared device in a fixed starting state, with helpers that draw a rectangle
 * and read back a pixel. GetTestDevice creates the device when there is none and resets it on
 * every call, so tests do not inherit each other's size, viewport or scissor. A TestQuad keeps a
 * reference to the device and must be destroyed before it.
 */
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace D3D9TestSupport
{
namespace
{
GfxDeviceD3D9* s_Device = nullptr;

// googletest owns the registered object and runs TearDown after the last test, so the device goes
// before static objects are destroyed.
class DeviceEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        if (s_Device != nullptr)
            KAVRI_DELETE(s_Device, kMemGfxDevice);
        s_Device = nullptr;
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);
}

GfxDeviceD3D9* GetTestDevice()
{
    // A failed creation leaves the pointer null, so the next call tries again.
    if (s_Device == nullptr)
        s_Device = static_cast<GfxDeviceD3D9*>(CreateD3D9GfxDevice(false));
    EXPECT_NE(nullptr, s_Device) << "Wine's Direct3D 9 gave no device";
    if (s_Device != nullptr)
        ResetTestDevice(*s_Device);
    return s_Device;
}

void ResetTestDevice(GfxDeviceD3D9& device)
{
    int colorBytes, displayBytes, depthBytes, samples;
    EXPECT_TRUE(SetupD3D9Device(device, nullptr, 320, 240, 320, 240, 0, false, 0, 0, colorBytes, displayBytes,
                                depthBytes, samples));
    device.SetMaxBufferedFrames(1);
    device.SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
    // A scissor left on by an earlier test would confine the next one's clears to its rectangle.
    device.DisableScissor();
    device.SetViewport(RectInt(0, 0, 320, 240));
}

Pixel ReadPixel(GfxDeviceD3D9& device, int x, int y)
{
    // Stays all zero if the capture fails, which the expectation below reports with the position.
    uint8_t rgba[4] = {};
    EXPECT_TRUE(device.CaptureScreenshot(x, y, 1, 1, rgba)) << x << "," << y;
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

void PrepareClipSpaceDraw(GfxDeviceD3D9& device)
{
    device.SetWorldMatrix(Matrix4x4f::identity);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetProjectionMatrix(Matrix4x4f::identity);
    GfxRasterState noCulling;
    noCulling.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCulling));
}

TestQuad::TestQuad(GfxDeviceD3D9& device, const void* vertices, uint32_t stride, const VertexChannelsLayout& layout)
    : m_Device(device), m_Stride(stride)
{
    // Both triangles share the diagonal from 0 to 2, so the four vertices must go round the
    // rectangle in order.
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    m_Vertices = device.CreateVertexBuffer();
    m_Indices = device.CreateIndexBuffer();
    device.UpdateVertexBuffer(*m_Vertices, kGfxBufferModeStatic, 4 * size_t(stride), vertices);
    device.UpdateIndexBuffer(*m_Indices, kGfxBufferModeStatic, sizeof(indices), indices);
    m_Declaration = device.GetVertexDeclaration(layout);
}

TestQuad::~TestQuad()
{
    // The declaration is not deleted here: the device hands out the same one for equal layouts, so
    // others may be using it.
    m_Device.DeleteVertexBuffer(m_Vertices);
    m_Device.DeleteIndexBuffer(m_Indices);
}

void TestQuad::Draw(const ChannelAssigns& channels)
{
    VertexStreamSource stream;
    stream.buffer = m_Vertices;
    stream.stride = m_Stride;
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    m_Device.DrawBuffers(m_Indices, &stream, 1, &range, 1, m_Declaration, channels);
}
}
