// The lightmap settings (their stored form, reset, the lightmap limit, the device textures and
// decode vectors) and what renderers read of the scene's light probes through them: the
// interpolated or specified probe by the renderer's mode, the probe-lit renderers in the
// per-object light lists and in the forward light selection.
#include <gtest/gtest.h>
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"

using namespace LightingTests;

namespace
{
// Produces a 4x4 texture that the caller owns and must pass to DestroySingleObject. The classes
// must be registered before the call: unlike ScopedObject, this helper does not do it.
Texture2D* MakeLightmapTestTexture(int usageMode)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    // EXPECT and not ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    texture->SetUsageModeNoDirtyNoApply(usageMode);
    return texture;
}

// Lightmap settings installed as the scene's (slot 21) for the test's length.
class ScopedSceneLightmapSettings
{
public:
    // m_Settings is not in the initializer list but is constructed first, being declared first.
    // Its holder registers the classes, so the object model is up before the slot is read.
    ScopedSceneLightmapSettings() : m_Saved(GetManagerPtrFromContext(ManagerContext::kLightmapSettings))
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Settings.get());
    }
    // The body runs before the members are destroyed, so the slot holds the saved manager again by
    // the time m_Settings deletes its object.
    ~ScopedSceneLightmapSettings() { SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved); }
    ScopedSceneLightmapSettings(const ScopedSceneLightmapSettings&) = delete;
    ScopedSceneLightmapSettings& operator=(const ScopedSceneLightmapSettings&) = delete;

    LightmapSettings* operator->() const { return m_Settings.get(); }

private:
    // Must stay declared before m_Saved: the constructor relies on this order.
    ScopedObject<LightmapSettings> m_Settings;
    // What the slot held before the test; not owned, only put back.
    Object* m_Saved;
};

// The corner cell (MakeCornerCellProbeData); probe k's red constant is k + 1, its green y term
// 10·(k + 1).
void FillCornerProbes(LightProbes& probes)
{
    probes.SetData(MakeCornerCellProbeData());
    SphericalHarmonicsL2 coefficients[4];
    for (int k = 0; k < 4; ++k)
    {
        // Clears the terms not set below. The tests count on this: they read the blue constant (2,
        // 0) as zero whenever the value came from the probes.
        coefficients[k].SetZero();
        coefficients[k].GetCoefficient(0, 0) = float(k + 1);
        coefficients[k].GetCoefficient(1, 1) = 10.0f * float(k + 1);
    }
    probes.SetBakedCoefficients(coefficients, 4);
}

// A renderer at a fixed box with a light-probe mode and a lightmap index.
class ProbeTestRenderer : public BaseRenderer
{
public:
    // The box centre is the position from which node-based lookups sample the probes; the extent
    // of 0.1 keeps the box small inside the corner cell. World and local boxes are the same, as if
    // the transform were the identity.
    ProbeTestRenderer(int probeMode, const Vector3f& center)
    {
        m_LightProbeMode = probeMode;
        m_TransformInfo.worldAABB = AABB(center, Vector3f(0.1f, 0.1f, 0.1f));
        m_TransformInfo.localAABB = m_TransformInfo.worldAABB;
    }
    void Render(int, const ChannelAssigns&) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Kavri::Material> GetMaterial(int) const override { return PPtr<Kavri::Material>(); }
    // Writes the field that blend mode uses to remember its tetrahedron. In specified mode the
    // same field is the index of the probe to use, so its meaning depends on m_LightProbeMode.
    void SetSpecifiedProbe(int probe) { m_LastLightProbeTetIndex = probe; }

protected:
    // Left empty so that the box set in the constructor stays in force.
    void UpdateTransformInfo() override {}
};

// The node keeps a plain pointer to the renderer, so the renderer must outlive it.
VisibleNode NodeOf(ProbeTestRenderer& renderer)
{
    VisibleNode node;
    node.transform = renderer.GetTransformInfoDoNotUpdate();
    node.renderer = &renderer;
    return node;
}
} // namespace

