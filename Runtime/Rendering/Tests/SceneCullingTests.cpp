// Scene culling against hand-derived visibility: a grid of boxes culled with no workers and
// with seven gives exactly the boxes inside the frustum, the culling mask and the layer
// distances (planar and spherical); the renderer scene's locking, deferred removals, handle
// moves and visibility notifications.
#include <memory>
#include <random>
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::BoxRenderer;
using RenderingTests::RenderingFixture;
using RenderingTests::ScopedJobQueue;

// A grid of unit boxes in front of and around a camera at the origin looking along +z with a
// 90 degree field of view, aspect 1, near 1 and far 100. The centres sit off the integers by
// different fractions in x, y and z, so that no box touches a plane exactly. The box with centre c passes the frustum
// when c.x + c.z >= -1, c.z - c.x >= -1 (left and right, the extents adding 1 in a plane
// whose normal has two unit components), the same for y, c.z >= 0.5 and c.z <= 100.5.
struct CullingGrid
{
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    std::vector<Vector3f> centres;

    CullingGrid()
    {
        for (int z = -3; z <= 110; z += 2)
            for (int y = -2; y <= 2; ++y)
                for (int x = -12; x <= 12; ++x)
                {
                    const Vector3f centre(x + 0.25f, y + 0.4f, z + 0.1f);
                    const int layer = int(renderers.size() % 4);
                    renderers.push_back(std::make_unique<BoxRenderer>(AABB(centre, Vector3f(0.5f, 0.5f, 0.5f)), layer));
                    centres.push_back(centre);
                }
        for (auto& renderer : renderers)
            GetRendererScene().AddRenderer(renderer.get());
    }

    static bool InFrustum(const Vector3f& c)
    {
        return c.x + c.z >= -1 && c.z - c.x >= -1 && c.y + c.z >= -1 && c.z - c.y >= -1 && c.z >= 0.5f && c.z <= 100.5f;
    }
};

std::vector<int> VisibleDynamic(const CullResults& results)
{
    const IndexList& list = results.visibleLists[kDynamicSceneRenderers];
    return std::vector<int>(list.indices, list.indices + list.size);
}

class SceneCullingFixture : public RenderingFixture
{
protected:
    Camera& MakeGridCamera()
    {
        Camera& camera = MakeCamera();
        camera.SetEnabledInternal(true);
        camera.SetFov(90.0f);
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        return camera;
    }
};

TEST_F(SceneCullingFixture, GridCulledWithAnyWorkerCountGivesTheAnalyticSet)
{
    CullingGrid grid;
    ASSERT_GT(grid.renderers.size(), 16u * 256u); // enough for every range split
    struct Case
    {
        const char* name;
        uint32_t cullingMask;
        bool spherical;
        float layer2Distance; // planar: along the view axis; spherical: from the camera
    };
    const Case cases[] = {
        {"frustum only", 0xFFFFFFFFu, false, 0.0f},
        {"layer 3 masked out", ~(1u << 3), false, 0.0f},
        {"layer 2 planar distance 30", 0xFFFFFFFFu, false, 30.0f},
        {"layer 2 spherical distance 20", 0xFFFFFFFFu, true, 20.0f},
    };
    for (int workers : {0, 7})
    {
        ScopedJobQueue queue(workers);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + ", workers " + std::to_string(workers));
            Camera& camera = MakeGridCamera();
            camera.SetCullingMask(c.cullingMask);
            float distances[kLayerCount] = {};
            distances[2] = c.layer2Distance;
            camera.SetLayerCullDistances(distances);
            camera.SetLayerCullSpherical(c.spherical);

            std::vector<int> expected;
            for (size_t i = 0; i < grid.centres.size(); ++i)
            {
                const Vector3f& centre = grid.centres[i];
                const int layer = int(i % 4);
                bool visible = CullingGrid::InFrustum(centre) && (c.cullingMask & (1u << layer)) != 0;
                if (visible && layer == 2 && c.layer2Distance > 0)
                    visible = c.spherical ? SqrMagnitude(centre) <= c.layer2Distance * c.layer2Distance
                                          : centre.z <= c.layer2Distance + 0.5f;
                if (visible)
                    expected.push_back(int(i));
            }
            ASSERT_FALSE(expected.empty());

            CullResults results;
            camera.Cull(results);
            EXPECT_TRUE(results.isValid);
            EXPECT_EQ(expected, VisibleDynamic(results));
            ASSERT_EQ(expected.size(), results.visibleNodes.size());
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_EQ(grid.renderers[size_t(expected[i])].get(), results.visibleNodes[i].renderer);
            EXPECT_EQ(0, results.visibleLists[kStaticSceneRenderers].size);
        }
    }
}

