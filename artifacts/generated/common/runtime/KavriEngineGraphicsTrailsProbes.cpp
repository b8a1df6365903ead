// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.TrailRenderer (the trail's time, widths and autodestruct flag, written as the
// component keeps them), KavriEngine.Projector (its frustum, ignored layers and material, stored
// unclamped), KavriEngine.LightProbes (the baked probe asset: positions, coefficients, counts
// and the interpolated probe at a position) and KavriEngine.LightmapSettings (the scene's
// lightmaps, their mode and its probe asset).
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/ScriptReferences.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Renderers/TrailRenderer.h"

namespace
{
// --- TrailRenderer ---
TrailRenderer& TrailSelf(MonoObject* self) { return ScriptingSelf<TrailRenderer>(self); }

float TrailRenderer_Get_Custom_PropTime(MonoObject* self) { return TrailSelf(self).GetTime(); }
void TrailRenderer_Set_Custom_PropTime(MonoObject* self, float value) { TrailSelf(self).SetTime(value); }
float TrailRenderer_Get_Custom_PropStartWidth(MonoObject* self) { return TrailSelf(self).GetStartWidth(); }
void TrailRenderer_Set_Custom_PropStartWidth(MonoObject* self, float value)
{
    // SetWidths takes both widths at once, so the end width is read back and passed along
    // unchanged. With widths 1 and 0.5, setting the start to 2 calls SetWidths(2, 0.5).
    TrailRenderer& trail = TrailSelf(self);
    trail.SetWidths(value, trail.GetEndWidth());
}
float TrailRenderer_Get_Custom_PropEndWidth(MonoObject* self) { return TrailSelf(self).GetEndWidth(); }
void TrailRenderer_Set_Custom_PropEndWidth(MonoObject* self, float value)
{
    // The mirror case: the current start width is passed back in so that only the end changes.
    TrailRenderer& trail = TrailSelf(self);
    trail.SetWidths(trail.GetStartWidth(), value);
}
bool TrailRenderer_Get_Custom_PropAutodestruct(MonoObject* self) { return TrailSelf(self).GetAutodestruct(); }
void TrailRenderer_Set_Custom_PropAutodestruct(MonoObject* self, bool value) { TrailSelf(self).SetAutodestruct(value); }

// --- Projector ---
Projector& ProjectorSelf(MonoObject* self) { return ScriptingSelf<Projector>(self); }

float Projector_Get_Custom_PropNearClipPlane(MonoObject* self) { return ProjectorSelf(self).GetNearClipPlane(); }
void Projector_Set_Custom_PropNearClipPlane(MonoObject* self, float value)
{
    ProjectorSelf(self).SetNearClipPlane(value);
}
float Projector_Get_Custom_PropFarClipPlane(MonoObject* self) { return ProjectorSelf(self).GetFarClipPlane(); }
void Projector_Set_Custom_PropFarClipPlane(MonoObject* self, float value)
{
    ProjectorSelf(self).SetFarClipPlane(value);
}
float Projector_Get_Custom_PropFieldOfView(MonoObject* self) { return ProjectorSelf(self).GetFieldOfView(); }
void Projector_Set_Custom_PropFieldOfView(MonoObject* self, float value) { ProjectorSelf(self).SetFieldOfView(value); }
float Projector_Get_Custom_PropAspectRatio(MonoObject* self) { return ProjectorSelf(self).GetAspectRatio(); }
void Projector_Set_Custom_PropAspectRatio(MonoObject* self, float value) { ProjectorSelf(self).SetAspectRatio(value); }
bool Projector_Get_Custom_PropOrthographic(MonoObject* self) { return ProjectorSelf(self).GetOrthographic(); }
void Projector_Set_Custom_PropOrthographic(MonoObject* self, bool value) { ProjectorSelf(self).SetOrthographic(value); }
float Projector_Get_Custom_PropOrthographicSize(MonoObject* self) { return ProjectorSelf(self).GetOrthographicSize(); }
void Projector_Set_Custom_PropOrthographicSize(MonoObject* self, float value)
{
    ProjectorSelf(self).SetOrthographicSize(value);
}
// The layers are a 32-bit mask held unsigned natively and signed in managed code. The cast keeps
// the bits, so a mask with every layer set reads as -1, and the setter turns -1 back into
// 0xFFFFFFFF.
int Projector_Get_Custom_PropIgnoreLayers(MonoObject* self) { return int(ProjectorSelf(self).GetIgnoreLayers()); }
void Projector_Set_Custom_PropIgnoreLayers(MonoObject* self, int value)
{
    ProjectorSelf(self).SetIgnoreLayers(uint32_t(value));
}
MonoObject* Projector_Get_Custom_PropMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ProjectorSelf(self).GetMaterial());
}
void Projector_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    ProjectorSelf(self).SetMaterial(ScriptingObjectArgument<Kavri::Material>(material));
}

