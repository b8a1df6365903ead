// The audio source's settings: construction, reset and clamps, the stored form, the setters
// that reach every channel, the per-frame spatial update and the distance roll-off.
#include <algorithm>
#include <cmath>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBuiltinFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioComponentSupport.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

// Keeps an audio source's settings in range and carries them to its main channel and its
// one-shots. A setter stores the value on the source first, then ForEachChannel hands the source
// to a callback per valid channel; ApplyAllParameters replays the stored values the same way when
// AwakeFromLoad finds the source active. The distance curves are not pushed by their setters:
// UpdateChannel3D samples them, called from either Update or FixedUpdate according to the velocity
// mode. Transfer may read older layouts, converting their curves to distance / MaxDistance, and
// CheckConsistency fills empty curves and clamps fields. Accesses to the custom roll-off curve
// after construction take m_RolloffLock.
AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ManagerNode(this), m_ScheduledNode(this), m_RequestedDelay(0.0),
      m_HasScheduledStartDelay(false), m_ConeInsideAngle(360), m_ConeOutsideAngle(360), m_ConeOutsideVolume(1),
      Priority(128), DopplerLevel(1), MinDistance(1), MaxDistance(500), Pan2D(0), m_Pitch(1), m_Volume(1),
      rolloffMode(kRolloffLogarithmic), Loop(false), Mute(false), BypassEffects(false), BypassListenerEffects(false),
      BypassReverbZones(false), m_IgnoreListenerPause(false), m_dryGroup(nullptr), m_wetGroup(nullptr),
      m_IgnoreListenerVolume(false), m_PlayOnAwake(true), m_HasScheduledEndDelay(false),
      m_VelocityUpdateMode(kVelocityUpdateAuto), m_LastPosition(0, 0, 0), m_PausedAtDSPClock(0), m_SamplePosition(0),
      m_Pause(true), m_PlayingDSP(nullptr), m_LoadedFromOlderVersion(false)
{
    // A new source starts with pan level 1, while CheckConsistency gives an empty pan curve 0, so
    // a source that has been through Reset ends up with a different pan level from a newly
    // constructed one.
    SetConstantCurve(panLevelCustomCurve, 1.0f);
    SetConstantCurve(spreadCustomCurve, 0.0f);
    SetConstantCurve(reverbZoneMixCustomCurve, 1.0f);
    rolloffCustomCurve.m_Curve.resize(2);
    rolloffCustomCurve.m_Curve[0].value = 1.0f;
    rolloffCustomCurve.m_Curve[1].time = 1.0f;
}

AudioSource::~AudioSource()
{
    // Both nodes are unlinked first, so neither list can reach the source while the rest of it is
    // torn down.
    m_ScheduledNode.RemoveFromList();
    m_ManagerNode.RemoveFromList();
    // Channels still referring to the source (queued while a sound loads) forget it.
    if (m_Channel.IsValid())
    {
        // The channel can outlive the source, so both the back pointer and the callback are
        // cleared; otherwise the end of the sound would call into a destroyed object.
        m_Channel->m_Owner = nullptr;
        m_Channel->m_OnDestroyed = nullptr;
    }
    // Each pass takes the front entry and unlinks it, which is what ends the loop. The entry must
    // leave the list before it is deleted, since the list runs through the entry itself.
    while (!m_OneShots.empty())
    {
        OneShot& oneShot = m_OneShots.front();
        if (oneShot.channel.IsValid())
        {
            oneShot.channel->m_Owner = nullptr;
            oneShot.channel->m_OnDestroyed = nullptr;
        }
        oneShot.RemoveFromList();
        KAVRI_DELETE(&oneShot, kMemAudio);
    }
}

