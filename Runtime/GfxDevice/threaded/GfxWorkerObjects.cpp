/*
 * Carries out on the real device what a client recorded for index, vertex and compute constant
 * buffers. Each method reads its payload from the stream in a fixed order, turns client proxies
 * into the real objects they hold, and makes the device call. For constant buffers the proxies are
 * the shared state: creation stores the real handle in them, updates read it and destruction frees
 * them. A payload is read even when its target turns out to be missing.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxOperationPayload.h"

// The commands the worker performs by hand on buffers, declarations, draws and compute objects:
// their payloads carry records, arrays and proxies the list's argument kinds do not describe.

namespace
{
// One word per array element, gathered into arrays of 16 (counts above 16 are cut).
unsigned ReadGfxCount(ThreadedStreamBuffer& stream)
{
    const uint32_t count = ReadGfxWord(stream);
    return count < 16 ? count : 16;
}

// A write the client collected: the real buffer mapped at the offset and filled.
template<class Buffer>
void CopyIntoBuffer(GfxDevice& device, Buffer* real, const GfxCmdEndWriteBuffer& value, const void* data,
                    const char* error, void* (GfxDevice::*begin)(Buffer&, size_t, size_t),
                    void (GfxDevice::*end)(Buffer&, size_t))
{
    // A null buffer is reported with the same error as a bad range. Offset and size are each held
    // to the capacity before their sum is, so a huge value cannot pass by wrapping the sum. With
    // capacity 256, offset 192 and size 64 just fit, while size 80 would end at 272 and is
    // refused.
    const size_t capacity = real ? real->GetCapacity() : 0;
    if (!real || value.offset > capacity || value.size > capacity || value.offset + value.size > capacity)
    {
        ErrorString(error);
        return;
    }
    // A null from begin means there is nowhere to copy to, but end is called all the same, so the
    // two stay paired once the range is accepted.
    if (void* target = (device.*begin)(*real, value.offset, value.size))
        memcpy(target, data, value.size);
    (device.*end)(*real, value.size);
}
} // namespace

// ---- Buffers ----------------------------------------------------------------------------

void GfxDeviceWorker::PerformUpdateIndexBuffer(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    // The data is taken off the stream before the real buffer is looked up, so a command without a
    // real buffer still consumes its whole payload. Without data the device gets a null pointer
    // along with the size.
    const GfxCmdUpdateBuffer value = ReadGfxValue<GfxCmdUpdateBuffer>(stream);
    const void* data = value.hasData ? ReadData(stream, value.size, false) : nullptr;
    if (IndexBuffer* real = RealOf(FromGfxAddress<IndexBuffer>(value.buffer)))
        device.UpdateIndexBuffer(*real, value.mode, value.size, data);
}

void GfxDeviceWorker::PerformUpdateVertexBuffer(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const GfxCmdUpdateBuffer value = ReadGfxValue<GfxCmdUpdateBuffer>(stream);
    const void* data = value.hasData ? ReadData(stream, value.size, false) : nullptr;
    if (VertexBuffer* real = RealOf(FromGfxAddress<VertexBuffer>(value.buffer)))
        device.UpdateVertexBuffer(*real, value.mode, value.size, data);
}

void GfxDeviceWorker::PerformEndWriteIndices(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    // Here the data follows the record without a flag. It is read before CopyIntoBuffer can refuse
    // the range, so the stream ends at the same place either way.
    const GfxCmdEndWriteBuffer value = ReadGfxValue<GfxCmdEndWriteBuffer>(stream);
    const void* data = ReadData(stream, value.size, false);
    CopyIntoBuffer(device, RealOf(FromGfxAddress<IndexBuffer>(value.buffer)), value, data,
                   "Illegal offset/size in BeginWriteIndices()", &GfxDevice::BeginWriteIndices,
                   &GfxDevice::EndWriteIndices);
}

void GfxDeviceWorker::PerformEndWriteVertices(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const GfxCmdEndWriteBuffer value = ReadGfxValue<GfxCmdEndWriteBuffer>(stream);
    const void* data = ReadData(stream, value.size, false);
    CopyIntoBuffer(device, RealOf(FromGfxAddress<VertexBuffer>(value.buffer)), value, data,
                   "Illegal offset/size in BeginWriteVertices()", &GfxDevice::BeginWriteVertices,
                   &GfxDevice::EndWriteVertices);
}

// ---- Compute ----------------------------------------------------------------------------

void GfxDeviceWorker::PerformCreateComputeConstantBuffers(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const unsigned count = ReadGfxCount(stream);
    ClientConstantBuffer* proxies[16] = {};
    uint32_t sizes[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        // The sizes are gathered first because the device makes all the buffers in one call. The
        // handles come back by index, so proxies[i] and real[i] must stay in step.
        proxies[i] = ReadGfxPointer<ClientConstantBuffer>(stream);
        sizes[i] = proxies[i]->size;
    }
    ComputeConstantBufferHandle real[16] = {};
    device.CreateComputeConstantBuffers(count, sizes, real);
    for (unsigned i = 0; i < count; ++i)
        proxies[i]->real = real[i];
    ReleaseGfxCommand<kGfxCmd_CreateComputeConstantBuffers>(stream);
}

void GfxDeviceWorker::PerformDestroyComputeConstantBuffers(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const unsigned count = ReadGfxCount(stream);
    ComputeConstantBufferHandle real[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        // The handle is copied out before the proxy is deleted, because the device call below
        // still needs it. A null proxy keeps its place in the array as a null handle.
        ClientConstantBuffer* proxy = ReadGfxPointer<ClientConstantBuffer>(stream);
        real[i] = proxy ? proxy->real : nullptr;
        KAVRI_DELETE(proxy, kMemGfxThread);
    }
    device.DestroyComputeConstantBuffers(count, real);
    ReleaseGfxCommand<kGfxCmd_DestroyComputeConstantBuffers>(stream);
}

// Per buffer its proxy, size, offset and bind point, then the values as one streamed block.
void GfxDeviceWorker::PerformUpdateComputeConstantBuffers(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const unsigned count = ReadGfxCount(stream);
    // The mask sits between the count and the per-buffer records, and the byte total comes after
    // them, so these reads cannot be reordered.
    const uint32_t dirtyMask = ReadGfxWord(stream);
    ComputeConstantBufferHandle buffers[16] = {};
    uint32_t sizes[16] = {}, offsets[16] = {};
    int bindPoints[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
        ClientConstantBuffer* proxy = ReadGfxPointer<ClientConstantBuffer>(stream);
        buffers[i] = proxy ? proxy->real : nullptr;
        sizes[i] = ReadGfxWord(stream);
        offsets[i] = ReadGfxWord(stream);
        bindPoints[i] = int(ReadGfxWord(stream));
    }
    const uint32_t totalBytes = ReadGfxWord(stream);
    const void* data = ReadData(stream, totalBytes, false, true);
    device.UpdateComputeConstantBuffers(count, buffers, dirtyMask, totalBytes, static_cast<const uint8_t*>(data), sizes,
                                        offsets, bindPoints);
    ReleaseGfxCommand<kGfxCmd_UpdateComputeConstantBuffers>(stream);
}

void GfxDeviceWorker::PerformComputeHandleHook(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    ClientComputeProgram* proxy = ReadGfxPointer<ClientComputeProgram>(stream);
    // The hook is handed the address of a local copy, so a handle it stores there does not reach
    // the proxy.
    ComputeProgramHandle real = proxy ? proxy->real : nullptr;
    device.ComputeHandleHook(&real);
}
