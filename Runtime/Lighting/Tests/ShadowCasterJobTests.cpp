// Shadow caster culling as jobs of a camera's cull, on the real job queue: which lights get a
// shadow record, and casters equal to those culled on the calling thread, whatever the number
// of workers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/Lighting/Tests/ShadowTestSupport.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"

namespace
{
// A box on a layer that casts shadows or not.
class CasterBox : public RenderingTests::BoxRenderer
{
public:
    CasterBox(const AABB& bounds, int layer, bool casts) : BoxRenderer(bounds, layer)
    {
        m_CastShadows = casts ? kShadowCastingOn : kShadowCastingOff;
    }
};

// Enough boxes around a camera at the origin looking along +z for several ranges per list (five
// with enough workers): every seventh casts no shadow, the layers cycle through 0..3.
struct CasterField
{
    std::vector<std::unique_ptr<CasterBox>> boxes;

    CasterField()
    {
        for (int z = -20; z <= 90; z += 2)
            for (int y = -6; y <= 6; ++y)
                for (int x = -12; x <= 12; ++x)
                {
                    const size_t n = boxes.size();
                    boxes.push_back(std::make_unique<CasterBox>(
                        AABB(Vector3f(x + 0.25f, y + 0.4f, z + 0.1f), Vector3f(0.5f, 0.5f, 0.5f)), int(n % 4),
                        n % 7 != 0));
                }
        for (auto& box : boxes)
            GetRendererScene().AddRenderer(box.get());
    }
    ~CasterField()
    {
        RendererScene& scene = GetRendererScene();
        while (scene.GetRendererCount() > 0)
            scene.RemoveRenderer(scene.GetRendererCount() - 1);
    }
};

class ShadowCasterJobs : public ShadowTests::ShadowRenderFixture
{
protected:
    void SetUp() override
    {
        ShadowRenderFixture::SetUp();
        quality->SetShadowDistance(60.0f);
        camera->SetEnabledInternal(true);
        camera->SetFar(100.0f);
    }

    // A shadowed lamp of the type at the position, turned by the Euler angles, lighting the layers.
    std::unique_ptr<LightingTests::ScopedLamp> MakeLamp(int type, const Vector3f& position, const Vector3f& euler,
                                                        uint32_t cullingMask)
    {
        auto lamp = std::make_unique<LightingTests::ScopedLamp>();
        Light& light = lamp->light();
        light.SetType(type);
        light.SetRange(25.0f);
        light.SetSpotAngle(60.0f);
        light.SetCullingMask(cullingMask);
        light.SetShadows(1);
        Transform& transform = *lamp->gameObject().QueryComponent<Transform>();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(euler));
        return lamp;
    }
};

// The casters of each shadowed light: the jobs' lists and the lists culled on this thread.
struct LightCasters
{
    std::string light;
    std::vector<std::vector<int>> fromJobs, onThisThread;
};

std::vector<LightCasters> CastersOf(CullResults& results)
{
    std::vector<LightCasters> all;
    for (const ShadowedLight& shadowed : results.shadowedLights)
    {
        const ActiveLight& active = results.activeLights.lights[size_t(shadowed.activeLightIndex)];
        EXPECT_EQ(active.shadowedLight, &shadowed);
        LightCasters casters;
        casters.light = active.light->GetName();
        ShadowCasterCullContext context;
        EXPECT_TRUE(PrepareShadowCasterCulling(*results.shadowCullData, active, context));
        for (int k = 0; k < kRendererListCount; ++k)
        {
            const IndexList& list = shadowed.casters[k];
            casters.fromJobs.emplace_back(list.indices, list.indices + (list.indices != nullptr ? list.size : 0));
            const RendererCullData& data = results.sceneCullingParameters.renderers[k];
            std::vector<int32_t> kept(size_t(data.rendererCount));
            kept.resize(size_t(CullShadowCasterRange(context, data, 0, data.rendererCount, kept.data())));
            casters.onThisThread.emplace_back(kept.begin(), kept.end());
        }
        all.push_back(casters);
    }
    return all;
}

