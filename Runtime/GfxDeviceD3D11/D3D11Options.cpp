/*
 * Reads the command line for the Direct3D 11 device and formats feature levels as text or as an
 * index. Nothing is kept between calls, so each call looks at the options again.
 */
#include "Runtime/GfxDeviceD3D11/D3D11Options.h"
#include <cstdio>
#include <cstdlib>
#include "Runtime/Foundation/Utility/CommandLine.h"

namespace
{
struct ForcedLevel
{
    const char* option;
    uint32_t level;
};
const ForcedLevel kForcedLevels[] = {
    {"force-feature-level-9-1", kD3D11FeatureLevel9_1},   {"force-feature-level-9-2", kD3D11FeatureLevel9_2},
    {"force-feature-level-9-3", kD3D11FeatureLevel9_3},   {"force-feature-level-10-0", kD3D11FeatureLevel10_0},
    {"force-feature-level-10-1", kD3D11FeatureLevel10_1}, {"force-feature-level-11-0", kD3D11FeatureLevel11_0},
};
}

std::vector<uint32_t> GetD3D11FeatureLevels()
{
    std::vector<uint32_t> levels;
    // A forced level goes in front of the defaults and can appear twice: forcing 10-0 gives 10.0,
    // 11.0, 10.1, 10.0.
    for (const ForcedLevel& forced : kForcedLevels)
        if (HasARGV(forced.option))
            levels.push_back(forced.level);
    levels.push_back(kD3D11FeatureLevel11_0);
    levels.push_back(kD3D11FeatureLevel10_1);
    levels.push_back(kD3D11FeatureLevel10_0);
    return levels;
}

int GetD3D11FeatureLevelIndex(uint32_t level)
{
    switch (level)
    {
        case kD3D11FeatureLevel9_2: return 1;
        case kD3D11FeatureLevel9_3: return 2;
        case kD3D11FeatureLevel10_0: return 3;
        case kD3D11FeatureLevel10_1: return 4;
        case kD3D11FeatureLevel11_0: return 5;
        default: return 0;
    }
}

KavriStr GetD3D11VersionString(uint32_t level)
{
    char text[64];
    // The major and minor numbers are one hex digit each: 0x9300 gives 9 and 3, so "level 9.3".
    snprintf(text, sizeof(text), "Direct3D 11.0 [level %i.%i]", int((level >> 12) & 0xF), int((level >> 8) & 0xF));
    return text;
}

int GetForcedMultiGPUCount()
{
    const KavriStr value = GetFirstValueForARGV("force-multigpu");
    if (value.empty())
        return 1;
    // Text that is not a number reads as 0 and so becomes 1, while "8" becomes 4.
    const int count = atoi(value.c_str());
    return count < 1 ? 1 : (count > 4 ? 4 : count);
}
