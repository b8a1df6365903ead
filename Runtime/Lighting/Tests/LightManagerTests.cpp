// The light manager's list, the main-light choice and the light culling of one view: which
// lights reach the cull's active lights, in which group, with which fade and rectangle.
#include <cmath>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "External/Occlusion/OcclusionDataWriter.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using LightingTests::ScopedLamp;

// A lamp of the given type, placed and configured, linked into the manager.
std::unique_ptr<ScopedLamp> MakeManagedLamp(int type, const Vector3f& position, float intensity = 1.0f)
{
    auto lamp = std::make_unique<ScopedLamp>();
    Light& light = lamp->light();
    light.SetType(type);
    light.SetIntensity(intensity);
    light.SetRange(2.0f);
    lamp->gameObject().QueryComponent<Transform>()->SetPosition(position);
    return lamp;
}

// A camera at the origin looking along +z: 60 degrees, square, clip 0.3 to 100.
struct LightCullView
{
    LightCullView()
    {
        Matrix4x4f projection, flip;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        flip.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(projection, flip, view.worldToClip);
        view.eyePosition = Vector3f(0, 0, 0);
        view.viewDirection = Vector3f(0, 0, 1);
        view.nearClip = 0.3f;
        view.farClip = 100.0f;
        view.shadowDistance = 50.0f;
        Plane planes[kPlaneFrustumNum];
        ExtractProjectionPlanes(view.worldToClip, planes);
        SetCustomCullingPlanes(parameters, planes, kPlaneFrustumNum);
        parameters.cullingMask = 0xFFFFFFFFu;
        parameters.cullLights = true;
    }

    const ActiveLights& Cull()
    {
        results.shadowCullData = &view;
        CullLights(parameters, results);
        return results.activeLights;
    }

    ~LightCullView() { results.shadowCullData = nullptr; } // the view is not the results' to free

    ShadowCullData view;
    SceneCullingParameters parameters;
    CullResults results;
};

// x of a point at depth 10 whose outside distance to the view's right plane is d.
float XOutsideRightPlane(float d)
{
    const float halfAngle = 30.0f * float(M_PI) / 180.0f;
    return 10.0f * std::tan(halfAngle) + d / std::cos(halfAngle);
}
} // namespace

TEST(LightManager, AddingAgainMovesALightToTheEndAndGetLightsFiltersByTypeAndLayer)
{
    auto a = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 5));
    auto b = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 6));
    auto c = MakeManagedLamp(kLightSpot, Vector3f(0, 0, 7));
    b->light().SetCullingMask(1u << 3);
    GetLightManager().AddLight(a->light());

    std::vector<Light*> order;
    for (const ListNode<Light>& node : GetLightManager().GetAllLights())
        order.push_back(node.GetData());
    EXPECT_EQ(order, (std::vector<Light*>{&b->light(), &c->light(), &a->light()}));

    EXPECT_EQ(GetLightManager().GetLights(kLightPoint, 8), std::vector<Light*>{&a->light()});
    EXPECT_EQ(GetLightManager().GetLights(kLightPoint, 3), (std::vector<Light*>{&b->light(), &a->light()}));
    EXPECT_EQ(GetLightManager().GetLights(kLightSpot, 8), std::vector<Light*>{&c->light()});

    GetLightManager().RemoveLight(c->light());
    EXPECT_FALSE(c->light().IsInLightManager());
    EXPECT_TRUE(GetLightManager().GetLights(kLightSpot, 8).empty());
}

