#pragma once
// The device the engine talks to when a real device sits behind it: it keeps the main thread's
// copy of the device state (every query is answered here) and turns each operation into a
// command for the render thread, or calls the real device directly when there is none. While
// a display list is recorded the commands go into the recording instead (GfxDisplayList.h).
//
// Each listed operation follows the rule of its entry in the list of device operations
// (GfxDeviceOperations.inc, README.md): "serialize" operations are written while the render
// thread owns the real device or while recording, else called directly; "threaded" ones are
// written whenever there is a render thread (also while the main thread holds the device);
// synchronous ones wait for the render thread's answer and are never recorded.
#include <map>
#include <string>
#include <tuple>
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceOperations.h"
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

class GfxDeviceWorker;
template<GfxCommand Op> struct GfxOperation;

enum
{
    kGfxCommandQueueSize = 8 * 1024 * 1024
};

// The recording context: the stream commands go to and what a display list needs besides.
struct GfxRecordingContext
{
    ThreadedStreamBuffer stream;
    GfxPatchTables patches;
    bool failed = false;
    // Holds a command that reads the caller's memory when it is performed (a combiner set-up
    // with its property sheet): the one play at the end of the recording is waited for.
    bool readsCallerMemory = false;
    bool shaderStateSet = false;
    bool stageActive[6] = {};
    int32_t fogReference = kGfxFogUntouched;
    int32_t inactiveStencilRef = 0;
    dynamic_array<GfxDisplayList*> calledLists; // references the recorded calls hold
};

class GfxDeviceClient : public GfxDevice
{
public:
    // threaded: commands go to a render thread through a ring of queueSize bytes (at least
    // 8,196 bytes, so that streamed blocks fit). withoutWorker: no worker and no real device.
    GfxDeviceClient(bool threaded, bool withoutWorker, size_t queueSize = kGfxCommandQueueSize);
    ~GfxDeviceClient() override;

    // Starts the worker with a real device of the renderer (created here, on this thread); false
    // when the back-end cannot start. AdoptRealDevice does the same around a device made by
    // the caller, who deletes it after the client.
    bool StartRealDevice(GfxDeviceRenderer renderer, bool startThread, bool referenceDevice);
    bool AdoptRealDevice(GfxDevice& device, bool startThread);
    // A client kept without worker and real device: renderer 0 with OpenGL conventions.
    void DescribeWithoutRealDevice();

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsSerializing() const { return m_Serialize; }
    ThreadedStreamBuffer& GetCommandQueue() { return m_Contexts[0].stream; }
    // The stream commands go to now (the command queue, or the recording).
    ThreadedStreamBuffer& GetCurrentStream() { return *m_CurrentStream; }
    GfxRecordingContext& GetCurrentContext() { return m_Contexts[m_RecordingDepth]; }
    int GetRecordingDepth() const { return m_RecordingDepth; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    // Patches the client's caches after a display list ran (its commands did not pass here).
    void RestoreStateAfterDisplayList(GfxDisplayList& list);
    // No more stages than texture units, and what the real device accepts (asked at once, on the
    // calling thread).
    bool AcceptsTextureCombiners(int stageCount, const void* stages,
                                 const Tintral::PropertySheet* properties) const override;

    // The listed device operations (GfxDeviceOperations.inc): written or called by the rule of
    // their entry; the list's Client column says what the client does first (Base, Draw, Keep) or
    // which are written by hand (Own).
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_OVERRIDE(Name, Return, __VA_ARGS__)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"

    // The fixed-function state bound to the pass's properties: recorded with its bindings into a
    // display list, else resolved and set.
    void SetBlendStateFromProperties(const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                                     const GfxPropertyResolver& properties) override;
    void SetColorFromProperties(const ShaderPropertyBoundVector& color, const GfxPropertyResolver& properties) override;
    void SetMaterialFromProperties(const ShaderPropertyBoundVector& ambient, const ShaderPropertyBoundVector& diffuse,
                                   const ShaderPropertyBoundVector& specular, const ShaderPropertyBoundVector& emission,
                                   const ShaderPropertyBoundFloat& shininess,
                                   const GfxPropertyResolver& properties) override;
    void EnableFogFromProperties(int fogMode, const ShaderPropertyBoundFloat& start,
                                 const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                                 const ShaderPropertyBoundVector& color,
                                 const GfxPropertyResolver& properties) override;

    // The client's copy of the state answers every query.
    void SetInactiveStencilRef(int stencilRef) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    bool GetWireframe() const override { return m_Wireframe; }
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_Transform.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Transform.projectionMatrixOriginal; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }
    bool IsShaderActive(int shaderStage) const override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_ActiveDepth); }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetCurrentWindowSize(int width, int height) override;
    int GetCurrentSwapChainBuffer() const override { return m_SwapChainBuffer; }

    // Passes the programs in the threadable form (the values travel with the command).
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    void SetShadersThreadableRecorded(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const uint8_t* const buffers[kShaderStageCount],
                                      const uint32_t sizes[kShaderStageCount],
                                      const GfxPatchTables* const patches[kShaderStageCount]) override;
    void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) override;
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override;
    void MarkRenderTargetsRestoreExpected() override;
    void MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) override;
    bool IsRenderTargetSizeSupported(int width, int height, int format, int depthFormat) const override;

    bool IsThreaded() const override;
    void PresentBackBuffer() override { PresentFrame(nullptr); }
    bool IsValidState() override;
    void ResetDynamicResources() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    bool BeginRecording() override;
    bool EndRecording(GfxDisplayList** outList, const Tintral::ShaderPassContext& context) override;
    void BeforeDrawCall() override;

    // Asked of the real device: its formats, swap chain, native objects (under ownership) and
    // render-target support.
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTextureID(TextureID texture) override;
    int GetSwapChainBufferCount() const override;
    DynamicVBO* CreateDynamicVBO() override;

