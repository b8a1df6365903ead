// The layers a camera's render draws over its loop's image: the lens flares, only while the
// camera's game object has an enabled flare layer.
#include <gtest/gtest.h>
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Flares/FlareManager.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Tests/GlowTestSupport.h"

namespace
{
using RenderingTests::EnsureGlowShaders;
using CameraPostLayerTest = RenderingTests::GlowDrawTest;
} // namespace

TEST_F(CameraPostLayerTest, ACameraDrawsFlaresAfterItsLoopOnlyWithAnEnabledFlareLayer)
{
    EnsureGlowShaders();
    auto [texture, flare] = MakeTexturedFlare();
    FlareManager& flares = GetFlareManager();
    const int source = flares.AddFlare();
    flares.UpdateFlare(source, flare, Vector3f(0, 0, 10), false, 1.0f, ColorRGBAf(1, 1, 1, 1), 3.0f, 6u);
    FlareLayer* layer = static_cast<FlareLayer*>(Object::Produce(ClassID(FlareLayer)));
    layer->Reset();
    Kavri::GameObject::AddComponentInternal(camera->GetGameObject(), *layer);
    flares.AddCamera(*camera);
    camera->SetClearFlags(Camera::kSolidColor);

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
    flares.RemoveCamera(*camera);
    flares.RemoveFlare(source);
    DestroySingleObject(flare);
    DestroySingleObject(texture);
}