// Fills one settings object, copies it by each route and compares the copy. Most values set here
// differ from the defaults, so a field lost on the way shows up; the failure message carries the
// route as its enum number.
TEST(LightmapSettingsData, TheSettingsComeBackThroughEveryTransferKind)
{
    // Needed here because the textures are produced before the first ScopedObject, which would
    // otherwise register the classes.
    EnsureLightingClassesRegistered();
    Texture2D* color = MakeLightmapTestTexture(2);
    Texture2D* indirect = MakeLightmapTestTexture(0);
    ScopedObject<LightProbes> probes;
    for (TransferRoute route : {kStreamedNative, kStreamedSwapped, kThroughTypeTree})
    {
        // A new source and a new copy for each route, so that nothing read by one route can hide a
        // loss in the next.
        ScopedObject<LightmapSettings> source;
        // The second entry has no colour texture and reuses the first one's as its indirect
        // texture, which covers a null reference and a texture referred to twice.
        source->SetLightmaps({LightmapData{color, indirect}, LightmapData{nullptr, color}});
        source->SetLightmapsMode(2);
        source->SetLightProbes(probes.get());
        source->GetGISettings().m_IndirectOutputScale = 0.5f;
        // Only this flag is turned off; the baked one keeps its default of true, so the checks
        // below would catch the two being exchanged.
        source->GetGISettings().m_EnableRealtimeLightmaps = false;
        GIRendererInformation record;
        record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
        record.systemId = 3;
        record.instanceHash = Hash128(7, 8);
        source->GetSceneMapping().m_Renderers.push_back(record);
        source->GetSceneMapping().m_TerrainChunks.push_back(GITerrainChunksInformation{1, 2, 3});

        ScopedObject<LightmapSettings> copy;
        CopyThrough(route, *source, *copy);
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Fatal, since the lines below index entries 0 and 1.
        ASSERT_EQ(2u, copy->GetLightmaps().size()) << route;
        EXPECT_EQ(color->GetInstanceID(), copy->GetLightmaps()[0].m_Lightmap.GetInstanceID()) << route;
        EXPECT_EQ(indirect->GetInstanceID(), copy->GetLightmaps()[0].m_IndirectLightmap.GetInstanceID()) << route;
        EXPECT_EQ(0, copy->GetLightmaps()[1].m_Lightmap.GetInstanceID()) << route;
        EXPECT_EQ(2, copy->GetLightmapsMode()) << route;
        EXPECT_EQ(probes.get(), copy->GetLightProbes()) << route;
        EXPECT_EQ(0.5f, copy->GetGISettings().m_IndirectOutputScale) << route;
        EXPECT_FALSE(copy->GetGISettings().m_EnableRealtimeLightmaps) << route;
        EXPECT_TRUE(copy->GetGISettings().m_EnableBakedLightmaps) << route;
        // Never set by the test: 25 is the default, which has to survive the copy as well.
        EXPECT_EQ(25, copy->GetRuntimeCPUUsage()) << route;
        ASSERT_EQ(1u, copy->GetSceneMapping().m_Renderers.size()) << route;
        EXPECT_EQ(Vector4f(0.5f, 0.25f, 0.1f, 0.2f), copy->GetSceneMapping().m_Renderers[0].dynamicLightmapSTInSystem)
            << route;
        EXPECT_EQ(Hash128(7, 8), copy->GetSceneMapping().m_Renderers[0].instanceHash) << route;
        ASSERT_EQ(1u, copy->GetSceneMapping().m_TerrainChunks.size()) << route;
        // The last of the three values given, so a field skipped or added before it would shift
        // the result.
        EXPECT_EQ(3, copy->GetSceneMapping().m_TerrainChunks[0].numChunksInY) << route;

        // Awake builds the device pairs: a missing texture binds black.
        EXPECT_EQ(color->GetTextureID(), copy->GetLightmapTextures(0).color) << route;
        EXPECT_EQ(indirect->GetTextureID(), copy->GetLightmapTextures(0).indirect) << route;
        EXPECT_EQ(GetBlackTextureID(), copy->GetLightmapTextures(1).color) << route;
    }
    DestroySingleObject(color);
    DestroySingleObject(indirect);
}

