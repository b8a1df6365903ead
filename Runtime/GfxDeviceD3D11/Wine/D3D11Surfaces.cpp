/*
 * Creates depth surfaces and releases the API objects of colour and depth surfaces. Creation makes
 * a texture, then a depth view, then, from feature level 10.0 up, a view for shaders to sample. A
 * failure of the texture or depth view leaves the surface without objects, while a missing shader
 * view is tolerated. Size, sample count and depth format must be set in the surface before the
 * call.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Surfaces.h"
#include <cstdio>
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
template<typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Texture, depth view and shader view formats of a depth format.
struct DepthFormats
{
    DXGI_FORMAT texture, depthView, shaderView;
};
DepthFormats GetDepthFormats(int depthFormat)
{
    // Format 1 is 16-bit depth; all others get 24-bit depth with 8-bit stencil. The texture is
    // typeless because the depth view and the shader view read the same memory through different
    // formats.
    if (depthFormat == 1)
        return {DXGI_FORMAT_R16_TYPELESS, DXGI_FORMAT_D16_UNORM, DXGI_FORMAT_R16_UNORM};
    return {DXGI_FORMAT_R24G8_TYPELESS, DXGI_FORMAT_D24_UNORM_S8_UINT, DXGI_FORMAT_R24_UNORM_X8_TYPELESS};
}
}

void RenderColorSurfaceD3D11::ReleaseApiObjects()
{
    // Each view holds its own reference to the texture, so the memory is freed only after the
    // views are gone too. Null members are skipped, so a partly built surface can be passed.
    ReleaseAndClear(secondaryTargetView);
    ReleaseAndClear(targetView);
    ReleaseAndClear(shaderView);
    ReleaseAndClear(texture);
}

void RenderDepthSurfaceD3D11::ReleaseApiObjects()
{
    ReleaseAndClear(shaderView);
    ReleaseAndClear(depthView);
    ReleaseAndClear(texture);
}

bool CreateDepthSurfaceD3D11(RenderDepthSurfaceD3D11& surface, const char* name)
{
    ID3D11Device* device = GetD3D11Device();
    if (device == nullptr || surface.depthFormat == 0)
        return false;
    // Index 3 is level 10.0. Below it the texture gets the plain depth format and no shader
    // binding, and shaderView stays null.
    const bool sampled = GetD3D11Runtime().featureLevelIndex >= 3;
    const DepthFormats formats = GetDepthFormats(surface.depthFormat);
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(surface.width);
    desc.Height = UINT(surface.height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = sampled ? formats.texture : formats.depthView;
    // A count of 0 or less becomes 1, since the API rejects a texture with zero samples.
    desc.SampleDesc.Count = UINT(surface.samples < 1 ? 1 : surface.samples);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL | (sampled ? D3D11_BIND_SHADER_RESOURCE : 0);
    HRESULT hr = device->CreateTexture2D(&desc, nullptr, &surface.texture);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create depth surface texture", uint32_t(hr));
        surface.texture = nullptr;
        // No view exists yet, so nothing needs releasing.
        return false;
    }
    char text[96];
    // A 1024 by 512 surface named "Shadow" gives "Shadow-Texture-1024x512"; names too long for the
    // buffer are cut.
    snprintf(text, sizeof(text), "%s-Texture-%dx%d", name, surface.width, surface.height);
    SetDebugNameD3D11(surface.texture, text);
    const bool multisampled = desc.SampleDesc.Count > 1;
    D3D11_DEPTH_STENCIL_VIEW_DESC depthDesc = {};
    depthDesc.Format = formats.depthView;
    // The view dimension must agree with the texture's sample count, or the API refuses the view.
    depthDesc.ViewDimension = multisampled ? D3D11_DSV_DIMENSION_TEXTURE2DMS : D3D11_DSV_DIMENSION_TEXTURE2D;
    hr = device->CreateDepthStencilView(surface.texture, &depthDesc, &surface.depthView);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create depth stencil view", uint32_t(hr));
        // Drops the texture made above, so a false result leaves no API object behind.
        surface.ReleaseApiObjects();
        return false;
    }
    snprintf(text, sizeof(text), "%s-DSV-%dx%d", name, surface.width, surface.height);
    SetDebugNameD3D11(surface.depthView, text);
    if (sampled)
    {
        D3D11_SHADER_RESOURCE_VIEW_DESC viewDesc = {};
        viewDesc.Format = formats.shaderView;
        viewDesc.ViewDimension = multisampled ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
        // The texture has one mip level. A multisampled view ignores this field.
        viewDesc.Texture2D.MipLevels = 1;
        hr = device->CreateShaderResourceView(surface.texture, &viewDesc, &surface.shaderView);
        if (FAILED(hr))
        {
            PrintD3D11Failure("create depth shader resource view", uint32_t(hr));
            // Not fatal: the surface still works as a depth target and the function returns true,
            // so code that samples it must check shaderView for null.
            surface.shaderView = nullptr;
        }
        else
        {
            snprintf(text, sizeof(text), "%s-SRV-%dx%d", name, surface.width, surface.height);
            SetDebugNameD3D11(surface.shaderView, text);
        }
    }
    return true;
}
