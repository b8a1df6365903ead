#pragma once
// The Direct3D 11 device (renderer 2) on Wine's Direct3D 11. It creates the API device, presents
// through the swap chain of a window of its own, limits the frames buffered ahead of the GPU, and
// carries clears, viewport, scissor, render targets and read-back to the API; the operations it
// does not carry out yet keep the null device's bodies, which draw nothing.
#include <deque>
#include <map>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDeviceD3D11/D3D11FixedFunction.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11InputLayouts.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Textures.h"

// How often the device called the API for what it caches (tests read them to see that redundant
// requests are filtered).
struct D3D11CallCounters
{
    int blendStateBinds = 0;
    int viewportSets = 0;
    int scissorSets = 0;
    int targetBinds = 0;
    int rasterStateSets = 0;
    int depthStencilStateSets = 0;
    int rasterStatesCreated = 0;
    int depthStencilStatesCreated = 0;
    int shaderSets = 0;
    int inputLayoutSets = 0;
    int constantBufferUploads = 0;
    int constantBufferBinds = 0;
    int fixedFunctionPairsBuilt = 0;
};

// The vertex and pixel shader pair that draws a fixed-function key, with the built-in values
// each stage's constant buffer takes (null shaders when they could not be made).
struct FixedFunctionProgramD3D11
{
    FixedFunctionStageProgram stages[2]; // vertex, pixel; their bytecode is dropped once created
    ID3D11VertexShader* vertexShader = nullptr;
    ID3D11PixelShader* pixelShader = nullptr;
    const std::vector<uint8_t>* inputSignature = nullptr;
};

// The engine blend state with its API object.
struct DeviceBlendStateD3D11 : DeviceBlendState
{
    ID3D11BlendState* apiState = nullptr;
};

class GfxDeviceD3D11 : public NullGfxDevice
{
public:
    GfxDeviceD3D11();
    ~GfxDeviceD3D11() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_ScissorRect; }
    void SetSRGBWrite(bool enable) override { m_RequestedSRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_RequestedSRGBWrite; }

    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(const ChannelAssigns* blitChannels) override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;
    void* GetNativeGfxDevice() override;
    int GetCurrentTargetWidth() const override { return m_CurrentTargetWidth; }
    int GetCurrentTargetHeight() const override { return m_CurrentTargetHeight; }
    void SetCurrentTargetSize(int width, int height) override;
    void SetCurrentWindowSize(int width, int height) override;

    // Render state: one engine state object per description; the API rasterizer and depth-stencil
    // objects combine several inputs and are resolved before each draw.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetBackfaceMode(bool backface) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetInvertProjectionMatrix(bool invert) override;
    void SetGlobalDepthBias(float factor, float units) override;
    // Builds (once per combination) and binds the API depth-stencil and rasterizer objects.
    void ApplyDepthStencilState();
    void ApplyRasterState();

    // Buffers, input layouts and drawing.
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
    // Before every draw: targets after an sRGB change, the state objects, the shaders of the five
    // stages, the built-in matrices the programs use and the upload and binding of changed
    // constant buffers.
    void BeforeDrawCall() override;

    // Fixed-function state: recorded in the fixed-function key and the built-in values; a draw
    // without programs takes the key's generated shader pair.
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void SetAmbient(const float ambient[4]) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void DisableLights(int startLight) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;
    bool AcceptsTextureCombiners(int stageCount, const void* stages,
                                 const Tintral::PropertySheet* properties) const override;
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                  const Tintral::PropertySheet* properties, bool hasPrimaryColor,
                                                  bool specular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                       const float (*scaleOffsets)[4], const float (*colors)[4]) override;
    const FixedFunctionKey& GetFixedFunctionKey() const { return m_FixedFunctionKey; }
    size_t GetFixedFunctionPairCount() const { return m_FixedFunctionPrograms.size(); }

    // Transforms: the built-in matrices of programs are made from them at each draw.
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_Transform.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Transform.projectionMatrixOriginal; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }

    // GPU programs from the Direct3D 11 texts of shader passes, bound per stage with their
    // constant buffers.
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    bool IsShaderActive(int shaderStage) const override;

    // Textures: 2D textures uploaded with their mip levels, sampled with cached sampler states,
    // bound per stage without redundant calls.
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void DeleteTexture(TextureID texture) override;
    const TexturesD3D11& GetTextures() const { return m_Textures; }

    // Render surfaces of render textures (2D): a colour texture with a linear and an sRGB
    // target view, sampled under its TextureID; a depth texture with its depth-stencil view.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    // Copies a colour surface into another of the same type, format and size, resolving samples.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;

    // Render targets: the back buffer's surfaces (and those the swap chain made).
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override { return RenderSurfaceHandle(m_ActiveDepth); }
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // Presents the main swap chain, advances the alternate-frame GPU index and waits while more
    // frames than the maximum are queued on the GPU.
    void PresentToScreen();
    // Binds the back buffer's colour and depth surfaces.
    void SetBackBufferAsRenderTarget();
    // Binds the render-target views of the current surfaces again (after an sRGB-write change).
    void RebindRenderTargets();
    void ReleaseFrameQueries();

    int GetGPUCount() const { return m_GPUCount; }
    int GetCurrentGPUIndex() const { return m_CurrentGPU; }
    const D3D11CallCounters& GetCallCounters() const { return m_Counters; }
    // The colour surface bound as target 0, the back buffer standing for its placeholder.
    RenderSurfaceBase* GetCurrentColorTarget() const { return m_CurrentColor; }

