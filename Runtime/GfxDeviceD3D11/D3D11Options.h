#pragma once
// What the command line asks of the Direct3D 11 device: the feature levels to try (numbered as
// the API numbers them, major in bits 12-15, minor in bits 8-11) and the alternate-frame GPU count.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

enum : uint32_t
{
    kD3D11FeatureLevel9_1 = 0x9100,
    kD3D11FeatureLevel9_2 = 0x9200,
    kD3D11FeatureLevel9_3 = 0x9300,
    kD3D11FeatureLevel10_0 = 0xa000,
    kD3D11FeatureLevel10_1 = 0xa100,
    kD3D11FeatureLevel11_0 = 0xb000
};

// Each "force-feature-level-<major>-<minor>" option given (9-1 up to 11-0, in that order), then
// 11.0, 10.1 and 10.0: the runtime takes the first level it supports, so a 9.x level is tried only
// when forced.
std::vector<uint32_t> GetD3D11FeatureLevels();

// 0 for 9.1 and levels not listed, 1 for 9.2, 2 for 9.3, 3 for 10.0, 4 for 10.1, 5 for 11.0.
int GetD3D11FeatureLevelIndex(uint32_t level);
// "Direct3D 11.0 [level <major>.<minor>]".
KavriStr GetD3D11VersionString(uint32_t level);

// The alternate-frame GPU count "force-multigpu" asks for: its value clamped to 1..4; 1 without
// the option or a value.
int GetForcedMultiGPUCount();