private:
    friend class GfxDisplayList;
    class DeclarationCache : public VertexDeclarationCache
    {
    protected:
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
    };

    void UpdateSerialize();
    // What each operation whose Client column says Keep does to the client's copy of the state
    // before its rule.
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    KAVRI_GFX_KEEP_##Client(Name, __VA_ARGS__)
#define KAVRI_GFX_KEEP_Keep(Name, ...) void Keep##Name(KAVRI_GFX_PARAMS(__VA_ARGS__));
#define KAVRI_GFX_KEEP_Gen(Name, ...)
#define KAVRI_GFX_KEEP_Base(Name, ...)
#define KAVRI_GFX_KEEP_Draw(Name, ...)
#define KAVRI_GFX_KEEP_Own(Name, ...)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_KEEP_Keep
#undef KAVRI_GFX_KEEP_Gen
#undef KAVRI_GFX_KEEP_Base
#undef KAVRI_GFX_KEEP_Draw
#undef KAVRI_GFX_KEEP_Own
    // A listed operation by the rule of its entry: called on the real device directly, written to
    // the current stream (a MakesProxy operation hands out its proxy either way), or sent with a
    // wait (GfxClientForwarding.h).
    template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return Forward(A&&... args);
    // The operation's arguments after its identifier, as its entry lays them out.
    template<GfxCommand Op, class... A> void WriteArguments(ThreadedStreamBuffer& stream, A&&... args);
    template<GfxCommand Op> bool WritesCommand() const;
    template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return SendAndWait(A&&... args);
    template<GfxCommand Op, class... A> typename GfxOperation<Op>::Return MakeProxy(A&&... args);
    // The real object of a proxy made elsewhere, made now or by the render thread.
    template<GfxCommand Op, class Proxy, class... A> void FillProxy(Proxy& proxy, A&&... args);
    template<GfxCommand Op, class H> void DropProxy(H& handle);
    // The index and the vertex buffer paths, which differ only in their commands, proxies and the
    // real device's calls (GfxClientBuffers.cpp).
    template<GfxCommand Op, class Proxy> void UpdateBuffer(Proxy& proxy, int mode, size_t bytes, const void* data);
    template<GfxCommand Op, class Proxy> void EndWriteBuffer(Proxy& proxy, size_t writtenBytes);
    // Looks a state description up, else makes its proxy.
    template<GfxCommand Op, class Description>
    typename GfxOperation<Op>::Return CreateState(const Description& description);
    // Writes the command's identifier to the current stream.
    ThreadedStreamBuffer& Write(GfxCommand command);
    // Synchronous commands go to the command queue when the render thread owns the device.
    bool SendsSynchronously() const { return m_Threaded && m_OwnershipCount == 0; }
    void SubmitAndWait();
    // Both threadable shader forms; with patches (recording), each stage's patch sites move to
    // where its values land in the recorded bytes.
    void WriteShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                const GpuProgramParameters* const parameters[kShaderStageCount],
                                const uint8_t* const buffers[kShaderStageCount],
                                const uint32_t sizes[kShaderStageCount], const GfxPatchTables* const* patches);
    void MarkRecordingFailed();
    void WriteBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, bool pointerForm,
                    bool alwaysStreamed = false);
    void SetSurfaceUsage(RenderSurfaceBase* surface, int usage);
    void MarkBuffersLost(bool everyBuffer);
    void CopyRealDescription();
    void KeepFog(const GfxFogParams& fog);
    GfxDisplayList* BuildDisplayList(GfxRecordingContext& context);

    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream;
    GfxRecordingContext m_Contexts[2];
    // The state proxies of each kind by their descriptions' bytes.
    std::tuple<std::map<std::string, ClientBlendState*>, std::map<std::string, ClientDepthState*>,
               std::map<std::string, ClientStencilState*>, std::map<std::string, ClientRasterState*>>
        m_States;
    mutable TransformState m_Transform;
    RectInt m_Viewport;
    RectInt m_Scissor;
    int m_ScissorState = -1;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    int m_TargetWidth = 0, m_TargetHeight = 0;
    int m_WindowWidth = 0, m_WindowHeight = 0;
    int m_OwnershipCount = 0;
    uint32_t m_FenceCount = 0;
    int m_SwapChainBuffer = 0;
    uint32_t m_PresentCount = 0;
    bool m_PresentPending = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;
    size_t m_LastPublished = 0;                // write position of the last publication checked by Write
    double m_QueueWriteWaitAtFrameStart = 0.0; // the queue's write-wait total when the frame began
    DeclarationCache m_Declarations;
    ClientRenderSurface m_BackColorProxy;
    ClientRenderSurface m_BackDepthProxy;
};

// The creator device selection uses (GfxBackEndCreators::createClient): the client around a
// real device of the renderer, with the creation flags of GfxDeviceSetup.h; null when the
// real device cannot be created.
GfxDevice* CreateGfxDeviceClient(GfxDeviceRenderer renderer, uint32_t flags);
