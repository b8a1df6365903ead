// The layers a camera's render draws over its loop's image: the lens flares, only while the
// camera's game object has an enabled flare layer; then the scripts' "OnRenderObject". And what
// the render's end gives back: the grab passes' textures.
#include <gtest/gtest.h>
#include "Runtime/RenderLoops/CameraRender.h"
#include <string>
#include <tuple>
#include <vector>
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Tests/GlowTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GrabPassTextures.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
using RenderingTests::EnsureGlowShaders;

// The camera with an enabled flare layer and one textured flare ten units ahead of it, its only
// draw; the flare's source and the layer go with the test.
class CameraPostLayerTest : public RenderingTests::GlowDrawTest
{
protected:
    void SetUp() override
    {
        GlowDrawTest::SetUp();
        EnsureGlowShaders();
        std::tie(texture, flare) = MakeTexturedFlare();
        source = GetFlareManager().AddFlare();
        GetFlareManager().UpdateFlare(source, flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 6u);
        layer = static_cast<FlareLayer*>(Object::Produce(ClassID(FlareLayer)));
        layer->Reset();
        Kavri::GameObject::AddComponentInternal(camera->GetGameObject(), *layer);
        GetFlareManager().AddCamera(*camera);
        camera->SetClearFlags(Camera::kSolidColor);
    }
    void TearDown() override
    {
        GetFlareManager().RemoveCamera(*camera);
        GetFlareManager().RemoveFlare(source);
        DestroySingleObject(flare);
        DestroySingleObject(texture);
        GlowDrawTest::TearDown();
    }

    Texture2D* texture = nullptr;
    Flare* flare = nullptr;
    FlareLayer* layer = nullptr;
    int source = -1;
};
} // namespace

TEST_F(CameraPostLayerTest, ACameraDrawsFlaresAfterItsLoopOnlyWithAnEnabledFlareLayer)
{
    // The camera has nothing else to draw: the flare is its only draw.
    const struct
    {
        bool enabled;
        size_t draws;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases)
    {
        layer->SetEnabled(c.enabled);
        CullResults cull;
        cull.isValid = true;
        device.draws.clear();
        RenderCamera(*camera, cull, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        EXPECT_EQ(device.draws.size(), c.draws) << "layer enabled " << c.enabled;
    }
}

namespace
{
// What the "OnRenderObject" entries saw: their names, and the flares drawn so far.
std::vector<std::string> s_RenderObjectCalls;
const RecordingGfxDevice* s_RenderObjectDevice = nullptr;
Object* s_LeavesOnItsCall = nullptr;

void RecordRenderObject(Object* behaviour)
{
    s_RenderObjectCalls.push_back(std::string(behaviour->GetName()) + " after " +
                                  std::to_string(s_RenderObjectDevice->draws.size()) + " draws");
    if (behaviour == s_LeavesOnItsCall)
        GetRenderManager().RemoveOnRenderObject(behaviour);
}
} // namespace

TEST_F(CameraPostLayerTest, ScriptsRenderObjectsAfterTheFlaresOncePerCameraInTheOrderAdded)
{

    // Named stand-ins for script behaviours: the second leaves the list from its own call.
    Texture2D* first = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    Texture2D* second = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    first->SetName("first");
    second->SetName("second");
    RenderManager& manager = GetRenderManager();
    manager.AddOnRenderObject(second, &RecordRenderObject);
    manager.AddOnRenderObject(first, &RecordRenderObject);
    manager.AddOnRenderObject(second, &RecordRenderObject); // already there: keeps its place
    s_RenderObjectDevice = &device;
    s_LeavesOnItsCall = second;
    s_RenderObjectCalls.clear();
    for (int render = 0; render < 2; ++render)
    {
        CullResults cull;
        cull.isValid = true;
        device.draws.clear();
        RenderCamera(*camera, cull, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    }
    EXPECT_EQ((std::vector<std::string>{"second after 1 draws", "first after 1 draws", "first after 1 draws"}),
              s_RenderObjectCalls);
    manager.RemoveOnRenderObject(first);
    EXPECT_EQ(0u, manager.GetOnRenderObjectCount());
    s_RenderObjectDevice = nullptr;
    s_LeavesOnItsCall = nullptr;
    DestroySingleObject(first);
    DestroySingleObject(second);
}

namespace
{
// What the grabs made during a camera's render held: textures from the pool, and how many.
size_t s_GrabsHeld = 0;
size_t s_PoolTexturesInUse = 0;

void GrabDuringRender(Object*)
{
    static const int32_t kNamed = Tintral::FastPropertyName("_Behind").index;
    GrabPassTexture(kNamed);
    GrabPassTexture(-1);
    s_GrabsHeld = GetGrabPassTextureCount();
    s_PoolTexturesInUse = GetTempRenderTexturePool()->GetInUseCount();
}
} // namespace

// Grab textures serve the passes of one camera's render: its end gives them back to the pool.
TEST_F(CameraPostLayerTest, ACameraGivesItsGrabTexturesBackWhenItsRenderEnds)
{
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().npotRT = 1;
    CreateTempRenderTexturePool();
    Texture2D* standIn = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    GetRenderManager().AddOnRenderObject(standIn, &GrabDuringRender);
    CullResults cull;
    cull.isValid = true;
    RenderCamera(*camera, cull, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    EXPECT_EQ(2u, s_GrabsHeld);
    EXPECT_EQ(2u, s_PoolTexturesInUse);
    EXPECT_EQ(0u, GetGrabPassTextureCount());
    EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount());
    GetRenderManager().RemoveOnRenderObject(standIn);
    DestroySingleObject(standIn);
    GetTempRenderTexturePool()->DestroyAll();
    DeleteTempRenderTexturePool();
    GetGraphicsCaps() = savedCaps;
}
