#pragma once
// Vertex and index buffers kept in ordinary memory: the null device's dynamic buffer writes
// into them, and so can any device that draws nothing. Mapping hands out a pointer into the
// storage; nothing is ever lost.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxBuffers.h"

template<class Base> class MemoryBuffer : public Base
{
public:
    MemoryBuffer() : m_Storage(kMemGfxDevice) {}

    // Re-creates the storage with exactly `bytes` (contents kept up to the new size).
    void Resize(int32_t mode, size_t bytes, const void* data)
    {
        this->m_Mode = mode;
        m_Storage.resize_uninitialized(bytes);
        this->m_Capacity = bytes;
        if (data && bytes)
            std::memcpy(m_Storage.data(), data, bytes);
    }
    // Null when the range does not fit.
    void* Map(size_t offset, size_t bytes)
    {
        if (offset + bytes > m_Storage.size())
            return nullptr;
        return m_Storage.data() + offset;
    }
    const uint8_t* GetData() const { return m_Storage.data(); }

    void ReleaseStorage() override {}
    bool IsStorageLost() const override { return false; }

private:
    dynamic_array<uint8_t> m_Storage;
};

typedef MemoryBuffer<VertexBuffer> MemoryVertexBuffer;
typedef MemoryBuffer<IndexBuffer> MemoryIndexBuffer;
