#pragma once
// The small value types every caller of the graphics device uses: renderer ids, texture and
// compute-buffer IDs, render surfaces and target setups, the render-state descriptions, the
// fixed-function records and the enumerations whose numbering the shader language produces.
#include <cstdint>

// Renderer id of a device, stored in every device and printed by "Forcing GfxDevice: %d".
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNone = -1,
    kGfxRendererOpenGL = 0,
    kGfxRendererD3D9 = 1,
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES30 = 11
};

// 0 means none; the counter hands out 11 first and never reuses a value.
typedef uint32_t TextureID;

// A texture as a device binds it: the texture, its mip bias and its dimension (low 4 bits),
// as resolved from a pass's properties on the main thread.
struct GfxTextureBinding
{
    TextureID texture = 0;
    float mipBias = 0.0f;
    int32_t dimension = 0;
};
static_assert(sizeof(GfxTextureBinding) == 12, "texture bindings travel as 12-byte items");
typedef uint32_t ComputeBufferID;

// Pixel format of a texture or image. The numbers are stored in serialized textures and passed
// unchanged to the back-ends, so they never change. 0, 23-29 and 37-40 are unassigned; 60 and
// above are invalid. Sizes and classification live with the textures (TextureFormat.h there).
enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormat22 = 22, // valid, but without a storage size
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatCount = 60 // size of the per-format tables
};

enum GfxPrimitiveType : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5
};

// The programmable stages of a pass, one program slot each.
enum ShaderStage : int32_t
{
    kShaderStageVertex = 0,
    kShaderStageFragment,
    kShaderStageGeometry,
    kShaderStageHull,
    kShaderStageDomain,
    kShaderStageCompute,
    kShaderStageCount
};

// A sparse texture's tile size in texels; (1, 1) means the device has no sparse textures.
struct SparseTextureTileSize
{
    int32_t width = 1;
    int32_t height = 1;
};

// Primitives drawn by `count` vertices or indices of the type.
int GetPrimitiveCount(GfxPrimitiveType type, int count);

enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 1,
    kGfxClearDepth = 2,
    kGfxClearStencil = 4,
    kGfxClearAll = 7
};

enum TextureDimension : int32_t
{
    kTexDimUnknown = -1,
    kTexDimNone = 0,
    kTexDimDeprecated1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5
};

// Usage modes of vertex and index buffers. Index data is always 16-bit.
enum GfxBufferMode : int32_t
{
    kGfxBufferModeStatic = 0,
    kGfxBufferModeDynamic = 1,
    kGfxBufferModeStreaming = 2,
    kGfxBufferModeOpenGLDynamic = 4 // the dynamic buffer's mode on OpenGL
};

// Blend factor, blend operation, compare function and stencil operation numbering.
enum BlendMode : uint8_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor,
    kBlendSrcColor,
    kBlendOneMinusDstColor,
    kBlendSrcAlpha,
    kBlendOneMinusSrcColor,
    kBlendDstAlpha,
    kBlendOneMinusDstAlpha,
    kBlendSrcAlphaSaturate,
    kBlendOneMinusSrcAlpha
};
enum BlendOp : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSub,
    kBlendOpRevSub,
    kBlendOpMin,
    kBlendOpMax
};
enum CompareFunction : uint8_t
{
    kFuncDisabled = 0,
    kFuncNever,
    kFuncLess,
    kFuncEqual,
    kFuncLEqual,
    kFuncGreater,
    kFuncNotEqual,
    kFuncGEqual,
    kFuncAlways
};
enum StencilOp : uint8_t
{
    kStencilOpKeep = 0,
    kStencilOpZero,
    kStencilOpReplace,
    kStencilOpIncrSat,
    kStencilOpDecrSat,
    kStencilOpInvert,
    kStencilOpIncrWrap,
    kStencilOpDecrWrap
};
enum CullMode : int32_t
{
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2
};

// The common head of every render surface (back-ends and the client extend it).
struct RenderSurfaceBase
{
    TextureID textureID = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t samples = 1;    // 1 = not anti-aliased
    uint32_t flags = 0;     // creation flags
    uint8_t loadAction = 0; // 0 keep; 2 contents may be discarded
    uint8_t storeAction = 0;
    bool colorSurface = false; // false = depth surface
    bool backBuffer = false;   // the window's own surfaces, never freed by the device
};

