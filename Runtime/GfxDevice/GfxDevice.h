#pragma once
// The abstract graphics device through which everything draws. Exactly one device is current
// at a time (GfxDeviceSetup.h). Operations are virtual: a back-end overrides the pure ones and
// may keep the base behaviour of the others; back-ends cache state and reach their API only
// when a value changes, and InvalidateState forgets every cache. Device objects (buffers,
// surfaces, state objects) are created and destroyed only through the device.
//
// The dynamic buffer, the immediate-mode collector, dynamic batching and skinning jobs are
// built on the buffer operations alone, so every back-end gets them (DynamicVBO.h,
// ImmediateMode.h, GfxDeviceBatching.cpp, GfxDeviceSkinning.cpp).
//
// Every operation the threaded device carries as a command has an entry in the list of device
// operations (GfxDeviceOperations.inc) with the same signature; the device client, the worker,
// the null and the recording device declare their overrides of it from the list.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ColorRGBAf;
class DynamicVBO;
class GfxDisplayList;
struct GfxPatchTables;
class GfxPropertyResolver;
class GpuProgram;
class GpuProgramParameters;
class GpuSkinningBuffer;
class GraphicsContext;
class ImageReference;
class ImmediateModeCollector;
class MaterialPropertyBlock;
class RenderTexture;
class SharedMeshData;
class SharedTextureData;
class VersionedHandleAllocator;
struct GeometryJobInstruction;
struct GpuProgramCreation;
class GpuProgramParameters;
struct SkinningJobEntry;
struct VertexBufferData;
struct VertexChannelsLayout;
struct VertexDeclaration;
namespace Tintral
{
class PropertySheet;
class ShaderPassContext;
class SubProgram;
}

typedef RectT<int> RectInt;
typedef uint32_t VersionedHandle;
typedef void* TextureCombinersHandle;
typedef void* ComputeProgramHandle;
typedef void* ComputeConstantBufferHandle;

// One mesh to skin on a job worker: the job receives the record's address and writes
// `bytes` bytes of vertices at `*outVertices` (null when the buffer could not be mapped).
struct SkinMeshInfo
{
    VersionedHandle skinHandle = 0;
    void** outVertices = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    size_t byteOffset = 0;
    size_t byteSize = 0;
};

