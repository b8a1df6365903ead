/*
 * Supplies the defaults, limits, stored form and unit parameters of five sound filters. Each
 * constructor chooses the kit unit type and then calls Reset, so the settings hold defaults before
 * stored data or a script replaces them. Update sends the fields as they stand, without clamping,
 * so CheckConsistency has to run first where values may be out of range. The low-pass filter goes
 * further: its cutoff can be recomputed from a distance curve, and curves from older data are
 * rescaled once at awakening.
 */
#include "Runtime/Audio/AudioBuiltinFilters.h"
#include <algorithm>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioComponentSupport.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
// Clamps in place through the reference, so callers can loop over the addresses of several fields.
void ClampFilterValue(float& value, float minimum, float maximum) { value = std::clamp(value, minimum, maximum); }
} // namespace

// --- Chorus ---

AudioChorusFilter::AudioChorusFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = AudioKit::kDspTypeChorus;
    // A virtual call inside a constructor runs this class's own version, so exactly these defaults
    // are set, after the base part is built.
    Reset();
}

void AudioChorusFilter::Reset()
{
    Super::Reset();
    m_DryMix = m_WetMix1 = m_WetMix2 = m_WetMix3 = 0.5f;
    m_Delay = 40.0f;
    m_Rate = 0.8f;
    m_Depth = 0.03f;
}

void AudioChorusFilter::CheckConsistency()
{
    Super::CheckConsistency();
    for (float* mix : {&m_DryMix, &m_WetMix1, &m_WetMix2, &m_WetMix3})
        ClampFilterValue(*mix, 0.0f, 1.0f);
    ClampFilterValue(m_Delay, 0.1f, 100.0f);
    ClampFilterValue(m_Rate, 0.0f, 20.0f);
    ClampFilterValue(m_Depth, 0.0f, 1.0f);
}

void AudioChorusFilter::Update()
{
    // The array order is the unit's parameter numbering: index 0 is the dry mix, 4 the delay and 6
    // the depth. Reordering it would send values to the wrong parameters.
    const float values[7] = {m_DryMix, m_WetMix1, m_WetMix2, m_WetMix3, m_Delay, m_Rate, m_Depth};
    for (int i = 0; i < 7; ++i)
        SetDSPParameter(i, values[i]);
}

template<class TransferFunction> void AudioChorusFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order and the quoted names belong to the stored form; changing either changes how
    // existing data is read.
    transfer.Transfer(m_DryMix, "m_DryMix");
    transfer.Transfer(m_WetMix1, "m_WetMix1");
    transfer.Transfer(m_WetMix2, "m_WetMix2");
    transfer.Transfer(m_WetMix3, "m_WetMix3");
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_Rate, "m_Rate");
    transfer.Transfer(m_Depth, "m_Depth");
}

// --- Distortion ---

AudioDistortionFilter::AudioDistortionFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = AudioKit::kDspTypeDistortion;
    Reset();
}

void AudioDistortionFilter::Reset()
{
    Super::Reset();
    m_DistortionLevel = 0.5f;
}

void AudioDistortionFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampFilterValue(m_DistortionLevel, 0.0f, 1.0f);
}

void AudioDistortionFilter::Update() { SetDSPParameter(0, m_DistortionLevel); }

template<class TransferFunction> void AudioDistortionFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DistortionLevel, "m_DistortionLevel");
}

// --- Echo ---

AudioEchoFilter::AudioEchoFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = AudioKit::kDspTypeEcho;
    Reset();
}

void AudioEchoFilter::Reset()
{
    Super::Reset();
    m_Delay = 500;
    m_DecayRatio = 0.5f;
    m_DryMix = 1.0f;
    m_WetMix = 1.0f;
}

void AudioEchoFilter::CheckConsistency()
{
    Super::CheckConsistency();
    // Compared as a signed value: a stored delay of 2^31 or more reads as negative and becomes 10.
    m_Delay = uint32_t(std::clamp(int32_t(m_Delay), 10, 5000));
    for (float* value : {&m_DecayRatio, &m_WetMix, &m_DryMix})
        ClampFilterValue(*value, 0.0f, 1.0f);
}

void AudioEchoFilter::Update()
{
    // The delay is kept as whole milliseconds and converted here because parameters are sent as
    // floats. The numbers go from 1 to 3: parameter 2 is not set by this filter.
    SetDSPParameter(0, float(m_Delay));
    SetDSPParameter(1, m_DecayRatio);
    SetDSPParameter(3, m_DryMix);
    SetDSPParameter(4, m_WetMix);
}

template<class TransferFunction> void AudioEchoFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The wet mix is stored before the dry mix, while Update sends dry (3) before wet (4); the two
    // orders are independent.
    transfer.Transfer(m_Delay, "m_Delay");
    transfer.Transfer(m_DecayRatio, "m_DecayRatio");
    transfer.Transfer(m_WetMix, "m_WetMix");
    transfer.Transfer(m_DryMix, "m_DryMix");
}

