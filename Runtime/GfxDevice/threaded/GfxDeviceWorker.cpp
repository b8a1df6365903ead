#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

namespace
{
std::atomic<uint32_t> s_LastCommand{0};

// How far the reader may get past its last release before it releases on its own: commands
// the table leaves unreleased would otherwise keep the writer from the ring's space.
size_t ReadDistance(const ThreadedStreamBuffer& stream, size_t from)
{
    const size_t position = stream.GetReadPos();
    return position >= from ? position - from : position + stream.GetBufferSize() - from;
}

template<class T> T ReadPayload(ThreadedStreamBuffer& stream) { return ReadGfxValue<T>(stream); }

// One word per array element, gathered into arrays of 16 (counts above 16 are cut).
unsigned ReadCount(ThreadedStreamBuffer& stream)
{
    const uint32_t count = ReadGfxWord(stream);
    return count < 16 ? count : 16;
}
}

uint32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandQueue)
    : m_Temporary(kMemDynamicArray), m_CurrentStream(commandQueue), m_CommandQueue(commandQueue)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_ThreadStarted)
    {
        m_Thread.WaitForExit(true);
        m_ThreadStarted = false;
        if (m_OwnsDevice)
            SetRealGfxDeviceThreadOwner();
        if (m_Device)
            m_Device->AcquireThreadOwnership();
    }
    while (m_PlaybackDepth > 0)
        PopDisplayList();
    if (m_OwnsDevice)
        DestroyRealGfxDevice();
}

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread, bool referenceDevice)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, referenceDevice);
    if (!device)
        return nullptr;
    SetRealGfxDevice(device);
    m_Device = device;
    m_OwnsDevice = true;
    if (startThread)
        StartThread();
    return device;
}

GfxDevice* GfxDeviceWorker::StartupWithDevice(GfxDevice& device, bool startThread)
{
    m_Device = &device;
    m_OwnsDevice = false;
    if (startThread)
        StartThread();
    return m_Device;
}

void GfxDeviceWorker::StartThread()
{
    if (!m_CommandQueue)
        return;
    m_Thread.SetName("KavriGfxDeviceWorker");
    m_Device->ReleaseThreadOwnership();
    m_ThreadStarted = m_Thread.Run(&GfxDeviceWorker::ThreadEntry, this);
    if (m_ThreadStarted)
        m_Thread.SetPriority(kNormalPriority);
    else
        m_Device->AcquireThreadOwnership();
}

void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(data);
    worker.m_Device->AcquireThreadOwnership();
    if (worker.m_OwnsDevice)
        SetRealGfxDeviceThreadOwner();
    worker.RunLoop();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    while (!m_Quit)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::GetStatistics(GfxDeviceStats& out)
{
    m_StatsLock.Lock();
    out.CopyDrawStatsFrom(m_StatsCopy);
    m_StatsLock.Unlock();
}