// --- LightProbes ---
LightProbes& ProbesSelf(MonoObject* self) { return ScriptingSelf<LightProbes>(self); }
// 27 floats of 4 bytes make 108. The baked probe getter and setter below treat managed array
// elements as this struct, so a change to its size must fail the build rather than shift every
// probe after the first.
static_assert(sizeof(SphericalHarmonicsL2) == 108, "the managed probe is 27 floats");

// The scene's probes (its lightmap settings') at the position, walking from the renderer's last
// cell (which stays as it was) or from the first; without probes the output stays as given.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe(const Vector3f& position, MonoObject* renderer,
                                                           SphericalHarmonicsL2& probe)
{
    // Read straight from the pointer rather than through CurrentLightmapSettings, because missing
    // settings are not an error here: the method returns quietly instead of raising.
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (probes == nullptr)
        return;
    BaseRenderer* native = renderer != nullptr ? ScriptingObjectArgument<Renderer>(renderer) : nullptr;
    // A local copy of the cell index goes into the search, and nothing here writes it back to the
    // renderer. -1 means there is no earlier cell to start from.
    int cell = native != nullptr ? native->GetLastLightProbeTetIndex() : -1;
    // The call needs somewhere to put the weights and t, but both are dropped afterwards; only the
    // probe reaches the caller.
    Vector4f weights;
    float t = 0.0f;
    probes->GetInterpolatedLightProbe(position, settings->GetGISettings().m_IndirectOutputScale, cell, weights, t,
                                      probe);
}

MonoArray* LightProbes_Get_Custom_PropPositions(MonoObject* self)
{
    const dynamic_array<Vector3f>& positions = ProbesSelf(self).GetData().m_Positions;
    return NewGraphicsArray<Vector3f>(&CommonScriptingClasses::vector3, positions.size(), positions.data());
}

MonoArray* LightProbes_Get_Custom_PropBakedProbes(MonoObject* self)
{
    const dynamic_array<SphericalHarmonicsL2>& coefficients = ProbesSelf(self).GetBakedCoefficients();
    return NewGraphicsArray<SphericalHarmonicsL2>(&CommonScriptingClasses::sphericalHarmonicsL2, coefficients.size(),
                                                  coefficients.data());
}

void LightProbes_Set_Custom_PropBakedProbes(MonoObject* self, MonoArray* coefficients)
{
    LightProbes& probes = ProbesSelf(self);
    const size_t count = mono_array_length_safe_wrapper(coefficients);
    // The lengths must match exactly: with 8 probes, an array of 7 or of 9 raises and the stored
    // coefficients stay as they were. This setter therefore cannot add or remove probes.
    if (count != size_t(probes.GetProbeCount()))
        Scripting::RaiseArgumentException(
            "Coefficients array must have the same amount of elements as the probe count.");
    probes.SetBakedCoefficients(GraphicsArrayElements<SphericalHarmonicsL2>(coefficients), count);
}

// This is the length the baked probe setter requires of its array.
int LightProbes_Get_Custom_PropCount(MonoObject* self) { return ProbesSelf(self).GetProbeCount(); }
int LightProbes_Get_Custom_PropCellCount(MonoObject* self) { return ProbesSelf(self).GetCellCount(); }

// --- LightmapSettings ---
// The scene's lightmap settings; a loaded scene always has them, so a missing one raises the
// null-reference exception.
LightmapSettings& CurrentLightmapSettings()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        Scripting::RaiseNullException("No scene is loaded: the lightmap settings do not exist yet.");
    // Callers get a reference and do no null check of their own, so they rely on the raise above
    // never returning.
    return *settings;
}

// The managed LightmapData and the offsets of its two texture fields.
struct ManagedLightmapDataClass
{
    // Null also marks the class as not looked up yet; the two offsets mean nothing until it is
    // set.
    MonoClass* klass = nullptr;
    uint32_t lightmap = 0;
    uint32_t indirect = 0;
};
// Looks the class up on first use and keeps the result in a static, so later calls skip the search
// by name. If the class is not found, klass stays null and the next call tries again.
const ManagedLightmapDataClass& LightmapDataClass()
{
    static ManagedLightmapDataClass found;
    if (found.klass == nullptr)
    {
        found.klass = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", "LightmapData");
        if (found.klass == nullptr)
            Scripting::RaiseNullException("The engine assembly has no class KavriEngine.LightmapData.");
        found.lightmap = scripting_field_get_offset(scripting_class_get_field_from_name(found.klass, "m_Lightmap"));
        found.indirect =
            scripting_field_get_offset(scripting_class_get_field_from_name(found.klass, "m_IndirectLightmap"));
    }
    return found;
}
// Gives the address of a reference field inside a managed object. The offset counts bytes, hence
// the char* step: an offset of 16 means 16 bytes past the object's start, not 16 objects.
MonoObject** ManagedField(MonoObject* object, uint32_t offset)
{
    return reinterpret_cast<MonoObject**>(reinterpret_cast<char*>(object) + offset);
}

