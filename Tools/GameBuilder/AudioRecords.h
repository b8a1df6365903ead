#pragma once
// The records of audio clips, audio sources and the audio filter components: plain data the
// description's reader fills and the writers read (AudioWriters.h: the JSON form, the reading and
// the stored layout). They are part of the game description (GameDescription.h), which includes
// them; the header includes no reader or writer, so the description never reaches one.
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

// A built-in filter: its kind (the row of the filter table) and its values in stored order.
struct AudioFilterDescription
{
    int kind = 0;
    bool enabled = true;
    std::vector<float> values;
};
