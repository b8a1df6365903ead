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
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/LightingHooks.h"
#include "Runtime/Rendering/QualitySettings.h"
#include "Runtime/Rendering/SceneCulling.h"
#include "Runtime/Rendering/ShadowCullData.h"
#include "Runtime/Rendering/ShadowMapCache.h"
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
    // Keywords are appended in index order, so the expected strings must list them in that order
    // too: SHADOWS_DEPTH before SHADOWS_SOFT before SHADOWS_SPLIT_SPHERES. Index 5 is SHADOWS_OFF,
    // the one the end of the test looks for.
    for (int index = 5; index <= 12; ++index)
        if (context.keywords.IsEnabled(index))
            line += " " + std::string(GetShaderKeywordName(index).c_str());
    return line;
}

// Stands in for a mesh: Render draws nothing and appends one line describing the device and
// keyword state at that moment. The shadow pass and the base pass write to the same log, so the
// log's order is the order of the passes.
class ShadowLoggingRenderer : public BaseRenderer
{
public:
    ShadowLoggingRenderer(const Vector3f& centre, const Vector3f& extent, Kavri::Material* material, bool receives,
                          std::vector<std::string>& log)
        : BaseRenderer(kRendererMesh), m_Material(material), m_Log(log)
    {
        // The transform data is written by hand. The matrix is a pure translation, so the local
        // box around zero and the world box around `centre` describe the same volume.
        m_TransformInfo.worldMatrix.SetTranslate(centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), extent);
        m_TransformInfo.worldAABB = AABB(centre, extent);
        // With the dirty flags cleared and UpdateTransformInfo empty, nothing in this class
        // recomputes the values set above.
        m_TransformDirty = m_BoundsDirty = false;
        m_ReceiveShadows = receives;
    }
    void Render(int, const ChannelAssigns&) override { m_Log.push_back(ShadowDrawLine()); }
    // Batching is refused so that the draws go through Render, where they are logged.
    bool AllowsBatching() const override { return false; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return m_Material; }

protected:
    void UpdateTransformInfo() override {}

private:
    Kavri::Material* m_Material;
    // Held by reference: the vector must outlive the renderer, so the test declares the log first.
    std::vector<std::string>& m_Log;
};

// Swaps in the recording device, fixed graphics caps and its own quality settings, and puts the
// earlier ones back in TearDown, so the cases don't depend on the machine or on tests that ran
// before.
class ForwardLoopShadows : public RenderingTests::RenderingFixture
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        // There may be no device yet; null is then remembered and handed back to SetGfxDevice in
        // TearDown.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        // A copy of the whole struct, so restoring it also undoes the two shadow caps that the
        // test body changes for its cases.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        caps.supportsRenderTextureFormat[kRTFormatShadowmap] = true;
        caps.maxRenderTextureSize = 4096;
        caps.videoMemoryMB = 1024;
        caps.npotRT = 1;
        // A pool that already exists is shared and left alone; TearDown deletes the pool just when
        // this fixture created it.
        m_OwnPool = GetTempRenderTexturePool() == nullptr;
        if (m_OwnPool)
            CreateTempRenderTexturePool();
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Quality->Reset(); // the current level has hard and soft shadows
        // The test's box lies 8 to 12 deep, well inside this distance, so range is not what
        // decides whether it gets a shadow.
        m_Quality->SetShadowDistance(50.0f);
        // Read before the slot is overwritten, or the earlier manager would be lost.
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
        camera = &MakeCamera();
        camera->SetClearFlags(Camera::kSolidColor);
    }
    void TearDown() override
    {
        // The slot is put back before the object is destroyed; the other way round the context
        // would hold a dangling pointer for a moment.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroySingleObject(m_Quality);
        if (m_OwnPool)
            DeleteTempRenderTexturePool();
        GetGraphicsCaps() = m_SavedCaps;
        RenderingFixture::TearDown();
        // Comes last, so the base fixture is torn down while the recording device is still
        // current, and before the `device` member itself is destroyed.
        SetGfxDevice(m_Previous);
    }

    RecordingGfxDevice device;
    RenderingTests::TestMaterials materials;
    Camera* camera = nullptr;

private:
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    QualitySettings* m_Quality = nullptr;
    Object* m_PreviousQuality = nullptr;
    bool m_OwnPool = false;
};