// Builds a new array with new elements on each call. A script that changes a texture in the result
// changes only that managed copy; the scene follows once the array is assigned back.
MonoArray* LightmapSettings_Get_Custom_PropLightmaps()
{
    const std::vector<LightmapData>& lightmaps = CurrentLightmapSettings().GetLightmaps();
    const ManagedLightmapDataClass& data = LightmapDataClass();
    MonoArray* array = scripting_array_new(data.klass, lightmaps.size());
    for (size_t i = 0; i < lightmaps.size(); ++i)
    {
        MonoObject* element = NewConstructedScriptObject(data.klass);
        StoreScriptReference(ManagedField(element, data.lightmap),
                             Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(lightmaps[i].m_Lightmap)));
        StoreScriptReference(ManagedField(element, data.indirect),
                             Scripting::ScriptingWrapperFor(static_cast<Texture2D*>(lightmaps[i].m_IndirectLightmap)));
        scripting_array_set_ref(array, i, element);
    }
    return array;
}

void LightmapSettings_Set_Custom_PropLightmaps(MonoArray* lightmaps)
{
    LightmapSettings& settings = CurrentLightmapSettings();
    // A null array counts as empty, so assigning null clears the scene's lightmaps just as an
    // array of length 0 does.
    const size_t count = lightmaps != nullptr ? mono_array_length_safe_wrapper(lightmaps) : 0;
    const ManagedLightmapDataClass& data = LightmapDataClass();
    // The new list is built to the side and handed over only when complete, so a null element part
    // way through leaves the scene's current lightmaps in place.
    std::vector<LightmapData> entries(count);
    for (size_t i = 0; i < count; ++i)
    {
        MonoObject* element = GraphicsArrayElements<MonoObject*>(lightmaps)[i];
        if (element == nullptr)
        {
            // The raise leaves this function without coming back and may skip C++ destructors, so
            // the vector's memory is released by hand first. If the third of three elements is
            // null, the two entries already filled are dropped and the message names element 2.
            std::vector<LightmapData>().swap(entries);
            Scripting::RaiseNullException("Element %d is null", int(i));
        }
        // Only the instance ID is recorded; the texture object itself is not fetched here.
        entries[i].m_Lightmap.SetInstanceID(GetInstanceIDFromScriptingWrapper(*ManagedField(element, data.lightmap)));
        entries[i].m_IndirectLightmap.SetInstanceID(
            GetInstanceIDFromScriptingWrapper(*ManagedField(element, data.indirect)));
    }
    settings.SetLightmaps(entries);
}

// The legacy mode keeps no state: it reads as 0 whatever was set, and the setter ignores its
// value.
int LightmapSettings_Get_Custom_PropLightmapsModeLegacy() { return 0; }
void LightmapSettings_Set_Custom_PropLightmapsModeLegacy(int) {}
int LightmapSettings_Get_Custom_PropLightmapsMode() { return CurrentLightmapSettings().GetLightmapsMode(); }
void LightmapSettings_Set_Custom_PropLightmapsMode(int mode)
{
    LightmapSettings& settings = CurrentLightmapSettings();
    // The unsigned cast lets one comparison reject both ends of the range: -1 becomes 4294967295,
    // which is above 2. Only 0, 1 and 2 pass.
    if (uint32_t(mode) > 2u)
        Scripting::RaiseArgumentException("Invalid value for lightmaps mode");
    settings.SetLightmapsMode(mode);
}
MonoObject* LightmapSettings_Get_Custom_PropLightProbes()
{
    return Scripting::ScriptingWrapperFor(CurrentLightmapSettings().GetLightProbes());
}
void LightmapSettings_Set_Custom_PropLightProbes(MonoObject* probes)
{
    // Null is accepted and leaves the scene without a probe asset, after which
    // GetInterpolatedProbe returns with its output untouched.
    CurrentLightmapSettings().SetLightProbes(probes != nullptr ? ScriptingObjectArgument<LightProbes>(probes)
                                                               : nullptr);
}
void LightmapSettings_CUSTOM_Reset()
{
    LightmapSettings& settings = CurrentLightmapSettings();
    // Reset comes first so that AwakeFromLoad runs on the reset values, the same order
    // InternalCombineVertices uses for its new mesh.
    settings.Reset();
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
}
} // namespace