// Scalars are set directly, but the curves are only emptied: the closing CheckConsistency call
// sees them empty and writes their default keys. That call therefore has to stay last.
void AudioSource::Reset()
{
    Super::Reset();
    Pan2D = 0;
    MaxDistance = 500;
    rolloffMode = kRolloffLogarithmic;
    Loop = Mute = BypassEffects = BypassListenerEffects = BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_Pitch = 1;
    m_Volume = 1;
    Priority = 128;
    DopplerLevel = 1;
    MinDistance = 1;
    m_ConeInsideAngle = m_ConeOutsideAngle = 360;
    m_ConeOutsideVolume = 1;
    m_PlayOnAwake = true;
    {
        // The guard gets its own scope because CheckConsistency locks the same mutex, and a
        // std::mutex must not be locked twice by one thread.
        std::lock_guard<std::mutex> guard(m_RolloffLock);
        rolloffCustomCurve.m_Curve.clear();
    }
    panLevelCustomCurve.m_Curve.clear();
    spreadCustomCurve.m_Curve.clear();
    reverbZoneMixCustomCurve.m_Curve.clear();
    CheckConsistency();
}

namespace
{
// An empty curve gets `fallback` as its one key; a single key's value is clamped.
void KeepCurveInRange(AnimationCurve& curve, float fallback, float maximum)
{
    // A curve with two or more keys passes through unchanged, so code that samples one cannot rely
    // on its values being in range and has to clamp the result where that matters.
    if (curve.m_Curve.empty())
        SetConstantCurve(curve, fallback);
    else if (curve.m_Curve.size() == 1)
        curve.m_Curve[0].value = std::clamp(curve.m_Curve[0].value, 0.0f, maximum);
}
} // namespace

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    Priority = std::clamp(Priority, 0, 256);
    // SetPitch does not apply this range, so a pitch of 5 set through it stays 5 until the next
    // consistency check brings it down to 3.
    m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
    DopplerLevel = std::clamp(DopplerLevel, 0.0f, 5.0f);
    MinDistance = std::max(MinDistance, 0.0f);
    // MinDistance is clamped first because this limit builds on it. With both distances 0 the
    // maximum becomes 0.000001, which keeps later divisions by MaxDistance finite. At larger
    // values the margin is lost in the rounding to float: a minimum of 500 gives a maximum of
    // exactly 500, so code that divides by the difference must still handle zero.
    MaxDistance = float(std::max(double(MaxDistance), double(MinDistance) + 1e-6));
    {
        // KeepCurveInRange takes no lock itself, so the roll-off curve is handled inside this
        // scope, while the other three curves are handled outside it.
        std::lock_guard<std::mutex> guard(m_RolloffLock);
        if (rolloffCustomCurve.m_Curve.empty())
        {
            rolloffCustomCurve.m_Curve.resize(2);
            rolloffCustomCurve.m_Curve[0] = AnimationCurve::Keyframe();
            rolloffCustomCurve.m_Curve[0].value = 1.0f;
            rolloffCustomCurve.m_Curve[1] = AnimationCurve::Keyframe();
            rolloffCustomCurve.m_Curve[1].time = 1.0f;
        }
        else
            KeepCurveInRange(rolloffCustomCurve, 1.0f, 1.0f);
    }
    KeepCurveInRange(panLevelCustomCurve, 0.0f, 1.0f);
    // Spread is held as a fraction of a full circle, hence the limit of 1 rather than 360.
    KeepCurveInRange(spreadCustomCurve, 0.0f, 1.0f);
    // The reverb mix may go up to 1.1 because the part above 1 is turned into a boost by
    // UpdateChannel3D.
    KeepCurveInRange(reverbZoneMixCustomCurve, 1.0f, 1.1f);
    AudioClip* clip = GetClip();
    // For data read from an older version the clip decides between 2D and 3D: if it is not marked
    // m_Legacy3D, a constant pan curve is forced to 0 and the reverb mix with it. A pan curve with
    // several keys is left alone. Indexing key 0 of the reverb curve relies on the call above
    // having filled it if it was empty.
    if (m_LoadedFromOlderVersion && clip != nullptr && panLevelCustomCurve.m_Curve.size() == 1 && !clip->m_Legacy3D)
    {
        panLevelCustomCurve.m_Curve[0].value = 0.0f;
        reverbZoneMixCustomCurve.m_Curve[0].value = 0.0f;
    }
}

// Settings are sent to channels only if the source has a game object, is enabled and the object is
// active; otherwise the base class call is all that happens.
void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetGameObjectPtr() != nullptr && GetEnabled() && GetGameObject().IsActive())
    {
        ApplyAllParameters();
        // Starting from the present position keeps the first velocity from being worked out
        // against the origin, which the constructor put in m_LastPosition.
        if ((int(mode) & (1 | 4 | 8)) != 0)
            m_LastPosition = QueryComponent<Transform>()->GetPosition();
    }
    Super::AwakeFromLoad(mode);
}

