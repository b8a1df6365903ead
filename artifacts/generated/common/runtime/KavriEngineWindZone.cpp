// KavriEngine.WindZone: the zone's six values, stored as given (a negative radius included); the
// next wind computation reads them.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
// Passes script property reads and writes through to a native WindZone. Each accessor first turns
// the managed object into a WindZone reference through WindZoneSelf, then makes one call on it.
// Because that is a reference and not a copy, a setter changes the zone itself. Nothing is cached
// here, and the accessors can be called in any order.
WindZone& WindZoneSelf(MonoObject* self) { return ScriptingSelf<WindZone>(self); }

int WindZone_Get_Custom_PropMode(MonoObject* self) { return WindZoneSelf(self).GetMode(); }
// No range check or cast happens here, so a script value of 7 reaches SetMode as 7.
void WindZone_Set_Custom_PropMode(MonoObject* self, int value) { WindZoneSelf(self).SetMode(value); }
float WindZone_Get_Custom_PropRadius(MonoObject* self) { return WindZoneSelf(self).GetRadius(); }
void WindZone_Set_Custom_PropRadius(MonoObject* self, float value) { WindZoneSelf(self).SetRadius(value); }
float WindZone_Get_Custom_PropWindMain(MonoObject* self) { return WindZoneSelf(self).GetWindMain(); }
void WindZone_Set_Custom_PropWindMain(MonoObject* self, float value) { WindZoneSelf(self).SetWindMain(value); }
float WindZone_Get_Custom_PropWindTurbulence(MonoObject* self) { return WindZoneSelf(self).GetWindTurbulence(); }
void WindZone_Set_Custom_PropWindTurbulence(MonoObject* self, float value)
{
    WindZoneSelf(self).SetWindTurbulence(value);
}
float WindZone_Get_Custom_PropWindPulseMagnitude(MonoObject* self)
{
    return WindZoneSelf(self).GetWindPulseMagnitude();
}
void WindZone_Set_Custom_PropWindPulseMagnitude(MonoObject* self, float value)
{
    WindZoneSelf(self).SetWindPulseMagnitude(value);
}
float WindZone_Get_Custom_PropWindPulseFrequency(MonoObject* self)
{
    return WindZoneSelf(self).GetWindPulseFrequency();
}
// Magnitude and frequency are written by separate calls, so between the two the zone pairs a new
// value with an old one.
void WindZone_Set_Custom_PropWindPulseFrequency(MonoObject* self, float value)
{
    WindZoneSelf(self).SetWindPulseFrequency(value);
}
} // namespace
