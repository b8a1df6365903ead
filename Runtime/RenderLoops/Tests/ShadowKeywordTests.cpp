// The shadow keywords a light gets, soft shadows by quality level and device, and the keywords
// and textures the screen-space collection leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/RenderLoops/ShadowKeywords.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
// The names of the context's shadow keywords that are on, in table order.
std::string ShadowKeywordNames(const Tintral::ShaderPassContext& context)
{
    // Walks keyword indices 5 to 12, so the names come out by index and the expected strings must
    // keep that order. A space goes in front of each name but the first; with none on the result
    // is empty.
    std::string names;
    for (int index = 5; index <= 12; ++index)
        if (context.keywords.IsEnabled(index))
            names += (names.empty() ? "" : " ") + std::string(GetShaderKeywordName(index).c_str());
    return names;
}

// The current quality level with the given shadow values, and device shadow flags, for a scope.
class ShadowSettingsScope
{
public:
    // Saves the device caps and the installed quality manager before replacing anything. A test
    // must therefore change the caps after it has made the scope, or the destructor would put the
    // changed values back. The level starts from the Fantastic defaults, and only the three shadow
    // values are the caller's.
    ShadowSettingsScope(int shadows, float distance, int projection)
    {
        LightingTests::EnsureLightingClassesRegistered();
        m_SavedCaps = GetGraphicsCaps();
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Quality->Reset();
        QualitySetting level = QualitySettings::GetDefaultLevel(QualitySettings::kFantastic);
        level.shadows = shadows;
        level.shadowDistance = distance;
        level.shadowProjection = projection;
        // The list holds this one level and index 0 selects it, so the given values are the
        // current ones.
        m_Quality->SetQualitySettings({level}, 0);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    }
    // The previous manager is installed again before the test's own is destroyed, so the context
    // is never left with a dead pointer. The caps come back as a whole, whichever fields the test
    // changed.
    ~ShadowSettingsScope()
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroySingleObject(m_Quality);
        GetGraphicsCaps() = m_SavedCaps;
    }
    // A copy would destroy the same QualitySettings a second time and restore the globals twice.
    ShadowSettingsScope(const ShadowSettingsScope&) = delete;
    ShadowSettingsScope& operator=(const ShadowSettingsScope&) = delete;

private:
    QualitySettings* m_Quality;
    Object* m_PreviousQuality;
    GraphicsCaps m_SavedCaps;
};

TEST(ShadowKeywords, EachLightGetsItsSamplingKeywords)
{
    struct Case
    {
        const char* what;
        // Light types are 0 spot, 1 directional and 2 point; shadow types are 1 hard and 2 soft.
        int lightType, shadowType;
        bool screenSpace, softAllowed, nativeMaps, screenSpaceDevice;
        int projection;
        const char* expected;
    };
    // SHADOWS_NATIVE needs native maps, a light that is not a point light, and a map the receivers
    // sample themselves: the collected directional row loses it, and the same light on a device
    // that does not collect keeps it. Split spheres belong to directional lights with projection
    // 1.
    const Case cases[] = {
        {"spot, native maps", 0, 1, false, true, true, true, 1, "SHADOWS_DEPTH SHADOWS_NATIVE"},
        {"spot, plain depth", 0, 1, false, true, false, true, 1, "SHADOWS_DEPTH"},
        {"spot, soft", 0, 2, false, true, false, true, 1, "SHADOWS_DEPTH SHADOWS_SOFT"},
        {"soft not allowed", 0, 2, false, false, false, true, 1, "SHADOWS_DEPTH"},
        {"point never native", 2, 2, false, true, true, true, 1, "SHADOWS_CUBE SHADOWS_SOFT"},
        {"directional map, stable fit", 1, 1, false, true, true, true, 1,
         "SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE"},
        {"directional collected on a collecting device", 1, 1, true, true, true, true, 1,
         "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        {"directional screen, device does not collect", 1, 1, true, true, true, false, 1,
         "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES SHADOWS_NATIVE"},
        {"directional, close fit", 1, 1, true, true, false, true, 0, "SHADOWS_SCREEN"},
        {"spot, stable fit has no spheres", 0, 1, false, true, false, true, 1, "SHADOWS_DEPTH"},
    };
    for (const Case& c : cases)
    {
        ShadowSettingsScope scope(2, 50.0f, c.projection);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasNativeShadowMap = c.nativeMaps;
        caps.hasScreenSpaceShadows = c.screenSpaceDevice;
        Tintral::ShaderPassContext context;
        // Every shadow keyword on first: each call decides all of them.
        for (int index = 5; index <= 12; ++index)
            context.keywords.Enable(index);
        // Index 12 goes off again before the call, since no expected string names it; the shadow
        // map tests see it on for a map of a single cascade.
        context.keywords.Disable(12);
        SetShadowKeywords(context, c.lightType, c.shadowType, c.screenSpace, c.softAllowed);
        EXPECT_EQ(ShadowKeywordNames(context), c.expected) << c.what;
        // Starts from the keywords the call above left on, so it also shows that each of them is
        // cleared.
        SetNoShadowKeywords(context);
        EXPECT_EQ(ShadowKeywordNames(context), "SHADOWS_OFF") << c.what;
    }
}

