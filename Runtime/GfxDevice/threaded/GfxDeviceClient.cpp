#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DeviceHelpers.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
const int kMaxClientDrawStreams = 16;

template<class T> std::string DescriptionKey(const T& description)
{
    return std::string(reinterpret_cast<const char*>(&description), sizeof(T));
}

// The client's dynamic buffer: chunks are collected in main-thread memory and streamed to the
// real device's dynamic buffer when they are released (directly to it when not serializing).
class ClientDynamicVBO : public DynamicVBO
{
public:
    explicit ClientDynamicVBO(GfxDeviceClient& client)
        : DynamicVBO(client, kGfxBufferModeDynamic, nullptr, nullptr), m_Client(client), m_Vertices(kMemTempAlloc),
          m_Indices(kMemTempAlloc)
    {
    }

    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, GfxPrimitiveType topology,
                  void** outVertices, uint16_t** outIndices) override
    {
        if (!m_Client.IsSerializing())
            return m_Client.GetRealDevice()->GetDynamicVBO().GetChunk(stride, maxVertices, maxIndices, topology,
                                                                      outVertices, outIndices);
        m_Stride = stride;
        m_Topology = topology;
        m_ChunkOpen = true;
        m_IndicesRequested = maxIndices != 0;
        m_Vertices.resize_uninitialized(size_t(stride) * maxVertices);
        *outVertices = m_Vertices.data();
        if (maxIndices != 0)
        {
            m_Indices.resize_uninitialized(maxIndices);
            *outIndices = m_Indices.data();
        }
        else if (outIndices)
            *outIndices = nullptr;
        return true;
    }

    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        if (!m_Client.IsSerializing())
        {
            m_Client.GetRealDevice()->GetDynamicVBO().ReleaseChunk(actualVertices, actualIndices);
            return;
        }
        m_VertexCount = actualVertices;
        m_IndexCount = actualIndices;
        m_ChunkOpen = false;
        m_HasData = actualVertices != 0 && !(m_IndicesRequested && actualIndices == 0);
        if (m_HasData)
        {
            ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
            WriteGfxCommand(stream, kGfxCmd_DynamicVBOChunk);
            WriteGfxValue(stream, GfxCmdDynamicChunk{m_Stride, actualVertices, actualIndices, m_Topology});
            WriteGfxDataBlock(stream, m_Vertices.data(), size_t(actualVertices) * m_Stride, kGfxDataBlockStreamed);
            if (actualIndices != 0)
                WriteGfxDataBlock(stream, m_Indices.data(), size_t(actualIndices) * 2, kGfxDataBlockStreamed);
            stream.WriteSubmitData();
        }
        m_Vertices.clear();
        m_Vertices.shrink_to_fit();
        m_Indices.clear();
        m_Indices.shrink_to_fit();
    }

    void DrawChunk(const ChannelAssigns& channels, VertexDeclaration* decl) override
    {
        if (!m_Client.IsSerializing())
        {
            m_Client.GetRealDevice()->GetDynamicVBO().DrawChunk(channels, RealOf(decl));
            return;
        }
        if (!m_HasData)
            return;
        m_Client.BeforeDrawCall();
        ThreadedStreamBuffer& stream = m_Client.GetCurrentStream();
        WriteGfxCommand(stream, kGfxCmd_DynamicVBODraw);
        WriteGfxValue(stream, GfxCmdDynamicDraw{channels, ToGfxAddress(decl)});
        stream.WriteSubmitData();
    }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t, 32> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    uint32_t m_Stride = 0;
    int32_t m_Topology = 0;
    bool m_ChunkOpen = false;
    bool m_HasData = false;
    bool m_IndicesRequested = false;
};
}

GfxDeviceClient::GfxDeviceClient(bool threaded, bool withoutWorker, size_t queueSize)
    : m_Threaded(threaded), m_Serialize(threaded)
{
    if (threaded)
        m_Contexts[0].stream.Create(ThreadedStreamBuffer::kModeThreaded, queueSize);
    m_Contexts[1].stream.Create(ThreadedStreamBuffer::kModeGrowable, 0);
    m_CurrentStream = &m_Contexts[0].stream;
    m_Transform.Invalidate(m_BuiltinParams);
    if (!withoutWorker)
        m_Worker = KAVRI_NEW(GfxDeviceWorker, kMemGfxThread)(threaded ? &m_Contexts[0].stream : nullptr);
    // The cached state only: there is no real device yet to tell.
    GfxDevice::InvalidateState();

    m_BackColorProxy.colorSurface = true;
    m_BackColorProxy.backBuffer = true;
    m_BackDepthProxy.backBuffer = true;
    m_BackBufferColor = &m_BackColorProxy;
    m_BackBufferDepth = &m_BackDepthProxy;
}

GfxDeviceClient::~GfxDeviceClient()
{
    DeleteDynamicVBO();
    ReleaseSharedBuffers();
    if (m_Threaded && m_RealDevice && m_Worker && m_Worker->HasThread())
    {
        ThreadedStreamBuffer& queue = m_Contexts[0].stream;
        WriteGfxCommand(queue, kGfxCmd_Quit);
        m_Worker->GetHandshake().SubmitAndWaitForCompletion(queue);
    }
    m_Declarations.Clear();
    KAVRI_DELETE(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
    for (auto& entry : m_BlendStates)
        KAVRI_DELETE(entry.second, kMemGfxThread);
    for (auto& entry : m_DepthStates)
        KAVRI_DELETE(entry.second, kMemGfxThread);
    for (auto& entry : m_StencilStates)
        KAVRI_DELETE(entry.second, kMemGfxThread);
    for (auto& entry : m_RasterStates)
        KAVRI_DELETE(entry.second, kMemGfxThread);
    m_Contexts[0].stream.Destroy();
    m_Contexts[1].stream.Destroy();
}

void GfxDeviceClient::CopyRealDescription()
{
    m_Renderer = m_RealDevice->GetRenderer();
    // A threadable real device takes its shaders only in the threadable form: so does the client,
    // and passes hand the programs over with their values made here.
    m_IsThreadable = m_RealDevice->IsThreadable();
    m_UsesOpenGLTextureCoords = m_RealDevice->UsesOpenGLTextureCoords();
    m_UsesHalfTexelOffset = m_RealDevice->UsesHalfTexelOffset();
    m_MaxBufferedFrames = m_RealDevice->GetMaxBufferedFrames();
    m_SwapChainBuffer = m_RealDevice->GetCurrentSwapChainBuffer();
    m_TargetWidth = m_WindowWidth = m_RealDevice->GetCurrentTargetWidth();
    m_TargetHeight = m_WindowHeight = m_RealDevice->GetCurrentTargetHeight();
}

void GfxDeviceClient::DescribeWithoutRealDevice()
{
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = 1;
    m_SwapChainBuffer = 0;
}

bool GfxDeviceClient::StartRealDevice(GfxDeviceRenderer renderer, bool startThread, bool referenceDevice)
{
    if (!m_Worker)
        return false;
    m_RealDevice = m_Worker->Startup(renderer, false, referenceDevice);
    if (!m_RealDevice)
        return false;
    // Read the description while this thread still owns the device.
    CopyRealDescription();
    if (startThread)
        m_Worker->StartThread();
    return true;
}

bool GfxDeviceClient::AdoptRealDevice(GfxDevice& device, bool startThread)
{
    if (!m_Worker)
        return false;
    m_RealDevice = m_Worker->StartupWithDevice(device, false);
    CopyRealDescription();
    if (startThread)
        m_Worker->StartThread();
    return true;
}

void GfxDeviceClient::UpdateSerialize() { m_Serialize = (m_Threaded && m_OwnershipCount == 0) || m_RecordingDepth > 0; }

ThreadedStreamBuffer& GfxDeviceClient::Write(GfxCommand command)
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    // Most commands are not published on their own; publish once the unpublished part grows,
    // so that the reader never waits for bytes while the writer waits for room.
    if (m_RecordingDepth == 0)
    {
        const size_t position = stream.GetWritePos();
        const size_t distance = position >= m_LastPublished ? position - m_LastPublished
                                                            : position + stream.GetBufferSize() - m_LastPublished;
        if (distance >= stream.GetBufferSize() / 8)
        {
            stream.WriteSubmitData();
            m_LastPublished = position;
        }
    }
    WriteGfxCommand(stream, command);
    return stream;
}

void GfxDeviceClient::SubmitAndWait() { m_Worker->GetHandshake().SubmitAndWaitForCompletion(m_Contexts[0].stream); }

void GfxDeviceClient::MarkRecordingFailed() { m_Contexts[m_RecordingDepth].failed = true; }

void GfxDeviceClient::WriteBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, bool pointerForm,
                                 bool alwaysStreamed)
{
    GfxDataBlockRule rule;
    rule.pointerRequested = pointerForm;
    rule.alwaysStreamed = alwaysStreamed;
    rule.inlineOnly = m_RecordingDepth > 0;
    WriteGfxDataBlock(stream, data, size, SelectGfxDataBlockForm(size, stream.GetBufferSize(), rule));
}

// ---- State ------------------------------------------------------------------------------

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_Transform.Invalidate(m_BuiltinParams);
    m_Transform.projectionMatrixOriginal.SetIdentity();
    m_BuiltinParams.SetMatrix(kShaderMatProj, Matrix4x4f());
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, Matrix4x4f());
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->InvalidateState();
        return;
    }
    Write(kGfxCmd_InvalidateState);
}

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    GfxDevice::SetMaxBufferedFrames(frames);
    if (!m_Serialize)
        return m_RealDevice->SetMaxBufferedFrames(frames);
    WriteGfxWord(Write(kGfxCmd_SetMaxBufferedFrames), uint32_t(frames));
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (clearFlags & kGfxClearColor)
        for (RenderSurfaceBase* surface : m_ActiveColor)
            SetSurfaceUsage(surface, 1);
    if (clearFlags & (kGfxClearDepth | kGfxClearStencil))
        SetSurfaceUsage(m_ActiveDepth, 1);
    if (!m_Serialize)
        return m_RealDevice->Clear(clearFlags, color, depth, stencil);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_Clear);
    WriteGfxValue(stream, GfxCmdClear{clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil});
    stream.WriteSubmitData();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    if (!m_Serialize)
        return m_RealDevice->SetInvertProjectionMatrix(invert);
    WriteGfxFlag(Write(kGfxCmd_SetInvertProjectionMatrix), invert);
}

