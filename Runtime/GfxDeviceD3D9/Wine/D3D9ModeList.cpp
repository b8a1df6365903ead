/*
 * Finds which display, back-buffer and depth formats work together on an adapter, and picks
 * presentation parameters from them. BuildModeList gathers the adapter formats of the usable
 * display modes, tests each against the back-buffer formats both full screen and windowed, and
 * keeps a combination only if it has a depth format. ChoosePresentParams later scores those
 * combinations against the wanted display format and reads the depth format, present interval and
 * sample count from the winner. The order in which combinations and their depth formats are stored
 * matters, because earlier entries win ties.
 */
#include "Runtime/GfxDeviceD3D9/Wine/D3D9ModeList.h"
#include <algorithm>
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Formats.h"

namespace
{
bool IsUsableModeFormat(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_R8G8B8:
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10: return true;
        default: return false;
    }
}

// Gives the format with the same channel sizes whose unused bits are alpha; a format without such
// a twin comes back unchanged, so R5G6B5 counts as its own alpha form when combinations are
// scored.
D3DFORMAT AlphaFormOf(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_X8R8G8B8: return D3DFMT_A8R8G8B8;
        case D3DFMT_X4R4G4B4: return D3DFMT_A4R4G4B4;
        case D3DFMT_X1R5G5B5: return D3DFMT_A1R5G5B5;
        default: return format;
    }
}

bool HasAlphaChannel(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8R3G3B2:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_A2R10G10B10: return true;
        default: return false;
    }
}

void FindDepthFormats(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3D9ModeCombination& combination)
{
    // The order is the preference: ChoosePresentParams takes the first entry that survives, so
    // formats with 24 depth bits come before D16.
    static const D3DFORMAT kDepthFormats[] = {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D24X4S4,
                                              D3DFMT_D16,   D3DFMT_D15S1, D3DFMT_D32};
    for (D3DFORMAT depth : kDepthFormats)
    {
        // Two separate questions: whether the depth format exists at all under this adapter
        // format, and whether it may be used together with this back-buffer format. Both must
        // hold.
        if (FAILED(d3d.CheckDeviceFormat(adapter, deviceType, combination.adapterFormat, D3DUSAGE_DEPTHSTENCIL,
                                         D3DRTYPE_SURFACE, depth)))
            continue;
        if (FAILED(d3d.CheckDepthStencilMatch(adapter, deviceType, combination.adapterFormat,
                                              combination.backBufferFormat, depth)))
            continue;
        combination.depthFormats.push_back(depth);
    }
}

void FindMultiSampleTypes(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3D9ModeCombination& combination)
{
    combination.sampleCounts.push_back(0);
    // Starts at 2 because the value 1 is D3DMULTISAMPLE_NONMASKABLE, not a sample count; from 2 to
    // 16 the enum values equal the counts, which makes the cast valid.
    for (int samples = 2; samples <= 16; ++samples)
        if (SUCCEEDED(d3d.CheckDeviceMultiSampleType(adapter, deviceType, combination.backBufferFormat,
                                                     combination.windowed, D3DMULTISAMPLE_TYPE(samples), nullptr)))
            combination.sampleCounts.push_back(samples);
}
}

bool BuildModeList(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3D9ModeList& list)
{
    // Starting from an empty list keeps a repeated call from adding the same combinations twice.
    list = D3D9ModeList();
    static const D3DFORMAT kEnumerationFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,
                                                    D3DFMT_A2R10G10B10};
    std::vector<D3DFORMAT> adapterFormats;
    bool haveDefault = false;
    for (D3DFORMAT enumerated : kEnumerationFormats)
    {
        const UINT count = d3d.GetAdapterModeCount(adapter, enumerated);
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode = {};
            if (FAILED(d3d.EnumAdapterModes(adapter, enumerated, i, &mode)))
                continue;
            if (mode.Width < 512 || mode.Height < 384 || !IsUsableModeFormat(mode.Format))
                continue;
            // Many modes differ only in size or refresh rate, so each format is kept once;
            // duplicates would repeat all the device checks below.
            if (std::find(adapterFormats.begin(), adapterFormats.end(), mode.Format) == adapterFormats.end())
                adapterFormats.push_back(mode.Format);
            // The first enumeration format with a usable mode becomes the default, so X8R8G8B8
            // wins over the 16-bit formats whenever it has a mode of at least 512 x 384.
            if (!haveDefault)
            {
                list.defaultDisplayFormat = enumerated;
                haveDefault = true;
            }
        }
    }
    if (!haveDefault)
        list.defaultDisplayFormat = D3DFMT_X8R8G8B8;

    D3DCAPS9 caps = {};
    if (FAILED(d3d.GetDeviceCaps(adapter, deviceType, &caps)))
        return false;

    static const D3DFORMAT kBackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                                   D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
    for (D3DFORMAT adapterFormat : adapterFormats)
        for (D3DFORMAT backBufferFormat : kBackBufferFormats)
            for (int windowed = 0; windowed < 2; ++windowed)
            {
                if (FAILED(d3d.CheckDeviceType(adapter, deviceType, adapterFormat, backBufferFormat, windowed)))
                    continue;
                D3D9ModeCombination combination;
                combination.adapterFormat = adapterFormat;
                combination.backBufferFormat = backBufferFormat;
                combination.windowed = windowed != 0;
                combination.presentationIntervals = caps.PresentationIntervals;
                FindDepthFormats(d3d, adapter, deviceType, combination);
                // A combination without a depth format is dropped, which is what lets
                // ChoosePresentParams call depthFormats.front() without a check.
                if (combination.depthFormats.empty())
                    continue;
                FindMultiSampleTypes(d3d, adapter, deviceType, combination);
                list.combinations.push_back(std::move(combination));
            }
    return !list.combinations.empty();
}