TEST(LightmapSettingsData, TheTypeTreeNamesTheStoredFieldsInOrder)
{
    ScopedObject<LightmapSettings> settings;
    const TypeTree tree = BuildObjectTypeTree(*settings);
    std::vector<std::string> names;
    // Depth 1 holds the object's direct fields; those nested inside the lightmaps, the scene
    // mapping and the like are passed over.
    for (const TypeNode& node : tree.m_Nodes)
        if (node.m_Depth == 1)
            names.emplace_back(tree.GetString(node.m_NameStrOffset));
    const std::vector<std::string> stored = {"m_GISceneMapping", "m_LightProbes", "m_Lightmaps",
                                             "m_LightmapsMode",  "m_GISettings",  "m_RuntimeCPUUsage"};
    // Fatal, because the next check steps back six names from the end and would run before the
    // beginning of a shorter list.
    ASSERT_GE(names.size(), stored.size());
    EXPECT_EQ(stored, std::vector<std::string>(names.end() - std::ptrdiff_t(stored.size()), names.end()))
        << "the settings' own fields come last, after their base's";
}

TEST(LightmapSettingsData, ResetKeepsTheDataAndAppendingStopsAtTheLimit)
{
    ScopedObject<LightmapSettings> settings;
    EXPECT_EQ(1, settings->GetLightmapsMode());
    // Mode and boost are moved off their defaults of 1 so that Reset has something to restore.
    settings->SetLightmapsMode(0);
    settings->GetGISettings().m_AlbedoBoost = 3.0f;
    // Four short of the limit of 254, so the append of ten below can take only 254 - 250 = 4.
    settings->SetLightmaps(std::vector<LightmapData>(250));
    settings->Reset();
    EXPECT_EQ(1, settings->GetLightmapsMode());
    EXPECT_EQ(1.0f, settings->GetGISettings().m_AlbedoBoost);
    EXPECT_EQ(250u, settings->GetLightmaps().size()) << "Reset leaves the lightmaps";

    LogCapture log;
    settings->AppendLightmaps(std::vector<LightmapData>(10));
    EXPECT_EQ(254u, settings->GetLightmaps().size());
    EXPECT_TRUE(log.Contains("Can't append 10 lightmaps, since that would exceed the 254 lightmaps limit. "
                             "Appending only 4 lightmaps."))
        << log.GetText();
    EXPECT_EQ(254, settings->GetLightmapTextureCount()) << "the device pairs follow the lightmaps";

    // Full: nothing more is taken; an index past the pairs binds the fallback (no texture).
    settings->AppendLightmaps(std::vector<LightmapData>(1));
    EXPECT_EQ(254u, settings->GetLightmaps().size());
    // Index 253 is the last pair. Its lightmap entry is empty, so it binds black, unlike index
    // 254, which has no pair at all and gives texture 0.
    EXPECT_EQ(GetBlackTextureID(), settings->GetLightmapTextures(253).color);
    EXPECT_EQ(0u, settings->GetLightmapTextures(254).color);
    EXPECT_EQ(0u, settings->GetRealtimeLightmapTextures(0).normal);
}

// The order matters: the plain decode is checked while the settings have no lightmaps, then a
// usage 2 texture becomes the first entry and the vector changes without a call to Awake.
TEST(LightmapSettingsData, TheDecodeVectorsFollowTheFirstLightmapsUsage)
{
    ScopedObject<LightmapSettings> settings;
    // No lightmap: the plain decode; gamma lightmaps of usage 2 (RGBM): five times alpha.
    EXPECT_EQ(Vector4f(1.0f, 0.01f, 0.0f, 0.0f), settings->GetLightmapDecodeValues());
    Texture2D* rgbm = MakeLightmapTestTexture(2);
    settings->SetLightmaps({LightmapData{rgbm, nullptr}});
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), settings->GetLightmapDecodeValues());
    // Without player settings the colour space counts as not gamma.
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), LightmapSettings::GetDynamicLightmapDecodeValues());
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), GetTextureDecodeValuesFor(rgbm, 1.0f));
    // Without a texture the result is the plain decode, and the 3.0 passed in leaves no trace in
    // it.
    EXPECT_EQ(Vector4f(1.0f, 0.01f, 0.0f, 0.0f), GetTextureDecodeValuesFor(nullptr, 3.0f));
    DestroySingleObject(rgbm);
}

