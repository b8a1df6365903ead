/*
 * Gives displays with an index above zero their own window, swap chain, colour surface and depth
 * surface, all on the one Direct3D 9 device. ActivateDisplay builds that set, SetDisplayTarget
 * points rendering at it, PresentDisplays shows what was drawn, and DestroyDisplays takes
 * everything down. The shared state is m_Displays, indexed by display number, where a null window
 * marks a slot that is not active. A display has to be activated before it can be a target.
 */
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Surfaces.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

// Failure can leave the display half built, for example with a swap chain but no colour surface.
// Nothing is undone here: ActivateDisplay answers false by calling ReleaseDisplaySwapChain, which
// copes with any subset.
bool GfxDeviceD3D9::CreateDisplaySwapChain(Display& display)
{
    IDirect3DDevice9* dev = GetD3D9Runtime().device;
    if (dev == nullptr)
        return false;
    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = UINT(display.width);
    params.BackBufferHeight = UINT(display.height);
    params.hDeviceWindow = display.window;
    params.BackBufferCount = 1;
    params.Windowed = TRUE;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    const HRESULT hr = dev->CreateAdditionalSwapChain(&params, &display.swapChain);
    if (FAILED(hr))
    {
        printf_console("d3d: failed to create the swap chain of a display [%s]\n", GetD3D9ErrorString(uint32_t(hr)));
        display.swapChain = nullptr;
        return false;
    }
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(display.swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) || backBuffer == nullptr)
        return false;
    display.color = KAVRI_NEW(RenderSurfaceD3D9, kMemGfxDevice)();
    display.color->width = display.width;
    display.color->height = display.height;
    display.color->colorSurface = true;
    display.color->backBuffer = true;
    display.color->surface = backBuffer; // the reference GetBackBuffer gave
    display.depth = CreateRenderDepthSurface(0, display.width, display.height, 1, kTexDim2D, 2, 2);
    return display.depth.IsValid();
}

// Accepts a partly built display, since each member is tested before it is released. The surfaces
// go before the swap chain that supplied the back buffer, and the members are nulled so that a
// second call does nothing. The window stays, because its lifetime belongs to the callers.
void GfxDeviceD3D9::ReleaseDisplaySwapChain(Display& display)
{
    if (display.depth.IsValid())
        DestroyRenderSurface(display.depth);
    if (display.color != nullptr)
    {
        display.color->ReleaseApiObjects();
        KAVRI_DELETE(display.color, kMemGfxDevice);
        display.color = nullptr;
    }
    if (display.swapChain != nullptr)
        display.swapChain->Release();
    display.swapChain = nullptr;
}

bool GfxDeviceD3D9::ActivateDisplay(int displayIndex)
{
    int x = 0, y = 0, width = 0, height = 0;
    if (displayIndex <= 0 || !GetPlatformServices().GetDisplayWindowPlacement(displayIndex, x, y, width, height) ||
        width <= 0 || height <= 0)
        return false;
    // Slots are addressed by display number, so activating display 3 first grows the array to four
    // entries and leaves the lower ones empty. The reference below is taken after the resize,
    // which may move the elements.
    if (m_Displays.size() <= size_t(displayIndex))
        m_Displays.resize(size_t(displayIndex) + 1);
    Display& display = m_Displays[size_t(displayIndex)];
    // An existing window means the display is already active, and a second activation is refused.
    if (display.window != nullptr)
        return false;
    display.width = width;
    display.height = height;
    display.window = CreateD3D9DisplayWindow(x, y, width, height);
    if (display.window == nullptr)
        return false;
    if (!CreateDisplaySwapChain(display))
    {
        ReleaseDisplaySwapChain(display);
        DestroyWindow(display.window);
        display.window = nullptr;
        return false;
    }
    // The window is shown only once its swap chain and surfaces exist.
    ShowWindow(display.window, SW_SHOW);
    UpdateWindow(display.window);
    return true;
}

bool GfxDeviceD3D9::SetDisplayTarget(int displayIndex)
{
    if (displayIndex <= 0 || size_t(displayIndex) >= m_Displays.size() || m_Displays[displayIndex].color == nullptr)
        return false;
    Display& display = m_Displays[size_t(displayIndex)];
    RenderSurfaceBase* colors[1] = {display.color};
    SetRenderTargetsD3D9(1, colors, display.depth.object, 0, -1);
    SetViewport(RectInt(0, 0, display.width, display.height));
    SetInvertProjectionMatrix(false);
    return true;
}

void GfxDeviceD3D9::PresentDisplays()
{
    bool any = false;
    for (Display& display : m_Displays)
    {
        // The lost flag is tested for each display, so a loss reported by one Present also skips
        // the displays after it.
        if (display.swapChain == nullptr || m_DeviceLost)
            continue;
        const HRESULT hr = display.swapChain->Present(nullptr, nullptr, nullptr, nullptr, 0);
        LimitBufferedFrames();
        if (hr == D3DERR_DEVICELOST || hr == D3DERR_DRIVERINTERNALERROR)
            m_DeviceLost = 1;
        any = true;
    }
    if (any)
        BindBackBuffer();
}

void GfxDeviceD3D9::DestroyDisplays()
{
    for (Display& display : m_Displays)
    {
        ReleaseDisplaySwapChain(display);
        if (display.window != nullptr)
            DestroyWindow(display.window);
        display.window = nullptr;
    }
    m_Displays.clear();
}
