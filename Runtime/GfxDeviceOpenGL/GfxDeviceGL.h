#pragma once
// The desktop OpenGL device (renderer 0). It keeps a mirror of the GL state it has set and calls
// GL only when a request differs from it; InvalidateState fills the mirror with values no
// request can have, so that the next request reaches GL whatever GL's real state is. Every GL
// call goes through the current GLFunctions table.
//
// Built so far: contexts, caps, debug output, lifetime, render state and clears, viewport and
// scissor, textures (2D with mip levels and compressed levels, sub-rectangles, cubemaps, 3D,
// parameters, binding), render surfaces and targets on framebuffer objects, resolves, grabs
// and read-back, transforms, fixed-function lights, material and fog, texture combiners,
// vertex and index buffers with vertex arrays and drawing, GLSL programs, and the windows of
// further displays.
#include <cstring>
#include <map>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceGLCommon/GLStateTables.h"
#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include "Runtime/GfxDeviceGLCommon/GLVertexDeclarations.h"
#include "Runtime/GfxDeviceOpenGL/GLContext.h"
#include "Runtime/GfxDeviceOpenGL/GLDisplayWindows.h"
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceOpenGL.h"

class GpuProgramGLSL;
class GpuProgramParameters;
struct BuiltinMatrixParamIndices;

struct DeviceStencilStateGL : DeviceStencilState
{
    GLStencilFaces faces;
};

// The device's render surface.
struct RenderSurfaceGL : RenderSurfaceBase
{
    uint8_t glFlags = 0; // creation flags: bit 1 mip maps, bit 2 sRGB, bit 3 shadow, bit 7 automatic mips
    GLuint renderBuffer = 0;
    int format = 0;                   // colour: RenderTextureFormat; depth: 0 none, 1 16 bits, 2 24 with stencil
    TextureDimension dim = kTexDim2D; // colour surfaces: 2D or cube
};

enum
{
    kGLMaxTextureUnits = 32,
    kGLSurfaceFlagMipMaps = 1 << 1,
    kGLSurfaceFlagSRGB = 1 << 2,
    kGLSurfaceFlagShadow = 1 << 3,
    kGLSurfaceFlagAutoMips = 1 << 7,
    // The frame-statistics slot where render-target changes are counted.
    kGLStatRenderTargetChanges = 0,
    // Vertex-array targets: 0 position, 1 colour, 2 normal, 3 an unspecified texture
    // coordinate, 4-11 the texture coordinates of units 0-7, 12-27 generic attributes 0-15.
    kGLTargetVertex = 0,
    kGLTargetColor = 1,
    kGLTargetNormal = 2,
    kGLTargetTexCoordUnspecified = 3,
    kGLTargetTexCoord0 = 4,
    kGLTargetAttrib0 = 12,
    kGLTargetCount = 28
};

// A vertex or index buffer: a GL buffer object, or client memory in mode 4 (the dynamic
// buffer's mode), which draws straight from client arrays.
template<class Base> class BufferGL : public Base
{
public:
    BufferGL() : client(kMemGfxDevice) {}
    bool HasData() const { return name != 0 || !client.empty(); }
    void SetModeAndSize(int mode, size_t bytes)
    {
        this->m_Mode = mode;
        this->m_Capacity = bytes;
    }
    // GL keeps its buffers while the context lives; nothing is ever lost.
    void ReleaseStorage() override {}
    bool IsStorageLost() const override { return false; }

    GLuint name = 0;
    dynamic_array<uint8_t> client;
    size_t mappedOffset = 0;
    size_t mappedSize = 0; // 0: not mapped
    bool mapped = false;
    // A stream buffer made without data: writes flush their ranges explicitly.
    bool explicitFlush = false;
};
typedef BufferGL<VertexBuffer> VertexBufferGL;
typedef BufferGL<IndexBuffer> IndexBufferGL;

// A sparse texture's layout, kept from its creation to its deletion.
struct SparseTextureGL
{
    int width, height;
    int tileWidth, tileHeight;
    int sparseLevels;
    GLenum format, type;
};

