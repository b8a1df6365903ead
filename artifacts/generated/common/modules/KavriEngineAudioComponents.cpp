// KavriEngine.AudioSource, AudioClip, the listener's velocity mode, the built-in filters and the
// Microphone: the script API of the audio components. A destroyed component or clip raises the null-reference
// exception; filter setters store the value as given (the component clamps at its next
// consistency check) and send it to the unit.
#include <cmath>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioBuiltinFilters.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/mixer/AudioMixerGroup.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Carries script calls over to the native audio objects. Calls on a source, filter, listener or
// clip resolve the managed self through ScriptingSelf, directly or by the two helpers here, and
// then read or write the native object; the obsolete volume properties only report. Source
// properties go through accessors, while most filter setters assign a member and then call Update.
// Array calls take their length from the managed array and pass its own memory, so samples are
// read or filled in place. Listener output and microphone calls start from the audio manager and
// do nothing, or answer with an empty result, when it is missing.
AudioSource& SourceSelf(MonoObject* self) { return ScriptingSelf<AudioSource>(self); }
// Gives a reference, so callers need no null test of their own: a null or destroyed clip has
// raised before anything is read from it.
AudioClip& ClipSelf(MonoObject* self) { return ScriptingSelf<AudioClip>(self); }

// Spectra come in power-of-two lengths the kit can transform; another length is the script's
// mistake, reported rather than answered with an untouched array.
const char* const kSpectrumLengthError =
    "%s.GetSpectrumData failed; the array's length (%d) must be a power of two from 64 to 8192";
// The range test also keeps out 0, which would pass the bit test. A power of two has a single bit
// set, so an AND with the number below it gives 0: 1024 & 1023 is 0, while 1000 & 999 is 992 and
// is refused.
bool IsSpectrumLength(int count) { return count >= 64 && count <= 8192 && (count & (count - 1)) == 0; }

// The script setter refuses what the source's own check would only warn about in other words.
void SetPitchFromScript(AudioSource& source, float pitch)
{
    // NaN compares false with every number, so a later minimum or maximum test could let it
    // through. It is stopped here explicitly and the source keeps the pitch it had.
    if (std::isnan(pitch))
    {
        WarningStringObject("Attempt to set pitch to NaN value from script ignored!", source.GetInstanceID());
        return;
    }
    // Catches both signs of infinity. The branch is separate from the NaN one so that the warning
    // can say which kind of value arrived.
    if (std::isinf(pitch))
    {
        WarningStringObject("Attempt to set pitch to infinite value from script ignored!", source.GetInstanceID());
        return;
    }
    // Finite values pass unchanged, zero and negative ones included; their range is not judged
    // here.
    source.SetPitch(pitch);
}

// The source properties from here on share one pattern: resolve the source, then make one accessor
// call. Nothing is cached on this side, so a read gives what the component's getter reports at
// that moment.
float AudioSource_Get_Custom_PropVolume(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetVolume();
}

// The number goes to SetVolume as the script gave it, so any limit has to be applied by the
// component.
void AudioSource_Set_Custom_PropVolume(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetVolume(value);
}

float AudioSource_Get_Custom_PropPitch(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetPitch();
}

// Goes through SetPitchFromScript instead of calling SetPitch, so a NaN or infinite value leaves
// the pitch alone and logs a warning with the source's ID.
void AudioSource_Set_Custom_PropPitch(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    SetPitchFromScript(s, value);
}

bool AudioSource_Get_Custom_PropLoop(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetLoop();
}

void AudioSource_Set_Custom_PropLoop(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetLoop(value);
}

bool AudioSource_Get_Custom_PropMute(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetMute();
}

void AudioSource_Set_Custom_PropMute(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetMute(value);
}

int32_t AudioSource_Get_Custom_PropPriority(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetPriority();
}

void AudioSource_Set_Custom_PropPriority(MonoObject* self, int32_t value)
{
    AudioSource& s = SourceSelf(self);
    s.SetPriority(value);
}

float AudioSource_Get_Custom_PropDopplerLevel(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetDopplerLevel();
}

void AudioSource_Set_Custom_PropDopplerLevel(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetDopplerLevel(value);
}

float AudioSource_Get_Custom_PropMinDistance(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetMinDistance();
}

// The minimum is not compared with the maximum at this level, so a script may set the pair in
// either order as far as this binding is concerned.
void AudioSource_Set_Custom_PropMinDistance(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetMinDistance(value);
}

float AudioSource_Get_Custom_PropMaxDistance(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetMaxDistance();
}

void AudioSource_Set_Custom_PropMaxDistance(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetMaxDistance(value);
}

float AudioSource_Get_Custom_PropPanStereo(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetPan();
}

// The script's panStereo is the native Pan; the names differ, so search for SetPan when following
// this value into the component.
void AudioSource_Set_Custom_PropPanStereo(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetPan(value);
}

