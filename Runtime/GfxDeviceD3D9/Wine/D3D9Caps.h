#pragma once
// The capability record of the Direct3D 9 adapter: GraphicsCaps filled from the adapter
// identifier, its D3DCAPS9 and format probes, with the vendor workarounds applied. The D3DCAPS9
// and the format block stay here, beside GraphicsCaps, which cannot hold Direct3D types.
#include <cstdint>
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct GraphicsCaps;

// Bytes 0-21 texture formats; 22 A8, 23 L8, 24 A8L8, 25 L16; 26 DF16, 27 INTZ (depth textures);
// 28 NULL render target; 29 RESZ; 30 resolving INTZ depth is slow.
enum
{
    kD3D9FormatSupportA8 = 22,
    kD3D9FormatSupportL8 = 23,
    kD3D9FormatSupportA8L8 = 24,
    kD3D9FormatSupportL16 = 25,
    kD3D9FormatSupportDF16 = 26,
    kD3D9FormatSupportINTZ = 27,
    kD3D9FormatSupportNULL = 28,
    kD3D9FormatSupportRESZ = 29,
    kD3D9FormatSupportSlowINTZ = 30,
    kD3D9FormatSupportCount = 31
};

struct D3D9CapsBlock
{
    D3DCAPS9 caps = {};
    uint8_t formatSupport[kD3D9FormatSupportCount] = {};
};
D3D9CapsBlock& GetD3D9CapsBlock();

// Fills caps for the adapter and device type; displayFormat is the mode list's default display
// format. videoMemoryMB is the adapter's video memory (the reference device reports 128).
void InitD3D9Caps(IDirect3D9& d3d, UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT displayFormat, GraphicsCaps& caps);

// The workarounds of one vendor's adapters (driverHigh and driverLow: the two 32-bit words of
// the driver version).
void ApplyD3D9VendorWorkarounds(GraphicsCaps& caps, D3D9CapsBlock& block, uint32_t vendorId, uint32_t driverHigh,
                                uint32_t driverLow);

// "NVIDIA", "ATI", ... for a PCI vendor id; null for an unlisted one.
const char* GetD3D9VendorName(uint32_t vendorId);