TEST_F(ForwardLoopShadows, TheMapIsDrawnFirstAndTheReceiverSeesItsKeywords)
{
    // One material carries both passes, so a single renderer acts as caster through ShadowCaster
    // and as receiver through ForwardBase.
    Kavri::Material* lit =
        materials.Make("lit", "Shader \"Test/ShadowLit\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                              "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }");
    LightingTests::ScopedLamp sun;
    sun.light().SetType(1);
    // A quarter turn about x takes the +z axis to -y.
    sun.gameObject().QueryComponent<Transform>()->SetRotation(EulerToQuaternion(Vector3f(kPI / 2, 0, 0)));
    sun.light().AwakeFromLoad(kDefaultAwakeFromLoad);

    struct Case
    {
        const char* what;
        // Passed to SetShadows: 0 is no shadows, 1 hard, 2 soft; the soft case adds SHADOWS_SOFT
        // to both of its lines.
        int shadowType;
        bool receives;
        bool nativeMaps;
        bool screenSpace;
        std::vector<std::string> expected; // the caster's draws, then the receiver's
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
    };
    for (const Case& c : cases)
    {
        // Set again for each case, since the previous case's values would otherwise carry over.
        GetGraphicsCaps().hasNativeShadowMap = c.nativeMaps;
        GetGraphicsCaps().hasScreenSpaceShadows = c.screenSpace;
        sun.light().SetShadows(c.shadowType);
        std::vector<std::string> log;
        // Centre z 10 with extent 2 gives the depth range 8 to 12, which straddles the cascade
        // split at 10.24.
        ShadowLoggingRenderer receiver(Vector3f(0, 0, 10), Vector3f(2, 0.5f, 2), lit, c.receives, log);
        SceneNode node;
        node.renderer = &receiver;
        AABB box = receiver.GetTransformInfoDoNotUpdate().worldAABB;
        CullResults results;
        // The cull results are filled by hand instead of by a cull. This entry stores the
        // addresses of `box` and `node`, so both must stay alive until Render returns.
        results.sceneCullingParameters.renderers[kDynamicSceneRenderers] = RendererCullData{&box, &node, 1};
        results.visibleNodes.push_back(VisibleNode());
        results.visibleNodes.back().transform = receiver.GetTransformInfoDoNotUpdate();
        results.visibleNodes.back().renderer = &receiver;
        // A reference into the vector: adding another light while it is in use could move the
        // storage and leave it dangling.
        ActiveLight& light = results.activeLights.lights.emplace_back();
        light.light = &sun.light();
        light.type = 1;
        light.cullingMask = 0xFFFFFFFFu;
        // Must agree with SetShadows above; for type 0 the record says that no shadow is cast.
        light.castsShadows = c.shadowType != 0;
        light.shadowRelevant = true;
        light.onScreen = true;
        results.activeLights.counts[kDirectionalLightGroup] = 1;
        results.activeLights.hasMainLight = true;
        // Two offsets for one visible object: its lights are the entries from 0 up to, but not
        // including, 1. The entry pushed below is that single one and refers to light 0.
        results.perObjectLightOffsets = {0, 1};
        results.perObjectLights.push_back(PerObjectLight{0, 1.0f});
        ShadowCullData view;
        PrepareShadowCullData(*camera, view);
        view.sceneCulling = &results.sceneCullingParameters;
        // Borrowed from the stack. `view` is declared after `results` and so is destroyed first,
        // which is why the pointer has to be cleared before the scope ends.
        results.shadowCullData = &view;
        results.isValid = true;
        // Taken as a baseline before rendering, so textures already in use elsewhere don't upset
        // the comparison afterwards.
        const size_t inUse = GetTempRenderTexturePool()->GetInUseCount();

        camera->Render(results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        results.shadowCullData = nullptr; // the view is not the results' to free
        // Comparing whole vectors checks order and count as well as keywords: a map drawn after
        // the object, or one extra cascade draw, fails the case.
        EXPECT_EQ(log, c.expected) << c.what;
        // The map went back to the pool once the camera had rendered, and the keywords are off.
        EXPECT_EQ(GetTempRenderTexturePool()->GetInUseCount(), inUse) << c.what;
        EXPECT_EQ(camera->GetShadowMapCache().Size(), 0u) << c.what;
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(5)) << c.what << ": SHADOWS_OFF after the loop";
    }
}
} // namespace
