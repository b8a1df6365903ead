#pragma once
// The records of audio clips, audio sources, the audio filter components and reverb zones: plain
// data the description's reader fills and the writers read (AudioWriters.h: the JSON form, the
// reading and the stored layout). They are part of the game description (GameDescription.h), which
// includes them; the header includes no reader or writer, so the description never reaches one.
#include <cstdint>
#include <string>
#include <vector>

struct AudioClipAssetDescription
{
    std::string file;
    std::string path;
    int32_t loadType = 0;
    bool preload = true;
    bool loadInBackground = false;
    bool legacy3D = true;
    // Filled from the file when it is read.
    std::vector<uint8_t> bytes;
    int32_t channels = 0, frequency = 0, bitsPerSample = 16, compressionFormat = 0;
    float length = 0;
    bool tracker = false;
    uint64_t offset = 0; // in "audioclips.resource"
};

struct AudioSourceDescription
{
    bool enabled = true;
    std::string clip;                  // resource path; empty for none
    std::string outputAudioMixerGroup; // "<mixer path>/<group name>"; empty for none
    bool playOnAwake = true, loop = false, mute = false;
    bool bypassEffects = false, bypassListenerEffects = false, bypassReverbZones = false;
    float volume = 1, pitch = 1, dopplerLevel = 1, minDistance = 1, maxDistance = 500, pan = 0;
    float spatialBlend = 0, spread = 0, reverbZoneMix = 1;
    int32_t priority = 128, rolloffMode = 0;
};

// The built-in filters and the reverb zone, each member a key of its component under the same name
// (AudioWriters.cpp: the field tables, the ranges and the stored layouts).
struct AudioLowPassFilterDescription
{
    bool enabled = true;
    float cutoffFrequency = 5000, resonanceQ = 1;
};

struct AudioHighPassFilterDescription
{
    bool enabled = true;
    float cutoffFrequency = 5000, resonanceQ = 1;
};

struct AudioEchoFilterDescription
{
    bool enabled = true;
    uint32_t delay = 500; // milliseconds
    float decayRatio = 0.5f, wetMix = 1, dryMix = 1;
};

struct AudioDistortionFilterDescription
{
    bool enabled = true;
    float distortionLevel = 0.5f;
};

struct AudioChorusFilterDescription
{
    bool enabled = true;
    float dryMix = 0.5f, wetMix1 = 0.5f, wetMix2 = 0.5f, wetMix3 = 0.5f;
    float delay = 40, rate = 0.8f, depth = 0.03f;
};

struct AudioReverbFilterDescription
{
    bool enabled = true;
    float dryLevel = 0, room = 0, roomHF = 0, roomRolloff = 0;
    float decayTime = 1, decayHFRatio = 0.5f;
    float reflectionsLevel = -10000, reverbLevel = 0, reverbDelay = 0.04f;
    float diffusion = 100, density = 100, hfReference = 5000, roomLF = 0, lfReference = 250;
    float reflectionsDelay = 0;
    int32_t reverbPreset = 27; // 27: the values above
};

// The values beside the preset count with preset 27 ("user"); presets 0 to 26 replace them when
// the zone wakes. The defaults are preset 1's.
struct AudioReverbZoneDescription
{
    bool enabled = true;
    float minDistance = 10, maxDistance = 15;
    int32_t reverbPreset = 1;
    int32_t room = -1000, roomHF = -100;
    float decayTime = 1.49f, decayHFRatio = 0.83f;
    int32_t reflections = -2602;
    float reflectionsDelay = 0.007f;
    int32_t reverb = 200;
    float reverbDelay = 0.011f, HFReference = 5000, roomRolloffFactor = 0, diffusion = 100, density = 100;
    float LFReference = 250;
    int32_t roomLF = 0;
};
