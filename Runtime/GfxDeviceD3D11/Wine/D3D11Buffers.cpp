/*
 * Keeps vertex and index data in Direct3D 11 buffers, with one template serving both kinds. Update
 * creates or reuses the storage, and BeginWrite and EndWrite bracket a partial write. Dynamic
 * buffers are mapped and written directly, while static ones collect the data in a CPU copy that
 * EndWrite hands to the context. One flag records an open write, and both ends of the pair and the
 * release depend on it.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Buffers.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
bool IsDynamicMode(int mode) { return mode != kGfxBufferModeStatic; }
}

// These specialisations have to stand before the template code that calls them, or the compiler
// would instantiate the general version first.
template<> UINT VertexBufferD3D11::BindFlags() { return D3D11_BIND_VERTEX_BUFFER; }
template<> const char* VertexBufferD3D11::KindName() { return "vertex"; }
template<> UINT IndexBufferD3D11::BindFlags() { return D3D11_BIND_INDEX_BUFFER; }
template<> const char* IndexBufferD3D11::KindName() { return "index"; }

template<class Base> void BufferD3D11<Base>::ReleaseApi()
{
    if (m_Buffer != nullptr)
    {
        // Only a dynamic buffer is mapped during a write. For a static one the pending CPU copy is
        // simply abandoned.
        if (m_Writing && IsDynamicMode(this->m_Mode))
            GetD3D11Context()->Unmap(m_Buffer, 0);
        m_Buffer->Release();
    }
    m_Buffer = nullptr;
    m_Writing = false;
}

template<class Base> bool BufferD3D11<Base>::Update(int mode, size_t bytes, const void* data)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr)
        return false;
    // A smaller size reuses the existing storage: 512 bytes fit a buffer of 1024 in the same mode.
    // After a failed creation the pointer is null, so the next call tries again whatever capacity
    // was recorded.
    if (m_Buffer == nullptr || bytes > this->m_Capacity || mode != this->m_Mode)
    {
        ReleaseApi();
        this->m_Mode = mode;
        this->m_Capacity = bytes;
        if (bytes == 0)
            return true;
        D3D11_BUFFER_DESC desc = {};
        desc.ByteWidth = UINT(bytes);
        desc.BindFlags = BindFlags();
        desc.Usage = IsDynamicMode(mode) ? D3D11_USAGE_DYNAMIC : D3D11_USAGE_DEFAULT;
        desc.CPUAccessFlags = IsDynamicMode(mode) ? D3D11_CPU_ACCESS_WRITE : 0;
        D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
        const HRESULT hr = device->CreateBuffer(&desc, data != nullptr ? &initial : nullptr, &m_Buffer);
        if (FAILED(hr))
        {
            char what[96];
            snprintf(what, sizeof(what), "create %s buffer of size %zu", KindName(), bytes);
            PrintD3D11Failure(what, uint32_t(hr));
            m_Buffer = nullptr;
            return false;
        }
        char name[64];
        snprintf(name, sizeof(name), "%s-%s-%zu", IsDynamicMode(mode) ? "Dynamic" : "Static",
                 BindFlags() == D3D11_BIND_VERTEX_BUFFER ? "VB" : "IB", bytes);
        SetDebugNameD3D11(m_Buffer, name);
        return true;
    }
    if (data == nullptr || bytes == 0)
        return true;
    void* target = BeginWrite(0, bytes);
    if (target == nullptr)
        return false;
    memcpy(target, data, bytes);
    EndWrite();
    return true;
}

template<class Base> void* BufferD3D11<Base>::BeginWrite(size_t offset, size_t bytes)
{
    if (m_Buffer == nullptr)
    {
        printf_console("d3d11: attempt to write a %s buffer without storage\n", KindName());
        return nullptr;
    }
    const size_t capacity = this->m_Capacity;
    // Checking the offset first keeps the subtraction from wrapping, and comparing with the
    // remainder avoids an overflowing sum: with a capacity of 100 and an offset of 80, at most 20
    // bytes fit. A second write while one is open is refused too.
    if (offset > capacity || bytes > capacity - offset || m_Writing)
    {
        printf_console("d3d11: a %s buffer write of %zu bytes at %zu does not fit its %zu bytes\n", KindName(), bytes,
                       offset, capacity);
        return nullptr;
    }
    m_WriteOffset = offset;
    if (!IsDynamicMode(this->m_Mode))
    {
        m_WriteCopy.resize(bytes);
        m_Writing = true;
        return m_WriteCopy.data();
    }
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    // Starting at 0 discards the whole old content, not just the range written. Any other offset
    // promises that the GPU isn't using the range, so callers must append behind data already
    // drawn from.
    const HRESULT hr = GetD3D11Context()->Map(
        m_Buffer, 0, offset == 0 ? D3D11_MAP_WRITE_DISCARD : D3D11_MAP_WRITE_NO_OVERWRITE, 0, &mapped);
    if (FAILED(hr))
    {
        char what[64];
        snprintf(what, sizeof(what), "map a %s buffer", KindName());
        PrintD3D11Failure(what, uint32_t(hr));
        return nullptr;
    }
    // Set only after a successful map, so that a failed one is never unmapped.
    m_Writing = true;
    return static_cast<uint8_t*>(mapped.pData) + offset;
}

template<class Base> void BufferD3D11<Base>::EndWrite()
{
    if (m_Buffer == nullptr || !m_Writing)
        return;
    m_Writing = false;
    if (IsDynamicMode(this->m_Mode))
    {
        GetD3D11Context()->Unmap(m_Buffer, 0);
        return;
    }
    // Offsets are in bytes and the right edge is exclusive: 32 bytes at 64 give 64 to 96. Without
    // the box the call would update the entire buffer and read past a shorter copy.
    const D3D11_BOX box = {UINT(m_WriteOffset), 0, 0, UINT(m_WriteOffset + m_WriteCopy.size()), 1, 1};
    GetD3D11Context()->UpdateSubresource(m_Buffer, 0, &box, m_WriteCopy.data(), 0, 0);
    m_WriteCopy.clear();
}

// The member definitions live in this source, so both kinds are instantiated here for other
// sources to link against.
template class BufferD3D11<VertexBuffer>;
template class BufferD3D11<IndexBuffer>;
