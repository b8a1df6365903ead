// Quality levels: defaults, the consistency clamps, the setters' clamps, level selection and
// when a level change asks for a new screen mode; the skybox meshes' vertices and buffers.
#include <cmath>
#include <limits>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/LODGroupManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Sky/SkyboxMeshes.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Compares quality levels and skybox meshes with literal expected values. Each settings test works
// on a fresh, reset settings object owned by ScopedQualitySettings and reached through its arrow
// operator; values go in through SetQualitySettings or a single setter and are read back from the
// current or an indexed level. Selecting a level also changes texture, LOD and present values
// shared by the whole process, so the scope saves them first and restores them at its end. The
// skybox tests need no settings: one walks the vertex arrays, the other counts buffer calls on a
// recording device.
class ScopedQualitySettings
{
public:
    ScopedQualitySettings()
    {
        // The class has to be registered before Produce can make an object from its class ID.
        RenderingTests::EnsureRenderingClassesRegistered();
        m_Settings = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        m_Settings->Reset();
    }
    // Applying a level sets process-wide values; they come back as they were for the next test.
    ~ScopedQualitySettings()
    {
        // The object goes first, so that whatever its destruction does to the shared values is
        // overwritten by the restores below.
        DestroySingleObject(m_Settings);
        Texture::SetAnisoLimit(m_AnisoLimit);
        Texture::SetMasterTextureLimit(m_MasterTextureLimit, false);
        GetLODGroupManager().SetLODBias(m_LODBias);
        GetLODGroupManager().SetMaximumLOD(m_MaximumLOD);
        SetPresentVSyncCount(m_VSyncCount);
        SetPresentAntiAliasing(m_AntiAliasing);
    }
    // A copy would hold the same m_Settings pointer and destroy the object a second time.
    ScopedQualitySettings(const ScopedQualitySettings&) = delete;
    ScopedQualitySettings& operator=(const ScopedQualitySettings&) = delete;
    QualitySettings* operator->() const { return m_Settings; }

private:
    QualitySettings* m_Settings;
    // These initialisers run before the constructor's body, so the values are read before the
    // settings object is produced and reset.
    const int m_AnisoLimit = Texture::GetAnisoLimit();
    const int m_MasterTextureLimit = Texture::GetMasterTextureLimit();
    const float m_LODBias = GetLODGroupManager().GetLODBias();
    const int m_MaximumLOD = GetLODGroupManager().GetMaximumLOD();
    const int m_VSyncCount = GetPresentVSyncCount();
    const int m_AntiAliasing = GetPresentAntiAliasing();
};

TEST(QualitySettings, ResetGivesTheSixDefaultLevels)
{
    ScopedQualitySettings settings;
    const std::vector<KavriStr> expected = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
    EXPECT_EQ(expected, settings->GetQualitySettingsNames());
    // A reset selects the last of the six levels, "Fantastic".
    EXPECT_EQ(5, settings->GetCurrentIndex());
    // The three tables are indexed by level: "Good" is index 3, with 2 pixel lights, a shadow
    // distance of 40 and a raycast budget of 256.
    const int pixelLights[] = {0, 0, 1, 2, 3, 4};
    const float shadowDistances[] = {15, 20, 20, 40, 70, 150};
    const int budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = settings->GetQualityForIndex(i);
        EXPECT_EQ(pixelLights[i], level.pixelLightCount);
        EXPECT_FLOAT_EQ(shadowDistances[i], level.shadowDistance);
        EXPECT_EQ(budgets[i], level.particleRaycastBudget);
        EXPECT_EQ(1, level.shadowProjection);
        EXPECT_FLOAT_EQ(1.0f / 3.0f, level.shadowCascade2Split);
    }
}

