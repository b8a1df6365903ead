/*
 * Carries out commands read from a ThreadedStreamBuffer, mostly as calls on the real GfxDevice. A
 * handler has to consume exactly what its command carries, even when it then skips the device
 * call, because the next command starts right behind. Client objects arrive as proxies: creation
 * stores the real object in the proxy, and later commands reach it through the proxy or RealOf.
 * Where a client waits for a command, the handler signals m_Handshake as its last step. The stream
 * is either the command queue or a display list being played, which PerformCallDisplayList starts
 * and PerformEndDisplayList ends.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstring>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxShaderServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxOperationPayload.h"

// The commands the worker performs by hand: combiners and shaders, skinning and batching jobs, render targets,
// presents, fences, statistics, ownership, display lists and the streamed dynamic buffer.

// ---- Combiners, properties and shaders --------------------------------------------------

void GfxDeviceWorker::PerformCreateTextureCombiners(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    ClientTextureCombiners* proxy = ReadGfxPointer<ClientTextureCombiners>(stream);
    const GfxCmdCreateTextureCombiners value = ReadGfxValue<GfxCmdCreateTextureCombiners>(stream);
    // The real object is kept in the proxy, where PerformSetTextureCombiners finds it; the stages
    // also come from the proxy, so the command itself carries only the small fixed record.
    proxy->real = device.CreateTextureCombiners(value.stageCount, proxy->stages, nullptr, value.hasPrimaryColor != 0,
                                                value.specular != 0);
}

void GfxDeviceWorker::PerformSetTextureCombiners(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    // The client resolved the stages' values; the count comes from the proxy on both sides.
    ClientTextureCombiners* proxy = ReadGfxPointer<ClientTextureCombiners>(stream);
    const int count = GfxCombinerValueCount(proxy);
    const GfxTextureBinding* bindings = nullptr;
    const float(*scaleOffsets)[4] = nullptr;
    const float(*colors)[4] = nullptr;
    if (count > 0)
    {
        // The first item holds count bindings followed by count scale-offsets of 16 bytes each,
        // the second holds the colors. With a count of 2, the scale-offsets start at 2 *
        // sizeof(GfxTextureBinding) and the colors are an item of 32 bytes. Both items are read
        // before the proxy is examined, so the stream stays in step even if nothing is set.
        const uint8_t* first = static_cast<const uint8_t*>(ReadGfxItem(stream, GfxCombinerBindingsItemSize(count), 16));
        colors = static_cast<const float(*)[4]>(ReadGfxItem(stream, size_t(count) * 16));
        if (first != nullptr)
        {
            bindings = reinterpret_cast<const GfxTextureBinding*>(first);
            scaleOffsets = reinterpret_cast<const float(*)[4]>(first + size_t(count) * sizeof(GfxTextureBinding));
        }
    }
    // A null proxy clears the combiners. A proxy without a real object, or with no values read,
    // leaves the device's current combiners as they are.
    if (proxy == nullptr)
        device.SetTextureCombinersThreadable(nullptr, nullptr, nullptr, nullptr);
    else if (proxy->real != nullptr && bindings != nullptr && colors != nullptr)
        device.SetTextureCombinersThreadable(proxy->real, bindings, scaleOffsets, colors);
    // The arrays were not copied here, so their bytes may be given back only after the device call
    // has used them.
    ReleaseGfxCommand<kGfxCmd_SetTextureCombiners>(stream);
}

void GfxDeviceWorker::PerformSetMaterialProperties(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    GfxPropertyBlockContents contents;
    contents.propertyCount = ReadGfxWord(stream);
    contents.valueCount = ReadGfxWord(stream);
    // One block carries the property records first and the floats after them. With 3 properties
    // and 8 values, the floats start at 3 * kGfxPropertyRecordSize and take 32 bytes.
    const size_t recordsSize = size_t(contents.propertyCount) * kGfxPropertyRecordSize;
    const uint8_t* bytes = static_cast<const uint8_t*>(
        ReadData(stream, recordsSize + size_t(contents.valueCount) * sizeof(float), false, false));
    contents.properties = bytes;
    contents.values = bytes ? reinterpret_cast<const float*>(bytes + recordsSize) : nullptr;
    GetGfxShaderServices().SetPropertyBlockContents(device, contents);
    ReleaseGfxCommand<kGfxCmd_SetMaterialProperties>(stream);
}

// Both forms of a pass's programs: with the caller's property sheet (the caller waits), or
// threadable with the stages' value buffers following as one block.
void GfxDeviceWorker::PerformSetShadersMainThread(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const GfxCmdSetShaders value = ReadGfxValue<GfxCmdSetShaders>(stream);
    GpuProgram* programs[kShaderStageCount];
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        programs[stage] = FromGfxAddress<GpuProgram>(value.programs[stage]);
    // The threadable form ends here: it has no property sheet to hand over and signals no
    // completion.
    if (value.threadable)
        return SetShadersThreadableFromStream(device, stream, value, programs);
    device.SetShadersMainThread(programs, FromGfxAddress<const Tintral::PropertySheet>(value.properties));
    // On the queue the client waits for a command with a sheet; played from a list, it waits
    // for the list's play instead (GfxDeviceClient::EndRecording).
    if (value.properties && &stream == m_CommandQueue)
    {
        stream.ReadReleaseData();
        m_Handshake.SignalCompletion();
    }
}

void GfxDeviceWorker::SetShadersThreadableFromStream(GfxDevice& device, ThreadedStreamBuffer& stream,
                                                     const GfxCmdSetShaders& value,
                                                     GpuProgram* const programs[kShaderStageCount])
{
    const GpuProgramParameters* parameters[kShaderStageCount];
    const uint8_t* buffers[kShaderStageCount] = {};
    size_t total = 0;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        parameters[stage] = FromGfxAddress<const GpuProgramParameters>(value.parameters[stage]);
        total += value.sizes[stage];
    }
    // The stages' buffers lie back to back in stage order without their own headers. Sizes of 64,
    // 0 and 32 make a block of 96 bytes: the first stage gets offset 0, the second a null buffer,
    // the third offset 64. When all sizes are 0, no block is read.
    if (total > 0)
    {
        const uint8_t* block = static_cast<const uint8_t*>(ReadData(stream, total, false, false));
        for (int stage = 0; stage < kShaderStageCount; ++stage)
        {
            buffers[stage] = value.sizes[stage] > 0 ? block : nullptr;
            block += value.sizes[stage];
        }
    }
    device.SetShadersThreadable(programs, parameters, buffers, value.sizes);
}

// ---- Skinning and batching --------------------------------------------------------------

void GfxDeviceWorker::PerformBeginSkinningJobs(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    JobFunc* function = reinterpret_cast<JobFunc*>(ReadGfxPointer<void>(stream));
    const int count = int(ReadGfxWord(stream));
    // The jobs receive the caller's records (they stay valid until the jobs end); the real
    // device maps the real buffers into them.
    SkinMeshInfo* infos = ReadGfxPointer<SkinMeshInfo>(stream);
    // Only these five fields are overwritten in the caller's records; whatever else the caller put
    // there reaches the device unchanged. The vertex buffer arrives as a client proxy and has to
    // be replaced by its real object first.
    for (int i = 0; i < count; ++i)
    {
        const GfxCmdSkinJob job = ReadGfxValue<GfxCmdSkinJob>(stream);
        infos[i].skinHandle = job.skinHandle;
        infos[i].outVertices = FromGfxAddress<void*>(job.outVertices);
        infos[i].vertexBuffer = RealOf(FromGfxAddress<VertexBuffer>(job.vertexBuffer));
        infos[i].byteOffset = job.byteOffset;
        infos[i].byteSize = job.byteSize;
    }
    device.BeginSkinningJobs(function, infos, count);
    ReleaseGfxCommand<kGfxCmd_BeginSkinningJobs>(stream);
}

// ---- Frames, fences, statistics and ownership -------------------------------------------

void GfxDeviceWorker::PerformPresentFrame(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const void* argument = nullptr;
    const GfxPresentRecord record = GfxCommandHandshake::ReadPresent(stream, argument);
    // An argument selects PresentFrame with channels, none selects a plain back buffer present.
    // The bytes are copied into a local so that the device gets a proper ChannelAssigns object.
    if (argument)
    {
        ChannelAssigns channels;
        memcpy(static_cast<void*>(&channels), argument, sizeof(channels));
        device.PresentFrame(&channels);
    }
    else
        device.PresentBackBuffer();
    m_Handshake.FinishPresent(stream, record);
}

void GfxDeviceWorker::PerformInsertCPUFence(ThreadedStreamBuffer& stream, GfxDevice&)
{
    ReleaseGfxCommand<kGfxCmd_InsertCPUFence>(stream);
    m_Handshake.PassFence();
}

void GfxDeviceWorker::PerformBeginFrameStats(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    device.GetFrameStats().collecting = true;
    device.BeginFrameStats();
    // The stream's wait time is a running total, so its value now is the baseline that
    // PerformEndFrameStats subtracts. A total of 40 here and 43 at the end takes 3 off the frame
    // time.
    m_ReadWaitAtFrameStart = stream.GetTotalReadWaitTime();
}

// The render thread's frame time leaves out its waits for commands.
void GfxDeviceWorker::PerformEndFrameStats(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    device.EndFrameStats();
    device.GetFrameStats().frameTime -= float(stream.GetTotalReadWaitTime() - m_ReadWaitAtFrameStart);
}

void GfxDeviceWorker::PerformSynchronizeStats(ThreadedStreamBuffer&, GfxDevice& device)
{
    // The copy is made under the lock so that a thread reading m_StatsCopy under the same lock
    // never sees it half updated.
    m_StatsLock.Lock();
    m_StatsCopy.CopyDrawStatsFrom(device.GetFrameStats());
    m_StatsLock.Unlock();
}

void GfxDeviceWorker::PerformQuit(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    m_Quit = true;
    stream.ReadReleaseData();
    // The main thread takes the device back once this thread is gone; a context left current
    // here could not be made current there.
    if (m_ThreadStarted)
        device.ReleaseThreadOwnership();
    // Signalled last: once the client wakes it may take the device, so ownership must already be
    // released here.
    m_Handshake.SignalCompletion();
}

// Named from the client's side: when the client releases the device, this thread acquires it. The
// signal follows the acquisition, so the client resumes only after the handover is done.
void GfxDeviceWorker::PerformReleaseThreadOwnership(ThreadedStreamBuffer&, GfxDevice& device)
{
    device.AcquireThreadOwnership();
    if (m_OwnsDevice)
        SetRealGfxDeviceThreadOwner();
    m_Handshake.SignalCompletion();
}

// The mirror case: this thread lets go before it signals, so that the client can acquire the
// device when it wakes.
void GfxDeviceWorker::PerformAcquireThreadOwnership(ThreadedStreamBuffer&, GfxDevice& device)
{
    device.ReleaseThreadOwnership();
    m_Handshake.SignalCompletion();
}

// ---- Display lists and the streamed dynamic buffer --------------------------------------

void GfxDeviceWorker::PerformCallDisplayList(ThreadedStreamBuffer& stream, GfxDevice&)
{
    GfxDisplayList* list = ReadGfxPointer<GfxDisplayList>(stream);
    // From the command queue the client took the reference this playback drops; a call
    // recorded in another list takes its own, as that list may be played again.
    if (m_PlaybackDepth > 0)
        list->AddRef();
    uint8_t* bytes = list->GetWritableData();
    // The values follow the call in stream order, not enum order: textures come before handles.
    // Two float patches and one matrix patch are read as items of 4, 4 and 64 bytes.
    for (int kind : kGfxPatchStreamOrder)
    {
        const size_t size = GfxPatchValueSize(kind);
        for (const GfxPatch& patch : list->m_Patches.tables[kind])
        {
            const void* value = ReadGfxItem(stream, size);
            // The item is consumed even when it does not fit, which keeps later values aligned
            // with their patches. In a list of 64 bytes, a float at offset 60 is written and one
            // at 61 is skipped.
            if (value && patch.offset + size <= list->GetSize())
                memcpy(bytes + patch.offset, value, size);
        }
    }
    // Patching has to be complete before this, since playback reads the same bytes.
    PushDisplayList(*list);
}

void GfxDeviceWorker::PerformEndDisplayList(ThreadedStreamBuffer&, GfxDevice&)
{
    if (m_PlaybackDepth > 0)
        PopDisplayList();
}

void GfxDeviceWorker::PerformDynamicVBOChunk(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const GfxCmdDynamicChunk value = ReadGfxValue<GfxCmdDynamicChunk>(stream);
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    uint16_t* indices = nullptr;
    const bool ok = vbo.GetChunk(value.stride, value.vertexCount, value.indexCount, GfxPrimitiveType(value.topology),
                                 &vertices, &indices);
    const size_t vertexBytes = size_t(value.vertexCount) * value.stride;
    // The block is read even if GetChunk failed, as its bytes are in the stream either way. The
    // vertices are copied out before the indices are read, because both reads share m_Temporary
    // and the second may overwrite the first.
    const void* vertexData = ReadGfxDataBlock(stream, vertexBytes, kGfxDataBlockStreamed, m_Temporary);
    if (ok && vertices)
        memcpy(vertices, vertexData, vertexBytes);
    // An index block exists only for a nonzero count, at 2 bytes per index: 6 indices take 12
    // bytes.
    if (value.indexCount != 0)
    {
        const void* indexData =
            ReadGfxDataBlock(stream, size_t(value.indexCount) * 2, kGfxDataBlockStreamed, m_Temporary);
        if (ok && indices)
            memcpy(indices, indexData, size_t(value.indexCount) * 2);
    }
    // Only a chunk that was obtained is released, and only after both copies into it are finished.
    if (ok)
        vbo.ReleaseChunk(value.vertexCount, value.indexCount);
    stream.ReadReleaseData();
}

void GfxDeviceWorker::PerformDynamicVBODraw(ThreadedStreamBuffer& stream, GfxDevice& device)
{
    const GfxCmdDynamicDraw value = ReadGfxValue<GfxCmdDynamicDraw>(stream);
    // Draws the chunk filled by an earlier PerformDynamicVBOChunk, so the two commands must stay
    // in that order.
    device.GetDynamicVBO().DrawChunk(value.channels, RealOf(FromGfxAddress<VertexDeclaration>(value.declaration)));
    stream.ReadReleaseData();
}
