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
DWORD LockFlagsOf(int mode, size_t offset)
{
    return IsDynamicMode(mode) ? (offset == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE) : 0;
}

template<class ApiBuffer> void ReleaseApi(ApiBuffer*& buffer, bool& locked)
{
    if (buffer == nullptr)
        return;
    if (locked)
        buffer->Unlock();
    locked = false;
    buffer->Release();
    buffer = nullptr;
}

template<class ApiBuffer>
void* LockApi(ApiBuffer* buffer, int mode, size_t capacity, size_t offset, size_t bytes, bool& locked, const char* kind)
{
    if (buffer == nullptr)
    {
        printf_console("d3d: attempt to write a %s buffer without storage\n", kind);
        return nullptr;
    }
    if (offset > capacity || bytes > capacity - offset || locked)
    {
        printf_console("d3d: a %s buffer write of %zu bytes at %zu does not fit its %zu bytes\n", kind, bytes, offset,
                       capacity);
        return nullptr;
    }
    void* data = nullptr;
    const HRESULT hr = buffer->Lock(UINT(offset), UINT(bytes), &data, LockFlagsOf(mode, offset));
    if (FAILED(hr))
    {
        printf_console("d3d: failed to lock a %s buffer [%s]\n", kind, GetD3D9ErrorString(uint32_t(hr)));
        return nullptr;
    }
    locked = true;
    return data;
}
}

VertexBufferD3D9::~VertexBufferD3D9() { ReleaseApi(m_Buffer, m_Locked); }

void VertexBufferD3D9::ReleaseStorage()
{
    // Managed storage survives a reset; the others go and are made again at the next write.
    if (IsDynamicMode(m_Mode))
        ReleaseApi(m_Buffer, m_Locked);
}

bool VertexBufferD3D9::Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data)
{
    if (m_Buffer == nullptr || bytes > m_Capacity || mode != m_Mode)
    {
        ReleaseApi(m_Buffer, m_Locked);
        m_Mode = mode;
        m_Capacity = bytes;
        if (bytes == 0)
            return true;
        const HRESULT hr = device.CreateVertexBuffer(UINT(bytes), UsageOf(mode), 0, PoolOf(mode), &m_Buffer, nullptr);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create vertex buffer of size %zu [%s]\n", bytes,
                           GetD3D9ErrorString(uint32_t(hr)));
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

void* VertexBufferD3D9::Lock(size_t offset, size_t bytes)
{
    return LockApi(m_Buffer, m_Mode, m_Capacity, offset, bytes, m_Locked, "vertex");
}

void VertexBufferD3D9::Unlock()
{
    if (m_Buffer != nullptr && m_Locked)
        m_Buffer->Unlock();
    m_Locked = false;
}

IndexBufferD3D9::~IndexBufferD3D9() { ReleaseApi(m_Buffer, m_Locked); }

void IndexBufferD3D9::ReleaseStorage()
{
    if (IsDynamicMode(m_Mode))
        ReleaseApi(m_Buffer, m_Locked);
}

bool IndexBufferD3D9::Update(IDirect3DDevice9& device, int mode, size_t bytes, const void* data)
{
    if (m_Buffer == nullptr || bytes > m_Capacity || mode != m_Mode)
    {
        ReleaseApi(m_Buffer, m_Locked);
        m_Mode = mode;
        m_Capacity = bytes;
        if (bytes == 0)
            return true;
        const HRESULT hr =
            device.CreateIndexBuffer(UINT(bytes), UsageOf(mode), D3DFMT_INDEX16, PoolOf(mode), &m_Buffer, nullptr);
        if (FAILED(hr))
        {
            printf_console("d3d: failed to create index buffer of size %zu [%s]\n", bytes,
                           GetD3D9ErrorString(uint32_t(hr)));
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

void* IndexBufferD3D9::Lock(size_t offset, size_t bytes)
{
    return LockApi(m_Buffer, m_Mode, m_Capacity, offset, bytes, m_Locked, "index");
}

void IndexBufferD3D9::Unlock()
{
    if (m_Buffer != nullptr && m_Locked)
        m_Buffer->Unlock();
    m_Locked = false;
}