TEST(QualitySettings, ConsistencyCheckClampsEveryLevel)
{
    ScopedQualitySettings settings;
    struct Case
    {
        int antiAliasing, expectedAntiAliasing;
        int cascades, expectedCascades;
        int weights, expectedWeights;
        float lodBias, expectedLodBias;
        int maximumLOD, expectedMaximumLOD;
    };
    // Anti-aliasing falls to the next lower of 0, 2, 4 and 8, so 1 gives 0, 6 gives 4 and 16 gives
    // 8. Cascades and blend weights fall to 1, 2 or 4, and 0 rises to 1. A negative LOD bias
    // becomes 0, and the maximum LOD stays within 0 to 7.
    const Case cases[] = {
        {3, 2, 3, 2, 3, 2, -1.0f, 0.0f, 9, 7},
        {6, 4, 0, 1, 0, 1, 0.5f, 0.5f, -2, 0},
        {16, 8, 9, 4, 9, 4, 2.0f, 2.0f, 3, 3},
        {1, 0, 4, 4, 2, 2, 0.0f, 0.0f, 7, 7},
    };
    std::vector<QualitySetting> levels;
    for (const Case& c : cases)
    {
        QualitySetting level;
        level.antiAliasing = c.antiAliasing;
        level.shadowCascades = c.cascades;
        level.blendWeights = c.weights;
        level.lodBias = c.lodBias;
        level.maximumLODLevel = c.maximumLOD;
        // Out of range in the same way for each level, so the loop below expects the same results:
        // -3 becomes 0, 12 becomes 10 and 5 becomes 2.
        level.pixelLightCount = -3;
        level.textureQuality = 12;
        level.vSyncCount = 5;
        levels.push_back(level);
    }
    // Index 9 lies past the four levels and is clamped to the last one, 3.
    settings->SetQualitySettings(levels, 9);
    EXPECT_EQ(3, settings->GetCurrentIndex());
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const QualitySetting& level = settings->GetQualityForIndex(int(i));
        EXPECT_EQ(cases[i].expectedAntiAliasing, level.antiAliasing) << i;
        EXPECT_EQ(cases[i].expectedCascades, level.shadowCascades) << i;
        EXPECT_EQ(cases[i].expectedWeights, level.blendWeights) << i;
        EXPECT_FLOAT_EQ(cases[i].expectedLodBias, level.lodBias) << i;
        EXPECT_EQ(cases[i].expectedMaximumLOD, level.maximumLODLevel) << i;
        EXPECT_EQ(0, level.pixelLightCount);
        EXPECT_EQ(10, level.textureQuality);
        EXPECT_EQ(2, level.vSyncCount);
    }
    // An empty list is repaired with the "Good" level.
    settings->SetQualitySettings({}, -4);
    ASSERT_EQ(1, settings->GetQualitySettingsCount());
    EXPECT_EQ("Good", settings->GetCurrent().name);
    // The same distance that "Good" has in the default table, so the repair brings its values and
    // not just its name.
    EXPECT_FLOAT_EQ(40.0f, settings->GetShadowDistance());
    EXPECT_EQ(0, settings->GetCurrentIndex());
}

// A NaN passes through the clamps above into the shadow cascades: numbers that are not finite and
// splits outside [0, 1] go back to the defaults, with a warning naming the settings and the level.
TEST(QualitySettings, StoredNumbersTheShadowsCannotUseGoBackToTheDefaults)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Also the wording expected in the warning, so it must match the logged text exactly.
        const char* what;
        void (*store)(QualitySetting&);
        bool (*repaired)(const QualitySetting&);
    };
    // The lambdas become plain function pointers and so cannot capture; statics are reachable
    // without a capture.
    static float s_Nan, s_Inf;
    s_Nan = nan;
    s_Inf = inf;
    // Each store damages one field of a default level, and repaired looks for the default value
    // again. The split of 4 is finite but outside [0, 1], and the budget of -7 is refused for
    // being negative. For the four-cascade split only y is damaged; x is checked to hold its
    // default as well.
    const Case cases[] = {
        {"shadow distance", [](QualitySetting& l) { l.shadowDistance = s_Nan; },
         [](const QualitySetting& l) { return l.shadowDistance == 15.0f; }},
        {"LOD bias", [](QualitySetting& l) { l.lodBias = s_Inf; },
         [](const QualitySetting& l) { return l.lodBias == 0.3f; }},
        {"two-cascade split", [](QualitySetting& l) { l.shadowCascade2Split = 4.0f; },
         [](const QualitySetting& l) { return l.shadowCascade2Split == 1.0f / 3.0f; }},
        {"four-cascade split", [](QualitySetting& l) { l.shadowCascade4Split.y = s_Nan; },
         [](const QualitySetting& l) {
             return l.shadowCascade4Split.y == 0.2f && l.shadowCascade4Split.x == 0.06666667f;
         }},
        {"particle raycast budget", [](QualitySetting& l) { l.particleRaycastBudget = -7; },
         [](const QualitySetting& l) { return l.particleRaycastBudget == 4; }},
    };
    for (const Case& c : cases)
    {
        ScopedQualitySettings settings;
        QualitySetting level;
        level.name = "Damaged";
        c.store(level);
        // Capturing must begin before the list is stored, as that call is what logs the warning.
        KavriTestSupport::LogCapture log;
        settings->SetQualitySettings({level}, 0);
        EXPECT_TRUE(c.repaired(settings->GetCurrent())) << c.what;
        EXPECT_TRUE(log.Contains(std::string("QualitySettings 'QualitySettings': the stored ") + c.what +
                                 " of level 'Damaged'"))
            << log.Text();
    }
}

