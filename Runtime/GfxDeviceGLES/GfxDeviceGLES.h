#pragma once
// The OpenGL ES device (renderer 8 for ES 2.0, 11 for ES 3.0) over the ES library pair and its
// EGL context (GLESLibraries.h). Every ES call goes through the function table (GLESFunctions.h);
// every cached API state lives in DeviceStateGLES so that only changes reach the driver.
//
// It derives from the device base: immediate mode and dynamic batching reach the driver through
// the device's own buffers; what ES cannot do (sparse textures, compute, wireframe) keeps the
// base's empty answers.
#include <cstring>
#include <map>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLCommon/GLStateTables.h"
#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include "Runtime/GfxDeviceGLCommon/GLVertexDeclarations.h"
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

class GlslGpuProgramGLES;
class GpuProgramParameters;
struct BuiltinMatrixParamIndices;
struct FixedFunctionStateGLES;

struct DeviceBlendStateGLES : DeviceBlendState
{
    GLenum srcFactor = GL_ONE, dstFactor = GL_ZERO, srcFactorAlpha = GL_ONE, dstFactorAlpha = GL_ZERO;
    GLenum colorEquation = GL_FUNC_ADD, alphaEquation = GL_FUNC_ADD;
    GLenum alphaFunc = GL_ALWAYS;
    bool IsBlending() const
    {
        return !(srcFactor == GL_ONE && dstFactor == GL_ZERO && srcFactorAlpha == GL_ONE && dstFactorAlpha == GL_ZERO);
    }
};
struct DeviceDepthStateGLES : DeviceDepthState
{
    GLenum depthFunc = GL_ALWAYS;
};
struct DeviceStencilStateGLES : DeviceStencilState
{
    GLStencilFaces faces;
};
struct DeviceRasterStateGLES : DeviceRasterState
{
};

// The back-end's slot of the frame statistics.
enum
{
    kGLESStatRenderTargetChanges = 0
};

// Surface flags: a colour texture with mip levels (and whose levels are made from level 0 each time
// it stops being the target), a depth surface that is a shadow map (its texture compares in the
// sampler), and a surface that stands for no colour or no depth buffer.
enum
{
    kGLESSurfaceFlagMipMaps = 1 << 1,
    kGLESSurfaceFlagShadowMap = 1 << 3,
    kGLESSurfaceFlagNone = 1 << 6,
    kGLESSurfaceFlagAutoMips = 1 << 7
};

struct RenderSurfaceGLES : RenderSurfaceBase
{
    GLuint renderBuffer = 0;
    GLenum internalFormat = 0;
    TextureDimension dim = kTexDim2D;
    int format = 0; // the render-texture or depth format it was made with
};

// A render target as the framebuffer cache orders it: colour count, the colours in use, depth,
// mip level, cube face (flags and actions take no part).
struct GLESTargetKey
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int cubeFace = -1;
    static GLESTargetKey From(const GfxRenderTargetSetup& setup);
    bool Uses(const RenderSurfaceBase* surface) const;
    bool operator<(const GLESTargetKey& other) const;
    bool operator==(const GLESTargetKey& other) const { return !(*this < other) && !(other < *this); }
};

// Uniform buffers that carry program constants at ES 3.0, one per distinct (id, size), each with
// its CPU copy; only changed copies are uploaded before a draw.
class ConstantBuffersGLES
{
public:
    struct Entry
    {
        uint32_t key; // id in the low 16 bits, size in the high 16 bits
        std::vector<uint8_t> data;
        GLuint buffer;
        int binding; // -1: none
        bool dirty;
    };
    void SetInfo(int id, int size);
    // The entry's index after recording its binding (when not negative); -1 when absent.
    int FindAndBind(int id, int binding, int size);
    void Write(int index, size_t offset, const void* data, size_t size);
    void Flush();
    void ResetBindings();
    void Release();
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};

struct DeviceStateGLES
{
    Matrix4x4f world, view, projection, worldView;
    uint32_t transformDirty = 7; // bit 0 world, 1 view, 2 projection

