/*
 * Fills the capability record from a live device in a fixed order: the adapter description through
 * DXGI, the feature level, the console report, the level tables and last the probes of the device
 * itself. The probes follow ApplyD3D11FeatureLevelCaps so that what the device reports has the
 * last word. A step that fails leaves zeros or empty text and never stops the fill.
 */
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Caps.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceD3D11/D3D11CapsTable.h"
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Runtime.h"

namespace
{
KavriStr Utf16ToUtf8(const WCHAR* text)
{
    // The conversion is told of one byte less than the array holds, so the last zero stays and the
    // text is terminated even when a long description fills the buffer.
    char buffer[256] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, int(sizeof(buffer)) - 1, nullptr, nullptr);
    return buffer;
}

// Bit n set when the format takes n samples (n = 2, 4, 8).
uint32_t GetSampleMask(ID3D11Device* device, DXGI_FORMAT format)
{
    // A format taking 2 and 4 samples but not 8 gives (1 << 2) | (1 << 4) = 0x14; one sample is
    // not recorded.
    uint32_t mask = 0;
    for (UINT samples : {2u, 4u, 8u})
    {
        UINT levels = 0;
        // The call can succeed and still report zero quality levels, which means the sample count
        // is unsupported, so both are tested.
        if (SUCCEEDED(device->CheckMultisampleQualityLevels(format, samples, &levels)) && levels > 0)
            mask |= 1u << samples;
    }
    return mask;
}

// Creating the query is itself the test; the object is released at once and nothing is issued.
bool CanCreateQuery(ID3D11Device* device, D3D11_QUERY type)
{
    D3D11_QUERY_DESC desc = {type, 0};
    ID3D11Query* query = nullptr;
    if (FAILED(device->CreateQuery(&desc, &query)) || query == nullptr)
        return false;
    query->Release();
    return true;
}
}

void FillGraphicsCapsD3D11(GraphicsCaps& caps)
{
    D3D11Runtime& runtime = GetD3D11Runtime();
    ID3D11Device* device = runtime.device;
    // Zeroed because GetDesc runs only when both DXGI steps succeed; otherwise the name is empty
    // and the ids and memory sizes are 0.
    DXGI_ADAPTER_DESC adapterDesc = {};
    IDXGIDevice* dxgiDevice = nullptr;
    IDXGIAdapter* adapter = nullptr;
    if (SUCCEEDED(device->QueryInterface(IID_IDXGIDevice, reinterpret_cast<void**>(&dxgiDevice))) &&
        SUCCEEDED(dxgiDevice->GetAdapter(&adapter)))
        adapter->GetDesc(&adapterDesc);
    // Each pointer is checked by itself, since the device interface may have been obtained while
    // its adapter was not.
    if (adapter != nullptr)
        adapter->Release();
    if (dxgiDevice != nullptr)
        dxgiDevice->Release();
    caps.rendererString = Utf16ToUtf8(adapterDesc.Description);
    caps.vendorString = GetD3D11VendorName(adapterDesc.VendorId);
    caps.vendorID = adapterDesc.VendorId;
    caps.rendererID = adapterDesc.DeviceId;
    caps.driverString.clear();
    caps.driverVersionString.clear();

    const uint32_t level = uint32_t(device->GetFeatureLevel());
    const int index = GetD3D11FeatureLevelIndex(level);
    // The level keeps its major number in bits 12 to 15 and its minor in bits 8 to 11: 0xb000
    // gives 11 * 10 + 0 = 110, and 0x9300 gives 93.
    caps.d3d11FeatureLevel = int32_t(((level >> 12) & 0xF) * 10 + ((level >> 8) & 0xF));
    caps.fixedVersionString = GetD3D11VersionString(level);
    caps.videoMemoryMB =
        GetD3D11VideoMemoryMB(uint64_t(adapterDesc.DedicatedVideoMemory), uint64_t(adapterDesc.SharedSystemMemory));
    printf_console("Direct3D:\n");
    printf_console("    Version:  %s\n", caps.fixedVersionString.c_str());
    printf_console("    Renderer: %s (ID=0x%x)\n", caps.rendererString.c_str(), unsigned(caps.rendererID));
    printf_console("    Vendor:   %s\n", caps.vendorString.c_str());
    printf_console("    VRAM:     %i MB\n", int(caps.videoMemoryMB));

    ApplyD3D11FeatureLevelCaps(caps, index);
    caps.colorSampleMaskLinear = GetSampleMask(device, DXGI_FORMAT_R8G8B8A8_UNORM);
    caps.colorSampleMaskSRGB = GetSampleMask(device, DXGI_FORMAT_R8G8B8A8_UNORM_SRGB);
    caps.depthSampleMask = GetSampleMask(device, DXGI_FORMAT_R16_TYPELESS);
    caps.hasTimerQuery =
        CanCreateQuery(device, D3D11_QUERY_TIMESTAMP_DISJOINT) && CanCreateQuery(device, D3D11_QUERY_TIMESTAMP);
    caps.buggyMipmappedCubemapRenderTextures = false; // Windows 6.3 and later render cube mips
    D3D11_FEATURE_DATA_D3D11_OPTIONS1 options1 = {};
    // Stays 0 when the runtime does not know this feature query; otherwise tier 1 gives 1 and each
    // higher tier gives 2.
    caps.sparseTextures = 0;
    if (SUCCEEDED(device->CheckFeatureSupport(D3D11_FEATURE_D3D11_OPTIONS1, &options1, sizeof(options1))))
        caps.sparseTextures = options1.TiledResourcesTier == D3D11_TILED_RESOURCES_NOT_SUPPORTED
                                  ? 0
                                  : (options1.TiledResourcesTier == D3D11_TILED_RESOURCES_TIER_1 ? 1 : 2);
}