void GfxDeviceWorker::FreeTemporary()
{
    m_Temporary.clear();
    m_Temporary.shrink_to_fit();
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

const void* GfxDeviceWorker::ReadData(ThreadedStreamBuffer& stream, size_t size, bool pointerForm, bool alwaysStreamed)
{
    GfxDataBlockRule rule;
    rule.pointerRequested = pointerForm;
    rule.alwaysStreamed = alwaysStreamed;
    rule.inlineOnly = m_PlaybackDepth > 0;
    return ReadGfxDataBlock(stream, size, SelectGfxDataBlockForm(size, stream.GetBufferSize(), rule), m_Temporary);
}

void GfxDeviceWorker::PushDisplayList(GfxDisplayList& list)
{
    if (m_PlaybackDepth >= kPlaybackCapacity)
    {
        ErrorString("GfxDevice: display lists nest deeper than 4 levels; the innermost call is skipped");
        list.Release();
        return;
    }
    m_PlaybackLists[m_PlaybackDepth] = &list;
    ThreadedStreamBuffer& stream = m_PlaybackStreams[m_PlaybackDepth];
    stream.CreateReadOnly(list.GetData(), list.GetSize());
    m_CurrentStream = &stream;
    ++m_PlaybackDepth;
}

void GfxDeviceWorker::PopDisplayList()
{
    --m_PlaybackDepth;
    GfxDisplayList* list = m_PlaybackLists[m_PlaybackDepth];
    m_PlaybackLists[m_PlaybackDepth] = nullptr;
    // The read-only stream is pointed at the next list's bytes when one is played at this depth.
    m_CurrentStream = m_PlaybackDepth > 0 ? &m_PlaybackStreams[m_PlaybackDepth - 1] : m_CommandQueue;
    if (list)
        list->Release();
}

void GfxDeviceWorker::PlayDisplayList(GfxDisplayList& list)
{
    list.AddRef();
    const int depth = m_PlaybackDepth;
    PushDisplayList(list);
    while (m_PlaybackDepth > depth)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    if (&stream == m_CommandQueue && ReadDistance(stream, m_LastRelease) >= stream.GetBufferSize() / 8)
    {
        stream.ReadReleaseData();
        m_LastRelease = stream.GetReadPos();
    }

    GfxDevice& device = *m_Device;
    const GfxCommand command = ReadGfxCommand(stream, GetLastCommand());
    switch (command)
    {
        case kGfxCmd_InvalidateState: device.InvalidateState(); break;
        case kGfxCmd_SetMaxBufferedFrames: device.SetMaxBufferedFrames(int(ReadGfxWord(stream))); break;
        case kGfxCmd_Clear:
        {
            const GfxCmdClear clear = ReadPayload<GfxCmdClear>(stream);
            device.Clear(clear.flags, ColorRGBAf(clear.color[0], clear.color[1], clear.color[2], clear.color[3]),
                         clear.depth, clear.stencil);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetUserBackfaceMode: device.SetUserBackfaceMode(ReadGfxFlag(stream)); break;
        case kGfxCmd_SetForceCullMode: device.SetForceCullMode(int(ReadGfxWord(stream))); break;
        case kGfxCmd_SetInvertProjectionMatrix: device.SetInvertProjectionMatrix(ReadGfxFlag(stream)); break;
        case kGfxCmd_CreateBlendState:
        {
            ClientBlendState* proxy = ReadGfxPointer<ClientBlendState>(stream);
            proxy->real = device.CreateBlendState(proxy->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateDepthState:
        {
            ClientDepthState* proxy = ReadGfxPointer<ClientDepthState>(stream);
            proxy->real = device.CreateDepthState(proxy->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateStencilState:
        {
            ClientStencilState* proxy = ReadGfxPointer<ClientStencilState>(stream);
            proxy->real = device.CreateStencilState(proxy->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateRasterState:
        {
            ClientRasterState* proxy = ReadGfxPointer<ClientRasterState>(stream);
            proxy->real = device.CreateRasterState(proxy->sourceState);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetBlendState:
        {
            const GfxCmdSetBlendState value = ReadPayload<GfxCmdSetBlendState>(stream);
            device.SetBlendState(RealOf(FromGfxAddress<const DeviceBlendState>(value.state)), value.alphaRef);
            break;
        }
        case kGfxCmd_SetDepthState: device.SetDepthState(RealOf(ReadGfxPointer<const DeviceDepthState>(stream))); break;
        case kGfxCmd_SetStencilState:
        {
            const GfxCmdSetStencilState value = ReadPayload<GfxCmdSetStencilState>(stream);
            device.SetStencilState(RealOf(FromGfxAddress<const DeviceStencilState>(value.state)), value.stencilRef);
            break;
        }
        case kGfxCmd_SetRasterState:
            device.SetRasterState(RealOf(ReadGfxPointer<const DeviceRasterState>(stream)));
            break;
        case kGfxCmd_SetSRGBWrite: device.SetSRGBWrite(ReadGfxFlag(stream)); break;
        case kGfxCmd_SetWorldMatrix: device.SetWorldMatrix(ReadPayload<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetViewMatrix: device.SetViewMatrix(ReadPayload<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetProjectionMatrix: device.SetProjectionMatrix(ReadPayload<Matrix4x4f>(stream)); break;
        case kGfxCmd_SetLODFade: device.SetLODFade(ReadPayload<float>(stream)); break;
        case kGfxCmd_SetLightmapST: device.SetLightmapST(ReadPayload<Vector4f>(stream)); break;
        case kGfxCmd_SetBackfaceMode: device.SetBackfaceMode(ReadGfxByteWord(stream) != 0); break;
        case kGfxCmd_SetFFLighting:
        {
            const GfxCmdSetFFLighting value = ReadPayload<GfxCmdSetFFLighting>(stream);
            device.SetFFLighting(value.on != 0, value.separateSpecular != 0, value.colorMaterial);
            break;
        }
        case kGfxCmd_SetMaterial: device.SetMaterial(ReadPayload<GfxMaterialParams>(stream)); break;
        case kGfxCmd_SetColor:
        {
            float color[4];
            memcpy(color, ReadGfxItem(stream, sizeof(color)), sizeof(color));
            device.SetColor(color);
            break;
        }
        case kGfxCmd_SetViewport: device.SetViewport(ReadPayload<RectInt>(stream)); break;
        case kGfxCmd_SetScissorRect: device.SetScissorRect(ReadPayload<RectInt>(stream)); break;
        case kGfxCmd_DisableScissor: device.DisableScissor(); break;
        case kGfxCmd_CreateTextureCombiners:
        {
            ClientTextureCombiners* proxy = ReadGfxPointer<ClientTextureCombiners>(stream);
            const GfxCmdCreateTextureCombiners value = ReadPayload<GfxCmdCreateTextureCombiners>(stream);
            proxy->real = device.CreateTextureCombiners(value.stageCount, proxy->stages, nullptr,
                                                        value.hasPrimaryColor != 0, value.specular != 0);
            break;
        }
        case kGfxCmd_DeleteTextureCombiners:
        {
            ClientTextureCombiners* proxy = ReadGfxPointer<ClientTextureCombiners>(stream);
            if (proxy->real)
                device.DeleteTextureCombiners(proxy->real);
            KAVRI_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmd_SetTextureCombiners:
        {
            ClientTextureCombiners* proxy = ReadGfxPointer<ClientTextureCombiners>(stream);
            const Tintral::PropertySheet* properties = ReadGfxPointer<const Tintral::PropertySheet>(stream);
            BuiltinShaderParamValues* clientValues = ReadGfxPointer<BuiltinShaderParamValues>(stream);
            if (proxy == nullptr)
            {
                // A pass without stages (the sheet is one that lives as long as the process, and
                // is not read); the client does not wait for it.
                device.SetTextureCombiners(nullptr, *properties);
                break;
            }
            if (proxy->real)
            {
                const ScopedBuiltinParamValues clientBuiltins(clientValues);
                device.SetTextureCombiners(proxy->real, *properties);
            }
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_SetTexture:
        {
            const GfxCmdSetTexture value = ReadPayload<GfxCmdSetTexture>(stream);
            device.SetTexture(value.shaderStage, value.unit, value.samplerUnit, value.texture,
                              TextureDimension(value.dim), value.bias);
            break;
        }
        case kGfxCmd_SetTextureParams:
        {
            const GfxCmdSetTextureParams value = ReadPayload<GfxCmdSetTextureParams>(stream);
            device.SetTextureParams(value.texture, TextureDimension(value.dim), value.filter, value.wrap,
                                    value.anisoLevel, (value.hasMipMap & 0xff) != 0, value.colorSpace);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetMaterialProperties:
        {
            const MaterialPropertyBlock* block = ReadGfxPointer<const MaterialPropertyBlock>(stream);
            device.SetMaterialProperties(*block);
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_CreateGpuProgram:
        {
            const GfxCmdCreateGpuProgram value = ReadPayload<GfxCmdCreateGpuProgram>(stream);
            GpuProgram* program = device.CreateGpuProgram(FromGfxAddress<const char>(value.source),
                                                          *FromGfxAddress<GpuProgramCreation>(value.output));
            *FromGfxAddress<GpuProgram*>(value.result) = program;
            m_Handshake.SignalCompletion();
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetShadersMainThread:
        {
            const GfxCmdSetShaders value = ReadPayload<GfxCmdSetShaders>(stream);
            GpuProgram* programs[kShaderStageCount];
            for (int stage = 0; stage < kShaderStageCount; ++stage)
                programs[stage] = FromGfxAddress<GpuProgram>(value.programs[stage]);
            if (value.threadable)
            {
                SetShadersThreadableFromStream(device, stream, value, programs);
                break;
            }
            device.SetShadersMainThread(programs, FromGfxAddress<const Tintral::PropertySheet>(value.properties));
            if (value.properties)
            {
                stream.ReadReleaseData();
                m_Handshake.SignalCompletion();
            }
            break;
        }
        case kGfxCmd_DestroySubProgram: device.DestroySubProgram(ReadGfxPointer<Tintral::SubProgram>(stream)); break;
        case kGfxCmd_SetConstantBufferInfo:
        {
            const int name = int(ReadGfxWord(stream));
            device.SetConstantBufferInfo(name, int(ReadGfxWord(stream)));
            break;
        }
        case kGfxCmd_DisableLights: device.DisableLights(int(ReadGfxWord(stream))); break;
        case kGfxCmd_SetLight:
        {
            const int light = int(ReadGfxWord(stream));
            device.SetLight(light, ReadPayload<GfxVertexLight>(stream));
            break;
        }
        case kGfxCmd_SetAmbient:
        {
            float ambient[4];
            memcpy(ambient, ReadGfxItem(stream, sizeof(ambient)), sizeof(ambient));
            device.SetAmbient(ambient);
            break;
        }
        case kGfxCmd_EnableFog: device.EnableFog(ReadPayload<GfxFogParams>(stream)); break;
        case kGfxCmd_DisableFog: device.DisableFog(); break;
        case kGfxCmd_EndAllSkinningJobs:
            device.EndAllSkinningJobs();
            stream.ReadReleaseData();
            break;
        case kGfxCmd_EndSkinningJob: device.EndSkinningJob(ReadGfxWord(stream)); break;
        case kGfxCmd_BeginSkinningJobs:
        {
            JobFunc* function = reinterpret_cast<JobFunc*>(ReadGfxPointer<void>(stream));
            const int count = int(ReadGfxWord(stream));
            // The jobs receive the caller's records (they stay valid until the jobs end); the
            // real device maps the real buffers into them.
            SkinMeshInfo* infos = ReadGfxPointer<SkinMeshInfo>(stream);
            for (int i = 0; i < count; ++i)
            {
                const GfxCmdSkinJob job = ReadPayload<GfxCmdSkinJob>(stream);
                infos[i].skinHandle = job.skinHandle;
                infos[i].outVertices = FromGfxAddress<void*>(job.outVertices);
                infos[i].vertexBuffer = RealOf(FromGfxAddress<VertexBuffer>(job.vertexBuffer));
                infos[i].byteOffset = job.byteOffset;
                infos[i].byteSize = job.byteSize;
            }
            device.BeginSkinningJobs(function, infos, count);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_BeginDynamicBatching:
        {
            const GfxCmdBeginDynamicBatching value = ReadPayload<GfxCmdBeginDynamicBatching>(stream);
            device.BeginDynamicBatching(value.channels, value.channelMask, value.stride,
                                        RealOf(FromGfxAddress<VertexDeclaration>(value.declaration)), value.maxVertices,
                                        value.maxIndices, GfxPrimitiveType(value.topology));
            break;
        }
        case kGfxCmd_AddStaticBatchStats:
        {
            int32_t values[3];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.AddStaticBatchStats(values[0], values[1], values[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DynamicBatchMesh:
        {
            const Matrix4x4f matrix = ReadPayload<Matrix4x4f>(stream);
            const GfxCmdDynamicBatchMesh value = ReadPayload<GfxCmdDynamicBatchMesh>(stream);
            VertexBufferData data;
            data.data = FromGfxAddress<const uint8_t>(value.data);
            data.channelMask = value.channelMask;
            data.stride = value.stride;
            data.vertexCount = value.vertexCount;
            device.DynamicBatchMesh(matrix, data, value.firstVertex, value.drawVertexCount,
                                    FromGfxAddress<const uint16_t>(value.indices), value.indexCount,
                                    value.transformFlags);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DynamicBatchGeometryJobs:
        {
            const int jobCount = int(ReadGfxWord(stream));
            const GeometryJobInstruction* jobs = static_cast<const GeometryJobInstruction*>(ReadGfxItem(
                stream, sizeof(GeometryJobInstruction) * size_t(jobCount), alignof(GeometryJobInstruction)));
            const int transformFloats = int(ReadGfxWord(stream));
            const float* transform =
                static_cast<const float*>(ReadGfxItem(stream, sizeof(float) * size_t(transformFloats)));
            device.DynamicBatchGeometryJobs(jobs, jobCount, transform, transformFloats);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DynamicBatchVertices:
        {
            const Matrix4x4f matrix = ReadPayload<Matrix4x4f>(stream);
            const GfxCmdDynamicBatchVertices value = ReadPayload<GfxCmdDynamicBatchVertices>(stream);
            device.DynamicBatchVertices(matrix, FromGfxAddress<const void>(value.vertices), value.vertexCount,
                                        FromGfxAddress<const uint16_t>(value.indices), value.indexCount,
                                        value.transformFlags);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_AddSpriteToDynamicBatch:
        {
            const Matrix4x4f matrix = ReadPayload<Matrix4x4f>(stream);
            const GfxCmdAddSpriteToDynamicBatch value = ReadPayload<GfxCmdAddSpriteToDynamicBatch>(stream);
            device.AddSpriteToDynamicBatch(matrix, FromGfxAddress<const void>(value.vertices), value.vertexCount,
                                           FromGfxAddress<const uint16_t>(value.indices), value.indexCount,
                                           value.color);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_EndDynamicBatching:
            device.EndDynamicBatching(int(ReadGfxWord(stream)));
            stream.ReadReleaseData();
            break;
        case kGfxCmd_AddDynamicBatchStats:
        {
            int32_t values[3];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.AddDynamicBatchStats(values[0], values[1], values[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_AddSetPassCall: device.AddSetPassCall(); break;
        case kGfxCmd_ReleaseSharedMeshData: device.ReleaseSharedMeshData(ReadGfxPointer<SharedMeshData>(stream)); break;
        case kGfxCmd_ReleaseSharedTextureData:
            device.ReleaseSharedTextureData(ReadGfxPointer<SharedTextureData>(stream));
            break;
        case kGfxCmd_CreateGpuSkinningBuffer:
            ReadGfxPointer<ClientGpuSkinningBuffer>(stream)->real = device.CreateGpuSkinningBuffer();
            break;
        case kGfxCmd_DeleteGpuSkinningBuffer:
        {
            ClientGpuSkinningBuffer* proxy = ReadGfxPointer<ClientGpuSkinningBuffer>(stream);
            if (proxy->real)
                device.DeleteGpuSkinningBuffer(proxy->real);
            KAVRI_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmd_UpdateGpuSkinningPose:
        {
            ClientGpuSkinningBuffer* proxy = ReadGfxPointer<ClientGpuSkinningBuffer>(stream);
            const int count = int(ReadGfxWord(stream));
            const void* bones = ReadData(stream, sizeof(Matrix4x4f) * size_t(count), false);
            device.UpdateGpuSkinningPose(proxy ? proxy->real : nullptr, static_cast<const Matrix4x4f*>(bones), count);
            break;
        }
        case kGfxCmd_SkinOnGpu:
        {
            const GfxCmdSkinOnGpu value = ReadPayload<GfxCmdSkinOnGpu>(stream);
            device.SkinOnGpu(RealOf(FromGfxAddress<VertexBuffer>(value.source)),
                             FromGfxAddress<const void>(value.skinData), value.vertexCount, value.channelMask,
                             value.bonesPerVertex, RealOf(FromGfxAddress<VertexBuffer>(value.destination)),
                             RealOf(FromGfxAddress<GpuSkinningBuffer>(value.pose)), value.flags);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateRenderColorSurface:
        {
            ClientRenderSurface* proxy = ReadGfxPointer<ClientRenderSurface>(stream);
            const GfxCmdCreateColorSurface value = ReadPayload<GfxCmdCreateColorSurface>(stream);
            proxy->real =
                device
                    .CreateRenderColorSurface(value.texture, value.width, value.height, value.samples, value.depth,
                                              TextureDimension(value.dim), value.format, value.flags)
                    .object;
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateRenderDepthSurface:
        {
            ClientRenderSurface* proxy = ReadGfxPointer<ClientRenderSurface>(stream);
            const GfxCmdCreateDepthSurface value = ReadPayload<GfxCmdCreateDepthSurface>(stream);
            proxy->real = device
                              .CreateRenderDepthSurface(value.texture, value.width, value.height, value.samples,
                                                        TextureDimension(value.dim), value.depthFormat, value.flags)
                              .object;
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DestroyRenderSurface:
        {
            ClientRenderSurface* proxy = ReadGfxPointer<ClientRenderSurface>(stream);
            RenderSurfaceHandle real(proxy->real);
            if (real.IsValid())
                device.DestroyRenderSurface(real);
            KAVRI_DELETE(proxy, kMemNewDelete);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DiscardContents:
        {
            RenderSurfaceHandle real = RealOf(RenderSurfaceHandle(ReadGfxPointer<RenderSurfaceBase>(stream)));
            device.DiscardContents(real);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetRenderTargets:
        {
            const GfxCmdRenderTargets value = ReadPayload<GfxCmdRenderTargets>(stream);
            GfxRenderTargetSetup setup;
            for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            {
                setup.color[i] = RealOf(RenderSurfaceHandle(FromGfxAddress<RenderSurfaceBase>(value.color[i])));
                if (i < value.colorCount && !setup.color[i].IsValid())
                    setup.color[i] = device.GetBackBufferColorSurface();
            }
            setup.depth = RealOf(RenderSurfaceHandle(FromGfxAddress<RenderSurfaceBase>(value.depth)));
            if (!setup.depth.IsValid())
                setup.depth = device.GetBackBufferDepthSurface();
            setup.colorCount = value.colorCount;
            setup.mipLevel = value.mipLevel;
            setup.cubemapFace = value.cubemapFace;
            setup.flags = value.flags;
            memcpy(setup.colorLoadAction, value.colorLoadAction, sizeof(setup.colorLoadAction));
            memcpy(setup.colorStoreAction, value.colorStoreAction, sizeof(setup.colorStoreAction));
            setup.depthLoadAction = value.depthLoadAction;
            setup.depthStoreAction = value.depthStoreAction;
            device.SetRenderTargets(setup);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ResolveColorSurface:
        {
            RenderSurfaceHandle source = RealOf(RenderSurfaceHandle(ReadGfxPointer<RenderSurfaceBase>(stream)));
            RenderSurfaceHandle destination = RealOf(RenderSurfaceHandle(ReadGfxPointer<RenderSurfaceBase>(stream)));
            device.ResolveColorSurface(source, destination);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ResolveDepthIntoTexture:
        {
            RenderSurfaceHandle color = RealOf(RenderSurfaceHandle(ReadGfxPointer<RenderSurfaceBase>(stream)));
            RenderSurfaceHandle depth = RealOf(RenderSurfaceHandle(ReadGfxPointer<RenderSurfaceBase>(stream)));
            device.ResolveDepthIntoTexture(color, depth);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_SetSurfaceFlags:
        {
            const GfxCmdSurfaceFlags value = ReadPayload<GfxCmdSurfaceFlags>(stream);
            device.SetSurfaceFlags(RealOf(RenderSurfaceHandle(FromGfxAddress<RenderSurfaceBase>(value.surface))),
                                   value.flags, value.mask);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_RegisterNativeTexture:
        {
            const GfxCmdRegisterNativeTexture value = ReadPayload<GfxCmdRegisterNativeTexture>(stream);
            device.RegisterNativeTexture(value.texture, FromGfxAddress<void>(value.nativeTexture));
            break;
        }
        case kGfxCmd_UnregisterNativeTexture: device.UnregisterNativeTexture(ReadGfxWord(stream)); break;
        case kGfxCmd_UploadTexture2D:
        {
            const GfxCmdUploadTexture2D value = ReadPayload<GfxCmdUploadTexture2D>(stream);
            const void* data = ReadData(stream, size_t(value.dataSize), (value.uploadFlags & 1) != 0);
            device.UploadTexture2D(value.texture, TextureDimension(value.dim), static_cast<const uint8_t*>(data),
                                   value.dataSize, value.width, value.height, value.format, value.mipCount,
                                   value.uploadFlags, value.skipMipLevels, value.colorSpace);
            stream.ReadReleaseData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTextureSubData2D:
        {
            const GfxCmdUploadTextureSubData2D value = ReadPayload<GfxCmdUploadTextureSubData2D>(stream);
            const void* data = ReadData(stream, size_t(value.dataSize), false);
            device.UploadTextureSubData2D(value.texture, static_cast<const uint8_t*>(data), value.dataSize,
                                          value.mipLevel, value.x, value.y, value.width, value.height, value.format,
                                          value.colorSpace);
            stream.ReadReleaseData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTextureCube:
        {
            const GfxCmdUploadTextureCube value = ReadPayload<GfxCmdUploadTextureCube>(stream);
            const void* data = ReadData(stream, size_t(value.dataSize), (value.uploadFlags & 1) != 0);
            device.UploadTextureCube(value.texture, static_cast<const uint8_t*>(data), value.dataSize,
                                     value.faceDataSize, value.size, value.format, value.mipCount, value.uploadFlags,
                                     value.colorSpace);
            stream.ReadReleaseData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_UploadTexture3D:
        {
            const GfxCmdUploadTexture3D value = ReadPayload<GfxCmdUploadTexture3D>(stream);
            const void* data = ReadData(stream, size_t(value.dataSize), (value.uploadFlags & 1) != 0);
            device.UploadTexture3D(value.texture, static_cast<const uint8_t*>(data), value.dataSize, value.width,
                                   value.height, value.depth, value.format, value.mipCount, value.uploadFlags);
            stream.ReadReleaseData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_DeleteTexture:
            device.DeleteTexture(ReadGfxWord(stream));
            stream.ReadReleaseData();
            break;
        case kGfxCmd_CreateSparseTexture:
        {
            const GfxCmdCreateSparseTexture value = ReadPayload<GfxCmdCreateSparseTexture>(stream);
            *FromGfxAddress<SparseTextureTileSize>(value.result) = device.CreateSparseTexture(
                value.texture, value.width, value.height, value.format, value.mipCount, value.colorSpace);
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_UploadSparseTextureTile:
        {
            const GfxCmdUploadSparseTile value = ReadPayload<GfxCmdUploadSparseTile>(stream);
            const void* data = value.dataSize ? ReadData(stream, size_t(value.dataSize), false) : nullptr;
            device.UploadSparseTextureTile(value.texture, value.tileX, value.tileY, value.mipLevel,
                                           static_cast<const uint8_t*>(data), value.dataSize, value.rowPitch);
            stream.ReadReleaseData();
            FreeTemporary();
            break;
        }
        case kGfxCmd_BeginFrame: device.BeginFrame(); break;
        case kGfxCmd_EndFrame: device.EndFrame(); break;
        case kGfxCmd_PresentFrame:
        {
            const void* argument = nullptr;
            const GfxPresentRecord record = GfxCommandHandshake::ReadPresent(stream, argument);
            if (argument)
            {
                ChannelAssigns channels;
                memcpy(static_cast<void*>(&channels), argument, sizeof(channels));
                device.PresentFrame(&channels);
            }
            else
                device.PresentBackBuffer();
            m_Handshake.FinishPresent(stream, record);
            break;
        }
        case kGfxCmd_HandleInvalidState:
        {
            uint8_t* result = ReadGfxPointer<uint8_t>(stream);
            *result = device.HandleInvalidState() ? 1 : 0;
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_FinishRendering:
            device.FinishRendering();
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        case kGfxCmd_InsertCPUFence:
            stream.ReadReleaseData();
            m_Handshake.PassFence();
            break;
        case kGfxCmd_ImmediateVertex:
        {
            float v[3];
            memcpy(v, ReadGfxItem(stream, sizeof(v)), sizeof(v));
            device.ImmediateVertex(v[0], v[1], v[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateNormal:
        {
            float v[3];
            memcpy(v, ReadGfxItem(stream, sizeof(v)), sizeof(v));
            device.ImmediateNormal(v[0], v[1], v[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateColor:
        {
            float v[4];
            memcpy(v, ReadGfxItem(stream, sizeof(v)), sizeof(v));
            device.ImmediateColor(v[0], v[1], v[2], v[3]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateTexCoordAll:
        {
            float v[3];
            memcpy(v, ReadGfxItem(stream, sizeof(v)), sizeof(v));
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateTexCoord:
        {
            const int unit = int(ReadGfxWord(stream));
            float v[3];
            memcpy(v, ReadGfxItem(stream, sizeof(v)), sizeof(v));
            device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ImmediateBegin:
        {
            const GfxCmdImmediateBegin value = ReadPayload<GfxCmdImmediateBegin>(stream);
            if (value.hasChannels)
            {
                const ChannelAssigns channels = ReadPayload<ChannelAssigns>(stream);
                device.ImmediateBegin(GfxPrimitiveType(value.type), &channels);
            }
            else
                device.ImmediateBegin(GfxPrimitiveType(value.type), nullptr);
            break;
        }
        case kGfxCmd_ImmediateEnd:
            device.ImmediateEnd();
            stream.ReadReleaseData();
            break;
        case kGfxCmd_CaptureScreenshot:
        {
            const GfxCmdCaptureScreenshot value = ReadPayload<GfxCmdCaptureScreenshot>(stream);
            *FromGfxAddress<uint8_t>(value.result) = device.CaptureScreenshot(
                value.left, value.bottom, value.width, value.height, FromGfxAddress<uint8_t>(value.pixels));
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_ReadbackImage:
        {
            const GfxCmdReadbackImage value = ReadPayload<GfxCmdReadbackImage>(stream);
            *FromGfxAddress<uint8_t>(value.result) =
                device.ReadbackImage(*FromGfxAddress<ImageReference>(value.image), value.left, value.bottom,
                                     value.width, value.height, value.destX, value.destY);
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_GrabIntoRenderTexture:
        {
            const GfxCmdGrabIntoRenderTexture value = ReadPayload<GfxCmdGrabIntoRenderTexture>(stream);
            device.GrabIntoRenderTexture(RealOf(RenderSurfaceHandle(FromGfxAddress<RenderSurfaceBase>(value.color))),
                                         RealOf(RenderSurfaceHandle(FromGfxAddress<RenderSurfaceBase>(value.depth))),
                                         value.x, value.y, value.width, value.height);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ActivateGraphicsContext:
            device.ActivateGraphicsContext(ReadGfxPointer<GraphicsContext>(stream));
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        case kGfxCmd_ResetFrameStats: device.ResetFrameStats(); break;
        case kGfxCmd_BeginFrameStats:
            device.GetFrameStats().collecting = true;
            device.BeginFrameStats();
            m_ReadWaitAtFrameStart = stream.GetTotalReadWaitTime();
            break;
        case kGfxCmd_EndFrameStats:
            device.EndFrameStats();
            device.GetFrameStats().frameTime -= float(stream.GetTotalReadWaitTime() - m_ReadWaitAtFrameStart);
            break;
        case kGfxCmd_SaveDrawStats: device.SaveDrawStats(); break;
        case kGfxCmd_RestoreDrawStats: device.RestoreDrawStats(); break;
        case kGfxCmd_SynchronizeStats:
            m_StatsLock.Lock();
            m_StatsCopy.CopyDrawStatsFrom(device.GetFrameStats());
            m_StatsLock.Unlock();
            break;
        case kGfxCmd_SetGlobalDepthBias:
        {
            const float factor = ReadPayload<float>(stream);
            device.SetGlobalDepthBias(factor, ReadPayload<float>(stream));
            break;
        }
        case kGfxCmd_SetWireframe: device.SetWireframe(ReadGfxFlag(stream)); break;
        case kGfxCmd_Quit:
            m_Quit = true;
            stream.ReadReleaseData();
            // The main thread takes the device back once this thread is gone; a context left
            // current here could not be made current there.
            if (m_ThreadStarted)
                device.ReleaseThreadOwnership();
            m_Handshake.SignalCompletion();
            break;
        case kGfxCmd_CreateIndexBuffer:
            ReadGfxPointer<ClientIndexBuffer>(stream)->real = device.CreateIndexBuffer();
            break;
        case kGfxCmd_CreateVertexBuffer:
            ReadGfxPointer<ClientVertexBuffer>(stream)->real = device.CreateVertexBuffer();
            break;
        case kGfxCmd_UpdateIndexBuffer:
        case kGfxCmd_UpdateVertexBuffer:
        {
            const GfxCmdUpdateBuffer value = ReadPayload<GfxCmdUpdateBuffer>(stream);
            const void* data = value.hasData ? ReadData(stream, value.size, false) : nullptr;
            if (command == kGfxCmd_UpdateIndexBuffer)
            {
                if (IndexBuffer* real = RealOf(FromGfxAddress<IndexBuffer>(value.buffer)))
                    device.UpdateIndexBuffer(*real, value.mode, value.size, data);
            }
            else if (VertexBuffer* real = RealOf(FromGfxAddress<VertexBuffer>(value.buffer)))
                device.UpdateVertexBuffer(*real, value.mode, value.size, data);
            break;
        }
        case kGfxCmd_EndWriteIndices:
        case kGfxCmd_EndWriteVertices:
        {
            const GfxCmdEndWriteBuffer value = ReadPayload<GfxCmdEndWriteBuffer>(stream);
            const void* data = ReadData(stream, value.size, false);
            GfxBufferBase* real = command == kGfxCmd_EndWriteIndices
                                      ? static_cast<GfxBufferBase*>(RealOf(FromGfxAddress<IndexBuffer>(value.buffer)))
                                      : static_cast<GfxBufferBase*>(RealOf(FromGfxAddress<VertexBuffer>(value.buffer)));
            const size_t capacity = real ? real->GetCapacity() : 0;
            if (!real || value.offset > capacity || value.size > capacity || value.offset + value.size > capacity)
            {
                ErrorString(command == kGfxCmd_EndWriteIndices ? "Illegal offset/size in BeginWriteIndices()"
                                                               : "Illegal offset/size in BeginWriteVertices()");
                break;
            }
            if (command == kGfxCmd_EndWriteIndices)
            {
                IndexBuffer& buffer = *static_cast<IndexBuffer*>(real);
                if (void* target = device.BeginWriteIndices(buffer, value.offset, value.size))
                    memcpy(target, data, value.size);
                device.EndWriteIndices(buffer, value.size);
            }
            else
            {
                VertexBuffer& buffer = *static_cast<VertexBuffer*>(real);
                if (void* target = device.BeginWriteVertices(buffer, value.offset, value.size))
                    memcpy(target, data, value.size);
                device.EndWriteVertices(buffer, value.size);
            }
            break;
        }
        case kGfxCmd_DeleteIndexBuffer:
        {
            ClientIndexBuffer* proxy = ReadGfxPointer<ClientIndexBuffer>(stream);
            if (proxy->real)
                device.DeleteIndexBuffer(proxy->real);
            KAVRI_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmd_DeleteVertexBuffer:
        {
            ClientVertexBuffer* proxy = ReadGfxPointer<ClientVertexBuffer>(stream);
            if (proxy->real)
                device.DeleteVertexBuffer(proxy->real);
            KAVRI_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmd_GetVertexDeclaration:
        {
            ClientVertexDeclaration* proxy = ReadGfxPointer<ClientVertexDeclaration>(stream);
            proxy->real = device.GetVertexDeclaration(ReadPayload<VertexChannelsLayout>(stream));
            break;
        }
        case kGfxCmd_DrawBuffers:
        {
            const GfxCmdDrawBuffers value = ReadPayload<GfxCmdDrawBuffers>(stream);
            VertexStreamSource streams[16];
            const int streamCount = value.streamCount;
            for (int i = 0; i < streamCount; ++i)
            {
                const GfxCmdStreamSource source = ReadPayload<GfxCmdStreamSource>(stream);
                if (i < 16)
                    streams[i] = VertexStreamSource{RealOf(FromGfxAddress<VertexBuffer>(source.buffer)), source.stride};
            }
            const DrawBuffersRange* ranges = static_cast<const DrawBuffersRange*>(
                ReadGfxItem(stream, sizeof(DrawBuffersRange) * size_t(value.rangeCount)));
            device.DrawBuffers(RealOf(FromGfxAddress<IndexBuffer>(value.indices)), streams,
                               streamCount < 16 ? streamCount : 16, ranges, value.rangeCount,
                               RealOf(FromGfxAddress<VertexDeclaration>(value.declaration)), value.channels);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DynamicVBOChunk:
        {
            const GfxCmdDynamicChunk value = ReadPayload<GfxCmdDynamicChunk>(stream);
            DynamicVBO& vbo = device.GetDynamicVBO();
            void* vertices = nullptr;
            uint16_t* indices = nullptr;
            const bool ok = vbo.GetChunk(value.stride, value.vertexCount, value.indexCount,
                                         GfxPrimitiveType(value.topology), &vertices, &indices);
            const size_t vertexBytes = size_t(value.vertexCount) * value.stride;
            const void* vertexData = ReadGfxDataBlock(stream, vertexBytes, kGfxDataBlockStreamed, m_Temporary);
            if (ok && vertices)
                memcpy(vertices, vertexData, vertexBytes);
            if (value.indexCount != 0)
            {
                const void* indexData =
                    ReadGfxDataBlock(stream, size_t(value.indexCount) * 2, kGfxDataBlockStreamed, m_Temporary);
                if (ok && indices)
                    memcpy(indices, indexData, size_t(value.indexCount) * 2);
            }
            if (ok)
                vbo.ReleaseChunk(value.vertexCount, value.indexCount);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DynamicVBODraw:
        {
            const GfxCmdDynamicDraw value = ReadPayload<GfxCmdDynamicDraw>(stream);
            device.GetDynamicVBO().DrawChunk(value.channels,
                                             RealOf(FromGfxAddress<VertexDeclaration>(value.declaration)));
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CallDisplayList:
        {
            GfxDisplayList* list = ReadGfxPointer<GfxDisplayList>(stream);
            // From the command queue the client took the reference this playback drops; a call
            // recorded in another list takes its own, as that list may be played again.
            if (m_PlaybackDepth > 0)
                list->AddRef();
            uint8_t* bytes = list->GetWritableData();
            for (int kind : kGfxPatchStreamOrder)
            {
                const size_t size = GfxPatchValueSize(kind);
                for (const GfxPatch& patch : list->m_Patches.tables[kind])
                {
                    const void* value = ReadGfxItem(stream, size);
                    if (value && patch.offset + size <= list->GetSize())
                        memcpy(bytes + patch.offset, value, size);
                }
            }
            PushDisplayList(*list);
            break;
        }
        case kGfxCmd_EndDisplayList:
            if (m_PlaybackDepth > 0)
                PopDisplayList();
            break;
        case kGfxCmd_ReleaseThreadOwnership:
            device.AcquireThreadOwnership();
            if (m_OwnsDevice)
                SetRealGfxDeviceThreadOwner();
            m_Handshake.SignalCompletion();
            break;
        case kGfxCmd_AcquireThreadOwnership:
            device.ReleaseThreadOwnership();
            m_Handshake.SignalCompletion();
            break;
        case kGfxCmd_InsertCustomMarker: device.InsertCustomMarker(int(ReadGfxWord(stream))); break;
        case kGfxCmd_SetComputeBufferData:
        {
            const ComputeBufferID id = ReadGfxWord(stream);
            const uint32_t bytes = ReadGfxWord(stream);
            const void* data = ReadData(stream, bytes, false, true);
            device.SetComputeBufferData(id, data, bytes);
            break;
        }
        case kGfxCmd_GetComputeBufferData:
        {
            const GfxCmdGetComputeBufferData value = ReadPayload<GfxCmdGetComputeBufferData>(stream);
            device.GetComputeBufferData(value.buffer, FromGfxAddress<void>(value.destination), value.bytes);
            stream.ReadReleaseData();
            m_Handshake.SignalCompletion();
            break;
        }
        case kGfxCmd_CopyComputeBufferCount:
        {
            uint32_t values[3];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.CopyComputeBufferCount(values[0], values[1], values[2]);
            break;
        }
        case kGfxCmd_SetRandomWriteTargetTexture:
        {
            uint32_t values[2];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.SetRandomWriteTargetTexture(int(values[0]), values[1]);
            break;
        }
        case kGfxCmd_SetRandomWriteTargetBuffer:
        {
            uint32_t values[2];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.SetRandomWriteTargetBuffer(int(values[0]), values[1]);
            break;
        }
        case kGfxCmd_ClearRandomWriteTargets: device.ClearRandomWriteTargets(); break;
        case kGfxCmd_CreateComputeProgram:
        {
            ClientComputeProgram* proxy = ReadGfxPointer<ClientComputeProgram>(stream);
            const uint32_t bytes = ReadGfxWord(stream);
            const void* code = ReadData(stream, bytes, false, true);
            proxy->real = device.CreateComputeProgram(static_cast<const uint8_t*>(code), bytes);
            break;
        }
        case kGfxCmd_DestroyComputeProgram:
        {
            ClientComputeProgram* proxy = ReadGfxPointer<ClientComputeProgram>(stream);
            if (proxy->real)
                device.DestroyComputeProgram(proxy->real);
            KAVRI_DELETE(proxy, kMemGfxThread);
            break;
        }
        case kGfxCmd_CreateComputeConstantBuffers:
        {
            const unsigned count = ReadCount(stream);
            ClientConstantBuffer* proxies[16] = {};
            uint32_t sizes[16] = {};
            for (unsigned i = 0; i < count; ++i)
            {
                proxies[i] = ReadGfxPointer<ClientConstantBuffer>(stream);
                sizes[i] = proxies[i]->size;
            }
            ComputeConstantBufferHandle real[16] = {};
            device.CreateComputeConstantBuffers(count, sizes, real);
            for (unsigned i = 0; i < count; ++i)
                proxies[i]->real = real[i];
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DestroyComputeConstantBuffers:
        {
            const unsigned count = ReadCount(stream);
            ComputeConstantBufferHandle real[16] = {};
            for (unsigned i = 0; i < count; ++i)
            {
                ClientConstantBuffer* proxy = ReadGfxPointer<ClientConstantBuffer>(stream);
                real[i] = proxy ? proxy->real : nullptr;
                KAVRI_DELETE(proxy, kMemGfxThread);
            }
            device.DestroyComputeConstantBuffers(count, real);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_CreateComputeBuffer:
        {
            const GfxCmdCreateComputeBuffer value = ReadPayload<GfxCmdCreateComputeBuffer>(stream);
            device.CreateComputeBuffer(value.buffer, value.count, value.stride, value.flags);
            break;
        }
        case kGfxCmd_DestroyComputeBuffer: device.DestroyComputeBuffer(ReadGfxWord(stream)); break;
        case kGfxCmd_UpdateComputeConstantBuffers:
        {
            const unsigned count = ReadCount(stream);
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
            device.UpdateComputeConstantBuffers(count, buffers, dirtyMask, totalBytes,
                                                static_cast<const uint8_t*>(data), sizes, offsets, bindPoints);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_ComputeHandleHook:
        {
            ClientComputeProgram* proxy = ReadGfxPointer<ClientComputeProgram>(stream);
            ComputeProgramHandle real = proxy ? proxy->real : nullptr;
            device.ComputeHandleHook(&real);
            break;
        }
        case kGfxCmd_UpdateComputeResources:
        {
            TextureID textures[16] = {}, outputTextures[16] = {};
            int textureBindPoints[16] = {}, inputBindPoints[16] = {};
            uint32_t samplers[16] = {}, outputBindPoints[16] = {};
            ComputeBufferID inputBuffers[16] = {}, outputBuffers[16] = {};
            const unsigned textureCount = ReadCount(stream);
            for (unsigned i = 0; i < textureCount; ++i)
            {
                textures[i] = ReadGfxWord(stream);
                textureBindPoints[i] = int(ReadGfxWord(stream));
            }
            const unsigned samplerCount = ReadCount(stream);
            for (unsigned i = 0; i < samplerCount; ++i)
                samplers[i] = ReadGfxWord(stream);
            const unsigned inputCount = ReadCount(stream);
            for (unsigned i = 0; i < inputCount; ++i)
            {
                inputBuffers[i] = ReadGfxWord(stream);
                inputBindPoints[i] = int(ReadGfxWord(stream));
            }
            const unsigned outputCount = ReadCount(stream);
            for (unsigned i = 0; i < outputCount; ++i)
            {
                outputBuffers[i] = ReadGfxWord(stream);
                outputTextures[i] = ReadGfxWord(stream);
                outputBindPoints[i] = ReadGfxWord(stream);
            }
            device.UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers, inputCount,
                                          inputBuffers, inputBindPoints, outputCount, outputBuffers, outputTextures,
                                          outputBindPoints);
            stream.ReadReleaseData();
            break;
        }
        case kGfxCmd_DispatchComputeProgram:
        {
            const GfxCmdDispatch value = ReadPayload<GfxCmdDispatch>(stream);
            device.DispatchComputeProgram(RealOf(FromGfxAddress<void>(value.program)), value.groups[0], value.groups[1],
                                          value.groups[2]);
            break;
        }
        case kGfxCmd_DrawNullGeometry:
        {
            int32_t values[3];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.DrawNullGeometry(GfxPrimitiveType(values[0]), values[1], values[2]);
            break;
        }
        case kGfxCmd_DrawNullGeometryIndirect:
        {
            uint32_t values[3];
            memcpy(values, ReadGfxItem(stream, sizeof(values)), sizeof(values));
            device.DrawNullGeometryIndirect(GfxPrimitiveType(values[0]), values[1], values[2]);
            break;
        }
        case kGfxCmd_SetStereoTarget: device.SetStereoTarget(int(ReadGfxWord(stream))); break;
        case kGfxCmd_SetTextureName:
        case kGfxCmd_SetRenderSurfaceName:
        case kGfxCmd_SetIndexBufferName:
        case kGfxCmd_SetVertexBufferName:
        case kGfxCmd_SetGpuProgramName:
        {
            const bool isAddress = command != kGfxCmd_SetTextureName;
            void* object = nullptr;
            uint32_t word = 0;
            if (isAddress)
                object = ReadGfxPointer<void>(stream);
            else
                word = ReadGfxWord(stream);
            const uint32_t length = ReadGfxWord(stream);
            const char* name = static_cast<const char*>(ReadGfxItem(stream, length));
            switch (command)
            {
                case kGfxCmd_SetTextureName: device.SetTextureName(word, name); break;
                case kGfxCmd_SetRenderSurfaceName:
                    device.SetRenderSurfaceName(
                        RealOf(RenderSurfaceHandle(static_cast<RenderSurfaceBase*>(object))).object, name);
                    break;
                case kGfxCmd_SetIndexBufferName:
                    device.SetIndexBufferName(RealOf(static_cast<IndexBuffer*>(object)), name);
                    break;
                case kGfxCmd_SetVertexBufferName:
                    device.SetVertexBufferName(RealOf(static_cast<VertexBuffer*>(object)), name);
                    break;
                default: device.SetGpuProgramName(static_cast<GpuProgram*>(object), name); break;
            }
            break;
        }
        case kGfxCmd_SetDisplayTarget: device.SetDisplayTarget(int(ReadGfxWord(stream))); break;
        default: GfxCommandNotDecodable(command, GetLastCommand());
    }
    s_LastCommand.store(command, std::memory_order_relaxed);
}
