#pragma once
// The records of the commands the device client and the worker write and read by hand (the
// other payloads follow from the list of device operations, GfxOperationPayload.h). Both sides
// copy these records whole, so they are packed to 4 bytes: an address is an 8-byte field
// (GfxAddress) at 4-byte alignment, as everywhere on the stream.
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
struct GfxCmdCreateTextureCombiners // 10030 after the proxy
{
    int32_t stageCount;
    uint8_t hasPrimaryColor;
    uint8_t specular;
    uint8_t unused[2];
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
#pragma pack(pop)

static_assert(sizeof(GfxCmdDynamicDraw) == 44, "channels and a proxy");
static_assert(sizeof(GfxCmdUpdateBuffer) == 20, "a proxy and three words");
