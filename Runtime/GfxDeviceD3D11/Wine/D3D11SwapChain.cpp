/*
 * Makes, resizes and tears down the main window's swap chain together with the colour, depth and
 * resolve surfaces that depend on it, all held in one process-wide state record. Setup drops the
 * old surfaces, settles sizes, samples and format in the state, creates or resizes the swap chain,
 * and last builds the surfaces from what the state holds. A window resize takes the shorter path
 * of release, buffer resize and rebuild. In both, the surfaces have to go before the buffers are
 * resized, because DXGI refuses to resize while references to them remain.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11SwapChain.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/GfxDevice/ActiveColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11CapsTable.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Leaves the pointer null, so a second call does nothing and later null tests see that the object
// is gone.
template<typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Records the shape only and makes no API object. The creation functions read size and samples
// from the record, so this has to run before them.
void SetSurfaceShape(RenderSurfaceBase& surface, int width, int height, int samples)
{
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    surface.backBuffer = true;
}

// One render-target view of a back-buffer texture in the linear or sRGB back-buffer format.
ID3D11RenderTargetView* CreateBackBufferRTV(RenderColorSurfaceD3D11& surface, bool sRGB, const char* name)
{
    D3D11_RENDER_TARGET_VIEW_DESC desc = {};
    // Both formats belong to one typeless family, which is what lets two views with different
    // encodings share a texture.
    desc.Format = sRGB ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    // The dimension has to agree with the texture's sample count, or the view is refused.
    desc.ViewDimension = surface.samples > 1 ? D3D11_RTV_DIMENSION_TEXTURE2DMS : D3D11_RTV_DIMENSION_TEXTURE2D;
    ID3D11RenderTargetView* view = nullptr;
    const HRESULT hr = GetD3D11Device()->CreateRenderTargetView(surface.texture, &desc, &view);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create back buffer render target view", uint32_t(hr));
        return nullptr;
    }
    char text[96];
    // Here name is itself a printf format that takes the width and then the height, so a new
    // caller has to pass one with exactly two %d.
    snprintf(text, sizeof(text), name, surface.width, surface.height);
    SetDebugNameD3D11(view, text);
    return view;
}

// With sRGB true, targetView writes R8G8B8A8_UNORM_SRGB and secondaryTargetView plain
// R8G8B8A8_UNORM; with false it is the other way round. If only the second fails, it stays null
// and GetTargetView falls back to the main view.
void CreateBothTargetViews(RenderColorSurfaceD3D11& surface)
{
    surface.targetView = CreateBackBufferRTV(surface, surface.sRGB, "SwapChain-BackBuffer-RTV-%dx%d");
    surface.secondaryTargetView = CreateBackBufferRTV(surface, !surface.sRGB, "SwapChain-BackBuffer-RTVSec-%dx%d");
}

// A texture of the back-buffer format the engine renders into when it is not the swap chain's.
bool CreateOffscreenColorTexture(RenderColorSurfaceD3D11& surface, const char* name)
{
    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = UINT(surface.width);
    desc.Height = UINT(surface.height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    // Typeless storage, because a texture created with a full format could not be given views in
    // both encodings.
    desc.Format = DXGI_FORMAT_R8G8B8A8_TYPELESS;
    desc.SampleDesc.Count = UINT(surface.samples);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    ID3D11Texture2D* texture = nullptr;
    const HRESULT hr = GetD3D11Device()->CreateTexture2D(&desc, nullptr, &texture);
    if (FAILED(hr))
    {
        PrintD3D11Failure("create offscreen back buffer", uint32_t(hr));
        return false;
    }
    char text[96];
    snprintf(text, sizeof(text), "%s-%dx%d", name, surface.width, surface.height);
    SetDebugNameD3D11(texture, text);
    surface.texture = texture;
    CreateBothTargetViews(surface);
    // Success needs the main view as well as the texture. On false, the texture stays in the
    // record until ReleaseApiObjects.
    return surface.targetView != nullptr;
}
}

void SetBackBufferAsRenderTarget(GfxDevice& device)
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    GfxRenderTargetSetup setup;
    setup.colorCount = 1;
    setup.color[0] = RenderSurfaceHandle(&state.backBufferColor);
    setup.depth = RenderSurfaceHandle(&state.backBufferDepth);
    device.SetRenderTargets(setup);
}

// The record is built on the first call, so the accessors below can be called before any setup;
// the swap chain is then null.
D3D11SwapChainState& GetD3D11SwapChainState()
{
    static D3D11SwapChainState s_State;
    return s_State;
}

IDXGISwapChain* GetD3D11SwapChain() { return GetD3D11SwapChainState().swapChain; }
int GetD3D11SyncInterval() { return GetD3D11SwapChainState().syncInterval; }
RenderColorSurfaceD3D11* GetBackBufferColorSurfaceD3D11() { return &GetD3D11SwapChainState().backBufferColor; }
RenderDepthSurfaceD3D11* GetBackBufferDepthSurfaceD3D11() { return &GetD3D11SwapChainState().backBufferDepth; }
// The answer depends on state.offscreen, so that flag has to be settled before surfaces are shaped
// or created.
RenderColorSurfaceD3D11* GetSwapChainColorSurfaceD3D11()
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    return state.offscreen ? &state.swapChainColor : &state.backBufferColor;
}

// Drops the references held in the records, then unbinds the render targets, since the context
// holds references of its own on bound views. ResizeBuffers fails while either kind is left.
// Sizes, samples and encodings stay in the records for the rebuild.
void ReleaseBackBufferSurfaces()
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    state.backBufferDepth.ReleaseApiObjects();
    state.swapChainColor.ReleaseApiObjects();
    state.backBufferColor.ReleaseApiObjects();
    state.scalingResolve.ReleaseApiObjects();
    if (ID3D11DeviceContext* context = GetD3D11Context())
        context->OMSetRenderTargets(0, nullptr, nullptr);
}

// Builds the API objects from the shapes, encoding and format already in the state. The callers
// release the old objects first, as the pointers are overwritten here.
bool CreateBackBufferSurfaces(GfxDevice& device)
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    if (state.swapChain == nullptr)
        return false;
    RenderColorSurfaceD3D11& wrapped = *GetSwapChainColorSurfaceD3D11();
    wrapped.sRGB = state.backBufferColor.sRGB;
    // GetBuffer hands out a new reference, which ReleaseBackBufferSurfaces gives back through the
    // record.
    HRESULT hr = state.swapChain->GetBuffer(0, IID_ID3D11Resource, reinterpret_cast<void**>(&wrapped.texture));
    if (FAILED(hr))
    {
        PrintD3D11Failure("get swap chain back buffer", uint32_t(hr));
        wrapped.texture = nullptr;
        return false;
    }
    char text[96];
    snprintf(text, sizeof(text), "SwapChain-BackBuffer-Texture-%dx%d", wrapped.width, wrapped.height);
    SetDebugNameD3D11(static_cast<ID3D11DeviceChild*>(wrapped.texture), text);
    CreateBothTargetViews(wrapped);
    if (state.offscreen && !CreateOffscreenColorTexture(state.backBufferColor, "BackBuffer-Offscreen"))
        return false;
    // A resolve keeps the size, so a multi-sampled buffer needs a single-sampled stop of its own
    // size before it can be scaled. A 1280x720 buffer with 4 samples gets a 1280x720 texture with
    // 1; a single-sampled buffer gets none.
    if (state.scaled && state.backBufferColor.samples > 1)
    {
        RenderColorSurfaceD3D11& resolve = state.scalingResolve;
        SetSurfaceShape(resolve, state.backBufferColor.width, state.backBufferColor.height, 1);
        resolve.sRGB = state.backBufferColor.sRGB;
        CreateOffscreenColorTexture(resolve, "BackBuffer-ScalingResolve");
    }
    if (GetD3D11Runtime().featureLevelIndex >= 3)
    {
        RenderColorSurfaceD3D11& color = state.backBufferColor;
        D3D11_SHADER_RESOURCE_VIEW_DESC desc = {};
        // The offscreen texture is typeless, so the view has to name a full format. With the
        // back-buffer format, reads decode the same way as the main target view encodes.
        desc.Format = state.backBufferFormat;
        desc.ViewDimension = color.samples > 1 ? D3D11_SRV_DIMENSION_TEXTURE2DMS : D3D11_SRV_DIMENSION_TEXTURE2D;
        // A zero here would ask for a view without mip levels. The multi-sampled dimension has no
        // such field and ignores it.
        desc.Texture2D.MipLevels = 1;
        hr = GetD3D11Device()->CreateShaderResourceView(color.texture, &desc, &color.shaderView);
        if (FAILED(hr))
        {
            PrintD3D11Failure("create back buffer shader resource view", uint32_t(hr));
            color.shaderView = nullptr;
        }
        else
        {
            snprintf(text, sizeof(text), "SwapChain-BackBuffer-SRV-%dx%d", color.width, color.height);
            SetDebugNameD3D11(color.shaderView, text);
        }
    }
    RenderDepthSurfaceD3D11& depth = state.backBufferDepth;
    // Colour and depth targets bound together have to agree in sample count, so depth copies the
    // back buffer's shape, not the window's.
    SetSurfaceShape(depth, state.backBufferColor.width, state.backBufferColor.height, state.backBufferColor.samples);
    depth.depthFormat = device.GetBackBufferDepthFormat();
    CreateDepthSurfaceD3D11(depth, "BackBuffer-Depth");
    // ReleaseBackBufferSurfaces left nothing bound, so the new views are bound here before the
    // next draw.
    SetBackBufferAsRenderTarget(device);
    return true;
}

// DXGI does not allow a swap chain to be released while it is full screen, so it goes back to
// windowed first.
void ReleaseSwapChainD3D11()
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    ReleaseBackBufferSurfaces();
    if (state.swapChain != nullptr)
        state.swapChain->SetFullscreenState(FALSE, nullptr);
    ReleaseAndClear(state.swapChain1);
    ReleaseAndClear(state.swapChain);
}

namespace
{
bool s_SettingUpSwapChain = false;
}

bool IsSettingUpSwapChainD3D11() { return s_SettingUpSwapChain; }

namespace
{
bool SetupSwapChain(GfxDevice& device, void* window, int windowWidth, int windowHeight, int width, int height,
                    int refreshRate, bool fullscreen, bool stereo, int syncInterval, int antiAliasing,
                    int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outAntiAliasing);
}

// Wraps the setup body so that its early returns still clear the flag. Only the call that found
// the flag clear resets it; a nested call leaves it set for the outer one.
bool SetupSwapChainD3D11(GfxDevice& device, void* window, int windowWidth, int windowHeight, int width, int height,
                         int refreshRate, bool fullscreen, bool stereo, int syncInterval, int antiAliasing,
                         int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outAntiAliasing)
{
    const bool outer = !s_SettingUpSwapChain;
    s_SettingUpSwapChain = true;
    const bool made =
        SetupSwapChain(device, window, windowWidth, windowHeight, width, height, refreshRate, fullscreen, stereo,
                       syncInterval, antiAliasing, outColorBytes, outDisplayBytes, outDepthBytes, outAntiAliasing);
    if (outer)
        s_SettingUpSwapChain = false;
    return made;
}

namespace
{
bool SetupSwapChain(GfxDevice& device, void* window, int windowWidth, int windowHeight, int width, int height,
                    int refreshRate, bool fullscreen, bool stereo, int syncInterval, int antiAliasing,
                    int& outColorBytes, int& outDisplayBytes, int& outDepthBytes, int& outAntiAliasing)
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    ReleaseBackBufferSurfaces();
    // Set before the first return, so that the caller reads defined values even on failure.
    outColorBytes = outDisplayBytes = outDepthBytes = 4;
    outAntiAliasing = 0;
    // A minimised window can report a zero size, while textures and buffers need at least one
    // pixel each way.
    windowWidth = std::max(windowWidth, 1);
    windowHeight = std::max(windowHeight, 1);
    width = std::max(width, 1);
    height = std::max(height, 1);
    // The device is told the rendering size, not the window's, and before the checks below, so it
    // is recorded even if setup then fails.
    device.SetCurrentWindowSize(width, height);
    if (runtime.device == nullptr || runtime.factory == nullptr)
        return false;
    if (stereo)
    {
        printf_console("d3d11: failed to create a stereo swap chain (stereo is not offered)\n");
        return false;
    }

    if (antiAliasing == -1)
        antiAliasing = GetPresentAntiAliasing();
    // Clamped before the comparison with the old sample count, so that a request lowered to the
    // present count does not rebuild the swap chain.
    antiAliasing = ClampD3D11SampleCount(antiAliasing, GetGraphicsCaps().colorSampleMaskLinear);
    // For a 1920x1080 window rendered at 1280x720 with 4 samples, both flags are set: the swap
    // chain gets 1 sample at 1920x1080 and the back buffer 4 at 1280x720. With equal sizes both
    // are clear and the swap chain itself takes the 4 samples.
    const bool sameSize = windowWidth == width && windowHeight == height;
    state.scaled = !sameSize;
    state.offscreen = !sameSize;
    const int swapChainSamples = state.offscreen ? 1 : antiAliasing;
    // ResizeBuffers cannot change the sample count, so a different count means a new swap chain.
    // With the pointers null, the creation branch below runs.
    if (state.swapChain != nullptr && swapChainSamples != state.swapChainSamples)
    {
        state.swapChain->SetFullscreenState(FALSE, nullptr);
        ReleaseAndClear(state.swapChain1);
        ReleaseAndClear(state.swapChain);
    }
    state.syncInterval = syncInterval;
    state.swapChainSamples = swapChainSamples;
    // In linear colour space the sRGB format makes the hardware encode on write.
    // backBufferColor.sRGB has to say the same, since the views are chosen from it.
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    state.backBufferFormat = linear ? DXGI_FORMAT_R8G8B8A8_UNORM_SRGB : DXGI_FORMAT_R8G8B8A8_UNORM;
    state.backBufferColor.sRGB = linear;
    state.backBufferColor.colorSurface = state.swapChainColor.colorSurface = state.scalingResolve.colorSurface = true;
    if (state.offscreen)
        SetSurfaceShape(state.swapChainColor, windowWidth, windowHeight, 1);
    SetSurfaceShape(state.backBufferColor, width, height, antiAliasing);

    // The swap chain presents into the window it was given, or into the layer's own, sized to it.
    HWND target = static_cast<HWND>(window);
    if (target == nullptr)
    {
        // A window made by an earlier setup is reused at the new size. Otherwise one is made, and
        // ownsWindow is set only if that worked.
        if (runtime.window != nullptr && runtime.ownsWindow)
            ResizeD3D11DeviceWindow(runtime.window, windowWidth, windowHeight);
        else
        {
            runtime.window = CreateD3D11DeviceWindow(windowWidth, windowHeight);
            runtime.ownsWindow = runtime.window != nullptr;
        }
        target = runtime.window;
        if (target == nullptr)
            return false;
    }

    if (state.swapChain != nullptr)
    {
        DXGI_MODE_DESC mode = {};
        mode.Width = UINT(windowWidth);
        mode.Height = UINT(windowHeight);
        mode.RefreshRate = {UINT(refreshRate), 1};
        mode.Format = state.backBufferFormat;
        state.swapChain->ResizeTarget(&mode);
        state.swapChain->SetFullscreenState(fullscreen ? TRUE : FALSE, fullscreen ? runtime.fullscreenOutput : nullptr);
        if (fullscreen)
        {
            // A second resize after the switch, with the refresh rate zeroed, leaves the rate to
            // DXGI and avoids a mismatch with the display's.
            mode.RefreshRate = {0, 0};
            state.swapChain->ResizeTarget(&mode);
        }
        // The buffers follow the window: the target resize alone leaves them at their old size.
        const HRESULT hr = state.swapChain->ResizeBuffers(
            1, UINT(windowWidth), UINT(windowHeight), state.backBufferFormat, DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH);
        if (FAILED(hr))
            PrintD3D11Failure("resize swap chain buffers", uint32_t(hr));
    }
    else
    {
        // A shader view of the swap chain's buffer needs this usage, so the feature level test
        // matches the one in CreateBackBufferSurfaces.
        const UINT usage =
            DXGI_USAGE_RENDER_TARGET_OUTPUT | (runtime.featureLevelIndex >= 3 ? DXGI_USAGE_SHADER_INPUT : 0);
        HRESULT hr = E_FAIL;
        // The newer interface is tried first. If it is absent or fails, swapChain is still null
        // and the older CreateSwapChain gets its turn; only its failure ends the setup.
        if (runtime.factory2 != nullptr)
        {
            DXGI_SWAP_CHAIN_DESC1 desc = {};
            desc.Width = UINT(windowWidth);
            desc.Height = UINT(windowHeight);
            desc.Format = state.backBufferFormat;
            desc.SampleDesc = {UINT(swapChainSamples), 0};
            desc.BufferUsage = usage;
            desc.BufferCount = 1;
            desc.Scaling = DXGI_SCALING_STRETCH;
            desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
            desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
            DXGI_SWAP_CHAIN_FULLSCREEN_DESC fullscreenDesc = {};
            fullscreenDesc.RefreshRate = {UINT(refreshRate), 1};
            // Created windowed even when full screen is asked for; the switch follows once the
            // swap chain exists.
            fullscreenDesc.Windowed = TRUE;
            hr = runtime.factory2->CreateSwapChainForHwnd(runtime.device, target, &desc, &fullscreenDesc, nullptr,
                                                          &state.swapChain1);
            // QueryInterface adds a reference, so swapChain1 and swapChain are each released on
            // their own.
            if (SUCCEEDED(hr) && state.swapChain1 != nullptr)
                state.swapChain1->QueryInterface(IID_IDXGISwapChain, reinterpret_cast<void**>(&state.swapChain));
            else
                state.swapChain1 = nullptr;
        }
        if (state.swapChain == nullptr)
        {
            DXGI_SWAP_CHAIN_DESC desc = {};
            desc.BufferDesc.Width = UINT(windowWidth);
            desc.BufferDesc.Height = UINT(windowHeight);
            desc.BufferDesc.RefreshRate = {UINT(refreshRate), 1};
            desc.BufferDesc.Format = state.backBufferFormat;
            desc.SampleDesc = {UINT(swapChainSamples), 0};
            desc.BufferUsage = usage;
            desc.BufferCount = 1;
            desc.OutputWindow = target;
            desc.Windowed = TRUE;
            desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
            desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
            hr = runtime.factory->CreateSwapChain(runtime.device, &desc, &state.swapChain);
            if (FAILED(hr))
            {
                PrintD3D11Failure("create swap chain", uint32_t(hr));
                state.swapChain = nullptr;
                return false;
            }
        }
        // Stops DXGI from reacting to Alt+Enter and window changes by itself, which leaves full
        // screen to the explicit calls here.
        runtime.factory->MakeWindowAssociation(target, DXGI_MWA_NO_WINDOW_CHANGES | DXGI_MWA_NO_ALT_ENTER);
        if (fullscreen)
            state.swapChain->SetFullscreenState(TRUE, runtime.fullscreenOutput);
    }
    if (!state.offscreen)
        SetSurfaceShape(state.backBufferColor, windowWidth, windowHeight, swapChainSamples);
    // One sample is reported as 0, for no anti-aliasing; 4 samples are reported as 4.
    outAntiAliasing = antiAliasing > 1 ? antiAliasing : 0;
    return CreateBackBufferSurfaces(device);
}
}

// Keeps the format, the samples and the offscreen choice of the last setup and changes only the
// buffer size. Before a setup there is nothing to resize.
void ResizeSwapChainD3D11(GfxDevice& device, void* window, int width, int height)
{
    D3D11SwapChainState& state = GetD3D11SwapChainState();
    if (state.swapChain == nullptr)
        return;
    ReleaseBackBufferSurfaces();
    const HRESULT hr = state.swapChain->ResizeBuffers(1, UINT(width), UINT(height), state.backBufferFormat,
                                                      DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH);
    if (FAILED(hr))
        PrintD3D11Failure("resize swap chain buffers", uint32_t(hr));
    // Only the record wrapping the swap chain's buffer takes the new size. With a 1280x720
    // offscreen buffer, a resize to 1600x900 changes swapChainColor alone; without one, back
    // buffer and depth both become 1600x900.
    SetSurfaceShape(*GetSwapChainColorSurfaceD3D11(), width, height, state.swapChainSamples);
    CreateBackBufferSurfaces(device);
}
