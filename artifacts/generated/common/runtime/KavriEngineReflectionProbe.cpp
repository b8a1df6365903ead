// KavriEngine.ReflectionProbe: the probe's settings, most stored as given (they take effect at the
// probe's next render or the manager's next snapshot); the mode, refresh mode and textures through
// the component's setters, which hand a changed probe back to the probe manager; renders on demand
// and the cube blend.
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/RenderLoops/ReflectionProbeRendering.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Exposes a reflection probe to scripts: each instance call resolves its self through
// ReflectionProbeSelf and then reads or changes the native component. Textures come back as
// managed wrappers, but are handed to the probe as instance IDs held in a PPtr. RenderProbe starts
// a render with the probe's stored settings and returns an identifier, which the script later
// passes to IsFinishedRendering. BlendCubemap stands apart, working on three textures with no
// probe involved.
ReflectionProbe& ReflectionProbeSelf(MonoObject* self) { return ScriptingSelf<ReflectionProbe>(self); }

// --- Settings stored as given ---
int ReflectionProbe_Get_Custom_PropType(MonoObject* self) { return ReflectionProbeSelf(self).GetType(); }
// The int goes to the probe as it came, with no range check here; the other enum-like settings are
// forwarded in the same way.
void ReflectionProbe_Set_Custom_PropType(MonoObject* self, int value) { ReflectionProbeSelf(self).SetType(value); }
bool ReflectionProbe_Get_Custom_PropHdr(MonoObject* self) { return ReflectionProbeSelf(self).GetHDR(); }
void ReflectionProbe_Set_Custom_PropHdr(MonoObject* self, bool value) { ReflectionProbeSelf(self).SetHDR(value); }
void ReflectionProbe_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f& value)
{
    // What scripts call size is the probe's box size, filled into the caller's value instead of
    // being returned.
    value = ReflectionProbeSelf(self).GetBoxSize();
}
void ReflectionProbe_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f& value)
{
    ReflectionProbeSelf(self).SetBoxSize(value);
}
void ReflectionProbe_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f& value)
{
    // The script's center is the box offset in the probe, so the setter below must write that same
    // field.
    value = ReflectionProbeSelf(self).GetBoxOffset();
}
void ReflectionProbe_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f& value)
{
    ReflectionProbeSelf(self).SetBoxOffset(value);
}
float ReflectionProbe_Get_Custom_PropNearClipPlane(MonoObject* self) { return ReflectionProbeSelf(self).GetNearClip(); }
void ReflectionProbe_Set_Custom_PropNearClipPlane(MonoObject* self, float value)
{
    ReflectionProbeSelf(self).SetNearClip(value);
}
float ReflectionProbe_Get_Custom_PropFarClipPlane(MonoObject* self) { return ReflectionProbeSelf(self).GetFarClip(); }
void ReflectionProbe_Set_Custom_PropFarClipPlane(MonoObject* self, float value)
{
    ReflectionProbeSelf(self).SetFarClip(value);
}
float ReflectionProbe_Get_Custom_PropShadowDistance(MonoObject* self)
{
    return ReflectionProbeSelf(self).GetShadowDistance();
}
void ReflectionProbe_Set_Custom_PropShadowDistance(MonoObject* self, float value)
{
    ReflectionProbeSelf(self).SetShadowDistance(value);
}
int ReflectionProbe_Get_Custom_PropCullingMask(MonoObject* self)
{
    // The mask is unsigned in the probe and signed in scripts. The casts keep the bits: a script's
    // -1 is stored as 0xFFFFFFFF, every layer, and reads back as -1.
    return int(ReflectionProbeSelf(self).GetCullingMask());
}
void ReflectionProbe_Set_Custom_PropCullingMask(MonoObject* self, int value)
{
    ReflectionProbeSelf(self).SetCullingMask(uint32_t(value));
}
int ReflectionProbe_Get_Custom_PropClearFlags(MonoObject* self)
{
    return int(ReflectionProbeSelf(self).GetClearFlags());
}
void ReflectionProbe_Set_Custom_PropClearFlags(MonoObject* self, int value)
{
    // Cast for the same reason as the culling mask: the probe holds the flags unsigned.
    ReflectionProbeSelf(self).SetClearFlags(uint32_t(value));
}
void ReflectionProbe_CUSTOM_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf& value)
{
    value = ReflectionProbeSelf(self).GetBackgroundColor();
}
void ReflectionProbe_CUSTOM_INTERNAL_set_backgroundColor(MonoObject* self, const ColorRGBAf& value)
{
    ReflectionProbeSelf(self).SetBackgroundColor(value);
}
float ReflectionProbe_Get_Custom_PropIntensity(MonoObject* self)
{
    // Scripts see the multiplier itself, with no scaling in either direction.
    return ReflectionProbeSelf(self).GetIntensityMultiplier();
}
void ReflectionProbe_Set_Custom_PropIntensity(MonoObject* self, float value)
{
    ReflectionProbeSelf(self).SetIntensityMultiplier(value);
}
bool ReflectionProbe_Get_Custom_PropBoxProjection(MonoObject* self)
{
    return ReflectionProbeSelf(self).GetBoxProjection();
}
void ReflectionProbe_Set_Custom_PropBoxProjection(MonoObject* self, bool value)
{
    ReflectionProbeSelf(self).SetBoxProjection(value);
}
int ReflectionProbe_Get_Custom_PropImportance(MonoObject* self) { return ReflectionProbeSelf(self).GetImportance(); }
void ReflectionProbe_Set_Custom_PropImportance(MonoObject* self, int value)
{
    ReflectionProbeSelf(self).SetImportance(value);
}
int ReflectionProbe_Get_Custom_PropResolution(MonoObject* self) { return ReflectionProbeSelf(self).GetResolution(); }
void ReflectionProbe_Set_Custom_PropResolution(MonoObject* self, int value)
{
    ReflectionProbeSelf(self).SetResolution(value);
}
int ReflectionProbe_Get_Custom_PropTimeSlicingMode(MonoObject* self)
{
    return ReflectionProbeSelf(self).GetTimeSlicingMode();
}
void ReflectionProbe_Set_Custom_PropTimeSlicingMode(MonoObject* self, int value)
{
    // RenderProbe reads this value when it is called, so a new mode has to be set before the
    // render is requested.
    ReflectionProbeSelf(self).SetTimeSlicingMode(value);
}