void AudioSource::Update()
{
    JoinNewScriptFilters();
    // The automatic mode is replaced by the manager's answer, so the question is not repeated once
    // a definite mode is stored. FixedUpdate does the same, and whichever of the two runs first
    // settles it.
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    if (m_VelocityUpdateMode == kVelocityUpdateDynamic)
        UpdateAllChannels3D();
}

void AudioSource::FixedUpdate()
{
    if (m_VelocityUpdateMode == kVelocityUpdateAuto)
        m_VelocityUpdateMode = AudioManager::GetAutomaticUpdateMode(GetGameObject());
    // The mode matches at most one of the two update methods, so the positions are sampled at one
    // steady rate and not by both.
    if (m_VelocityUpdateMode == kVelocityUpdateFixed)
        UpdateAllChannels3D();
}

// --- Setters: each stores the value and sends it to the main channel and every one-shot ---

void AudioSource::ForEachChannel(void (*apply)(SoundChannelInstance&, const AudioSource&))
{
    // The callback is a plain function pointer, so lambdas passed here cannot capture anything and
    // must read their values from the source. That is why every caller stores the new value before
    // calling.
    if (m_Channel.IsValid())
        apply(*m_Channel.GetInstance(), *this);
    for (OneShot& oneShot : m_OneShots)
        if (oneShot.channel.IsValid())
            apply(*oneShot.channel.GetInstance(), *this);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        channel.m_Volume = source.m_Volume;
        channel.UpdateVolume();
    });
}

// A rejected pitch leaves both m_Pitch and the channels as they were. ApplyAllParameters passes
// the stored pitch through here too, so the same checks and warnings apply to loaded values.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                            GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    AudioClip* clip = GetClip();
    // Playing backwards needs decoded samples at hand, so a negative pitch is refused for a
    // compressed clip that is not decompressed on load. Without a clip there is nothing to check
    // and the value is accepted.
    if (pitch < 0.0f && clip != nullptr && clip->GetCompressionFormat() != 0 && clip->m_LoadType != kDecompressOnLoad)
    {
        WarningStringObject("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                            "supported for AudioClips which are stored in an uncompressed format or will be "
                            "decompressed at load time.",
                            GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        channel.m_Pitch = source.m_Pitch;
        channel.UpdatePitch();
    });
}

// Does not use ForEachChannel because the two kinds of channel differ: the main one follows the
// setting, while one-shots are always told not to loop, so that they come to an end.
void AudioSource::SetLoop(bool loop)
{
    Loop = loop;
    if (m_Channel.IsValid())
        m_Channel->SetLoop(Loop);
    for (OneShot& oneShot : m_OneShots)
        if (oneShot.channel.IsValid())
            oneShot.channel->SetLoop(false);
}

void AudioSource::SetMute(bool mute)
{
    Mute = mute;
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) { channel.setMute(source.Mute); });
}

void AudioSource::SetPriority(int priority)
{
    Priority = std::clamp(priority, 0, 256);
    ForEachChannel(
        [](SoundChannelInstance& channel, const AudioSource& source) { channel.setPriority(source.Priority); });
}

void AudioSource::SetDopplerLevel(float level)
{
    DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        channel.set3DDopplerLevel(source.DopplerLevel);
    });
}

void AudioSource::SetMinDistance(float distance)
{
    MinDistance = std::max(distance, 0.0f);
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        // The maximum sent is raised if needed, but MaxDistance itself is not changed. With
        // MaxDistance 500, setting a minimum of 600 sends 600 and 600 while the field still holds
        // 500.
        channel.set3DMinMaxDistance(source.MinDistance, std::max(source.MaxDistance, source.MinDistance));
    });
}

void AudioSource::SetMaxDistance(float distance)
{
    // A maximum below the minimum is raised to it, so the pair sent to the channels is ordered.
    MaxDistance = std::max(distance, MinDistance);
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        channel.set3DMinMaxDistance(source.MinDistance, source.MaxDistance);
    });
}

void AudioSource::SetPan(float pan)
{
    Pan2D = std::clamp(pan, -1.0f, 1.0f);
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) { channel.setPan(source.Pan2D); });
}