float AudioSource_Get_Custom_PropSpatialBlend(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetSpatialBlend();
}

void AudioSource_Set_Custom_PropSpatialBlend(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetSpatialBlend(value);
}

float AudioSource_Get_Custom_PropSpread(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetSpread();
}

void AudioSource_Set_Custom_PropSpread(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetSpread(value);
}

float AudioSource_Get_Custom_PropReverbZoneMix(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetReverbZoneMix();
}

void AudioSource_Set_Custom_PropReverbZoneMix(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetReverbZoneMix(value);
}

int32_t AudioSource_Get_Custom_PropRolloffMode(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetRolloffMode();
}

// The mode crosses the script boundary as a plain integer, so the numbering of the script's enum
// and of the native modes has to agree.
void AudioSource_Set_Custom_PropRolloffMode(MonoObject* self, int32_t value)
{
    AudioSource& s = SourceSelf(self);
    s.SetRolloffMode(value);
}

// Three bypass flags follow, each with its own accessor pair; setting one makes no call for the
// other two.
bool AudioSource_Get_Custom_PropBypassEffects(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetBypassEffects();
}

void AudioSource_Set_Custom_PropBypassEffects(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetBypassEffects(value);
}

bool AudioSource_Get_Custom_PropBypassListenerEffects(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetBypassListenerEffects();
}

void AudioSource_Set_Custom_PropBypassListenerEffects(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetBypassListenerEffects(value);
}

bool AudioSource_Get_Custom_PropBypassReverbZones(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetBypassReverbZones();
}

void AudioSource_Set_Custom_PropBypassReverbZones(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetBypassReverbZones(value);
}

bool AudioSource_Get_Custom_PropIgnoreListenerVolume(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetIgnoreListenerVolume();
}

void AudioSource_Set_Custom_PropIgnoreListenerVolume(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetIgnoreListenerVolume(value);
}

bool AudioSource_Get_Custom_PropIgnoreListenerPause(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetIgnoreListenerPause();
}

void AudioSource_Set_Custom_PropIgnoreListenerPause(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetIgnoreListenerPause(value);
}

bool AudioSource_Get_Custom_PropPlayOnAwake(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetPlayOnAwake();
}

// Makes no Play call, so switching the flag on does not by itself start the source from here.
void AudioSource_Set_Custom_PropPlayOnAwake(MonoObject* self, bool value)
{
    AudioSource& s = SourceSelf(self);
    s.SetPlayOnAwake(value);
}

int32_t AudioSource_Get_Custom_PropVelocityUpdateMode(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return s.GetVelocityUpdateMode();
}

void AudioSource_Set_Custom_PropVelocityUpdateMode(MonoObject* self, int32_t value)
{
    AudioSource& s = SourceSelf(self);
    s.SetVelocityUpdateMode(value);
}

// The group is first seen as a plain Object and then cast with a type check, so the wrapper is
// asked for only as an AudioMixerGroup.
MonoObject* AudioSource_Get_Custom_PropOutputAudioMixerGroup(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(
        dynamic_pptr_cast<AudioMixerGroup>(static_cast<Object*>(SourceSelf(self).GetOutputAudioMixerGroup())));
}

// The source must be alive, but the group may be null: ScriptingObjectArgument then gives nullptr,
// which is handed to the source instead of raising.
void AudioSource_Set_Custom_PropOutputAudioMixerGroup(MonoObject* self, MonoObject* group)
{
    SourceSelf(self).SetOutputAudioMixerGroup(ScriptingObjectArgument<AudioMixerGroup>(group));
}

// minVolume, maxVolume and rolloffFactor are gone: the distances and the roll-off mode replaced
// them. Reading or writing one says so, also on a null or destroyed source (nothing of it is
// read); the getters give 0.
void ReportObsoleteVolumeProperty(MonoObject* self, const char* name)
{
    // ScriptingObjectArgument answers nullptr for a missing source, where SourceSelf would raise
    // before the message could be logged.
    const AudioSource* source = ScriptingObjectArgument<AudioSource>(self);
    // With no source the message carries the ID 0 and so points at no object.
    ErrorStringObject(Format("%s is not supported anymore. Use min-, maxDistance and rolloffMode instead.", name),
                      source != nullptr ? source->GetInstanceID() : 0);
}

float AudioSource_Get_Custom_PropMinVolume(MonoObject* self)
{
    ReportObsoleteVolumeProperty(self, "minVolume");
    return 0.0f;
}

// The value has no parameter name because it is dropped. A script that still writes the property
// keeps running, with one error logged per write.
void AudioSource_Set_Custom_PropMinVolume(MonoObject* self, float) { ReportObsoleteVolumeProperty(self, "minVolume"); }

