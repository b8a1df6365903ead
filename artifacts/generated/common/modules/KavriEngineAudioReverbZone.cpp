// KavriEngine.AudioReverbZone: the script API of reverb zones. The distances use the zone's
// setters (clamped, sent to the kit reverb); a new preset loads its values into the properties;
// every other setter stores the value, clamps all of them and sends them to the kit reverb.
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
// Gives scripts property access to one native reverb zone, found from self through ZoneSelf.
// Getters read the zone's fields directly, so they report what the zone holds after clamping,
// which may differ from the number last written. Setters of the single reverb values share one
// order: store, clamp, apply. The clamp has to come between the other two, because applying first
// would send the raw value on. The distances and the preset go through native setters of their own
// instead.
AudioReverbZone& ZoneSelf(MonoObject* self) { return ScriptingSelf<AudioReverbZone>(self); }

float AudioReverbZone_Get_Custom_PropMinDistance(MonoObject* self) { return ZoneSelf(self).m_MinDistance; }

// The field is not assigned directly, because the native setter also limits the value and passes
// it on; writing m_MinDistance alone would do neither.
void AudioReverbZone_Set_Custom_PropMinDistance(MonoObject* self, float value) { ZoneSelf(self).SetMinDistance(value); }

float AudioReverbZone_Get_Custom_PropMaxDistance(MonoObject* self) { return ZoneSelf(self).m_MaxDistance; }

void AudioReverbZone_Set_Custom_PropMaxDistance(MonoObject* self, float value) { ZoneSelf(self).SetMaxDistance(value); }

int32_t AudioReverbZone_Get_Custom_PropReverbPreset(MonoObject* self) { return ZoneSelf(self).m_ReverbPreset; }

void AudioReverbZone_Set_Custom_PropReverbPreset(MonoObject* self, int32_t value)
{
    // One write here can replace many of the properties below. A script that wants a preset with
    // its own changes has to set the preset first and the single values afterwards; in the other
    // order the preset can overwrite them.
    ZoneSelf(self).SetZoneReverbPreset(value);
}

int32_t AudioReverbZone_Get_Custom_PropRoom(MonoObject* self) { return ZoneSelf(self).m_Room; }

void AudioReverbZone_Set_Custom_PropRoom(MonoObject* self, int32_t value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    // The field may be out of range from here until the clamp on the next line has run.
    zone.m_Room = value;
    // Takes no argument and works on the zone's own fields, which is why the value has to be in
    // m_Room before this call.
    zone.ClampReverbZoneParameters();
    // Without this call the new value would sit in the field and this setter would not send it on.
    zone.ApplyZoneReverb();
}

int32_t AudioReverbZone_Get_Custom_PropRoomHF(MonoObject* self) { return ZoneSelf(self).m_RoomHF; }

void AudioReverbZone_Set_Custom_PropRoomHF(MonoObject* self, int32_t value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    // Only m_RoomHF is assigned here; m_Room and m_RoomLF have setters of their own, though the
    // clamp that follows covers them too.
    zone.m_RoomHF = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

int32_t AudioReverbZone_Get_Custom_PropRoomLF(MonoObject* self) { return ZoneSelf(self).m_RoomLF; }

void AudioReverbZone_Set_Custom_PropRoomLF(MonoObject* self, int32_t value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_RoomLF = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropDecayTime(MonoObject* self) { return ZoneSelf(self).m_DecayTime; }

void AudioReverbZone_Set_Custom_PropDecayTime(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_DecayTime = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropDecayHFRatio(MonoObject* self) { return ZoneSelf(self).m_DecayHFRatio; }

void AudioReverbZone_Set_Custom_PropDecayHFRatio(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_DecayHFRatio = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

int32_t AudioReverbZone_Get_Custom_PropReflections(MonoObject* self) { return ZoneSelf(self).m_Reflections; }

void AudioReverbZone_Set_Custom_PropReflections(MonoObject* self, int32_t value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_Reflections = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropReflectionsDelay(MonoObject* self) { return ZoneSelf(self).m_ReflectionsDelay; }

void AudioReverbZone_Set_Custom_PropReflectionsDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_ReflectionsDelay = value;
    zone.ClampReverbZoneParameters();
    // Each setter applies at once, with no batching: a script that sets Reflections,
    // ReflectionsDelay, Reverb and ReverbDelay goes through clamp and apply four times.
    zone.ApplyZoneReverb();
}

int32_t AudioReverbZone_Get_Custom_PropReverb(MonoObject* self) { return ZoneSelf(self).m_Reverb; }

void AudioReverbZone_Set_Custom_PropReverb(MonoObject* self, int32_t value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_Reverb = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropReverbDelay(MonoObject* self) { return ZoneSelf(self).m_ReverbDelay; }

void AudioReverbZone_Set_Custom_PropReverbDelay(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_ReverbDelay = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropHFReference(MonoObject* self) { return ZoneSelf(self).m_HFReference; }

void AudioReverbZone_Set_Custom_PropHFReference(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    // There is no early exit for an unchanged value, so a script that writes the same number every
    // frame repeats the clamp and the apply every frame.
    zone.m_HFReference = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropLFReference(MonoObject* self) { return ZoneSelf(self).m_LFReference; }

void AudioReverbZone_Set_Custom_PropLFReference(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_LFReference = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropRoomRolloffFactor(MonoObject* self) { return ZoneSelf(self).m_RoomRolloffFactor; }

void AudioReverbZone_Set_Custom_PropRoomRolloffFactor(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_RoomRolloffFactor = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropDiffusion(MonoObject* self) { return ZoneSelf(self).m_Diffusion; }

void AudioReverbZone_Set_Custom_PropDiffusion(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_Diffusion = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}

float AudioReverbZone_Get_Custom_PropDensity(MonoObject* self) { return ZoneSelf(self).m_Density; }

// A further reverb property would need the same three steps, and both native calls would have to
// cover its field, because neither is told which value changed.
void AudioReverbZone_Set_Custom_PropDensity(MonoObject* self, float value)
{
    AudioReverbZone& zone = ZoneSelf(self);
    zone.m_Density = value;
    zone.ClampReverbZoneParameters();
    zone.ApplyZoneReverb();
}
} // namespace