TEST(LightManager, TheBrightestDirectionalLightIsTheMainLight)
{
    struct Case
    {
        const char* name;
        float firstIntensity, secondIntensity;
        int firstShadows, secondShadows;
        int firstMode, secondMode;
        int expectedMain; // 0 first, 1 second, -1 none
    };
    const Case cases[] = {
        {"equal lights: the first added", 1.0f, 1.0f, 0, 0, 0, 0, 0},
        {"the brighter one", 1.0f, 2.0f, 0, 0, 0, 0, 1},
        {"a shadowed light counts sixteen times", 4.0f, 0.3f, 0, 1, 0, 0, 1},
        {"a not-important light is never main", 1.0f, 8.0f, 0, 0, 0, 2, 0},
        {"only not-important lights: none", 1.0f, 1.0f, 0, 0, 2, 2, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto first = MakeManagedLamp(kLightDirectional, Vector3f(0, 0, 0), c.firstIntensity);
        auto second = MakeManagedLamp(kLightDirectional, Vector3f(0, 0, 0), c.secondIntensity);
        first->light().SetShadows(c.firstShadows);
        second->light().SetShadows(c.secondShadows);
        first->light().SetRenderMode(c.firstMode);
        second->light().SetRenderMode(c.secondMode);
        Light* expected = c.expectedMain == 0 ? &first->light() : c.expectedMain == 1 ? &second->light() : nullptr;
        EXPECT_EQ(GetLightManager().FindMainLight(false), expected);

        LightCullView view;
        const ActiveLights& lights = view.Cull();
        EXPECT_EQ(lights.hasMainLight, expected != nullptr);
        EXPECT_EQ(lights.GroupCount(kDirectionalLightGroup), 2);
        if (expected != nullptr)
            EXPECT_EQ(lights.lights[0].light, expected);
        EXPECT_EQ(lights.hasDirectionalShadows, c.firstShadows != 0 || c.secondShadows != 0);
        for (const ActiveLight& light : lights.lights)
        {
            EXPECT_TRUE(light.onScreen && light.shadowRelevant && !light.offScreen);
            EXPECT_EQ(light.fade, 1.0f);
            EXPECT_TRUE(std::isinf(light.boundsExtents.x));
        }
    }
}

TEST(LightManager, UnusableLightsNeverReachTheActiveLights)
{
    struct Case
    {
        const char* name;
        void (*configure)(Light&);
    };
    const Case cases[] = {
        {"intensity 0.0009", [](Light& l) { l.SetIntensity(0.0009f); }},
        {"a spot light of range 0.0005 (the setters keep the angle at 1 or more)",
         [](Light& l) {
             l.SetType(kLightSpot);
             l.SetRange(0.0005f);
         }},
        {"baked with lightmapping mode 2",
         [](Light& l) {
             l.SetActuallyLightmapped(true);
             l.SetLightmappingMode(kLightmappingBakedOnly);
         }},
        {"an area light", [](Light& l) { l.SetType(kLightArea); }},
        {"no layer in common with the camera", [](Light& l) { l.SetCullingMask(0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto lamp = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 10));
        c.configure(lamp->light());
        LightCullView view;
        EXPECT_TRUE(view.Cull().lights.empty());
    }
}

TEST(LightManager, LocalLightsAreGroupedByTheirPlaceInTheView)
{
    struct Case
    {
        const char* name;
        int type;
        Vector3f position;
        int expectedGroup; // -1: dropped
        bool onScreen;
        float fade;
    };
    const Case cases[] = {
        {"a point light in view", kLightPoint, Vector3f(0, 0, 10), kPointLightGroup, true, 1.0f},
        {"a point light 1.5 r outside: off-screen, half faded", kLightPoint, Vector3f(XOutsideRightPlane(3.0f), 0, 10),
         kOffscreenPointLightGroup, false, 0.5f},
        {"a point light 2.5 r outside: dropped", kLightPoint, Vector3f(XOutsideRightPlane(5.0f), 0, 10), -1, false,
         0.0f},
        {"a spot light in view", kLightSpot, Vector3f(0, 0, 10), kSpotLightGroup, true, 1.0f},
        {"a spot light beyond the far plane keeps its record, not on screen", kLightSpot, Vector3f(0, 0, 101),
         kSpotLightGroup, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto lamp = MakeManagedLamp(c.type, c.position);
        LightCullView view;
        const ActiveLights& lights = view.Cull();
        ASSERT_EQ(int(view.results.lightCullingData.size()), 1);
        if (c.expectedGroup < 0)
        {
            EXPECT_TRUE(lights.lights.empty());
            continue;
        }
        ASSERT_EQ(lights.lights.size(), 1u);
        EXPECT_EQ(lights.GroupCount(c.expectedGroup), 1);
        const ActiveLight& light = lights.lights[0];
        EXPECT_EQ(light.onScreen, c.onScreen);
        EXPECT_EQ(light.offScreen, c.expectedGroup >= kOffscreenSpotLightGroup);
        EXPECT_NEAR(light.fade, c.fade, 1e-3f);
        EXPECT_EQ(light.sphereIndex, 0);
        if (!c.onScreen)
            EXPECT_EQ(light.screenRect.width, 0.0f);
        else
            EXPECT_GT(light.screenRect.width, 1e-5f);
    }
}

TEST(LightManager, ManyLightsAreCulledOnWorkerThreadsWithoutMemoryFaults)
{
    // Enough lights for several job ranges: the combine step runs on a worker thread. The cull's
    // lists live in the calling thread's temporary memory, so a combine that grows them there
    // leaves memory no allocator of the caller owns ("Freeing a pointer...", every frame). Which
    // thread runs the combine is a race, hence the many frames; sanitizer builds serve temporary
    // memory from the system, so it is the optimised builds' run of this test that sees the fault.
    GetMemoryManager().ThreadInitialize(0); // the main thread's temporary stack, as the player has it
    CreateJobQueue(2);
    {
        KavriTestSupport::LogCapture log;
        // One light and sixty-four: a single range's job and its combine run on a worker, several
        // ranges may be finished by the waiting caller; both must leave the caller's memory sound.
        for (int count : {1, 64})
        {
            std::vector<std::unique_ptr<ScopedLamp>> lamps;
            for (int i = 0; i < count; ++i)
                lamps.push_back(MakeManagedLamp(kLightPoint, Vector3f(float(i % 8) - 3.5f, float(i / 8) - 3.5f, 20)));
            for (int frame = 0; frame < 200; ++frame)
            {
                LightCullView view;
                EXPECT_EQ(count, view.Cull().GroupCount(kPointLightGroup));
            }
        }
        EXPECT_EQ("", log.GetText());
    }
    DestroyJobQueue();
}

// Three rooms along +z (each 20 x 20 x 10); from room A (the camera's) room B is seen, room C
// is not. A point light of range 2 sits in each; room A has a second, shadowed one, and B's
// light is shadowed too.
TEST(LightManager, OcclusionDropsHiddenLightsAndPutsShadowedSurvivorsFirst)
{
    OcclusionKit::DataWriter writer;
    for (int room = 0; room < 3; ++room)
        writer.AddCell(OcclusionKit::Box{{-10, -10, 10.0f * float(room)}, {10, 10, 10.0f * float(room + 1)}});
    writer.AddSight(0, 1);
    const std::vector<uint8_t> bytes = writer.Write();

    auto a = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 5));
    auto b = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 15));
    auto c = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 25));
    auto d = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 6));
    b->light().SetShadows(1);
    d->light().SetShadows(1);
    const std::vector<const Light*> listed = {&a->light(), &b->light(), &c->light(), &d->light()};

    SetupOcclusionModule();
    IUmbra& umbra = *GetIUmbra();
    for (const bool occlusion : {false, true})
    {
        SCOPED_TRACE(occlusion ? "with occlusion" : "frustum alone");
        LightCullView view;
        void* data = umbra.LoadOcclusionData(bytes.data(), int32_t(bytes.size()));
        ASSERT_NE(data, nullptr);
        view.parameters.occlusionData = data;
        view.parameters.worldToClipMatrix = view.view.worldToClip;
        view.parameters.position = Vector3f(0, 0, 1);
        view.results.occlusionVisibility = umbra.CreateVisibility(data, nullptr, kMemTempAlloc);
        view.results.useOcclusionCulling = occlusion;
        ASSERT_FALSE(umbra.QueryVisibility(view.results.occlusionVisibility, view.parameters, 0, 0, 1));

        std::vector<const Light*> culled;
        for (const ActiveLight& light : view.Cull().lights)
            culled.push_back(light.light);
        const std::vector<const Light*> expected =
            occlusion ? std::vector<const Light*>{listed[1], listed[3], listed[0]} : listed;
        EXPECT_EQ(culled, expected);

        umbra.DestroyVisibility(view.results.occlusionVisibility, true, kMemTempAlloc);
        view.results.occlusionVisibility = nullptr;
        view.results.useOcclusionCulling = false;
        umbra.UnloadOcclusionData(data);
    }
    CleanupOcclusionModule();
}