TEST_F(SceneCullingFixture, IntermediateListsAreCulledAfterTheScene)
{
    ScopedJobQueue queue(2);
    Camera& camera = MakeGridCamera();
    BoxRenderer inScene(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    BoxRenderer sceneWide(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)));
    BoxRenderer cameraOwn(AABB(Vector3f(0, 0, 30), Vector3f(1, 1, 1)));
    BoxRenderer behind(AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)));
    GetRendererScene().AddRenderer(&inScene);
    SceneNode node;
    node.renderer = &sceneWide;
    GetRendererScene().GetIntermediateRenderers().Add(node, sceneWide.GetTransformInfo().worldAABB);
    node.renderer = &behind;
    camera.GetIntermediateRenderers().Add(node, behind.GetTransformInfo().worldAABB);
    node.renderer = &cameraOwn;
    camera.GetIntermediateRenderers().Add(node, cameraOwn.GetTransformInfo().worldAABB);

    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(3u, results.visibleNodes.size());
    EXPECT_EQ(&inScene, results.visibleNodes[0].renderer);
    EXPECT_EQ(&sceneWide, results.visibleNodes[1].renderer);
    EXPECT_EQ(&cameraOwn, results.visibleNodes[2].renderer);
    EXPECT_EQ(1, results.visibleLists[kCameraIntermediateRenderers].indices[0]);
    // Both lists let go of the renderers of this test before they go away.
    camera.ClearIntermediateRenderers();
    GetRendererScene().ClearIntermediateRenderers();
}

TEST_F(SceneCullingFixture, CameraThatCannotCullLeavesTheResultInvalid)
{
    Camera& camera = MakeGridCamera();
    BoxRenderer box(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    GetRendererScene().AddRenderer(&box);
    struct Case
    {
        bool enabled;
        bool standalone;
        bool valid;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}})
    {
        camera.SetEnabledInternal(c.enabled);
        CullResults results;
        if (c.standalone)
            camera.StandaloneCull(0, "", results);
        else
            camera.Cull(results);
        EXPECT_EQ(c.valid, results.isValid);
        EXPECT_EQ(c.valid ? 1u : 0u, results.visibleNodes.size());
    }
    camera.SetEnabledInternal(true);
    camera.SetNear(200.0f); // near beyond far: not valid to render
    CullResults results;
    camera.Cull(results);
    EXPECT_FALSE(results.isValid);
}

TEST_F(SceneCullingFixture, CullingParametersFromTheCamera)
{
    Camera& camera = MakeGridCamera();
    CullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(6, parameters.cullingPlaneCount);
    EXPECT_EQ(kLayerCullPlanar, parameters.layerCullMode);
    // Every layer's far plane is the camera's far plane (no layer distances set).
    for (float distance : parameters.layerCullDistances)
        EXPECT_FLOAT_EQ(100.0f, distance);
    EXPECT_NEAR(1.0f, parameters.cullingPlanes[kPlaneFrustumNear].normal.z, 1e-6f);
    EXPECT_NEAR(-1.0f, parameters.cullingPlanes[kPlaneFrustumNear].distance, 1e-5f);
    EXPECT_EQ(100, parameters.cameraPixelHeight);

    camera.SetLayerCullSpherical(true);
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(kLayerCullSpherical, parameters.layerCullMode);
    for (float distance : parameters.layerCullDistances)
        EXPECT_FLOAT_EQ(0.0f, distance);
}