TEST(QualitySettings, SettersClampTheCurrentLevel)
{
    ScopedQualitySettings settings;
    struct Case
    {
        int cascades, expected;
    };
    // The same steps as in the list check: 3 falls to 2, 0 and -1 rise to 1, and 9 falls to 4.
    for (const Case& c : {Case{3, 2}, Case{0, 1}, Case{9, 4}, Case{-1, 1}, Case{4, 4}})
    {
        settings->SetShadowCascades(c.cascades);
        EXPECT_EQ(c.expected, settings->GetCurrent().shadowCascades) << c.cascades;
    }
    settings->SetShadowProjection(5);
    EXPECT_EQ(1, settings->GetCurrent().shadowProjection);
    settings->SetShadowDistance(-3);
    EXPECT_FLOAT_EQ(0.0f, settings->GetCurrent().shadowDistance);
    settings->SetShadowCascade2Split(1.5f);
    EXPECT_FLOAT_EQ(1.0f, settings->GetCurrent().shadowCascade2Split);
    // Each component is clamped by itself: x goes from -1 to 0 and z from 2 to 1.
    settings->SetShadowCascade4Split(Vector3f(-1, 0.5f, 2));
    EXPECT_FLOAT_EQ(0.0f, settings->GetCurrent().shadowCascade4Split.x);
    EXPECT_FLOAT_EQ(1.0f, settings->GetCurrent().shadowCascade4Split.z);
    settings->SetBlendWeights(3);
    EXPECT_EQ(2, settings->GetCurrent().blendWeights);
    settings->SetLODBias(0.75f);
    // Read from the applied value, not the level: the setter takes effect at once, without
    // selecting the level again.
    EXPECT_FLOAT_EQ(0.75f, settings->GetAppliedLODBias());
    // The result tells whether the stored value changed. 6 is stored as 4 and counts as a change;
    // asking for 4 afterwards changes nothing and returns false.
    EXPECT_TRUE(settings->SetAntiAliasing(6));
    EXPECT_EQ(4, settings->GetCurrent().antiAliasing);
    EXPECT_FALSE(settings->SetAntiAliasing(4));
    EXPECT_TRUE(settings->SetVSyncCount(0));
}

TEST(QualitySettings, LevelSelectionClampsAndAsksForScreenModesOnlyWhenNeeded)
{
    ScopedQualitySettings settings;
    settings->SetCurrentIndex(7, false);
    EXPECT_EQ(5, settings->GetCurrentIndex());
    settings->SetCurrentIndex(-2, false);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    // Fastest and Fast differ in neither anti-aliasing nor vertical sync; Simple and Good in
    // vertical sync; Good and Beautiful in anti-aliasing.
    EXPECT_FALSE(settings->SetCurrentIndex(1, true));
    // Each call is compared with the level the previous one left selected, so the order of these
    // calls matters.
    EXPECT_FALSE(settings->SetCurrentIndex(2, true));
    EXPECT_TRUE(settings->SetCurrentIndex(3, true));
    EXPECT_TRUE(settings->SetCurrentIndex(4, true));
    // Levels 4 and 3 differ in anti-aliasing, as the step before showed, but with false as the
    // second argument no screen mode is asked for.
    EXPECT_FALSE(settings->SetCurrentIndex(3, false));

    // Only the number of levels matters here: with three of them, 9 is clamped to 2 and -3 to 0.
    std::vector<QualitySetting> three(3);
    settings->SetQualitySettings(three, 0);
    settings->SelectPreferredLevel(9);
    EXPECT_EQ(2, settings->GetCurrentIndex());
    settings->SelectPreferredLevel(-3);
    EXPECT_EQ(0, settings->GetCurrentIndex());

    // While the world plays, the stripped maximum LOD level is a lower bound.
    const bool wasPlaying = Kavri::IsWorldPlaying;
    // The playing flag is process-wide and not covered by ScopedQualitySettings, so the test saves
    // it above and puts it back at the end.
    settings->SetStrippedMaximumLODLevel(2);
    Kavri::IsWorldPlaying = false;
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ(0, settings->GetAppliedMaximumLODLevel());
    Kavri::IsWorldPlaying = true;
    // Level 0 is already current; selecting it again applies it under the new flag. Its own
    // maximum LOD is 0, so the bound of 2 wins.
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ(2, settings->GetAppliedMaximumLODLevel());
    Kavri::IsWorldPlaying = wasPlaying;
}

