/*
 * Gives callers index and vertex buffer proxies at once and carries their updates, partial writes,
 * skinning jobs and vertex declarations to the real device. Most calls branch on m_Serialize: when
 * it is set, a command holding the proxy's address goes to the stream, otherwise the real device
 * is called with the proxy's real object. A partial write is a begin/end pair that shares the
 * proxy's writeMemory, writeOffset and writeSize, so both halves must run in the same mode.
 * Skinning branches on m_Threaded instead, and declarations are cached and filled on first
 * request.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"

namespace
{
template<class Proxy> void* BeginClientWrite(Proxy& proxy, size_t offset, size_t bytes)
{
    // Zero for both arguments means the whole buffer: with a capacity of 4096, (0, 0) collects
    // 4096 bytes, while (256, 0) stays at zero bytes and returns null.
    if (offset == 0 && bytes == 0)
        bytes = proxy.GetCapacity();
    // A proxy holds one write at a time, so beginning again before the end discards the bytes
    // collected so far.
    if (proxy.writeMemory)
        KAVRI_FREE(kMemGfxThread, proxy.writeMemory);
    proxy.writeMemory = bytes ? KAVRI_MALLOC_ALIGNED(kMemGfxThread, bytes, 32) : nullptr;
    proxy.writeOffset = offset;
    proxy.writeSize = bytes;
    return proxy.writeMemory;
}

template<class Proxy> void FreeClientWrite(Proxy& proxy)
{
    if (proxy.writeMemory)
        KAVRI_FREE(kMemGfxThread, proxy.writeMemory);
    proxy.writeMemory = nullptr;
    proxy.writeOffset = 0;
    proxy.writeSize = 0;
}
} // namespace

// ---- Buffers ----------------------------------------------------------------------------
// The index and the vertex buffer paths differ only in their commands, proxies and the real
// device's calls. A write in progress is collected in the proxy's own memory and travels when
// it ends.

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    IndexBuffer* buffer = Forward<kGfxCmd_CreateIndexBuffer>();
    RegisterIndexBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    VertexBuffer* buffer = Forward<kGfxCmd_CreateVertexBuffer>();
    RegisterVertexBuffer(buffer);
    return buffer;
}

template<GfxCommand Op, class Proxy>
void GfxDeviceClient::UpdateBuffer(Proxy& proxy, int mode, size_t bytes, const void* data)
{
    // The proxy takes the new mode and size here in both modes, without waiting for a queued
    // command to run, and it counts as restored from a loss.
    proxy.SetModeAndSize(mode, bytes);
    proxy.lost = false;
    if (!m_Serialize)
    {
        // Without a real object there is nothing to update, yet the proxy keeps the mode and size
        // set above.
        if (proxy.real)
            CallGfxOperationDirectly<Op>(*m_RealDevice, *proxy.real, mode, bytes, data);
        return;
    }
    ThreadedStreamBuffer& stream = Write(Op);
    // The last field tells the reader whether a data block follows: 1 with data, 0 for a call that
    // only sets mode and size.
    WriteGfxValue(stream, GfxCmdUpdateBuffer{ToGfxAddress(&proxy), mode, uint32_t(bytes), data ? 1u : 0u});
    if (data)
        WriteBlock(stream, data, bytes, false);
    PublishGfxCommand<Op>(stream);
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer<kGfxCmd_UpdateIndexBuffer>(static_cast<ClientIndexBuffer&>(buffer), mode, bytes, data);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer<kGfxCmd_UpdateVertexBuffer>(static_cast<ClientVertexBuffer&>(buffer), mode, bytes, data);
}

void* GfxDeviceClient::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    ClientIndexBuffer& proxy = static_cast<ClientIndexBuffer&>(buffer);
    // In direct mode the pointer comes from the real device and the proxy's write fields stay
    // untouched, which is why EndWriteBuffer makes the same test before it looks at them.
    if (!m_Serialize)
        return proxy.real ? m_RealDevice->BeginWriteIndices(*proxy.real, offset, bytes) : nullptr;
    return BeginClientWrite(proxy, offset, bytes);
}

void* GfxDeviceClient::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    ClientVertexBuffer& proxy = static_cast<ClientVertexBuffer&>(buffer);
    if (!m_Serialize)
        return proxy.real ? m_RealDevice->BeginWriteVertices(*proxy.real, offset, bytes) : nullptr;
    return BeginClientWrite(proxy, offset, bytes);
}

template<GfxCommand Op, class Proxy> void GfxDeviceClient::EndWriteBuffer(Proxy& proxy, size_t writtenBytes)
{
    if (!m_Serialize)
    {
        if (proxy.real)
            CallGfxOperationDirectly<Op>(*m_RealDevice, *proxy.real, writtenBytes);
        return;
    }
    // Ending with zero bytes, or after a begin that returned null, sends no command. The block
    // starts at the beginning of writeMemory, so writtenBytes must not exceed the size that was
    // begun; writeOffset only says where it lands in the buffer.
    if (writtenBytes != 0 && proxy.writeMemory)
    {
        ThreadedStreamBuffer& stream = Write(Op);
        WriteGfxValue(stream,
                      GfxCmdEndWriteBuffer{ToGfxAddress(&proxy), uint32_t(proxy.writeOffset), uint32_t(writtenBytes)});
        WriteBlock(stream, proxy.writeMemory, writtenBytes, false);
        PublishGfxCommand<Op>(stream);
    }
    // Runs after the block is written, and also when nothing was sent, so no write stays open on
    // the proxy.
    FreeClientWrite(proxy);
}

void GfxDeviceClient::EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes)
{
    EndWriteBuffer<kGfxCmd_EndWriteIndices>(static_cast<ClientIndexBuffer&>(buffer), writtenBytes);
}

void GfxDeviceClient::EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes)
{
    EndWriteBuffer<kGfxCmd_EndWriteVertices>(static_cast<ClientVertexBuffer&>(buffer), writtenBytes);
}

void GfxDeviceClient::KeepDeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    // Only the client's own bookkeeping ends here: the buffer leaves the registry and an
    // unfinished write is dropped with its memory. The proxy object itself is not deleted here.
    m_IndexBuffers.Remove(buffer);
    FreeClientWrite(static_cast<ClientIndexBuffer&>(*buffer));
}

void GfxDeviceClient::KeepDeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    m_VertexBuffers.Remove(buffer);
    FreeClientWrite(static_cast<ClientVertexBuffer&>(*buffer));
}

// ---- Skinning jobs and declarations ----------------------------------------------------

void GfxDeviceClient::BeginSkinningJobs(JobFunc* function, SkinMeshInfo* infos, int count)
{
    // The test is m_Threaded, not m_Serialize. On the direct path the caller's records are changed
    // in place, so afterwards their vertexBuffer fields hold real buffers instead of proxies.
    if (!m_Threaded)
    {
        // The real device maps the real buffers; the jobs receive the caller's records.
        for (int i = 0; i < count; ++i)
            infos[i].vertexBuffer = RealOf(infos[i].vertexBuffer);
        return m_RealDevice->BeginSkinningJobs(function, infos, count);
    }
    ThreadedStreamBuffer& stream = Write(kGfxCmd_BeginSkinningJobs);
    WriteGfxPointer(stream, reinterpret_cast<const void*>(function));
    WriteGfxWord(stream, uint32_t(count));
    // The address of the caller's array travels in addition to one record per job. The records
    // follow in index order and carry the proxy's address, so here the caller's array is not
    // modified.
    WriteGfxPointer(stream, infos);
    for (int i = 0; i < count; ++i)
        WriteGfxValue(stream, GfxCmdSkinJob{infos[i].skinHandle, ToGfxAddress(infos[i].outVertices),
                                            ToGfxAddress(infos[i].vertexBuffer), uint32_t(infos[i].byteOffset),
                                            uint32_t(infos[i].byteSize)});
    PublishGfxCommand<kGfxCmd_BeginSkinningJobs>(stream);
}

VertexDeclaration* GfxDeviceClient::DeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout&)
{
    // The layout is ignored because the proxy is made empty; GetVertexDeclaration, which also has
    // the layout, fills it.
    return reinterpret_cast<VertexDeclaration*>(KAVRI_NEW(ClientVertexDeclaration, kMemGfxThread)());
}

void GfxDeviceClient::DeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    KAVRI_DELETE(reinterpret_cast<ClientVertexDeclaration*>(declaration), kMemGfxThread);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    VertexDeclaration* declaration = m_Declarations.GetVertexDecl(layout);
    ClientVertexDeclaration* proxy = reinterpret_cast<ClientVertexDeclaration*>(declaration);
    // The flag lets a cached declaration be returned again without another creation call or
    // command.
    if (!proxy->created)
        FillProxy<kGfxCmd_GetVertexDeclaration>(*proxy, layout);
    proxy->created = true;
    return declaration;
}