TEST(LightManager, APointLightsScreenRectangleAndDepthExtent)
{
    // A cube of half size 2 at depth 10 seen by a 60-degree camera: its front face at depth 8
    // spans x and y of +-2 / (8 tan 30) in clip space.
    auto lamp = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 10));
    LightCullView view;
    Rectf rect;
    ASSERT_TRUE(ComputeLightScreenRect(lamp->light(), view.view, rect));
    const float half = 2.0f / (8.0f * std::tan(30.0f * float(M_PI) / 180.0f));
    EXPECT_NEAR(rect.x, (1.0f - half) * 0.5f, 1e-4f);
    EXPECT_NEAR(rect.width, half, 1e-4f);
    EXPECT_NEAR(rect.height, half, 1e-4f);

    const ActiveLights& lights = view.Cull();
    ASSERT_EQ(lights.lights.size(), 1u);
    EXPECT_FALSE(lights.lights[0].crossesNear);
    EXPECT_FALSE(lights.lights[0].crossesFar);
    EXPECT_TRUE(lights.lights[0].shadowRelevant);
    EXPECT_FLOAT_EQ(lights.lights[0].luminance, 1.0f);
}

TEST(LightManager, UnsupportedLightTypesAreReportedAndSkipped)
{
    LightingTests::LogCapture log;
    LightCullingWork work;
    dynamic_array<LightCullSphere> spheres(kMemTempAlloc);
    auto lamp = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 10));
    lamp->light().SetType(7);
    CollectVisibleLights(GetLightManager(), 0xFFFFFFFFu, work, spheres);
    EXPECT_TRUE(spheres.empty());
    EXPECT_TRUE(log.Contains("Unsupported light type"));
}

TEST(LightManager, ACamerasCullCullsTheLightsThroughTheLightCullingHook)
{
    auto ahead = MakeManagedLamp(kLightPoint, Vector3f(0, 0, 10));
    auto behind = MakeManagedLamp(kLightPoint, Vector3f(0, 0, -30));
    Kavri::GameObject& eye = CreateGameObject("Eye", "Camera", nullptr);
    Camera* camera = eye.QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    {
        CullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.isValid);
        ASSERT_NE(results.shadowCullData, nullptr);
        EXPECT_EQ(results.shadowCullData->viewDirection, Vector3f(0, 0, 1));
        ASSERT_EQ(results.activeLights.lights.size(), 1u);
        EXPECT_EQ(results.activeLights.lights[0].light, &ahead->light());
        EXPECT_EQ(results.activeLights.GroupCount(kPointLightGroup), 1);
        EXPECT_EQ(results.lightCullingData.size(), 2u);
    }
    DestroyObjectHighLevel(&eye);
}