// Looks the description up in the kind's map; a new proxy is created on the real device now
// or by the render thread. A creation is never part of a display list (a list played many times
// would make the state again each time): while recording it goes to the command queue.
#define KAVRI_CLIENT_CREATE_STATE(Map, Proxy, Description, Command, Create) \
    auto found = Map.find(DescriptionKey(Description)); \
    if (found != Map.end()) \
        return found->second; \
    Proxy* proxy = KAVRI_NEW(Proxy, kMemGfxThread)(); \
    proxy->sourceState = Description; \
    Map[DescriptionKey(Description)] = proxy; \
    if (SendsSynchronously()) \
    { \
        ThreadedStreamBuffer& stream = m_Contexts[0].stream; \
        WriteGfxCommand(stream, Command); \
        WriteGfxPointer(stream, proxy); \
        stream.WriteSubmitData(); \
    } \
    else \
        proxy->real = m_RealDevice->Create(Description); \
    return proxy;

const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    KAVRI_CLIENT_CREATE_STATE(m_BlendStates, ClientBlendState, state, kGfxCmd_CreateBlendState, CreateBlendState)
}
const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    KAVRI_CLIENT_CREATE_STATE(m_DepthStates, ClientDepthState, state, kGfxCmd_CreateDepthState, CreateDepthState)
}
const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    KAVRI_CLIENT_CREATE_STATE(m_StencilStates, ClientStencilState, state, kGfxCmd_CreateStencilState,
                              CreateStencilState)
}
const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    KAVRI_CLIENT_CREATE_STATE(m_RasterStates, ClientRasterState, state, kGfxCmd_CreateRasterState, CreateRasterState)
}
#undef KAVRI_CLIENT_CREATE_STATE

void GfxDeviceClient::RecordSetBlendState(const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                                          const Tintral::PropertySheet&)
{
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetBlendState);
    const size_t position = stream.GetWritePos();
    WriteGfxValue(stream, GfxCmdSetBlendState{ToGfxAddress(state), alphaRef.value});
    if (alphaRef.name >= 0 && m_RecordingDepth > 0)
        GetCurrentContext().patches.tables[kGfxPatchFloat].push_back(
            GfxPatch{alphaRef.name, 0, uint32_t(position + offsetof(GfxCmdSetBlendState, alphaRef))});
}

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    if (!m_Serialize)
        return m_RealDevice->SetBlendState(RealOf(state), alphaRef);
    WriteGfxValue(Write(kGfxCmd_SetBlendState), GfxCmdSetBlendState{ToGfxAddress(state), alphaRef});
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetRasterState(RealOf(state));
    WriteGfxPointer(Write(kGfxCmd_SetRasterState), state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (!m_Serialize)
        return m_RealDevice->SetDepthState(RealOf(state));
    WriteGfxPointer(Write(kGfxCmd_SetDepthState), state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (!m_Serialize)
        return m_RealDevice->SetStencilState(RealOf(state), stencilRef);
    WriteGfxValue(Write(kGfxCmd_SetStencilState), GfxCmdSetStencilState{ToGfxAddress(state), stencilRef});
}

void GfxDeviceClient::SetInactiveStencilRef(int stencilRef)
{
    GfxDevice::SetInactiveStencilRef(stencilRef);
    GetCurrentContext().inactiveStencilRef = stencilRef;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (!m_Serialize)
        return m_RealDevice->SetSRGBWrite(enable);
    WriteGfxFlag(Write(kGfxCmd_SetSRGBWrite), enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable;
    if (!m_Serialize)
        return m_RealDevice->SetUserBackfaceMode(enable);
    WriteGfxFlag(Write(kGfxCmd_SetUserBackfaceMode), enable);
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    m_ForceCullMode = cullMode;
    if (!m_Serialize)
        return m_RealDevice->SetForceCullMode(cullMode);
    WriteGfxWord(Write(kGfxCmd_SetForceCullMode), uint32_t(cullMode));
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (!m_Serialize)
        return m_RealDevice->SetWireframe(wire);
    WriteGfxFlag(Write(kGfxCmd_SetWireframe), wire);
}

// ---- Transforms -------------------------------------------------------------------------

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& world)
{
    m_Transform.SetWorldMatrix(world);
    if (!m_Serialize)
        return m_RealDevice->SetWorldMatrix(world);
    WriteGfxValue(Write(kGfxCmd_SetWorldMatrix), world);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& view)
{
    m_Transform.SetViewMatrix(view, m_BuiltinParams);
    Matrix4x4f viewProjection;
    MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatProj), view, viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, viewProjection);
    if (!m_Serialize)
        return m_RealDevice->SetViewMatrix(view);
    WriteGfxValue(Write(kGfxCmd_SetViewMatrix), view);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_Transform.projectionMatrixOriginal = projection;
    m_Transform.dirtyFlags |= TransformState::kProjectionDirty;
    Matrix4x4f deviceProjection = projection;
    if (m_RealDevice)
        m_RealDevice->CalculateDeviceProjectionMatrix(deviceProjection, m_UsesOpenGLTextureCoords,
                                                      m_InvertProjectionMatrix);
    m_BuiltinParams.SetMatrix(kShaderMatProj, deviceProjection);
    if (!m_Serialize)
        return m_RealDevice->SetProjectionMatrix(projection);
    WriteGfxValue(Write(kGfxCmd_SetProjectionMatrix), projection);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    m_Transform.UpdateWorldViewMatrix(m_BuiltinParams);
    return m_Transform.worldViewMatrix;
}
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const { return m_BuiltinParams.GetMatrix(kShaderMatView); }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParams.GetMatrix(kShaderMatProj);
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    if (!m_Serialize)
        return m_RealDevice->SetLODFade(fade);
    WriteGfxValue(Write(kGfxCmd_SetLODFade), fade);
}

void GfxDeviceClient::SetLightmapST(const Vector4f& st)
{
    GfxDevice::SetLightmapST(st);
    if (!m_Serialize)
        return m_RealDevice->SetLightmapST(st);
    WriteGfxValue(Write(kGfxCmd_SetLightmapST), st);
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    if (!m_Serialize)
        return m_RealDevice->SetBackfaceMode(backface);
    WriteGfxByteWord(Write(kGfxCmd_SetBackfaceMode), backface ? 1 : 0);
}

// ---- Fixed function ---------------------------------------------------------------------

void GfxDeviceClient::SetFFLighting(bool on, bool separateSpecular, int colorMaterial)
{
    if (!m_Serialize)
        return m_RealDevice->SetFFLighting(on, separateSpecular, colorMaterial);
    WriteGfxValue(Write(kGfxCmd_SetFFLighting),
                  GfxCmdSetFFLighting{uint8_t(on), uint8_t(separateSpecular), {0, 0}, colorMaterial});
}

namespace
{
// The literal of a bound vector and, while recording, a patch for each named part: a named
// value is looked up when the list is called.
void WriteBoundVector(const ShaderPropertyBoundVector& value, float* destination, uint32_t offset,
                      GfxPatchTables* patches)
{
    const ShaderPropertyBoundFloat* parts[4] = {&value.x, &value.y, &value.z, &value.w};
    for (int i = 0; i < 4; ++i)
        destination[i] = parts[i]->value;
    if (!patches)
        return;
    if (value.vectorName >= 0)
    {
        patches->tables[kGfxPatchVector].push_back(GfxPatch{value.vectorName, 0, offset});
        return;
    }
    for (int i = 0; i < 4; ++i)
        if (parts[i]->name >= 0)
            patches->tables[kGfxPatchFloat].push_back(GfxPatch{parts[i]->name, 0, offset + uint32_t(i) * 4});
}
}

void GfxDeviceClient::RecordSetMaterial(const ShaderPropertyBoundVector& ambient,
                                        const ShaderPropertyBoundVector& diffuse,
                                        const ShaderPropertyBoundVector& specular,
                                        const ShaderPropertyBoundVector& emission,
                                        const ShaderPropertyBoundFloat& shininess, const Tintral::PropertySheet&)
{
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetMaterial);
    const uint32_t start = uint32_t(stream.GetWritePos());
    GfxPatchTables* patches = m_RecordingDepth > 0 ? &GetCurrentContext().patches : nullptr;
    GfxMaterialParams params;
    WriteBoundVector(ambient, params.ambient, start + offsetof(GfxMaterialParams, ambient), patches);
    WriteBoundVector(diffuse, params.diffuse, start + offsetof(GfxMaterialParams, diffuse), patches);
    WriteBoundVector(specular, params.specular, start + offsetof(GfxMaterialParams, specular), patches);
    WriteBoundVector(emission, params.emissive, start + offsetof(GfxMaterialParams, emissive), patches);
    params.shininess = shininess.value;
    if (patches && shininess.name >= 0)
        patches->tables[kGfxPatchFloat].push_back(
            GfxPatch{shininess.name, 0, start + uint32_t(offsetof(GfxMaterialParams, shininess))});
    WriteGfxValue(stream, params);
}

void GfxDeviceClient::SetMaterial(const GfxMaterialParams& params)
{
    if (!m_Serialize)
        return m_RealDevice->SetMaterial(params);
    WriteGfxValue(Write(kGfxCmd_SetMaterial), params);
}

void GfxDeviceClient::RecordSetColor(const ShaderPropertyBoundVector& color, const Tintral::PropertySheet&)
{
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetColor);
    float values[4];
    WriteBoundVector(color, values, uint32_t(stream.GetWritePos()),
                     m_RecordingDepth > 0 ? &GetCurrentContext().patches : nullptr);
    WriteGfxItem(stream, values, sizeof(values));
}

void GfxDeviceClient::SetColor(const float color[4])
{
    if (!m_Serialize)
        return m_RealDevice->SetColor(color);
    WriteGfxItem(Write(kGfxCmd_SetColor), color, 16);
}

