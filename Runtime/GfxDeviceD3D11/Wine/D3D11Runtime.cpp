/*
 * Brings the process-wide Direct3D state up and down. InitializeD3D11 loads the library, picks
 * adapter and output, creates the device with a software fallback in some cases, then asks for the
 * optional newer interfaces and the factory. All of it lands in one D3D11Runtime that the getters
 * read. The adapter and output indices must be set before initialization, and API objects must be
 * released before UnloadD3D11Libraries, because their code lives in those libraries.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"
#include "Runtime/GfxDeviceD3D11/D3D11ResultNames.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceWine/Wine/WineDeviceWindows.h"

namespace
{
const char kD3D11WindowClass[] = "KavriD3D11Window";

typedef HRESULT(WINAPI* CreateDXGIFactoryFunction)(REFIID riid, void** factory);

// Clearing the pointer makes a second release do nothing, which lets the failure and shutdown
// paths share ReleaseGlobals.
template<typename T> void ReleaseAndClear(T*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// The newer interfaces came from QueryInterface, which adds a reference, so each pointer is
// released on its own even where two refer to one object.
void ReleaseGlobals(D3D11Runtime& runtime)
{
    ReleaseAndClear(runtime.fullscreenOutput);
    ReleaseAndClear(runtime.factory);
    ReleaseAndClear(runtime.factory2);
    ReleaseAndClear(runtime.device2);
    ReleaseAndClear(runtime.device1);
    ReleaseAndClear(runtime.device);
    ReleaseAndClear(runtime.context);
    ReleaseAndClear(runtime.context2);
}

// The factory the device was made from, for a device whose adapter DXGI chose (the WARP path).
IDXGIFactory* GetFactoryOfDevice(ID3D11Device* device)
{
    // Walks from the device to its DXGI interface, its adapter and the adapter's parent. A failed
    // step leaves the factory null; on success the caller owns the returned reference.
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    IDXGIFactory* factory = nullptr;
    if (SUCCEEDED(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice))) &&
        SUCCEEDED(dxgiDevice->GetParent(IID_IDXGIAdapter, reinterpret_cast<void**>(&adapter))))
        adapter->GetParent(IID_IDXGIFactory, reinterpret_cast<void**>(&factory));
    ReleaseAndClear(adapter);
    ReleaseAndClear(dxgiDevice);
    return factory;
}
}

D3D11Runtime& GetD3D11Runtime()
{
    static D3D11Runtime s_Runtime;
    return s_Runtime;
}

// The getters lend their pointers without adding a reference, and return null before
// initialization and after shutdown. The numbered variants can also be null while the device
// exists.
ID3D11Device* GetD3D11Device() { return GetD3D11Runtime().device; }
ID3D11Device1* GetD3D11Device1() { return GetD3D11Runtime().device1; }
ID3D11Device2* GetD3D11Device2() { return GetD3D11Runtime().device2; }
ID3D11DeviceContext* GetD3D11Context() { return GetD3D11Runtime().context; }
ID3D11DeviceContext2* GetD3D11Context2() { return GetD3D11Runtime().context2; }

// Negative values become 0, which FindDXGIOutput treats as no particular output.
void SetD3D11OutputIndex(int index) { GetD3D11Runtime().outputIndex = index < 0 ? 0 : index; }

IDXGIAdapter* FindDXGIAdapter(int index)
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    if (runtime.dxgiLibrary == nullptr)
        runtime.dxgiLibrary = LoadLibraryA("dxgi.dll");
    if (runtime.dxgiLibrary == nullptr)
        return nullptr;
    auto create = reinterpret_cast<CreateDXGIFactoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(runtime.dxgiLibrary, "CreateDXGIFactory")));
    if (create == nullptr)
        return nullptr;
    // The factory stays in the runtime, so later calls reuse it and the swap chain side sees the
    // same one that enumerated the adapters.
    if (runtime.factory == nullptr && FAILED(create(IID_IDXGIFactory, reinterpret_cast<void**>(&runtime.factory))))
    {
        runtime.factory = nullptr;
        return nullptr;
    }
    IDXGIAdapter* adapter = nullptr;
    // Each adapter is released before the next is fetched: index 1 fetches adapter 0, drops it and
    // returns adapter 1 with a reference the caller must release. A negative index skips the loop
    // and gives null.
    for (int i = 0; i <= index; ++i)
    {
        ReleaseAndClear(adapter);
        if (FAILED(runtime.factory->EnumAdapters(UINT(i), &adapter)))
            return nullptr;
    }
    return adapter;
}

IDXGIOutput* FindDXGIOutput(int index, IDXGIAdapter* adapter)
{
    // Index 0 means no choice was made, so it gives null although an output 0 may exist. Index 1
    // gives the second output.
    if (index <= 0 || adapter == nullptr)
        return nullptr;
    IDXGIOutput* output = nullptr;
    for (int i = 0; i <= index; ++i)
    {
        ReleaseAndClear(output);
        if (FAILED(adapter->EnumOutputs(UINT(i), &output)))
            return nullptr;
    }
    return output;
}

bool InitializeD3D11()
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    // The order is kept when converting, because device creation takes the first level in the list
    // that it can support.
    const std::vector<uint32_t> levelValues = GetD3D11FeatureLevels();
    std::vector<D3D_FEATURE_LEVEL> levels;
    for (uint32_t level : levelValues)
        levels.push_back(D3D_FEATURE_LEVEL(level));

    runtime.d3d11Library = LoadLibraryA("d3d11.dll");
    if (runtime.d3d11Library == nullptr)
    {
        printf_console("d3d11: no D3D11 installed\n");
        return false;
    }
    auto create = reinterpret_cast<PFN_D3D11_CREATE_DEVICE>(
        reinterpret_cast<void*>(GetProcAddress(runtime.d3d11Library, "D3D11CreateDevice")));
    if (create == nullptr)
    {
        printf_console("d3d11: D3D11CreateDevice not found\n");
        UnloadD3D11Libraries();
        return false;
    }
    // The flag turns off the runtime's own locking, so device calls must then stay on one thread;
    // the command line option keeps the locking.
    const UINT flags = HasARGV("force-d3d11-no-singlethreaded") ? 0 : D3D11_CREATE_DEVICE_SINGLETHREADED;
    // A missing adapter is not an error here: creation then asks for the default hardware device,
    // and no full-screen output is looked up.
    IDXGIAdapter* adapter = FindDXGIAdapter(runtime.adapterIndex);
    if (adapter != nullptr)
        runtime.fullscreenOutput = FindDXGIOutput(runtime.outputIndex, adapter);

    HRESULT hr = E_FAIL;
    D3D_FEATURE_LEVEL chosen = D3D_FEATURE_LEVEL_11_0;
    const bool forceWarp = HasARGV("force-driver-type-warp");
    // Direct3D rejects an explicit adapter combined with the hardware driver type, so the type
    // must be UNKNOWN whenever an adapter is passed.
    if (!forceWarp)
        hr = create(adapter, adapter != nullptr ? D3D_DRIVER_TYPE_UNKNOWN : D3D_DRIVER_TYPE_HARDWARE, nullptr, flags,
                    levels.data(), UINT(levels.size()), D3D11_SDK_VERSION, &runtime.device, &chosen, &runtime.context);
    // The software device is used only when forced or in batch mode; an ordinary run without a
    // usable hardware device fails instead.
    if (runtime.device == nullptr && (forceWarp || IsBatchModeFlag()))
    {
        // The software device is created without an adapter, so the adapter and output found for
        // the hardware attempt no longer apply.
        ReleaseAndClear(adapter);
        ReleaseAndClear(runtime.fullscreenOutput);
        hr = create(nullptr, D3D_DRIVER_TYPE_WARP, nullptr, flags, levels.data(), UINT(levels.size()),
                    D3D11_SDK_VERSION, &runtime.device, &chosen, &runtime.context);
    }
    ReleaseAndClear(adapter);
    if (runtime.device == nullptr)
    {
        printf_console("d3d11: failed to create D3D11 device (0x%08x) [%s]\n", unsigned(hr),
                       GetD3D11ResultName(uint32_t(hr)));
        // The factory and output may already exist at this point. They are released before the
        // libraries are freed, since releasing them runs code in those libraries.
        ReleaseGlobals(runtime);
        UnloadD3D11Libraries();
        return false;
    }
    // The newer interfaces are optional. On an older runtime the pointer stays null and startup
    // goes on, so users must test for null.
    if (FAILED(runtime.device->QueryInterface(IID_ID3D11Device1, reinterpret_cast<void**>(&runtime.device1))))
        runtime.device1 = nullptr;
    if (FAILED(runtime.device->QueryInterface(IID_ID3D11Device2, reinterpret_cast<void**>(&runtime.device2))))
        runtime.device2 = nullptr;
    if (FAILED(runtime.context->QueryInterface(IID_ID3D11DeviceContext2, reinterpret_cast<void**>(&runtime.context2))))
        runtime.context2 = nullptr;
    runtime.featureLevelIndex = GetD3D11FeatureLevelIndex(uint32_t(runtime.device->GetFeatureLevel()));
    // Without a factory from the adapter search, the device's own is used, as a swap chain must
    // come from the factory that belongs to its device.
    if (runtime.factory == nullptr)
        runtime.factory = GetFactoryOfDevice(runtime.device);
    if (runtime.factory == nullptr ||
        FAILED(runtime.factory->QueryInterface(IID_IDXGIFactory2, reinterpret_cast<void**>(&runtime.factory2))))
        runtime.factory2 = nullptr;
    return true;
}

void ShutdownD3D11()
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    if (runtime.device != nullptr && runtime.context != nullptr && runtime.factory != nullptr)
    {
        // Direct3D puts off destroying objects that are still bound. Clearing the state unbinds
        // them, and the flush lets the pending destruction happen before the last references go.
        runtime.context->ClearState();
        runtime.context->Flush();
    }
    // The libraries stay loaded; freeing them is a separate call that has to come after this one.
    ReleaseGlobals(runtime);
    // A window supplied from elsewhere is only forgotten, not destroyed.
    if (runtime.ownsWindow && runtime.window != nullptr)
        DestroyWindow(runtime.window);
    runtime.window = nullptr;
    runtime.ownsWindow = false;
}

void UnloadD3D11Libraries()
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    // The loop goes over addresses of the handles so that clearing them changes the runtime
    // itself, and a second call frees nothing.
    for (HMODULE* library : {&runtime.d3d11Library, &runtime.dxgiLibrary, &runtime.thirdLibrary})
    {
        if (*library != nullptr)
            FreeLibrary(*library);
        *library = nullptr;
    }
}

void SetDebugNameD3D11(ID3D11DeviceChild* object, const char* name)
{
    // A null object is accepted, so GetInputLayoutD3D11 can pass the result of a failed creation.
    // The length leaves out the terminating zero.
    if (object != nullptr && name != nullptr)
        object->SetPrivateData(WKPDID_D3DDebugObjectName, UINT(strlen(name)), name);
}

HWND CreateD3D11DeviceWindow(int width, int height)
{
    uint32_t error = 0;
    if (!RegisterWineWindowClass(kD3D11WindowClass, error))
    {
        PrintD3D11Failure("register the device window class", error);
        return nullptr;
    }
    HWND window = CreateWineFramedWindow(kD3D11WindowClass, "Kavri", width, height, error);
    if (window == nullptr)
        PrintD3D11Failure("create the device window", error);
    // The window is not recorded in the runtime here. ShutdownD3D11 destroys it only if the caller
    // stores it there and sets ownsWindow.
    return window;
}

void ResizeD3D11DeviceWindow(HWND window, int width, int height) { ResizeWineFramedWindow(window, width, height); }