// One pointer to a surface; null means no surface.
struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
};

enum
{
    kMaxSupportedRenderTargets = 8
};

// What GfxDevice::SetRenderTargets binds.
struct GfxRenderTargetSetup
{
    RenderSurfaceHandle color[kMaxSupportedRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1; // -1 = not a cube face
    uint32_t flags = 0;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets] = {};
    uint8_t colorStoreAction[kMaxSupportedRenderTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// Render-state descriptions. The device keeps one state object per distinct description
// (compared byte by byte), so every description is fully initialised, padding included.
struct GfxBlendState // 12 bytes
{
    uint32_t renderTargetWriteMask = 15; // bit 3 red, 2 green, 1 blue, 0 alpha
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    uint8_t alphaTest = kFuncDisabled;
    bool alphaToMask = false;
};
static_assert(sizeof(GfxBlendState) == 12, "blend descriptions are compared as bytes");

struct GfxDepthState // 2 bytes
{
    bool depthWrite = true;
    uint8_t depthFunc = kFuncLess; // 0 disables the depth test
};

struct GfxStencilState // 11 bytes
{
    bool stencilEnable = false;
    uint8_t readMask = 255;
    uint8_t writeMask = 255;
    uint8_t stencilFuncFront = kFuncAlways;
    uint8_t stencilPassOpFront = kStencilOpKeep;
    uint8_t stencilFailOpFront = kStencilOpKeep;
    uint8_t stencilZFailOpFront = kStencilOpKeep;
    uint8_t stencilFuncBack = kFuncAlways;
    uint8_t stencilPassOpBack = kStencilOpKeep;
    uint8_t stencilFailOpBack = kStencilOpKeep;
    uint8_t stencilZFailOpBack = kStencilOpKeep;
};

struct GfxRasterState // 12 bytes
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0; // depth units
    float slopeScaledDepthBias = 0.0f;
};

// Device state objects begin with a copy of their description; back-ends extend them.
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

// One light of the fixed-function and vertex-lit paths.
struct GfxVertexLight
{
    float position[4] = {};      // position or direction, w ignored
    float spotDirection[4] = {}; // w ignored
    float color[4] = {};
    float range = 0.0f;
    float quadAtten = 0.0f;
    float spotAngle = 0.0f; // degrees; 0 or less = not a spot light
    int32_t type = 0;       // 1 = directional
};

struct GfxFogParams
{
    int32_t mode = 0; // 0 = off
    float color[4] = {};
    float start = 0.0f;
    float end = 0.0f;
    float density = 0.0f;
};

struct GfxMaterialParams
{
    float ambient[4] = {};
    float diffuse[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
    float shininess = 0.0f;
};

// One draw range of GfxDevice::DrawBuffers.
struct DrawBuffersRange
{
    GfxPrimitiveType topology = kPrimitiveTriangles;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
};

// Fixed-function values in shaders that may come from material properties: a literal, or the
// interned property name (-1 = none, use the literal).
struct ShaderPropertyBoundFloat
{
    float value = 0.0f;
    int32_t name = -1;
};

// Four bound components, or one vector property (vectorName, -1 = none) supplying all four.
struct ShaderPropertyBoundVector
{
    ShaderPropertyBoundFloat x, y, z, w;
    int32_t vectorName = -1;
};

class VertexBuffer;
class IndexBuffer;

// One vertex stream of a draw.
struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
};

struct VertexDeclaration;

// What a mesh hands out for drawing (Mesh::GetMeshBuffers) and a draw binds: the index buffer,
// up to four vertex streams in the form DrawBuffers takes them, and the declaration.
struct MeshBuffers
{
    enum
    {
        kMaxStreams = 4
    };
    IndexBuffer* indexBuffer = nullptr;
    int32_t streamCount = 0;
    VertexStreamSource streams[kMaxStreams];
    VertexDeclaration* vertexDecl = nullptr;
};
