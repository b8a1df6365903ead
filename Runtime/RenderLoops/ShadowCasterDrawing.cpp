/*
 * Gathers the shadow casters with their passes, decides which cascades each one is drawn into, and
 * draws one slice of the map at a time. CollectShadowCasters comes first and gives each caster a
 * contiguous range in the shared pass list. CullCastersAgainstCascades then overwrites the slice
 * masks, using cascades that have already been fitted. RenderShadowCasters keeps the casters whose
 * mask has the slice's bit, sorts their passes so that equal state is adjacent, and feeds them to
 * a BatchRenderer, flushing whenever the state changes.
 */
#include "Runtime/RenderLoops/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCasterCulling.h"
#include "Runtime/RenderLoops/ShadowCascades.h"
#include "Runtime/RenderLoops/ShadowMapGeometry.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The caster pass set up with the material's values: a pass of the sub-shader goes through the
// render loops' pass set-up (fixed-function passes then draw with default bindings).
const ChannelAssigns* SetShadowCasterPass(const ShadowMapImpl::CasterPass& pass, Tintral::ShaderPassContext& context)
{
    // The index is -1 when CollectShadowCasters did not find the pass in the active sub-shader;
    // the material then sets up its caster pass itself.
    const RuntimeShader* runtime = pass.shader->GetRuntimeShader();
    if (pass.passIndex >= 0 && runtime != nullptr)
        return SetPassWithShader(*pass.material, pass.passIndex, *runtime, context, pass.subShader);
    return pass.material->SetShadowCasterPassWithShader(pass.shader, context, pass.subShader);
}

// One entry stands for one pass of one caster. The upper half of the key holds the two-sided bit
// above 31 bits of material hash, the lower half the mesh id above 14 bits of depth. The two
// indices point into the caster and pass lists.
struct CasterSortKey
{
    uint64_t key;
    int caster;
    int pass;
};

// The upper half decides first and is unsigned, so two-sided casters come after all others. The
// lower half is compared as signed: a mesh id with its top bit set, such as 0x8000, sorts before
// 0x0001.
bool CasterKeyLess(const CasterSortKey& a, const CasterSortKey& b)
{
    const uint32_t highA = uint32_t(a.key >> 32), highB = uint32_t(b.key >> 32);
    if (highA != highB)
        return highA < highB;
    return int32_t(uint32_t(a.key)) < int32_t(uint32_t(b.key));
}

// Decides whether two fade values may share a batch. Positive values are grouped in sixteenths:
// 0.50 and 0.55 both fall in step 8, while 0.57 is in step 9. Negative values must agree almost
// exactly, and zero matches only zero.
bool SameFadeClass(float a, float b)
{
    const int signA = (a > 0.0f) - (a < 0.0f), signB = (b > 0.0f) - (b < 0.0f);
    if (signA != signB)
        return false;
    if (a < 0.0f)
        return std::fabs(a - b) <= 1e-6f;
    return std::floor(a * 16.0f) == std::floor(b * 16.0f);
}

} // namespace

