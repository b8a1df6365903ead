#pragma once
// The usable display-format combinations of the adapter, and the choice of presentation
// parameters from them.
#include <vector>
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct D3D9ModeCombination
{
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    bool windowed = false;
    DWORD presentationIntervals = 0;     // the device caps' D3DPRESENT_INTERVAL_* bits
    std::vector<D3DFORMAT> depthFormats; // usable with the pair, preferred first
    std::vector<int> sampleCounts;       // 0 first, then each supported count 2..16 ascending
};

struct D3D9ModeList
{
    std::vector<D3D9ModeCombination> combinations;
    D3DFORMAT defaultDisplayFormat = D3DFMT_X8R8G8B8;
};

// Enumerates the adapter's modes and combinations; true when at least one combination exists.
bool BuildModeList(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3D9ModeList& list);

// What ChoosePresentParams needs beside the list: the clamp of antialiasing to video memory
// (render width, height, colour bytes, display bytes, depth bytes, samples -> samples).
using D3D9AntiAliasingClamp = int (*)(int width, int height, int colorBytes, int displayBytes, int depthBytes,
                                      int samples);

// Fills BackBufferFormat, AutoDepthStencilFormat, PresentationInterval, MultiSampleType and
// MultiSampleQuality from the best combination for the display format.
void ChoosePresentParams(const D3D9ModeList& list, int renderWidth, int renderHeight, D3DFORMAT displayFormat,
                         bool windowed, int vsyncCount, int samples, D3D9AntiAliasingClamp clamp,
                         D3DPRESENT_PARAMETERS& params);
