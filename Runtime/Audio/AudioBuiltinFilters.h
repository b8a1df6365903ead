#pragma once
// The five filters built into the audio kit: chorus, distortion, echo, high-pass and low-pass.
// Each keeps its settings as stored fields, clamps them in CheckConsistency (script setters store
// values as given) and sends them to its unit as numbered parameters in Update. The low-pass
// filter's level curve, when it has more than one key, lets the audio source drive its cutoff by
// the distance to the listener.
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"

class AudioChorusFilter : public AudioFilter
{
    REGISTER_CLASS(AudioChorusFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioChorusFilter)

public:
    AudioChorusFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth;
};

class AudioDistortionFilter : public AudioFilter
{
    REGISTER_CLASS(AudioDistortionFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioDistortionFilter)

public:
    AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_DistortionLevel;
};

class AudioEchoFilter : public AudioFilter
{
    REGISTER_CLASS(AudioEchoFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioEchoFilter)

public:
    AudioEchoFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    uint32_t m_Delay; // ms
    float m_DecayRatio, m_DryMix, m_WetMix;
};

class AudioHighPassFilter : public AudioFilter
{
    REGISTER_CLASS(AudioHighPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioHighPassFilter)

public:
    AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;

    float m_CutoffFrequency; // Hz
    float m_HighpassResonanceQ;
};

class AudioLowPassFilter : public AudioFilter
{
    REGISTER_CLASS(AudioLowPassFilter, AudioFilter)
    DECLARE_OBJECT_SERIALIZE(AudioLowPassFilter)

public:
    AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode);
    void Reset() override;
    void CheckConsistency() override;
    void Update() override;
    // After the filter's own awakening: a level curve read from data of version 2 or older was
    // keyed by distance and is rescaled to distance / the max distance of the game object's
    // source (once; without a source it stays as it is).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // With more than one key in the level curve: the cutoff becomes 22000 - 21990 x the curve at
    // the distance / max distance `t`, and is sent.
    void DriveCutoffByDistance(float t);

    AnimationCurve lowpassLevelCustomCurve;
    float m_CutoffFrequency; // Hz
    float m_LowpassResonanceQ;
    bool m_CurveNeedsRescale; // not stored: set by reading data of version 2 or older
};
