/*
 * Offers the device interface to the calling thread and passes the work on to a real device,
 * either by direct calls or as commands on a stream that the worker reads. m_Serialize chooses
 * between the two and depends on threading, thread ownership and recording. The Keep functions
 * update the client's own copy of the state before an operation is forwarded, so the state getters
 * can answer without asking the worker. A real device is started or adopted first, its description
 * is copied, and only then does the worker thread start. The destructor stops that thread before
 * the queue goes away.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxClientForwarding.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// Context 0 holds the queue shared with the worker and context 1 a growable stream for recording.
// Without threading the queue is not created and the worker is given null instead of its address.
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
    // Quit needs a worker thread to read it; without one, nobody would signal the completion and
    // this wait would not end.
    if (m_Threaded && m_RealDevice && m_Worker && m_Worker->HasThread())
    {
        ThreadedStreamBuffer& queue = m_Contexts[0].stream;
        WriteGfxCommand(queue, kGfxCmd_Quit);
        // The worker and the queue are destroyed below, so the thread must have answered Quit
        // before this function goes on.
        m_Worker->GetHandshake().SubmitAndWaitForCompletion(queue);
    }
    m_Declarations.Clear();
    // The worker was given the address of the queue's stream, so it goes before the streams are
    // destroyed.
    KAVRI_DELETE(m_Worker, kMemGfxThread);
    m_Worker = nullptr;
    // m_States is a tuple of maps whose values the client owns; the fold runs deleteAll on each
    // map in turn.
    std::apply(
        [](auto&... states) {
            auto deleteAll = [](auto& map) {
                for (auto& entry : map)
                    KAVRI_DELETE(entry.second, kMemGfxThread);
            };
            (deleteAll(states), ...);
        },
        m_States);
    m_Contexts[0].stream.Destroy();
    m_Contexts[1].stream.Destroy();
}

// Calls the real device directly, so both callers run it before they start the worker thread. The
// target and the window start with the same size.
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

// Stands in for CopyRealDescription when the client is created without a worker; the sizes and
// m_IsThreadable keep the values they had.
void GfxDeviceClient::DescribeWithoutRealDevice()
{
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = 1;
    m_SwapChainBuffer = 0;
}

// Returns false without a worker or when the worker cannot start the device; m_RealDevice is then
// null, which the rest of the client tests for.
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

// Follows the same order as StartRealDevice, for a device that the caller has already created.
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

// Must run after a change to the ownership count or the recording depth. Holding ownership turns a
// threaded client to direct calls, but a recording serializes even then, and also on an unthreaded
// client.
void GfxDeviceClient::UpdateSerialize() { m_Serialize = (m_Threaded && m_OwnershipCount == 0) || m_RecordingDepth > 0; }

ThreadedStreamBuffer& GfxDeviceClient::Write(GfxCommand command)
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    // Most commands are not published on their own; publish once the unpublished part grows,
    // so that the reader never waits for bytes while the writer waits for room.
    if (m_RecordingDepth == 0)
    {
        const size_t position = stream.GetWritePos();
        // The write position wraps to 0 at the end of the ring. With a size of 1,024, a last
        // publish at 1,000 and a position of 104, the distance is 104 + 1,024 - 1,000 = 128, which
        // just reaches the threshold of an eighth.
        const size_t distance = position >= m_LastPublished ? position - m_LastPublished
                                                            : position + stream.GetBufferSize() - m_LastPublished;
        if (distance >= stream.GetBufferSize() / 8)
        {
            // The new identifier is not written yet, so what is published here ends with the
            // previous command.
            stream.WriteSubmitData();
            m_LastPublished = position;
        }
    }
    // Only the identifier is written here; the caller must follow with exactly the payload items
    // the reader expects.
    WriteGfxCommand(stream, command);
    return stream;
}

// Publishes the worker's queue, whatever m_CurrentStream points at.
void GfxDeviceClient::SubmitAndWait() { m_Worker->GetHandshake().SubmitAndWaitForCompletion(m_Contexts[0].stream); }

void GfxDeviceClient::MarkRecordingFailed()
{
    // The recording depth is also the index of the context being recorded; depth 0 is the queue,
    // which has no recording to fail.
    if (m_RecordingDepth > 0)
        m_Contexts[m_RecordingDepth].failed = true;
}

void GfxDeviceClient::WriteBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, bool pointerForm,
                                 bool alwaysStreamed)
{
    GfxDataBlockRule rule;
    rule.pointerRequested = pointerForm;
    rule.alwaysStreamed = alwaysStreamed;
    // Makes a block recorded into a display list stay one item whatever its size, unless the
    // pointer form is requested, which is tested first.
    rule.inlineOnly = m_RecordingDepth > 0;
    // The capacity is that of the stream being written, and the reader must decide with the same
    // figure or it will look for another form.
    WriteGfxDataBlock(stream, data, size, SelectGfxDataBlockForm(size, stream.GetBufferSize(), rule));
}

// ---- The operations whose rule the list writes -----------------------------------------

// Gen: the rule alone. Base: the GfxDevice behaviour keeps the client's copy of the state first;
// Draw: the active surfaces are marked drawn into first; Keep: the client's own Keep<Name> first.
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_CLIENT_##Client(Name, Return, __VA_ARGS__)
// The body shared by the generated operations: the step named first runs on the client's state,
// then the call is forwarded. Returning the result of Forward is also valid in a function that
// returns void.
#define KAVRI_GFX_CLIENT_RULE(Name, Return, first, ...) \
    Return GfxDeviceClient::Name(KAVRI_GFX_PARAMS(__VA_ARGS__)) \
    { \
        first; \
        return Forward<kGfxCmd_##Name>(KAVRI_GFX_NAMES(__VA_ARGS__)); \
    }
#define KAVRI_GFX_CLIENT_Gen(Name, Return, ...) KAVRI_GFX_CLIENT_RULE(Name, Return, (void)0, __VA_ARGS__)
// The qualified name calls the base version itself; an unqualified call would come back to this
// same function.
#define KAVRI_GFX_CLIENT_Base(Name, Return, ...) \
    KAVRI_GFX_CLIENT_RULE(Name, Return, GfxDevice::Name(KAVRI_GFX_NAMES(__VA_ARGS__)), __VA_ARGS__)
#define KAVRI_GFX_CLIENT_Draw(Name, Return, ...) KAVRI_GFX_CLIENT_RULE(Name, Return, BeforeDrawCall(), __VA_ARGS__)
#define KAVRI_GFX_CLIENT_Keep(Name, Return, ...) \
    KAVRI_GFX_CLIENT_RULE(Name, Return, Keep##Name(KAVRI_GFX_NAMES(__VA_ARGS__)), __VA_ARGS__)
// Expands to nothing, so an operation marked Own has to be defined by hand, as EnableFog and
// SetLight are below.
#define KAVRI_GFX_CLIENT_Own(Name, Return, ...)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_CLIENT_RULE
#undef KAVRI_GFX_CLIENT_Gen
#undef KAVRI_GFX_CLIENT_Base
#undef KAVRI_GFX_CLIENT_Draw
#undef KAVRI_GFX_CLIENT_Keep
#undef KAVRI_GFX_CLIENT_Own

// ---- State ------------------------------------------------------------------------------

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_Transform.Invalidate(m_BuiltinParams);
    // The original projection, the device projection and the view-projection product are reset
    // together, so that none is left over from the earlier state.
    m_Transform.projectionMatrixOriginal.SetIdentity();
    m_BuiltinParams.SetMatrix(kShaderMatProj, Matrix4x4f());
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, Matrix4x4f());
    // A client kept without a real device has nobody to tell.
    if (m_Serialize || m_RealDevice)
        Forward<kGfxCmd_InvalidateState>();
}

// Counts a clear as use of the surfaces it touches: the color bit marks the active color surfaces,
// and the depth or the stencil bit alone is enough to mark the depth surface. The clear values are
// not kept.
void GfxDeviceClient::KeepClear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    if (clearFlags & kGfxClearColor)
        for (RenderSurfaceBase* surface : m_ActiveColor)
            SetSurfaceUsage(surface, 1);
    if (clearFlags & (kGfxClearDepth | kGfxClearStencil))
        SetSurfaceUsage(m_ActiveDepth, 1);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // Repeating the current value writes no command. KeepSetProjectionMatrix reads this flag when
    // it computes the device projection.
    if (invert == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    Forward<kGfxCmd_SetInvertProjectionMatrix>(invert);
}

// Writes no command: the value goes to the base class and to the current context.
void GfxDeviceClient::SetInactiveStencilRef(int stencilRef)
{
    GfxDevice::SetInactiveStencilRef(stencilRef);
    GetCurrentContext().inactiveStencilRef = stencilRef;
}

void GfxDeviceClient::KeepSetSRGBWrite(bool enable) { m_SRGBWrite = enable; }

void GfxDeviceClient::KeepSetUserBackfaceMode(bool enable) { m_UserBackfaceMode = enable; }

void GfxDeviceClient::KeepSetForceCullMode(int cullMode) { m_ForceCullMode = cullMode; }

void GfxDeviceClient::KeepSetWireframe(bool wire) { m_Wireframe = wire; }

// ---- Transforms -------------------------------------------------------------------------

void GfxDeviceClient::KeepSetWorldMatrix(const Matrix4x4f& world) { m_Transform.SetWorldMatrix(world); }

void GfxDeviceClient::KeepSetViewMatrix(const Matrix4x4f& view)
{
    m_Transform.SetViewMatrix(view, m_BuiltinParams);
    Matrix4x4f viewProjection;
    // The product uses the device projection held at this moment. KeepSetProjectionMatrix does not
    // refresh it, so a new projection has to be set before the view for the product to include it.
    MultiplyMatrices4x4(m_BuiltinParams.GetMatrix(kShaderMatProj), view, viewProjection);
    m_BuiltinParams.SetMatrix(kShaderMatViewProj, viewProjection);
}

void GfxDeviceClient::KeepSetProjectionMatrix(const Matrix4x4f& projection)
{
    // The caller's matrix is kept unchanged beside the device version, which the real device
    // adjusts for its texture coordinates and for inversion. Without a real device the two are
    // equal.
    m_Transform.projectionMatrixOriginal = projection;
    m_Transform.dirtyFlags |= TransformState::kProjectionDirty;
    Matrix4x4f deviceProjection = projection;
    if (m_RealDevice)
        m_RealDevice->CalculateDeviceProjectionMatrix(deviceProjection, m_UsesOpenGLTextureCoords,
                                                      m_InvertProjectionMatrix);
    m_BuiltinParams.SetMatrix(kShaderMatProj, deviceProjection);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    // The product is brought up to date on request, and the reference returned is to the member,
    // so a later update changes what the caller sees.
    m_Transform.UpdateWorldViewMatrix(m_BuiltinParams);
    return m_Transform.worldViewMatrix;
}
const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const { return m_BuiltinParams.GetMatrix(kShaderMatView); }
const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    // This is the matrix adjusted for the device, not the one the caller passed in.
    return m_BuiltinParams.GetMatrix(kShaderMatProj);
}

// ---- Fog, viewport, scissor and lights --------------------------------------------------

void GfxDeviceClient::KeepFog(const GfxFogParams& fog)
{
    m_FogMode = fog.mode;
    memcpy(m_FogParams, fog.color, sizeof(float) * 4);
    m_FogParams[4] = fog.start;
    m_FogParams[5] = fog.end;
    m_FogParams[6] = fog.density;
}

// Written by hand because the stream position is needed between the identifier and the arguments,
// which the generated body does not expose.
void GfxDeviceClient::EnableFog(const GfxFogParams& fog)
{
    KeepFog(fog);
    if (!m_Serialize)
        return m_RealDevice->EnableFog(fog);
    ThreadedStreamBuffer& stream = Write(kGfxCmd_EnableFog);
    // A display list remembers where the fog it leaves current lies, for the client's copy.
    if (m_RecordingDepth > 0)
        GetCurrentContext().fogReference = int32_t(stream.GetWritePos());
    WriteArguments<kGfxCmd_EnableFog>(stream, fog);
}

void GfxDeviceClient::KeepDisableFog()
{
    m_FogMode = 0;
    // Replaces the position an earlier EnableFog left in the same recording, so the last fog
    // change is the one remembered.
    if (m_RecordingDepth > 0)
        GetCurrentContext().fogReference = kGfxFogDisabled;
}

void GfxDeviceClient::KeepSetViewport(const RectInt& rect) { m_Viewport = rect; }

void GfxDeviceClient::KeepSetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
}

// The rectangle stays in m_Scissor; only the state tells that it is not in force.
void GfxDeviceClient::KeepDisableScissor() { m_ScissorState = 0; }

void GfxDeviceClient::KeepDisableLights(int startLight)
{
    // A start of 6 clears lights 6 and 7, while 8 or a negative start clears none. Only the colors
    // are zeroed; the other light parameters stay.
    for (int light = startLight; light >= 0 && light < 8; ++light)
        m_BuiltinParams.SetVector(kShaderVecLightColor0 + light, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
}

void GfxDeviceClient::SetLight(int light, const GfxVertexLight& data)
{
    // An index outside 0 to 7 is dropped before it can reach either the client's copy or the
    // stream.
    if (light < 0 || light >= 8)
        return;
    SetVertexLightParams(light, data);
    Forward<kGfxCmd_SetLight>(light, data);
}

// ---- Skinning and batching handles ------------------------------------------------------

void GfxDeviceClient::KeepEndSkinningJob(VersionedHandle skinHandle)
{
    // The client issued the handle (AllocateSkinHandle); the real device ends the job. The
    // command stream keeps the order, so a slot freed here is reused only by a later job.
    ReleaseSkinHandle(skinHandle);
}

void GfxDeviceClient::KeepEndAllSkinningJobs() { ReleaseAllSkinHandles(); }

void GfxDeviceClient::KeepUpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    // The handle the caller holds is really the client's proxy. A null one is ignored, and only
    // the bone count is kept, not the matrices.
    if (ClientGpuSkinningBuffer* proxy = reinterpret_cast<ClientGpuSkinningBuffer*>(buffer))
        proxy->boneCount = boneCount;
}

// ---- Statistics -------------------------------------------------------------------------

void GfxDeviceClient::KeepBeginFrameStats()
{
    m_BackColorProxy.usage = 0;
    m_BackDepthProxy.usage = 0;
    GfxDevice::BeginFrameStats();
    // The stream's wait time is a running total, so its value at the start of the frame is kept
    // for the subtraction in KeepEndFrameStats.
    m_QueueWriteWaitAtFrameStart = m_Threaded ? m_Contexts[0].stream.GetTotalWriteWaitTime() : 0.0;
}

void GfxDeviceClient::KeepEndFrameStats()
{
    GfxDevice::EndFrameStats();
    // Waiting for room in the queue does not count as frame time: with a total of 2.0 at the start
    // and 2.5 now, 0.5 is taken off.
    if (m_Threaded)
        m_Stats.frameTime -= float(m_Contexts[0].stream.GetTotalWriteWaitTime() - m_QueueWriteWaitAtFrameStart);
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
    // The copy is taken before the command is written and the command is not waited for, so these
    // figures do not include its effect.
    m_Worker->GetStatistics(copy);
    m_Stats.CopyDrawStatsFrom(copy);
    Write(kGfxCmd_SynchronizeStats);
}

// ---- Sizes, formats, native access ------------------------------------------------------

void GfxDeviceClient::SetCurrentTargetSize(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
}

// A new window size also resets the target size, whereas SetCurrentTargetSize leaves the window
// alone.
void GfxDeviceClient::SetCurrentWindowSize(int width, int height)
{
    m_TargetWidth = m_WindowWidth = width;
    m_TargetHeight = m_WindowHeight = height;
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    // Asks the real device without writing a command, and falls back to the base class's answer
    // when there is none; the next three queries do the same.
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

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height, int format, int depthFormat) const
{
    return m_RealDevice ? m_RealDevice->IsRenderTargetSizeSupported(width, height, format, depthFormat)
                        : GfxDevice::IsRenderTargetSizeSupported(width, height, format, depthFormat);
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    // Tested before ownership is acquired, so that the early return leaves no acquire without its
    // release.
    if (!m_RealDevice)
        return nullptr;
    // The real device is called on this thread only between the acquire and the release. Each
    // acquire needs its release, because a count left above 0 would keep a threaded client from
    // serializing.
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

// ---- Creation ---------------------------------------------------------------------------

GfxDevice* CreateGfxDeviceClient(GfxDeviceRenderer renderer, uint32_t flags)
{
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    const bool withoutWorker = (flags & kGfxCreateClientOnly) != 0;
    GfxDeviceClient* client = KAVRI_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, withoutWorker);
    // A client without a worker has no real device to start, so it gets the fixed description and
    // this path does not fail.
    if (withoutWorker)
    {
        client->DescribeWithoutRealDevice();
        return client;
    }
    // With kGfxCreateNoWorker a threaded client still has its queue and its worker object, but no
    // thread is started.
    const bool startThread = threaded && !(flags & kGfxCreateNoWorker);
    // For this renderer the client is already the current device while the real one starts; for
    // the others this function does not install it.
    if (renderer == kGfxRendererOpenGLES30)
        SetGfxDevice(client);
    if (!client->StartRealDevice(renderer, startThread, (flags & kGfxCreateReferenceDevice) != 0))
    {
        // On failure the client is taken out as the current device before it is deleted, so the
        // global does not point at freed memory. The destructor sends no Quit, because
        // m_RealDevice is null.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        if (renderer == kGfxRendererOpenGLES30)
            SetGfxDevice(nullptr);
        KAVRI_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    return client;
}