void GfxDeviceClient::RecordEnableFog(int fogMode, const ShaderPropertyBoundFloat& start,
                                      const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                                      const ShaderPropertyBoundVector& color, const Tintral::PropertySheet&)
{
    ThreadedStreamBuffer& stream = Write(kGfxCmd_EnableFog);
    const uint32_t offset = uint32_t(stream.GetWritePos());
    GfxPatchTables* patches = m_RecordingDepth > 0 ? &GetCurrentContext().patches : nullptr;
    GfxFogParams fog;
    fog.mode = fogMode;
    WriteBoundVector(color, fog.color, offset + offsetof(GfxFogParams, color), patches);
    const ShaderPropertyBoundFloat* floats[3] = {&start, &end, &density};
    float* targets[3] = {&fog.start, &fog.end, &fog.density};
    const uint32_t offsets[3] = {offsetof(GfxFogParams, start), offsetof(GfxFogParams, end),
                                 offsetof(GfxFogParams, density)};
    for (int i = 0; i < 3; ++i)
    {
        *targets[i] = floats[i]->value;
        if (patches && floats[i]->name >= 0)
            patches->tables[kGfxPatchFloat].push_back(GfxPatch{floats[i]->name, 0, offset + offsets[i]});
    }
    WriteGfxValue(stream, fog);
    m_FogMode = fogMode;
    if (m_RecordingDepth > 0)
        GetCurrentContext().fogReference = int32_t(offset);
}

void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    m_FogMode = fog.mode;
    memcpy(m_FogParams, fog.color, sizeof(float) * 4);
    m_FogParams[4] = fog.start;
    m_FogParams[5] = fog.end;
    m_FogParams[6] = fog.density;
    if (!m_Serialize)
        return m_RealDevice->EnableFog(fog);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_EnableFog);
    if (m_RecordingDepth > 0)
        GetCurrentContext().fogReference = int32_t(stream.GetWritePos());
    WriteGfxValue(stream, fog);
}

void GfxDeviceClient::DisableFog()
{
    m_FogMode = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableFog();
    Write(kGfxCmd_DisableFog);
    if (m_RecordingDepth > 0)
        GetCurrentContext().fogReference = kGfxFogDisabled;
}

// ---- Viewport and scissor ---------------------------------------------------------------

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (!m_Serialize)
        return m_RealDevice->SetViewport(rect);
    WriteGfxValue(Write(kGfxCmd_SetViewport), rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
    if (!m_Serialize)
        return m_RealDevice->SetScissorRect(rect);
    WriteGfxValue(Write(kGfxCmd_SetScissorRect), rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (!m_Serialize)
        return m_RealDevice->DisableScissor();
    Write(kGfxCmd_DisableScissor);
}

// ---- Textures, combiners, programs ------------------------------------------------------

TextureCombinersHandle GfxDeviceClient::CreateTextureCombiners(int stageCount, const void* stages,
                                                               const Tintral::PropertySheet* properties,
                                                               bool hasPrimaryColor, bool specular)
{
    if (stageCount > GetGraphicsCaps().maxTexUnits)
        return nullptr;
    ClientTextureCombiners* proxy = KAVRI_NEW(ClientTextureCombiners, kMemGfxThread)();
    proxy->stages = stages;
    proxy->stageCount = stageCount;
    proxy->hasPrimaryColor = hasPrimaryColor;
    proxy->specular = specular;
    if (!m_Serialize)
    {
        proxy->real = m_RealDevice->CreateTextureCombiners(stageCount, stages, properties, hasPrimaryColor, specular);
        return proxy;
    }
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateTextureCombiners);
    WriteGfxPointer(stream, proxy);
    WriteGfxValue(stream, GfxCmdCreateTextureCombiners{stageCount, uint8_t(hasPrimaryColor), uint8_t(specular), {}});
    return proxy;
}

void GfxDeviceClient::DeleteTextureCombiners(TextureCombinersHandle& combiners)
{
    if (!combiners)
        return;
    ClientTextureCombiners* proxy = static_cast<ClientTextureCombiners*>(combiners);
    combiners = nullptr;
    if (m_Serialize)
    {
        WriteGfxPointer(Write(kGfxCmd_DeleteTextureCombiners), proxy);
        return;
    }
    if (proxy->real)
        m_RealDevice->DeleteTextureCombiners(proxy->real);
    KAVRI_DELETE(proxy, kMemGfxThread);
}

void GfxDeviceClient::SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties)
{
    ClientTextureCombiners* proxy = static_cast<ClientTextureCombiners*>(combiners);
    if (proxy == nullptr)
    {
        // No stages: the sheet is not read (callers pass one that lives as long as the process),
        // so the command is sent, and recorded, without waiting.
        if (!m_Serialize)
            return m_RealDevice->SetTextureCombiners(nullptr, properties);
        ThreadedStreamBuffer& stream = Write(kGfxCmd_SetTextureCombiners);
        WriteGfxPointer(stream, proxy);
        WriteGfxPointer(stream, &properties);
        WriteGfxPointer(stream, static_cast<BuiltinShaderParamValues*>(nullptr));
        return;
    }
    if (SendsSynchronously() && m_RecordingDepth == 0)
    {
        // The property sheet belongs to the caller: the render thread reads it while we wait,
        // and resolves the stages' built-in textures from our values, not the real device's
        // (which the main thread never sets).
        ThreadedStreamBuffer& stream = Write(kGfxCmd_SetTextureCombiners);
        WriteGfxPointer(stream, proxy);
        WriteGfxPointer(stream, &properties);
        WriteGfxPointer(stream, &GetBuiltinParamValues());
        SubmitAndWait();
        return;
    }
    if (m_RecordingDepth > 0)
        MarkRecordingFailed();
    if (proxy && proxy->real)
        m_RealDevice->SetTextureCombiners(proxy->real, properties);
}

void GfxDeviceClient::SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                                 float bias)
{
    if (!m_Serialize)
        return m_RealDevice->SetTexture(shaderStage, unit, samplerUnit, texture, dim, bias);
    WriteGfxValue(Write(kGfxCmd_SetTexture),
                  GfxCmdSetTexture{shaderStage, unit, samplerUnit, texture, int32_t(dim), bias});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                       bool hasMipMap, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice->SetTextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetTextureParams);
    WriteGfxValue(stream, GfxCmdSetTextureParams{texture, int32_t(dim), filter, wrap, anisoLevel,
                                                 uint32_t(hasMipMap ? 1 : 0), colorSpace});
    stream.WriteSubmitData();
}

void GfxDeviceClient::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    if (SendsSynchronously() && m_RecordingDepth == 0)
    {
        // The block belongs to the caller: the render thread reads it while we wait.
        WriteGfxPointer(Write(kGfxCmd_SetMaterialProperties), &block);
        SubmitAndWait();
        return;
    }
    if (m_RecordingDepth > 0)
        MarkRecordingFailed();
    m_RealDevice->SetMaterialProperties(block);
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(const char* source, GpuProgramCreation& output)
{
    if (!m_Threaded)
        return m_RealDevice->CreateGpuProgram(source, output);
    GpuProgram* result = nullptr;
    ThreadedStreamBuffer& queue = m_Contexts[0].stream;
    WriteGfxCommand(queue, kGfxCmd_CreateGpuProgram);
    WriteGfxValue(queue, GfxCmdCreateGpuProgram{ToGfxAddress(source), ToGfxAddress(&output), ToGfxAddress(&result)});
    SubmitAndWait();
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties)
{
    if (RefuseMainThreadShaders())
        return;
    GfxRecordingContext& context = GetCurrentContext();
    context.shaderStateSet = true;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageActive[stage] = programs && programs[stage] != nullptr;
    if (!m_Serialize)
        return m_RealDevice->SetShadersMainThread(programs, properties);
    // A property sheet is the caller's: it can be read on the render thread only while the
    // caller waits, and never from a recording.
    if (properties && m_RecordingDepth > 0)
        MarkRecordingFailed();
    GfxCmdSetShaders command{};
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        command.programs[stage] = ToGfxAddress(programs ? programs[stage] : nullptr);
    command.properties = m_RecordingDepth == 0 ? ToGfxAddress(properties) : 0;
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetShadersMainThread);
    WriteGfxValue(stream, command);
    if (command.properties)
        SubmitAndWait();
}

void GfxDeviceClient::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                           const GpuProgramParameters* const parameters[kShaderStageCount],
                                           const uint8_t* const buffers[kShaderStageCount],
                                           const uint32_t sizes[kShaderStageCount])
{
    GfxRecordingContext& context = GetCurrentContext();
    context.shaderStateSet = true;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageActive[stage] = programs[stage] != nullptr;
    if (!m_Serialize)
        return m_RealDevice->SetShadersThreadable(programs, parameters, buffers, sizes);
    // The values are copied into the stream, in stage order as one block. A display list would
    // replay them as they are now, not as they are at replay: a pass with values is not recorded.
    GfxCmdSetShaders command{};
    command.threadable = 1;
    size_t total = 0;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        command.programs[stage] = ToGfxAddress(programs[stage]);
        command.parameters[stage] = ToGfxAddress(parameters[stage]);
        command.sizes[stage] = buffers[stage] != nullptr ? sizes[stage] : 0;
        total += command.sizes[stage];
    }
    if (total > 0 && m_RecordingDepth > 0)
        MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetShadersMainThread);
    WriteGfxValue(stream, command);
    if (total == 0)
        return;
    dynamic_array<uint8_t> block(kMemTempAlloc);
    block.reserve(total);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        if (command.sizes[stage] > 0)
            block.insert(block.end(), buffers[stage], buffers[stage] + command.sizes[stage]);
    WriteBlock(stream, block.data(), total, false, false);
}

bool GfxDeviceClient::IsShaderActive(int shaderStage) const
{
    return shaderStage >= 0 && shaderStage < kShaderStageCount && m_Contexts[m_RecordingDepth].stageActive[shaderStage];
}

void GfxDeviceClient::DestroySubProgram(Tintral::SubProgram* subProgram)
{
    if (!m_Serialize)
        return m_RealDevice->DestroySubProgram(subProgram);
    MarkRecordingFailed();
    WriteGfxPointer(Write(kGfxCmd_DestroySubProgram), subProgram);
}

void GfxDeviceClient::SetConstantBufferInfo(int name, int size)
{
    if (!m_Serialize)
        return m_RealDevice->SetConstantBufferInfo(name, size);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetConstantBufferInfo);
    WriteGfxWord(stream, uint32_t(name));
    WriteGfxWord(stream, uint32_t(size));
}

// ---- Lights -----------------------------------------------------------------------------

