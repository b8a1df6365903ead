#pragma once
// The shadow casters of one light's map: each caster's draws (its materials' shadow-caster
// passes), which slices of the map (cascades, cube faces) it may reach, and the draws into one
// slice, sorted by material, mesh and depth and batched.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/RenderLoops/LightShadowCasters.h"

class BaseRenderer;
class Matrix4x4f;
class Shader;
struct BuiltinName;
struct ShadowCascadeProjection;
struct ShadowMapRecord;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class ShaderPassContext;
}

namespace ShadowMapImpl
{
// One drawn pass of one caster.
struct CasterPass
{
    int caster;
    int subset;
    int subShader;
    Shader* shader;
    Kavri::Material* material;
    int passIndex; // in the sub-shader, or -1 when the caster pass is the shader's own (a fallback's)
};

// One caster: its renderer and bounds, the slices it may reach (bit per slice) and its passes
// [firstPass, endPass).
struct CasterDraw
{
    BaseRenderer* renderer;
    AABB bounds;
    uint32_t sliceMask;
    float lodFade;
    int firstPass, endPass;
};

// "kavri_LightShadowBias": the casters' bias (x depth, z normal offset), set per light or cascade.
const BuiltinName& LightShadowBiasName();

// The caster draws and passes of the light (what a material slot without material, or a shader
// without a caster pass, leaves out); casterBounds grows by those that may shadow the view.
void CollectShadowCasters(const ShadowMapRecord& record, const dynamic_array<ShadowCasterCandidate>& candidates,
                          MinMaxAABB& casterBounds, dynamic_array<CasterDraw>& casters,
                          dynamic_array<CasterPass>& passes);

// The casters' slice masks: bit c for each of the count cascades the caster may reach.
void CullCastersAgainstCascades(dynamic_array<CasterDraw>& casters, const ShadowCascadeProjection* cascades, int count,
                                const Matrix4x4f& lightRotation, const ShadowMapRecord& record, int projectionFit);

// Draws the passes of the casters whose slice mask has bit `slice`: sorted by material, mesh and
// depth, one batch per run of equal material, property block and fade class.
void RenderShadowCasters(int slice, const dynamic_array<CasterDraw>& casters, const dynamic_array<CasterPass>& passes,
                         const ShadowMapRecord& record, Tintral::ShaderPassContext& context);
} // namespace ShadowMapImpl
