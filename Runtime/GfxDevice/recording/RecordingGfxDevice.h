#pragma once
// A device that draws nothing and writes down every call it receives, with its arguments, as
// one line of text each (`calls`). Two runs of the same work compare line by line, whichever
// way the calls reached the device (directly, through the device client, on the render
// thread). Device objects are named by the order of their creation ("blend#1", "ib#2",
// "rs#3"), so traces of separate runs compare equal. Queries, ownership handovers and
// statistics are not written down: they depend on who asks, not on what is drawn.
//
// Buffers live in memory (MemoryBuffers.h); every DrawBuffers range is also kept in `draws`
// with the indices and vertices drawn. Immediate mode is the base device's (through the
// dynamic buffer), so its draws arrive as buffer operations too.
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

class RecordingGfxDevice : public NullGfxDevice
{
public:
    struct Draw
    {
        bool indexed;
        DrawBuffersRange range;
        uint32_t stride;
        std::vector<uint16_t> indices;    // the indices drawn
        std::vector<uint8_t> firstVertex; // the bytes of the first vertex drawn
        std::vector<uint8_t> vertices;    // the bytes of every vertex of the range
    };

    // dynamicMode: the buffer mode of the dynamic buffer (streaming starts with the capacities).
    explicit RecordingGfxDevice(int dynamicMode = kGfxBufferModeDynamic, size_t vertexBytes = 0, size_t indexBytes = 0);
    ~RecordingGfxDevice() override;

    // Settable description: renderer id, conventions, threadability.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }
    void SetConventions(bool openGLTextureCoords, bool halfTexelOffset)
    {
        m_UsesOpenGLTextureCoords = openGLTextureCoords;
        m_UsesHalfTexelOffset = halfTexelOffset;
    }
    void SetThreadable(bool threadable) { m_IsThreadable = threadable; }
    // The height and width GetCurrentTarget* answer (devices that flip viewports read them).
    void SetCurrentTargetSize(int width, int height) override
    {
        m_TargetWidth = width;
        m_TargetHeight = height;
    }
    int GetCurrentTargetWidth() const override { return m_TargetWidth; }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }

    // Built-in shader values: when on, every draw (DrawBuffers, DrawNullGeometry) is preceded
    // by one line per built-in vector or matrix whose value changed since the previous draw
    // ("BuiltinVector <index> [x y z w]", "BuiltinMatrix <index> [16 floats]"), the first draw
    // comparing against the values at the moment recording was switched on. Off by default,
    // so traces that do not ask for them stay as they are.
    void SetRecordBuiltinValues(bool record);

    // The calls whose operation (the first word of the line) is one of the given ones, in
    // order: render-loop tests compare the matrices, viewports or draws alone this way.
    std::vector<std::string> CallsOf(std::initializer_list<const char*> operations) const;
    // The calls so far; the list is emptied.
    std::vector<std::string> TakeCalls();

    // The name the trace gives an object of this device ("none" for null, "?" for a stranger).
    std::string NameOf(const void* object) const;

    // State and transforms.
    void InvalidateState() override;
    void SetMaxBufferedFrames(int frames) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool invert) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_WorldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override { return m_ViewMatrix; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_ProjectionMatrix; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_ProjectionMatrix; }
    void SetLODFade(float fade) override;
    void SetLightmapST(const Vector4f& st) override;
    void SetBackfaceMode(bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_Scissor; }

    // Textures, programs and lights.
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    // Refused when the device is set threadable, as such devices do.
    void SetShadersMainThread(GpuProgram* const* programs, const Tintral::PropertySheet* properties) override;
    // Written as "SetShadersThreadable" with the stages that have programs ("1"/"0" each) and each
    // stage's value-buffer size and byte sum ("size/sum"); the last call's buffers are kept.
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    const std::vector<uint8_t>& LastShaderValues(int stage) const { return m_LastShaderValues[stage]; }
    void DestroySubProgram(Tintral::SubProgram* subProgram) override;
    void SetConstantBufferInfo(int name, int size) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;

    // Buffers.
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateIndexBuffer(IndexBuffer& buffer, int mode, size_t bytes, const void* data) override;
    void UpdateVertexBuffer(VertexBuffer& buffer, int mode, size_t bytes, const void* data) override;
    void* BeginWriteIndices(IndexBuffer& buffer, size_t offset, size_t bytes) override;
    void* BeginWriteVertices(VertexBuffer& buffer, size_t offset, size_t bytes) override;
    void EndWriteIndices(IndexBuffer& buffer, size_t writtenBytes) override;
    void EndWriteVertices(VertexBuffer& buffer, size_t writtenBytes) override;
    void DeleteIndexBuffer(IndexBuffer* buffer) override;
    void DeleteVertexBuffer(VertexBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override;
    void AddStaticBatchStats(int primitives, int vertices, int objects) override;
    void AddDynamicBatchStats(int primitives, int vertices, int objects) override;
    void AddSetPassCall() override;

    // Render surfaces and textures.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask) override;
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
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;

    // Frames.
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(const ChannelAssigns* blitChannels) override;
    void PresentBackBuffer() override;
    void FinishRendering() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;

    // Immediate mode: the base device's collector, each call written down.
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;

    void SetGlobalDepthBias(float factor, float units) override;
    void InsertCustomMarker(int eventId) override;
    void SetStereoTarget(int eye) override;
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;

    DynamicVBO* CreateDynamicVBO() override;

    std::vector<std::string> calls;
    std::vector<Draw> draws;
    int updates = 0;
    bool failMapping = false;
    bool failBufferCreation = false;
    bool screenshotResult = true; // what CaptureScreenshot answers (it fills the pixels with 0x5a)

private:
    struct Names;
    template<class... Args> void Add(const char* operation, const Args&... args);
    std::string Name(const void* object) const { return NameOf(object); }
    std::string Surface(RenderSurfaceHandle surface) const { return NameOf(surface.object); }
    void AddChangedBuiltinValues();
    const void* Named(const void* object, const char* kind);
    void Forget(const void* object) { m_Names.erase(object); }

    int m_DynamicMode;
    size_t m_VertexBytes;
    size_t m_IndexBytes;
    int m_Created = 0;
    std::unordered_map<const void*, std::string> m_Names;
    std::unordered_map<const void*, size_t> m_WriteOffsets; // where the last write of a buffer began
    RenderSurfaceBase m_BackColor;
    RenderSurfaceBase m_BackDepth;
    Matrix4x4f m_WorldMatrix, m_ViewMatrix, m_ProjectionMatrix;
    RectInt m_Viewport, m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    int m_TargetWidth = 0;
    int m_TargetHeight = 0;
    bool m_RecordBuiltinValues = false;
    BuiltinShaderParamValues m_RecordedBuiltins; // the values at the previous draw
    std::vector<uint8_t> m_LastShaderValues[kShaderStageCount];
};

// Graphics caps for the length of a scope: the constructor saves the global record, tests
// change it through caps(), the destructor puts the saved one back.
class ScopedGraphicsCaps
{
public:
    ScopedGraphicsCaps() : m_Saved(GetGraphicsCaps()) {}
    ~ScopedGraphicsCaps() { GetGraphicsCaps() = m_Saved; }
    ScopedGraphicsCaps(const ScopedGraphicsCaps&) = delete;
    ScopedGraphicsCaps& operator=(const ScopedGraphicsCaps&) = delete;
    GraphicsCaps& caps() { return GetGraphicsCaps(); }

private:
    GraphicsCaps m_Saved;
};