void GfxDeviceClient::DisableLights(int startLight)
{
    for (int light = startLight; light >= 0 && light < 8; ++light)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    if (!m_Serialize)
        return m_RealDevice->DisableLights(startLight);
    WriteGfxWord(Write(kGfxCmd_DisableLights), uint32_t(startLight));
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= 8)
        return;
    SetVertexLightParams(light, data);
    if (!m_Serialize)
        return m_RealDevice->SetLight(light, data);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetLight);
    WriteGfxWord(stream, uint32_t(light));
    WriteGfxValue(stream, data);
}

void GfxDeviceClient::SetAmbient(const float ambient[4])
{
    if (!m_Serialize)
        return m_RealDevice->SetAmbient(ambient);
    WriteGfxItem(Write(kGfxCmd_SetAmbient), ambient, 16);
}

// ---- Buffers ----------------------------------------------------------------------------

namespace
{
template<class Proxy> void* BeginClientWrite(Proxy& proxy, size_t offset, size_t bytes)
{
    if (offset == 0 && bytes == 0)
        bytes = proxy.GetCapacity();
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

template<class Proxy, class Buffer>
Proxy* GfxDeviceClient::CreateBuffer(GfxCommand command, Buffer* (GfxDevice::*realCreate)())
{
    Proxy* proxy = KAVRI_NEW(Proxy, kMemGfxThread)();
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(command);
        WriteGfxPointer(stream, proxy);
        stream.WriteSubmitData();
    }
    else
        proxy->real = (m_RealDevice->*realCreate)();
    return proxy;
}

template<class Proxy, class Buffer>
void GfxDeviceClient::UpdateBuffer(Proxy& proxy, GfxCommand command, int mode, size_t bytes, const void* data,
                                   void (GfxDevice::*realUpdate)(Buffer&, int, size_t, const void*))
{
    proxy.SetModeAndSize(mode, bytes);
    proxy.lost = false;
    if (!m_Serialize)
    {
        if (proxy.real)
            (m_RealDevice->*realUpdate)(*proxy.real, mode, bytes, data);
        return;
    }
    ThreadedStreamBuffer& stream = Write(command);
    WriteGfxValue(stream, GfxCmdUpdateBuffer{ToGfxAddress(&proxy), mode, uint32_t(bytes), data ? 1u : 0u});
    if (data)
        WriteBlock(stream, data, bytes, false);
    stream.WriteSubmitData();
}

template<class Proxy, class Buffer>
void* GfxDeviceClient::BeginWriteBuffer(Proxy& proxy, size_t offset, size_t bytes,
                                        void* (GfxDevice::*realBegin)(Buffer&, size_t, size_t))
{
    if (!m_Serialize)
        return proxy.real ? (m_RealDevice->*realBegin)(*proxy.real, offset, bytes) : nullptr;
    return BeginClientWrite(proxy, offset, bytes);
}

template<class Proxy, class Buffer>
void GfxDeviceClient::EndWriteBuffer(Proxy& proxy, GfxCommand command, size_t writtenBytes,
                                     void (GfxDevice::*realEnd)(Buffer&, size_t))
{
    if (!m_Serialize)
    {
        if (proxy.real)
            (m_RealDevice->*realEnd)(*proxy.real, writtenBytes);
        return;
    }
    if (writtenBytes != 0 && proxy.writeMemory)
    {
        ThreadedStreamBuffer& stream = Write(command);
        WriteGfxValue(stream,
                      GfxCmdEndWriteBuffer{ToGfxAddress(&proxy), uint32_t(proxy.writeOffset), uint32_t(writtenBytes)});
        WriteBlock(stream, proxy.writeMemory, writtenBytes, false);
        stream.WriteSubmitData();
    }
    FreeClientWrite(proxy);
}

template<class Proxy, class Buffer>
void GfxDeviceClient::DeleteBuffer(Proxy* proxy, GfxCommand command, void (GfxDevice::*realDelete)(Buffer*))
{
    FreeClientWrite(*proxy);
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(command);
        WriteGfxPointer(stream, proxy);
        stream.WriteSubmitData();
        return;
    }
    if (proxy->real)
        (m_RealDevice->*realDelete)(proxy->real);
    KAVRI_DELETE(proxy, kMemGfxThread);
}

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    ClientIndexBuffer* proxy =
        CreateBuffer<ClientIndexBuffer>(kGfxCmd_CreateIndexBuffer, &GfxDevice::CreateIndexBuffer);
    RegisterIndexBuffer(proxy);
    return proxy;
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ClientVertexBuffer* proxy =
        CreateBuffer<ClientVertexBuffer>(kGfxCmd_CreateVertexBuffer, &GfxDevice::CreateVertexBuffer);
    RegisterVertexBuffer(proxy);
    return proxy;
}

void GfxDeviceClient::UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer(static_cast<ClientIndexBuffer&>(buffer), kGfxCmd_UpdateIndexBuffer, mode, bytes, data,
                 &GfxDevice::UpdateIndexBuffer);
}

void GfxDeviceClient::UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data)
{
    UpdateBuffer(static_cast<ClientVertexBuffer&>(buffer), kGfxCmd_UpdateVertexBuffer, mode, bytes, data,
                 &GfxDevice::UpdateVertexBuffer);
}

void* GfxDeviceClient::BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginWriteBuffer(static_cast<ClientIndexBuffer&>(buffer), offset, bytes, &GfxDevice::BeginWriteIndices);
}

void* GfxDeviceClient::BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes)
{
    return BeginWriteBuffer(static_cast<ClientVertexBuffer&>(buffer), offset, bytes, &GfxDevice::BeginWriteVertices);
}

void GfxDeviceClient::EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes)
{
    EndWriteBuffer(static_cast<ClientIndexBuffer&>(buffer), kGfxCmd_EndWriteIndices, writtenBytes,
                   &GfxDevice::EndWriteIndices);
}

void GfxDeviceClient::EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes)
{
    EndWriteBuffer(static_cast<ClientVertexBuffer&>(buffer), kGfxCmd_EndWriteVertices, writtenBytes,
                   &GfxDevice::EndWriteVertices);
}

void GfxDeviceClient::DeleteIndexBuffer(IndexBuffer* buffer)
{
    if (!buffer)
        return;
    ClientIndexBuffer* proxy = static_cast<ClientIndexBuffer*>(buffer);
    m_IndexBuffers.Remove(proxy);
    DeleteBuffer(proxy, kGfxCmd_DeleteIndexBuffer, &GfxDevice::DeleteIndexBuffer);
}

void GfxDeviceClient::DeleteVertexBuffer(VertexBuffer* buffer)
{
    if (!buffer)
        return;
    ClientVertexBuffer* proxy = static_cast<ClientVertexBuffer*>(buffer);
    m_VertexBuffers.Remove(proxy);
    DeleteBuffer(proxy, kGfxCmd_DeleteVertexBuffer, &GfxDevice::DeleteVertexBuffer);
}

VertexDeclaration* GfxDeviceClient::DeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout&)
{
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
    if (proxy->created)
        return declaration;
    if (m_Threaded)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_GetVertexDeclaration);
        WriteGfxPointer(stream, proxy);
        WriteGfxValue(stream, layout);
        stream.WriteSubmitData();
    }
    else
        proxy->real = m_RealDevice->GetVertexDeclaration(layout);
    proxy->created = true;
    return declaration;
}

void GfxDeviceClient::DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                                  const ChannelAssigns& channels)
{
    BeforeDrawCall();
    if (!m_Threaded)
    {
        VertexStreamSource realStreams[kMaxClientDrawStreams];
        const int count = streamCount < kMaxClientDrawStreams ? streamCount : int(kMaxClientDrawStreams);
        for (int i = 0; i < count; ++i)
            realStreams[i] = VertexStreamSource{RealOf(streams[i].buffer), streams[i].stride};
        m_RealDevice->DrawBuffers(RealOf(indices), realStreams, count, ranges, rangeCount, RealOf(decl), channels);
        return;
    }
    ThreadedStreamBuffer& stream = Write(kGfxCmd_DrawBuffers);
    WriteGfxValue(stream,
                  GfxCmdDrawBuffers{ToGfxAddress(indices), streamCount, rangeCount, ToGfxAddress(decl), channels});
    for (int i = 0; i < streamCount; ++i)
        WriteGfxValue(stream, GfxCmdStreamSource{ToGfxAddress(streams[i].buffer), streams[i].stride});
    WriteGfxItem(stream, ranges, sizeof(DrawBuffersRange) * size_t(rangeCount));
    stream.WriteSubmitData();
}

// ---- Skinning, batching, shared data (threaded rule) ------------------------------------

void GfxDeviceClient::BeginSkinningJobs(JobFunc* function, SkinMeshInfo* infos, int count)
{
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
    WriteGfxPointer(stream, infos);
    for (int i = 0; i < count; ++i)
        WriteGfxValue(stream, GfxCmdSkinJob{infos[i].skinHandle, ToGfxAddress(infos[i].outVertices),
                                            ToGfxAddress(infos[i].vertexBuffer), uint32_t(infos[i].byteOffset),
                                            uint32_t(infos[i].byteSize)});
    stream.WriteSubmitData();
}

void GfxDeviceClient::EndSkinningJob(VersionedHandle skinHandle)
{
    // The client issued the handle (AllocateSkinHandle); the real device ends the job. The
    // command stream keeps the order, so a slot freed here is reused only by a later job.
    ReleaseSkinHandle(skinHandle);
    if (!m_Threaded)
        return m_RealDevice->EndSkinningJob(skinHandle);
    WriteGfxWord(Write(kGfxCmd_EndSkinningJob), skinHandle);
}

void GfxDeviceClient::EndAllSkinningJobs()
{
    ReleaseAllSkinHandles();
    if (!m_Threaded)
        return m_RealDevice->EndAllSkinningJobs();
    Write(kGfxCmd_EndAllSkinningJobs);
    m_CurrentStream->WriteSubmitData();
}

