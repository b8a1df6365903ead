// The canvases the cameras draw: world canvases queued for every camera, camera canvases for
// their own camera, numbered in one run per pass, with the sorting canvas's key; a scripted
// render of one camera queues what that camera sees; a camera canvas whose camera is gone is
// left to the overlay pass.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/CanvasFrameHooks.h"
#include "Runtime/UI/Tests/UITestSupport.h"

using namespace UITests;

namespace
{
// Queues canvases through three entry points and reads back the lists of intermediate renderers
// they fill. The world pass writes to the scene's list, the camera pass to the list of each
// canvas's camera, and the scripted render puts both kinds into the list of the one camera it is
// given. The helpers build images that have vertices and a material, and cameras that the fixture
// remembers. The lists outlive a single queueing call, so a test that queues twice has to clear
// them in between, and the teardown empties them at the end.
class CanvasQueueTest : public UIFixture
{
protected:
    void TearDown() override
    {
        // Runs before the base teardown, while the remembered cameras can still be reached. A test
        // that destroys a camera must take it out of m_Cameras first, or this loop would follow a
        // dangling pointer.
        GetRendererScene().GetIntermediateRenderers().Clear();
        for (Camera* camera : m_Cameras)
            camera->GetIntermediateRenderers().Clear();
        UIFixture::TearDown();
    }
    CanvasRenderer& Image(Kavri::GameObject& parent, float x)
    {
        CanvasRenderer& renderer = Add<CanvasRenderer>(Make("image", &parent));
        // The quad lives only until this helper returns, so later batching relies on the renderer
        // not keeping this pointer.
        const std::vector<UIVertex> quad = Quad(x, 0, 10, 10);
        renderer.SetVertices(quad.data(), 4, 4);
        renderer.SetMaterial(Kavri::Material::GetDefault(), nullptr);
        return renderer;
    }
    Camera& MakeCamera(const char* name)
    {
        Camera& camera = Add<Camera>(Make(name, nullptr, "Transform"));
        m_Cameras.push_back(&camera);
        return camera;
    }
    // (distance sorting order, sorting key) of each renderer of the list.
    static std::vector<std::pair<int, uint32_t>> Queued(IntermediateRenderers& list)
    {
        std::vector<std::pair<int, uint32_t>> queued;
        for (const SceneNode& node : list.nodes)
            queued.emplace_back(node.renderer->GetDistanceSortPriority(), node.renderer->GetGlobalLayeringData());
        return queued;
    }

    // Plain pointers for the teardown's clearing; they do not own the cameras.
    std::vector<Camera*> m_Cameras;
};
} // namespace

TEST_F(CanvasQueueTest, WorldCanvasesAreQueuedForEveryCameraInOneNumberedRun)
{
    Canvas& first = MakeCanvas("first", Canvas::kWorldSpace);
    Image(first.GetGameObject(), 0);
    Canvas& second = MakeCanvas("second", Canvas::kWorldSpace);
    // The order goes into the key and not into the number: the second canvas is still queued
    // second, as {2, key of -2}, although its order is below the first one's 0.
    second.SetSortingOrder(-2);
    Image(second.GetGameObject(), 0);
    // Has an image as well, so its absence from the expected list shows that the world pass skips
    // overlay canvases.
    Canvas& overlay = MakeCanvas("overlay", Canvas::kScreenSpaceOverlay);
    Image(overlay.GetGameObject(), 0);

    QueueWorldSpaceCanvases();
    const uint32_t defaultKey = MakeGlobalLayeringData(0, 0);
    const uint32_t secondKey = MakeGlobalLayeringData(0, -2);
    EXPECT_EQ((std::vector<std::pair<int, uint32_t>>{{1, defaultKey}, {2, secondKey}}),
              Queued(GetRendererScene().GetIntermediateRenderers()));
    // Compares pointers: the queued node draws the very mesh the canvas batched, not a copy. The
    // cast holds only because canvases are queued as MeshIntermediateRenderer.
    const SceneNode& node = GetRendererScene().GetIntermediateRenderers().nodes[0];
    EXPECT_EQ(first.GetBatchedMeshes().at(0).mesh, static_cast<MeshIntermediateRenderer*>(node.renderer)->GetMesh());
}