// Reads the curve at its near end only; for a pan curve with several keys this is the blend at the
// listener, not the one in effect farther away.
float AudioSource::GetSpatialBlend() const { return CurveValueAtDistance(panLevelCustomCurve, 0.0f); }

// Replaces the whole curve, including any keys that varied with distance. Channels take up the new
// blend at their next spatial update; the same holds for reverb zone mix and spread.
void AudioSource::SetSpatialBlend(float blend) { SetConstantCurve(panLevelCustomCurve, std::clamp(blend, 0.0f, 1.0f)); }

float AudioSource::GetReverbZoneMix() const { return CurveValueAtDistance(reverbZoneMixCustomCurve, 0.0f); }

void AudioSource::SetReverbZoneMix(float mix)
{
    SetConstantCurve(reverbZoneMixCustomCurve, std::clamp(mix, 0.0f, 1.1f));
}

float AudioSource::GetSpread() const { return CurveValueAtDistance(spreadCustomCurve, 0.0f) * 360.0f; }

void AudioSource::SetSpread(float degrees)
{
    // Degrees are stored as a fraction: 90 becomes 0.25, which GetSpread multiplies back to 90.
    SetConstantCurve(spreadCustomCurve, std::clamp(degrees, 0.0f, 360.0f) / 360.0f);
}

void AudioSource::SetRolloffCurve(const AnimationCurve& curve)
{
    // The copy is made under the lock so that GetRolloffGain cannot evaluate a half-written curve.
    // Values are not clamped here; the gain is clamped after evaluation.
    std::lock_guard<std::mutex> guard(m_RolloffLock);
    rolloffCustomCurve = curve;
}

void AudioSource::SetBypassEffects(bool bypass)
{
    BypassEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    BypassListenerEffects = bypass;
    ApplyRouting();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    // Besides the routing, this flag makes UpdateChannel3D use a reverb mix of 0.
    BypassReverbZones = bypass;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    ApplyRouting();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    m_IgnoreListenerPause = ignore;
    // Only the pause state depends on this flag, so the routing is left as it is.
    UpdatePauseState();
}

// Going through the setters clamps the stored values again on the way to the channels.
void AudioSource::ApplyAllParameters()
{
    ApplyRouting();
    ForEachChannel([](SoundChannelInstance& channel, const AudioSource& source) {
        channel.set3DConeSettings(source.m_ConeInsideAngle, source.m_ConeOutsideAngle, source.m_ConeOutsideVolume);
    });
    SetDopplerLevel(DopplerLevel);
    SetPitch(m_Pitch);
    SetPriority(Priority);
    // The minimum goes before the maximum, because SetMaxDistance compares against MinDistance and
    // must see its clamped value.
    SetMinDistance(MinDistance);
    SetMaxDistance(MaxDistance);
    SetPan(Pan2D);
    SetVolume(m_Volume);
    SetLoop(Loop);
    SetMute(Mute);
}

// --- Spatial update and roll-off ---

void AudioSource::UpdateAllChannels3D()
{
    if (!IsActiveAndEnabled())
        return;
    for (OneShot& oneShot : m_OneShots)
        if (oneShot.channel.IsValid())
            UpdateChannel3D(oneShot.channel);
    if (m_Channel.IsValid())
        UpdateChannel3D(m_Channel);
}

