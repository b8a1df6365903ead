#pragma once
// The process-wide state of the Direct3D 9 layer: the loaded runtime, the one API object and
// API device, the presentation parameters of the last set-up and the back-buffer surfaces.
// One device exists per process; everything here belongs to it and is used on the thread that
// owns it.
#include <deque>
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9ModeList.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Surfaces.h"

struct D3D9Runtime
{
    HMODULE library = nullptr;
    IDirect3D9* d3d = nullptr;
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    UINT adapter = 0;
    IDirect3DDevice9* device = nullptr;
    HWND window = nullptr;
    bool ownsWindow = false; // the window was made by this layer, which destroys it
    D3DPRESENT_PARAMETERS presentParams = {};
    D3DDISPLAYMODE displayMode = {};
    bool windowed = true;
    bool scaledMode = false;
    D3D9ModeList modeList;
    std::deque<IDirect3DQuery9*> frameQueries; // oldest first
    bool depthBufferBound = true;
    D3DFORMAT depthStencilFormat = D3DFMT_D16;
    RenderSurfaceD3D9 mainColor;
    RenderSurfaceD3D9 mainDepth;
    RenderSurfaceD3D9 realBackBuffer; // the API back buffer, in scaled mode only
    RenderSurfaceD3D9 resolve;        // single-sampled copy of a multisampled main colour (scaled mode)
};
D3D9Runtime& GetD3D9Runtime();

// The adapter the "adapter" option asks for (kept until the runtime is loaded).
void SetD3D9AdapterIndex(int adapter);

// Loads "d3d9.dll", makes the API object and the mode list; false (after saying why) when the
// runtime cannot serve.
bool InitializeDirect3D(D3DDEVTYPE deviceType);
// Frees the mode list, the API object and the library.
void CleanupDirect3D();

// A window of the layer's own for the device to present into (the player's window is not a
// Wine window): a top-level window with the given client size. Null when it cannot be made.
HWND CreateD3D9DeviceWindow(int width, int height);
void ResizeD3D9DeviceWindow(HWND window, int width, int height);

// The largest sample count not above `samples` that the device takes for the format.
D3DMULTISAMPLE_TYPE FindSupportedMultiSampleType(int samples, D3DFORMAT format);