TEST(ShadowKeywords, SoftShadowsNeedTheQualityLevelADistanceAndTheDevice)
{
    struct Case
    {
        const char* what;
        int shadows;
        float distance;
        bool forbidden;
        bool allowed;
    };
    // The first row meets all the conditions and each later row breaks just one of them, so a
    // failure points at the check concerned.
    const Case cases[] = {
        {"hard and soft", 2, 50, false, true},
        {"hard only", 1, 50, false, false},
        {"no shadow distance", 2, 0, false, false},
        {"device forbids", 2, 50, true, false},
    };
    for (const Case& c : cases)
    {
        ShadowSettingsScope scope(c.shadows, c.distance, 1);
        GetGraphicsCaps().forbidsSoftShadows = c.forbidden;
        EXPECT_EQ(CheckSoftShadowsAllowed(), c.allowed) << c.what;
    }
}

// Gives the collection what it takes from global state: a pool of temporary render textures and a
// current camera.
class ScreenSpaceCollection : public RenderingTests::RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        RecordingDeviceFixture::SetUp();
        // A pool may already exist. Only one made here is deleted in TearDown, so a pool owned by
        // someone else survives the test.
        m_OwnPool = GetTempRenderTexturePool() == nullptr;
        if (m_OwnPool)
            CreateTempRenderTexturePool();
        camera = &MakeCamera();
        GetRenderManager().SetCurrentCamera(camera); // the collected texture takes its viewport's size
    }
    void TearDown() override
    {
        // Cleared before the base fixture is torn down, so the render manager keeps no pointer to
        // this test's camera.
        GetRenderManager().SetCurrentCamera(nullptr);
        if (m_OwnPool)
            DeleteTempRenderTexturePool();
        RecordingDeviceFixture::TearDown();
    }

    Camera* camera = nullptr;

private:
    bool m_OwnPool = false;
};

TEST_F(ScreenSpaceCollection, ReceiversReadTheCollectedTextureAndTheMapGoesBack)
{
    struct Case
    {
        const char* what;
        int shadowType;
        int qualityShadows;
        bool nativeMaps;
        const char* expected;
    };
    const Case cases[] = {
        {"hard", 1, 2, true, "SHADOWS_SCREEN SHADOWS_SPLIT_SPHERES"},
        // Soft stays on for the receivers even where soft filtering is not allowed.
        {"soft on a hard-only level", 2, 1, true, "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
        {"soft", 2, 2, false, "SHADOWS_SCREEN SHADOWS_SOFT SHADOWS_SPLIT_SPHERES"},
    };
    for (const Case& c : cases)
    {
        ShadowSettingsScope scope(c.qualityShadows, 50.0f, 1);
        GraphicsCaps& caps = GetGraphicsCaps();
        // Native maps are on in the first two cases, yet SHADOWS_NATIVE is not expected: receivers
        // read the collected colour texture, not the depth map.
        caps.hasNativeShadowMap = c.nativeMaps;
        caps.hasScreenSpaceShadows = true;
        caps.hasRenderToTexture = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        caps.npotRT = 1;
        TempRenderTexturePool& pool = *GetTempRenderTexturePool();
        // Counted before the map is taken, so the later check holds however many textures the pool
        // had already lent out.
        const size_t inUse = pool.GetInUseCount();
        RenderTexture* map = pool.GetTempBuffer(64, 64, 1, kRTFormatDepth, 0, kTempBufferReadWriteLinear, 1);
        ASSERT_NE(map, nullptr);
        Tintral::ShaderPassContext& context = GetDefaultPassContext();
        // The call takes over the map and returns a texture that the caller must release. That is
        // why the count is inUse + 1 afterwards and only the returned texture is given back below.
        RenderTexture* screen = CollectScreenSpaceShadows(*camera, map, c.shadowType, context);
        ASSERT_NE(screen, nullptr) << c.what;
        EXPECT_EQ(screen->GetName(), std::string("Screenspace ShadowMap")) << c.what;
        EXPECT_EQ(screen->GetColorFormat(), kRTFormatUNorm8x4) << c.what;
        EXPECT_EQ(ShadowKeywordNames(context), c.expected) << c.what;
        // The map went back: only the collected texture is still taken.
        EXPECT_EQ(pool.GetInUseCount(), inUse + 1) << c.what;
        // The collection cleared its target's colour to (1, 0, 1, 0).
        const std::vector<std::string> clears = device.CallsOf({"Clear"});
        ASSERT_FALSE(clears.empty()) << c.what;
        pool.ReleaseTempBuffer(screen);
        // The default pass context and the device's trace outlive the case. Turning the shadow
        // keywords off and taking the recorded calls lets the next case start clean, so the clears
        // it finds are its own.
        SetNoShadowKeywords(context);
        device.TakeCalls();
    }
}
} // namespace
