/*
 * Turns a vertex layout into a Direct3D 9 vertex declaration, together with a mask of the channels
 * that made it in. CreateVertexDeclaration walks the channels in order, takes the type from
 * DeclarationType and the usage from kChannelUsages, and hands its record out as an opaque
 * VertexDeclaration pointer. DestroyVertexDeclaration takes that pointer back and releases what it
 * holds. A device must be set first, as creation returns null without one.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9VertexDeclarations.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

namespace
{
struct ChannelUsage
{
    BYTE usage;
    BYTE index;
};

// Position, normal, colour, four texture coordinates, tangent.
const ChannelUsage kChannelUsages[kShaderChannelCount] = {
    {D3DDECLUSAGE_POSITION, 0}, {D3DDECLUSAGE_NORMAL, 0},   {D3DDECLUSAGE_COLOR, 0},    {D3DDECLUSAGE_TEXCOORD, 0},
    {D3DDECLUSAGE_TEXCOORD, 1}, {D3DDECLUSAGE_TEXCOORD, 2}, {D3DDECLUSAGE_TEXCOORD, 3}, {D3DDECLUSAGE_TANGENT, 0},
};

// The Direct3D type of a channel's storage; -1 where Direct3D 9 has none.
int DeclarationType(int format, int dimension)
{
    switch (format)
    {
        // D3DDECLTYPE_FLOAT1 to FLOAT4 are consecutive values, so a dimension of 3 gives FLOAT1 +
        // 2, which is FLOAT3.
        case kChannelFormatFloat: return dimension >= 1 && dimension <= 4 ? D3DDECLTYPE_FLOAT1 + (dimension - 1) : -1;
        case kChannelFormatFloat16:
            return dimension == 2 ? D3DDECLTYPE_FLOAT16_2 : (dimension == 4 ? D3DDECLTYPE_FLOAT16_4 : -1);
        case kChannelFormatColor: return dimension == 4 ? D3DDECLTYPE_D3DCOLOR : -1;
        case kChannelFormatByte: return dimension == 4 ? D3DDECLTYPE_UBYTE4N : -1;
        default: return -1;
    }
}
}

VertexDeclaration* D3D9VertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    if (m_Device == nullptr)
        return nullptr;
    // The extra slot is for the end marker when no channel is skipped.
    D3DVERTEXELEMENT9 elements[kShaderChannelCount + 1];
    int count = 0;
    uint32_t mask = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const VertexChannelsLayout::Channel& c = layout.channels[channel];
        if (c.dimension == 0)
            continue;
        const int type = DeclarationType(c.format, c.dimension);
        if (type < 0)
        {
            printf_console("d3d: vertex channel %d has no Direct3D 9 form (format %d, %d components); it is left out\n",
                           channel, int(c.format), int(c.dimension));
            continue;
        }
        elements[count++] = D3DVERTEXELEMENT9{WORD(c.stream),
                                              WORD(c.offset),
                                              BYTE(type),
                                              D3DDECLMETHOD_DEFAULT,
                                              kChannelUsages[channel].usage,
                                              kChannelUsages[channel].index};
        // A skipped channel leaves its bit clear. A layout with channels 0 and 3 gives 1 | 8 = 9.
        mask |= 1u << channel;
    }
    elements[count] = D3DVERTEXELEMENT9 D3DDECL_END();
    D3D9VertexDeclaration* declaration = KAVRI_NEW(D3D9VertexDeclaration, kMemGfxDevice)();
    declaration->channelMask = mask;
    const HRESULT hr = m_Device->CreateVertexDeclaration(elements, &declaration->declaration);
    if (FAILED(hr))
    {
        printf_console("d3d: failed to create vertex declaration [%s]\n", GetD3D9ErrorString(uint32_t(hr)));
        // The record is still returned, so the caller gets a non-null pointer whose declaration is
        // null and whose mask is filled in.
        declaration->declaration = nullptr;
    }
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void D3D9VertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    D3D9VertexDeclaration* d3d9 = reinterpret_cast<D3D9VertexDeclaration*>(declaration);
    if (d3d9 == nullptr)
        return;
    // Null when the API refused the declaration; the record itself still has to be freed.
    if (d3d9->declaration != nullptr)
        d3d9->declaration->Release();
    KAVRI_DELETE(d3d9, kMemGfxDevice);
}