private:
    struct DescriptionOrder
    {
        template<class Description> bool operator()(const Description& a, const Description& b) const
        {
            return memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    // The inputs the API rasterizer object is made from.
    struct RasterKey
    {
        int32_t cullMode;
        int32_t depthBias;
        float slopeBias;
        uint8_t flip, invertProjection, wireframe, scissor;
    };
    struct DepthStencilKey
    {
        GfxDepthState depth;
        GfxStencilState stencil;
        uint8_t flip;
    };
    void ReleaseStateObjects();
    void ReleaseConstantBuffers();
    void ReleaseFixedFunctionPrograms();
    // The pair of the key, built on first use.
    FixedFunctionProgramD3D11& LookupFixedFunctionProgram(const FixedFunctionKey& key);
    // Fills the fixed-function values of this draw and makes the pair's constant buffers the
    // vertex and pixel stages' ones.
    void ApplyFixedFunctionParams(FixedFunctionProgramD3D11& pair);
    struct ConstantBufferD3D11;
    ConstantBufferD3D11& GetConstantBuffer(int name, int size, const char* debugName);
    void WriteBuiltinMatrices();
    void UploadAndBindConstantBuffers();
    void ApplySRGBWrite();
    void LimitBufferedFrames();

    D3D11CallCounters m_Counters;
    TexturesD3D11 m_Textures;
    std::map<GfxBlendState, DeviceBlendStateD3D11, DescriptionOrder> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, DescriptionOrder> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, DescriptionOrder> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, DescriptionOrder> m_RasterStates;
    std::map<RasterKey, ID3D11RasterizerState*, DescriptionOrder> m_ApiRasterStates;
    std::map<DepthStencilKey, ID3D11DepthStencilState*, DescriptionOrder> m_ApiDepthStencilStates;
    const DeviceBlendStateD3D11* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    ID3D11RasterizerState* m_CurrentApiRaster = nullptr; // null: resolve before the next draw
    ID3D11DepthStencilState* m_CurrentApiDepthStencil = nullptr;
    ID3D11RasterizerState* m_BoundApiRaster = nullptr;
    ID3D11DepthStencilState* m_BoundApiDepthStencil = nullptr;
    int m_StencilRef = 0;
    int m_AppliedStencilRef = -1;
    bool m_OddNegativeScale = false;
    bool m_Wireframe = false;

    D3D11VertexDeclarationCache m_VertexDeclarations;
    const std::vector<uint8_t>* m_CurrentSignature = nullptr; // of the bound vertex program
    ID3D11InputLayout* m_BoundInputLayout = nullptr;
    int m_BoundTopology = -1;
    GpuProgram* m_BoundPrograms[kShaderStageCount] = {};
    // Constant buffers by name and size, one API buffer with a CPU copy each.
    struct ConstantBufferD3D11
    {
        ID3D11Buffer* buffer = nullptr;
        std::vector<uint8_t> data;
        bool dirty = true;
    };
    std::map<std::pair<int, int>, ConstantBufferD3D11> m_ConstantBuffers;
    // Per stage: the program's parameters and its constant buffers by bind point.
    struct StageConstants
    {
        const GpuProgramParameters* parameters = nullptr;
        const BuiltinMatrixParamIndices* matrices = nullptr; // the built-in matrix slots
        std::vector<ConstantBufferD3D11*> buffers;
    };
    StageConstants m_StageConstants[kShaderStageCount];
    // A draw without a vertex and a pixel program: the fixed-function pair's constants for those
    // two stages, none for the others.
    StageConstants m_FixedFunctionConstants[kShaderStageCount];
    bool m_UsingFixedFunction = false;
    StageConstants& DrawConstants(int stage)
    {
        return m_UsingFixedFunction ? m_FixedFunctionConstants[stage] : m_StageConstants[stage];
    }
    FixedFunctionKey m_FixedFunctionKey;
    std::map<FixedFunctionKey, FixedFunctionProgramD3D11*, FixedFunctionKeyLess> m_FixedFunctionPrograms;
    int m_FogMode = 0;
    GfxFogParams m_Fog;
    ID3D11DeviceChild* m_BoundShaders[kShaderStageCount] = {};
    TransformState m_Transform;
    Matrix4x4f m_DeviceProjection;
    ID3D11Buffer* m_BoundConstantBuffers[kShaderStageCount][D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT] = {};
    std::deque<ID3D11Query*> m_FrameQueries; // oldest first
    int m_GPUCount = 1;
    int m_CurrentGPU = 0;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    bool m_ScissorEnabled = false;
    bool m_RequestedSRGBWrite = false;
    bool m_AppliedSRGBWrite = false;
    int m_CurrentTargetWidth = 0;
    int m_CurrentTargetHeight = 0;
    int m_WindowWidth = 0;
    int m_WindowHeight = 0;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    RenderSurfaceBase* m_CurrentColor = nullptr;
};

// The creator selection calls for renderer 2: null when the runtime or the device cannot start.
GfxDevice* CreateGfxDeviceD3D11();