float AudioSource_Get_Custom_PropMaxVolume(MonoObject* self)
{
    ReportObsoleteVolumeProperty(self, "maxVolume");
    return 0.0f;
}

void AudioSource_Set_Custom_PropMaxVolume(MonoObject* self, float) { ReportObsoleteVolumeProperty(self, "maxVolume"); }

float AudioSource_Get_Custom_PropRolloffFactor(MonoObject* self)
{
    ReportObsoleteVolumeProperty(self, "rolloffFactor");
    return 0.0f;
}

void AudioSource_Set_Custom_PropRolloffFactor(MonoObject* self, float)
{
    ReportObsoleteVolumeProperty(self, "rolloffFactor");
}

// Narrowed from double to float, which costs precision late in a long clip: around 600 seconds
// neighbouring floats lie about 0.00006 seconds apart, some 2.7 samples at 44100 Hz. timeSamples
// avoids that rounding.
float AudioSource_Get_Custom_PropTime(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return float(s.GetTime());
}

// Widening to double is exact, so no rounding is added here; the position is as fine as the
// script's float was.
void AudioSource_Set_Custom_PropTime(MonoObject* self, float value)
{
    AudioSource& s = SourceSelf(self);
    s.SetTime(double(value));
}

// Counts whole samples and never passes through a float, so it suits scripts that need an exact
// position.
int32_t AudioSource_Get_Custom_PropTimeSamples(MonoObject* self)
{
    AudioSource& s = SourceSelf(self);
    return int32_t(s.GetTimeSamples());
}

void AudioSource_Set_Custom_PropTimeSamples(MonoObject* self, int32_t value)
{
    AudioSource& s = SourceSelf(self);
    s.SetTimeSamples(uint32_t(value));
}

// Filter getters read the component's member and do not ask the audio unit, so they work from the
// stored setting alone.
float AudioLowPassFilter_Get_Custom_PropCutoffFrequency(MonoObject* self)
{
    return ScriptingSelf<AudioLowPassFilter>(self).m_CutoffFrequency;
}

// The assignment has to come before Update: Update takes no argument, so the new value can reach
// it only through the member.
void AudioLowPassFilter_Set_Custom_PropCutoffFrequency(MonoObject* self, float value)
{
    AudioLowPassFilter& filter = ScriptingSelf<AudioLowPassFilter>(self);
    filter.m_CutoffFrequency = value;
    filter.Update();
}

float AudioLowPassFilter_Get_Custom_PropLowpassResonanceQ(MonoObject* self)
{
    return ScriptingSelf<AudioLowPassFilter>(self).m_LowpassResonanceQ;
}

void AudioLowPassFilter_Set_Custom_PropLowpassResonanceQ(MonoObject* self, float value)
{
    AudioLowPassFilter& filter = ScriptingSelf<AudioLowPassFilter>(self);
    filter.m_LowpassResonanceQ = value;
    filter.Update();
}

// The low-pass component has a member of the same name. The template argument alone decides which
// component is resolved and read, so take care with it when copying one of these functions.
float AudioHighPassFilter_Get_Custom_PropCutoffFrequency(MonoObject* self)
{
    return ScriptingSelf<AudioHighPassFilter>(self).m_CutoffFrequency;
}

void AudioHighPassFilter_Set_Custom_PropCutoffFrequency(MonoObject* self, float value)
{
    AudioHighPassFilter& filter = ScriptingSelf<AudioHighPassFilter>(self);
    filter.m_CutoffFrequency = value;
    filter.Update();
}

float AudioHighPassFilter_Get_Custom_PropHighpassResonanceQ(MonoObject* self)
{
    return ScriptingSelf<AudioHighPassFilter>(self).m_HighpassResonanceQ;
}

void AudioHighPassFilter_Set_Custom_PropHighpassResonanceQ(MonoObject* self, float value)
{
    AudioHighPassFilter& filter = ScriptingSelf<AudioHighPassFilter>(self);
    filter.m_HighpassResonanceQ = value;
    filter.Update();
}

// The delay is held as a whole number and widened for the script, so a value set as 20.9 reads
// back as 20.
float AudioEchoFilter_Get_Custom_PropDelay(MonoObject* self)
{
    return float(ScriptingSelf<AudioEchoFilter>(self).m_Delay);
}

// Limits the value before storing it, unlike the decay ratio and the mixes below. The member is
// unsigned, and converting a negative or far too large float to an unsigned integer is undefined
// in C++, so the limits must be applied before the cast. For example 20.9 is stored as 20, 3 as 10
// and 9000 as 5000; positive infinity also ends at 5000.
void AudioEchoFilter_Set_Custom_PropDelay(MonoObject* self, float value)
{
    AudioEchoFilter& filter = ScriptingSelf<AudioEchoFilter>(self);
    // Truncated into the delay's range of 10 to 5000 ms; NaN is its shortest.
    filter.m_Delay = std::isnan(value) ? 10u : uint32_t(std::fmin(std::fmax(value, 10.0f), 5000.0f));
    filter.Update();
}