bool AudioSource::UpdateChannel3D(SoundChannel& channel)
{
    if (!channel.IsValid())
        return false;
    SoundChannelInstance& instance = *channel.GetInstance();
    // A channel whose sound ended on the mixer's thread answers "not playing" until the audio
    // update reports the end; its other calls fail, so it gets no spatial update.
    bool playing = false;
    // Either a failed query or a "not playing" answer ends the update here, before any position or
    // curve value is sent.
    if (instance.isPlaying(playing) != AudioKit::kOk || !playing)
        return false;
    const Transform& transform = *QueryComponent<Transform>();
    const Vector3f position = transform.GetPosition();
    const Vector3f velocity = MotionVelocity(GetGameObject(), position, m_LastPosition);
    const Vector3f forward = UnitDirectionOrZero(transform, Vector3f(0, 0, 1));
    instance.set3DConeOrientation(AudioKit::Vector{forward.x, forward.y, forward.z});
    const AudioKit::Vector kitPosition = {position.x, position.y, position.z};
    const AudioKit::Vector kitVelocity = {velocity.x, velocity.y, velocity.z};
    instance.set3DAttributes(&kitPosition, &kitVelocity);
    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    // Distance has no meaning without a listener, so pan level, reverb and spread then keep the
    // values the channel already has, while position and cone direction have been updated above.
    if (listener != nullptr)
    {
        // The curves are read against this fraction, not against units: with MaxDistance 500, a
        // listener 250 away gives t = 0.5. Past the maximum, t exceeds 1.
        const float t = Magnitude(position - listener->GetLastPosition()) / MaxDistance;
        instance.set3DPanLevel(std::clamp(CurveValueAtDistance(panLevelCustomCurve, t), 0.0f, 1.0f));
        const float mix = BypassReverbZones ? 0.0f : CurveValueAtDistance(reverbZoneMixCustomCurve, t);
        AudioKit::ReverbChannelProperties reverb = {};
        // The current properties are fetched first so that only the room level changes and the
        // other fields go back as they were.
        instance.getReverbProperties(reverb);
        // The mix becomes a level in hundredths of a decibel. A mix of 0.5 gives 2000 x
        // log10(0.5), about -602; 1 gives 0; 1.1 gives a boost of about 1000. Zero or less takes
        // the fixed -10000, since the logarithm is not defined there.
        reverb.room = mix > 1.0f ? int((mix - 1.0f) * 10000.0f) : mix > 0.0f ? int(2000.0f * std::log10(mix)) : -10000;
        instance.setReverbProperties(&reverb);
        if (GetClip() != nullptr)
            instance.set3DSpread(CurveValueAtDistance(spreadCustomCurve, t) * 360.0f);
        // A low-pass filter on the same game object follows the same normalised distance as the
        // curves.
        if (AudioLowPassFilter* lowPass = GetGameObject().QueryComponent<AudioLowPassFilter>())
            lowPass->DriveCutoffByDistance(t);
    }
    m_LastPosition = position;
    return true;
}

// Each mode computes a raw gain that may leave the range, and the clamp at the end brings it to
// 0..1. An unknown mode, or a custom roll-off with a maximum of 0, keeps the initial full gain.
float AudioSource::GetRolloffGain(float distance) const
{
    const float minimum = MinDistance, maximum = MaxDistance;
    float gain = 1.0f;
    switch (rolloffMode)
    {
        case kRolloffLogarithmic:
        {
            float d = distance;
            AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            // The manager's scale stretches only the part beyond the minimum distance, so the gain
            // stays continuous there. With minimum 1, distance 4 and scale 2, d is 3 x 2 + 1 = 7
            // and the gain 1/7; with scale 1 it would be 1/4.
            if (distance > minimum && scale != 1.0f)
                d = (distance - minimum) * scale + minimum;
            // The lower bound on d avoids dividing by zero at the source's own position. Inside
            // the minimum distance the quotient exceeds 1 and is clamped to full gain.
            gain = minimum / std::max(d, 1e-6f);
            break;
        }
        case kRolloffLinear:
            // With minimum 10 and maximum 110, a distance of 60 gives 50 / 100 = 0.5. An empty
            // span would divide by zero, so it yields full gain at any distance.
            gain = maximum - minimum <= 0.0f ? 1.0f : (maximum - distance) / (maximum - minimum);
            break;
        case kRolloffCustom:
            if (maximum > 0.0f)
            {
                std::lock_guard<std::mutex> guard(m_RolloffLock);
                gain = EvaluateAudioCurve(rolloffCustomCurve, distance / maximum);
            }
            break;
        default: break;
    }
    return std::clamp(gain, 0.0f, 1.0f);
}

// --- Stored form ---