class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // Lifetime, frame and plug-in hooks.
    virtual ~GfxDevice();
    virtual void InvalidateState();
    virtual void BeforePluginRender() { InvalidateState(); }
    virtual void AfterPluginRender() { InvalidateState(); }
    virtual void SetMaxBufferedFrames(int frames) { m_MaxBufferedFrames = frames; }

    // Clearing and render state.
    virtual void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state, float alphaRef) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetInactiveStencilRef(int stencilRef) { m_InactiveStencilRef = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& world, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& world) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& view) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& projection) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() const = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void SetLODFade(float fade);
    virtual void SetLightmapST(const Vector4f& st) { m_BuiltinParams.SetVector(kShaderVecLightmapST, st); }
    virtual void SetBackfaceMode(bool backface) = 0;

    // Fixed-function state.
    virtual void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) {}
    virtual void SetMaterial(const GfxMaterialParams& params) {}
    virtual void SetColor(const float color[4]) {}
    virtual void EnableFog(const GfxFogParams& fog) {}
    virtual void DisableFog() {}
    // The same state bound to the pass's properties: a device resolves each value through the
    // properties and sets it (SetBlendState, SetColor, SetMaterial, EnableFog). The device client
    // records the bindings into a display list, so that each call of the list looks the names up
    // afresh; a device that is recording but cannot record logs that and does nothing else.
    virtual void SetBlendStateFromProperties(const DeviceBlendState* state, const ShaderPropertyBoundFloat& alphaRef,
                                             const GfxPropertyResolver& properties);
    virtual void SetColorFromProperties(const ShaderPropertyBoundVector& color, const GfxPropertyResolver& properties);
    virtual void SetMaterialFromProperties(const ShaderPropertyBoundVector& ambient,
                                           const ShaderPropertyBoundVector& diffuse,
                                           const ShaderPropertyBoundVector& specular,
                                           const ShaderPropertyBoundVector& emission,
                                           const ShaderPropertyBoundFloat& shininess,
                                           const GfxPropertyResolver& properties);
    virtual void EnableFogFromProperties(int fogMode, const ShaderPropertyBoundFloat& start,
                                         const ShaderPropertyBoundFloat& end, const ShaderPropertyBoundFloat& density,
                                         const ShaderPropertyBoundVector& color, const GfxPropertyResolver& properties);

    // Viewport and scissor.
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual void GetViewport(RectInt& out) const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual void GetScissorRect(RectInt& out) const = 0;

    // Textures, combiners and programs.
    // A fixed-function combiner program for the pass's texture stages, with stage values from
    // the properties; null when the device cannot build it.
    virtual TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                          const Tintral::PropertySheet* properties,
                                                          bool hasPrimaryColor, bool specular) = 0;
    virtual void DeleteTextureCombiners(TextureCombinersHandle& combiners) = 0;
    // Whether the device builds combiners for the stages: their count, each stage's combine mode
    // and the dimension of each stage's texture in the properties (not asked without them).
    // CreateTextureCombiners refuses what this refuses; the threaded client asks its real device
    // before it hands out a combiner proxy.
    virtual bool AcceptsTextureCombiners(int stageCount, const void* stages,
                                         const Tintral::PropertySheet* properties) const
    {
        return true;
    }
    // Binds the combiners and their textures while no fragment program is active; null combiners
    // (a fixed-function pass without texture stages) turn every texture unit off.
    virtual void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) {}
    // The same with the stages' values already resolved (the threaded client resolves them on
    // the main thread): per stage its texture binding, its texture scale-offset (scale x, y,
    // offset x, y) and its constant colour. Null combiners turn every texture unit off and pass
    // no arrays.
    virtual void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                               const float (*scaleOffsets)[4], const float (*colors)[4])
    {
    }
    virtual void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                            float bias) = 0;
    virtual void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                  bool hasMipMap, int colorSpace) = 0;
    virtual void SetMaterialProperties(const MaterialPropertyBlock& block) = 0;
    // A program from a compiled program text of a shader pass. Back-ends that run programs read
    // the texts of their renderer through the shader layer's CreateGpuProgramForRenderer; a device
    // that reads none (null, recording) answers a placeholder that is never usable.
    virtual GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output);
    // Binds a pass's programs (one slot per ShaderStage, null = none) with their parameters
    // from the main thread (null properties: none). Threadable devices refuse it
    // (RefuseMainThreadShaders) and take the same work through their own threadable operation.
    virtual void SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties) = 0;
    // The threadable form: a pass's programs (one slot per ShaderStage, null = none) with each
    // stage's parameters and packed value buffer of `sizes` bytes (null and 0 for a stage
    // without values), made on the main thread. Devices that are not threadable ignore it.
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const uint8_t* const buffers[kShaderStageCount],
                                      const uint32_t sizes[kShaderStageCount])
    {
    }
    // The same while a display list is recorded: for each stage with values, the values that
    // depend on properties the pass's sheet does not hold, as patch sites (offsets from the start
    // of the stage's buffer; null: the stage's values cannot be refreshed). A device that records
    // keeps them and refreshes them at every call of the list; any other sets the programs.
    virtual void SetShadersThreadableRecorded(GpuProgram* const programs[kShaderStageCount],
                                              const GpuProgramParameters* const parameters[kShaderStageCount],
                                              const uint8_t* const buffers[kShaderStageCount],
                                              const uint32_t sizes[kShaderStageCount],
                                              const GfxPatchTables* const patches[kShaderStageCount])
    {
        SetShadersThreadable(programs, parameters, buffers, sizes);
    }
    virtual bool IsShaderActive(int shaderStage) const = 0;
    // Hands the variant to the shader layer, which releases its compiled program and deletes it.
    virtual void DestroySubProgram(Tintral::SubProgram* subProgram);
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void SetConstantBufferInfo(int name, int size) {}

    // Fixed-function lights.
    virtual void DisableLights(int startLight) = 0;
    virtual void SetLight(int light, const GfxVertexLight& data) = 0;
    virtual void SetAmbient(const float ambient[4]) = 0;

    // Buffers.
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual void UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data) {}
    virtual void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) { return nullptr; }
    virtual void EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes) {}
    virtual void DeleteIndexBuffer(IndexBuffer* buffer) {}
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) {}
    virtual void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) { return nullptr; }
    virtual void EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes) {}
    virtual void DeleteVertexBuffer(VertexBuffer* buffer) {}
    // Devices answer from their VertexDeclarationCache.
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) { return nullptr; }
    virtual void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                             const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                             const ChannelAssigns& channels)
    {
    }
    virtual void DrawCustomIndexed(const uint16_t* indices, int indexCount, const VertexStreamSource* streams,
                                   int streamCount, int firstVertex, int vertexCount, VertexDeclaration* decl,
                                   const ChannelAssigns& channels);

    // Skinning jobs, batching and statistics.
    virtual void BeginSkinningJobs(JobFunc* function, SkinMeshInfo* infos, int count);
    virtual void EndSkinningJob(VersionedHandle skinHandle);
    virtual void EndAllSkinningJobs();
    virtual void AddStaticBatchStats(int primitives, int vertices, int objects);
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                      VertexDeclaration* decl, int maxVertices, int maxIndices,
                                      GfxPrimitiveType topology);
    // Appends one mesh's vertices (the channels the batch asks for) transformed by the matrix;
    // quads become triangle pairs.
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertices, int firstVertex,
                                  int vertexCount, const uint16_t* indices, int indexCount, int transformFlags);
    virtual void EndDynamicBatching(int transformType);
    // Appends the output of geometry jobs once each has finished, moved by the 16-float matrix
    // (identity when fewer than 16 floats are given).
    virtual void DynamicBatchGeometryJobs(const GeometryJobInstruction* jobs, int jobCount, const float* transform,
                                          int transformFloats);
    // Appends pre-built vertices (stride and channel layout as given to BeginDynamicBatching)
    // transformed by the matrix, and their indices offset by the vertices already batched.
    virtual void DynamicBatchVertices(const Matrix4x4f& matrix, const void* vertices, int vertexCount,
                                      const uint16_t* indices, int indexCount, int transformFlags);
    // Appends one sprite: its 20-byte vertices (position x, y, z, then u, v) written in the
    // batch's layout with the 32-bit device colour (bytes in memory order), the constant normal
    // (0, 0, -1) and tangent (1, 0, 0, -1), and moved by the matrix; its indices offset by the
    // vertices already batched. A threaded device reads the arrays on its render thread: the
    // caller keeps them (the sprite's own, guarded by its CPU fence) until then.
    virtual void AddSpriteToDynamicBatch(const Matrix4x4f& matrix, const void* spriteVertices, int vertexCount,
                                         const uint16_t* indices, int indexCount, uint32_t color);
    virtual void AddDynamicBatchStats(int primitives, int vertices, int objects);
    virtual void AddSetPassCall() { m_Stats.setPassCalls++; }
    // Drop one reference; the last one deletes the data (from whichever thread drops it).
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);

    // SkinOnGpu's flags: bit 0 runs every queued skinning request now (the last of a frame's
    // batch, or a renderer skinned just before its draw). The skinned destination buffer's mode
    // is kGpuSkinnedBufferMode: written by the device, read by draws.
    enum
    {
        kGpuSkinFlush = 1,
        kGpuSkinnedBufferMode = 3
    };
    // GPU skinning, on devices whose caps report hasGPUSkinning (the base has none: null pose
    // buffers, nothing skinned). SkinOnGpu reads the source stream (position, then the normal and
    // tangent the channel mask names, as floats), the mesh's influence buffer (per vertex: 4
    // weights then 4 bone indices, 32 bytes; 2 weights then 2 indices, 16 bytes; or 1 index, 4
    // bytes, by bones per vertex) and the pose; it writes the skinned stream into destination.
    // Requests may wait in a queue until one whose flags have bit 0 (kGpuSkinFlush) runs them all.
    virtual GpuSkinningBuffer* CreateGpuSkinningBuffer() { return nullptr; }
    virtual void DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer) {}
    virtual void UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount) {}
    virtual void SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                           int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags)
    {
    }

    // Render surfaces.
    virtual RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                         int depth, TextureDimension dim, int format,
                                                         uint32_t flags) = 0;
    virtual RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                         TextureDimension dim, int depthFormat, uint32_t flags) = 0;
    virtual void DestroyRenderSurface(RenderSurfaceHandle& surface) = 0;
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup) = 0;
    virtual void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) = 0;
    virtual void DiscardContents(RenderSurfaceHandle& surface) = 0;
    virtual void MarkRenderTargetsRestoreExpected() {}
    virtual void MarkSurfaceRestoreExpected(RenderSurfaceHandle surface) {}
    virtual void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) {}
    virtual RenderSurfaceHandle GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceHandle GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    virtual RenderSurfaceHandle GetBackBufferColorSurface() const { return RenderSurfaceHandle(m_BackBufferColor); }
    virtual RenderSurfaceHandle GetBackBufferDepthSurface() const { return RenderSurfaceHandle(m_BackBufferDepth); }
    virtual void SetBackBufferColorSurface(RenderSurfaceBase* surface) { m_BackBufferColor = surface; }
    virtual void SetBackBufferDepthSurface(RenderSurfaceBase* surface) { m_BackBufferDepth = surface; }
    virtual bool IsRenderTargetSizeSupported(int width, int height, int format, int depthFormat) const;
    virtual void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask) = 0;

    // Texture objects.
    virtual TextureID CreateTextureID();
    // A new ID from the process-wide counter behind CreateTextureID, for objects made while no
    // device exists (a texture keeps its ID for life).
    static TextureID AllocateTextureID();
    virtual void FreeTextureID(TextureID texture) {}
    virtual void RegisterNativeTexture(TextureID texture, void* nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    // usageMode is the texture's (0 plain colour, 1 double-LDR lightmap, 2 RGBM-encoded colour, ...):
    // devices that decode or re-lay texels for it do so while uploading.
    virtual void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                                 int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                                 int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                                 int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    // (1, 1): no sparse textures.
    virtual SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                      int mipCount, int colorSpace)
    {
        return SparseTextureTileSize();
    }
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                         int dataSize, int rowPitch)
    {
    }

    // Frames, presentation and device health.
    virtual bool IsThreaded() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame(const ChannelAssigns* blitChannels) { PresentBackBuffer(); }
    virtual void PresentBackBuffer() = 0;
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    virtual void ResetDynamicResources() {}
    virtual void FinishRendering() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual uint32_t GetNextCPUFence() { return 0; }
    virtual void WaitOnCPUFence(uint32_t fence) {}
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // Immediate mode (the collector is ImmediateMode.h).
    // Shape 0: a cube of half-size `scale`; shape 1: a sphere drawn as a dodecahedron.
    virtual void ImmediateShape(float x, float y, float z, float scale, int shape);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);
    virtual void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels);
    virtual void ImmediateEnd();

    // Recording, read-back and the draw hook.
    virtual bool BeginRecording() { return false; }
    virtual bool EndRecording(GfxDisplayList** outList, const Tintral::ShaderPassContext& context) { return false; }
    virtual bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) = 0;
    // Reads the bound target's rectangle into the image at (destX, destY).
    virtual bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                               int destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                       int height) = 0;
    virtual void BeforeDrawCall() = 0;
    // Kept so that the client and the back-ends agree on the operations; nothing calls it.
    virtual void ReservedHook() {}
    virtual void ActivateGraphicsContext(GraphicsContext* context) {}

    // Statistics.
    virtual void ResetFrameStats() { m_Stats.ResetCounters(); }
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveDrawStats() { m_SavedStats.CopyDrawStatsFrom(m_Stats); }
    virtual void RestoreDrawStats() { m_Stats.CopyDrawStatsFrom(m_SavedStats); }
    virtual void SynchronizeStats() {}
    virtual void SetGlobalDepthBias(float factor, float units);

    // Debug names of API objects (only devices whose API labels objects use them).
    virtual void SetTextureName(TextureID texture, const char* name) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) {}
    virtual void SetIndexBufferName(IndexBuffer* buffer, const char* name) {}
    virtual void SetVertexBufferName(VertexBuffer* buffer, const char* name) {}
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) {}

    // Target size bookkeeping (Direct3D keeps it; the others answer 0).
    virtual int GetCurrentTargetWidth() const { return 0; }
    virtual int GetCurrentTargetHeight() const { return 0; }
    virtual void SetCurrentTargetSize(int width, int height) {}
    virtual void SetCurrentWindowSize(int width, int height) {}

    // Conventions, formats and native access.
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const;
    virtual void RestoreContextState() {}
    virtual int GetDefaultRTFormat() const { return 0; }
    virtual int GetDefaultHDRRTFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual void* GetNativeTexturePointer(TextureID texture) { return nullptr; }
    virtual intptr_t GetNativeTextureID(TextureID texture);
    // Runs the native plug-ins' render events with the ID, each between BeforePluginRender and
    // AfterPluginRender (GfxDeviceHooks::getPluginRenderEvents).
    virtual void InsertCustomMarker(int eventId);

    // Compute (every device but Direct3D 11 leaves these empty).
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id) {}
    virtual void SetComputeBufferData(ComputeBufferID id, const void* data, size_t bytes) {}
    virtual void GetComputeBufferData(ComputeBufferID id, void* destination, size_t bytes) {}
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t byteOffset) {}
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture) {}
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) {}
    virtual void ClearRandomWriteTargets() {}
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t bytes) { return nullptr; }
    virtual void DestroyComputeProgram(ComputeProgramHandle& program) {}
    virtual void CreateComputeConstantBuffers(unsigned count, const uint32_t* sizes,
                                              ComputeConstantBufferHandle* outBuffers)
    {
    }
    virtual void DestroyComputeConstantBuffers(unsigned count, ComputeConstantBufferHandle* buffers) {}
    virtual void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) {}
    virtual void DestroyComputeBuffer(ComputeBufferID id) {}
    // At most 16 buffers; `dirtyMask` has one bit per buffer whose data changed.
    virtual void UpdateComputeConstantBuffers(unsigned count, const ComputeConstantBufferHandle* buffers,
                                              uint32_t dirtyMask, uint32_t totalBytes, const uint8_t* data,
                                              const uint32_t* sizes, const uint32_t* offsets, const int* bindPoints)
    {
    }
    // Each count at most 16, as a compute dispatch passes them.
    virtual void UpdateComputeResources(unsigned textureCount, const TextureID* textures, const int* textureBindPoints,
                                        unsigned samplerCount, const uint32_t* samplers, unsigned inputCount,
                                        const ComputeBufferID* inputBuffers, const int* inputBindPoints,
                                        unsigned outputCount, const ComputeBufferID* outputBuffers,
                                        const TextureID* outputTextures, const uint32_t* outputBindPoints)
    {
    }
    // The client reads the handle when the command is replayed; devices ignore it.
    virtual void ComputeHandleHook(ComputeProgramHandle* handle) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle program, unsigned groupsX, unsigned groupsY,
                                        unsigned groupsZ)
    {
    }
    virtual void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) {}
    virtual void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle, uint32_t argsOffset)
    {
    }

    // Stereo, swap chain and displays.
    virtual void SetStereoTarget(int eye) {}
    virtual int GetSwapChainBufferCount() const { return 1; }
    virtual int GetCurrentSwapChainBuffer() const { return 0; }
    virtual bool ActivateDisplay(int displayIndex) { return false; }
    virtual bool SetDisplayTarget(int displayIndex) { return false; }
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // Non-virtual members.
    static int GetMaxStaticBatchIndices() { return 32000; }
    // The built-in light values of light `index` (0 to 7) from the current view matrix.
    void SetVertexLightParams(int index, const GfxVertexLight& light);
    // A handle for one skinning job (SkinMeshInfo::skinHandle).
    VersionedHandle AllocateSkinHandle();
    DynamicVBO& GetDynamicVBO();
    void DeleteDynamicVBO();

    // Shared buffers (created on first use).
    IndexBuffer* GetCustomIndexBuffer(uint32_t bytes);
    VertexBuffer* GetWhiteVertexColorBuffer(uint32_t vertexCount, uint32_t& outStride);
    void RegisterIndexBuffer(IndexBuffer* buffer) { m_IndexBuffers.Insert(buffer); }
    void RegisterVertexBuffer(VertexBuffer* buffer) { m_VertexBuffers.Insert(buffer); }
    void ReleaseDynamicBuffers();
    void ReleaseAllBuffers();
    // Deletes the shared buffers and immediate mode (device destruction).
    void ReleaseSharedBuffers();
    // The same, then immediate mode again with no buffers yet: after the API lost every object
    // (a recreated context), immediate mode builds its buffers anew at its next batch.
    void RecreateSharedBuffers();

    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecording() const { return m_IsRecording; }
    bool IsThreadable() const { return m_IsThreadable; }
    bool UsesOpenGLTextureCoords() const { return m_UsesOpenGLTextureCoords; }
    bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    int GetInactiveStencilRef() const { return m_InactiveStencilRef; }
    float GetGlobalDepthBiasFactor() const { return m_GlobalDepthBias; }
    float GetGlobalDepthBiasUnits() const { return m_GlobalSlopeDepthBias; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParams; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    ImmediateModeCollector* GetImmediateModeCollector() { return m_Immediate; }

    // The render texture being drawn into, null for the back buffer. Only the render-target
    // activation of the texture layer and the release of a render texture change it.
    RenderTexture* GetActiveRenderTexture() const { return m_ActiveRenderTexture; }
    void SetActiveRenderTexture(RenderTexture* texture) { m_ActiveRenderTexture = texture; }
    // The cube face of the render targets last set through the texture layer (-1: none).
    int GetActiveCubeFace() const { return m_ActiveCubeFace; }
    void SetActiveCubeFace(int face) { m_ActiveCubeFace = face; }
    // Bytes the created render textures estimate for their surfaces (each adds its estimate when
    // it creates them and takes it back when it destroys them).
    int64_t GetRenderTextureMemory() const { return m_RenderTextureMemory; }
    void AddRenderTextureMemory(int64_t bytes) { m_RenderTextureMemory += bytes; }
    // OpenGL and OpenGL ES render into textures the same way up as into the back buffer, so their
    // render targets never flip the projection.
    bool RenderTargetsNeedNoFlip() const
    {
        return m_Renderer == kGfxRendererOpenGL || m_Renderer == kGfxRendererOpenGLES20 ||
               m_Renderer == kGfxRendererOpenGLES30 || int(m_Renderer) == 16;
    }
    // The back buffer's DepthBufferFormat (0 none, 1 16-bit, 2 24-bit with stencil).
    int GetBackBufferDepthFormat() const { return m_BackBufferDepthFormat; }
    void SetBackBufferDepthFormat(int format) { m_BackBufferDepthFormat = format; }

protected:
    // Returns a handle of AllocateSkinHandle to this device's own allocator (nothing when this
    // device did not issue it): a device that hands its jobs to another device still owns the
    // handles it gave out.
    void ReleaseSkinHandle(VersionedHandle skinHandle);
    void ReleaseAllSkinHandles();

    BuiltinShaderParamValues m_BuiltinParams;
    // Cached fog: -1 and -1.0 mean unknown, so the next fog call always reaches the API.
    int m_FogMode = -1;
    float m_FogParams[7];
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_IsRecording = false;
    bool m_IsThreadable = false;
    int m_ActiveCubeFace = -1;
    IndexBuffer* m_CustomIndexBuffer = nullptr;
    VertexBuffer* m_WhiteColorBuffer = nullptr;
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int m_InactiveStencilRef = 0;
    bool m_InvertProjectionMatrix = false;
    bool m_UserBackfaceMode = false;
    int m_ForceCullMode = -1;
    GfxDeviceRenderer m_Renderer = kGfxRendererNone;
    bool m_UsesOpenGLTextureCoords = false;
    bool m_UsesHalfTexelOffset = false;
    int m_MaxBufferedFrames = -1;
    int m_BackBufferAA = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    RenderTexture* m_ActiveRenderTexture = nullptr;
    int64_t m_RenderTextureMemory = 0;
    int m_BackBufferDepthFormat = 2;
    ImmediateModeCollector* m_Immediate = nullptr;
    // Skinning jobs by slot index, and the allocator of their handles.
    SkinningJobEntry* m_SkinJobs = nullptr;
    size_t m_SkinJobCount = 0;
    VersionedHandleAllocator* m_SkinHandles = nullptr;
    DynamicVBO* m_DynamicVBO = nullptr;
    GfxBufferList m_IndexBuffers;
    GfxBufferList m_VertexBuffers;

    // For threadable devices' SetShadersMainThread: logs the refusal and answers true.
    bool RefuseMainThreadShaders() const;

private:
    void LogRecordingUnsupported();
};