float AudioEchoFilter_Get_Custom_PropDecayRatio(MonoObject* self)
{
    return ScriptingSelf<AudioEchoFilter>(self).m_DecayRatio;
}

void AudioEchoFilter_Set_Custom_PropDecayRatio(MonoObject* self, float value)
{
    AudioEchoFilter& filter = ScriptingSelf<AudioEchoFilter>(self);
    filter.m_DecayRatio = value;
    filter.Update();
}

float AudioEchoFilter_Get_Custom_PropDryMix(MonoObject* self) { return ScriptingSelf<AudioEchoFilter>(self).m_DryMix; }

// Assigns the dry level alone. The wet level is not adjusted to match, so a crossfade between the
// two needs both setters.
void AudioEchoFilter_Set_Custom_PropDryMix(MonoObject* self, float value)
{
    AudioEchoFilter& filter = ScriptingSelf<AudioEchoFilter>(self);
    filter.m_DryMix = value;
    filter.Update();
}

float AudioEchoFilter_Get_Custom_PropWetMix(MonoObject* self) { return ScriptingSelf<AudioEchoFilter>(self).m_WetMix; }

void AudioEchoFilter_Set_Custom_PropWetMix(MonoObject* self, float value)
{
    AudioEchoFilter& filter = ScriptingSelf<AudioEchoFilter>(self);
    filter.m_WetMix = value;
    filter.Update();
}

float AudioDistortionFilter_Get_Custom_PropDistortionLevel(MonoObject* self)
{
    return ScriptingSelf<AudioDistortionFilter>(self).m_DistortionLevel;
}

