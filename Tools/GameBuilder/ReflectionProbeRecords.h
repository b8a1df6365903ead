#pragma once
// The records of reflection probe components: plain data the description's reader fills and the
// writers read (ReflectionProbeWriters.h: the JSON form, the reading and the stored layout). They
// are part of the game description (GameDescription.h), which includes them; the header includes no
// reader or writer, so the description never reaches one.
#include <cstdint>

struct ReflectionProbeDescription
{
    bool enabled = true;
    int32_t probeType = 0;
    int32_t mode = 0;
    int32_t refreshMode = 0;
    int32_t timeSlicing = 0;
    int32_t resolution = 128;
    int32_t importance = 1;
    float size[3] = {10, 10, 10};
    float center[3] = {0, 0, 0};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 100.0f;
    uint32_t clearFlags = 1;
    float backgroundColor[4] = {49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 0.0f};
    uint32_t cullingMask = 0xFFFFFFFFu;
    float intensity = 1.0f;
    bool hdr = true;
    bool boxProjection = false;
    bool occlusionCulling = true;
};
