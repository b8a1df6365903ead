/*
 * Builds one flat list of shadow caster candidates for a light by walking the scene's renderer
 * lists in turn. Each list yields caster indices, either taken from the light's finished job or
 * computed on the spot, and an occlusion mask then drops some of them before the rest are appended
 * with their bounds. The mask is rebuilt for each list, so a list has to be masked before its
 * indices are tested. Without an occlusion query nothing is dropped at that step.
 */
#include "Runtime/RenderLoops/LightShadowCasters.h"

#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/RenderLoops/ShadowMapGeometry.h"
#include "Runtime/RenderLoops/ShadowMapRecord.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

namespace
{
// With the camera's occlusion data, the casters of a directional light whose shadows cannot
// fall on anything the camera sees: the light's shadow query over the camera's visibility and
// visible renderers, then per renderer list the casters it keeps.
class ShadowCasterOcclusion
{
public:
    // The query stays null unless the light is directional and the occlusion data, occlusion
    // module and scene culling parameters are all present. A null query makes IsKept let every
    // caster through. The world boxes of the visible nodes serve as the shadow receivers.
    ShadowCasterOcclusion(const ShadowCullData& view, int lightType, const Vector3f& lightDirection)
    {
        const CullResults* cull = view.cullResults;
        m_Umbra = GetIUmbra();
        if (lightType != kLightDirectional || cull == nullptr || m_Umbra == nullptr || !cull->useOcclusionCulling ||
            cull->occlusionVisibility == nullptr || view.sceneCulling == nullptr)
            return;
        dynamic_array<AABB> receivers(kMemTempAlloc);
        receivers.reserve(cull->visibleNodes.size());
        for (const VisibleNode& node : cull->visibleNodes)
            receivers.push_back(node.transform.worldAABB);
        m_Parameters = view.sceneCulling;
        m_Query = m_Umbra->CreateShadowQuery();
        // A non-zero result drops the query, which costs extra casters but loses no shadow.
        if (m_Umbra->QueryShadowCasterVisibility(cull->occlusionVisibility, m_Query, lightDirection, receivers.data(),
                                                 int(receivers.size()), *view.sceneCulling) != 0)
        {
            m_Umbra->DestroyTempObject(m_Query);
            m_Query = nullptr;
        }
    }
    ~ShadowCasterOcclusion()
    {
        if (m_Query != nullptr)
            m_Umbra->DestroyTempObject(m_Query);
    }
    ShadowCasterOcclusion(const ShadowCasterOcclusion&) = delete;
    ShadowCasterOcclusion& operator=(const ShadowCasterOcclusion&) = delete;

    // The flags are reset before the empty-list test, so none survive from the previous list. With
    // four renderers and a result of 0 and 2, m_Kept becomes 1, 0, 1, 0 and IsKept(1) is false.
    void CullList(int list, const RendererCullData& data)
    {
        if (m_Query == nullptr)
            return;
        m_Kept.assign(size_t(data.rendererCount), 0);
        if (data.rendererCount == 0)
            return;
        dynamic_array<int32_t> casters(size_t(data.rendererCount), kMemTempAlloc);
        const ShadowCasterOcclusionRecord record{m_Parameters, m_Query, list, data.bounds, casters.data()};
        const int kept = m_Umbra->CullShadowCastersByOcclusion(record, 0, data.rendererCount);
        for (int k = 0; k < kept; ++k)
            if (casters[size_t(k)] >= 0 && casters[size_t(k)] < data.rendererCount)
                m_Kept[size_t(casters[size_t(k)])] = 1;
    }
    bool IsKept(int index) const { return m_Query == nullptr || m_Kept[size_t(index)] != 0; }

private:
    IUmbra* m_Umbra = nullptr;
    const SceneCullingParameters* m_Parameters = nullptr;
    void* m_Query = nullptr;
    std::vector<uint8_t> m_Kept;
};
} // namespace

void CullLightShadowCasters(const ShadowMapRecord& record, const ActiveLight& active,
                            dynamic_array<ShadowCasterCandidate>& out)
{
    const ShadowCullData& view = record.cullData;
    ShadowCasterCullContext context;
    if (!PrepareShadowCasterCulling(view, active, context))
        return;
    const SceneCullingParameters& scene = *view.sceneCulling;
    // The cull's jobs culled the light's casters already when it made a shadow record for it;
    // otherwise each list is culled here in one go.
    ShadowedLight* shadowed = active.shadowedLight;
    // The index lists read below come from this job, so they must not be touched until it has
    // finished.
    if (shadowed != nullptr && shadowed->job.IsValid())
        SyncJobGroup(shadowed->job);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    // With the camera's occlusion culling a directional light's casters whose shadows reach no
    // seen cell go too (the occlusion module's shadow query, on this thread).
    const Vector3f lightDirection = context.lightType == kLightDirectional
                                        ? ShadowMapImpl::LightAxis(ShadowMapImpl::LightRotation(*active.light), 2)
                                        : context.lightPosition;
    // For other light types the constructor returns before it reads the vector, so the position
    // passed for them has no effect.
    ShadowCasterOcclusion occlusion(view, context.lightType, lightDirection);
    for (int k = 0; k < kRendererListCount; ++k)
    {
        const RendererCullData& list = scene.renderers[k];
        const int32_t* kept = nullptr;
        int count = 0;
        if (shadowed != nullptr)
        {
            kept = shadowed->casters[k].indices;
            count = kept != nullptr ? shadowed->casters[k].size : 0;
        }
        else if (list.rendererCount > 0)
        {
            // One slot per renderer is enough even if all are kept; leftover slots stay
            // uninitialized, and the loop below stops at count.
            indices.resize_uninitialized(size_t(list.rendererCount));
            count = CullShadowCasterRange(context, list, 0, list.rendererCount, indices.data());
            kept = indices.data();
        }
        occlusion.CullList(k, list);
        for (int i = 0; i < count; ++i)
        {
            if (!occlusion.IsKept(kept[i]))
                continue;
            const AABB& box = list.bounds[kept[i]];
            // Lights that are not directional get true; a directional light's caster gets true
            // only if its box meets casterTestPlanes. The flag filters nothing here: a caster with
            // false is still added.
            const bool grows =
                context.lightType != kLightDirectional || IntersectAABBFrustum(box, view.casterTestPlanes);
            out.push_back(ShadowCasterCandidate{list.nodes[kept[i]].renderer, box, grows});
        }
    }
}
