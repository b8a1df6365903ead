#pragma once
// The 27 reverb presets shared by the reverb filter and reverb zones, in the layout of the kit's
// reverb properties (levels in millibels, times in seconds). Preset 0 switches reverb off; 27
// and above mean "the component's own values".
#include <cstdint>
#include "External/AudioKit/AudioKit.h"

using ReverbProperties = AudioKit::ReverbProperties;

const int kReverbPresetCount = 27;
const int kReverbPresetUser = 27;
// The preset's row; null outside 0 to 26.
const ReverbProperties* GetReverbPreset(int preset);
