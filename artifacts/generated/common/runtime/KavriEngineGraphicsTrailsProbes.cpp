// Part of the graphics binding file (included by KavriEngineGraphics.cpp, never compiled alone):
// KavriEngine.TrailRenderer (the trail's time, widths and autodestruct flag, written as the
// component keeps them), KavriEngine.Projector (its frustum, ignored layers and material, stored
// unclamped) and KavriEngine.LightProbes (the baked probe asset: positions, coefficients, counts
// and the interpolated probe at a position).
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Lighting/LightProbes.h"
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
    TrailRenderer& trail = TrailSelf(self);
    trail.SetWidths(value, trail.GetEndWidth());
}
float TrailRenderer_Get_Custom_PropEndWidth(MonoObject* self) { return TrailSelf(self).GetEndWidth(); }
void TrailRenderer_Set_Custom_PropEndWidth(MonoObject* self, float value)
{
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
static_assert(sizeof(SphericalHarmonicsL2) == 108, "the managed probe is 27 floats");

// The scene's probe asset is the one its lightmap settings name. The engine has no lightmap
// settings yet, so no scene has probes to interpolate: the output stays as the caller gave it.
void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedProbe(const Vector3f&, MonoObject*, SphericalHarmonicsL2&) {}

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
    if (count != size_t(probes.GetProbeCount()))
        Scripting::RaiseArgumentException(
            "Coefficients array must have the same amount of elements as the probe count.");
    probes.SetBakedCoefficients(GraphicsArrayElements<SphericalHarmonicsL2>(coefficients), count);
}

int LightProbes_Get_Custom_PropCount(MonoObject* self) { return ProbesSelf(self).GetProbeCount(); }
int LightProbes_Get_Custom_PropCellCount(MonoObject* self) { return ProbesSelf(self).GetCellCount(); }
} // namespace
