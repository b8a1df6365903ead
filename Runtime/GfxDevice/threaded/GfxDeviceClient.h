#pragma once
// The device the engine talks to when a real device sits behind it: it keeps the main thread's
// copy of the device state (every query is answered here) and turns each operation into a
// command for the render thread, or calls the real device directly when there is none. While
// a display list is recorded the commands go into the recording instead (GfxDisplayList.h).
//
// Rules per operation: "serialize" operations are written while the render thread owns the
// real device or while recording, else called directly; "threaded" ones are written whenever
// there is a render thread (also while the main thread holds the device); synchronous ones
// wait for the render thread's answer and are never recorded.
#include <map>
#include <string>
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"

class GfxDeviceWorker;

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
    void RestoreStateAfterDisplayList(GfxDisplayList& list, const Tintral::ShaderPassContext& context);

    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void RecordSetBlendState(const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                             const Tintral::PropertySheet& properties) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetInactiveStencilRef(int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }

    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_Transform.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Transform.projectionMatrixOriginal; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    void SetLODFade(float fade) override;
    void SetLightmapST(const Vector4f& st) override;
    void SetBackfaceMode(bool backface) override;

    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void RecordSetMaterial(const ShaderPropertyBoundVector& ambient, const ShaderPropertyBoundVector& diffuse,
                           const ShaderPropertyBoundVector& specular, const ShaderPropertyBoundVector& emission,
                           const ShaderPropertyBoundFloat& shininess,
                           const Tintral::PropertySheet& properties) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void RecordSetColor(const ShaderPropertyBoundVector& color, const Tintral::PropertySheet& properties) override;
    void SetColor(const float color[4]) override;
    void RecordEnableFog(int fogMode, const ShaderPropertyBoundFloat& start, const ShaderPropertyBoundFloat& end,
                         const ShaderPropertyBoundFloat& density, const ShaderPropertyBoundVector& color,
                         const Tintral::PropertySheet& properties) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorState == 1; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }

    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                  const Tintral::PropertySheet* properties, bool hasPrimaryColor,
                                                  bool specular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override;
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override;
    // Refused (as the real device would) when the real device is threadable.
    void SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(Tintral::SubProgram* subProgram) override;
    void SetConstantBufferInfo(int name, int size) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;

    IndexBuffer* CreateIndexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data) override;
    void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) override;
    void EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) override;
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override;
    void EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override;

    void BeginSkinningJobs(JobFunc* function, SkinMeshInfo* infos, int count) override;
    void EndSkinningJob(VersionedHandle skinHandle) override;
    void EndAllSkinningJobs() override;
    void AddStaticBatchStats(int primitives, int vertices, int objects) override;
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                              VertexDeclaration* decl, int maxVertices, int maxIndices,
                              GfxPrimitiveType topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex, int vertexCount,
                          const uint16_t* indices, int indexCount, int transformFlags) override;
    void EndDynamicBatching(int transformType) override;
    void DynamicBatchGeometryJobs(const GeometryJobInstruction* jobs, int jobCount, const float* transform,
                                  int transformFloats) override;
    void DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, int vertexCount, const uint16_t* indices,
                              int indexCount, int transformFlags) override;
    void AddSpriteToDynamicBatch(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount,
                                 const uint16_t* indices, int indexCount, uint32_t color) override;
    void AddDynamicBatchStats(int primitives, int vertices, int objects) override;
    void AddSetPassCall() override;
    void ReleaseSharedMeshData(SharedMeshData* data) override;
    void ReleaseSharedTextureData(SharedTextureData* data) override;

    GpuSkinningBuffer* CreateGpuSkinningBuffer() override;
    void DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer) override;
    void UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void SkinOnGpu(VertexBuffer* source, const void* skinData, int vertexCount, uint32_t channelMask,
                   int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void MarkRenderTargetsRestoreExpected() override;
    void MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_ActiveDepth); }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    bool IsRenderTargetSizeSupported(int width, int height, int format, int depthFormat) const override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask) override;

    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                              int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int rowPitch) override;

    bool IsThreaded() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(const ChannelAssigns* blitChannels) override;
    void PresentBackBuffer() override { PresentFrame(nullptr); }
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void FinishRendering() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;

    bool BeginRecording() override;
    bool EndRecording(GfxDisplayList** outList, const Tintral::ShaderPassContext& context) override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    void ActivateGraphicsContext(GraphicsContext* context) override;

    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveDrawStats() override;
    void RestoreDrawStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float factor, float units) override;

    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetIndexBufferName(IndexBuffer* buffer, const char* name) override;
    void SetVertexBufferName(VertexBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetCurrentWindowSize(int width, int height) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeGfxDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    intptr_t GetNativeTextureID(TextureID texture) override;
    void InsertCustomMarker(int eventId) override;

    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t bytes) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t bytes) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t bytes) override;
    void DestroyComputeProgram(ComputeProgramHandle& program) override;
    void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                      ComputeConstantBufferHandle* outBuffers) override;
    void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void UpdateComputeConstantBuffers(unsigned count, const ComputeConstantBufferHandle* buffers, uint32_t dirtyMask,
                                      uint32_t totalBytes, const uint8_t* data, const uint32_t* sizes,
                                      const uint32_t* offsets, const int* bindPoints) override;
    void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureBindPoints,
                                unsigned samplerCount, const uint32_t* samplers, unsigned inputCount,
                                const ComputeBufferID* inputBuffers, const int* inputBindPoints, unsigned outputCount,
                                const ComputeBufferID* outputBuffers, const TextureID* outputTextures,
                                const uint32_t* outputBindPoints) override;
    void ComputeHandleHook(ComputeProgramHandle* handle) override;
    void DispatchComputeProgram(ComputeProgramHandle program, unsigned groupsX, unsigned groupsY,
                                unsigned groupsZ) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                  uint32_t argsOffset) override;

    void SetStereoTarget(int eye) override;
    int GetSwapChainBufferCount() const override;
    int GetCurrentSwapChainBuffer() const override { return m_SwapChainBuffer; }
    bool SetDisplayTarget(int displayIndex) override;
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
    // The index and the vertex buffer paths, which differ only in their commands, proxies and the
    // real device's calls.
    template<class Proxy, class Buffer> Proxy* CreateBuffer(GfxCommand command, Buffer* (GfxDevice::*realCreate)());
    template<class Proxy, class Buffer>
    void UpdateBuffer(Proxy& proxy, GfxCommand command, int mode, size_t bytes, const void* data,
                      void (GfxDevice::*realUpdate)(Buffer&, int, size_t, const void*));
    template<class Proxy, class Buffer>
    void* BeginWriteBuffer(Proxy& proxy, size_t offset, size_t bytes,
                           void* (GfxDevice::*realBegin)(Buffer&, size_t, size_t));
    template<class Proxy, class Buffer>
    void EndWriteBuffer(Proxy& proxy, GfxCommand command, size_t writtenBytes,
                        void (GfxDevice::*realEnd)(Buffer&, size_t));
    template<class Proxy, class Buffer>
    void DeleteBuffer(Proxy* proxy, GfxCommand command, void (GfxDevice::*realDelete)(Buffer*));
    // Writes the command's identifier to the current stream.
    ThreadedStreamBuffer& Write(GfxCommand command);
    // Synchronous commands go to the command queue when the render thread owns the device.
    bool SendsSynchronously() const { return m_Threaded && m_OwnershipCount == 0; }
    void SubmitAndWait();
    void MarkRecordingFailed();
    void WriteBlock(ThreadedStreamBuffer& stream, const void* data, size_t size, bool pointerForm,
                    bool alwaysStreamed = false);
    void WriteName(GfxCommand command, const void* object, uint32_t word, bool isAddress, const char* name);
    void SetSurfaceUsage(RenderSurfaceBase* surface, int usage);
    bool TracksSurfaceUsage() const;
    void MarkBuffersLost(bool everyBuffer);
    void CopyRealDescription();

    GfxDeviceWorker* m_Worker = nullptr;
    GfxDevice* m_RealDevice = nullptr;
    bool m_Threaded;
    bool m_Serialize;
    int m_RecordingDepth = 0;
    ThreadedStreamBuffer* m_CurrentStream;
    GfxRecordingContext m_Contexts[2];
    std::map<std::string, ClientBlendState*> m_BlendStates;
    std::map<std::string, ClientDepthState*> m_DepthStates;
    std::map<std::string, ClientStencilState*> m_StencilStates;
    std::map<std::string, ClientRasterState*> m_RasterStates;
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