TEST_F(CanvasQueueTest, CameraCanvasesGoToTheirCameraAndAScriptedRenderQueuesWhatItSees)
{
    Camera& camera = MakeCamera("camera");
    Camera& other = MakeCamera("other");
    Canvas& world = MakeCanvas("world", Canvas::kWorldSpace);
    Image(world.GetGameObject(), 0);
    Canvas& onCamera = MakeCanvas("onCamera", Canvas::kWorldSpace);
    // The camera is assigned before the mode, because a camera canvas without a camera counts as
    // an overlay canvas.
    onCamera.SetWorldCamera(&camera);
    onCamera.SetRenderMode(Canvas::kScreenSpaceCamera);
    Image(onCamera.GetGameObject(), 0);
    Image(onCamera.GetGameObject(), 50);

    QueueScreenSpaceCameraCanvases();
    // One entry for two images: they share a material and are batched into a single mesh.
    EXPECT_EQ(1, camera.GetIntermediateRenderers().Count());
    EXPECT_EQ(0, other.GetIntermediateRenderers().Count());
    EXPECT_EQ(0, GetRendererScene().GetIntermediateRenderers().Count());
    // Without this the entry from the camera pass would be counted again below, giving 3 instead
    // of 2.
    camera.GetIntermediateRenderers().Clear();

    // A scripted render of the camera: the world canvas and its own canvas, numbered 1 and 2.
    QueueCanvasesForCamera(&camera);
    EXPECT_EQ(2, camera.GetIntermediateRenderers().Count());
    QueueCanvasesForCamera(&other);
    EXPECT_EQ(1, other.GetIntermediateRenderers().Count());
    // The numbering starts again with each call: the world canvas is 1 here too, not 3 after the
    // two entries of the first camera.
    EXPECT_EQ(1, Queued(other.GetIntermediateRenderers())[0].first);
}

// The nested canvas sits between two images of its parent, so the parent cannot be drawn in one
// piece: its images take numbers 1 and 3 and the nested canvas takes 2.
TEST_F(CanvasQueueTest, ANestedCanvasIsQueuedAtItsPlaceholder)
{
    Canvas& world = MakeCanvas("world", Canvas::kWorldSpace);
    Image(world.GetGameObject(), 0);
    Canvas& nested = MakeCanvas("nested", Canvas::kWorldSpace, &world.GetGameObject());
    Image(nested.GetGameObject(), 0);
    Image(world.GetGameObject(), 0);
    QueueWorldSpaceCanvases();
    // Parent's first image, the nested canvas's image at the placeholder, the parent's second.
    IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
    ASSERT_EQ(3, list.Count());
    EXPECT_EQ(nested.GetBatchedMeshes().at(0).mesh,
              static_cast<MeshIntermediateRenderer*>(list.nodes[1].renderer)->GetMesh());
    // The entry for the parent's second image still draws from the parent's mesh at index 0.
    EXPECT_EQ(world.GetBatchedMeshes().at(0).mesh,
              static_cast<MeshIntermediateRenderer*>(list.nodes[2].renderer)->GetMesh());
    EXPECT_EQ(2, list.nodes[1].renderer->GetDistanceSortPriority());
}

TEST_F(CanvasQueueTest, ACameraCanvasWithoutItsCameraIsLeftToTheOverlayPass)
{
    Camera& camera = MakeCamera("camera");
    Canvas& canvas = MakeCanvas("canvas", Canvas::kWorldSpace);
    canvas.SetWorldCamera(&camera);
    canvas.SetRenderMode(Canvas::kScreenSpaceCamera);
    Image(canvas.GetGameObject(), 0);
    // The only camera is about to be destroyed, and the teardown would otherwise use it.
    m_Cameras.clear();
    Kavri::GameObject* cameraObject = &camera.GetGameObject();
    // The object is taken off the fixture's list too, since the test destroys it itself.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), cameraObject));
    DestroyObjectHighLevel(cameraObject);
    // Both passes run, because the canvas has to be refused by the camera pass and must not slip
    // into the world pass either.
    QueueScreenSpaceCameraCanvases();
    QueueWorldSpaceCanvases();
    EXPECT_EQ(0, GetRendererScene().GetIntermediateRenderers().Count());
    EXPECT_EQ(Canvas::kScreenSpaceOverlay, canvas.GetRenderMode());
}
