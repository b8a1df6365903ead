#pragma once
// Vertex and index buffers in Direct3D 9 buffers: static ones managed by the runtime (they
// survive a reset), dynamic and streaming ones in default-pool memory written with discard,
// which a reset releases and the next write recreates.
#include <cstddef>
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

class VertexBufferD3D9 : public VertexBuffer
{
public:
    ~VertexBufferD3D9() override;
    void ReleaseStorage() override;
    bool IsStorageLost() const override { return m_Buffer == nullptr && m_Capacity > 0; }
    // Makes the storage hold `bytes` in `mode` (recreating it when smaller or of another mode)
    // and copies the data in (null: contents undefined). False when the API refused.
    bool Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data);
    void* Lock(size_t offset, size_t bytes);
    void Unlock();
    IDirect3DVertexBuffer9* GetApiBuffer() const { return m_Buffer; }

private:
    IDirect3DVertexBuffer9* m_Buffer = nullptr;
    bool m_Locked = false;
};

class IndexBufferD3D9 : public IndexBuffer
{
public:
    ~IndexBufferD3D9() override;
    void ReleaseStorage() override;
    bool IsStorageLost() const override { return m_Buffer == nullptr && m_Capacity > 0; }
    bool Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data);
    void* Lock(size_t offset, size_t bytes);
    void Unlock();
    IDirect3DIndexBuffer9* GetApiBuffer() const { return m_Buffer; }

private:
    IDirect3DIndexBuffer9* m_Buffer = nullptr;
    bool m_Locked = false;
};