// Stored exactly as passed, so a getter call after this one reads the member this function wrote,
// not a level computed from it.
void AudioDistortionFilter_Set_Custom_PropDistortionLevel(MonoObject* self, float value)
{
    AudioDistortionFilter& filter = ScriptingSelf<AudioDistortionFilter>(self);
    filter.m_DistortionLevel = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropDryMix(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_DryMix;
}

// The chorus has members of its own for the mix, so this is unrelated to the echo filter's
// m_DryMix even though the script property has the same name.
void AudioChorusFilter_Set_Custom_PropDryMix(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_DryMix = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropWetMix1(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_WetMix1;
}

// The three wet mixes are separate members with separate setters. A script that changes all of
// them runs Update three times, since there is no call here that sets them together.
void AudioChorusFilter_Set_Custom_PropWetMix1(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_WetMix1 = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropWetMix2(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_WetMix2;
}

void AudioChorusFilter_Set_Custom_PropWetMix2(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_WetMix2 = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropWetMix3(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_WetMix3;
}

void AudioChorusFilter_Set_Custom_PropWetMix3(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_WetMix3 = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropDelay(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_Delay;
}

// Assigned directly, without the 10 to 5000 limit that the echo filter's delay gets.
void AudioChorusFilter_Set_Custom_PropDelay(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_Delay = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropRate(MonoObject* self) { return ScriptingSelf<AudioChorusFilter>(self).m_Rate; }

// Rate and depth are stored independently; changing one here does not rescale the other.
void AudioChorusFilter_Set_Custom_PropRate(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_Rate = value;
    filter.Update();
}

float AudioChorusFilter_Get_Custom_PropDepth(MonoObject* self)
{
    return ScriptingSelf<AudioChorusFilter>(self).m_Depth;
}

void AudioChorusFilter_Set_Custom_PropDepth(MonoObject* self, float value)
{
    AudioChorusFilter& filter = ScriptingSelf<AudioChorusFilter>(self);
    filter.m_Depth = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropDryLevel(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_DryLevel;
}

// Assigns this one member and leaves m_ReverbPreset to the preset's own setter further down.
void AudioReverbFilter_Set_Custom_PropDryLevel(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_DryLevel = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropRoom(MonoObject* self) { return ScriptingSelf<AudioReverbFilter>(self).m_Room; }

void AudioReverbFilter_Set_Custom_PropRoom(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_Room = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropRoomHF(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_RoomHF;
}

void AudioReverbFilter_Set_Custom_PropRoomHF(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_RoomHF = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropRoomLF(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_RoomLF;
}

void AudioReverbFilter_Set_Custom_PropRoomLF(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_RoomLF = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropDecayTime(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_DecayTime;
}

void AudioReverbFilter_Set_Custom_PropDecayTime(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_DecayTime = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropDecayHFRatio(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_DecayHFRatio;
}

// A ratio kept beside m_DecayTime. Setting the decay time does not recompute it in these
// functions, so the two can be set in either order.
void AudioReverbFilter_Set_Custom_PropDecayHFRatio(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_DecayHFRatio = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropReflectionsLevel(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_ReflectionsLevel;
}

// Reflections and reverb each have a level and a delay, four members in all. They differ by little
// in name, so check that getter, setter and member agree when editing here.
void AudioReverbFilter_Set_Custom_PropReflectionsLevel(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_ReflectionsLevel = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropReflectionsDelay(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_ReflectionsDelay;
}

void AudioReverbFilter_Set_Custom_PropReflectionsDelay(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_ReflectionsDelay = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropReverbLevel(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_ReverbLevel;
}

void AudioReverbFilter_Set_Custom_PropReverbLevel(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_ReverbLevel = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropReverbDelay(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_ReverbDelay;
}

void AudioReverbFilter_Set_Custom_PropReverbDelay(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_ReverbDelay = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropDiffusion(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_Diffusion;
}

void AudioReverbFilter_Set_Custom_PropDiffusion(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_Diffusion = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropDensity(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_Density;
}

void AudioReverbFilter_Set_Custom_PropDensity(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_Density = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropHfReference(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_HFReference;
}

// The property is spelled with Hf and the member with HF; the low counterpart below differs in the
// same way.
void AudioReverbFilter_Set_Custom_PropHfReference(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_HFReference = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropLfReference(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_LFReference;
}

void AudioReverbFilter_Set_Custom_PropLfReference(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_LFReference = value;
    filter.Update();
}

float AudioReverbFilter_Get_Custom_PropRoomRolloff(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_RoomRolloff;
}

// A new reverb property of this kind needs the same two steps. With the assignment alone the
// getter would already show the new value while the unit had not yet been sent it.
void AudioReverbFilter_Set_Custom_PropRoomRolloff(MonoObject* self, float value)
{
    AudioReverbFilter& filter = ScriptingSelf<AudioReverbFilter>(self);
    filter.m_RoomRolloff = value;
    filter.Update();
}

// Scripts get the managed wrapper of the native clip, so the clip itself is not copied by this
// read.
MonoObject* AudioSource_Get_Custom_PropClip(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(SourceSelf(self).GetClip());
}

// A null or destroyed clip arrives at SetClip as nullptr and does not raise; only the source
// itself has to exist.
void AudioSource_Set_Custom_PropClip(MonoObject* self, MonoObject* value)
{
    SourceSelf(self).SetClip(ScriptingObjectArgument<AudioClip>(value));
}

bool AudioSource_Get_Custom_PropIsPlaying(MonoObject* self) { return SourceSelf(self).IsPlaying(); }

void AudioSource_CUSTOM_Play(MonoObject* self, uint64_t delay)
{
    AudioSource& source = SourceSelf(self);
    // Only a nonzero delay is deprecated, so an ordinary Play, which passes 0, stays quiet. The
    // warning does not stop playback.
    if (delay != 0)
        WarningStringObject(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            source.GetInstanceID());
    // Play takes one number for two purposes: a negative one is a delay in seconds, a positive one
    // a point in time. The script's delay counts samples at a fixed 44100 per second whatever the
    // clip's own rate, so 22050 becomes -0.5, a wait of half a second.
    source.Play(-double(delay) / 44100.0);
}

void AudioSource_CUSTOM_PlayDelayed(MonoObject* self, float delay)
{
    // The sign is turned because delays travel as negative numbers: 2 seconds becomes -2.0. A
    // negative delay from the script would turn positive and be taken for a scheduled time, so it
    // is replaced by 0, which starts at once.
    SourceSelf(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

// The time is passed with its positive sign, which marks it as scheduled. A negative time would be
// read as a delay, -3 as a wait of three seconds, so it becomes 0 instead.
void AudioSource_CUSTOM_PlayScheduled(MonoObject* self, double time) { SourceSelf(self).Play(time < 0.0 ? 0.0 : time); }

// Passed on as given: this has a native method of its own, so the sign rule of Play's argument
// plays no part here.
void AudioSource_CUSTOM_SetScheduledStartTime(MonoObject* self, double time)
{
    SourceSelf(self).SetScheduledStartTime(time);
}

void AudioSource_CUSTOM_SetScheduledEndTime(MonoObject* self, double time)
{
    SourceSelf(self).SetScheduledEndTime(time);
}

void AudioSource_CUSTOM_Stop(MonoObject* self) { SourceSelf(self).Stop(true); }

void AudioSource_CUSTOM_INTERNAL_CALL_Pause(MonoObject* self) { SourceSelf(self).Pause(); }

void AudioSource_CUSTOM_INTERNAL_CALL_UnPause(MonoObject* self) { SourceSelf(self).UnPause(); }

void AudioSource_CUSTOM_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale)
{
    // Resolved before the clip is looked at, so a dead source raises even when the clip is null as
    // well.
    AudioSource& source = SourceSelf(self);
    // A null or destroyed clip is skipped silently, with neither exception nor log entry. The
    // volume scale belongs to this one shot and is not written to the source's volume.
    if (AudioClip* played = ScriptingObjectArgument<AudioClip>(clip))
        source.PlayOneShot(*played, volumeScale);
}

void AudioSource_CUSTOM_GetOutputDataHelper(MonoObject* self, MonoArray* samples, int32_t channel)
{
    AudioSource& source = SourceSelf(self);
    // The source was resolved first, so with both missing the script sees the error about the
    // source. The raise must not return, because the array is used right after it.
    if (samples == nullptr)
        Scripting::RaiseNullException("samples");
    const int count = int(mono_array_length_safe_wrapper(samples));
    // The source writes straight into the managed array from its first element; count tells it how
    // many floats fit. The channel is not checked here, unlike in the listener's version.
    source.GetOutputData(static_cast<float*>(scripting_array_element_ptr(samples, 0, sizeof(float))), count, channel);
}

void AudioSource_CUSTOM_GetSpectrumDataHelper(MonoObject* self, MonoArray* samples, int32_t channel, int32_t window)
{
    AudioSource& source = SourceSelf(self);
    if (samples == nullptr)
        Scripting::RaiseNullException("samples");
    const int count = int(mono_array_length_safe_wrapper(samples));
    // Checked before the source is asked for anything, so a refused length leaves the array as it
    // was. The script gets a logged error here, not an exception.
    if (!IsSpectrumLength(count))
    {
        ErrorStringObject(Format(kSpectrumLengthError, "AudioSource", count), source.GetInstanceID());
        return;
    }
    // The window is a plain integer handed through to the source, which does the analysis.
    source.GetSpectrumData(static_cast<float*>(scripting_array_element_ptr(samples, 0, sizeof(float))), count, channel,
                           window);
}

// The listener's calls read the whole output: the kit's master group.
void ListenerOutputHelper(MonoArray* samples, int32_t channel, int32_t window, bool spectrum)
{
    // Tested before the manager, so a null array raises even when there is no audio system.
    if (samples == nullptr)
        Scripting::RaiseNullException("samples");
    AudioManager* manager = GetAudioManagerPtr();
    AudioKit::System* system = manager != nullptr ? manager->GetKitSystem() : nullptr;
    AudioKit::ChannelGroup* master = nullptr;
    // Without a kit or master group there is no output to read. The call ends quietly and the
    // array keeps its contents, so a script cannot tell this from data it already had.
    if (system == nullptr || system->getMasterChannelGroup(&master) != AudioKit::kOk || master == nullptr)
        return;
    int outputs = 0;
    // Asks only for the output count; the other results are passed as null. If the query fails,
    // the channel is never compared and the same exception is raised. With 2 outputs, channels 0
    // and 1 are accepted and 2 is refused.
    if (system->getSoftwareFormat(nullptr, nullptr, &outputs, nullptr, nullptr, nullptr) != AudioKit::kOk ||
        channel < 0 || channel >= outputs)
        Scripting::RaiseArgumentException(spectrum ? "AudioListener.GetSpectrumDataHelper failed; invalid channel"
                                                   : "AudioListener.GetOutputDataHelper failed; invalid channel");
    const int count = int(mono_array_length_safe_wrapper(samples));
    float* data = static_cast<float*>(scripting_array_element_ptr(samples, 0, sizeof(float)));
    // Waveform reads leave here, before the length test, because only the spectrum needs a power
    // of two; any array length goes to getWaveData.
    if (!spectrum)
    {
        master->getWaveData(data, count, channel);
        return;
    }
    if (!IsSpectrumLength(count))
    {
        // There is no component behind a listener call, so the error is logged without an object
        // ID.
        ErrorString(Format(kSpectrumLengthError, "AudioListener", count));
        return;
    }
    master->getSpectrum(data, count, channel, window);
}

void AudioListener_CUSTOM_GetOutputDataHelper(MonoArray* samples, int32_t channel)
{
    // The 0 only fills the window argument: with spectrum false the helper returns before window
    // is used.
    ListenerOutputHelper(samples, channel, 0, false);
}

void AudioListener_CUSTOM_GetSpectrumDataHelper(MonoArray* samples, int32_t channel, int32_t window)
{
    // Passing true selects both the spectrum branch and the wording of the invalid-channel
    // exception.
    ListenerOutputHelper(samples, channel, window, true);
}

// The mode belongs to a particular listener component, hence the self argument, which the output
// calls above do without because they read the master group.
int32_t AudioListener_Get_Custom_PropVelocityUpdateMode(MonoObject* self)
{
    return ScriptingSelf<AudioListener>(self).GetVelocityUpdateMode();
}

void AudioListener_Set_Custom_PropVelocityUpdateMode(MonoObject* self, int32_t value)
{
    ScriptingSelf<AudioListener>(self).SetVelocityUpdateMode(value);
}

float AudioClip_Get_Custom_PropLength(MonoObject* self) { return ClipSelf(self).GetLength(); }
// Counted per channel, not per float: GetData and SetData below divide the array length by the
// channel count before using it with this unit.
int32_t AudioClip_Get_Custom_PropSamples(MonoObject* self) { return int32_t(ClipSelf(self).GetSampleCount()); }
int32_t AudioClip_Get_Custom_PropChannels(MonoObject* self) { return ClipSelf(self).GetChannels(); }
int32_t AudioClip_Get_Custom_PropFrequency(MonoObject* self) { return ClipSelf(self).GetFrequency(); }
bool AudioClip_Get_Custom_PropIsReadyToPlay(MonoObject* self) { return ClipSelf(self).IsReadyToPlay(); }
// Load type and the two flags after it are read straight from the clip's members, with no method
// call in between.
int32_t AudioClip_Get_Custom_PropLoadType(MonoObject* self) { return ClipSelf(self).m_LoadType; }
bool AudioClip_Get_Custom_PropPreloadAudioData(MonoObject* self) { return ClipSelf(self).m_PreloadAudioData; }
bool AudioClip_Get_Custom_PropLoadInBackground(MonoObject* self) { return ClipSelf(self).m_LoadInBackground; }
// Goes through GetScriptLoadState, which supplies the number meant for scripts, where the
// neighbouring properties read members.
int32_t AudioClip_Get_Custom_PropLoadState(MonoObject* self) { return ClipSelf(self).GetScriptLoadState(); }
// Loading and unloading hand back the clip's own answer, so a script has to look at the result to
// notice a failure.
bool AudioClip_CUSTOM_LoadAudioData(MonoObject* self) { return ClipSelf(self).LoadAudioData(); }
bool AudioClip_CUSTOM_UnloadAudioData(MonoObject* self) { return ClipSelf(self).UnloadAudioData(); }

bool AudioClip_CUSTOM_GetData(MonoObject* self, MonoArray* data, int32_t offsetSamples)
{
    AudioClip& clip = ClipSelf(self);
    // Comes before the null test, so a clip without data logs an error and returns false even for
    // a null array. It also protects the division by the channel count below.
    if (clip.GetChannels() < 1)
    {
        ErrorStringObject(Format("AudioClip.GetData failed; AudioClip %s contains no data", clip.GetName()),
                          clip.GetInstanceID());
        return false;
    }
    if (data == nullptr)
        Scripting::RaiseNullException("data");
    // Converts floats to samples per channel, rounding down: 1000 floats of a stereo clip are 500
    // samples, and with 1001 the last float is left out of the count.
    const uint32_t count = uint32_t(mono_array_length_safe_wrapper(data)) / uint32_t(clip.GetChannels());
    // A negative offset is raised to 0 before the unsigned conversion, so -5 reads from the start.
    // SetData is stricter and raises for it.
    return clip.GetData(static_cast<float*>(scripting_array_element_ptr(data, 0, sizeof(float))), count,
                        uint32_t(std::max(offsetSamples, 0)));
}

bool AudioClip_CUSTOM_SetData(MonoObject* self, MonoArray* data, int32_t offsetSamples)
{
    AudioClip& clip = ClipSelf(self);
    // The same guard as in GetData: an error and false for a clip without channels, and no
    // division by zero further down.
    if (clip.GetChannels() < 1)
    {
        ErrorStringObject(Format("AudioClip.SetData failed; AudioClip %s contains no data", clip.GetName()),
                          clip.GetInstanceID());
        return false;
    }
    // The negative test must come first, since the conversion to unsigned would hide the sign. For
    // a clip of 1000 samples, offsets 0 to 999 pass and 1000 raises; a clip with no samples
    // accepts no offset.
    if (offsetSamples < 0 || uint32_t(offsetSamples) >= clip.GetSampleCount())
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    // An empty array is refused like a null one, whereas GetData raises for null alone.
    if (data == nullptr || mono_array_length_safe_wrapper(data) == 0)
        Scripting::RaiseArgumentException("AudioClip.SetData failed; invalid data");
    // The count is not cut to the space left after the offset: with 1000 samples, an offset of 900
    // and 200 samples of data, SetData receives all 200.
    const uint32_t count = uint32_t(mono_array_length_safe_wrapper(data)) / uint32_t(clip.GetChannels());
    return clip.SetData(static_cast<const float*>(scripting_array_element_ptr(data, 0, sizeof(float))), count,
                        uint32_t(offsetSamples));
}

MonoObject* AudioClip_CUSTOM_Construct_Internal()
{
    // Makes the native clip that a script's new AudioClip stands on. It has no sound yet;
    // Init_Internal gives it one.
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kCreationDefault));
    // Members get their defaults before the clip is woken, so AwakeFromLoad does not run on unset
    // values. No file is read for this clip, hence the created-from-code mode.
    clip->Reset();
    clip->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return Scripting::ScriptingWrapperFor(clip);
}

void AudioClip_CUSTOM_Init_Internal(MonoObject* self, MonoString* name, int32_t lengthSamples, int32_t channels,
                                    int32_t frequency, bool stream, bool readerCallbacks)
{
    // Returns null when the shape is acceptable, otherwise the reason. This runs before self is
    // resolved, so bad numbers are reported first. The reason goes through %s so that any percent
    // sign in it is printed, not interpreted.
    if (const char* problem = AudioClip::CheckUserSoundShape(lengthSamples, channels, frequency))
        Scripting::RaiseArgumentException("%s", problem);
    const KavriStr text = scripting_cpp_string_for(name);
    // The local text keeps the characters alive for the length of this call, since c_str points
    // into it.
    ClipSelf(self).CreateUserSound(text.c_str(), lengthSamples, channels, frequency, stream, readerCallbacks);
}

float AudioChorusFilter_Get_Custom_PropFeedback(MonoObject* self)
{
    // Called only for its check: the returned reference is ignored, but a null or destroyed filter
    // still raises. The feedback itself reads as a constant 0.
    ScriptingSelf<AudioChorusFilter>(self);
    return 0.0f;
}

// Drops the value after the same check, so no Update follows and the sound is unchanged.
void AudioChorusFilter_Set_Custom_PropFeedback(MonoObject* self, float) { ScriptingSelf<AudioChorusFilter>(self); }

int32_t AudioReverbFilter_Get_Custom_PropReverbPreset(MonoObject* self)
{
    return ScriptingSelf<AudioReverbFilter>(self).m_ReverbPreset;
}

// Uses a method instead of the assign-and-Update pair, so the handling of a preset stays inside
// the component.
void AudioReverbFilter_Set_Custom_PropReverbPreset(MonoObject* self, int32_t value)
{
    ScriptingSelf<AudioReverbFilter>(self).SetReverbPreset(value);
}

// The driver of a managed device name (null: the first).
int MicrophoneDevice(AudioManager& manager, MonoString* name)
{
    // Takes the manager by reference, so callers must have ruled out a missing one. Null selects
    // index 0 without any lookup by name.
    return name != nullptr ? manager.GetMicrophoneDeviceIDFromName(scripting_cpp_string_for(name)) : 0;
}

MonoArray* Microphone_Get_Custom_PropDevices()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager an empty list is converted, so the script receives its array by the same
    // path in both cases.
    return StringVectorToManagedArray(manager != nullptr ? manager->GetRecordDevices() : std::vector<KavriStr>());
}

MonoObject* Microphone_CUSTOM_Start(MonoString* deviceName, bool loop, int32_t lengthSec, int32_t frequency)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // StartRecord answers with an instance ID, not a pointer, and 0 means that no recording was
    // started.
    const int clip = manager->StartRecord(MicrophoneDevice(*manager, deviceName), loop, lengthSec, frequency);
    // The ID is looked up only when it is nonzero; a failed start gives the script null, the same
    // answer as a missing manager.
    return clip != 0 ? Scripting::ScriptingWrapperFor(Object::IDToPointer(clip)) : nullptr;
}

void Microphone_CUSTOM_End(MonoString* deviceName)
{
    // The name is resolved anew in every call and no device is remembered here, so a script must
    // pass the same name, or null, that it gave to Start.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->EndRecord(MicrophoneDevice(*manager, deviceName));
}

bool Microphone_CUSTOM_IsRecording(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    // The manager is tested first because the device lookup dereferences it.
    return manager != nullptr && manager->IsRecording(MicrophoneDevice(*manager, deviceName));
}

int32_t Microphone_CUSTOM_GetPosition(MonoString* deviceName)
{
    AudioManager* manager = GetAudioManagerPtr();
    // A 0 may mean the beginning of the buffer or no manager; IsRecording helps to tell them
    // apart.
    return manager != nullptr ? int32_t(manager->GetRecordPosition(MicrophoneDevice(*manager, deviceName))) : 0;
}

void Microphone_CUSTOM_GetDeviceCaps(MonoString* deviceName, int32_t* minFreq, int32_t* maxFreq)
{
    *minFreq = 0;
    *maxFreq = 0;
    // Both limits were set to 0 beforehand, so they stay 0 when there is no manager to fill them
    // in.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->GetDeviceCaps(MicrophoneDevice(*manager, deviceName), minFreq, maxFreq);
}
} // namespace