void GfxDeviceClient::AddStaticBatchStats(int primitives, int vertices, int objects)
{
    if (!m_Threaded)
        return m_RealDevice->AddStaticBatchStats(primitives, vertices, objects);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_AddStaticBatchStats);
    const int32_t values[3] = {primitives, vertices, objects};
    WriteGfxItem(stream, values, sizeof(values));
}

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                           VertexDeclaration* decl, int maxVertices, int maxIndices,
                                           GfxPrimitiveType topology)
{
    if (!m_Threaded)
        return m_RealDevice->BeginDynamicBatching(channels, channelMask, stride, RealOf(decl), maxVertices, maxIndices,
                                                  topology);
    WriteGfxValue(Write(kGfxCmd_BeginDynamicBatching),
                  GfxCmdBeginDynamicBatching{channels, channelMask, stride, ToGfxAddress(decl), maxVertices, maxIndices,
                                             int32_t(topology)});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                                       int vertexCount, const uint16_t* indices, int indexCount, int transformFlags)
{
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchMesh(matrix, vertices, firstVertex, vertexCount, indices, indexCount,
                                              transformFlags);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_DynamicBatchMesh);
    WriteGfxValue(stream, matrix);
    WriteGfxValue(stream, GfxCmdDynamicBatchMesh{ToGfxAddress(vertices.data), vertices.channelMask, vertices.stride,
                                                 vertices.vertexCount, firstVertex, vertexCount, ToGfxAddress(indices),
                                                 indexCount, transformFlags});
    stream.WriteSubmitData();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!m_Threaded)
        return m_RealDevice->EndDynamicBatching(transformType);
    WriteGfxWord(Write(kGfxCmd_EndDynamicBatching), uint32_t(transformType));
    m_CurrentStream->WriteSubmitData();
}

void GfxDeviceClient::DynamicBatchGeometryJobs(const GeometryJobInstruction* jobs, int jobCount, const float* transform,
                                               int transformFloats)
{
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchGeometryJobs(jobs, jobCount, transform, transformFloats);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_DynamicBatchGeometryJobs);
    WriteGfxWord(stream, uint32_t(jobCount));
    WriteGfxItem(stream, jobs, sizeof(GeometryJobInstruction) * size_t(jobCount), alignof(GeometryJobInstruction));
    WriteGfxWord(stream, uint32_t(transformFloats));
    WriteGfxItem(stream, transform, sizeof(float) * size_t(transformFloats));
}

void GfxDeviceClient::DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                           const uint16_t* indices, int indexCount, int transformFlags)
{
    if (!m_Threaded)
        return m_RealDevice->DynamicBatchVertices(matrix, vertices, vertexCount, indices, indexCount, transformFlags);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_DynamicBatchVertices);
    WriteGfxValue(stream, matrix);
    WriteGfxValue(stream, GfxCmdDynamicBatchVertices{ToGfxAddress(vertices), vertexCount, ToGfxAddress(indices),
                                                     indexCount, transformFlags});
    stream.WriteSubmitData();
}

void GfxDeviceClient::AddSpriteToDynamicBatch(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount,
                                              const uint16_t* indices, int indexCount, uint32_t color)
{
    if (!m_Threaded)
        return m_RealDevice->AddSpriteToDynamicBatch(matrix, spriteVertices, vertexCount, indices, indexCount, color);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_AddSpriteToDynamicBatch);
    WriteGfxValue(stream, matrix);
    WriteGfxValue(stream, GfxCmdAddSpriteToDynamicBatch{ToGfxAddress(spriteVertices), vertexCount,
                                                        ToGfxAddress(indices), indexCount, color});
    stream.WriteSubmitData();
}

void GfxDeviceClient::AddDynamicBatchStats(int primitives, int vertices, int objects)
{
    if (!m_Threaded)
        return m_RealDevice->AddDynamicBatchStats(primitives, vertices, objects);
    const int32_t values[3] = {primitives, vertices, objects};
    WriteGfxItem(Write(kGfxCmd_AddDynamicBatchStats), values, sizeof(values));
}

void GfxDeviceClient::AddSetPassCall()
{
    GfxDevice::AddSetPassCall();
    if (!m_Threaded)
        return m_RealDevice->AddSetPassCall();
    Write(kGfxCmd_AddSetPassCall);
}

void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedMeshData(data);
    WriteGfxPointer(Write(kGfxCmd_ReleaseSharedMeshData), data);
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (!m_Threaded)
        return m_RealDevice->ReleaseSharedTextureData(data);
    WriteGfxPointer(Write(kGfxCmd_ReleaseSharedTextureData), data);
}

GpuSkinningBuffer* GfxDeviceClient::CreateGpuSkinningBuffer()
{
    ClientGpuSkinningBuffer* proxy = KAVRI_NEW(ClientGpuSkinningBuffer, kMemGfxThread)();
    if (m_Threaded)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateGpuSkinningBuffer);
        WriteGfxPointer(stream, proxy);
        stream.WriteSubmitData();
    }
    else
        proxy->real = m_RealDevice->CreateGpuSkinningBuffer();
    return reinterpret_cast<GpuSkinningBuffer*>(proxy);
}

void GfxDeviceClient::DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer)
{
    if (!buffer)
        return;
    ClientGpuSkinningBuffer* proxy = reinterpret_cast<ClientGpuSkinningBuffer*>(buffer);
    if (m_Threaded)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_DeleteGpuSkinningBuffer);
        WriteGfxPointer(stream, proxy);
        stream.WriteSubmitData();
        return;
    }
    if (proxy->real)
        m_RealDevice->DeleteGpuSkinningBuffer(proxy->real);
    KAVRI_DELETE(proxy, kMemGfxThread);
}

void GfxDeviceClient::UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    ClientGpuSkinningBuffer* proxy = reinterpret_cast<ClientGpuSkinningBuffer*>(buffer);
    if (proxy)
        proxy->boneCount = boneCount;
    if (!m_Threaded)
        return m_RealDevice->UpdateGpuSkinningPose(RealOf(buffer), bones, boneCount);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UpdateGpuSkinningPose);
    WriteGfxPointer(stream, proxy);
    WriteGfxWord(stream, uint32_t(boneCount));
    WriteBlock(stream, bones, sizeof(Matrix4x4f) * size_t(boneCount), false);
    stream.WriteSubmitData();
}

void GfxDeviceClient::SkinOnGpu(VertexBuffer* source, const void* skinData, int vertexCount, uint32_t channelMask,
                                int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags)
{
    if (!m_Threaded)
        return m_RealDevice->SkinOnGpu(RealOf(source), skinData, vertexCount, channelMask, bonesPerVertex,
                                       RealOf(destination), RealOf(pose), flags);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SkinOnGpu);
    WriteGfxValue(stream, GfxCmdSkinOnGpu{ToGfxAddress(source), ToGfxAddress(skinData), vertexCount, channelMask,
                                          bonesPerVertex, ToGfxAddress(destination), ToGfxAddress(pose), flags});
    stream.WriteSubmitData();
}

// ---- Render surfaces --------------------------------------------------------------------

void GfxDeviceClient::SetSurfaceUsage(RenderSurfaceBase* surface, int usage)
{
    if (surface)
        static_cast<ClientRenderSurface*>(surface)->usage = usage;
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int depth, TextureDimension dim, int format,
                                                              uint32_t flags)
{
    ClientRenderSurface* proxy = KAVRI_NEW(ClientRenderSurface, kMemNewDelete)();
    proxy->textureID = texture;
    proxy->width = width;
    proxy->height = height;
    proxy->samples = samples;
    proxy->flags = flags;
    proxy->colorSurface = true;
    proxy->depth = depth;
    proxy->dim = dim;
    proxy->format = format;
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateRenderColorSurface);
        WriteGfxPointer(stream, proxy);
        WriteGfxValue(stream,
                      GfxCmdCreateColorSurface{texture, width, height, samples, depth, int32_t(dim), format, flags});
        stream.WriteSubmitData();
    }
    else
        proxy->real =
            m_RealDevice->CreateRenderColorSurface(texture, width, height, samples, depth, dim, format, flags).object;
    return RenderSurfaceHandle(proxy);
}

RenderSurfaceHandle GfxDeviceClient::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat, uint32_t flags)
{
    ClientRenderSurface* proxy = KAVRI_NEW(ClientRenderSurface, kMemNewDelete)();
    proxy->textureID = texture;
    proxy->width = width;
    proxy->height = height;
    proxy->samples = samples;
    proxy->flags = flags;
    proxy->dim = dim;
    proxy->format = depthFormat;
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateRenderDepthSurface);
        WriteGfxPointer(stream, proxy);
        WriteGfxValue(stream,
                      GfxCmdCreateDepthSurface{texture, width, height, samples, int32_t(dim), depthFormat, flags});
        stream.WriteSubmitData();
    }
    else
        proxy->real =
            m_RealDevice->CreateRenderDepthSurface(texture, width, height, samples, dim, depthFormat, flags).object;
    return RenderSurfaceHandle(proxy);
}

void GfxDeviceClient::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    ClientRenderSurface* proxy = static_cast<ClientRenderSurface*>(surface.object);
    surface.Reset();
    if (!proxy || proxy->backBuffer)
        return;
    for (RenderSurfaceBase*& active : m_ActiveColor)
        if (active == proxy)
            active = nullptr;
    if (m_ActiveDepth == proxy)
        m_ActiveDepth = nullptr;
    if (m_Serialize)
    {
        ThreadedStreamBuffer& stream = Write(kGfxCmd_DestroyRenderSurface);
        WriteGfxPointer(stream, proxy);
        stream.WriteSubmitData();
        return;
    }
    RenderSurfaceHandle real(proxy->real);
    if (real.IsValid())
        m_RealDevice->DestroyRenderSurface(real);
    KAVRI_DELETE(proxy, kMemNewDelete);
}

