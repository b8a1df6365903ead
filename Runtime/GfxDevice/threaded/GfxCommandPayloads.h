#pragma once
// The fixed parts of the command payloads that travel as one item each. Both sides copy these
// records whole, so they are packed to 4 bytes: an address is an 8-byte field (GfxAddress) at
// 4-byte alignment, as everywhere on the stream. Payloads not listed here are sequences of
// single words, flags, addresses and data blocks (see GfxDeviceClient.cpp, whose writers and
// the worker's readers follow the same order).
#include <cstdint>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

typedef uint64_t GfxAddress;

template<class T> inline GfxAddress ToGfxAddress(T* pointer)
{
    return static_cast<GfxAddress>(reinterpret_cast<uintptr_t>(pointer));
}
template<class T> inline T* FromGfxAddress(GfxAddress address)
{
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

#pragma pack(push, 4)
struct GfxCmdClear // 10004
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
struct GfxCmdSetBlendState // 10013
{
    GfxAddress state;
    float alphaRef;
};
struct GfxCmdSetStencilState // 10015
{
    GfxAddress state;
    int32_t stencilRef;
};
struct GfxCmdSetFFLighting // 10024
{
    uint8_t on;
    uint8_t separateSpecular;
    uint8_t unused[2];
    int32_t colorMaterial;
};
struct GfxCmdCreateTextureCombiners // 10030 after the proxy
{
    int32_t stageCount;
    uint8_t hasPrimaryColor;
    uint8_t specular;
    uint8_t unused[2];
};
struct GfxCmdSetTexture // 10033
{
    int32_t shaderStage;
    int32_t unit;
    int32_t samplerUnit;
    uint32_t texture;
    int32_t dim;
    float bias;
};
struct GfxCmdSetTextureParams // 10034
{
    uint32_t texture;
    int32_t dim;
    int32_t filter;
    int32_t wrap;
    int32_t anisoLevel;
    uint32_t hasMipMap; // byte word
    int32_t colorSpace;
};
struct GfxCmdCreateGpuProgram // 10036
{
    GfxAddress source;
    GfxAddress output;
    GfxAddress result;
};
struct GfxCmdSetShaders // 10037
{
    GfxAddress programs[kShaderStageCount];
    GfxAddress properties; // the caller's sheet, read while the caller waits; 0 for none
    // The threadable form (properties 0): each stage's parameters and value-buffer size; the
    // buffers follow as one block in stage order when any size is above 0.
    GfxAddress parameters[kShaderStageCount];
    uint32_t sizes[kShaderStageCount];
    uint32_t threadable;
};
struct GfxCmdSkinJob // 10047, one per job
{
    uint32_t skinHandle;
    GfxAddress outVertices;
    GfxAddress vertexBuffer; // proxy
    uint32_t byteOffset;
    uint32_t byteSize;
};
struct GfxCmdBeginDynamicBatching // 10048
{
    ChannelAssigns channels;
    uint32_t channelMask;
    uint32_t stride;
    GfxAddress declaration; // proxy
    int32_t maxVertices;
    int32_t maxIndices;
    int32_t topology;
};
struct GfxCmdDynamicBatchMesh // 10050 after the matrix
{
    GfxAddress data; // VertexBufferData fields
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
    int32_t firstVertex;
    int32_t drawVertexCount;
    GfxAddress indices;
    int32_t indexCount;
    int32_t transformFlags;
};
struct GfxCmdDynamicBatchVertices // 10052 after the matrix
{
    GfxAddress vertices;
    int32_t vertexCount;
    GfxAddress indices;
    int32_t indexCount;
    int32_t transformFlags;
};
struct GfxCmdAddSpriteToDynamicBatch // 10165 after the matrix
{
    GfxAddress vertices; // the sprite's own arrays, kept until the render thread has read them
    int32_t vertexCount;
    GfxAddress indices;
    int32_t indexCount;
    uint32_t color;
};
struct GfxCmdSkinOnGpu // 10061
{
    GfxAddress source; // proxy
    GfxAddress skinData;
    int32_t vertexCount;
    uint32_t channelMask;
    int32_t bonesPerVertex;
    GfxAddress destination; // proxy
    GfxAddress pose;        // proxy
    uint32_t flags;
};
struct GfxCmdCreateColorSurface // 10062 after the proxy
{
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dim;
    int32_t format;
    uint32_t flags;
};
struct GfxCmdCreateDepthSurface // 10063 after the proxy
{
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t dim;
    int32_t depthFormat;
    uint32_t flags;
};
struct GfxCmdRenderTargets // 10066: the setup with surface proxies
{
    GfxAddress color[kMaxSupportedRenderTargets];
    GfxAddress depth;
    int32_t colorCount;
    int32_t mipLevel;
    int32_t cubemapFace;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxSupportedRenderTargets];
    uint8_t colorStoreAction[kMaxSupportedRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
    uint8_t unused[2];
};
struct GfxCmdSurfaceFlags // 10069
{
    GfxAddress surface;
    uint32_t flags;
    uint32_t mask;
};
struct GfxCmdRegisterNativeTexture // 10070
{
    uint32_t texture;
    GfxAddress nativeTexture;
};
struct GfxCmdUploadTexture2D // 10072, data block after it
{
    uint32_t texture;
    int32_t dim;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t skipMipLevels;
    int32_t colorSpace;
};
struct GfxCmdUploadTextureSubData2D // 10073
{
    uint32_t texture;
    int32_t dataSize;
    int32_t mipLevel;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t colorSpace;
};
struct GfxCmdUploadTextureCube // 10074
{
    uint32_t texture;
    int32_t dataSize;
    int32_t faceDataSize;
    int32_t size;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
struct GfxCmdUploadTexture3D // 10075
{
    uint32_t texture;
    int32_t dataSize;
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t format;
    int32_t mipCount;
    uint32_t uploadFlags;
};
struct GfxCmdCreateSparseTexture // 10077
{
    uint32_t texture;
    int32_t width;
    int32_t height;
    int32_t format;
    int32_t mipCount;
    int32_t colorSpace;
    GfxAddress result;
};
struct GfxCmdUploadSparseTile // 10078
{
    uint32_t texture;
    int32_t tileX;
    int32_t tileY;
    int32_t mipLevel;
    int32_t dataSize;
    int32_t rowPitch;
};
struct GfxCmdImmediateBegin // 10090
{
    int32_t type;
    uint8_t hasChannels;
    uint8_t unused[3];
};
struct GfxCmdCaptureScreenshot // 10092
{
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    GfxAddress pixels;
    GfxAddress result;
};
struct GfxCmdReadbackImage // 10093
{
    GfxAddress image;
    int32_t left;
    int32_t bottom;
    int32_t width;
    int32_t height;
    int32_t destX;
    int32_t destY;
    GfxAddress result;
};
struct GfxCmdGrabIntoRenderTexture // 10094
{
    GfxAddress color;
    GfxAddress depth;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};
struct GfxCmdUpdateBuffer // 10107, 10111; data block of `size` bytes when hasData
{
    GfxAddress buffer; // proxy
    int32_t mode;
    uint32_t size;
    uint32_t hasData;
};
struct GfxCmdEndWriteBuffer // 10108, 10112; data block of `size` bytes
{
    GfxAddress buffer; // proxy
    uint32_t offset;
    uint32_t size;
};
struct GfxCmdDrawBuffers // 10115; then the stream and range records
{
    GfxAddress indices; // proxy or 0
    int32_t streamCount;
    int32_t rangeCount;
    GfxAddress declaration; // proxy
    ChannelAssigns channels;
};
struct GfxCmdStreamSource // 10115, one per stream
{
    GfxAddress buffer; // proxy
    uint32_t stride;
};
struct GfxCmdDynamicChunk // 10116; then the streamed vertices and indices
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t topology;
};
struct GfxCmdDynamicDraw // 10117
{
    ChannelAssigns channels;
    GfxAddress declaration; // proxy
};
struct GfxCmdGetComputeBufferData // 10139: the first, third and second argument
{
    uint32_t buffer;
    GfxAddress destination;
    uint32_t bytes;
};
struct GfxCmdCreateComputeBuffer // 10148
{
    uint32_t buffer;
    uint32_t count;
    uint32_t stride;
    uint32_t flags;
};
struct GfxCmdDispatch // 10153
{
    GfxAddress program; // proxy
    uint32_t groups[3];
};
#pragma pack(pop)

static_assert(sizeof(GfxCmdClear) == 28, "10004 carries 28 bytes");
static_assert(sizeof(GfxCmdSetBlendState) == 12, "a proxy and a float");
static_assert(sizeof(GfxCmdGrabIntoRenderTexture) == 32, "two proxies and four words");
static_assert(sizeof(GfxCmdDynamicDraw) == 44, "channels and a proxy");
static_assert(sizeof(GfxCmdAddSpriteToDynamicBatch) == 28, "two addresses and three words");
