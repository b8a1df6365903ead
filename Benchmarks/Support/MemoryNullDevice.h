#pragma once
// A device for the drawing benchmarks: the null device with its buffers in memory (so meshes and
// patches upload and draw as on a real device), one vertex declaration for every layout, and a
// count of the ranges drawn.
#include <benchmark/benchmark.h>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

class MemoryNullDevice : public NullGfxDevice
{
public:
    IndexBuffer* CreateIndexBuffer() override { return KAVRI_NEW(MemoryIndexBuffer, kMemGfxDevice)(); }
    VertexBuffer* CreateVertexBuffer() override { return KAVRI_NEW(MemoryVertexBuffer, kMemGfxDevice)(); }
    void UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data) override
    {
        static_cast<MemoryIndexBuffer&>(buffer).Resize(mode, bytes, data);
    }
    void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) override
    {
        static_cast<MemoryVertexBuffer&>(buffer).Resize(mode, bytes, data);
    }
    void DeleteIndexBuffer(IndexBuffer* buffer) override
    {
        KAVRI_DELETE(static_cast<MemoryIndexBuffer*>(buffer), kMemGfxDevice);
    }
    void DeleteVertexBuffer(VertexBuffer* buffer) override
    {
        KAVRI_DELETE(static_cast<MemoryVertexBuffer*>(buffer), kMemGfxDevice);
    }
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout&) override
    {
        return reinterpret_cast<VertexDeclaration*>(&m_Declaration);
    }
    void DrawBuffers(IndexBuffer*, const VertexStreamSource*, int, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration*, const ChannelAssigns&) override
    {
        draws += rangeCount;
        benchmark::DoNotOptimize(ranges);
    }
    void SetWorldMatrix(const Matrix4x4f& world) override
    {
        m_World = world;
        benchmark::ClobberMemory();
    }

    long long draws = 0;

private:
    int m_Declaration = 0;
    Matrix4x4f m_World;
};
