#pragma once
// Vertex and index buffers in Direct3D 9 buffers: static ones managed by the runtime (they
// survive a reset), dynamic and streaming ones in default-pool memory written with discard,
// which a reset releases and the next write recreates. One template serves both kinds.
#include <cstddef>
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

template<class Base, class ApiBuffer> class D3D9Buffer : public Base
{
public:
    ~D3D9Buffer() override { ReleaseApi(); }
    void ReleaseStorage() override;
    bool IsStorageLost() const override { return m_Buffer == nullptr && this->m_Capacity > 0; }
    // Makes the storage hold `bytes` in `mode` (recreating it when smaller or of another mode)
    // and copies the data in (null: contents undefined). False when the API refused.
    bool Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data);
    // Null (after saying why) for a range outside the buffer or a buffer without storage.
    void* Lock(size_t offset, size_t bytes);
    void Unlock();
    ApiBuffer* GetApiBuffer() const { return m_Buffer; }

private:
    void ReleaseApi();
    HRESULT CreateApi(IDirect3DDevice9& device, UINT bytes, DWORD usage, D3DPOOL pool);
    static const char* KindName();

    ApiBuffer* m_Buffer = nullptr;
    bool m_Locked = false;
};

using VertexBufferD3D9 = D3D9Buffer<VertexBuffer, IDirect3DVertexBuffer9>;
using IndexBufferD3D9 = D3D9Buffer<IndexBuffer, IDirect3DIndexBuffer9>;
