/*
 * Keeps the Direct3D textures and sampler states behind the engine's texture ids and binds them to
 * shader stages. An upload creates or reuses the texture in an id's record and fills its levels;
 * binding looks the record up, finds a sampler for its settings and calls the API only where the
 * remembered binding differs. That memory compares addresses, so deleting a texture also marks the
 * slots that held its view. Owned records release their objects on deletion, while borrowed ones
 * are only dropped and their objects left to whoever registered them.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Textures.h"
#include <cstdio>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
// How a texture format is uploaded: the DXGI format (linear and sRGB), bytes per pixel (or per
// 4x4 block) and whether its pixels are converted to RGBA bytes first.
struct UploadFormat
{
    int format;
    DXGI_FORMAT linear, srgb;
    int bytes;
    bool block, toRGBA;
};
// Float and alpha-only formats have no sRGB counterpart, so both columns hold the same format and
// the colour space has no effect. DXGI has no 24-bit RGB format, nor an 8-bit one with alpha in
// the first byte, so those rows are marked for conversion.
const UploadFormat kUploadFormats[] = {
    {kTexFormatAlpha8, DXGI_FORMAT_A8_UNORM, DXGI_FORMAT_A8_UNORM, 1, false, false},
    {kTexFormatRGB24, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 3, false, true},
    {kTexFormatRGBA32, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, false, false},
    {kTexFormatARGB32, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 4, false, true},
    {kTexFormatARGBFloat, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT, 16, false, false},
    {kTexFormatBGR24, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB, 3, false, true},
    {kTexFormatDXT1, DXGI_FORMAT_BC1_UNORM, DXGI_FORMAT_BC1_UNORM_SRGB, 8, true, false},
    {kTexFormatDXT3, DXGI_FORMAT_BC2_UNORM, DXGI_FORMAT_BC2_UNORM_SRGB, 16, true, false},
    {kTexFormatDXT5, DXGI_FORMAT_BC3_UNORM, DXGI_FORMAT_BC3_UNORM_SRGB, 16, true, false},
    {kTexFormatBGRA32, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB, 4, false, false},
    {kTexFormatRHalf, DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16_FLOAT, 2, false, false},
    {kTexFormatRGHalf, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT, 4, false, false},
    {kTexFormatRGBAHalf, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT, 8, false, false},
    {kTexFormatRFloat, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_FLOAT, 4, false, false},
    {kTexFormatRGFloat, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_FLOAT, 8, false, false},
    {kTexFormatRGBAFloat, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT, 16, false, false},
};

// Null means the format cannot be uploaded. The result points into the constant table, so a caller
// that needs a change works on a copy.
const UploadFormat* FindUploadFormat(int format)
{
    for (const UploadFormat& entry : kUploadFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// Bytes of one mip level of the source.
size_t LevelBytes(const UploadFormat& format, int width, int height)
{
    // Partial blocks count as whole ones: a 10x6 DXT1 level is 3 x 2 blocks of 8 bytes, 48 in all,
    // and a 1x1 level still takes 8.
    if (format.block)
        return size_t((width + 3) / 4) * size_t((height + 3) / 4) * size_t(format.bytes);
    // This is the size before conversion: a 10x6 RGB24 level counts 180 bytes although 240 are
    // uploaded.
    return size_t(width) * size_t(height) * size_t(format.bytes);
}

// Source pixels as RGBA bytes (alpha-only sources read as black with their alpha; float sources
// are never converted).
void ConvertToRGBA8(int format, const uint8_t* source, size_t pixels, uint8_t* out)
{
    // The caller provides room for pixels * 4 bytes at out, while the source steps by its own
    // pixel size.
    for (size_t i = 0; i < pixels; ++i, out += 4)
    {
        switch (format)
        {
            case kTexFormatRGB24:
                memcpy(out, source + i * 3, 3);
                out[3] = 255;
                break;
            case kTexFormatBGR24:
                // Red and blue swap places: bytes 10 20 30 become 30 20 10 255.
                out[0] = source[i * 3 + 2];
                out[1] = source[i * 3 + 1];
                out[2] = source[i * 3];
                out[3] = 255;
                break;
            case kTexFormatARGB32:
                // Alpha moves from first to last: bytes 80 10 20 30 become 10 20 30 80.
                memcpy(out, source + i * 4 + 1, 3);
                out[3] = source[i * 4];
                break;
            case kTexFormatAlpha8:
                out[0] = out[1] = out[2] = 0;
                out[3] = source[i];
                break;
            default: memcpy(out, source + i * 4, 4); break;
        }
    }
}

D3D11_TEXTURE_ADDRESS_MODE AddressOf(uint8_t wrap)
{
    return wrap == 1 ? D3D11_TEXTURE_ADDRESS_CLAMP : D3D11_TEXTURE_ADDRESS_WRAP;
}
}

// The order has no meaning beyond being a consistent one for the map. The whole key takes part
// byte by byte, so a field added to it needs defined bytes throughout, or equal settings would get
// separate samplers.
bool TexturesD3D11::KeyOrder::operator()(const SamplerKeyD3D11& a, const SamplerKeyD3D11& b) const
{
    return memcmp(&a, &b, sizeof(SamplerKeyD3D11)) < 0;
}

// The result points at the map's own record, so changes through it are kept, and it is invalid
// once the id is deleted.
TextureD3D11* TexturesD3D11::Find(TextureID id) const
{
    auto found = m_Textures.find(id);
    return found != m_Textures.end() ? const_cast<TextureD3D11*>(&found->second) : nullptr;
}

// Refills the existing texture when size, format and level count are unchanged and otherwise
// replaces it. The sampler settings in the record survive both.
void TexturesD3D11::Upload2D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int format,
                             int mipCount, int colorSpace)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || width <= 0 || height <= 0 || data == nullptr)
        return;
    const UploadFormat* upload = FindUploadFormat(format);
    // Alpha-only textures below feature level 10.0 are stored as RGBA bytes.
    UploadFormat alphaAsRGBA;
    if (upload != nullptr && format == kTexFormatAlpha8 && GetD3D11Runtime().featureLevelIndex < 3)
    {
        // A local copy, because the shared table has to keep its direct format. bytes stays 1,
        // since it measures the source and not the converted pixels.
        alphaAsRGBA = *upload;
        alphaAsRGBA.linear = alphaAsRGBA.srgb = DXGI_FORMAT_R8G8B8A8_UNORM;
        alphaAsRGBA.toRGBA = true;
        upload = &alphaAsRGBA;
    }
    if (upload == nullptr)
    {
        printf_console("d3d11: failed to upload texture id=%i: format %i is not taken by this device\n", int(id),
                       format);
        return;
    }
    mipCount = mipCount < 1 ? 1 : mipCount;
    // Levels the data does not hold are not created.
    size_t total = 0;
    int levels = 0;
    // For 8x4 RGBA32 with 4 levels asked for, the levels take 128, 32, 8 and 4 bytes. Given 165
    // bytes, the first two fit (160), the third would need 168, and the texture gets 2 levels.
    for (int w = width, h = height; levels<mipCount; ++levels, w = w> 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
    {
        const size_t bytes = LevelBytes(*upload, w, h);
        // A negative size counts as zero; cast to size_t as it is, it would become huge and let
        // the levels through.
        if (total + bytes > size_t(dataSize < 0 ? 0 : dataSize))
            break;
        total += bytes;
    }
    if (levels == 0)
    {
        printf_console("d3d11: failed to upload texture id=%i: %i bytes do not hold a %ix%i level\n", int(id), dataSize,
                       width, height);
        return;
    }
    const DXGI_FORMAT dxgiFormat = (colorSpace == 1 || colorSpace == 2) ? upload->srgb : upload->linear;
    // This makes an empty record for a new id, which is why a failed texture creation below erases
    // it again.
    TextureD3D11& record = m_Textures[id];
    D3D11_TEXTURE2D_DESC existing = {};
    if (record.texture != nullptr)
        static_cast<ID3D11Texture2D*>(record.texture)->GetDesc(&existing);
    // Size, format and level count are fixed when a texture is created, so a change in one of them
    // needs a new object.
    if (record.texture == nullptr || int(existing.Width) != width || int(existing.Height) != height ||
        existing.Format != dxgiFormat || int(existing.MipLevels) != levels)
    {
        if (record.view != nullptr)
            record.view->Release();
        if (record.texture != nullptr)
            record.texture->Release();
        record.view = nullptr;
        record.texture = nullptr;
        D3D11_TEXTURE2D_DESC desc = {};
        desc.Width = UINT(width);
        desc.Height = UINT(height);
        desc.MipLevels = UINT(levels);
        desc.ArraySize = 1;
        desc.Format = dxgiFormat;
        desc.SampleDesc = {1, 0};
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE;
        ID3D11Texture2D* texture = nullptr;
        HRESULT hr = device->CreateTexture2D(&desc, nullptr, &texture);
        if (FAILED(hr))
        {
            printf_console("d3d11: failed to create 2D texture id=%i s=%ix%i mips=%i d3dfmt=%i [%x]\n", int(id), width,
                           height, levels, int(dxgiFormat), unsigned(hr));
            m_Textures.erase(id);
            return;
        }
        char name[64];
        snprintf(name, sizeof(name), "Texture2D-%d-%dx%d", int(id), width, height);
        SetDebugNameD3D11(texture, name);
        // A null description gives a view of all levels in the texture's own format.
        hr = device->CreateShaderResourceView(texture, nullptr, &record.view);
        if (FAILED(hr))
        {
            printf_console("d3d11: failed to create 2D texture view id=%i [%x]\n", int(id), unsigned(hr));
            // The texture is kept without a view, and Bind then puts a null view in the slot for
            // this id.
            record.view = nullptr;
        }
        record.texture = texture;
        TextureIdMap::Update(id, texture);
    }
    // One buffer serves all levels: UpdateSubresource has taken its copy of the data when it
    // returns, so the next level can overwrite it.
    std::vector<uint8_t> converted;
    const uint8_t* level = data;
    for (int mip = 0, w = width, h = height; mip<levels; ++mip, w = w> 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
    {
        const size_t bytes = LevelBytes(*upload, w, h);
        const uint8_t* pixels = level;
        // The pitch is the distance between rows, and a row of a block format is a row of blocks:
        // 10 pixels of DXT1 give 3 * 8 = 24 bytes.
        UINT pitch = upload->block ? UINT((w + 3) / 4 * upload->bytes) : UINT(w * upload->bytes);
        if (upload->toRGBA)
        {
            converted.resize(size_t(w) * size_t(h) * 4);
            ConvertToRGBA8(format, level, size_t(w) * size_t(h), converted.data());
            pixels = converted.data();
            pitch = UINT(w * 4);
        }
        GetD3D11Context()->UpdateSubresource(record.texture, UINT(mip), nullptr, pixels, pitch, 0);
        // Advances by the source size, not the converted one, as the next level follows directly
        // in the caller's data.
        level += bytes;
    }
}

// Only stores the settings; the next Bind that names a sampler unit turns them into a sampler
// state. An id without a record is ignored, so settings sent before the first upload have no
// effect.
void TexturesD3D11::SetParams(TextureID id, int filter, int wrap, int anisotropy, float bias)
{
    TextureD3D11* record = Find(id);
    if (record == nullptr)
        return;
    // GetSampler indexes an array of three with the filter, so it has to stay within 0 to 2: a
    // filter of 5 becomes 2. Anisotropy is held to the API's limit of 16.
    record->sampler.filter = uint8_t(filter < 0 ? 0 : (filter > 2 ? 2 : filter));
    record->sampler.wrap = uint8_t(wrap == 1 ? 1 : 0);
    record->sampler.anisotropy = uint8_t(anisotropy < 0 ? 0 : (anisotropy > 16 ? 16 : anisotropy));
    record->sampler.bias = bias;
}

// Textures with equal settings share one sampler state, made on first use and kept until Clear.
ID3D11SamplerState* TexturesD3D11::GetSampler(const SamplerKeyD3D11& key)
{
    auto found = m_Samplers.find(key);
    if (found != m_Samplers.end())
        return found->second;
    D3D11_SAMPLER_DESC desc = {};
    const D3D11_FILTER filters[] = {D3D11_FILTER_MIN_MAG_MIP_POINT, D3D11_FILTER_MIN_MAG_LINEAR_MIP_POINT,
                                    D3D11_FILTER_MIN_MAG_MIP_LINEAR};
    // Anisotropy above 1 replaces both linear filters but leaves point filtering alone, so
    // textures meant to show hard texels keep them.
    desc.Filter = key.anisotropy > 1 && key.filter != 0 ? D3D11_FILTER_ANISOTROPIC : filters[key.filter];
    desc.AddressU = desc.AddressV = desc.AddressW = AddressOf(key.wrap);
    desc.MipLODBias = key.bias;
    desc.MaxAnisotropy = key.anisotropy > 1 ? key.anisotropy : 1;
    desc.ComparisonFunc = D3D11_COMPARISON_NEVER;
    // Left at zero, this limit would keep sampling on the largest mip level.
    desc.MaxLOD = D3D11_FLOAT32_MAX;
    ID3D11SamplerState* sampler = nullptr;
    const HRESULT hr = GetD3D11Device()->CreateSamplerState(&desc, &sampler);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create sampler state", uint32_t(hr));
        sampler = nullptr;
    }
    char name[48];
    snprintf(name, sizeof(name), "SamplerState-%d-%d-%d", int(key.filter), int(key.wrap), int(key.anisotropy));
    SetDebugNameD3D11(sampler, name);
    // A failed creation is stored as null too, so the same settings are not tried and reported
    // again on later binds.
    m_Samplers[key] = sampler;
    return sampler;
}

// An id without a record binds a null view, which empties the slot instead of leaving the previous
// texture in it.
void TexturesD3D11::Bind(ID3D11DeviceContext& context, int stage, int unit, int samplerUnit, TextureID id)
{
    if (stage < 0 || stage >= kStages || unit < 0 || unit >= kUnits)
        return;
    const TextureD3D11* record = Find(id);
    ID3D11ShaderResourceView* view = record != nullptr ? record->view : nullptr;
    if (m_BoundViews[stage][unit] != view)
    {
        switch (stage)
        {
            case kShaderStageVertex: context.VSSetShaderResources(UINT(unit), 1, &view); break;
            case kShaderStageFragment: context.PSSetShaderResources(UINT(unit), 1, &view); break;
            case kShaderStageGeometry: context.GSSetShaderResources(UINT(unit), 1, &view); break;
            case kShaderStageHull: context.HSSetShaderResources(UINT(unit), 1, &view); break;
            case kShaderStageDomain: context.DSSetShaderResources(UINT(unit), 1, &view); break;
            default: return;
        }
        // Recorded only after the API call: a stage without a case has returned above, and the
        // memory must not claim a binding that was not made.
        m_BoundViews[stage][unit] = view;
        ++m_ViewBinds;
    }
    // A negative samplerUnit asks for the view alone. An unknown texture has no settings to apply,
    // so the slot's sampler stays.
    if (samplerUnit < 0 || samplerUnit >= kUnits || record == nullptr)
        return;
    ID3D11SamplerState* sampler = GetSampler(record->sampler);
    if (m_BoundSamplers[stage][samplerUnit] != sampler)
    {
        switch (stage)
        {
            case kShaderStageVertex: context.VSSetSamplers(UINT(samplerUnit), 1, &sampler); break;
            case kShaderStageFragment: context.PSSetSamplers(UINT(samplerUnit), 1, &sampler); break;
            case kShaderStageGeometry: context.GSSetSamplers(UINT(samplerUnit), 1, &sampler); break;
            case kShaderStageHull: context.HSSetSamplers(UINT(samplerUnit), 1, &sampler); break;
            case kShaderStageDomain: context.DSSetSamplers(UINT(samplerUnit), 1, &sampler); break;
            default: return;
        }
        m_BoundSamplers[stage][samplerUnit] = sampler;
    }
}

// Makes the class distrust what it remembers without touching the context. It is needed after the
// context's bindings were changed by other means, or Bind would skip calls that are due.
void TexturesD3D11::InvalidateBindings()
{
    // All bits set: a pointer no view or sampler has, so that the next bind reaches the API.
    memset(static_cast<void*>(m_BoundViews), 0xFF, sizeof(m_BoundViews));
    memset(static_cast<void*>(m_BoundSamplers), 0xFF, sizeof(m_BoundSamplers));
}

void TexturesD3D11::Delete(TextureID id)
{
    auto found = m_Textures.find(id);
    if (found == m_Textures.end())
        return;
    // The record does not own these objects, so the releases below must not reach them.
    if (m_Borrowed.count(id) != 0)
    {
        Forget(id);
        return;
    }
    // A deleted view must not stay bound under its address.
    for (auto& stage : m_BoundViews)
        for (ID3D11ShaderResourceView*& view : stage)
            if (view == found->second.view)
                view = reinterpret_cast<ID3D11ShaderResourceView*>(~uintptr_t(0));
    // The slots are marked before this release because a later view can be allocated at the same
    // address; Bind would then take it for the old one and skip the call.
    if (found->second.view != nullptr)
        found->second.view->Release();
    if (found->second.texture != nullptr)
        found->second.texture->Release();
    m_Textures.erase(found);
    TextureIdMap::Remove(id);
}

// Takes no reference on the texture or view, so the caller has to keep both alive until Forget or
// Delete has dropped the id.
void TexturesD3D11::RegisterBorrowed(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* view)
{
    // Whatever the id held before goes first: owned objects are released, borrowed ones forgotten.
    Delete(id);
    TextureD3D11& record = m_Textures[id];
    record.texture = texture;
    record.view = view;
    // Borrowed textures start out clamped and with linear filtering inside a mip level but none
    // between levels; SetParams can change this later.
    record.sampler.wrap = 1;
    record.sampler.filter = 1;
    m_Borrowed.insert(id);
    TextureIdMap::Update(id, texture);
}

// Does nothing for an owned texture, whose objects would be lost without a release if its record
// were simply erased.
void TexturesD3D11::Forget(TextureID id)
{
    if (m_Borrowed.erase(id) == 0)
        return;
    auto found = m_Textures.find(id);
    for (auto& stage : m_BoundViews)
        for (ID3D11ShaderResourceView*& view : stage)
            if (view == found->second.view)
                view = reinterpret_cast<ID3D11ShaderResourceView*>(~uintptr_t(0));
    m_Textures.erase(found);
    TextureIdMap::Remove(id);
}

void TexturesD3D11::Clear()
{
    // Delete removes the record for owned and borrowed ids alike, so the loop ends. It takes the
    // id by value, which matters because the key passed here is destroyed by the erase.
    while (!m_Textures.empty())
        Delete(m_Textures.begin()->first);
    m_Borrowed.clear();
    for (auto& entry : m_Samplers)
        if (entry.second != nullptr)
            entry.second->Release();
    m_Samplers.clear();
    // Delete marks only views, so the remembered sampler pointers, now released, have to be wiped
    // here as well.
    InvalidateBindings();
}