TEST_F(ShadowCasterJobs, JobsCullTheSameCastersAsTheCallingThreadWithAnyWorkerCount)
{
    CasterField field;
    auto sun = MakeLamp(kLightDirectional, Vector3f(0, 0, 0), Vector3f(kPI / 3, 0.3f, 0), 0xFFFFFFFFu);
    auto spot = MakeLamp(kLightSpot, Vector3f(0, 8, 20), Vector3f(kPI / 2, 0, 0), ~(1u << 2));
    auto bulb = MakeLamp(kLightPoint, Vector3f(3, 0, 30), Vector3f(0, 0, 0), 0xFFFFFFFFu);
    sun->gameObject().SetName("sun");
    spot->gameObject().SetName("spot");
    bulb->gameObject().SetName("bulb");

    std::vector<LightCasters> singleThreaded;
    for (int workers : {0, 7})
    {
        RenderingTests::ScopedJobQueue queue(workers);
        CullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.isValid);
        const std::vector<LightCasters> casters = CastersOf(results);
        ASSERT_EQ(3u, casters.size()) << "workers " << workers;
        for (const LightCasters& light : casters)
        {
            const std::vector<int>& dynamic = light.fromJobs[kDynamicSceneRenderers];
            EXPECT_FALSE(dynamic.empty()) << light.light;
            EXPECT_LT(dynamic.size(), field.boxes.size()) << light.light;
            EXPECT_EQ(light.onThisThread, light.fromJobs) << light.light << ", workers " << workers;
        }
        if (workers == 0)
            singleThreaded = casters;
        else
            for (size_t i = 0; i < casters.size(); ++i)
                EXPECT_EQ(singleThreaded[i].fromJobs, casters[i].fromJobs) << casters[i].light;
    }
}

TEST_F(ShadowCasterJobs, OnlyLightsThatCastShadowsIntoTheViewGetARecord)
{
    RenderingTests::ScopedJobQueue queue(2);
    CasterField field;
    struct Case
    {
        const char* name;
        int qualityShadows;
        int renderingPath;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"shadows on", 2, 1, {"sun", "spot"}},
        // The directional lights keep their records; the local lights need the quality level.
        {"quality level without shadows", 0, 1, {"sun"}},
        {"vertex-lit path", 2, 0, {}},
    };
    auto sun = MakeLamp(kLightDirectional, Vector3f(0, 0, 0), Vector3f(kPI / 3, 0, 0), 0xFFFFFFFFu);
    auto unshadowedSun = MakeLamp(kLightDirectional, Vector3f(0, 0, 0), Vector3f(kPI / 3, 0, 0), 0xFFFFFFFFu);
    auto spot = MakeLamp(kLightSpot, Vector3f(0, 8, 20), Vector3f(kPI / 2, 0, 0), 0xFFFFFFFFu);
    auto behind = MakeLamp(kLightPoint, Vector3f(0, 0, -60), Vector3f(0, 0, 0), 0xFFFFFFFFu);
    unshadowedSun->light().SetShadows(0);
    sun->gameObject().SetName("sun");
    unshadowedSun->gameObject().SetName("unshadowed sun");
    spot->gameObject().SetName("spot");
    behind->gameObject().SetName("behind");
    for (const Case& c : cases)
    {
        QualitySetting level = quality->GetCurrent();
        level.shadows = c.qualityShadows;
        quality->SetQualitySettings({level}, 0);
        camera->SetRenderingPath(c.renderingPath);
        CullResults results;
        camera->Cull(results);
        std::vector<std::string> names;
        for (const ShadowedLight& shadowed : results.shadowedLights)
            names.push_back(results.activeLights.lights[size_t(shadowed.activeLightIndex)].light->GetName());
        EXPECT_EQ(c.expected, names) << c.name;
        int pointing = 0;
        for (const ActiveLight& light : results.activeLights.lights)
            pointing += light.shadowedLight != nullptr ? 1 : 0;
        EXPECT_EQ(int(c.expected.size()), pointing) << c.name;
    }
}
// What a filter case sets: the light and the view, then the renderer.
enum CasterCaseFlags
{
    kCaseSpotLight = 1 << 0,       // else the point light
    kCaseMixedLight = 1 << 1,      // lightmapped by the baking, realtime for the rest
    kCaseDeferredPath = 1 << 2,    // else the forward path
    kCaseSphericalLayers = 1 << 3, // the layer cull distances are spheres around the eye
    kCaseCastsNoShadow = 1 << 4,
    kCaseLightmapped = 1 << 5,
    kCaseRodUp = 1 << 6,   // a rod of half length 3 turned 60 degrees up from +x
    kCaseRodDown = 1 << 7, // ... turned 60 degrees down
};