// Renderers whose visibility call tries to change the scene while it is locked.
class MeddlingRenderer : public BoxRenderer
{
public:
    using BoxRenderer::BoxRenderer;
    void RendererBecameVisible() override
    {
        BoxRenderer::RendererBecameVisible();
        if (toAdd != nullptr)
            addResult = GetRendererScene().AddRenderer(toAdd);
        if (toRemove >= 0)
            removed = GetRendererScene().RemoveRenderer(toRemove);
    }
    BaseRenderer* toAdd = nullptr;
    int addResult = 0;
    int toRemove = -1;
    BaseRenderer* removed = nullptr;
};

TEST_F(SceneCullingFixture, ChangesWhileLockedAreRefusedOrDeferred)
{
    RendererScene& scene = GetRendererScene();
    Camera& camera = MakeGridCamera();
    MeddlingRenderer meddler(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    BoxRenderer victim(AABB(Vector3f(0, 0, 12), Vector3f(1, 1, 1)));
    BoxRenderer last(AABB(Vector3f(0, 0, 14), Vector3f(1, 1, 1)));
    BoxRenderer late(AABB(Vector3f(0, 0, 16), Vector3f(1, 1, 1)));
    ASSERT_EQ(0, scene.AddRenderer(&meddler));
    ASSERT_EQ(1, scene.AddRenderer(&victim));
    ASSERT_EQ(2, scene.AddRenderer(&last));
    meddler.toAdd = &late;
    meddler.toRemove = 1;
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(3u, results.visibleNodes.size());
    }
    EXPECT_EQ(-1, meddler.addResult);
    EXPECT_EQ(-1, late.GetSceneHandle());
    EXPECT_EQ(&victim, meddler.removed);
    EXPECT_EQ(3, scene.GetRendererCount()); // deferred: still there, disabled
    EXPECT_TRUE(scene.GetNode(1).disabled);
    {
        // A disabled node is culled away.
        meddler.toAdd = nullptr;
        meddler.toRemove = -1;
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ((std::vector<int>{0, 2}), VisibleDynamic(results));
    }
    scene.ProcessPendingRemovals();
    ASSERT_EQ(2, scene.GetRendererCount());
    EXPECT_EQ(&last, scene.GetNode(1).renderer);
    EXPECT_EQ(1, last.GetSceneHandle());
    EXPECT_FALSE(scene.GetNode(1).disabled);

    // Removing the last renderer moves nothing; a bad handle is refused with a message.
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(&last, scene.RemoveRenderer(1));
    EXPECT_EQ(1, last.GetSceneHandle());
    EXPECT_EQ(nullptr, scene.RemoveRenderer(5));
    EXPECT_TRUE(log.Contains("Invalid SceneHandle"));
    EXPECT_EQ(1, scene.GetRendererCount());
}

TEST_F(SceneCullingFixture, BecameVisibleAndInvisibleAreSentOnceEach)
{
    RendererScene& scene = GetRendererScene();
    Camera& first = MakeGridCamera();
    Camera& second = MakeGridCamera();
    BoxRenderer box(AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    scene.AddRenderer(&box);
    const auto frame = [&](std::initializer_list<Camera*> cameras) {
        for (Camera* camera : cameras)
        {
            CullResults results;
            camera->Cull(results);
        }
        scene.NotifyInvisible();
    };
    struct Step
    {
        bool seen;
        int becameVisible;
        int becameInvisible;
    };
    const Step steps[] = {{true, 1, 0}, {true, 1, 0}, {false, 1, 1}, {false, 1, 1}, {true, 2, 1}};
    for (const Step& step : steps)
    {
        if (step.seen)
            frame({&first, &second});
        else
            frame({});
        EXPECT_EQ(step.becameVisible, box.becameVisible);
        EXPECT_EQ(step.becameInvisible, box.becameInvisible);
    }

    // Bounds refreshed before the cull: a box moved behind the camera is no longer seen.
    box.MoveTo(AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)));
    scene.MarkBoundsDirty(box.GetSceneHandle());
    CullResults results;
    first.Cull(results);
    EXPECT_TRUE(results.visibleNodes.empty());
}

