/*
 * Passes texture uploads, registrations and parameters on to the D3D9 texture functions, and binds
 * textures to pixel and vertex samplers. m_PixelSamplers and m_VertexSamplers record the texture
 * and mip bias last sent to each sampler, and SetTexture skips whatever already matches. Calls
 * that change what a texture ID stands for, or its parameters, must therefore clear the matching
 * entries, or the next SetTexture would take the old binding for the current one.
 */
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Textures.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

namespace
{
IDirect3DDevice9* ApiDevice() { return GetD3D9Runtime().device; }

// With the bias below, marks a sampler whose API state is not known. InvalidateState writes the
// same two values as literals, so they have to change together.
const TextureID kUnknownSamplerTexture = TextureID(-1);
const float kUnknownSamplerBias = 1000000.0f;
}

void GfxDeviceD3D9::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int dataSize,
                                    int width, int height, int format, int mipCount, uint32_t, int usageMode,
                                    int colorSpace)
{
    // Checked before the device, so a wrong dimension is reported even when there is none.
    if (dim != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    if (ApiDevice() != nullptr)
        UploadD3D9Texture2D(*ApiDevice(), texture, data, dataSize, width, height, format, mipCount, usageMode,
                            colorSpace);
}

void GfxDeviceD3D9::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                           int y, int width, int height, int format, int)
{
    if (ApiDevice() != nullptr)
        UploadD3D9TextureSubData2D(*ApiDevice(), texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceD3D9::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      int format, int mipCount, uint32_t, int)
{
    if (ApiDevice() != nullptr)
        UploadD3D9TextureCube(*ApiDevice(), texture, data, dataSize, faceDataSize, size, format, mipCount);
}

void GfxDeviceD3D9::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                    int depth, int format, int mipCount, uint32_t)
{
    if (ApiDevice() != nullptr)
        UploadD3D9Texture3D(*ApiDevice(), texture, data, dataSize, width, height, depth, format, mipCount);
}

// Clears the record only; the API keeps its binding until the next SetTexture. Both arrays are
// searched to the end because one texture may sit in several samplers.
void GfxDeviceD3D9::ForgetSamplers(TextureID texture)
{
    for (SamplerEntry& entry : m_PixelSamplers)
        if (entry.texture == texture)
            entry = {kUnknownSamplerTexture, kUnknownSamplerBias};
    for (SamplerEntry& entry : m_VertexSamplers)
        if (entry.texture == texture)
            entry = {kUnknownSamplerTexture, kUnknownSamplerBias};
}

void GfxDeviceD3D9::DeleteTexture(TextureID texture)
{
    DeleteD3D9Texture(texture);
    // If the ID is used again for a new texture, a leftover entry would make that one look already
    // bound.
    ForgetSamplers(texture);
}

void GfxDeviceD3D9::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    IDirect3DBaseTexture9* apiTexture = static_cast<IDirect3DBaseTexture9*>(nativeTexture);
    // A known ID keeps its record and only gets the new API pointer; an unknown one is registered
    // afresh.
    if (D3D9TextureRecord* record = FindD3D9Texture(texture))
        record->texture = apiTexture;
    else
        RegisterD3D9Texture(texture, apiTexture);
    // The ID is unchanged but the API texture behind it may not be, which the comparison by ID in
    // SetTexture cannot see.
    ForgetSamplers(texture);
}

void GfxDeviceD3D9::UnregisterNativeTexture(TextureID texture)
{
    UnregisterD3D9Texture(texture);
    ForgetSamplers(texture);
}

void* GfxDeviceD3D9::GetNativeTexturePointer(TextureID texture)
{
    const D3D9TextureRecord* record = FindD3D9Texture(texture);
    // An ID without a record gives null.
    return record != nullptr ? record->texture : nullptr;
}

void GfxDeviceD3D9::SetTexture(int shaderStage, int unit, int, TextureID texture, TextureDimension, float bias)
{
    IDirect3DDevice9* dev = ApiDevice();
    if (dev == nullptr || unit < 0)
        return;
    // Stays null for any other shader stage and for a unit past the end of its array; such a call
    // is dropped.
    SamplerEntry* entry = nullptr;
    DWORD sampler = 0;
    if (shaderStage == kShaderStageFragment && unit < kPixelSamplers)
    {
        entry = &m_PixelSamplers[unit];
        sampler = DWORD(unit);
    }
    else if (shaderStage == kShaderStageVertex && unit < kVertexSamplers)
    {
        entry = &m_VertexSamplers[unit];
        // The API numbers vertex samplers from D3DVERTEXTEXTURESAMPLER0, while the array counts
        // from 0: unit 1 is entry 1 here and D3DVERTEXTEXTURESAMPLER0 + 1 there.
        sampler = D3DVERTEXTEXTURESAMPLER0 + DWORD(unit);
    }
    if (entry == nullptr)
        return;
    // The texture is recorded only once the bind succeeds, so a failed bind is tried again by the
    // next call.
    if (entry->texture != texture && BindD3D9Texture(*dev, sampler, texture))
        entry->texture = texture;
    // NaN is unequal to everything, itself included, so without the finite test it would be sent
    // on every call. A forgotten entry holds 1000000, so even a bias of 0 is sent again after
    // ForgetSamplers.
    if (std::isfinite(bias) && bias != entry->bias && shaderStage == kShaderStageFragment &&
        GetGraphicsCaps().hasMipLevelBias)
    {
        // The API takes a DWORD but reads it as a float, so the bits go over unconverted: 1.0f is
        // passed as 0x3F800000, not as 1.
        dev->SetSamplerState(sampler, D3DSAMP_MIPMAPLODBIAS, *reinterpret_cast<const DWORD*>(&bias));
        entry->bias = bias;
    }
}

void GfxDeviceD3D9::SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel,
                                     bool hasMipMap, int colorSpace)
{
    SetD3D9TextureParams(texture, dim, filter, wrap, anisoLevel, hasMipMap, colorSpace);
    // Without this, SetTexture would find the ID unchanged and not call BindD3D9Texture again
    // after the parameters changed.
    ForgetSamplers(texture);
}

// Goes further than ForgetSamplers: the API lets go of the texture too. Without a device the
// record is still cleared.
void GfxDeviceD3D9::UnbindTextureEverywhere(TextureID texture)
{
    IDirect3DDevice9* dev = ApiDevice();
    for (int i = 0; i < kPixelSamplers; ++i)
        if (m_PixelSamplers[i].texture == texture)
        {
            if (dev != nullptr)
                dev->SetTexture(DWORD(i), nullptr);
            // Marked unknown rather than empty, so whatever is set next is sent, its bias
            // included.
            m_PixelSamplers[i] = {kUnknownSamplerTexture, kUnknownSamplerBias};
        }
    for (int i = 0; i < kVertexSamplers; ++i)
        if (m_VertexSamplers[i].texture == texture)
        {
            if (dev != nullptr)
                dev->SetTexture(D3DVERTEXTEXTURESAMPLER0 + DWORD(i), nullptr);
            m_VertexSamplers[i] = {kUnknownSamplerTexture, kUnknownSamplerBias};
        }
}
