// KavriEngine.Light: the light component's settings (the engine clamps and refreshes), and the
// pixel light count of the current quality level, its flare, and the light manager's lights of a
// type on a layer.
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Resolves the managed object to its native light and returns a reference, so the accessors below
// make no null test of their own. Accessors that work on one light's stored settings all start
// here.
Light& LightSelf(MonoObject* self) { return ScriptingSelf<Light>(self); }

int Light_Get_Custom_PropType(MonoObject* self) { return LightSelf(self).GetType(); }
// The type goes to the engine as a plain int with no range test in this binding, unlike the render
// mode further down.
void Light_Set_Custom_PropType(MonoObject* self, int value) { LightSelf(self).SetType(value); }
// Colors travel by address in both directions: the getter writes into the caller's value instead
// of returning one.
void Light_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value) { value = LightSelf(self).GetColor(); }
void Light_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value) { LightSelf(self).SetColor(value); }
float Light_Get_Custom_PropIntensity(MonoObject* self) { return LightSelf(self).GetIntensity(); }
void Light_Set_Custom_PropIntensity(MonoObject* self, float value) { LightSelf(self).SetIntensity(value); }
float Light_Get_Custom_PropBounceIntensity(MonoObject* self) { return LightSelf(self).GetBounceIntensity(); }
void Light_Set_Custom_PropBounceIntensity(MonoObject* self, float value) { LightSelf(self).SetBounceIntensity(value); }
int Light_Get_Custom_PropShadows(MonoObject* self) { return LightSelf(self).GetShadows(); }
void Light_Set_Custom_PropShadows(MonoObject* self, int value) { LightSelf(self).SetShadows(value); }
float Light_Get_Custom_PropShadowStrength(MonoObject* self) { return LightSelf(self).GetShadowStrength(); }
void Light_Set_Custom_PropShadowStrength(MonoObject* self, float value) { LightSelf(self).SetShadowStrength(value); }
float Light_Get_Custom_PropShadowBias(MonoObject* self) { return LightSelf(self).GetShadowBias(); }
void Light_Set_Custom_PropShadowBias(MonoObject* self, float value) { LightSelf(self).SetShadowBias(value); }
float Light_Get_Custom_PropShadowNormalBias(MonoObject* self) { return LightSelf(self).GetShadowNormalBias(); }
void Light_Set_Custom_PropShadowNormalBias(MonoObject* self, float value)
{
    LightSelf(self).SetShadowNormalBias(value);
}

// Softness is fixed: the getters answer without looking at the light, the setters do nothing.
float Light_Get_Custom_PropShadowSoftness(MonoObject*) { return 4.0f; }
void Light_Set_Custom_PropShadowSoftness(MonoObject*, float) {}
float Light_Get_Custom_PropShadowSoftnessFade(MonoObject*) { return 1.0f; }
void Light_Set_Custom_PropShadowSoftnessFade(MonoObject*, float) {}

float Light_Get_Custom_PropRange(MonoObject* self) { return LightSelf(self).GetRange(); }
void Light_Set_Custom_PropRange(MonoObject* self, float value) { LightSelf(self).SetRange(value); }
float Light_Get_Custom_PropSpotAngle(MonoObject* self) { return LightSelf(self).GetSpotAngle(); }
void Light_Set_Custom_PropSpotAngle(MonoObject* self, float value) { LightSelf(self).SetSpotAngle(value); }
float Light_Get_Custom_PropCookieSize(MonoObject* self) { return LightSelf(self).GetCookieSize(); }
void Light_Set_Custom_PropCookieSize(MonoObject* self, float value) { LightSelf(self).SetCookieSize(value); }

MonoObject* Light_Get_Custom_PropCookie(MonoObject* self)
{
    // The pointer is handed on untested, so a null cookie is left to the wrapper lookup to answer.
    Texture* cookie = LightSelf(self).GetCookie();
    return Scripting::ScriptingWrapperFor(cookie);
}