void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    const int count = setup.colorCount < kMaxSupportedRenderTargets ? setup.colorCount : kMaxSupportedRenderTargets;
    for (RenderSurfaceBase* previous : m_ActiveColor)
    {
        bool kept = false;
        for (int i = 0; i < count; ++i)
            kept = kept || setup.color[i].object == previous;
        if (previous && !kept && static_cast<ClientRenderSurface*>(previous)->usage != 0)
            SetSurfaceUsage(previous, 3);
    }
    if (m_ActiveDepth && m_ActiveDepth != setup.depth.object && static_cast<ClientRenderSurface*>(m_ActiveDepth)->usage)
        SetSurfaceUsage(m_ActiveDepth, 3);
    for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? setup.color[i].object : nullptr;
    m_ActiveDepth = setup.depth.object;
    m_ActiveColorCount = count;
    m_ActiveCubeFace = setup.cubemapFace;

    const RenderSurfaceBase* color = m_ActiveColor[0];
    if (!color || color->backBuffer)
    {
        m_TargetWidth = m_WindowWidth;
        m_TargetHeight = m_WindowHeight;
    }
    else
    {
        const RenderSurfaceBase* depth = m_ActiveDepth;
        if (depth && !depth->backBuffer && (depth->width != color->width || depth->height != color->height))
            ErrorString("Dimensions of color surface does not match dimensions of depth surface");
        m_TargetWidth = color->width;
        m_TargetHeight = color->height;
    }

    if (m_Serialize)
    {
        GfxCmdRenderTargets command{};
        for (int i = 0; i < kMaxSupportedRenderTargets; ++i)
            command.color[i] = ToGfxAddress(setup.color[i].object);
        command.depth = ToGfxAddress(setup.depth.object);
        command.colorCount = setup.colorCount;
        command.mipLevel = setup.mipLevel;
        command.cubemapFace = setup.cubemapFace;
        command.flags = setup.flags;
        memcpy(command.colorLoadAction, setup.colorLoadAction, sizeof(command.colorLoadAction));
        memcpy(command.colorStoreAction, setup.colorStoreAction, sizeof(command.colorStoreAction));
        command.depthLoadAction = setup.depthLoadAction;
        command.depthStoreAction = setup.depthStoreAction;
        ThreadedStreamBuffer& stream = Write(kGfxCmd_SetRenderTargets);
        WriteGfxValue(stream, command);
        stream.WriteSubmitData();
        return;
    }
    GfxRenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i)
    {
        real.color[i] = RealOf(setup.color[i]);
        if (!real.color[i].IsValid())
            real.color[i] = m_RealDevice->GetBackBufferColorSurface();
    }
    real.depth = RealOf(setup.depth);
    if (!real.depth.IsValid())
        real.depth = m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveColorSurface(RealOf(source), RealOf(destination));
    ThreadedStreamBuffer& stream = Write(kGfxCmd_ResolveColorSurface);
    WriteGfxPointer(stream, source.object);
    WriteGfxPointer(stream, destination.object);
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle& surface)
{
    SetSurfaceUsage(surface.object, 0);
    if (!m_Serialize)
    {
        RenderSurfaceHandle real = RealOf(surface);
        return m_RealDevice->DiscardContents(real);
    }
    WriteGfxPointer(Write(kGfxCmd_DiscardContents), surface.object);
}

void GfxDeviceClient::MarkRenderTargetsRestoreExpected()
{
    for (RenderSurfaceBase* surface : m_ActiveColor)
        SetSurfaceUsage(surface, 0);
    SetSurfaceUsage(m_ActiveDepth, 0);
}

void GfxDeviceClient::MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) { SetSurfaceUsage(surface.object, 0); }

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (!m_Serialize)
        return m_RealDevice->ResolveDepthIntoTexture(RealOf(color), RealOf(depth));
    ThreadedStreamBuffer& stream = Write(kGfxCmd_ResolveDepthIntoTexture);
    WriteGfxPointer(stream, color.object);
    WriteGfxPointer(stream, depth.object);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return RenderSurfaceHandle(index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveColor[index] : nullptr);
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height, int format, int depthFormat) const
{
    return m_RealDevice ? m_RealDevice->IsRenderTargetSizeSupported(width, height, format, depthFormat)
                        : GfxDevice::IsRenderTargetSizeSupported(width, height, format, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask)
{
    if (surface.object)
        surface.object->flags = (surface.object->flags & ~mask) | (flags & mask);
    if (!m_Serialize)
        return m_RealDevice->SetSurfaceFlags(RealOf(surface), flags, mask);
    WriteGfxValue(Write(kGfxCmd_SetSurfaceFlags), GfxCmdSurfaceFlags{ToGfxAddress(surface.object), flags, mask});
}

// ---- Textures ---------------------------------------------------------------------------

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    if (!m_Serialize)
        return m_RealDevice->RegisterNativeTexture(texture, nativeTexture);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_RegisterNativeTexture);
    WriteGfxValue(stream, GfxCmdRegisterNativeTexture{texture, ToGfxAddress(nativeTexture)});
    stream.WriteSubmitData();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->UnregisterNativeTexture(texture);
    WriteGfxWord(Write(kGfxCmd_UnregisterNativeTexture), texture);
    m_CurrentStream->WriteSubmitData();
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                      int width, int height, int format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice->UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                             skipMipLevels, colorSpace);
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UploadTexture2D);
    WriteGfxValue(stream, GfxCmdUploadTexture2D{texture, int32_t(dim), dataSize, width, height, format, mipCount,
                                                uploadFlags, skipMipLevels, colorSpace});
    WriteBlock(stream, data, size_t(dataSize), (uploadFlags & 1) != 0);
    stream.WriteSubmitData();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                    colorSpace);
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UploadTextureSubData2D);
    WriteGfxValue(stream,
                  GfxCmdUploadTextureSubData2D{texture, dataSize, mipLevel, x, y, width, height, format, colorSpace});
    WriteBlock(stream, data, size_t(dataSize), false);
    stream.WriteSubmitData();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                               uploadFlags, colorSpace);
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UploadTextureCube);
    WriteGfxValue(stream, GfxCmdUploadTextureCube{texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                                  colorSpace});
    WriteBlock(stream, data, size_t(dataSize), (uploadFlags & 1) != 0);
    stream.WriteSubmitData();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount,
                                             uploadFlags);
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UploadTexture3D);
    WriteGfxValue(stream,
                  GfxCmdUploadTexture3D{texture, dataSize, width, height, depth, format, mipCount, uploadFlags});
    WriteBlock(stream, data, size_t(dataSize), (uploadFlags & 1) != 0);
    stream.WriteSubmitData();
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->DeleteTexture(texture);
    WriteGfxWord(Write(kGfxCmd_DeleteTexture), texture);
}

SparseTextureTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                           int mipCount, int colorSpace)
{
    if (m_RecordingDepth > 0)
        MarkRecordingFailed();
    if (!SendsSynchronously())
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    SparseTextureTileSize result;
    ThreadedStreamBuffer& queue = m_Contexts[0].stream;
    WriteGfxCommand(queue, kGfxCmd_CreateSparseTexture);
    WriteGfxValue(
        queue, GfxCmdCreateSparseTexture{texture, width, height, format, mipCount, colorSpace, ToGfxAddress(&result)});
    SubmitAndWait();
    return result;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                              const uint8_t* data, int dataSize, int rowPitch)
{
    if (!m_Serialize)
        return m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, rowPitch);
    MarkRecordingFailed();
    const int size = data ? dataSize : 0;
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UploadSparseTextureTile);
    WriteGfxValue(stream, GfxCmdUploadSparseTile{texture, tileX, tileY, mipLevel, size, rowPitch});
    if (size != 0)
        WriteBlock(stream, data, size_t(size), false);
    stream.WriteSubmitData();
}

// ---- Frames -----------------------------------------------------------------------------

bool GfxDeviceClient::IsThreaded() const { return m_Threaded || (m_RealDevice && m_RealDevice->IsThreaded()); }

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        if (m_PresentPending && m_Threaded)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        Write(kGfxCmd_BeginFrame);
    }
    else if (m_RealDevice)
        m_RealDevice->BeginFrame();
    if (m_RealDevice)
        m_SwapChainBuffer = m_RealDevice->GetCurrentSwapChainBuffer();
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (!m_Serialize)
        return m_RealDevice->EndFrame();
    Write(kGfxCmd_EndFrame);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* blitChannels)
{
    m_BackColorProxy.usage = 0;
    m_BackDepthProxy.usage = 0;
    if (!m_Serialize)
        return m_RealDevice->PresentBackBuffer();
    const bool signal = !m_PresentPending;
    ++m_PresentCount;
    m_PresentPending = true;
    // The present writes its own identifier.
    GfxCommandHandshake::WritePresent(*m_CurrentStream, signal, m_PresentCount, blitChannels);
}

bool GfxDeviceClient::IsValidState() { return m_RealDevice ? m_RealDevice->IsValidState() : true; }

void GfxDeviceClient::MarkBuffersLost(bool everyBuffer)
{
    GfxBufferList* lists[2] = {&m_IndexBuffers, &m_VertexBuffers};
    for (GfxBufferList* list : lists)
        for (GfxBufferBase* buffer = list->head; buffer; buffer = buffer->m_ListNext)
            if (everyBuffer || buffer->GetMode() == kGfxBufferModeDynamic ||
                buffer->GetMode() == kGfxBufferModeStreaming)
                buffer->ReleaseStorage();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (!m_RealDevice || m_RealDevice->IsValidState())
        return true;
    MarkBuffersLost(m_Renderer == kGfxRendererOpenGLES20);
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool reset = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (reset && wasInsideFrame)
        BeginFrame();
    return reset;
}

void GfxDeviceClient::ResetDynamicResources()
{
    MarkBuffersLost(false);
    if (m_RealDevice)
        m_RealDevice->ResetDynamicResources();
}

void GfxDeviceClient::FinishRendering()
{
    if (!SendsSynchronously())
        return m_RealDevice->FinishRendering();
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_FinishRendering);
    SubmitAndWait();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    Write(kGfxCmd_InsertCPUFence);
    m_CurrentStream->WriteSubmitData();
    return ++m_FenceCount;
}

uint32_t GfxDeviceClient::GetNextCPUFence() { return m_Threaded ? m_FenceCount + 1 : 0; }

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    if (IsGfxFenceAhead(fence, m_FenceCount))
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    m_Worker->WaitForFence(fence);
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded)
        return;
    if (++m_OwnershipCount != 1)
        return;
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_AcquireThreadOwnership);
    SubmitAndWait();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwner();
    UpdateSerialize();
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_OwnershipCount == 0)
        return;
    if (--m_OwnershipCount != 0)
        return;
    m_RealDevice->ReleaseThreadOwnership();
    UpdateSerialize();
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_ReleaseThreadOwnership);
    SubmitAndWait();
}

// ---- Immediate mode ---------------------------------------------------------------------

