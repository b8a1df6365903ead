/*
 * Creates and destroys the surfaces behind render textures. A colour surface gets a texture, a
 * target view in its own colour space, a second one in the other space where the format has both,
 * and a shader view; a depth surface leaves its API objects to CreateDepthSurfaceD3D11.
 * Single-sampled surfaces are also entered in m_Textures under their TextureID, so they can be
 * sampled like other textures. Destruction undoes this in order: unbind, forget the TextureID,
 * then release the objects.
 */
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Surfaces.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"

namespace
{
// The colour surface creation flag of the texture layer asking for sRGB writes and sampling.
const uint32_t kSurfaceFlagSRGB = 4;

// RenderTextureFormat to the texture format (from feature level 10.0, typeless), the linear and
// the sRGB view format; UNKNOWN where the format has no equivalent.
struct RenderFormat
{
    // A typeless texture can be viewed through either of the other two formats. Where those two
    // are equal, the format has no separate sRGB form.
    DXGI_FORMAT texture, linear, srgb;
};
// Indexed directly by the render texture format, so unsupported formats keep a placeholder row to
// hold later rows in position. Only rows 0 and 20, the 8-bit RGBA and BGRA formats, have differing
// linear and sRGB views.
const RenderFormat kRenderFormats[] = {
    {DXGI_FORMAT_R8G8B8A8_TYPELESS, DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB},
    {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_D24_UNORM_S8_UINT},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_FLOAT, DXGI_FORMAT_R16G16B16A16_FLOAT},
    {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_D16_UNORM},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    {DXGI_FORMAT_R10G10B10A2_TYPELESS, DXGI_FORMAT_R10G10B10A2_UNORM, DXGI_FORMAT_R10G10B10A2_UNORM},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
    {DXGI_FORMAT_R16G16B16A16_TYPELESS, DXGI_FORMAT_R16G16B16A16_UNORM, DXGI_FORMAT_R16G16B16A16_UNORM},
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32G32B32A32_FLOAT},
    {DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_FLOAT, DXGI_FORMAT_R32G32_FLOAT},
    {DXGI_FORMAT_R16G16_TYPELESS, DXGI_FORMAT_R16G16_FLOAT, DXGI_FORMAT_R16G16_FLOAT},
    {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_FLOAT, DXGI_FORMAT_R32_FLOAT},
    {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_R16_FLOAT, DXGI_FORMAT_R16_FLOAT},
    {DXGI_FORMAT_R8_TYPELESS, DXGI_FORMAT_R8_UNORM, DXGI_FORMAT_R8_UNORM},
    {DXGI_FORMAT_R32G32B32A32_TYPELESS, DXGI_FORMAT_R32G32B32A32_SINT, DXGI_FORMAT_R32G32B32A32_SINT},
    {DXGI_FORMAT_R32G32_TYPELESS, DXGI_FORMAT_R32G32_SINT, DXGI_FORMAT_R32G32_SINT},
    {DXGI_FORMAT_R32_TYPELESS, DXGI_FORMAT_R32_SINT, DXGI_FORMAT_R32_SINT},
    {DXGI_FORMAT_B8G8R8A8_TYPELESS, DXGI_FORMAT_B8G8R8A8_UNORM, DXGI_FORMAT_B8G8R8A8_UNORM_SRGB},
    {DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN, DXGI_FORMAT_UNKNOWN},
};

// The format must be given explicitly because a typeless texture has none to inherit. Answers null
// on failure; `id` serves only for the debug name.
ID3D11RenderTargetView* CreateTargetView(ID3D11Resource* texture, DXGI_FORMAT format, bool multisampled, int id)
{
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    desc.Format = format;
    desc.ViewDimension = multisampled ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    ID3D11RenderTargetView* view = nullptr;
    const HRESULT hr = GetD3D11Device()->CreateRenderTargetView(texture, &desc, &view);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create render target view", uint32_t(hr));
        return nullptr;
    }
    char name[48];
    snprintf(name, sizeof(name), "RenderTexture-RTV-%d", id);
    SetDebugNameD3D11(view, name);
    return view;
}
}

