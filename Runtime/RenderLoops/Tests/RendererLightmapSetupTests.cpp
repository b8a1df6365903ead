// A renderer's baked lighting as the loops set it up on the recording device: the lightmap
// keywords and textures of its indices (a table of indices and modes), the decode vectors, the
// probe lighting the forward loop hands a probe-lit object, and the quality options a pass may
// require.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RendererLightingSetup.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// The lightmap keywords on in the pass context, in the order of their groups.
std::vector<std::string> LightmapKeywordsOn()
{
    // Each name is turned into its keyword and tested in the default pass context. The names come
    // out in the order of this list, whatever order they were enabled in, so the expected lists
    // below must follow it too.
    std::vector<std::string> on;
    for (const char* name : {"LIGHTMAP_OFF", "LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED",
                             "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON"})
        if (GetDefaultPassContext().keywords.IsEnabled(CreateShaderKeyword(name)))
            on.emplace_back(name);
    return on;
}

// Reads back what the device holds in a built-in texture slot. The name's built-in index goes
// straight into texEnvs, so only names of built-in texture properties may be passed.
TextureID BoundTexture(const GfxDevice& device, const char* name)
{
    const Tintral::FastPropertyName property(name);
    return device.GetBuiltinParamValues().texEnvs[property.BuiltinIndex()].texture;
}

Vector4f BuiltinVectorValue(const GfxDevice& device, const char* name)
{
    const Tintral::FastPropertyName property(name);
    return device.GetBuiltinParamValues().GetVector(property.BuiltinIndex());
}

// Puts a fresh LightmapSettings into the manager context for each test, with four small textures
// told apart by their IDs. Code that is not handed the settings, such as the camera render, then
// works with the test's own object.
class RendererLightmapSetup : public RenderingTests::RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        // Comes before the calls to Produce, which make their objects by class ID and so need the
        // classes registered.
        LightingTests::EnsureLightingClassesRegistered();
        RecordingDeviceFixture::SetUp();
        settings = static_cast<LightmapSettings*>(Object::Produce(ClassID(LightmapSettings)));
        // Keeps whatever manager was installed, null included, for TearDown to put back.
        m_Saved = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
        // The loop variable is a reference to the pointer, so the new texture lands in the member
        // array and not in a copy.
        for (Texture2D*& texture : textures)
        {
            texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
            EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
        }
    }
    // The old manager returns to the context before the settings are destroyed, so the context
    // never points at a dead object. The textures go after the settings that refer to them.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, m_Saved);
        DestroySingleObject(settings);
        for (Texture2D* texture : textures)
            DestroySingleObject(texture);
        RecordingDeviceFixture::TearDown();
    }

    LightmapSettings* settings = nullptr;
    Texture2D* textures[4] = {};

private:
    Object* m_Saved = nullptr;
};
} // namespace

