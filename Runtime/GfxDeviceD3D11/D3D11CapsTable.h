#pragma once
// What the Direct3D 11 capability record holds by feature level, independent of the adapter:
// the limits and flags of each level, the fixed values every level shares, the texture and
// render-texture formats, and the adapter vendor names.
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

struct GraphicsCaps;

// Fills the level-dependent and fixed values of the record for a feature-level index
// (0 = 9.1 ... 5 = 11.0, GetD3D11FeatureLevelIndex).
void ApplyD3D11FeatureLevelCaps(GraphicsCaps& caps, int featureLevelIndex);

// The vendor of a PCI vendor id; "Unknown (ID=<hex id>)" for ids not in the table.
KavriStr GetD3D11VendorName(uint32_t vendorId);

// Video memory in MB from the adapter description: the dedicated memory, or half the shared
// system memory when there is none; at least 128.
float GetD3D11VideoMemoryMB(uint64_t dedicatedVideoMemory, uint64_t sharedSystemMemory);

// The sample count a swap chain or back buffer is made with: a request above 1 is lowered one by
// one until its bit is set in `sampleMask` (bit n: n samples); never below 1.
int ClampD3D11SampleCount(int requested, uint32_t sampleMask);