struct DeviceStateGL
{
    GLuint renderTargetFramebuffer = 0; // made when first needed; not reset
    GLuint copyFramebuffer = 0;
    int arrayBuffer = -1;
    int elementArrayBuffer = -1;
    int depthFunc = -1;
    int depthWrite = -1;
    int blending = -1;
    int srcBlend = -1, dstBlend = -1, srcBlendAlpha = -1, dstBlendAlpha = -1;
    int blendOp = -1, blendOpAlpha = -1;
    int alphaFunc = -1;
    float alphaValue = -1.0f;
    int culling = -1;
    bool appBackfaceMode = false; // the odd-negative-scale flag
    bool wireframe = false;
    int scissor = -1;
    float offsetFactor = -1000.0f;
    float offsetUnits = -1000.0f;
    int colorWriteMask = -1;
    int activeTextureUnit = -1;
    int lighting = -1;
    int separateSpecular = -1;
    int colorMaterial = -1;
    // Ambient, diffuse, specular and emission (4 floats each), shininess, then the light-model
    // ambient colour.
    float material[21];
    struct Light
    {
        int enabled = -1;
        float quadAtten = -1.0f;
        float spotAngle = -1000.0f;
        float color[4] = {-1.0f, -1.0f, -1.0f, -1.0f}; // diffuse and specular as GL holds them
    } lights[8];
    struct TextureUnit
    {
        int texture = -1;
        int enabledDim = -1;
        float bias = 1000000.0f;
        uint32_t rgbWord = ~0u, alphaWord = ~0u; // combiner words last applied
        float envColor[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    } units[kGLMaxTextureUnits];
    // Per vertex-array target: enabled (-1 unknown) and the last pointer record.
    struct VertexArray
    {
        int enabled = -1;
        GLuint buffer = 0;
        GLint size = -1;
        GLenum type = 0;
        GLsizei stride = -1;
        const void* pointer = nullptr;
    } arrays[kGLTargetCount];
    int textureMatrixMask = 0; // units whose texture matrix is the lightmap scale-offset
    RectInt viewport{0, 0, 0, 0};
    RectInt scissorRect{0, 0, 0, 0};

    std::map<GfxBlendState, DeviceBlendState, GLStateDescriptionLess<GfxBlendState>> blendStates;
    std::map<GfxDepthState, DeviceDepthState, GLStateDescriptionLess<GfxDepthState>> depthStates;
    std::map<GfxStencilState, DeviceStencilStateGL, GLStateDescriptionLess<GfxStencilState>> stencilStates;
    std::map<GfxRasterState, DeviceRasterState, GLStateDescriptionLess<GfxRasterState>> rasterStates;
    std::map<TextureID, SparseTextureGL> sparseTextures;
};

// A skinning program and where its bone array lives.
struct GLSkinningProgram
{
    GLuint program = 0;
    GLint bones = -1;            // the uniform array, or the buffer texture's sampler
    bool bonesInTexture = false; // a skeleton beyond the vertex uniforms
};

class GfxDeviceGL : public GfxDevice
{
public:
    GfxDeviceGL();
    ~GfxDeviceGL() override;

    void InvalidateState() override;
    // Turns fixed-function texturing off on every unit and unbinds programs and buffers.
    void ResetBindings();
    // Makes the context current on the calling (render) thread without forgetting any state.
    void SetActiveContext(GraphicsContextHandle context);
    void ActivateGraphicsContext(GraphicsContext* context) override;
    // The device changes hands between the main thread and a render thread in front of it: a
    // context is current on one thread at a time, so the giving thread releases its context and
    // the taking thread makes the last activated one current. Used directly (no render thread),
    // the device stays with its thread and these keep the context where it is.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // Invalidates the state and resets the bindings on the calling thread's main context.
    void MakeContextCurrent();
    // Outside a frame the buffer-binding mirrors are forgotten (buffers may be filled between
    // frames while another context was current).
    void InvalidateBufferBindingsOutsideFrame();

    // Render state.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_State.wireframe; }
    // The odd-negative-scale flag.
    void SetBackfaceMode(bool backface) override;
    // False while colour target 0 is a depth render texture.
    bool CanWriteColor() const;

    // Transforms: GL's modelview matrix holds view times world, its projection matrix the
    // projection as given.
    void SetWorldMatrix(const Matrix4x4f& world) override;
    void SetViewMatrix(const Matrix4x4f& view) override;
    void SetProjectionMatrix(const Matrix4x4f& projection) override;
    // Read back from GL's modelview matrix.
    const Matrix4x4f& GetWorldViewMatrix() const override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_Projection; }