    std::map<GfxBlendState, DeviceBlendStateGLES, GLStateDescriptionLess<GfxBlendState>> blendStates;
    std::map<GfxDepthState, DeviceDepthStateGLES, GLStateDescriptionLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGLES, GLStateDescriptionLess<GfxStencilState>> stencilStates;
    std::map<GfxRasterState, DeviceRasterStateGLES, GLStateDescriptionLess<GfxRasterState>> rasterStates;
    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    const DeviceDepthStateGLES* depthWithoutDepthBuffer = nullptr;
    const DeviceBlendStateGLES* blendWithoutColor = nullptr;

    RectInt viewport, scissor;
    float alphaRef = -1.0f;
    int stencilRef = -1;
    bool oddNegativeScale = false;
    bool scissorEnabled = false;

    // Texture units: the API texture bound on each, and its target.
    GLuint unitTexture[32] = {};
    GLenum unitTarget[32] = {};
    int activeUnit = 0;
    int unitsInUse = 0;

    // Fixed-function values, consumed by the draw.
    bool lighting = false;
    bool separateSpecular = false;
    uint8_t colorMaterial = 255;
    GfxMaterialParams material;
    float color[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    int32_t lightTypes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    int lightCount = 0;

    // Per texture unit of the fixed-function stages: constant colour, scale and offset, combiners.
    float unitEnvColor[32][4] = {};
    float unitScaleOffset[32][4] = {};
    uint32_t unitColorCombiner[32] = {};
    uint32_t unitAlphaCombiner[32] = {};
    // The texture property and binding of each fixed-function stage, so that a renderer's property
    // block (a sprite's texture, for one) can put its own textures on them, and whether a block's
    // texture is bound on one now.
    int32_t stageTextureName[kGLMaxCombinerStages] = {};
    GLCombinerStageBinding stageBinding[kGLMaxCombinerStages] = {};
    int stageCount = 0;
    bool blockTexturesBound = false;

    // The user program of the current pass, its parameters and a copy of their values.
    GlslGpuProgramGLES* userProgram = nullptr;
    const GpuProgramParameters* userParameters = nullptr;
    std::vector<uint8_t> userValues;
    // The built-in matrices of the program in use and the parameters that own them.
    const GpuProgramParameters* matrixOwner = nullptr;
    ConstantBuffersGLES constantBuffers;
    // Whether the last draw fed the colour input from the mesh's colours.
    bool drawHasVertexColor = true;
};

class GfxDeviceGLES : public GfxDevice
{
public:
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer);
    ~GfxDeviceGLES() override;