// A renderer for the filter cases: a box of its own (local) size placed by a world matrix, on a
// layer, of LOD levels, maybe lightmapped.
class FilterCaseRenderer : public RenderingTests::BoxRenderer
{
public:
    FilterCaseRenderer(const Vector3f& centre, int flags, int layer) : BoxRenderer(AABB::zero, layer)
    {
        const bool rod = (flags & (kCaseRodUp | kCaseRodDown)) != 0;
        const float turn = (flags & kCaseRodUp) != 0 ? kPI / 3 : (flags & kCaseRodDown) != 0 ? -kPI / 3 : 0.0f;
        m_TransformInfo.localAABB =
            AABB(Vector3f(0, 0, 0), rod ? Vector3f(3.0f, 0.1f, 0.1f) : Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldMatrix.SetTR(centre, EulerToQuaternion(Vector3f(0, 0, turn)));
        TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
        m_CastShadows = (flags & kCaseCastsNoShadow) != 0 ? kShadowCastingOff : kShadowCastingOn;
        if ((flags & kCaseLightmapped) != 0)
            SetLightmapIndexIntNoDirty(3);
    }
};

// Each of the caster filters drops the renderers it should and keeps their neighbours. The camera
// sits at the origin looking along +z; layer 5 has a cull distance of 22. The LOD data has one
// group (0) whose level 0 alone is active. The point light (range 25) is at (0, 0, 20); the spot
// light (60 degrees, range 25) hangs at (0, 8, 20) looking down, so its frustum meets the ground
// (y = 0) in a square of half size 4.6 around (0, 0, 20).
TEST_F(ShadowCasterJobs, EachCasterFilterDropsTheRenderersItShouldAndKeepsTheOthers)
{
    struct Case
    {
        const char* name;
        int flags;
        Vector3f centre;
        int layer;
        uint32_t lodMask;
        bool kept;
    };
    const int spot = kCaseSpotLight;
    const int mixedLightmapped = kCaseLightmapped | kCaseMixedLight;
    const Case cases[] = {
        {"point: a plain caster in range", 0, {0, 0, 25}, 0, 0, true},
        {"point: casts no shadow", kCaseCastsNoShadow, {0, 0, 25}, 0, 0, false},
        {"point: beyond its range", 0, {0, 0, 50}, 0, 0, false},
        {"point: of the active LOD level", 0, {0, 0, 25}, 0, 1u, true},
        {"point: of an inactive LOD level", 0, {0, 0, 25}, 0, 4u, false},
        {"point: lightmapped, mixed light, forward path", mixedLightmapped, {0, 0, 25}, 0, 0, false},
        {"point: not lightmapped, mixed light, forward path", kCaseMixedLight, {0, 0, 25}, 0, 0, true},
        {"point: lightmapped, realtime light", kCaseLightmapped, {0, 0, 25}, 0, 0, true},
        {"point: lightmapped, mixed light, deferred", mixedLightmapped | kCaseDeferredPath, {0, 0, 25}, 0, 0, true},
        {"point: layer distance, planar, nearer", 0, {0, 0, 20}, 5, 0, true},
        {"point: layer distance, planar, farther", 0, {0, 0, 25}, 5, 0, false},
        {"point: layer distance, planar, aside but near in depth", 0, {12, 0, 20}, 5, 0, true},
        {"point: layer distance, spherical, aside and beyond", kCaseSphericalLayers, {12, 0, 20}, 5, 0, false},
        {"point: layer distance, spherical, within", kCaseSphericalLayers, {0, 0, 20}, 5, 0, true},
        {"point: a layer without distance, spherical", kCaseSphericalLayers, {12, 0, 20}, 0, 0, true},
        {"spot: below the light", spot, {0, 0, 20}, 0, 0, true},
        {"spot: outside its frustum", spot, {0, 0, 40}, 0, 0, false},
        // The same world box beside the frustum's -x side: the rod turned down reaches in, the
        // one turned up lies along the side plane, outside it.
        {"spot: a turned rod reaching in", spot | kCaseRodDown, {-5.77f, 0, 20}, 0, 0, true},
        {"spot: a turned rod along its side", spot | kCaseRodUp, {-5.77f, 0, 20}, 0, 0, false},
        {"spot: lightmapped, mixed light, forward path", spot | mixedLightmapped, {0, 0, 20}, 0, 0, false},
        {"spot: of an inactive LOD level", spot, {0, 0, 20}, 0, 2u, false},
    };
    float distances[32] = {};
    distances[5] = 22.0f;
    camera->SetLayerCullDistances(distances);
    uint8_t activeLevels[1] = {1u};
    float fades[1] = {0.0f};
    LODDataArray lod;
    lod.masks = activeLevels;
    lod.fades = fades;
    lod.count = 1;
    for (const Case& c : cases)
    {
        auto lamp = (c.flags & kCaseSpotLight) == 0
                        ? MakeLamp(kLightPoint, Vector3f(0, 0, 20), Vector3f(0, 0, 0), ~0u)
                        : MakeLamp(kLightSpot, Vector3f(0, 8, 20), Vector3f(kPI / 2, 0, 0), ~0u);
        Light& light = lamp->light();
        if ((c.flags & kCaseMixedLight) != 0)
        {
            light.SetActuallyLightmapped(true);
            light.SetLightmappingMode(kLightmappingMixed);
        }
        camera->SetLayerCullSpherical((c.flags & kCaseSphericalLayers) != 0);
        FilterCaseRenderer renderer(c.centre, c.flags, c.layer);
        SceneNode node;
        node.renderer = &renderer;
        node.layer = c.layer;
        node.lodMask = c.lodMask;
        const AABB bounds = renderer.GetTransformInfoDoNotUpdate().worldAABB;
        SceneCullingParameters scene;
        scene.renderers[kDynamicSceneRenderers].nodes = &node;
        scene.renderers[kDynamicSceneRenderers].bounds = &bounds;
        scene.renderers[kDynamicSceneRenderers].rendererCount = 1;
        scene.lodDataArrays = &lod;
        scene.lodDataArrayCount = 1;
        scene.isForwardPath = (c.flags & kCaseDeferredPath) == 0;
        scene.renderingPath = scene.isForwardPath ? 1 : 3;
        ShadowCullData view;
        PrepareShadowCullData(*camera, view);
        view.sceneCulling = &scene;
        ActiveLight active;
        active.light = &light;
        active.bakeState = GetLightBakeState(light);
        ShadowCasterCullContext context;
        ASSERT_TRUE(PrepareShadowCasterCulling(view, active, context)) << c.name;
        int32_t kept = -1;
        EXPECT_EQ(c.kept ? 1 : 0, CullShadowCasterRange(context, scene.renderers[kDynamicSceneRenderers], 0, 1, &kept))
            << c.name;
    }
}
} // namespace
