/*
 * Implements the shared body of vertex and index buffers, with small specialisations for what
 * differs: the creation call and the name used in logs. The mode decides usage, pool and lock
 * flags together, so a change of mode means new storage. Update makes or replaces the storage and
 * then writes through Lock and Unlock, the same pair that callers can use directly.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Buffers.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

namespace
{
bool IsDynamicMode(int mode) { return mode != kGfxBufferModeStatic; }
DWORD UsageOf(int mode) { return IsDynamicMode(mode) ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_WRITEONLY; }
D3DPOOL PoolOf(int mode) { return IsDynamicMode(mode) ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED; }
// Offset 0 discards the old contents, which the GPU may still be reading; any later offset, say
// 256, promises not to touch data that draws already use. A dynamic buffer therefore has to be
// filled upward from 0. Both flags are valid for dynamic buffers only, so static ones pass 0.
DWORD LockFlagsOf(int mode, size_t offset)
{
    return IsDynamicMode(mode) ? (offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE) : 0;
}
}

template<> HRESULT VertexBufferD3D9::CreateApi(IDirect3DDevice9& device, UINT bytes, DWORD usage, D3DPOOL pool)
{
    return device.CreateVertexBuffer(bytes, usage, 0, pool, &m_Buffer, nullptr);
}
template<> const char* VertexBufferD3D9::KindName() { return "vertex"; }
template<> HRESULT IndexBufferD3D9::CreateApi(IDirect3DDevice9& device, UINT bytes, DWORD usage, D3DPOOL pool)
{
    return device.CreateIndexBuffer(bytes, usage, D3DFMT_INDEX16, pool, &m_Buffer, nullptr);
}
template<> const char* IndexBufferD3D9::KindName() { return "index"; }

template<class Base, class ApiBuffer> void D3D9Buffer<Base, ApiBuffer>::ReleaseApi()
{
    if (m_Buffer == nullptr)
        return;
    if (m_Locked)
        m_Buffer->Unlock();
    m_Locked = false;
    m_Buffer->Release();
    m_Buffer = nullptr;
}

// The capacity is left as it was, so IsStorageLost then reports true for a dynamic buffer that had
// a size.
template<class Base, class ApiBuffer> void D3D9Buffer<Base, ApiBuffer>::ReleaseStorage()
{
    // Managed storage survives a reset; the others go and are made again at the next write.
    if (IsDynamicMode(this->m_Mode))
        ReleaseApi();
}

template<class Base, class ApiBuffer>
bool D3D9Buffer<Base, ApiBuffer>::Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data)
{
    // Within one mode storage only grows: after 1000 bytes, an update of 400 reuses it and one of
    // 1200 replaces it.
    if (m_Buffer == nullptr || bytes > this->m_Capacity || mode != this->m_Mode)
    {
        ReleaseApi();
        this->m_Mode = mode;
        this->m_Capacity = bytes;
        if (bytes == 0)
            return true;
        const HRESULT hr = CreateApi(device, UINT(bytes), UsageOf(mode), PoolOf(mode));
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create %s buffer of size %zu [%s]\n", KindName(), bytes,
                           GetD3D9ErrorString(uint32_t(hr)));
            // The capacity keeps the requested size, so the buffer counts as lost, and the null
            // pointer makes the next Update try again.
            m_Buffer = nullptr;
            return false;
        }
    }
    if (data == nullptr || bytes == 0)
        return true;
    void* target = Lock(0, bytes);
    if (target == nullptr)
        return false;
    memcpy(target, data, bytes);
    Unlock();
    return true;
}

template<class Base, class ApiBuffer> void* D3D9Buffer<Base, ApiBuffer>::Lock(size_t offset, size_t bytes)
{
    if (m_Buffer == nullptr)
    {
        printf_console("d3d: attempt to write a %s buffer without storage\n", KindName());
        return nullptr;
    }
    const size_t capacity = this->m_Capacity;
    // Subtracting avoids the overflow that offset + bytes could have: with a capacity of 100 and
    // an offset of 60, 40 bytes pass and 41 fail. A second lock before Unlock is refused here too.
    if (offset > capacity || bytes > capacity - offset || m_Locked)
    {
        printf_console("d3d: a %s buffer write of %zu bytes at %zu does not fit its %zu bytes\n", KindName(), bytes,
                       offset, capacity);
        return nullptr;
    }
    void* data = nullptr;
    const HRESULT hr = m_Buffer->Lock(UINT(offset), UINT(bytes), &data, LockFlagsOf(this->m_Mode, offset));
    if (FAILED(hr))
    {
        printf_console("d3d: failed to lock a %s buffer [%s]\n", KindName(), GetD3D9ErrorString(uint32_t(hr)));
        return nullptr;
    }
    m_Locked = true;
    return data;
}

template<class Base, class ApiBuffer> void D3D9Buffer<Base, ApiBuffer>::Unlock()
{
    if (m_Buffer != nullptr && m_Locked)
        m_Buffer->Unlock();
    m_Locked = false;
}

template class D3D9Buffer<VertexBuffer, IDirect3DVertexBuffer9>;
template class D3D9Buffer<IndexBuffer, IDirect3DIndexBuffer9>;