namespace
{
void WriteFloats(ThreadedStreamBuffer& stream, std::initializer_list<float> values)
{
    WriteGfxItem(stream, values.begin(), values.size() * sizeof(float));
}
}

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateVertex(x, y, z);
    WriteFloats(Write(kGfxCmd_ImmediateVertex), {x, y, z});
    m_CurrentStream->WriteSubmitData();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateNormal(x, y, z);
    WriteFloats(Write(kGfxCmd_ImmediateNormal), {x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateColor(r, g, b, a);
    WriteFloats(Write(kGfxCmd_ImmediateColor), {r, g, b, a});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoordAll(x, y, z);
    WriteFloats(Write(kGfxCmd_ImmediateTexCoordAll), {x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateTexCoord(unit, x, y, z);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_ImmediateTexCoord);
    WriteGfxWord(stream, uint32_t(unit));
    WriteFloats(stream, {x, y, z});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (!m_Serialize)
        return m_RealDevice->ImmediateBegin(type, channels);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_ImmediateBegin);
    WriteGfxValue(stream, GfxCmdImmediateBegin{int32_t(type), uint8_t(channels ? 1 : 0), {}});
    if (channels)
        WriteGfxValue(stream, *channels);
    stream.WriteSubmitData();
}

void GfxDeviceClient::ImmediateEnd()
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->ImmediateEnd();
    Write(kGfxCmd_ImmediateEnd);
    m_CurrentStream->WriteSubmitData();
}

// ---- Read-back and synchronous calls ----------------------------------------------------

bool GfxDeviceClient::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    if (!SendsSynchronously())
        return m_RealDevice->CaptureScreenshot(left, bottom, width, height, rgba32);
    uint8_t result = 0;
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_CaptureScreenshot);
    WriteGfxValue(m_Contexts[0].stream,
                  GfxCmdCaptureScreenshot{left, bottom, width, height, ToGfxAddress(rgba32), ToGfxAddress(&result)});
    SubmitAndWait();
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    if (!SendsSynchronously())
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    uint8_t result = 0;
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_ReadbackImage);
    WriteGfxValue(m_Contexts[0].stream, GfxCmdReadbackImage{ToGfxAddress(&image), left, bottom, width, height, destX,
                                                            destY, ToGfxAddress(&result)});
    SubmitAndWait();
    return result != 0;
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (!m_Serialize)
        return m_RealDevice->GrabIntoRenderTexture(RealOf(color), RealOf(depth), x, y, width, height);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_GrabIntoRenderTexture);
    WriteGfxValue(stream, GfxCmdGrabIntoRenderTexture{ToGfxAddress(color.object), ToGfxAddress(depth.object), x, y,
                                                      width, height});
    stream.WriteSubmitData();
}

void GfxDeviceClient::BeforeDrawCall()
{
    for (RenderSurfaceBase* surface : m_ActiveColor)
        SetSurfaceUsage(surface, 2);
    SetSurfaceUsage(m_ActiveDepth, 2);
}

void GfxDeviceClient::ActivateGraphicsContext(GraphicsContext* context)
{
    if (!SendsSynchronously())
        return m_RealDevice->ActivateGraphicsContext(context);
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_ActivateGraphicsContext);
    WriteGfxPointer(m_Contexts[0].stream, context);
    SubmitAndWait();
}

// ---- Statistics -------------------------------------------------------------------------

void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    if (!m_Serialize)
        return m_RealDevice->ResetFrameStats();
    Write(kGfxCmd_ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    m_BackColorProxy.usage = 0;
    m_BackDepthProxy.usage = 0;
    GfxDevice::BeginFrameStats();
    m_QueueWriteWaitAtFrameStart = m_Threaded ? m_Contexts[0].stream.GetTotalWriteWaitTime() : 0.0;
    if (!m_Serialize)
        return m_RealDevice->BeginFrameStats();
    Write(kGfxCmd_BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (m_Threaded)
        m_Stats.frameTime -= float(m_Contexts[0].stream.GetTotalWriteWaitTime() - m_QueueWriteWaitAtFrameStart);
    if (!m_Serialize)
        return m_RealDevice->EndFrameStats();
    Write(kGfxCmd_EndFrameStats);
}

void GfxDeviceClient::SaveDrawStats()
{
    GfxDevice::SaveDrawStats();
    if (!m_Serialize)
        return m_RealDevice->SaveDrawStats();
    Write(kGfxCmd_SaveDrawStats);
}

void GfxDeviceClient::RestoreDrawStats()
{
    GfxDevice::RestoreDrawStats();
    if (!m_Serialize)
        return m_RealDevice->RestoreDrawStats();
    Write(kGfxCmd_RestoreDrawStats);
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_Stats.CopyDrawStatsFrom(m_RealDevice->GetFrameStats());
        return;
    }
    GfxDeviceStats copy;
    m_Worker->GetStatistics(copy);
    m_Stats.CopyDrawStatsFrom(copy);
    Write(kGfxCmd_SynchronizeStats);
}

void GfxDeviceClient::SetGlobalDepthBias(float factor, float units)
{
    GfxDevice::SetGlobalDepthBias(factor, units);
    if (!m_Serialize)
        return m_RealDevice->SetGlobalDepthBias(factor, units);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetGlobalDepthBias);
    WriteGfxValue(stream, factor);
    WriteGfxValue(stream, units);
}

// ---- Debug names ------------------------------------------------------------------------

void GfxDeviceClient::WriteName(GfxCommand command, const void* object, uint32_t word, bool isAddress, const char* name)
{
    ThreadedStreamBuffer& stream = Write(command);
    if (isAddress)
        WriteGfxPointer(stream, object);
    else
        WriteGfxWord(stream, word);
    const size_t length = name ? strlen(name) : 0;
    WriteGfxWord(stream, uint32_t(length + 1));
    char* text = static_cast<char*>(WriteGfxItem(stream, length + 1));
    if (text)
    {
        if (length)
            memcpy(text, name, length);
        text[length] = '\0';
    }
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetTextureName(texture, name);
    WriteName(kGfxCmd_SetTextureName, nullptr, texture, false, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetRenderSurfaceName(RealOf(RenderSurfaceHandle(surface)).object, name);
    WriteName(kGfxCmd_SetRenderSurfaceName, surface, 0, true, name);
}

void GfxDeviceClient::SetIndexBufferName(IndexBuffer* buffer, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetIndexBufferName(RealOf(buffer), name);
    WriteName(kGfxCmd_SetIndexBufferName, buffer, 0, true, name);
}

void GfxDeviceClient::SetVertexBufferName(VertexBuffer* buffer, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetVertexBufferName(RealOf(buffer), name);
    WriteName(kGfxCmd_SetVertexBufferName, buffer, 0, true, name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serialize)
        return m_RealDevice->SetGpuProgramName(program, name);
    WriteName(kGfxCmd_SetGpuProgramName, program, 0, true, name);
}

// ---- Sizes, formats, native access ------------------------------------------------------

void GfxDeviceClient::SetCurrentTargetSize(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
}

void GfxDeviceClient::SetCurrentWindowSize(int width, int height)
{
    m_TargetWidth = m_WindowWidth = width;
    m_TargetHeight = m_WindowHeight = height;
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

int GfxDeviceClient::GetSwapChainBufferCount() const
{
    return m_RealDevice ? m_RealDevice->GetSwapChainBufferCount() : GfxDevice::GetSwapChainBufferCount();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (!m_RealDevice)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return result;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (!m_RealDevice)
        return nullptr;
    AcquireThreadOwnership();
    void* result = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return result;
}

intptr_t GfxDeviceClient::GetNativeTextureID(TextureID texture)
{
    if (!m_RealDevice)
        return 0;
    AcquireThreadOwnership();
    const intptr_t result = m_RealDevice->GetNativeTextureID(texture);
    ReleaseThreadOwnership();
    return result;
}

void GfxDeviceClient::InsertCustomMarker(int eventId)
{
    if (!m_Serialize)
        return m_RealDevice->InsertCustomMarker(eventId);
    WriteGfxWord(Write(kGfxCmd_InsertCustomMarker), uint32_t(eventId));
}

// ---- Compute ----------------------------------------------------------------------------

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID id, const void* data, size_t bytes)
{
    if (!m_Serialize)
        return m_RealDevice->SetComputeBufferData(id, data, bytes);
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_SetComputeBufferData);
    WriteGfxWord(stream, id);
    WriteGfxWord(stream, uint32_t(bytes));
    WriteBlock(stream, data, bytes, false, true);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID id, void* destination, size_t bytes)
{
    if (!SendsSynchronously())
        return m_RealDevice->GetComputeBufferData(id, destination, bytes);
    WriteGfxCommand(m_Contexts[0].stream, kGfxCmd_GetComputeBufferData);
    WriteGfxValue(m_Contexts[0].stream, GfxCmdGetComputeBufferData{id, ToGfxAddress(destination), uint32_t(bytes)});
    SubmitAndWait();
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset)
{
    if (!m_Serialize)
        return m_RealDevice->CopyComputeBufferCount(source, destination, byteOffset);
    const uint32_t values[3] = {source, destination, byteOffset};
    WriteGfxItem(Write(kGfxCmd_CopyComputeBufferCount), values, sizeof(values));
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetTexture(index, texture);
    const uint32_t values[2] = {uint32_t(index), texture};
    WriteGfxItem(Write(kGfxCmd_SetRandomWriteTargetTexture), values, sizeof(values));
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (!m_Serialize)
        return m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
    const uint32_t values[2] = {uint32_t(index), buffer};
    WriteGfxItem(Write(kGfxCmd_SetRandomWriteTargetBuffer), values, sizeof(values));
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (!m_Serialize)
        return m_RealDevice->ClearRandomWriteTargets();
    Write(kGfxCmd_ClearRandomWriteTargets);
}

ComputeProgramHandle GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t bytes)
{
    ClientComputeProgram* proxy = KAVRI_NEW(ClientComputeProgram, kMemGfxThread)();
    if (!m_Serialize)
    {
        proxy->real = m_RealDevice->CreateComputeProgram(code, bytes);
        return proxy;
    }
    MarkRecordingFailed();
    ThreadedStreamBuffer& stream = Write(kGfxCmd_CreateComputeProgram);
    WriteGfxPointer(stream, proxy);
    WriteGfxWord(stream, uint32_t(bytes));
    WriteBlock(stream, code, bytes, false, true);
    return proxy;
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeProgram* proxy = static_cast<ClientComputeProgram*>(program);
    program = nullptr;
    if (!proxy)
        return;
    if (m_Serialize)
    {
        WriteGfxPointer(Write(kGfxCmd_DestroyComputeProgram), proxy);
        return;
    }
    if (proxy->real)
        m_RealDevice->DestroyComputeProgram(proxy->real);
    KAVRI_DELETE(proxy, kMemGfxThread);
}