TEST_F(RendererLightmapSetup, TheIndicesChooseTheKeywordsAndTheBoundTextures)
{
    // Two lightmaps: (0, 1) and (2, black); one realtime atlas (1, 2, 3).
    settings->SetLightmaps({LightmapData{textures[0], textures[1]}, LightmapData{textures[2], nullptr}});
    // In this order t1 is the atlas's light texture, t2 its directionality and t3 its normals.
    // They are shared with the static lightmaps, so in the row with both kinds t1 is expected in
    // two slots.
    const RealtimeLightmapTextures atlas{textures[1]->GetTextureID(), textures[2]->GetTextureID(),
                                         textures[3]->GetTextureID()};
    // One atlas is given, so realtime index 0 is the only one in range and index 5 below has to
    // take the fallback.
    settings->SetRealtimeLightmapTextures(&atlas, 1);
    const TextureID t0 = textures[0]->GetTextureID(), t1 = textures[1]->GetTextureID(),
                    t2 = textures[2]->GetTextureID(), t3 = textures[3]->GetTextureID();
    const TextureID black = GetBlackTextureID();
    // A marker for slots the set-up must leave alone. It differs from 0, which the fallback binds,
    // so "not written" and "written with the fallback" can be told apart.
    const TextureID kUntouched = 0xBEEF;

    struct Case
    {
        const char* name;
        // Sixteen bits each: 0x0005FFFF is realtime index 5 with no static lightmap (0xFFFF), and
        // 0xFFFF0001 is static index 1 with no realtime one.
        uint32_t indices; // static low, realtime high
        // With a lightmap in use, 0 gives DIRLIGHTMAP_OFF, 1 COMBINED and 2 SEPARATE. Without one
        // the directional keyword is OFF whatever the mode, which is why the first two rows use
        // modes 1 and 2.
        int mode;
        std::vector<std::string> keywords;
        // A static lightmap writes the first two slots even in mode 0. A realtime one writes
        // dynamic and directionality in every mode here, but the normal slot only in mode 2.
        TextureID lightmap, indirect, dynamic, directionality, normal; // after the set-up
    };
    const Case cases[] = {
        {"none",
         0xFFFFFFFFu,
         1,
         {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"},
         kUntouched,
         kUntouched,
         kUntouched,
         kUntouched,
         kUntouched},
        {"no static lightmap (0xFFFE)",
         0xFFFFFFFEu,
         2,
         {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"},
         kUntouched,
         kUntouched,
         kUntouched,
         kUntouched,
         kUntouched},
        {"static 0, combined",
         0xFFFF0000u,
         1,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF"},
         t0,
         t1,
         kUntouched,
         kUntouched,
         kUntouched},
        {"static 1: a missing texture binds black",
         0xFFFF0001u,
         0,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"},
         t2,
         black,
         kUntouched,
         kUntouched,
         kUntouched},
        {"static 3 of 2: the fallback",
         0xFFFF0003u,
         0,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF"},
         0,
         0,
         kUntouched,
         kUntouched,
         kUntouched},
        {"realtime 0, single: its texture, and black (no direction) for the passes that read directions",
         0x0000FFFFu,
         0,
         {"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON"},
         kUntouched,
         kUntouched,
         t1,
         black,
         kUntouched},
        {"realtime 0, combined: two",
         0x0000FFFFu,
         1,
         {"LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON"},
         kUntouched,
         kUntouched,
         t1,
         t2,
         kUntouched},
        {"both, separate: three",
         0x00000000u,
         2,
         {"LIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON"},
         t0,
         t1,
         t1,
         t2,
         t3},
        {"realtime 5 of 1: the fallback",
         0x0005FFFFu,
         2,
         {"LIGHTMAP_OFF", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON"},
         kUntouched,
         kUntouched,
         0,
         0,
         0},
    };
    for (const Case& c : cases)
    {
        // The device keeps its slots from one case to the next, so all five are marked again
        // first. Otherwise a slot the set-up skips would still show the previous case's texture.
        for (const char* name : {"kavri_Lightmap", "kavri_LightmapInd", "kavri_DynamicLightmap",
                                 "kavri_DynamicDirectionality", "kavri_DynamicNormal"})
            device.GetBuiltinParamValues().texEnvs[Tintral::FastPropertyName(name).BuiltinIndex()].texture = kUntouched;
        settings->SetLightmapsMode(c.mode);
        SetupRendererLightmaps(settings, c.indices, GetDefaultPassContext(), device);
        EXPECT_EQ(c.keywords, LightmapKeywordsOn()) << c.name;
        EXPECT_EQ(c.lightmap, BoundTexture(device, "kavri_Lightmap")) << c.name;
        EXPECT_EQ(c.indirect, BoundTexture(device, "kavri_LightmapInd")) << c.name;
        EXPECT_EQ(c.dynamic, BoundTexture(device, "kavri_DynamicLightmap")) << c.name;
        EXPECT_EQ(c.directionality, BoundTexture(device, "kavri_DynamicDirectionality")) << c.name;
        EXPECT_EQ(c.normal, BoundTexture(device, "kavri_DynamicNormal")) << c.name;
    }

    // The decode vectors: an RGBM first lightmap is five times alpha.
    textures[0]->SetUsageModeNoDirtyNoApply(2);
    // The usage mode was changed after SetLightmaps stored the texture, so the decode vector has
    // to follow the texture's present mode and not one noted earlier.
    SetLightmapDecodeVectors(settings, device);
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), BuiltinVectorValue(device, "kavri_Lightmap_HDR"));
    EXPECT_EQ(Vector4f(5.0f, 1.0f, 0.0f, 0.0f), BuiltinVectorValue(device, "kavri_DynamicLightmap_HDR"));
    // Null settings are allowed and still write the vector: x falls from 5 back to 1 and y from 1
    // to 0.01, so no decode values of an earlier scene stay on the device.
    SetLightmapDecodeVectors(nullptr, device);
    EXPECT_EQ(Vector4f(1.0f, 0.01f, 0.0f, 0.0f), BuiltinVectorValue(device, "kavri_Lightmap_HDR"));
}

namespace
{
// A renderer that notes the lightmap keywords, the bound lightmap and the red ambient term its
// draws see.
class BakedLightRenderer : public RenderingTests::PlacedRenderer
{
public:
    // The centre is the point at which the four probes of the test below weigh the same. The log
    // is held by reference and must outlive the renderer.
    BakedLightRenderer(Kavri::Material* material, std::vector<std::string>& log)
        : PlacedRenderer(Vector3f(0.25f, 0.25f, 0.25f), Vector3f(0.1f, 0.1f, 0.1f), {material}), m_Log(log)
    {
    }
    // Writes one line for each draw, from the state at that moment. The keywords are read from the
    // default pass context, so the camera must be rendered with that same context. The red
    // constant is read from w, and std::to_string prints it with six decimals, hence "2.500000" in
    // the expected text.
    void Render(int, const ChannelAssigns&) override
    {
        const GfxDevice& device = GetGfxDevice();
        std::string line;
        for (const std::string& keyword : LightmapKeywordsOn())
            line += keyword + " ";
        line += "lightmap " + std::to_string(BoundTexture(device, "kavri_Lightmap"));
        line += " shRed " + std::to_string(BuiltinVectorValue(device, "kavri_SHAr").w);
        m_Log.push_back(line);
    }
    void UseProbes() { m_LightProbeMode = kLightProbeModeBlend; }
    void UseLightmap(int index) { SetLightmapIndexIntNoDirty(index); }

private:
    std::vector<std::string>& m_Log;
};
} // namespace

TEST_F(RendererLightmapSetup, TheForwardLoopDrawsWithTheObjectsLightmapOrProbes)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material = materials.Make(
        "lit", "Shader \"Test/Baked\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }");
    // The mode is left as a new LightmapSettings has it, and the lightmapped case relies on that
    // default for its DIRLIGHTMAP_COMBINED.
    settings->SetLightmaps({LightmapData{textures[0], nullptr}});
    // One cell over (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin, red constants 1 to 4: at
    // (0.25, 0.25, 0.25) every probe weighs a quarter.
    LightingTests::ScopedObject<LightProbes> probes;
    probes->SetData(LightingTests::MakeCornerCellProbeData());
    SphericalHarmonicsL2 coefficients[4];
    // Only the red constant is non-zero, so the blend is easy to check: (1 + 2 + 3 + 4) / 4 = 2.5,
    // the shRed of the probe-lit case.
    for (int k = 0; k < 4; ++k)
    {
        coefficients[k].SetZero();
        coefficients[k].GetCoefficient(0, 0) = float(k + 1);
    }
    probes->SetBakedCoefficients(coefficients, 4);
    settings->SetLightProbes(probes.get());

    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    struct Case
    {
        const char* name;
        int lightmap;
        bool probes;
        std::string expected;
    };
    const std::string t0 = std::to_string(textures[0]->GetTextureID());
    // The order of the cases matters. Without a static lightmap the set-up leaves the texture slot
    // alone, so the probe-lit draw still sees t0 from the draw before it, while its keywords say
    // that no lightmap is in use.
    const Case cases[] = {
        {"lightmapped", 0, false,
         "LIGHTMAP_ON DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_OFF lightmap " + t0 + " shRed 0.000000"},
        {"probe-lit", -1, true, "LIGHTMAP_OFF DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF lightmap " + t0 + " shRed 2.500000"},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        BakedLightRenderer renderer(material, log);
        renderer.UseLightmap(c.lightmap);
        if (c.probes)
            renderer.UseProbes();
        // The cull results are filled in by hand in place of a real cull: one visible node,
        // pointing at the renderer on the stack, with the probe flags set in both cases so that
        // only the renderer's own settings differ.
        CullResults results;
        results.visibleNodes.push_back(VisibleNode());
        results.visibleNodes.back().transform = renderer.GetTransformInfoDoNotUpdate();
        results.visibleNodes.back().renderer = &renderer;
        results.lightProbesTetrahedralized = results.lightProbesPresent = true;
        // One more offset than there are nodes: the node's lights run from offset 0 to offset 0,
        // an empty range, so no light adds to the draw.
        results.perObjectLightOffsets.assign(2, 0);
        results.isValid = true;
        RenderCamera(camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        EXPECT_EQ(std::vector<std::string>{c.expected}, log) << c.name;
    }
}

TEST_F(RendererLightmapSetup, APassRequiringSoftVegetationNeedsTheQualityLevelsOption)
{
    RenderingTests::TestMaterials materials;
    // The first pass requires nothing and must pass at either setting; the second one follows the
    // option.
    Kavri::Material* leaves =
        materials.Make("leaves", "Shader \"Test/Leaves\" { SubShader { Pass { Color (0, 1, 0, 1) } "
                                 "Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Color (0, 1, 0, 0.5) } } }");
    Object* saved = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    for (bool soft : {false, true})
    {
        quality->SetSoftVegetation(soft);
        EXPECT_EQ(soft, IsSoftVegetationEnabled());
        EXPECT_TRUE(CheckPassRequireOptions(0, *leaves)) << "soft " << soft;
        EXPECT_EQ(soft, CheckPassRequireOptions(1, *leaves)) << "soft " << soft;
    }
    // The former manager goes back before the test's own is destroyed. The last check then runs
    // against what the context held before the test, and expects no level with soft vegetation
    // there.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, saved);
    DestroySingleObject(quality);
    EXPECT_FALSE(CheckPassRequireOptions(1, *leaves)) << "without a quality level nothing is soft";
}