// An empty handle means failure, and the half-built surface is deleted first. The unnamed int
// parameter is ignored.
RenderSurfaceHandle GfxDeviceD3D11::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int,
                                                             TextureDimension dim, int format, uint32_t flags)
{
    RenderColorSurfaceD3D11* surface = KAVRI_NEW(RenderColorSurfaceD3D11, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    // Counts below 1, such as 0, mean a single sample, as D3D11 accepts no count of 0.
    surface->samples = samples < 1 ? 1 : samples;
    surface->flags = flags;
    // DestroyRenderSurface relies on this flag to choose the concrete type to cast to and delete.
    surface->colorSurface = true;
    surface->format = format;
    surface->dimension = dim;
    // The flag alone is not enough: below feature level 10.0 the surface stays linear, which
    // matches the typed linear texture created there.
    surface->sRGB = (flags & kSurfaceFlagSRGB) != 0 && GetD3D11Runtime().featureLevelIndex >= 3;
    ID3D11Device* device = GetD3D11Device();
    const RenderFormat* formats = format >= 0 && size_t(format) < sizeof(kRenderFormats) / sizeof(kRenderFormats[0])
                                      ? &kRenderFormats[format]
                                      : nullptr;
    // The null test on `formats` has to come before the read of its `linear` field; a format
    // outside the table has no row to read.
    if (device == nullptr || width <= 0 || height <= 0 || dim != kTexDim2D || formats == nullptr ||
        formats->linear == DXGI_FORMAT_UNKNOWN)
    {
        printf_console("d3d11: failed to create render texture %ix%i: format %i, dimension %i not taken\n", width,
                       height, format, int(dim));
        KAVRI_DELETE(surface, kMemGfxDevice);
        return RenderSurfaceHandle();
    }
    const bool level10 = GetD3D11Runtime().featureLevelIndex >= 3;
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(width);
    desc.Height = UINT(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // Below 10.0 the texture takes the linear format itself, so it can be viewed in that format
    // only and no second target view is made.
    desc.Format = level10 ? formats->texture : formats->linear;
    desc.SampleDesc = {UINT(surface->samples), 0};
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* apiTexture = nullptr;
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, &apiTexture);
    if (FAILED(hr))
    {
        printf_console("d3d11: failed to create render texture %ix%i format %i [0x%08x] [%s]\n", width, height, format,
                       unsigned(hr), GetD3D11ResultName(uint32_t(hr)));
        KAVRI_DELETE(surface, kMemGfxDevice);
        return RenderSurfaceHandle();
    }
    char name[48];
    snprintf(name, sizeof(name), "RenderTexture-%d-%dx%d", int(texture), width, height);
    SetDebugNameD3D11(apiTexture, name);
    surface->texture = apiTexture;
    const bool multisampled = surface->samples > 1;
    // For format 0 with sRGB on, `own` is R8G8B8A8_UNORM_SRGB and `other` is R8G8B8A8_UNORM. For
    // format 2 both are the same half-float format, so the secondary view is skipped.
    const DXGI_FORMAT own = surface->sRGB ? formats->srgb : formats->linear;
    const DXGI_FORMAT other = surface->sRGB ? formats->linear : formats->srgb;
    surface->targetView = CreateTargetView(apiTexture, own, multisampled, int(texture));
    if (level10 && other != own)
        surface->secondaryTargetView = CreateTargetView(apiTexture, other, multisampled, int(texture));
    D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
    viewDesc.Format = own;
    viewDesc.ViewDimension = multisampled ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
    // Has no effect on a multi-sampled view, whose part of the union has no settings.
    viewDesc.Texture2D.MipLevels = 1;
    hr = device->CreateShaderResourceView(apiTexture, &viewDesc, &surface->shaderView);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create render texture shader resource view", uint32_t(hr));
        // Not fatal: the surface is still returned and can be rendered to, but has no view for
        // sampling.
        surface->shaderView = nullptr;
    }
    // A single-sampled colour surface is sampled under its TextureID.
    if (texture != 0 && !multisampled)
        m_Textures.RegisterBorrowed(texture, apiTexture, surface->shaderView);
    return RenderSurfaceHandle(surface);
}

// Depth format 0 still gives a valid handle, to a surface without API objects. If creation fails
// for a real format, the surface is deleted and the handle is empty.
RenderSurfaceHandle GfxDeviceD3D11::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dim, int depthFormat, uint32_t flags)
{
    RenderDepthSurfaceD3D11* surface = KAVRI_NEW(RenderDepthSurfaceD3D11, kMemGfxDevice)();
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples < 1 ? 1 : samples;
    surface->flags = flags;
    surface->depthFormat = depthFormat;
    surface->dimension = dim;
    // Without a depth format the surface stands for "no depth buffer".
    if (depthFormat != 0 && !CreateDepthSurfaceD3D11(*surface, "RenderTexture-Depth"))
    {
        KAVRI_DELETE(surface, kMemGfxDevice);
        return RenderSurfaceHandle();
    }
    // Registered only if there is a shader view to sample through and the surface is
    // single-sampled.
    if (texture != 0 && surface->shaderView != nullptr && surface->samples == 1)
        m_Textures.RegisterBorrowed(texture, surface->texture, surface->shaderView);
    return RenderSurfaceHandle(surface);
}

void GfxDeviceD3D11::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    // Cleared first, so the caller's handle is empty on every path, including the early return for
    // back buffers, which are not deleted here.
    handle.Reset();
    if (surface == nullptr || surface->backBuffer)
        return;
    // A surface still bound must not stay in the bound slots.
    bool wasBound = m_ActiveDepth == surface;
    // Taken by reference so that the slot itself is cleared. The loop runs to the end because
    // nothing here rules out the surface sitting in several slots.
    for (RenderSurfaceBase*& bound : m_ActiveColor)
        if (bound == surface)
        {
            bound = nullptr;
            wasBound = true;
        }
    if (m_ActiveDepth == surface)
        m_ActiveDepth = nullptr;
    // Comes after the slots are cleared and before the views are released, so the device moves to
    // the back buffer while the old objects still exist.
    if (wasBound)
        SetBackBufferAsRenderTarget();
    // The texture table holds the surface's own pointers, so the entry has to go before
    // ReleaseApiObjects runs.
    if (surface->textureID != 0)
        m_Textures.Forget(surface->textureID);
    if (surface->colorSurface)
    {
        // The object is deleted through its concrete type, the one it was allocated as, after its
        // API objects are released.
        auto* color = static_cast<RenderColorSurfaceD3D11*>(surface);
        color->ReleaseApiObjects();
        KAVRI_DELETE(color, kMemGfxDevice);
    }
    else
    {
        auto* depth = static_cast<RenderDepthSurfaceD3D11*>(surface);
        depth->ReleaseApiObjects();
        KAVRI_DELETE(depth, kMemGfxDevice);
    }
}
