#pragma once
// The Direct3D 11 render surface records: the device-independent fields plus the API objects
// behind them. A colour surface keeps two render-target views: the one in its own encoding and
// the secondary one in the other (linear or sRGB), so that sRGB writing can be switched per draw.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

struct RenderColorSurfaceD3D11 : RenderSurfaceBase
{
    ID3D11Resource* texture = nullptr;
    ID3D11ShaderResourceView* shaderView = nullptr;
    ID3D11RenderTargetView* targetView = nullptr;          // list key 0
    ID3D11RenderTargetView* secondaryTargetView = nullptr; // list key 8
    int format = 0;                                        // RenderTextureFormat
    bool sRGB = false;
    TextureDimension dimension = kTexDim2D;

    // The view that writes with the given encoding.
    ID3D11RenderTargetView* GetTargetView(bool sRGBWrite) const
    {
        return (sRGBWrite == sRGB || secondaryTargetView == nullptr) ? targetView : secondaryTargetView;
    }
    // Releases the views and the texture; the record's fields stay.
    void ReleaseApiObjects();
};

struct RenderDepthSurfaceD3D11 : RenderSurfaceBase
{
    ID3D11Texture2D* texture = nullptr;
    ID3D11DepthStencilView* depthView = nullptr;
    ID3D11ShaderResourceView* shaderView = nullptr;
    int depthFormat = 2; // 0 none, 1 16-bit, 2 24-bit with 8-bit stencil
    TextureDimension dimension = kTexDim2D;

    void ReleaseApiObjects();
};

// Creates the depth texture, its depth-stencil view and (from feature level 10.0, where depth
// can be sampled) its shader-resource view for the record's size, samples and format; false
// (after printing why) when the texture or the view cannot be made.
bool CreateDepthSurfaceD3D11(RenderDepthSurfaceD3D11& surface, const char* name);
