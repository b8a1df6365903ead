#pragma once
// Vertex and index buffers in Direct3D 11 buffers: static ones in default memory (written through
// a CPU copy of the written range, uploaded when the write ends), dynamic and streaming ones
// CPU-writable and mapped (discarding at offset 0, without overwrite elsewhere). Index buffers
// hold 16-bit indices. One template serves both kinds.
#include <cstddef>
#include <vector>
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

template<class Base> class BufferD3D11 : public Base
{
public:
    ~BufferD3D11() override { ReleaseApi(); }
    // Direct3D 11 loses no storage.
    void ReleaseStorage() override {}
    bool IsStorageLost() const override { return false; }
    // Makes the storage hold `bytes` in `mode` (recreating it when smaller or of another mode) and
    // copies the data in (null: contents undefined). False (after saying why) when the API refused.
    bool Update(int mode, size_t bytes, const void* data);
    // Null (after saying why) for a range outside the buffer or a buffer without storage.
    void* BeginWrite(size_t offset, size_t bytes);
    void EndWrite();
    ID3D11Buffer* GetApiBuffer() const { return m_Buffer; }

private:
    void ReleaseApi();
    static UINT BindFlags();
    static const char* KindName();

    ID3D11Buffer* m_Buffer = nullptr;
    std::vector<uint8_t> m_WriteCopy; // a static buffer's range being written
    size_t m_WriteOffset = 0;
    bool m_Writing = false;
};

using VertexBufferD3D11 = BufferD3D11<VertexBuffer>;
using IndexBufferD3D11 = BufferD3D11<IndexBuffer>;