TEST(RendererLightProbes, TheRenderersModeChoosesTheInterpolatedTheSpecifiedOrNoProbe)
{
    ScopedObject<LightProbes> probes;
    FillCornerProbes(*probes);
    SphericalHarmonicsL2 out;

    // No scene settings: no probe lighting for anyone.
    ProbeTestRenderer blended(kLightProbeModeBlend, Vector3f(0.25f, 0.25f, 0.25f));
    EXPECT_FALSE(GetRendererLightProbeSH(blended, Vector3f(0.25f, 0.25f, 0.25f), out));

    // Declared after the probes, so it is destroyed before them: the scene's slot is restored
    // while the probes still exist.
    ScopedSceneLightmapSettings settings;
    EXPECT_FALSE(GetRendererLightProbeSH(blended, Vector3f(0.25f, 0.25f, 0.25f), out)) << "settings without probes";
    EXPECT_FALSE(GetSceneLightProbeFlags().present);
    settings->SetLightProbes(probes.get());
    EXPECT_TRUE(GetSceneLightProbeFlags().present);
    EXPECT_TRUE(GetSceneLightProbeFlags().tetrahedralized);

    // Blend: every corner weighs 1/4 at (0.25, 0.25, 0.25): red (1 + 2 + 3 + 4) / 4; the walk's
    // cell is kept on the renderer.
    EXPECT_EQ(-1, blended.GetLastLightProbeTetIndex());
    ASSERT_TRUE(GetRendererLightProbeSH(blended, Vector3f(0.25f, 0.25f, 0.25f), out));
    EXPECT_NEAR(2.5f, out.GetCoefficient(0, 0), 1e-5f);
    // The green y terms are 10, 20, 30 and 40, so a quarter of each adds up to 25.
    EXPECT_NEAR(25.0f, out.GetCoefficient(1, 1), 1e-4f);
    EXPECT_EQ(0, blended.GetLastLightProbeTetIndex());
    // The position given: at (1, 0, 0) only probe 0 lights it.
    ASSERT_TRUE(GetRendererLightProbeSH(blended, Vector3f(1, 0, 0), out));
    EXPECT_NEAR(1.0f, out.GetCoefficient(0, 0), 1e-5f);

    // An anchor's position wins over the renderer's.
    ScopedLamp anchor;
    // This is corner 2, whose red constant is 3. The position passed below, (1, 0, 0), would give
    // 1, so the result tells which of the two was used.
    anchor.gameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 1));
    blended.SetProbeAnchor(anchor.gameObject().QueryComponent<Transform>());
    ASSERT_TRUE(GetRendererLightProbeSH(blended, Vector3f(1, 0, 0), out));
    EXPECT_NEAR(3.0f, out.GetCoefficient(0, 0), 1e-5f);

    // Specified: that probe; past the coefficients, zero.
    ProbeTestRenderer specified(kLightProbeModeSpecified, Vector3f(5, 5, 5));
    // Probe 3 has red constant 3 + 1 = 4. The box at (5, 5, 5) lies outside the cell, which shows
    // that the position plays no part in this mode.
    specified.SetSpecifiedProbe(3);
    ASSERT_TRUE(GetRendererLightProbeSH(specified, Vector3f(5, 5, 5), out));
    EXPECT_EQ(4.0f, out.GetCoefficient(0, 0));
    specified.SetSpecifiedProbe(9);
    // Still returns true: an index past the end counts as a probe that gives no light, not as a
    // missing one, so a caller would not fall back on the ambient.
    ASSERT_TRUE(GetRendererLightProbeSH(specified, Vector3f(5, 5, 5), out));
    EXPECT_EQ(0.0f, out.GetCoefficient(0, 0));

    // Off: none; the node's probe lighting falls back on the defaults, as it does with probes
    // disabled.
    ProbeTestRenderer off(0, Vector3f(0.25f, 0.25f, 0.25f));
    EXPECT_FALSE(GetRendererLightProbeSH(off, Vector3f(0.25f, 0.25f, 0.25f), out));
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    // The blue constant is zero in all four probes, so 7 in the output means the ambient was used
    // and 0 means a probe was.
    ambient.GetCoefficient(2, 0) = 7.0f;
    GetRendererProbeSH(NodeOf(off), ambient, true, out);
    EXPECT_EQ(7.0f, out.GetCoefficient(2, 0));
    // A new renderer, because the first one still has its anchor at (0, 0, 1) and would read 3
    // instead of 2.5.
    ProbeTestRenderer centred(kLightProbeModeBlend, Vector3f(0.25f, 0.25f, 0.25f));
    GetRendererProbeSH(NodeOf(centred), ambient, false, out);
    EXPECT_EQ(7.0f, out.GetCoefficient(2, 0));
    GetRendererProbeSH(NodeOf(centred), ambient, true, out);
    EXPECT_NEAR(2.5f, out.GetCoefficient(0, 0), 1e-5f) << "at the node's box centre";
    // The probe replaces the ambient; a sum would have left 7 here.
    EXPECT_EQ(0.0f, out.GetCoefficient(2, 0));
}

