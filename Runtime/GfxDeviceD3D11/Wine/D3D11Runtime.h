#pragma once
// The process-wide Direct3D 11 handles: the loaded libraries, the DXGI factory, the API device
// and immediate context (with their optional newer interfaces) and the full-screen output. One
// device exists per process; everything here belongs to it and is used on the thread that owns
// it. Every other source of the device reaches them through the getters.
#include <vector>
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

struct D3D11Runtime
{
    HMODULE d3d11Library = nullptr;
    HMODULE dxgiLibrary = nullptr;
    HMODULE thirdLibrary = nullptr; // never loaded here; freed when set
    IDXGIFactory* factory = nullptr;
    IDXGIFactory2* factory2 = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11Device1* device1 = nullptr;
    ID3D11Device2* device2 = nullptr;
    ID3D11DeviceContext* context = nullptr;
    ID3D11DeviceContext2* context2 = nullptr;
    IDXGIOutput* fullscreenOutput = nullptr;
    int featureLevelIndex = 0; // of the device: 0 = 9.1 ... 5 = 11.0 (GetD3D11FeatureLevelIndex)
    int adapterIndex = 0;
    int outputIndex = 0; // from "adapter"; 0 asks for no particular output
    HWND window = nullptr;
    bool ownsWindow = false; // the window was made by this layer, which destroys it
};
D3D11Runtime& GetD3D11Runtime();

ID3D11Device* GetD3D11Device();
ID3D11Device1* GetD3D11Device1();
ID3D11Device2* GetD3D11Device2();
ID3D11DeviceContext* GetD3D11Context();
ID3D11DeviceContext2* GetD3D11Context2();

// The output index the "adapter" option asks for (read before the runtime is loaded).
void SetD3D11OutputIndex(int index);

// Loads "d3d11.dll" and creates the API device at the first feature level of
// GetD3D11FeatureLevels that the runtime takes; false (after saying why, with every global null
// and the libraries unloaded) when it cannot.
bool InitializeD3D11();
// Releases every global API object (the swap chain, D3D11SwapChain.h, is released before) and
// the layer's own window.
void ShutdownD3D11();
// Frees each library handle that is set.
void UnloadD3D11Libraries();
// Loads "dxgi.dll", makes the factory and enumerates adapters up to `index`; null when the
// library, entry point, factory or adapter is missing.
IDXGIAdapter* FindDXGIAdapter(int index);
// The adapter's output `index`; null for index 0 or an index past the last output.
IDXGIOutput* FindDXGIOutput(int index, IDXGIAdapter* adapter);

// Gives an API object its debug name (seen by graphics debuggers and the runtime's messages).
void SetDebugNameD3D11(ID3D11DeviceChild* object, const char* name);

// A window of the layer's own for the swap chain (the player's window is not a Wine window): a
// top-level window with the given client size. Null when it cannot be made.
HWND CreateD3D11DeviceWindow(int width, int height);
void ResizeD3D11DeviceWindow(HWND window, int width, int height);