void ChoosePresentParams(const D3D9ModeList& list, int renderWidth, int renderHeight, D3DFORMAT displayFormat,
                         bool windowed, int vsyncCount, int samples, D3D9AntiAliasingClamp clamp,
                         D3DPRESENT_PARAMETERS& params)
{
    const D3D9ModeCombination* best = nullptr;
    int bestScore = -1;
    for (const D3D9ModeCombination& combination : list.combinations)
    {
        if (combination.windowed != windowed)
            continue;
        // A window cannot change the display mode, so its adapter format has to be the current
        // one; full screen may fall back to another adapter format at the cost of a point.
        if (windowed && combination.adapterFormat != displayFormat)
            continue;
        // One point each for the wanted display format, for a back buffer that is the adapter
        // format's alpha form, and for an alpha channel. With an X8R8G8B8 display, an A8R8G8B8
        // back buffer scores 1 + 1 + 1 = 3 and X8R8G8B8 scores 1 + 0 + 0 = 1.
        const int score = (combination.adapterFormat == displayFormat ? 1 : 0) +
                          (combination.backBufferFormat == AlphaFormOf(combination.adapterFormat) ? 1 : 0) +
                          (HasAlphaChannel(combination.backBufferFormat) ? 1 : 0);
        // The strict comparison keeps the earlier combination on a tie. On an R5G6B5 display, back
        // buffers A8R8G8B8 and R5G6B5 both score 2, and A8R8G8B8 stays because it is listed first.
        if (score > bestScore)
        {
            best = &combination;
            bestScore = score;
        }
    }
    if (best == nullptr)
    {
        params.BackBufferFormat = displayFormat;
        params.AutoDepthStencilFormat = D3DFMT_D16;
        params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
        params.MultiSampleType = D3DMULTISAMPLE_NONE;
        params.MultiSampleQuality = 0;
        return;
    }
    params.BackBufferFormat = best->backBufferFormat;
    params.AutoDepthStencilFormat = best->depthFormats.front();

    // Direct3D 9 allows the interval of two only in full screen, so a window waits for one refresh
    // at most.
    if (windowed && vsyncCount > 1)
        vsyncCount = 1;
    const DWORD intervals = best->presentationIntervals;
    // Each case needs its caps bit. A count of 2 or more without the bit for two falls to one
    // refresh, and a request that matches no supported interval takes the default.
    if (vsyncCount > 1 && (intervals & D3DPRESENT_INTERVAL_TWO))
        params.PresentationInterval = D3DPRESENT_INTERVAL_TWO;
    else if (vsyncCount > 0 && (intervals & D3DPRESENT_INTERVAL_ONE))
        params.PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    else if (vsyncCount == 0 && (intervals & D3DPRESENT_INTERVAL_IMMEDIATE))
        params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        params.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    int allowed = samples;
    if (clamp != nullptr)
        allowed =
            clamp(renderWidth, renderHeight, GetD3DFormatBits(best->backBufferFormat) / 8,
                  GetD3DFormatBits(displayFormat) / 8, GetD3DFormatBits(params.AutoDepthStencilFormat) / 8, samples);
    int chosen = 0;
    // The counts ascend, so the last one not above the limit is the largest: with 0, 2, 4, 8 and a
    // limit of 6 the result is 4. A limit below 2 leaves 0, which means no multisampling.
    if (allowed >= 2)
        for (int count : best->sampleCounts)
            if (count <= allowed)
                chosen = count;
    params.MultiSampleType = GetD3DMultiSampleType(chosen);
    params.MultiSampleQuality = 0;
}
