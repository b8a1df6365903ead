// The device's shared buffers, its buffer lists and the immediate-mode forwarding.
#include <bit>
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ImmediateMode.h"

// Counts primitives, hands out two shared buffers that grow on demand, and releases buffer storage
// by walking the device's index and vertex buffer lists. Custom indexed drawing copies its indices
// into the shared index buffer before the ordinary buffer draw. Immediate-mode calls pass to a
// collector that exists only between RecreateSharedBuffers and ReleaseSharedBuffers; without it
// they do nothing.
int GetPrimitiveCount(GfxPrimitiveType type, int count)
{
    switch (type)
    {
        case kPrimitiveTriangles: return count / 3;
        // The first two indices only open a strip, so 5 give 3 triangles; the guard keeps 0 or 1
        // from giving a negative count.
        case kPrimitiveTriangleStrip: return count > 2 ? count - 2 : 0;
        case kPrimitiveQuads: return count / 4;
        case kPrimitiveLines: return count / 2;
        case kPrimitiveLineStrip: return count > 1 ? count - 1 : 0;
        case kPrimitivePoints: return count;
    }
    return 0;
}

IndexBuffer* GfxDevice::GetCustomIndexBuffer(uint32_t bytes)
{
    if (!m_CustomIndexBuffer)
        m_CustomIndexBuffer = CreateIndexBuffer();
    if (!m_CustomIndexBuffer)
        return nullptr;
    // Rounding up to a power of two spares a reallocation for each slightly larger request: 6000
    // bytes ask for 8192, which then serves any request up to that size.
    const size_t size = std::bit_ceil(size_t(bytes));
    if (m_CustomIndexBuffer->GetCapacity() < size)
        UpdateIndexBuffer(*m_CustomIndexBuffer, kGfxBufferModeDynamic, size, nullptr);
    // The capacity is read again because it is what shows whether the update got its storage;
    // callers must handle the null.
    if (m_CustomIndexBuffer->GetCapacity() < size)
    {
        ErrorString(Format("Could not create custom index buffer of size %ld", long(size)));
        return nullptr;
    }
    return m_CustomIndexBuffer;
}

VertexBuffer* GfxDevice::GetWhiteVertexColorBuffer(uint32_t vertexCount, uint32_t& outStride)
{
    outStride = 4;
    if (!m_WhiteColorBuffer)
        m_WhiteColorBuffer = CreateVertexBuffer();
    if (!m_WhiteColorBuffer)
        return nullptr;
    // The contents never change, so the buffer is filled only when it must grow: 100 vertices give
    // 128 white entries, 512 bytes.
    if (m_WhiteColorBuffer->GetCapacity() < size_t(vertexCount) * 4)
    {
        const size_t count = std::bit_ceil(size_t(vertexCount));
        dynamic_array<uint32_t> white(count, 0xFFFFFFFFu, kMemTempAlloc);
        UpdateVertexBuffer(*m_WhiteColorBuffer, kGfxBufferModeStatic, count * 4, white.data());
    }
    return m_WhiteColorBuffer;
}

// Every call writes from the start of the one shared index buffer, so the previous call's indices
// are not kept there. The caller's array is read only during the copy.
void GfxDevice::DrawCustomIndexed(const uint16_t* indices, int indexCount, const VertexStreamSource* streams,
                                  int streamCount, int firstVertex, int vertexCount, VertexDeclaration* decl,
                                  const ChannelAssigns& channels)
{
    IndexBuffer* buffer = GetCustomIndexBuffer(uint32_t(indexCount) * 2);
    if (!buffer)
        return;
    void* mapped = BeginWriteIndices(*buffer, 0, size_t(indexCount) * 2);
    if (!mapped)
    {
        ErrorString("Failed to lock custom index buffer");
        return;
    }
    std::memcpy(mapped, indices, size_t(indexCount) * 2);
    EndWriteIndices(*buffer, size_t(indexCount) * 2);
    DrawBuffersRange range;
    range.indexCount = uint32_t(indexCount);
    range.firstVertex = uint32_t(firstVertex);
    range.vertexCount = uint32_t(vertexCount);
    DrawBuffers(buffer, streams, streamCount, &range, 1, decl, channels);
}

namespace
{
void ReleaseStorageOfList(GfxBufferList& list, bool dynamicOnly)
{
    // The next link is read after ReleaseStorage, so that call must leave the buffer object alive
    // and linked.
    for (GfxBufferBase* buffer = list.head; buffer; buffer = buffer->m_ListNext)
        if (!dynamicOnly || buffer->GetMode() == kGfxBufferModeDynamic || buffer->GetMode() == kGfxBufferModeStreaming)
            buffer->ReleaseStorage();
}
}

void GfxDevice::ReleaseDynamicBuffers()
{
    ReleaseStorageOfList(m_IndexBuffers, true);
    ReleaseStorageOfList(m_VertexBuffers, true);
}

void GfxDevice::ReleaseAllBuffers()
{
    ReleaseStorageOfList(m_IndexBuffers, false);
    ReleaseStorageOfList(m_VertexBuffers, false);
}

void GfxDevice::ReleaseSharedBuffers()
{
    KAVRI_DELETE(m_Immediate, kMemGfxDevice);
    m_Immediate = nullptr;
    if (m_CustomIndexBuffer)
        DeleteIndexBuffer(m_CustomIndexBuffer);
    // Clearing the pointer makes the next GetCustomIndexBuffer create a new buffer instead of
    // using the deleted one.
    m_CustomIndexBuffer = nullptr;
    if (m_WhiteColorBuffer)
        DeleteVertexBuffer(m_WhiteColorBuffer);
    m_WhiteColorBuffer = nullptr;
}

// Only the collector is rebuilt here; the index and white colour buffers come back on first use.
void GfxDevice::RecreateSharedBuffers()
{
    ReleaseSharedBuffers();
    m_Immediate = KAVRI_NEW(ImmediateModeCollector, kMemGfxDevice)(*this);
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    if (m_Immediate)
        m_Immediate->Vertex(x, y, z);
}
void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    if (m_Immediate)
        m_Immediate->Normal(x, y, z);
}
void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Immediate)
        m_Immediate->Color(r, g, b, a);
}
void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_Immediate)
        m_Immediate->TexCoordAll(x, y, z);
}
void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (m_Immediate)
        m_Immediate->TexCoord(unit, x, y, z);
}
void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (m_Immediate)
        m_Immediate->Begin(type, channels);
}
void GfxDevice::ImmediateEnd()
{
    if (m_Immediate)
        m_Immediate->End();
}
