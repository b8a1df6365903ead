// Shadow caster culling as jobs of a camera's cull, on the real job queue: which lights get a
// shadow record, and casters equal to those culled on the calling thread, whatever the number
// of workers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ShadowCasterJobs.h"
#include "Runtime/Lighting/Tests/ShadowTestSupport.h"
#include "Runtime/Rendering/RendererScene.h"
#include "Runtime/Rendering/SceneCulling.h"
#include "Runtime/Rendering/ShadowCullData.h"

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
} // namespace