// --- High-pass ---

AudioHighPassFilter::AudioHighPassFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_DSPType = AudioKit::kDspTypeHighPass;
    Reset();
}

void AudioHighPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_HighpassResonanceQ = 1.0f;
}

void AudioHighPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    ClampFilterValue(m_HighpassResonanceQ, 1.0f, 10.0f);
}

void AudioHighPassFilter::Update()
{
    SetDSPParameter(0, m_CutoffFrequency);
    SetDSPParameter(1, m_HighpassResonanceQ);
}

template<class TransferFunction> void AudioHighPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_HighpassResonanceQ, "m_HighpassResonanceQ");
}

// --- Low-pass ---

AudioLowPassFilter::AudioLowPassFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_CurveNeedsRescale(false)
{
    m_DSPType = AudioKit::kDspTypeLowPass;
    Reset();
}

void AudioLowPassFilter::Reset()
{
    Super::Reset();
    m_CutoffFrequency = 5000.0f;
    m_LowpassResonanceQ = 1.0f;
    lowpassLevelCustomCurve.m_Curve.clear();
    // The curve was just emptied, so this call fills it again from the default cutoff: 1 - 5000 /
    // 22000, about 0.77.
    CheckConsistency();
}

void AudioLowPassFilter::CheckConsistency()
{
    Super::CheckConsistency();
    ClampFilterValue(m_CutoffFrequency, 10.0f, 22000.0f);
    ClampFilterValue(m_LowpassResonanceQ, 1.0f, 10.0f);
    // Runs after the cutoff is clamped, so the constant level stays between 0 (22000 Hz) and just
    // under 1 (10 Hz). A curve that already has keys is left alone.
    if (lowpassLevelCustomCurve.m_Curve.empty())
        SetConstantCurve(lowpassLevelCustomCurve, 1.0f - m_CutoffFrequency / 22000.0f);
}

void AudioLowPassFilter::Update()
{
    SetDSPParameter(0, m_CutoffFrequency);
    SetDSPParameter(1, m_LowpassResonanceQ);
}

void AudioLowPassFilter::DriveCutoffByDistance(float t)
{
    // A curve with a single key holds no distance information, so the cutoff set by hand stays in
    // force.
    if (lowpassLevelCustomCurve.m_Curve.size() <= 1)
        return;
    // Level 0 gives 22000 Hz, 0.5 gives 11005 Hz and 1 gives 10 Hz, so levels from 0 to 1 stay
    // within the clamp range. The result overwrites the cutoff field itself.
    m_CutoffFrequency = 22000.0f - 21990.0f * CurveValueAtDistance(lowpassLevelCustomCurve, t);
    Update();
}

void AudioLowPassFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_CurveNeedsRescale)
        return;
    const AudioSource* source = GetGameObjectPtr() != nullptr ? QueryComponent<AudioSource>() : nullptr;
    // Written as a negated comparison so that zero, negative and NaN distances all stop here,
    // before the division. The flag stays set, so a later awakening can still rescale.
    if (source == nullptr || !(source->GetMaxDistance() > 0.0f))
        return;
    const float maxDistance = source->GetMaxDistance();
    for (AnimationCurve::Keyframe& key : lowpassLevelCustomCurve.m_Curve)
    {
        // Dividing time by the distance means slopes must be multiplied by it to keep the curve's
        // shape. With a max distance of 500, a key at 250 moves to 0.5 and a slope of 0.002
        // becomes 1.
        key.time /= maxDistance;
        key.inSlope *= maxDistance;
        key.outSlope *= maxDistance;
    }
    // The keys were edited directly, so whatever the curve cached from the old times has to be
    // dropped.
    lowpassLevelCustomCurve.InvalidateCache();
    m_CurveNeedsRescale = false; // a later awakening must not scale it again
}

template<class TransferFunction> void AudioLowPassFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Reading only marks the curve; the rescale waits for AwakeFromLoad, where the source's max
    // distance can be looked up.
    if (transfer.IsVersionSmallerOrEqual(2))
        m_CurveNeedsRescale = true;
    transfer.Transfer(m_CutoffFrequency, "m_CutoffFrequency");
    transfer.Transfer(m_LowpassResonanceQ, "m_LowpassResonanceQ");
    transfer.Transfer(lowpassLevelCustomCurve, "lowpassLevelCustomCurve");
}

IMPLEMENT_REGISTER_CLASS(AudioChorusFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioChorusFilter)
IMPLEMENT_REGISTER_CLASS(AudioDistortionFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioDistortionFilter)
IMPLEMENT_REGISTER_CLASS(AudioEchoFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioEchoFilter)
IMPLEMENT_REGISTER_CLASS(AudioHighPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioHighPassFilter)
IMPLEMENT_REGISTER_CLASS(AudioLowPassFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioLowPassFilter)
