#pragma once
// The 27 reverb presets shared by the reverb filter and reverb zones, in the layout of the kit's
// reverb properties (levels in millibels, times in seconds). Preset 0 switches reverb off; 27
// and above mean "the component's own values".
#include <cstdint>

struct ReverbProperties
{
    int32_t instance;
    int32_t environment;
    float envDiffusion;
    int32_t room, roomHF, roomLF;
    float decayTime, decayHFRatio, decayLFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay;
    float modulationTime, modulationDepth;
    float hfReference, lfReference;
    float diffusion, density;
    uint32_t flags;
};

const int kReverbPresetCount = 27;
const int kReverbPresetUser = 27;
// The preset's row; null outside 0 to 26.
const ReverbProperties* GetReverbPreset(int preset);
