// The forward loop's shadow step on the recording device: a shadowed directional light's map is
// rendered before the objects, the receiving base pass sees the light's shadow keywords and
// matrix, and the map goes back to the pool when the camera has rendered.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Lighting/Tests/ShadowTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// "<target> <shadow keywords>" at a draw: the target is the active render texture's name, or
// "screen".
std::string ShadowDrawLine()
{
    const RenderTexture* target = GetGfxDevice().GetActiveRenderTexture();
    std::string line = target != nullptr ? std::string(target->GetName()) : std::string("screen");
    const Tintral::ShaderPassContext& context = GetDefaultPassContext();
    for (int index = 5; index <= 12; ++index)
        if (context.keywords.IsEnabled(index))
            line += " " + std::string(GetShaderKeywordName(index).c_str());
    return line;
}

// The forward loop's fixture: shadows reach 50 units; the camera clears to a colour.
class ForwardLoopShadows : public ShadowTests::ShadowRenderFixture
{
protected:
    void SetUp() override
    {
        ShadowRenderFixture::SetUp();
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        quality->SetShadowDistance(50.0f);
        camera->SetClearFlags(Camera::kSolidColor);
    }
};

TEST_F(ForwardLoopShadows, TheMapIsDrawnFirstAndTheReceiverSeesItsKeywords)
{
    Kavri::Material* lit =
        materials.Make("lit", "Shader \"Test/ShadowLit\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                              "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }");
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    sun.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)));
    sun.light().AwakeFromLoad(kDefaultAwakeFromLoad);

    struct Case
    {
        const char* what;
        int shadowType;
        bool receives;
        bool nativeMaps;
        bool screenSpace;
        std::vector<std::string> expected; // the caster's draws, then the receiver's
        bool oblique = false;              // the camera's projection has an oblique near plane
    };
    const Case cases[] = {
        {"hard shadows",
         1,
         true,
         false,
         false,
         {"Shadowmap SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES", "screen SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES"}},
        {"soft shadows, native maps",
         2,
         true,
         true,
         false,
         {"Shadowmap SHADOWS_DEPTH SHADOWS_SOFT SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE",
          "screen SHADOWS_DEPTH SHADOWS_SOFT SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE"}},
        // Collected in screen space: receivers read the collected texture (without native maps).
        // The level's four cascades split at 10.24: the caster (8 to 12) draws into two tiles.
        {"collected in screen space",
         1,
         true,
         true,
         true,
         {"Shadowmap SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE",
          "Shadowmap SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE",
          "screen SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"}},
        // Nobody receives: no map is drawn at all.
        {"receiver that does not receive", 1, false, false, false, {"screen SHADOWS_OFF"}},
        {"light without shadows", 0, true, false, false, {"screen SHADOWS_OFF"}},
        // An oblique near plane cuts casters and receivers apart: the camera renders no shadows.
        {"oblique projection", 1, true, false, false, {"screen SHADOWS_OFF"}, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        GetGraphicsCaps().hasScreenSpaceShadows = c.screenSpace;
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            projection.Get(2, 0) = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        sun.light().SetShadows(c.shadowType);
        std::vector<std::string> log;
        ShadowTests::LoggingRenderer receiver(Vector3f(0, 0, 10), Vector3f(2, 0.5f, 2), lit, c.receives, log,
                                              &ShadowDrawLine);
        SceneNode node;
        node.renderer = &receiver;
        AABB box = receiver.GetTransformInfoDoNotUpdate().worldAABB;
        CullResults results;
        results.sceneCullingParameters.renderers[kDynamicSceneRenderers] = RendererCullData{&box, &node, 1};
        results.visibleNodes.push_back(VisibleNode());
        results.visibleNodes.back().transform = receiver.GetTransformInfoDoNotUpdate();
        results.visibleNodes.back().renderer = &receiver;
        ActiveLight& light = results.activeLights.lights.emplace_back();
        light.light = &sun.light();
        light.type = 1;
        light.cullingMask = 0xFFFFFFFFu;
        light.castsShadows = c.shadowType != 0;
        light.shadowRelevant = true;
        light.onScreen = true;
        results.activeLights.counts[kDirectionalLightGroup] = 1;
        results.activeLights.hasMainLight = true;
        results.perObjectLightOffsets = {0, 1};
        results.perObjectLights.push_back(PerObjectLight{0, 1.0f});
        ShadowCullData view;
        PrepareShadowCullData(*camera, view);
        view.sceneCulling = &results.sceneCullingParameters;
        results.shadowCullData = &view;
        results.isValid = true;
        const size_t inUse = GetTempRenderTexturePool()->GetInUseCount();

        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        results.shadowCullData = nullptr; // the view is not the results' to free
        EXPECT_EQ(log, c.expected) << c.what;
        // The map went back to the pool once the camera had rendered, and the keywords are off.
        EXPECT_EQ(GetTempRenderTexturePool()->GetInUseCount(), inUse) << c.what;
        EXPECT_EQ(camera->GetShadowMapCache().Size(), 0u) << c.what;
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(5)) << c.what << ": SHADOWS_OFF after the loop";
    }
}
} // namespace