// A culling job's one pass (CullRendererRange, which keeps a camera's frustum in registers and
// folds the planar layer distance into its box test) keeps exactly what the three step-by-step
// filters keep, for frustums of 6 planes (that pass) and of 8 (the general loop), each layer
// distance mode, holes, disabled nodes and a culling mask.
TEST(CullRendererRange, KeepsWhatTheStepByStepFiltersKeep)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-60.0f, 60.0f), size(0.1f, 6.0f);
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    for (int i = 0; i < 3000; ++i)
    {
        bounds.emplace_back(Vector3f(position(random), position(random), position(random) + 50.0f),
                            Vector3f(size(random), size(random), size(random)));
        renderers.push_back(std::make_unique<BoxRenderer>(bounds.back(), i % 5));
        SceneNode node;
        node.renderer = i % 97 == 0 ? nullptr : renderers.back().get();
        node.layer = i % 5;
        node.disabled = i % 89 == 0;
        nodes.push_back(node);
    }
    Matrix4x4f projection, view, worldToClip;
    projection.SetPerspective(70.0f, 1.5f, 0.5f, 90.0f);
    view.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(projection, view, worldToClip);
    Plane planes[8];
    ExtractProjectionPlanes(worldToClip, planes);
    planes[6] = Plane(Vector3f(1, 0, 0), 10.0f); // two more planes for the general loop
    planes[7] = Plane(Vector3f(0, 1, 0), 25.0f);
    for (int planeCount : {6, 8})
        for (int mode : {int(kLayerCullNone), int(kLayerCullPlanar), int(kLayerCullSpherical)})
        {
            SCOPED_TRACE("planes " + std::to_string(planeCount) + ", layer cull mode " + std::to_string(mode));
            SceneCullingParameters parameters;
            SetCustomCullingPlanes(parameters, planes, planeCount);
            parameters.cullingMask = ~(1u << 3);
            parameters.layerCullMode = mode;
            parameters.position = Vector3f(0, 0, 0);
            parameters.layerCullDistances[1] = 40.0f;
            parameters.layerCullDistances[2] = 30.0f;
            parameters.layerCullDistances[4] = 70.0f;
            std::vector<int32_t> expected(nodes.size());
            for (size_t i = 0; i < expected.size(); ++i)
                expected[i] = int32_t(i);
            int count = FilterVisibleByLayerAndLOD(parameters, nodes.data(), expected.data(), int(nodes.size()));
            count = CullNodesAgainstPlanes(parameters, bounds.data(), expected.data(), count);
            count = CullIndexListByLayerDistance(parameters, nodes.data(), bounds.data(), expected.data(), count);
            expected.resize(size_t(count));
            ASSERT_GT(count, 20);
            ASSERT_LT(count, 2900);

            // One range over everything, and the same nodes as two ranges.
            std::vector<int32_t> whole(nodes.size()), halves(nodes.size());
            whole.resize(
                size_t(CullRendererRange(parameters, nodes.data(), bounds.data(), 0, int(nodes.size()), whole.data())));
            EXPECT_EQ(expected, whole);
            const int first = CullRendererRange(parameters, nodes.data(), bounds.data(), 0, 1234, halves.data());
            const int second = CullRendererRange(parameters, nodes.data(), bounds.data(), 1234,
                                                 int(nodes.size()) - 1234, halves.data() + first);
            halves.resize(size_t(first + second));
            EXPECT_EQ(expected, halves);
        }
}
} // namespace
