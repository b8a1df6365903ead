/*
 * Lets tests check what reaches DrawBuffers without a graphics API. Buffers are created, resized
 * and mapped in plain memory, and the immediate calls go to the GfxDevice bodies, whose batches
 * end in DrawBuffers here. That method copies the ranges, indices and vertex bytes into draws, in
 * call order, and tests read them from there. Two flags make buffer creation or mapping return
 * null from the moment they are set, to drive the fallback paths.
 */
#pragma once
// A device for tests: the null device with buffers kept in memory, the base immediate mode and
// every DrawBuffers call recorded (ranges, and the indices drawn, copied out of the buffer).
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

class RecordingGfxDevice : public NullGfxDevice
{
public:
    // Holds copies and no pointers into the buffers, so a record stays valid when a later batch
    // overwrites or frees them.
    struct Draw
    {
        bool indexed;
        DrawBuffersRange range;
        uint32_t stride;
        std::vector<uint16_t> indices;    // the indices drawn
        std::vector<uint8_t> firstVertex; // the bytes of the first vertex drawn
        std::vector<uint8_t> vertices;    // the bytes of every vertex of the range
    };

    // dynamicMode: the buffer mode of the dynamic buffer (streaming starts with the capacities).
    explicit RecordingGfxDevice(int dynamicMode = kGfxBufferModeDynamic, size_t vertexBytes = 0, size_t indexBytes = 0)
        : m_DynamicMode(dynamicMode), m_VertexBytes(vertexBytes), m_IndexBytes(indexBytes)
    {
    }
    ~RecordingGfxDevice() override
    {
        // Done here and not left to the base class: once this destructor has ended, virtual calls
        // no longer reach the overrides below, which delete the memory buffers by their real type.
        DeleteDynamicVBO();
        ReleaseSharedBuffers();
    }

    IndexBuffer* CreateIndexBuffer() override
    {
        // Checked at each call, so buffers made before the flag was set go on working.
        return failBufferCreation ? nullptr : KAVRI_NEW(MemoryIndexBuffer, kMemGfxDevice)();
    }
    VertexBuffer* CreateVertexBuffer() override
    {
        return failBufferCreation ? nullptr : KAVRI_NEW(MemoryVertexBuffer, kMemGfxDevice)();
    }
    void UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data) override
    {
        // Counts calls for index and vertex buffers together; writes through a mapping are not
        // counted.
        updates++;
        // The cast relies on the buffer coming from this device's CreateIndexBuffer. The same
        // holds for the vertex buffers and the other casts below.
        static_cast<MemoryIndexBuffer&>(buffer).Resize(mode, bytes, data);
    }
    void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) override
    {
        updates++;
        static_cast<MemoryVertexBuffer&>(buffer).Resize(mode, bytes, data);
    }
    void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) override
    {
        // Fails before the buffer is touched, so its contents stay as they were.
        return failMapping ? nullptr : static_cast<MemoryIndexBuffer&>(buffer).Map(offset, bytes);
    }
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override
    {
        return failMapping ? nullptr : static_cast<MemoryVertexBuffer&>(buffer).Map(offset, bytes);
    }
    void DeleteIndexBuffer(IndexBuffer* buffer) override
    {
        KAVRI_DELETE(static_cast<MemoryIndexBuffer*>(buffer), kMemGfxDevice);
    }
    void DeleteVertexBuffer(VertexBuffer* buffer) override
    {
        KAVRI_DELETE(static_cast<MemoryVertexBuffer*>(buffer), kMemGfxDevice);
    }

    // Records stream 0 alone; further streams, the declaration and the channels are ignored. One
    // call adds one entry per range.
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int, const DrawBuffersRange* ranges,
                     int rangeCount, VertexDeclaration*, const ChannelAssigns&) override
    {
        for (int i = 0; i < rangeCount; ++i)
        {
            Draw draw{indices != nullptr, ranges[i], streams[0].stride, {}, {}, {}};
            if (indices)
            {
                const uint16_t* data =
                    reinterpret_cast<const uint16_t*>(static_cast<MemoryIndexBuffer*>(indices)->GetData());
                // firstIndex counts indices, not bytes: with firstIndex 6 and indexCount 6,
                // entries 6 to 11 are copied. They are stored as found in the buffer, without
                // firstVertex added.
                draw.indices.assign(data + ranges[i].firstIndex, data + ranges[i].firstIndex + ranges[i].indexCount);
            }
            // firstVertex counts vertices: vertex 10 at a stride of 16 starts at byte 160.
            // Widening to size_t first keeps the product from wrapping at 32 bits.
            const uint8_t* vertices = static_cast<MemoryVertexBuffer*>(streams[0].buffer)->GetData() +
                                      size_t(ranges[i].firstVertex) * streams[0].stride;
            // Copies a full stride whatever the range's vertexCount is, so the buffer must hold at
            // least one vertex at that place.
            draw.firstVertex.assign(vertices, vertices + streams[0].stride);
            draw.vertices.assign(vertices, vertices + size_t(ranges[i].vertexCount) * streams[0].stride);
            draws.push_back(draw);
        }
    }

    // The base immediate mode instead of the null device's empty bodies.
    void ImmediateVertex(float x, float y, float z) override { GfxDevice::ImmediateVertex(x, y, z); }
    void ImmediateNormal(float x, float y, float z) override { GfxDevice::ImmediateNormal(x, y, z); }
    void ImmediateColor(float r, float g, float b, float a) override { GfxDevice::ImmediateColor(r, g, b, a); }
    void ImmediateTexCoordAll(float x, float y, float z) override { GfxDevice::ImmediateTexCoordAll(x, y, z); }
    void ImmediateTexCoord(int unit, float x, float y, float z) override
    {
        GfxDevice::ImmediateTexCoord(unit, x, y, z);
    }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        GfxDevice::ImmediateBegin(type, channels);
    }
    void ImmediateEnd() override { GfxDevice::ImmediateEnd(); }

    DynamicVBO* CreateDynamicVBO() override
    {
        // Built on this device, so the dynamic buffer's own buffers come from the overrides above
        // and its draws are recorded too.
        return KAVRI_NEW(DynamicVBO, kMemGfxDevice)(*this, m_DynamicMode, m_VertexBytes, m_IndexBytes);
    }

    // Renderer id as a back-end would set it (some draw paths depend on it).
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    // Grows until the device is destroyed; nothing here clears it between batches.
    std::vector<Draw> draws;
    int updates = 0;
    bool failMapping = false;
    bool failBufferCreation = false;

private:
    int m_DynamicMode;
    size_t m_VertexBytes;
    size_t m_IndexBytes;
};