// --- Settings that hand a changed probe back to the manager ---
int ReflectionProbe_Get_Custom_PropMode(MonoObject* self) { return ReflectionProbeSelf(self).GetMode(); }
void ReflectionProbe_Set_Custom_PropMode(MonoObject* self, int value) { ReflectionProbeSelf(self).SetMode(value); }
int ReflectionProbe_Get_Custom_PropRefreshMode(MonoObject* self) { return ReflectionProbeSelf(self).GetRefreshMode(); }
void ReflectionProbe_Set_Custom_PropRefreshMode(MonoObject* self, int value)
{
    ReflectionProbeSelf(self).SetRefreshMode(value);
}

MonoObject* ReflectionProbe_Get_Custom_PropBakedTexture(MonoObject* self)
{
    // The cast gives the plain Texture pointer from which the wrapper is made.
    return Scripting::ScriptingWrapperFor(static_cast<Texture*>(ReflectionProbeSelf(self).GetBakedTexture()));
}
void ReflectionProbe_Set_Custom_PropBakedTexture(MonoObject* self, MonoObject* texture)
{
    // The texture is passed by instance ID and is not resolved to a native object here, unlike the
    // arguments of BlendCubemap.
    ReflectionProbeSelf(self).SetBakedTexture(PPtr<Texture>(GetInstanceIDFromScriptingWrapper(texture)));
}
MonoObject* ReflectionProbe_Get_Custom_PropCustomBakedTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(static_cast<Texture*>(ReflectionProbeSelf(self).GetCustomBakedTexture()));
}
void ReflectionProbe_Set_Custom_PropCustomBakedTexture(MonoObject* self, MonoObject* texture)
{
    // Kept apart from the baked texture: setting one does not go through the other's setter, and
    // PropTexture answers by the probe's mode.
    ReflectionProbeSelf(self).SetCustomBakedTexture(PPtr<Texture>(GetInstanceIDFromScriptingWrapper(texture)));
}

// The texture of the probe's mode; an unknown mode is logged by the probe and answers null.
MonoObject* ReflectionProbe_Get_Custom_PropTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ReflectionProbeSelf(self).GetTexture());
}

// Bounds are read from the probe and have no setter here; scripts influence the box through size
// and center.
void ReflectionProbe_CUSTOM_INTERNAL_get_bounds(MonoObject* self, AABB& value)
{
    value = ReflectionProbeSelf(self).GetBounds();
}

// --- Renders ---
// Never forced: a render under way answers its own identifier.
int ReflectionProbe_CUSTOM_RenderProbe(MonoObject* self, MonoObject* targetTexture)
{
    // The probe is held in a reference because it is used twice: for its current time slicing mode
    // and for the render itself. The target is passed by instance ID.
    ReflectionProbe& probe = ReflectionProbeSelf(self);
    return probe.RenderProbe(probe.GetTimeSlicingMode(),
                             PPtr<Texture>(GetInstanceIDFromScriptingWrapper(targetTexture)), false);
}

// The identifier should be one that RenderProbe returned for this same probe, since the question
// is put to the probe and not to a shared list.
bool ReflectionProbe_CUSTOM_IsFinishedRendering(MonoObject* self, int renderId)
{
    return ReflectionProbeSelf(self).IsFinishedRendering(renderId);
}

// Static, and no argument raises: a missing target, or no device to draw with, draws nothing.
bool ReflectionProbe_CUSTOM_BlendCubemap(MonoObject* source, MonoObject* destination, float blend, MonoObject* target)
{
    // Each argument becomes a pointer that may be null. Source and destination are passed on as
    // they are, and only the target is tested.
    Texture* sourceTexture = ScriptingObjectArgument<Texture>(source);
    Texture* destinationTexture = ScriptingObjectArgument<Texture>(destination);
    RenderTexture* targetTexture = ScriptingObjectArgument<RenderTexture>(target);
    // The target is tested because it is dereferenced below, and the device because blending
    // draws. False tells the script that nothing was drawn.
    if (targetTexture == nullptr || !IsGfxDevice())
        return false;
    // The blend factor is forwarded without clamping, and the script receives the result of
    // BlendCubemaps unchanged.
    return BlendCubemaps(sourceTexture, destinationTexture, blend, *targetTexture);
}
} // namespace