namespace ShadowMapImpl
{
const BuiltinName& LightShadowBiasName()
{
    static const BuiltinName name("kavri_LightShadowBias");
    return name;
}

void RenderShadowCasters(int slice, const dynamic_array<CasterDraw>& casters, const dynamic_array<CasterPass>& passes,
                         const ShadowMapRecord& record, Tintral::ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    std::vector<CasterSortKey> keys;
    for (size_t c = 0; c < casters.size(); ++c)
    {
        const CasterDraw& caster = casters[c];
        if (!(caster.sliceMask & (1u << slice)))
            continue;
        // If the centre cannot be projected, depth stays 0 and the caster sorts as the nearest of
        // its mesh. Depth affects only the draw order, not whether a caster is drawn.
        Vector3f clip;
        float depth = 0.0f;
        if (record.cullData.shadowWorldToClip.PerspectiveMultiplyPoint3(caster.bounds.m_Center, clip))
            depth = std::clamp(clip.z, 0.0f, 1.0f);
        const bool twoSided = caster.renderer->GetShadowCastingMode() == kShadowCastingTwoSided;
        for (int p = caster.firstPass; p < caster.endPass; ++p)
        {
            const uint32_t high =
                (passes[size_t(p)].material->GetShadowCasterHash() & 0x7FFFFFFFu) | (twoSided ? 0x80000000u : 0u);
            // Depth becomes a whole number from 0 to 16383, so 0.5 is stored as 8191. It lies
            // below the mesh id: equal meshes stay together, and near ones are drawn first only
            // among themselves.
            const uint32_t low =
                (caster.renderer->GetMeshIDSmall() << 16) | (uint32_t(int(depth * 16383.0f)) & 0x3FFFu);
            keys.push_back(CasterSortKey{(uint64_t(high) << 32) | low, int(c), p});
        }
    }
    std::sort(keys.begin(), keys.end(), CasterKeyLess);
    // Counts passes, so a caster drawn with two materials adds two.
    if (device.GetFrameStats().collecting)
        device.GetFrameStats().shadowCasters += int(keys.size());

    // Both matrices are put back after the last flush. The depth bias and the forced cull mode are
    // instead reset to fixed values, so settings the caller made for them do not survive this
    // call.
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    device.SetGlobalDepthBias(1.0f, 1.0f);
    BatchRenderer batch;
    batch.SetDevice(device);
    const ChannelAssigns* channels = nullptr;
    int cullMode = -1;
    const CasterSortKey* previous = nullptr;
    for (const CasterSortKey& key : keys)
    {
        const CasterDraw& caster = casters[size_t(key.caster)];
        const CasterPass& pass = passes[size_t(key.pass)];
        BaseRenderer& renderer = *caster.renderer;
        VisibleNode node;
        node.transform = renderer.GetTransformInfo();
        node.renderer = &renderer;
        node.lodFade = caster.lodFade;
        // Renderers without custom properties share the hash 0 and can be batched together.
        const uint32_t propertyHash =
            renderer.GetCustomProperties() != nullptr ? renderer.GetCustomPropertiesHash() : 0;
        bool newBatch = previous == nullptr;
        if (!newBatch)
        {
            const CasterDraw& last = casters[size_t(previous->caster)];
            const uint32_t lastHash =
                last.renderer->GetCustomProperties() != nullptr ? last.renderer->GetCustomPropertiesHash() : 0;
            // Equal upper halves are not enough, because different materials can have the same
            // hash; the material pointers are compared too. The mesh is no reason for a new batch
            // here.
            newBatch = uint32_t(previous->key >> 32) != uint32_t(key.key >> 32) ||
                       passes[size_t(previous->pass)].material != pass.material || lastHash != propertyHash ||
                       !SameFadeClass(last.lodFade, caster.lodFade);
        }
        if (newBatch)
        {
            // The waiting draws were added under the previous state, so they must go out before
            // the keywords, cull mode or pass change.
            batch.Flush();
            SetupLODFadeKeywords(device, context, caster.lodFade);
            const int wantedCull = renderer.GetShadowCastingMode() == kShadowCastingTwoSided ? kCullOff : kCullUnknown;
            if (wantedCull != cullMode)
            {
                device.SetForceCullMode(wantedCull);
                cullMode = wantedCull;
            }
            // Casters whose normals describe no surface draw without the normal-offset bias.
            const bool withoutNormalOffset = renderer.CastsShadowsWithoutNormalOffset();
            // The z part is zero only while the pass is set up. The full value is put back at
            // once, so later batches do not inherit the zero.
            const Vector4f bias = GetBuiltinVector(device, LightShadowBiasName());
            if (withoutNormalOffset)
                SetBuiltinVector(device, LightShadowBiasName(), Vector4f(bias.x, bias.y, 0.0f, bias.w));
            channels = SetShadowCasterPass(pass, context);
            if (withoutNormalOffset)
                SetBuiltinVector(device, LightShadowBiasName(), bias);
        }
        else if (pass.shader != nullptr && ShaderDisablesBatching(*pass.shader, caster.lodFade))
            batch.Flush();
        // Points into the sorted keys, which must not grow or be reordered during this loop.
        previous = &key;
        // When the pass set-up returns null, the entries that continue its batch are skipped as
        // well, until a new batch sets a pass.
        if (channels != nullptr)
            batch.Add(renderer, node, pass.subset, *channels);
    }
    // Draws are still waiting after the last key and need the state that is reset below.
    batch.Flush();
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    device.SetForceCullMode(kCullUnknown);
}

// Adds one pass for each material slot whose shader has a shadow caster pass. The caster bounds
// are only grown, so the caller has to give them a starting value.
void CollectShadowCasters(const ShadowMapRecord& record, const dynamic_array<ShadowCasterCandidate>& candidates,
                          MinMaxAABB& casterBounds, dynamic_array<CasterDraw>& casters,
                          dynamic_array<CasterPass>& passes)
{
    for (const ShadowCasterCandidate& candidate : candidates)
    {
        BaseRenderer& renderer = *candidate.renderer;
        const int first = int(passes.size());
        for (int slot = 0; slot < renderer.GetMaterialCount(); ++slot)
        {
            Kavri::Material* material = renderer.GetMaterial(slot);
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            if (shader == nullptr)
                continue;
            const int subShader = shader->GetActiveSubShaderIndex();
            int passIndex = 0;
            const RuntimePass* casterPass = shader->GetShadowCasterPassToUse(subShader, passIndex);
            if (casterPass == nullptr)
                continue;
            const RuntimeShader* runtime = shader->GetRuntimeShader();
            // The index is trusted only if the sub-shader holds this very pass object at that
            // place, since the shader may return a pass from elsewhere.
            const bool inSubShader =
                runtime != nullptr && subShader < int(runtime->subShaders.size()) &&
                passIndex < int(runtime->subShaders[size_t(subShader)].passes.size()) &&
                runtime->subShaders[size_t(subShader)].passes[size_t(passIndex)].get() == casterPass;
            // The caster's index is stored before the caster is added. It stays right because the
            // caster is appended directly after its passes, and no pass was added if the caster is
            // dropped.
            passes.push_back(CasterPass{int(casters.size()), renderer.GetSubsetIndex(slot), subShader, shader, material,
                                        inSubShader ? passIndex : -1});
        }
        if (int(passes.size()) == first)
            continue;
        // The mask of 1 puts the caster in slice 0 only, which suits a map with one slice; culling
        // against cascades replaces it.
        casters.push_back(CasterDraw{&renderer, candidate.bounds, 1u, 0.0f, first, int(passes.size())});
        // Other candidates are still drawn but do not widen the bounds. Two opposite corners are
        // enough to include the whole box.
        if (candidate.growsCasterBounds)
        {
            Grow(casterBounds, candidate.bounds.m_Center - candidate.bounds.m_Extent);
            Grow(casterBounds, candidate.bounds.m_Center + candidate.bounds.m_Extent);
        }
    }
}

void CullCastersAgainstCascades(dynamic_array<CasterDraw>& casters, const ShadowCascadeProjection* cascades, int count,
                                const Matrix4x4f& lightRotation, const ShadowMapRecord& record, int projectionFit)
{
    const ShadowCullData& view = record.cullData;
    const Vector3f right = LightAxis(lightRotation, 0);
    const Vector3f up = LightAxis(lightRotation, 1);
    const Vector3f forward = LightAxis(lightRotation, 2);
    // The count must not exceed kMaxShadowCascades, the size of this array.
    ShadowCascadeCullSet sets[kMaxShadowCascades];
    const bool orthographic = view.camera != nullptr && view.camera->GetOrthographic();
    for (int c = 0; c < count; ++c)
    {
        ShadowCascadeCullSet& set = sets[c];
        set.visible = cascades[c].visible;
        // A cascade that was not fitted has no usable sphere or splits, so its set is only marked
        // invisible.
        if (!set.visible)
            continue;
        if (projectionFit == 1)
        {
            // The sphere is reduced to a circle seen along the light. Its centre is measured from
            // the world origin on the same right and up axes that are passed to
            // ComputeCasterSliceMasks.
            set.useSphere = true;
            set.sphereX = Dot(cascades[c].sphereCentre, right);
            set.sphereY = Dot(cascades[c].sphereCentre, up);
            set.sphereRadius = cascades[c].sphereRadius;
        }
        if (count > 1)
        {
            Plane planes[6];
            // Each cascade starts from a fresh copy, or the shifts would add up from one cascade
            // to the next.
            std::copy(view.shadowFrustumPlanes, view.shadowFrustumPlanes + 6, planes);
            planes[kPlaneFrustumNear].distance += cascades[c].splitNear - view.nearClip;
            planes[kPlaneFrustumFar].distance += cascades[c].splitFar - view.shadowDistance;
            // The first cascade has no neighbour before it and the last none after it. With four
            // cascades, entry 4 is true for cascade 0, entry 5 for cascade 3, and both are false
            // for the two between.
            const bool skip[6] = {true, true, true, true, c == 0, c == count - 1};
            CalculateShadowCasterCullPlanes(orthographic, planes, view.shadowClipToWorld, view.eyePosition,
                                            cascades[c].splitNear / view.nearClip, cascades[c].splitFar / view.farClip,
                                            kLightDirectional, forward, skip, set.planes);
        }
    }
    dynamic_array<AABB> bounds(kMemTempAlloc);
    bounds.reserve(casters.size());
    for (const CasterDraw& caster : casters)
        bounds.push_back(caster.bounds);
    dynamic_array<uint32_t> masks(kMemTempAlloc);
    // The masks start with undefined contents, so the call below has to write one for every
    // caster. Bounds, masks and casters share the same order, which lets the last loop copy them
    // by index.
    masks.resize_uninitialized(casters.size());
    ComputeCasterSliceMasks(bounds.data(), int(bounds.size()), sets, count, right, up, masks.data());
    for (size_t i = 0; i < casters.size(); ++i)
        casters[i].sliceMask = masks[i];
}
} // namespace ShadowMapImpl
