#pragma once
// The Direct3D 9 device (renderer 1) on Wine's Direct3D 9. It creates the API device on a window
// of its own, presents, limits the frames buffered ahead of the GPU and recovers from a lost
// device by resetting it. Clears, viewport, scissor, read-back, transforms, buffers and draws
// with the generated fixed-function shaders reach the API; the operations it does not carry out
// yet keep the null device's bodies, which draw nothing.
#include <map>
#include <vector>
#include "Runtime/GfxDevice/TransformState.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/GfxDeviceD3D9/D3D9ConstantCache.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Combiners.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9VertexDeclarations.h"

class D3D9GpuProgram;
struct RenderSurfaceD3D9;

class GfxDeviceD3D9 : public NullGfxDevice
{
public:
    GfxDeviceD3D9();
    ~GfxDeviceD3D9() override;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled == 1; }
    void GetScissorRect(RectInt& out) const override { out = m_ScissorRect; }

    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    bool IsValidState() override { return m_DeviceLost == 0; }
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void* GetNativeGfxDevice() override;
    int GetCurrentTargetWidth() const override { return m_CurrentTargetWidth; }
    int GetCurrentTargetHeight() const override { return m_CurrentTargetHeight; }
    // The platform's resolution switch: the device's own window and back buffer take the size
    // (windowed, the quality level's vertical sync and anti-aliasing).
    void SetCurrentWindowSize(int width, int height) override;
    void SetCurrentTargetSize(int width, int height) override;

    // Render state: one state object per description; a shadow of every render state sent.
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

    // Fixed-function lighting, material and fog: stored here, uploaded as the generated vertex
    // program's constants before each draw (fog through the API's own fog states).
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void DisableLights(int startLight) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    // Transforms.
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_Transform.worldMatrix; }
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Transform.projectionMatrixOriginal; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }

    // Buffers and drawing.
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
    // The colour of fixed-function passes without vertex colours: pixel constant c4.
    void SetColor(const float color[4]) override;
    // Binds the fixed-function vertex shader of the current state with its constants and the
    // default combiner, before every draw.
    void BeforeDrawCall() override;

    // Textures: uploads into the managed pool, sampler bindings cached per sampler.
    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size, int format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, void* nativeTexture) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    // Takes the texture off every sampler that shows it (it is about to become a render target).
    void UnbindTextureEverywhere(TextureID texture);

    // Fixed-function passes: one ps_1_1 shader per combination of combiner words.
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                  const Tintral::PropertySheet* properties, bool hasPrimaryColor,
                                                  bool specular) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GfxTextureBinding* bindings,
                                       const float (*scaleOffsets)[4], const float (*colors)[4]) override;

    // GPU programs of shader passes: assembly texts assembled into API shaders; their constants
    // go through a shadow of each stage's registers, sent before each draw.
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount],
                              const uint32_t sizes[kShaderStageCount]) override;
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet*) override { RefuseMainThreadShaders(); }
    bool IsShaderActive(int shaderStage) const override;
    // A renderer's property block over the bound programs' values and textures.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void DestroyGpuProgram(GpuProgram* program) override;

    // Further displays: a window and a swap chain of the one API device each.
    bool ActivateDisplay(int displayIndex) override;
    bool SetDisplayTarget(int displayIndex) override;

    // Render surfaces and targets.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;

    // Lets every dynamic buffer, the frame queries and the dynamic buffer go before a reset.
    void ReleaseBeforeReset();
    // Makes the API objects of every render surface again after a reset (their contents are
    // lost; the records and their TextureIDs stay).
    void RestoreAfterReset();
    bool HandleD3DDeviceLost();
    bool ResetD3DDevice();
    void BindBackBuffer();
    // Marks the device lost (a present or a reset reported it).
    void SetDeviceLost() { m_DeviceLost = 1; }

