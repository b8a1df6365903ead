#pragma once
// The swap chain of the main window and the engine's back buffer. When the rendering size equals
// the window's, the engine renders straight into the swap chain's buffer; otherwise the back
// buffer is a texture of its own ("offscreen", with the asked-for samples) that the frame's
// present copies into the single-sampled swap-chain buffer. Process-wide, like the API device.
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Surfaces.h"

class GfxDevice;

struct D3D11SwapChainState
{
    IDXGISwapChain* swapChain = nullptr;
    IDXGISwapChain1* swapChain1 = nullptr;
    int syncInterval = 0;
    DXGI_FORMAT backBufferFormat = DXGI_FORMAT_R8G8B8A8_UNORM;
    bool scaled = false;
    bool offscreen = false;
    int swapChainSamples = 1;
    RenderColorSurfaceD3D11 swapChainColor;  // wraps the swap chain's buffer when offscreen
    RenderColorSurfaceD3D11 backBufferColor; // what the engine renders into
    RenderDepthSurfaceD3D11 backBufferDepth;
    RenderColorSurfaceD3D11 scalingResolve; // single-sampled copy of a multi-sampled offscreen buffer
};
D3D11SwapChainState& GetD3D11SwapChainState();

// Sets up (or sets up again) the swap chain for the window (null: the layer's own window, made or
// resized to the window size) and the back buffer for the rendering size. Anti-aliasing -1 takes
// the quality level's value; a count the adapter lacks is lowered to one it has. The outputs are
// 4, 4, 4 and 0 (colour, display and depth bytes per pixel, reported anti-aliasing). False (after
// printing why) when the swap chain cannot be made; stereo is not offered.
// True while SetupSwapChainD3D11 runs (the device then only records the window size it reports).
bool IsSettingUpSwapChainD3D11();
bool SetupSwapChainD3D11(GfxDevice& device, void* window, int windowWidth, int windowHeight, int width, int height,
                         int refreshRate, bool fullscreen, bool stereo, int syncInterval, int antiAliasing,
                         int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outAntiAliasing);
// After a window resize: the swap chain's buffers take the new size (an offscreen back buffer
// keeps the rendering size).
void ResizeSwapChainD3D11(GfxDevice& device, void* window, int width, int height);

bool CreateBackBufferSurfaces(GfxDevice& device);
// Binds the back buffer's colour and depth surfaces as the device's targets.
void SetBackBufferAsRenderTarget(GfxDevice& device);
void ReleaseBackBufferSurfaces();
// Leaves full screen and releases the back-buffer surfaces and the swap chain.
void ReleaseSwapChainD3D11();

IDXGISwapChain* GetD3D11SwapChain();
int GetD3D11SyncInterval();
RenderColorSurfaceD3D11* GetBackBufferColorSurfaceD3D11();
RenderDepthSurfaceD3D11* GetBackBufferDepthSurfaceD3D11();
// The surface wrapping the swap chain's buffer (the back buffer itself when not offscreen).
RenderColorSurfaceD3D11* GetSwapChainColorSurfaceD3D11();