TEST(SkyboxMeshes, CubeFacesAndTheSphere)
{
    const std::vector<SkyboxCubeVertex> cube = BuildSkyboxCubeVertices();
    // Six faces of two triangles with three vertices each. Face f therefore starts at vertex 6 *
    // f.
    ASSERT_EQ(36u, cube.size());
    // Face 2 (+x) is vertices 12..17, all at x = 1.
    for (int i = 12; i < 18; ++i)
        EXPECT_FLOAT_EQ(1.0f, cube[size_t(i)].x);
    EXPECT_FLOAT_EQ(-1.0f, cube[6].z); // face 1 is -z
    EXPECT_FLOAT_EQ(0.0f, cube[17].u);
    EXPECT_FLOAT_EQ(0.0f, cube[17].v);
    for (const SkyboxCubeVertex& vertex : cube)
        EXPECT_EQ(0xFFFFFFFFu, vertex.color);

    const std::vector<SkyboxSphereVertex> sphere = BuildSkyboxSphereVertices();
    ASSERT_EQ(0u, sphere.size() % 3);
    EXPECT_GT(sphere.size(), 512u * 3u);
    // Sums for the average triangle size near the poles and near the horizon.
    float poleArea = 0, horizonArea = 0;
    int poleCount = 0, horizonCount = 0;
    for (size_t i = 0; i < sphere.size(); i += 3)
    {
        const Vector3f a(sphere[i].x, sphere[i].y, sphere[i].z), b(sphere[i + 1].x, sphere[i + 1].y, sphere[i + 1].z),
            c(sphere[i + 2].x, sphere[i + 2].y, sphere[i + 2].z);
        for (const Vector3f& p : {a, b, c})
            EXPECT_NEAR(1.0f, Magnitude(p), 1e-5f);
        // The texture coordinate repeats the position on the unit sphere.
        EXPECT_FLOAT_EQ(sphere[i].x, sphere[i].u);
        // The length of the cross product is twice the triangle's area; the factor does not
        // matter, as only sizes are compared with each other.
        const float area = Magnitude(Cross(b - a, c - a));
        // The largest |y| of the three corners. Below 0.25 the whole triangle lies in the horizon
        // band, while above 0.9 a single corner near either pole is enough; triangles in between
        // are not counted.
        const float height = std::max(std::fabs(a.y), std::max(std::fabs(b.y), std::fabs(c.y)));
        if (height > 0.9f)
            poleArea += area, ++poleCount;
        else if (height < 0.25f)
            horizonArea += area, ++horizonCount;
    }
    // Both counts are divisors below.
    ASSERT_GT(poleCount, 0);
    ASSERT_GT(horizonCount, 0);
    // The sphere is divided more finely at the horizon than at the poles.
    EXPECT_LT(horizonArea / horizonCount, poleArea / poleCount);
}

TEST(SkyboxMeshes, BuffersAreBuiltOnceAndReleased)
{
    RecordingGfxDevice device;
    VertexBuffer* cube = GetSkyboxCubeBuffer(device);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(cube, GetSkyboxCubeBuffer(device));
    // Asking for the vertex count also builds the sphere's buffer, hence two creations in all with
    // the cube's.
    EXPECT_EQ(int(BuildSkyboxSphereVertices().size()), GetSkyboxSphereVertexCount(device));
    EXPECT_EQ(2u, device.CallsOf({"CreateVertexBuffer"}).size());
    const std::vector<std::string> updates = device.CallsOf({"UpdateVertexBuffer"});
    ASSERT_EQ(2u, updates.size());
    // The cube was requested first, so its upload comes first. The spaces keep 864 from matching
    // inside a longer number.
    EXPECT_NE(std::string::npos, updates[0].find(" 864 ")) << updates[0]; // 36 x 24 bytes
    EXPECT_NE(nullptr, GetSkyboxCubeLayout(device, 0xD));
    // The buffers are kept outside this test, so they are released while the device that made them
    // still exists.
    ReleaseSkyboxMeshes(device);
    EXPECT_EQ(2u, device.CallsOf({"DeleteVertexBuffer"}).size());
}
} // namespace
