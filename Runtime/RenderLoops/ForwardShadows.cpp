/*
 * Gathers the shadow-casting lights that a run's receivers see, renders one map for each and hands
 * the maps to the shader passes. AddReceiver has to run first, because it grows the receiver
 * bounds that RenderMaps gives to the map rendering. Until RenderMaps has set m_HasShadows, both
 * Setup methods return false. The first shadowed main light met is held apart in m_Main, and other
 * lights go to m_Others, matched by address, so the ActiveLight objects must stay in place for the
 * whole run.
 */
#include "Runtime/RenderLoops/ForwardShadows.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/BaseRenderer.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/RenderLoops/LightShadows.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Lights/ForwardLights.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

namespace
{
const int kDirectionalLightType = 1;

// Works on each axis separately: bounds of 0 to 4 and a box with centre 5 and extent 2 (3 to 7)
// give 0 to 7. The bounds never shrink.
void GrowByBox(MinMaxAABB& bounds, const AABB& box)
{
    const Vector3f lo = box.m_Center - box.m_Extent, hi = box.m_Center + box.m_Extent;
    bounds.m_Min =
        Vector3f(std::min(bounds.m_Min.x, lo.x), std::min(bounds.m_Min.y, lo.y), std::min(bounds.m_Min.z, lo.z));
    bounds.m_Max =
        Vector3f(std::max(bounds.m_Max.x, hi.x), std::max(bounds.m_Max.y, hi.y), std::max(bounds.m_Max.z, hi.z));
}
} // namespace

// The null test on view is folded into m_Possible, so code that has checked m_Possible may
// dereference m_View.
ForwardShadows::ForwardShadows(Camera& camera, const ShadowCullData* view, const Matrix4x4f& worldToCamera,
                               float shadowDistanceLimit, bool possible)
    : m_Camera(camera), m_View(view), m_WorldToCamera(worldToCamera), m_DistanceLimit(shadowDistanceLimit),
      m_Possible(possible && view != nullptr && CalculateCanDoShadows(camera))
{
}

bool ForwardShadows::Receives(const VisibleNode& node) const
{
    return m_Possible && node.renderer != nullptr && node.renderer->GetReceiveShadows() &&
           IsInShadowCullRange(*m_View, node.transform.worldAABB);
}

void ForwardShadows::AddOther(const ActiveLight& light, const MinMaxAABB& bounds)
{
    // A light already noted only has its bounds widened, which keeps one record, and so one map,
    // per light.
    for (ForwardShadowMap& record : m_Others)
        if (record.light == &light)
        {
            GrowByBox(record.receiverBounds,
                      AABB((bounds.m_Min + bounds.m_Max) * 0.5f, (bounds.m_Max - bounds.m_Min) * 0.5f));
            return;
        }
    if (light.type != kDirectionalLightType)
    {
        // Distance in front of the camera: the negated view-space z, from the third row of the
        // column-major matrix. With a limit of 100, a light at depth 120 with range 10 is dropped
        // (110), while range 30 keeps it (90). Directional lights skip the test, as their position
        // has no bearing on their reach.
        const float depth =
            -(m_WorldToCamera.m_Data[2] * light.position.x + m_WorldToCamera.m_Data[6] * light.position.y +
              m_WorldToCamera.m_Data[10] * light.position.z + m_WorldToCamera.m_Data[14]);
        if (depth - light.range > m_DistanceLimit)
            return;
    }
    ForwardShadowMap record;
    record.light = &light;
    record.receiverBounds = bounds;
    m_Others.push_back(record);
}

void ForwardShadows::AddReceiver(const VisibleNode& node, const ForwardLightsBlock& block, bool additiveShadows)
{
    if (!Receives(node))
        return;
    const AABB& box = node.transform.worldAABB;
    const MinMaxAABB bounds(box.m_Center - box.m_Extent, box.m_Center + box.m_Extent);
    const ActiveLight* main = block.mainLight;
    if (main != nullptr && main->castsShadows)
    {
        // The first shadowed main light met claims m_Main for the run; a node with a different
        // main light files that one under m_Others.
        if (m_MainLight == nullptr)
            m_MainLight = main;
        if (main == m_MainLight)
            GrowByBox(m_Main.receiverBounds, box);
        else
            AddOther(*main, bounds);
    }
    if (!additiveShadows)
        return;
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        const ActiveLight& light = *block.GetLights()[k];
        if (light.castsShadows && light.shadowRelevant && &light != m_MainLight)
            AddOther(light, bounds);
    }
}

void ForwardShadows::RenderMaps(Tintral::ShaderPassContext& context)
{
    if (!m_Possible)
        return;
    SetNoShadowKeywords(context);
    // Decided before rendering, so it can be true although a map failed; the Setup methods
    // therefore test shadowMap as well.
    m_HasShadows = m_MainLight != nullptr || !m_Others.empty();
    if (m_MainLight != nullptr)
    {
        m_Main.light = m_MainLight;
        m_Main.shadowMap =
            RenderLightShadowMap(m_Camera, *m_View, *m_MainLight, m_Main.receiverBounds, context, m_Main.matrix);
        // Clearing the pointer makes Find pass over m_Main, whose light field still holds the
        // address.
        if (m_Main.shadowMap == nullptr)
            m_MainLight = nullptr;
    }
    for (ForwardShadowMap& record : m_Others)
        record.shadowMap =
            RenderLightShadowMap(m_Camera, *m_View, *record.light, record.receiverBounds, context, record.matrix);
    if (m_HasShadows)
    {
        SetupCameraRender(m_Camera, context, kRenderFlagSetTargetAndViewport);
        // The walk starts from the unshadowed keywords, and a pass gets shadows only through a
        // successful Setup call.
        SetNoShadowKeywords(context);
    }
}

const ForwardShadowMap* ForwardShadows::Find(const ActiveLight& light) const
{
    if (m_MainLight != nullptr && m_Main.light == &light)
        return &m_Main;
    for (const ForwardShadowMap& record : m_Others)
        if (record.light == &light)
            return &record;
    return nullptr;
}

bool ForwardShadows::SetupBaseReceiver(const ForwardLightsBlock& block, Tintral::ShaderPassContext& context) const
{
    if (!m_HasShadows || block.mainLight == nullptr || !block.mainLight->castsShadows)
        return false;
    const ForwardShadowMap* record = Find(*block.mainLight);
    // False leaves the context untouched, so the caller has to choose the unshadowed state itself.
    if (record == nullptr || record->shadowMap == nullptr)
        return false;
    // The main directional light's map was collected in screen space where the device does that.
    const bool screenSpace =
        record == &m_Main ? GetGraphicsCaps().hasScreenSpaceShadows
                          : block.mainLight->type == kDirectionalLightType && GetGraphicsCaps().hasScreenSpaceShadows;
    SetupShadowReceiver(m_Camera, *block.mainLight, record->shadowMap, record->matrix, screenSpace, context);
    return true;
}

bool ForwardShadows::SetupAddReceiver(const ActiveLight& light, Tintral::ShaderPassContext& context) const
{
    if (!m_HasShadows || !light.castsShadows)
        return false;
    const ForwardShadowMap* record = Find(light);
    if (record == nullptr || record->shadowMap == nullptr)
        return false;
    const bool screenSpace = light.type == kDirectionalLightType && GetGraphicsCaps().hasScreenSpaceShadows;
    SetupShadowReceiver(m_Camera, light, record->shadowMap, record->matrix, screenSpace, context);
    return true;
}

void ForwardShadows::SetNoShadows(Tintral::ShaderPassContext& context) const
{
    if (m_Possible)
        SetNoShadowKeywords(context);
}
