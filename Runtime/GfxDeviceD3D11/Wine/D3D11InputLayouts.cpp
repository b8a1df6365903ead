/*
 * Turns engine vertex layouts into Direct3D input layouts in two stages. A declaration first gets
 * its element array from the channel layout, with no API call; the API object is made later, when
 * the declaration meets a vertex shader's signature. D3D11ShaderSignatures gives equal signatures
 * one address, and each declaration's map uses that address as its key. The declaration owns the
 * layouts in its map and releases them when it is destroyed.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11InputLayouts.h"
#include <cstdio>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
struct ChannelTemplate
{
    const char* semantic;
    UINT index;
    DXGI_FORMAT format;
};
// Indexed by channel number, so the order must match the shader channels. The formats here apply
// only to channels the vertex data lacks.
const ChannelTemplate kChannelTemplates[kShaderChannelCount] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT}, {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT},
    {"COLOR", 0, DXGI_FORMAT_R8G8B8A8_UNORM},     {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT},
    {"TEXCOORD", 1, DXGI_FORMAT_R32G32_FLOAT},    {"TEXCOORD", 2, DXGI_FORMAT_R32G32_FLOAT},
    {"TEXCOORD", 3, DXGI_FORMAT_R32G32_FLOAT},    {"TANGENT", 0, DXGI_FORMAT_R32G32B32A32_FLOAT},
};

DXGI_FORMAT ChannelFormat(int format, int dimension)
{
    switch (format)
    {
        case kChannelFormatFloat:
        {
            // Entry n - 1 has n components, so dimension 3 picks R32G32B32; a dimension outside 1
            // to 4 would index past the array and gives UNKNOWN instead.
            const DXGI_FORMAT floats[] = {DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT,
                                          DXGI_FORMAT_R32G32B32A32_FLOAT};
            return dimension >= 1 && dimension <= 4 ? floats[dimension - 1] : DXGI_FORMAT_UNKNOWN;
        }
        case kChannelFormatFloat16:
            // DXGI has no three-component 16-bit float format, and one component is not accepted
            // here either.
            return dimension == 2 ? DXGI_FORMAT_R16G16_FLOAT
                                  : (dimension == 4 ? DXGI_FORMAT_R16G16B16A16_FLOAT : DXGI_FORMAT_UNKNOWN);
        // Colour and byte channels are four bytes whatever dimension the layout states.
        case kChannelFormatColor: return DXGI_FORMAT_R8G8B8A8_UNORM;
        case kChannelFormatByte: return DXGI_FORMAT_R8G8B8A8_SNORM;
        default: return DXGI_FORMAT_UNKNOWN;
    }
}
}

VertexDeclaration* D3D11VertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    VertexDeclarationD3D11* declaration = KAVRI_NEW(VertexDeclarationD3D11, kMemGfxDevice)();
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelTemplate& t = kChannelTemplates[channel];
        D3D11_INPUT_ELEMENT_DESC& element = declaration->elements[channel];
        // Every element starts from its template at slot 0, offset 0. A channel with dimension 0
        // keeps that, while a present one replaces slot, offset and format but keeps its semantic.
        element = {t.semantic, t.index, t.format, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0};
        const VertexChannelsLayout::Channel& source = layout.channels[channel];
        if (source.dimension != 0)
        {
            element.InputSlot = source.stream;
            element.AlignedByteOffset = source.offset;
            element.Format = ChannelFormat(source.format, source.dimension);
        }
    }
    // The pointer is only a handle: it must be cast back to VertexDeclarationD3D11 before use, as
    // DestroyVertexDeclaration does.
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void D3D11VertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* decl)
{
    VertexDeclarationD3D11* declaration = reinterpret_cast<VertexDeclarationD3D11*>(decl);
    if (declaration == nullptr)
        return;
    // Entries can be null, because GetInputLayoutD3D11 also stores refused creations.
    for (auto& entry : declaration->layouts)
        if (entry.second != nullptr)
            entry.second->Release();
    KAVRI_DELETE(declaration, kMemGfxDevice);
}

const std::vector<uint8_t>* D3D11ShaderSignatures::Get(const uint8_t* bytecode, size_t size)
{
    std::vector<uint8_t> container;
    if (!ExtractInputSignatureContainer(bytecode, size, container))
        return nullptr;
    // Inserting content already present returns the existing element. Set nodes do not move when
    // others are added, so the address stays valid as long as the store does.
    return &*m_Signatures.insert(std::move(container)).first;
}

ID3D11InputLayout* GetInputLayoutD3D11(VertexDeclarationD3D11& declaration, const std::vector<uint8_t>* signature)
{
    if (signature == nullptr || GetD3D11Device() == nullptr)
        return nullptr;
    // The search compares addresses, not content, so the signature must come from
    // D3D11ShaderSignatures. The result is lent without an added reference.
    auto found = declaration.layouts.find(signature);
    if (found != declaration.layouts.end())
        return found->second;
    ID3D11InputLayout* layout = nullptr;
    if (FAILED(GetD3D11Device()->CreateInputLayout(declaration.elements, kShaderChannelCount, signature->data(),
                                                   signature->size(), &layout)))
        layout = nullptr;
    char name[32];
    snprintf(name, sizeof(name), "InputLayout-%d", int(kShaderChannelCount));
    SetDebugNameD3D11(layout, name);
    // A null result is stored too, so a pair the API refused is not tried again on each use.
    declaration.layouts[signature] = layout;
    return layout;
}