namespace
{
// The roll-off of the first stored version as a custom curve: the volume falls as
// 1 / ((d - 1) x factor + 1), kept between the minimum and maximum volume; keys at distance 0, at
// 0.1 doubling up to the max distance, and at the max distance. The caller rescales it to
// distance / max distance as the custom roll-off reads it (as data of version 2 is rescaled).
void RebuildVersion1RolloffCurve(AnimationCurve& curve, float volume, float factor, float minVolume, float maxVolume,
                                 float maxDistance)
{
    const auto gain = [&](float d) {
        const float denominator = (d - 1.0f) * factor + 1.0f;
        // Close to the source the denominator can reach zero or below: with factor 2 at distance 0
        // it is -1. Full gain is used there instead of a negative or infinite one.
        const float g = denominator > 0.0f ? 1.0f / denominator : 1.0f;
        return std::max(minVolume, std::min(volume * g, maxVolume));
    };
    curve.m_Curve.clear();
    curve.AddKey(AnimationCurve::Keyframe(0.0f, gain(0.0f), 0.0f, 0.0f));
    if (maxDistance > 0.1f)
        for (float d = 0.1f; d < maxDistance; d *= 2.0f)
        {
            // Slopes are measured numerically over a tenth of the key's distance, separately to
            // the left and right, so a kink where the gain meets a volume limit is kept.
            const float e = d / 10.0f;
            curve.AddKey(
                AnimationCurve::Keyframe(d, gain(d), (gain(d) - gain(d - e)) / e, (gain(d + e) - gain(d)) / e));
        }
    curve.AddKey(AnimationCurve::Keyframe(maxDistance, gain(maxDistance), 0.0f, 0.0f));
}

// Curves stored against distance become curves against distance / max distance.
void RescaleDistanceCurve(AnimationCurve& curve, float maxDistance)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // distances.
    if (!(maxDistance > 0.0f))
        return;
    for (AnimationCurve::Keyframe& key : curve.m_Curve)
    {
        key.time /= maxDistance;
        // Shrinking the time axis steepens the curve by the same factor. With a maximum of 500, a
        // key at 250 with slope -0.002 moves to 0.5 with slope -1, which describes the same shape.
        key.inSlope *= maxDistance;
        key.outSlope *= maxDistance;
    }
    // The keys were edited in place, so anything the curve cached from the old times and slopes
    // has to be dropped.
    curve.InvalidateCache();
}
} // namespace

template<class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    // CheckConsistency reads this flag later, when the clip can be asked whether it was a 3D one.
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_LoadedFromOlderVersion = true;
    if (transfer.IsOldVersion(1))
    {
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
        transfer.Transfer(m_audioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(Loop, "Loop");
        std::lock_guard<std::mutex> guard(m_RolloffLock);
        // Volume, limits and factor must have been read before this point. This branch does not
        // read MaxDistance, so the value the object already holds sets the curve's extent, and the
        // rescaling below must use the same one.
        RebuildVersion1RolloffCurve(rolloffCustomCurve, m_Volume, rolloffFactor, minVolume, maxVolume, MaxDistance);
        RescaleDistanceCurve(rolloffCustomCurve, MaxDistance);
        rolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_audioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaStoredHint);
    // Padding after the bools; calls and alignment must keep their order, since a binary stream is
    // read back by position.
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(Loop, "Loop");
    transfer.Transfer(Mute, "Mute");
    transfer.Align();
    transfer.Transfer(Priority, "Priority");
    transfer.Transfer(DopplerLevel, "DopplerLevel");
    transfer.Transfer(MinDistance, "MinDistance");
    transfer.Transfer(MaxDistance, "MaxDistance");
    transfer.Transfer(Pan2D, "Pan2D");
    transfer.Transfer(rolloffMode, "rolloffMode");
    transfer.Transfer(BypassEffects, "BypassEffects");
    transfer.Transfer(BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    {
        // The guard covers just this curve and is released before the version 2 step below locks
        // the mutex again.
        std::lock_guard<std::mutex> guard(m_RolloffLock);
        transfer.Transfer(rolloffCustomCurve, "rolloffCustomCurve");
    }
    transfer.Transfer(panLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(spreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(reverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Runs after all fields are read because the rescaling needs the stored MaxDistance. The
    // reverb zone mix curve is not part of the conversion and stays as read.
    if (transfer.IsOldVersion(2))
    {
        std::lock_guard<std::mutex> guard(m_RolloffLock);
        for (AnimationCurve* curve : {&rolloffCustomCurve, &panLevelCustomCurve, &spreadCustomCurve})
            RescaleDistanceCurve(*curve, MaxDistance);
    }
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)