void GfxDeviceClient::CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                                   ComputeConstantBufferHandle* outBuffers)
{
    count = count < 16 ? count : 16;
    ClientConstantBuffer* proxies[16] = {};
    for (unsigned i = 0; i < count; ++i)
    {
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
            real[i] = proxy ? proxy->real : nullptr;
            KAVRI_DELETE(proxy, kMemGfxThread);
        }
        m_RealDevice->DestroyComputeConstantBuffers(count, real);
    }
    for (unsigned i = 0; i < count; ++i)
        buffers[i] = nullptr;
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags)
{
    if (!m_Serialize)
        return m_RealDevice->CreateComputeBuffer(id, count, stride, flags);
    WriteGfxValue(Write(kGfxCmd_CreateComputeBuffer),
                  GfxCmdCreateComputeBuffer{id, uint32_t(count), uint32_t(stride), flags});
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID id)
{
    if (!m_Serialize)
        return m_RealDevice->DestroyComputeBuffer(id);
    WriteGfxWord(Write(kGfxCmd_DestroyComputeBuffer), id);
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
        for (unsigned i = 0; i < count; ++i)
            real[i] = buffers[i] ? static_cast<ClientConstantBuffer*>(buffers[i])->real : nullptr;
        return m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, totalBytes, data, sizes, offsets,
                                                          bindPoints);
    }
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UpdateComputeConstantBuffers);
    WriteGfxWord(stream, count);
    WriteGfxWord(stream, dirtyMask);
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

void GfxDeviceClient::UpdateComputeResources(unsigned textureCount, const TextureID* textures,
                                             const int* textureBindPoints, unsigned samplerCount,
                                             const uint32_t* samplers, unsigned inputCount,
                                             const ComputeBufferID* inputBuffers, const int* inputBindPoints,
                                             unsigned outputCount, const ComputeBufferID* outputBuffers,
                                             const TextureID* outputTextures, const uint32_t* outputBindPoints)
{
    if (!m_Serialize)
        return m_RealDevice->UpdateComputeResources(textureCount, textures, textureBindPoints, samplerCount, samplers,
                                                    inputCount, inputBuffers, inputBindPoints, outputCount,
                                                    outputBuffers, outputTextures, outputBindPoints);
    textureCount = textureCount < 16 ? textureCount : 16;
    samplerCount = samplerCount < 16 ? samplerCount : 16;
    inputCount = inputCount < 16 ? inputCount : 16;
    outputCount = outputCount < 16 ? outputCount : 16;
    ThreadedStreamBuffer& stream = Write(kGfxCmd_UpdateComputeResources);
    WriteGfxWord(stream, textureCount);
    for (unsigned i = 0; i < textureCount; ++i)
    {
        WriteGfxWord(stream, textures[i]);
        WriteGfxWord(stream, uint32_t(textureBindPoints[i]));
    }
    WriteGfxWord(stream, samplerCount);
    for (unsigned i = 0; i < samplerCount; ++i)
        WriteGfxWord(stream, samplers[i]);
    WriteGfxWord(stream, inputCount);
    for (unsigned i = 0; i < inputCount; ++i)
    {
        WriteGfxWord(stream, inputBuffers[i]);
        WriteGfxWord(stream, uint32_t(inputBindPoints[i]));
    }
    WriteGfxWord(stream, outputCount);
    for (unsigned i = 0; i < outputCount; ++i)
    {
        WriteGfxWord(stream, outputBuffers[i]);
        WriteGfxWord(stream, outputTextures[i]);
        WriteGfxWord(stream, outputBindPoints[i]);
    }
}

void GfxDeviceClient::ComputeHandleHook(ComputeProgramHandle* handle)
{
    ClientComputeProgram* proxy = handle ? static_cast<ClientComputeProgram*>(*handle) : nullptr;
    if (!m_Serialize)
    {
        ComputeProgramHandle real = proxy ? proxy->real : nullptr;
        return m_RealDevice->ComputeHandleHook(&real);
    }
    WriteGfxPointer(Write(kGfxCmd_ComputeHandleHook), proxy);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgramHandle program, unsigned groupsX, unsigned groupsY,
                                             unsigned groupsZ)
{
    if (!m_Serialize)
        return m_RealDevice->DispatchComputeProgram(RealOf(program), groupsX, groupsY, groupsZ);
    WriteGfxValue(Write(kGfxCmd_DispatchComputeProgram),
                  GfxCmdDispatch{ToGfxAddress(program), {groupsX, groupsY, groupsZ}});
}

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
    const int32_t values[3] = {int32_t(topology), vertexCount, instanceCount};
    WriteGfxItem(Write(kGfxCmd_DrawNullGeometry), values, sizeof(values));
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                               uint32_t argsOffset)
{
    BeforeDrawCall();
    if (!m_Serialize)
        return m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, argsOffset);
    const uint32_t values[3] = {uint32_t(topology), bufferHandle, argsOffset};
    WriteGfxItem(Write(kGfxCmd_DrawNullGeometryIndirect), values, sizeof(values));
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (!m_Serialize)
        return m_RealDevice->SetStereoTarget(eye);
    WriteGfxWord(Write(kGfxCmd_SetStereoTarget), uint32_t(eye));
}

bool GfxDeviceClient::SetDisplayTarget(int displayIndex)
{
    if (!m_Serialize)
        return m_RealDevice->SetDisplayTarget(displayIndex);
    WriteGfxWord(Write(kGfxCmd_SetDisplayTarget), uint32_t(displayIndex));
    m_CurrentStream->WriteSubmitData();
    return true;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO() { return KAVRI_NEW(ClientDynamicVBO, kMemGfxDevice)(*this); }

// ---- Display lists ----------------------------------------------------------------------

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0)
    {
        ErrorString("GfxDevice: a display list is already being recorded");
        return false;
    }
    GfxRecordingContext& previous = m_Contexts[0];
    GfxRecordingContext& context = m_Contexts[1];
    memcpy(context.stageActive, previous.stageActive, sizeof(context.stageActive));
    context.shaderStateSet = false;
    context.inactiveStencilRef = 0;
    m_RecordingDepth = 1;
    m_IsRecording = true;
    UpdateSerialize();
    m_CurrentStream = &context.stream;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const Tintral::ShaderPassContext& passContext)
{
    if (m_RecordingDepth == 0)
    {
        if (outList)
            *outList = nullptr;
        return false;
    }
    GfxRecordingContext& context = m_Contexts[1];
    WriteGfxCommand(context.stream, kGfxCmd_EndDisplayList);

    GfxDisplayList* list = KAVRI_NEW(GfxDisplayList, kMemGfxThread)(*this);
    const size_t size = context.stream.GetAllocatedSize();
    list->m_Recorded.assign(static_cast<const uint8_t*>(context.stream.GetBuffer()),
                            static_cast<const uint8_t*>(context.stream.GetBuffer()) + size);
    for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        list->m_Patches.tables[kind] = context.patches.tables[kind];
    list->m_ShaderStateSet = context.shaderStateSet;
    memcpy(list->m_StageActive, context.stageActive, sizeof(list->m_StageActive));
    list->m_FogReference = context.fogReference;
    if (context.fogReference >= 0)
    {
        const uint32_t fogStart = uint32_t(context.fogReference);
        list->m_Saved.assign(list->m_Recorded.data() + fogStart,
                             list->m_Recorded.data() + fogStart + kGfxFogParamsSize);
        for (int kind = 0; kind < kGfxPatchKindCount; ++kind)
        {
            if (kind == kGfxPatchTexture)
                continue;
            for (const GfxPatch& patch : context.patches.tables[kind])
                if (patch.offset >= fogStart && patch.offset < fogStart + kGfxFogParamsSize)
                    list->m_SavedPatches.tables[kind].push_back(
                        GfxPatch{patch.name, patch.address, patch.offset - fogStart});
        }
        list->m_FogReference = 0;
    }
    list->m_InactiveStencilRef = context.inactiveStencilRef;
    list->m_CalledLists.swap(context.calledLists);
    const bool failed = context.failed;

    context.failed = false;
    memset(context.stageActive, 0, sizeof(context.stageActive));
    context.fogReference = kGfxFogUntouched;
    context.inactiveStencilRef = 0;
    context.patches.Clear();
    context.stream.ResetGrowable();

    m_RecordingDepth = 0;
    m_IsRecording = false;
    UpdateSerialize();
    m_CurrentStream = &m_Contexts[0].stream;

    // The recorded commands have not been performed yet: the list runs once now.
    list->Call(passContext);
    if (failed)
    {
        list->Release();
        if (outList)
            *outList = nullptr;
        return false;
    }
    if (outList)
        *outList = list;
    else
        list->Release();
    return true;
}

void GfxDeviceClient::RestoreStateAfterDisplayList(GfxDisplayList& list, const Tintral::ShaderPassContext& context)
{
    if (!list.m_Saved.empty())
        ApplyGfxPatchesInPlace(list.m_SavedPatches, list.m_Saved.data(), &context);
    if (list.m_FogReference == kGfxFogDisabled)
        m_FogMode = 0;
    else if (list.m_FogReference >= 0 && list.m_Saved.size() >= kGfxFogParamsSize)
    {
        GfxFogParams fog;
        memcpy(static_cast<void*>(&fog), list.m_Saved.data() + list.m_FogReference, sizeof(fog));
        m_FogMode = fog.mode;
        memcpy(m_FogParams, fog.color, sizeof(float) * 4);
        m_FogParams[4] = fog.start;
        m_FogParams[5] = fog.end;
        m_FogParams[6] = fog.density;
    }
    if (list.m_ShaderStateSet)
        memcpy(GetCurrentContext().stageActive, list.m_StageActive, sizeof(list.m_StageActive));
    SetInactiveStencilRef(list.m_InactiveStencilRef);
}

// ---- Creation ---------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    const bool withoutWorker = (flags & kGfxCreateClientOnly) != 0;
    GfxDeviceClient* client = KAVRI_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, withoutWorker);
    if (withoutWorker)
    {
        client->DescribeWithoutRealDevice();
        return client;
    }
    const bool startThread = threaded && !(flags & kGfxCreateNoWorker);
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    if (!client->StartRealDevice(renderer, startThread, (flags & kGfxCreateReferenceDevice) != 0))
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        if (renderer == kGfxRendererOpenGLES30)
            SetGfxDevice(nullptr);
        KAVRI_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}