// The cull results are filled by hand, with no culling run. The per-object light lists are built
// from them for each case, and the same nodes then go through the forward selection.
TEST(RendererLightProbes, ProbeLitRenderersPassMixedLightsByAndTakeTheProbeForTheAmbient)
{
    ScopedObject<LightProbes> probes;
    FillCornerProbes(*probes);
    ScopedSceneLightmapSettings settings;
    settings->SetLightProbes(probes.get());

    // One mixed directional light; a probe-lit renderer and an unlit one (probes off).
    CullResults results;
    ScopedLamp lamp;
    ActiveLight& sun = results.activeLights.lights.emplace_back();
    sun.light = &lamp.light();
    sun.type = kLightDirectional;
    sun.luminance = 1.0f;
    sun.bakeState = kLightBakeMixed;
    sun.cullingMask = 0xFFFFFFFFu;
    // Set by hand to match the single light added above, since no cull has counted it.
    results.activeLights.counts[kDirectionalLightGroup] = 1;
    ProbeTestRenderer probeLit(kLightProbeModeBlend, Vector3f(0.25f, 0.25f, 0.25f));
    ProbeTestRenderer unlit(0, Vector3f(0.25f, 0.25f, 0.25f));
    results.visibleNodes.push_back(NodeOf(probeLit));
    results.visibleNodes.push_back(NodeOf(unlit));

    struct Case
    {
        const char* name;
        int path;
        bool probesInScene; // the cull's flags
        // One offset more than there are nodes: node k's lights run from entry k up to entry k +
        // 1. {0, 0, 1} gives the probe-lit node none and the other one light; {0, 1, 2} gives each
        // of them one.
        std::vector<int32_t> offsets;
    };
    const Case cases[] = {
        {"forward, probes in the scene", 1, true, {0, 0, 1}},
        {"forward, no probes in the scene", 1, false, {0, 1, 2}},
        {"vertex-lit: probes do not count as lightmaps", 0, true, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        results.lightProbesTetrahedralized = results.lightProbesPresent = c.probesInScene;
        SchedulePerObjectLights(c.path, results);
        // The lists are built by jobs, which must have finished before the offsets are read.
        results.SyncJobs();
        EXPECT_EQ(c.offsets,
                  std::vector<int32_t>(results.perObjectLightOffsets.begin(), results.perObjectLightOffsets.end()))
            << c.name;
    }

    // The forward selection: the probe-lit object's harmonics are the probe's at its centre (the
    // ambient is not added), the other object's the ambient.
    ForwardLightSettings forward;
    // Far from the probe's 2.5, so adding the ambient to it would give 102.5 and fail the check.
    forward.ambientSH[0] = 100.0f;
    forward.probesTetrahedralized = forward.probesPresent = true;
    dynamic_array<uint8_t> blocks(kMemTempAlloc);
    SetupObjectLights(blocks, nullptr, 0, results.activeLights, results.visibleNodes[0], forward);
    EXPECT_NEAR(2.5f, GetForwardLightsBlock(blocks, 0).sh[0], 1e-5f);
    // The harmonics lie channel after channel, nine to each: green starts at 9 and its y term is 9
    // + 1 = 10.
    EXPECT_NEAR(25.0f, GetForwardLightsBlock(blocks, 0).sh[10], 1e-4f);
    // Each call appends its block, so the size before the second call is the offset of the second
    // block.
    const size_t second = blocks.size();
    SetupObjectLights(blocks, nullptr, 0, results.activeLights, results.visibleNodes[1], forward);
    EXPECT_EQ(100.0f, GetForwardLightsBlock(blocks, second).sh[0]);
}
