#pragma once
// A wind zone as a game description gives it (WindZoneWriter.h reads and writes it).
#include <cstdint>

struct WindZoneDescription
{
    bool enabled = true;
    int32_t mode = 0; // 0 directional, 1 spherical
    float radius = 20;
    float windMain = 1;
    float windTurbulence = 1;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
};
