/*
 * Translates between the constant buffer and program proxies that callers hold and the real
 * handles the device needs. Serialized calls write proxy addresses to the stream, while direct
 * calls gather the real handles in a local array first. Array entries keep their index throughout,
 * because sizes, offsets and bind points are matched to buffers by position. Creation has to come
 * first, as the later calls cast the handles back to the proxies it made.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"

// The compute operations that carry arrays (at most 16 entries each, as a dispatch passes them)
// or hand out and drop proxies.

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ComputeConstantBufferHandle* outBuffers)
{
    // The local arrays hold 16 entries. A count of 20 becomes 16, and the caller's entries from
    // index 16 on are not touched.
    count = count < 16 ? count : 16;
    ClientConstantBuffer* proxies[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        // The caller gets the proxy as its handle before any real buffer exists, so the handle is
        // the same in both modes; the real one is stored in the proxy below.
        proxies[i] = KAVRI_NEW(ClientConstantBuffer, kMemGfxThread)();
        proxies[i]->size = sizes[i];
        outBuffers[i] = proxies[i];
    }
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateComputeConstantBuffers);
        WriteGfxWord(stream, count);
        for (unsigned i = 0; i < count; ++i)
            WriteGfxPointer(stream, proxies[i]);
        return;
    }
    ComputeConstantBufferHandle real[16] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (unsigned i = 0; i < count; ++i)
        proxies[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers)
{
    count = count < 16 ? count : 16;
    // The serialized path writes the proxies' addresses and leaves the objects alive, since the
    // command still refers to them. The direct path deletes them here.
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_DestroyComputeConstantBuffers);
        WriteGfxWord(stream, count);
        for (unsigned i = 0; i < count; ++i)
            WriteGfxPointer(stream, buffers[i]);
    }
    else
    {
        ComputeConstantBufferHandle real[16] = {};
        for (unsigned i = 0; i < count; ++i)
        {
            ClientConstantBuffer* proxy = static_cast<ClientConstantBuffer*>(buffers[i]);
            // The real handle is read before its proxy is deleted. A null entry stays null in its
            // slot, so the positions of the others do not shift.
            real[i] = proxy ? proxy->real : nullptr;
            KAVRI_DELETE(proxy, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    for (unsigned i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

void GfxDeviceClient::UpdateComputeConstantBuffers(unsigned count, const ComputeConstantBufferHandle* buffers,
                                                   uint32_t dirtyMask, uint32_t totalBytes, const uint8_t* data,
                                                   const uint32_t* sizes, const uint32_t* offsets,
                                                   const int* bindPoints)
{
    count = count < 16 ? count : 16;
    if (!m_Serialize)
    {
        ComputeConstantBufferHandle real[16] = {};
        // Null entries are passed on as null instead of being skipped, which keeps entry i in step
        // with sizes[i], offsets[i] and bindPoints[i].
        for (unsigned i = 0; i < count; ++i)
            real[i] = buffers[i] ? static_cast<ClientConstantBuffer*>(buffers[i])->real : nullptr;
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, totalBytes, data, sizes, offsets,
                                                          bindPoints);
    }
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UpdateComputeConstantBuffers);
    WriteGfxWord(stream, count);
    WriteGfxWord(stream, dirtyMask);
    // Each entry is four items in a fixed order: buffer, size, offset, bind point. The total size
    // comes after the last entry, directly before the data it measures.
    for (unsigned i = 0; i < count; ++i)
    {
        WriteGfxPointer(stream, buffers[i]);
        WriteGfxWord(stream, sizes[i]);
        WriteGfxWord(stream, offsets[i]);
        WriteGfxWord(stream, uint32_t(bindPoints[i]));
    }
    WriteGfxWord(stream, totalBytes);
    WriteBlock(stream, data, totalBytes, false, true);
}

void GfxDeviceClient::ComputeHandleHook(ComputeProgramHandle* handle)
{
    // A null pointer and a handle that holds null both end up as a null proxy.
    ClientComputeProgram* proxy = handle ? static_cast<ClientComputeProgram*>(*handle) : nullptr;
    if (!m_Serialize)
    {
        ComputeProgramHandle real = proxy ? proxy->real : nullptr;
        return m_RealDevice->ComputeHandleHook(&real);
    }
    WriteGfxPointer(Write(kGfxCmd_ComputeHandleHook), proxy);
}