    // Cached state.
    void InvalidateState() override;
    void BeforePluginRender() override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetInvertProjectionMatrix(bool) override {}
    // ES has no sRGB write switch nor polygon modes: both are kept as asked and answered.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetForceCullMode(int cullMode) override;
    void SetBackfaceMode(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_State.viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissorEnabled; }
    void GetScissorRect(RectInt& out) const override { out = m_State.scissor; }
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_State.world; }
    const Matrix4x4f& GetViewMatrix() const override { return m_State.view; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_State.projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_State.projection; }

    // Render surfaces and targets (framebuffer objects, one per distinct set of attachments).
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    void SetSurfaceFlags(RenderSurfaceHandle surface, uint32_t flags, uint32_t mask) override;
    // Multisampled colour into a single-sampled texture surface (blit at ES 3.0, the resolve
    // extension at ES 2.0); depth into a depth texture by blit.
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    // Reads the bound target's rectangle into the image (a multisampled target through a
    // temporary resolve); false for an image format it cannot read into.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    // Copies the bound target's rectangle into the colour surface's texture.
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_Pending.colorCount; }
    // Reads the bound framebuffer's rectangle as RGBA bytes; a multisampled one (a window with
    // samples, a multisampled render texture) through a temporary resolve.
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;

    // Textures.
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureName(TextureID texture, const char* name) override;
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

    // Fixed-function values (kept for the draw; the emulation programs are not built yet).
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void EnableFog(const GfxFogParams& fog) override;
    void SetAmbient(const float ambient[4]) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void DisableLights(int startLight) override;
    void DisableFog() override;

    // Vertex and index buffers: a buffer object a draw may still read is replaced, not written.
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

    // Skinning on the GPU at ES 3.0: bone poses in a uniform array, a uniform buffer or a float
    // texture; transform feedback writes the skinned position, normal and tangent. influences is
    // the mesh's buffer of the CPU kernels' influence records (a bone index, {weight0, weight1,
    // index0, index1} or {4 weights, 4 indices}); the source stream is packed position, normal,
    // tangent as the channel mask says (bits 0, 1 and 7). Flag bit 0 runs every queued job.
    GpuSkinningBuffer* CreateGpuSkinningBuffer() override;
    void DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer) override;
    void UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                   int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags) override;
    // Forgets what unit 0 holds after another user bound a texture there.
    void ForgetTextureUnit(int unit);

    // The streaming buffer pair on the device's own buffer objects.
    DynamicVBO* CreateDynamicVBO() override;
    // A property block's values onto the bound user program (textures through SetTexture).
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    // A fixed-function pass: the block's textures replace the stages' textures of their properties.
    void ApplyBlockTexturesToStages(const MaterialPropertyBlock& block);

    // Frames and the context.
    bool IsThreaded() const override { return false; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentBackBuffer() override;
    // False while the EGL context is missing, or was made anew and the device has not rebuilt its
    // objects for it yet (HandleInvalidState does).
    bool IsValidState() override;
    bool HandleInvalidState() override;
    // After the EGL layer made the context anew: every API object of the old one is gone, so the
    // device forgets or rebuilds its own (pooled buffers, skinning programs, the dynamic buffer,
    // fixed-function programs, framebuffers) and asks the layers above to reload their textures
    // and shaders and to release their render textures.
    void ReloadAfterContextLoss();
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    bool ActivateDisplay(int) override { return true; }
    bool SetDisplayTarget(int displayIndex) override;

    // Programs, constant buffers and drawing.
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet*) override { RefuseMainThreadShaders(); }
    // Takes the vertex stage's program (an ES GLSL program, else none) with a copy of its packed
    // values (GpuProgramParameters::PrepareValues) and applies it.
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount]);
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount], const uint32_t*) override
    {
        SetShadersThreadable(programs, parameters, buffers);
    }
    bool IsShaderActive(int) const override { return m_State.userProgram != nullptr; }
    // ES GLSL programs from the level's texts ("!!GLES" at ES 2.0, "!!GLES3" at ES 3.0); the shader
    // layer answers the others.
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int name, int size) override { m_State.constantBuffers.SetInfo(name, size); }
    // Creates the uniform buffers of the constant buffers discovery found in a program.
    void RegisterConstantBuffers(const GpuProgramParameters& parameters);
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                  const Tintral::PropertySheet* properties, bool hasPrimaryColor,
                                                  bool specular) override;
    bool AcceptsTextureCombiners(int stageCount, const void* stages,
                                 const Tintral::PropertySheet* properties) const override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override;
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GLCombinerStageBinding* bindings,
                                       const float (*scaleOffsets)[4], const float (*colors)[4]) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override;
    void BeforeDrawCall() override;
    // The key of the fixed-function pass the state describes.
    void BuildFixedFunctionState(FixedFunctionStateGLES& key) const;

    // Binds the pending render target, its viewport and scissor when not done since it changed.
    void CommitRenderTarget();
    // The API framebuffer of a target, created on first use.
    GLuint GetFramebuffer(const GLESTargetKey& key);
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    const DeviceStateGLES& GetState() const { return m_State; }
    // The API texture of a texture id, created when it has none.
    GLuint GetOrCreateTextureName(TextureID texture);