void Light_Set_Custom_PropCookie(MonoObject* self, MonoObject* texture)
{
    // Resolving the light in a statement of its own fixes the order: self is dealt with before the
    // texture argument is looked at. The flare setter does the same.
    Light& light = LightSelf(self);
    // The managed argument is first turned into a native Texture, then wrapped in a PPtr, the
    // reference form the setter is given.
    light.SetCookie(PPtr<Texture>(ScriptingObjectArgument<Texture>(texture)));
}

MonoObject* Light_Get_Custom_PropFlare(MonoObject* self)
{
    Flare* flare = LightSelf(self).GetFlare();
    return Scripting::ScriptingWrapperFor(flare);
}

void Light_Set_Custom_PropFlare(MonoObject* self, MonoObject* flare)
{
    Light& light = LightSelf(self);
    light.SetFlare(PPtr<Flare>(ScriptingObjectArgument<Flare>(flare)));
}

// No light manager (no lighting layer): no lights.
MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    // Stays empty when there is no manager, and the array is still created below with length 0, so
    // scripts need not expect a null from that case.
    std::vector<Light*> lights;
    if (const LightManager* manager = GetLightManagerPtr())
        lights = manager->GetLights(type, layer);
    // The cast reinterprets the array of Light pointers as Object pointers without adjusting any
    // of them. That holds only while the Object part sits at the very start of a Light; a change
    // to Light's base classes could break it. The vector is only lent for the duration of the
    // call, and the class argument makes the managed array one of lights.
    return CreateScriptingArrayFromObjects(reinterpret_cast<Object* const*>(lights.data()), int(lights.size()),
                                           ClassIDToScriptingClass(ClassID(Light)));
}

int Light_Get_Custom_PropRenderMode(MonoObject* self) { return LightSelf(self).GetRenderMode(); }

// Only 0, 1 and 2, tested before the light is looked at.
void Light_Set_Custom_PropRenderMode(MonoObject* self, int mode)
{
    // The unsigned comparison rejects negatives too: -1 becomes 4294967295, which is above 2.
    if (uint32_t(mode) > 2)
        Scripting::RaiseArgumentException("Invalid value for renderMode");
    LightSelf(self).SetRenderMode(mode);
}

// The script property's name says already, the engine's flag says actually; getter and setter both
// use that one engine flag.
bool Light_Get_Custom_PropAlreadyLightmapped(MonoObject* self) { return LightSelf(self).GetActuallyLightmapped(); }
void Light_Set_Custom_PropAlreadyLightmapped(MonoObject* self, bool value)
{
    LightSelf(self).SetActuallyLightmapped(value);
}
// Scripts hold the mask as a signed int, the engine as 32 unsigned bits. The casts keep the bits:
// a mask with all layers set is 0xFFFFFFFF here and reads -1 in a script.
int Light_Get_Custom_PropCullingMask(MonoObject* self) { return int(LightSelf(self).GetCullingMask()); }
void Light_Set_Custom_PropCullingMask(MonoObject* self, int value) { LightSelf(self).SetCullingMask(uint32_t(value)); }

// The quality settings exist once the game's managers are loaded; before, 0 and nothing.
int Light_Get_Custom_PropPixelLightCount()
{
    const QualitySettings* settings = GetQualitySettingsPtr();
    // The count is tested before GetCurrent because an empty list has no current level to read
    // from.
    return settings != nullptr && settings->GetQualitySettingsCount() > 0 ? settings->GetCurrent().pixelLightCount : 0;
}

void Light_Set_Custom_PropPixelLightCount(int count)
{
    // Makes the same two tests as the getter, so a write is dropped in just those cases where the
    // getter falls back to 0. The count itself is passed on unchecked.
    if (QualitySettings* settings = GetQualitySettingsPtr();
        settings != nullptr && settings->GetQualitySettingsCount() > 0)
        settings->SetPixelLightCount(count);
}
} // namespace
