#pragma once
// The mixer's own effects, made through the native audio plug-in host like any plug-in effect:
// the group fader ("VUFader"; "EmbeddedFader" when it sits in a group's chain), the side-chain
// "Send" and "Receive", and the ducking compressor "Duck Volume". Their process functions run on
// the kit's mixer thread and read target gains and wet levels that the main thread writes with
// single 32-bit stores.
#include <cstdint>

class AudioPluginEffect;

// One fader's running state (zeroed at creation).
struct FaderState
{
    float targetGain;     // linear gain to reach (main thread)
    float currentGain;    // reached at the end of the last block
    float levelCoeff;     // smoothing of the suspend level
    float meterCoeffs[2]; // level meters (kept, not used by the player)
    float level;          // the suspend level: smoothed power of the output
    int32_t meterHold;    // frames
    uint32_t flags;       // kFader*
    int32_t countdown;    // frames until the mixer may suspend; -1 while suspended
    float meters[6 * 8 + 4];
};

enum : uint32_t
{
    kFaderApplyGain = 1,
    kFaderKeepMeters = 2,
    kFaderKeepSuspendLevel = 4,
};

// What a mixer effect's unit reads of its record (one per effect of the runtime).
struct MixerEffectRecord
{
    void* unit;       // AudioKit::DSP, or null
    bool hasDryPath;  // the unit's input also reaches the next unit straight
    float wetLevel;   // linear gain (sends: the send level)
    float* sideChain; // receivers: their own buffer; sends: the receiver's
};

// Level coefficient for 99 % of a step in 0.3 s, meter coefficients and hold for the rate.
void SetupFaderState(FaderState& state, float sampleRate);

// The effects by name ("Send", "Receive", "Duck Volume", "EmbeddedFader", "VUFader"), made on first
// use and kept for the process's life; null for another name.
AudioPluginEffect* GetMixerEffect(const char* name);

// The fader's processing of one block (the "VUFader" and "EmbeddedFader" process), for tests.
void ProcessFader(FaderState& state, const float* in, float* out, unsigned frames, int channels);
// The ducking compressor's instance data: envelope, last gain, then its seven parameters.
struct DuckVolumeData
{
    float envelope;
    float lastGain;
    float parameters[7]; // threshold dB, ratio, attack s, release s, make-up dB, knee dB, side-chain mix
};
void ProcessDuckVolume(DuckVolumeData& data, const float* in, const float* sideChain, float* out, unsigned samples,
                       float sampleRate, int channels);
