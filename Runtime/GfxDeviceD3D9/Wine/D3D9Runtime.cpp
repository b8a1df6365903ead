/*
 * Starts and stops the Direct3D 9 runtime and makes the windows its device presents into.
 * InitializeDirect3D loads the library, creates the API object, settles the adapter and builds the
 * mode list, all stored in the one D3D9Runtime that GetD3D9Runtime returns; a failed step undoes
 * the earlier ones. SetD3D9AdapterIndex has to come before it, because the requested index is read
 * only there. CleanupDirect3D takes the same state down again.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDeviceD3D9/D3D9ErrorStrings.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceWine/Wine/WineDeviceWindows.h"

namespace
{
int s_RequestedAdapter = 0;
const char kD3D9WindowClass[] = "KavriD3D9Window";

typedef IDirect3D9*(WINAPI* Direct3DCreate9Function)(UINT version);

void FreeLibraryAndForget(D3D9Runtime& runtime)
{
    if (runtime.library != nullptr)
        FreeLibrary(runtime.library);
    runtime.library = nullptr;
}
}

// Each pointer owns one reference. Both are nulled afterwards, so a second call does nothing.
void RenderSurfaceD3D9::ReleaseApiObjects()
{
    if (surface != nullptr)
        surface->Release();
    if (texture != nullptr)
        texture->Release();
    surface = nullptr;
    texture = nullptr;
}

D3D9Runtime& GetD3D9Runtime()
{
    static D3D9Runtime s_Runtime;
    return s_Runtime;
}

// Only negative values are corrected here; the upper bound has to wait for InitializeDirect3D,
// when the adapter count can be asked for.
void SetD3D9AdapterIndex(int adapter) { s_RequestedAdapter = adapter < 0 ? 0 : adapter; }

bool InitializeDirect3D(D3DDEVTYPE deviceType)
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    runtime.deviceType = deviceType;
    runtime.library = LoadLibraryA("d3d9.dll");
    if (runtime.library == nullptr)
    {
        printf_console("d3d: no D3D9 installed\n");
        return false;
    }
    auto create = reinterpret_cast<Direct3DCreate9Function>(
        reinterpret_cast<void*>(GetProcAddress(runtime.library, "Direct3DCreate9")));
    if (create == nullptr)
    {
        printf_console("d3d: Direct3DCreate9 not found\n");
        FreeLibraryAndForget(runtime);
        return false;
    }
    runtime.d3d = create(D3D_SDK_VERSION);
    if (runtime.d3d == nullptr)
    {
        printf_console("d3d: no 9.0c available\n");
        FreeLibraryAndForget(runtime);
        return false;
    }
    // An index past the last adapter falls back to the first: with two adapters, a request for 2
    // gives 0.
    runtime.adapter = UINT(s_RequestedAdapter) < runtime.d3d->GetAdapterCount() ? UINT(s_RequestedAdapter) : 0;
    HRESULT hr = runtime.d3d->GetAdapterDisplayMode(runtime.adapter, &runtime.displayMode);
    if (FAILED(hr))
    {
        printf_console("d3d: failed to get adapter mode (adapter %d error 0x%08x)\n", int(runtime.adapter),
                       unsigned(hr));
        // From here on the API object exists, so failures go through CleanupDirect3D instead of
        // only freeing the library.
        CleanupDirect3D();
        return false;
    }
    // Asks for a windowed device whose back buffer has the desktop's own format, the plainest
    // set-up; an adapter that refuses it is given up before modes are enumerated.
    hr = runtime.d3d->CheckDeviceType(runtime.adapter, deviceType, runtime.displayMode.Format,
                                      runtime.displayMode.Format, TRUE);
    if (FAILED(hr))
    {
        printf_console("d3d: no support for this device type (accelerated/ref)\n");
        CleanupDirect3D();
        return false;
    }
    if (!BuildModeList(*runtime.d3d, runtime.adapter, deviceType, runtime.modeList))
    {
        printf_console("d3d: no video modes available\n");
        CleanupDirect3D();
        return false;
    }
    return true;
}

// Leaves runtime.device alone, so the device must be released first: its code lives in the library
// that is unloaded here. Calling this twice is harmless, since the pointers are nulled.
void CleanupDirect3D()
{
    D3D9Runtime& runtime = GetD3D9Runtime();
    runtime.modeList = D3D9ModeList();
    // The object must go before the library, because Release runs code inside the DLL.
    if (runtime.d3d != nullptr)
        runtime.d3d->Release();
    runtime.d3d = nullptr;
    FreeLibraryAndForget(runtime);
}

namespace
{
// The layer's window class, registered on first use; false after saying why it could not be.
bool RegisterD3D9WindowClass()
{
    uint32_t error = 0;
    if (RegisterWineWindowClass(kD3D9WindowClass, error))
        return true;
    printf_console("d3d: failed to register the device window class [%s]\n", GetD3D9ErrorString(error));
    return false;
}
}

HWND CreateD3D9DisplayWindow(int x, int y, int width, int height)
{
    if (!RegisterD3D9WindowClass())
        return nullptr;
    // A popup window has no frame, so the given width and height are also its client size.
    return CreateWindowExA(WS_EX_LEFT, kD3D9WindowClass, "Kavri Secondary Display", WS_POPUP | WS_VISIBLE, x, y, width,
                           height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

HWND CreateD3D9DeviceWindow(int width, int height)
{
    if (!RegisterD3D9WindowClass())
        return nullptr;
    uint32_t error = 0;
    HWND window = CreateWineFramedWindow(kD3D9WindowClass, "Kavri", width, height, error);
    if (window == nullptr)
        printf_console("d3d: failed to create the device window [%s]\n", GetD3D9ErrorString(error));
    return window;
}

void ResizeD3D9DeviceWindow(HWND window, int width, int height) { ResizeWineFramedWindow(window, width, height); }