private:
    void ResetDeviceState();
    void ApplyBlendState(const DeviceBlendStateGLES* state, float alphaRef);
    void ApplyDepthState(const DeviceDepthStateGLES* state);
    void ApplyStencilState(const DeviceStencilStateGLES* state, int stencilRef);
    void ApplyRasterState(const DeviceRasterStateGLES* state);
    void ApplyFrontFace();
    const DeviceBlendStateGLES* BlendTwin(const DeviceBlendStateGLES* state, uint32_t writeMask);
    void InitBackBuffer();
    void SetRenderTargetsInternal(const GfxRenderTargetSetup& setup);
    void DestroySurfaceFramebuffers(RenderSurfaceBase* surface);
    // Whether reading the colour surface needs a resolve first (a multisampled renderbuffer, or a
    // window with samples).
    bool NeedsResolve(const RenderSurfaceBase* source) const;
    // The framebuffer of one colour surface and a depth surface (either may be null).
    GLuint GetSurfaceFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // Whether reading the bound framebuffer needs a resolve first: the committed colour surface 0
    // while the committed target is bound (NeedsResolve), else the bound framebuffer's samples.
    bool BoundFramebufferNeedsResolve() const;
    // A single-sampled copy of the bound framebuffer's rectangle, at the same place (a multisampled
    // blit allows no move), its framebuffer left bound, when reading it needs a resolve; else
    // nothing. Without a blit or the resolve extension, a multisampled window is copied into a
    // texture instead (copying out of the window resolves it; reading its pixels straight may
    // not), when copyWindow is set.
    struct TemporaryResolveGLES
    {
        GLuint framebuffer = 0;
        GLuint renderBuffer = 0;
        GLuint texture = 0;
        GLuint previous = 0; // the framebuffer bound before
        bool floatColor = false;
    };
    TemporaryResolveGLES MakeTemporaryResolve(int x, int y, int width, int height, bool copyWindow);
    void CopyWindowIntoTemporaryTexture(TemporaryResolveGLES& resolve, int x, int y, int width, int height);
    // Deletes the copy and binds the framebuffer bound before it again.
    void ReleaseTemporaryResolve(const TemporaryResolveGLES& resolve);
    void BindTexture(int unit, GLenum target, GLuint name);
    int UploadTextureFace(GLenum target, TextureDimension dim, int format, const uint8_t* data, int width, int height,
                          int depth, int mipCount, bool srgb);

    void UploadBuiltinMatrices(uint32_t dirty);
    // Built-in matrix `slot` of the owner's table.
    void SetMatrixParam(const GpuProgramParameters& owner, int slot, const float* matrix, int rows);
    // A 4x4 (rows 4) or the upper 3x3 (rows 3) of a column-major matrix: a plain uniform at
    // location (constantBuffer -1; nothing for a negative location) or the owner's uniform block
    // constantBuffer at offset location.
    void SetMatrixValue(const GpuProgramParameters& owner, int location, int constantBuffer, const float* matrix,
                        int rows);
    // Writes bytes at offset into the device's uniform buffer of the owner's block constantBuffer
    // and binds it at that block's index for the next draw (nothing for an unknown block).
    void WriteConstantBufferValue(const GpuProgramParameters& owner, int constantBuffer, int offset, const void* data,
                                  size_t bytes);

    DeviceStateGLES m_State;
    GLVertexDeclarationCache m_Declarations;
    RenderSurfaceGLES m_BackBufferColorSurface;
    RenderSurfaceGLES m_BackBufferDepthSurface;
    GfxRenderTargetSetup m_Pending;
    GfxRenderTargetSetup m_BackBufferTarget;
    GLESTargetKey m_PendingKey;
    GLESTargetKey m_CommittedKey;
    GLuint m_PendingFramebuffer = 0;
    GLuint m_CommittedFramebuffer = 0;
    bool m_Committed = false;
    bool m_WindowFramebufferRead = false;
    bool m_PendingDiscardColor = false;
    bool m_PendingDiscardDepth = false;
    std::map<GLESTargetKey, GLuint> m_Framebuffers;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
};

// The two creators device selection calls for renderers 8 and 11: load the libraries when not
// yet loaded, make the EGL context, fill the function tables and the caps, construct the device.
// Null, after saying why, when the libraries or the context cannot be had.
GfxDevice* CreateGfxDeviceGLES20();
GfxDevice* CreateGfxDeviceGLES30();

// The ES device that exists (null when none): programs built outside the device's calls register
// their constant buffers with it.
GfxDeviceGLES* GetActiveGLESDevice();
// Makes the API program current unless it already is; a change makes the next draw upload the
// built-in matrices again.
void UseProgramGLES(GLuint program);
// The API program current as far as the device knows (0 after a reset).
GLuint GetCurrentProgramGLES();
// Forgets a program being deleted, and everything after InvalidateState.
void ForgetProgramGLES(GLuint program);
// Sets the attribute of a vertex component slot (0 position, 1 colour, 2 normal, 4-11 texture
// coordinates, 12-27 generic attributes) when its location exists.
void SetVertexAttributeGLES(int slot, int components, GLenum type, GLsizei stride, size_t offset);
