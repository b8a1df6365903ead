#pragma once
// The Direct3D 9 render surface record: the device-independent fields plus the API objects
// behind them.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct RenderSurfaceD3D9 : RenderSurfaceBase
{
    IDirect3DBaseTexture9* texture = nullptr; // 2D or cube; null for plain surfaces
    IDirect3DSurface9* surface = nullptr;
    int formatIndex = 0; // RenderTextureFormat of a colour surface, DepthBufferFormat of a depth one
    TextureDimension dimension = kTexDim2D;
    bool plainTarget = false; // a colour surface without a texture of its own

    // Releases the API objects; the record's fields stay.
    void ReleaseApiObjects();
};