    void SetViewport(const RectInt& rect) override;
    void GetViewport(RectInt& out) const override { out = m_State.viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(RectInt& out) const override { out = m_State.scissorRect; }

    // Textures.
    // Combiners over a pass's RuntimeTextureStage records; null for more stages than texture
    // units, an unsupported three-operand colour operation or an unsupported texture dimension.
    TextureCombinersHandle CreateTextureCombiners(int stageCount, const void* stages,
                                                  const Tintral::PropertySheet* properties, bool hasPrimaryColor,
                                                  bool specular) override;
    bool AcceptsTextureCombiners(int stageCount, const void* stages,
                                 const Tintral::PropertySheet* properties) const override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Tintral::PropertySheet& properties) override;
    // The same with the stages' textures, texture matrices (scale x, scale y, offset x, offset y)
    // and constant colours resolved, one each per stage (at most 4 are used).
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const GLCombinerStageBinding* bindings,
                                       const float (*matrices)[4], const float (*colors)[4]) override;
    static bool IsCombineModeSupported(uint32_t word);
    // Turns fixed-function texturing of the unit off.
    void DisableTextureUnit(int unit);
    void SetTexture(int shaderStage, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    // A renderer's own values over the bound program's (its float and vector uniforms), and its
    // own textures over the fixed-function stages the last pass set: a stage whose texture the
    // block names samples the block's texture, the others the pass's own.
    void SetMaterialProperties(const MaterialPropertyBlock& block) override;
    void SetShadersMainThread(GpuProgram* const*, const Tintral::PropertySheet*) override { RefuseMainThreadShaders(); }
    // Binds the vertex stage's program (null: none) and applies each stage's parameters from its
    // packed value buffer (GpuProgramParameters::PrepareValues, made on the main thread).
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount]);
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const uint8_t* const buffers[kShaderStageCount], const uint32_t*) override
    {
        SetShadersThreadable(programs, parameters, buffers);
    }
    bool IsShaderActive(int) const override { return m_ProgramInUse != -1; }
    // GLSL programs from "!!GLSL" texts (GLPrograms.cpp); the shader layer answers the others.
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramCreation& output) override;
    // Forgets the binding of a program being destroyed.
    void DestroyGpuProgram(GpuProgram* program) override;
    int GetBoundProgram() const { return m_BoundProgram; }
    // Fixed-function lighting, material, colour and fog.
    void SetFFLighting(bool on, bool separateSpecular, int colorMaterial) override;
    void SetMaterial(const GfxMaterialParams& params) override;
    void SetColor(const float color[4]) override;
    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float ambient[4]) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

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
    SparseTextureTileSize CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                              int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel, const uint8_t* data,
                                 int dataSize, int rowPitch) override;
    // The GL name of the texture, made and entered in the texture-ID map when it has none.
    GLuint GetGLTextureName(TextureID texture);

    // Render surfaces and targets.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t flags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t flags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    // Further displays (GLDisplayWindows.h). ActivateDisplay opens display i's window and
    // context (true when this call made them); SetDisplayTarget makes display i's window the
    // screen that following draws reach, with the viewport over the display, and display 0 the
    // main window again. Presenting swaps every display window, then the main window, and leaves
    // the main window the screen.
    bool ActivateDisplay(int displayIndex) override;
    bool SetDisplayTarget(int displayIndex) override;

    // Frames and presentation.
    bool IsThreaded() const override { return false; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentBackBuffer() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    // Images live in the texture layer above this one; read-back goes through CaptureScreenshot
    // and ReadPixels until that layer hands the device its pixels.
    // Reads the bound target's rectangle into the image through the texture layer's read-back
    // hook (floats for float images, else bytes); a multisampled target is resolved first.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    // Reads the rectangle of the current target (a framebuffer-backed screen first copied out)
    // into rows of `destination`, bottom row first.
    void ReadPixels(int x, int y, int width, int height, GLenum format, GLenum type, void* destination);
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    // Per draw: built-in matrices of the bound program, fixed-function texture matrices and
    // light colours.
    void BeforeDrawCall() override;
    DynamicVBO* CreateDynamicVBO() override;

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
    // Skinning on the GPU (GL 3.0 and later, GLSkinning.cpp): the pose in a uniform array of the
    // skinning program, or a buffer texture when it does not fit; transform feedback writes the skinned position,
    // normal and tangent into the destination at once (nothing is queued), with rasterisation discarded.
    GpuSkinningBuffer* CreateGpuSkinningBuffer() override;
    void DeleteGpuSkinningBuffer(GpuSkinningBuffer* buffer) override;
    void UpdateGpuSkinningPose(GpuSkinningBuffer* buffer, const Matrix4x4f* bones, int boneCount) override;
    void SkinOnGpu(VertexBuffer* source, VertexBuffer* influences, int vertexCount, uint32_t channelMask,
                   int bonesPerVertex, VertexBuffer* destination, GpuSkinningBuffer* pose, uint32_t flags) override;

    void DrawBuffers(IndexBuffer* indices, const VertexStreamSource* streams, int streamCount,
                     const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* decl,
                     const ChannelAssigns& channels) override;
    void* GetNativeGfxDevice() override { return nullptr; }

    const DeviceStateGL& GetState() const { return m_State; }
    // The framebuffer through which the screen is rendered (0: the context's own).
    void SetBackBufferFramebuffer(GLuint framebuffer) { m_BackBufferFramebuffer = framebuffer; }

private:
    // The context the render thread was last told to use (mirrored main-thread activations).
    GraphicsContextHandle m_HandedOverContext;
    void ApplyFrontFace();
    void ActivateTextureUnit(int unit);
    void BindTextureForUpload(TextureID texture, TextureDimension dim);
    void EnsureFramebuffers();
    void ApplyRenderTargets(int count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int mip, int face);
    void SetRenderbufferStorage(GLenum internalFormat, int width, int height, int samples);
    void ResetTextureUnitsBoundTo(GLuint name);
    // Buffers (GLBuffers.cpp).
    template<class Buffer>
    void UpdateBuffer(Buffer& buffer, GLenum target, int& mirror, int mode, size_t bytes, const void* data);
    template<class Buffer>
    void* BeginBufferWrite(Buffer& buffer, GLenum target, int& mirror, size_t offset, size_t bytes);
    template<class Buffer> void EndBufferWrite(Buffer& buffer, GLenum target, int& mirror);
    template<class Buffer> void DestroyBuffer(Buffer* buffer, GLenum target, int& mirror);
    void BindBuffer(GLenum target, int& mirror, GLuint name);
    void SetVertexArray(int target, GLuint buffer, GLint size, GLenum type, GLsizei stride, const void* pointer);
    void DisableUnusedVertexArrays(uint32_t usedTargets);
    void ForgetVertexArraysOf(GLuint name);
    // Sets the bound program's world and inverse-world matrices (GLPrograms.cpp).
    void ApplyBuiltinProgramMatrices();
    void DeleteLiveBuffers();
    // The skinning program of (channels, bones per vertex, bone slots), made on first use; null
    // when it does not compile or link (GLSkinning.cpp).
    const GLSkinningProgram* GetSkinningProgram(uint32_t channelMask, int bonesPerVertex, int boneSlots);
    void ReleaseSkinningPrograms();

    GLVertexDeclarationCache m_Declarations;
    std::map<uint64_t, GLSkinningProgram> m_SkinningPrograms;
    GLint m_VertexUniformComponents = -1; // asked once, at the first skinning

    // The vertex layout of the last draw: a draw with the same declaration, channel assigns and
    // streams finds its arrays set (cleared whenever an array may have changed behind it).
    struct LastArrays
    {
        bool valid = false;
        bool constantWhite = false; // a colour target without colours in the mesh
        VertexDeclaration* decl = nullptr;
        ChannelAssigns channels;
        int streamCount = 0;
        VertexStreamSource streams[4];
    } m_LastArrays;
    // The built-in light colours the fixed-function lights last got (light colours are sent
    // again only when these or the lights' mirrors changed).
    Vector4f m_SentLightColors[8];
    bool m_LightColorsSent = false;

    // Programs: the bound one (-1 unknown), whether one is in use (-1 none, else its type, 6),
    // and each stage's built-in matrix locations.
    GpuProgramGLSL* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    int m_BoundProgram = 0;
    int m_ProgramInUse = -1;
    const BuiltinMatrixParamIndices* m_StageBuiltins[kShaderStageCount] = {};

    DeviceStateGL m_State;
    // The fixed-function stages the last pass set (their textures' property names and the
    // textures the pass bound), for property blocks to override; count 0 under a program.
    struct CombinerStageTexture
    {
        int name = -1;
        GLCombinerStageBinding binding;
    };
    CombinerStageTexture m_CombinerTextures[4];
    int m_CombinerTextureCount = 0;
    bool m_BlockTexturesBound = false;
    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    int m_CurrentStencilRef = -1;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    Matrix4x4f m_World, m_View, m_Projection;
    mutable Matrix4x4f m_WorldView; // filled by GetWorldViewMatrix

    RenderSurfaceGL m_BackBufferColorSurface;
    RenderSurfaceGL m_BackBufferDepthSurface;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    int m_ActiveColorCount = 1;
    int m_AttachedColorCount = 0;
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveMipLevel = 0;
    int m_ActiveFace = -1;
    GLuint m_BackBufferFramebuffer = 0;
    // Set when another context became current: the next render targets are bound again even when
    // they equal the active ones (framebuffer bindings belong to a context).
    bool m_TargetsStale = false;
    DisplayWindowListGL m_DisplayWindows;
    int m_DisplayTarget = 0; // the display whose window is the screen (0: the main window)
};

// Creates the master context, fills the caps, enables debug output and makes the device; null
// (with the reason in the log) when there is no usable OpenGL.
GfxDevice* CreateGfxDeviceGL();
// The creator that device selection calls for the OpenGL renderers (renderer 0 here).
GfxDevice* CreateOpenGLBackEnd(GfxDeviceRenderer renderer);