private:
    void LimitBufferedFrames();
    void ReleaseFrameQueries();
    void BlitScaledBackBuffer(int x, int y, int width, int height);

    void SetVertexConstants(int first, const float* values, int count);
    void SetRenderStateCached(D3DRENDERSTATETYPE state, DWORD value);
    void ForgetRenderStates();
    bool IsWindingFlipped() const;
    void ApplyCullMode();
    void ApplyStencilOps();

    struct DescriptionOrder
    {
        bool operator()(const GfxBlendState& a, const GfxBlendState& b) const;
        bool operator()(const GfxDepthState& a, const GfxDepthState& b) const;
        bool operator()(const GfxStencilState& a, const GfxStencilState& b) const;
        bool operator()(const GfxRasterState& a, const GfxRasterState& b) const;
    };
    std::map<GfxBlendState, DeviceBlendState, DescriptionOrder> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, DescriptionOrder> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, DescriptionOrder> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, DescriptionOrder> m_RasterStates;
    static const int kRenderStateCacheSize = 256;
    DWORD m_RenderStateCache[kRenderStateCacheSize] = {};
    bool m_RenderStateKnown[kRenderStateCacheSize] = {};
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    float m_CurrentAlphaRef = -1.0f;
    int m_CurrentStencilRef = -1;
    int m_CullMode = -1;
    bool m_OddNegativeScale = false;
    bool m_Wireframe = false;

    // Binds the targets (placeholders stand for the back buffer); false when nothing changed.
    bool SetRenderTargetsD3D9(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mipLevel,
                              int face);

    // The texture and mip bias each sampler shows (texture -1: unknown).
    struct SamplerEntry
    {
        TextureID texture;
        float bias;
    };
    static const int kPixelSamplers = 32;
    static const int kVertexSamplers = 4;
    SamplerEntry m_PixelSamplers[kPixelSamplers];
    SamplerEntry m_VertexSamplers[kVertexSamplers];
    void ForgetSamplers(TextureID texture);

    // Fixed-function light and material state (view-space lights, as the last SetLight saw the
    // view matrix).
    struct FixedFunctionLight
    {
        GfxVertexLight light;
        float viewPosition[3];
        float viewDirection[3];
    };
    static const int kMaxLights = 8;
    FixedFunctionLight m_Lights[kMaxLights];
    int m_ActiveLightCount = 0;
    bool m_Lighting = false;
    bool m_SeparateSpecular = false;
    int m_ColorMaterial = 0;
    GfxMaterialParams m_Material;
    float m_Ambient[4] = {};
    float m_AmbientClamped[4] = {};
    GfxFogParams m_Fog;
    // The lighting bits of the fixed-function key (lighting, specular, colour material, the
    // kinds of the enabled lights).
    uint32_t FixedFunctionLightingBits() const;
    void UploadLightingConstants(uint32_t usedConstants);

    // Bound programs per stage (null: none) and the built-in matrices the vertex and pixel
    // programs read.
    D3D9GpuProgram* m_StagePrograms[kShaderStageCount] = {};
    const GpuProgramParameters* m_StageParameters[kShaderStageCount] = {};
    D3D9ConstantCache m_VertexConstants;
    D3D9ConstantCache m_PixelConstants;
    void ApplyProgramValues(int stage, const GpuProgramParameters& parameters, const uint8_t* buffer, uint32_t size);
    void ApplyBuiltinProgramMatrices();
    void FlushConstants();

    // The bound combiners (their id) and the fixed-function key's texture-coordinate part.
    int m_BoundCombinersId = 0;
    const void* m_BoundCombiners = nullptr;
    int m_CombinerStageCount = 0;
    // Each bound stage's texture property and the binding the pass resolved, so that a renderer's
    // property block can put its own texture on the stage and the next block without one puts
    // the pass's back.
    struct CombinerStageTexture
    {
        int32_t name = -1;
        GfxTextureBinding binding;
    };
    CombinerStageTexture m_CombinerTextures[kD3D9MaxCombinerStages];
    bool m_BlockTexturesBound = false;
    void OverrideCombinerTextures(const MaterialPropertyBlock& block);
    static void ResetFixedFunctionDeviceState(IDirect3DDevice9& dev);
    uint32_t m_LightmapStageMask = 0; // stages whose coordinates take the lightmap scale-offset

    struct Display
    {
        int width = 0, height = 0;
        HWND window = nullptr;
        IDirect3DSwapChain9* swapChain = nullptr;
        RenderSurfaceD3D9* color = nullptr; // the swap chain's back buffer
        RenderSurfaceHandle depth;
    };
    std::vector<Display> m_Displays; // by display index; 0 (the main window) stays empty
    bool CreateDisplaySwapChain(Display& display);
    void ReleaseDisplaySwapChain(Display& display);
    void PresentDisplays();
    void DestroyDisplays();

    // Every render surface made and not destroyed (their default-pool objects go before a reset).
    std::vector<RenderSurfaceD3D9*> m_RenderSurfaces;
    void ReleaseRenderSurfacesBeforeReset();

    // Bound render targets: placeholders (the back-buffer records) while the back buffer is bound.
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 1;
    int m_ActiveMipLevel = 0;
    int m_ActiveFace = -1;

    int m_DeviceLost = 0;
    TransformState m_Transform;
    Matrix4x4f m_DeviceProjection;
    D3D9VertexDeclarationCache m_VertexDeclarations;
    // The vertex channels of the draw being prepared (bit per ShaderChannel).
    uint32_t m_DrawChannelMask = 0;
    uint32_t m_DrawTexCoordSets = 0; // the fixed-function key's word 0
    IDirect3DVertexShader9* m_BoundVertexShader = nullptr;
    IDirect3DPixelShader9* m_BoundPixelShader = nullptr;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int m_ScissorEnabled = -1; // -1 unknown
    int m_CurrentTargetWidth = 0;
    int m_CurrentTargetHeight = 0;
};

// Creates the API device (creation path) or resets it (an API device exists) for the given back
// buffer and render sizes. A null window means the layer's own device window, made or resized
// to the back-buffer size. The out values: bytes per colour, display and depth pixel, samples.
bool SetupD3D9Device(GfxDeviceD3D9& device, void* window, int backBufferWidth, int backBufferHeight, int renderWidth,
                     int renderHeight, int refreshRate, bool fullscreen, int vsyncCount, int antiAliasing,
                     int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outSamples);

// The creator selection calls for renderer 1: null when the runtime or the device cannot start.
GfxDevice* CreateD3D9GfxDevice(bool forceReference);
