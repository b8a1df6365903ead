// The forward loop on the recording device with the lighting layer's light set-up: what light
// state each draw of an object sees (base pass, then one additive pass per pixel light).
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
using LightingTests::ScopedLamp;

const int kPointKeyword = 3; // the light keyword bits are SPOT, DIRECTIONAL, DIRECTIONAL_COOKIE, POINT, ...

// The device's main-light values at a draw: "pos <light position> color <colour> keywords <light
// keyword bits>", then " scissor <x,y,w,h>" while the scissor is on.
std::string LightStateLine()
{
    const GfxDevice& device = GetGfxDevice();
    const Tintral::FastPropertyName position("_WorldSpaceLightPos0"), color("_LightColor0");
    const Vector4f p = device.GetBuiltinParamValues().GetVector(position.BuiltinIndex());
    const Vector4f c = device.GetBuiltinParamValues().GetVector(color.BuiltinIndex());
    std::ostringstream line;
    line << "pos " << p.x << "," << p.y << "," << p.z << "," << p.w << " color " << c.x << "," << c.y << "," << c.z
         << " keywords " << (GetDefaultPassContext().keywords.words[0] & 0x1Fu);
    if (device.IsScissorEnabled())
    {
        RectInt scissor;
        device.GetScissorRect(scissor);
        line << " scissor " << scissor.x << "," << scissor.y << "," << scissor.width << "," << scissor.height;
    }
    return line.str();
}

// A renderer that logs the light state of each of its draws.
class LitRenderer : public RenderingTests::PlacedRenderer
{
public:
    LitRenderer(Kavri::Material* material, std::vector<std::string>& log)
        : PlacedRenderer(Vector3f(0, 0, 5), Vector3f(0.5f, 0.5f, 0.5f), {material}), m_Log(log)
    {
    }
    void Render(int, const ChannelAssigns&) override { m_Log.push_back(LightStateLine()); }

private:
    std::vector<std::string>& m_Log;
};

// A light the cull saw: the lamp, its position and normalized screen rectangle.
struct CulledLamp
{
    ScopedLamp* lamp;
    Vector3f position;
    Rectf screenRect;
};

// A cull that sees the renderer and the point lights, with the renderer's light list (active
// light indices, most important first).
void FillCull(CullResults& results, LitRenderer& renderer, const std::vector<CulledLamp>& lamps,
              const std::vector<int>& objectLights)
{
    results.visibleNodes.push_back(VisibleNode());
    VisibleNode& node = results.visibleNodes.back();
    node.transform = renderer.GetTransformInfoDoNotUpdate();
    node.renderer = &renderer;
    for (const CulledLamp& lamp : lamps)
    {
        ActiveLight& light = results.activeLights.lights.emplace_back();
        light.light = &lamp.lamp->light();
        light.type = kLightPoint;
        light.renderMode = kLightRenderModeAuto;
        light.bakeState = kLightBakeRealtime;
        light.cullingMask = 0xFFFFFFFFu;
        light.range = 10.0f;
        light.position = lamp.position;
        light.onScreen = true;
        light.screenRect = lamp.screenRect;
    }
    results.activeLights.counts[kPointLightGroup] = int32_t(lamps.size());
    results.perObjectLightOffsets.push_back(0);
    for (size_t i = 0; i < objectLights.size(); ++i)
        results.perObjectLights.push_back(PerObjectLight{objectLights[i], float(objectLights.size() - i)});
    results.perObjectLightOffsets.push_back(int32_t(results.perObjectLights.size()));
    results.isValid = true;
}

// What a cull that did not cull lights leaves: no active lights, no per-object lists.
void DropLightLists(CullResults& results)
{
    results.activeLights.Reset();
    results.perObjectLights.clear();
    results.perObjectLightOffsets.clear();
}

class ForwardLoopLights : public RenderingTests::RecordingDeviceFixture
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        RecordingDeviceFixture::SetUp();
        camera = &MakeCamera();
        camera->SetClearFlags(Camera::kSolidColor);
    }

    RenderingTests::TestMaterials materials;
    Camera* camera = nullptr;
};

std::string PointLine(const Vector3f& position, const ColorRGBAf& color, const char* scissor)
{
    std::ostringstream line;
    line << "pos " << position.x << "," << position.y << "," << position.z << ",1 color " << color.r << "," << color.g
         << "," << color.b << " keywords " << (1u << kPointKeyword) << " scissor " << scissor;
    return line.str();
}

TEST_F(ForwardLoopLights, TheBasePassThenOneAdditivePassPerPixelLight)
{
    Kavri::Material* lit =
        materials.Make("lit", "Shader \"Test/Lit\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                              "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }");
    ScopedLamp red, green;
    red.light().SetColor(ColorRGBAf(1, 0, 0, 1));
    green.light().SetColor(ColorRGBAf(0, 0.5f, 0, 1));
    // Each additive draw sees its light's position, colour and keyword, and the scissor of its
    // screen rectangle in the 100 x 100 pixel window (bottom-left origin: the recording device
    // flips it to a top-left one).
    const Vector3f redAt(0, 1, 5), greenAt(1, 0, 5);
    const Rectf redRect(0.1f, 0.2f, 0.3f, 0.4f), greenRect(0.5f, 0.5f, 0.25f, 0.25f);
    const std::string base = "pos 0,0,0,0 color 0,0,0 keywords 0";
    const std::string redAdd = PointLine(redAt, red.light().GetFinalColor(), "10,40,30,40");
    const std::string greenAdd = PointLine(greenAt, green.light().GetFinalColor(), "50,25,25,25");

    struct Case
    {
        const char* name;
        std::vector<int> objectLights; // active light indices, most important first
        bool culledLights;             // false: a cull that did not cull lights (no per-object lists)
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"two point lights", {0, 1}, true, {base, redAdd, greenAdd}},
        {"the object's own order", {1, 0}, true, {base, greenAdd, redAdd}},
        {"no lights touch it", {}, true, {base}},
        {"a cull without light lists", {0, 1}, false, {base}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        LitRenderer renderer(lit, log);
        CullResults results;
        FillCull(results, renderer, {{&red, redAt, redRect}, {&green, greenAt, greenRect}}, c.objectLights);

        // A base pass without a main light sets only the colour: start each case from no light.
        const Tintral::FastPropertyName position("_WorldSpaceLightPos0");
        device.GetBuiltinParamValues().SetVector(position.BuiltinIndex(), Vector4f(0, 0, 0, 0));
        GetDefaultPassContext().keywords.words[0] &= ~0x1Fu;
        if (!c.culledLights)
            DropLightLists(results);
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        EXPECT_EQ(c.expected, log) << c.name;
        EXPECT_FALSE(device.IsScissorEnabled()) << c.name << ": the scissor is off again after each light";
    }
}

TEST_F(ForwardLoopLights, TheLastPixelLightDrawsWithTheBlocksFade)
{
    Kavri::Material* lit =
        materials.Make("lit", "Shader \"Test/Lit\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                              "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Blend One One Color (1, 1, 1, 1) } } }");
    // Five white lights for four pixel-light slots: the fourth fades out by its importance gap
    // (and lights the object per vertex for the rest), the fifth is a vertex light.
    ScopedLamp lamps[5];
    std::vector<CulledLamp> culled;
    const Rectf everywhere(0, 0, 1, 1);
    for (int i = 0; i < 5; ++i)
        culled.push_back(CulledLamp{&lamps[i], Vector3f(float(i), 1, 5), everywhere});
    std::vector<std::string> log;
    LitRenderer renderer(lit, log);
    CullResults results;
    FillCull(results, renderer, culled, {0, 1, 2, 3, 4});

    // The fade the light selection computes for this object.
    dynamic_array<uint8_t> block(kMemTempAlloc);
    SetupObjectLights(block, results.perObjectLights.data(), 5, results.activeLights, results.visibleNodes[0],
                      ForwardLightSettings());
    const float fade = GetForwardLightsBlock(block, 0).lastPixelLightFade;
    ASSERT_EQ(4, GetForwardLightsBlock(block, 0).pixelLightCount);
    ASSERT_GT(fade, 0.0f);
    ASSERT_LT(fade, 1.0f);

    RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    ASSERT_EQ(5u, log.size()) << "the base pass and four additive passes";
    const ColorRGBAf white = lamps[0].light().GetFinalColor();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(PointLine(culled[size_t(k)].position, white * (k == 3 ? fade : 1.0f), "0,0,100,100"),
                  log[size_t(k) + 1])
            << "additive pass " << k;
}

TEST_F(ForwardLoopLights, TheVertexLitLoopSetsEachObjectsFixedFunctionLights)
{
    Kavri::Material* lit = materials.Make(
        "vertex lit", "Shader \"Test/VertexLit\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } "
                      "Color (1, 1, 1, 1) } } }");
    camera->SetRenderingPath(0);
    ScopedLamp red, green;
    struct Case
    {
        const char* name;
        std::vector<int> objectLights;
        bool culledLights;                 // false: a cull that did not cull lights (no per-object lists)
        std::vector<std::string> expected; // the device's light calls before the draw
    };
    const Case cases[] = {
        {"two point lights", {1, 0}, true, {"SetLight 0", "SetLight 1", "DisableLights 2"}},
        {"no lights touch it", {}, true, {"DisableLights 0"}},
        {"a cull without light lists", {1, 0}, false, {"DisableLights 0"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> log;
        LitRenderer renderer(lit, log);
        CullResults results;
        FillCull(results, renderer, {{&red, Vector3f(0, 1, 5), Rectf()}, {&green, Vector3f(1, 0, 5), Rectf()}},
                 c.objectLights);
        if (!c.culledLights)
            DropLightLists(results);
        device.TakeCalls();
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);

        std::vector<std::string> lights;
        for (const std::string& call : device.CallsOf({"SetLight", "DisableLights"}))
            lights.push_back(call.substr(0, call.find(' ', call.find(' ') + 1)));
        EXPECT_EQ(c.expected, lights) << c.name;
        EXPECT_EQ(1u, log.size()) << c.name;
    }
}
} // namespace

namespace
{
// The vertex-lit loop draws a shader's vertex-lit sub-shader even when a forward one comes first
// (the forward sub-shader's base pass needs the pixel lights that loop never sets up: drawn there,
// a lit object came out black); the forward loop draws the forward one, and falls back to the
// vertex-lit one when the first sub-shader has nothing to draw.
TEST_F(ForwardLoopLights, EachLoopDrawsTheSubShaderOfItsKind)
{
    const char* const kForwardFirst =
        "Shader \"Test/ForwardThenVertex\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
        "Color (1, 0, 0, 1) } } SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Color (0, 1, 0, 1) } } }";
    const char* const kVertexOnly =
        "Shader \"Test/VertexOnly\" { SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } Color (0, 1, 0, 1) } } }";
    const char* const kForwardOnly =
        "Shader \"Test/ForwardOnly\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
        "Color (1, 0, 0, 1) } } }";
    const struct
    {
        const char* what;
        const char* shader;
        int path;
        const char* colour; // the fixed-function colour of the pass drawn; null: nothing drawn
    } cases[] = {
        {"vertex-lit path, forward sub-shader first", kForwardFirst, 0, "[0 1 0 1]"},
        {"forward path, forward sub-shader first", kForwardFirst, 1, "[1 0 0 1]"},
        {"forward path, vertex-lit sub-shader only", kVertexOnly, 1, "[0 1 0 1]"},
        {"vertex-lit path, no vertex-lit sub-shader", kForwardOnly, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        Kavri::Material* material = materials.Make(c.what, c.shader);
        camera->SetRenderingPath(c.path);
        std::vector<std::string> log;
        LitRenderer renderer(material, log);
        CullResults results;
        FillCull(results, renderer, {}, {});
        device.TakeCalls();
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        EXPECT_EQ(c.colour != nullptr ? 1u : 0u, log.size()) << c.what;
        if (c.colour == nullptr)
            continue;
        const std::vector<std::string> colours = device.CallsOf({"SetColor"});
        ASSERT_FALSE(colours.empty()) << c.what;
        EXPECT_NE(std::string::npos, colours.back().find(c.colour)) << c.what << ": " << colours.back();
    }
}
} // namespace

namespace
{
// A lightmapped object on the vertex-lit path draws its "VertexLMRGBM" pass where the device
// decodes RGBM lightmaps with three texture units, its "VertexLM" pass elsewhere; an object
// without a lightmap draws its "Vertex" pass.
TEST_F(ForwardLoopLights, TheVertexLitLoopPicksTheLightmapPassTheDeviceCanDraw)
{
    Kavri::Material* material =
        materials.Make("lightmap passes", "Shader \"Test/VertexLightmaps\" { SubShader { "
                                          "Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1, 0, 0, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"VertexLM\" } Color (0, 1, 0, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } Color (0, 0, 1, 1) } } }");
    camera->SetRenderingPath(0);
    const GraphicsCaps saved = GetGraphicsCaps();
    const struct
    {
        const char* what;
        bool lightmapped;
        int textureUnits;
        bool rgbm;
        const char* colour;
    } cases[] = {
        {"no lightmap", false, 4, true, "[1 0 0 1]"},
        {"RGBM with three units", true, 3, true, "[0 0 1 1]"},
        {"RGBM with two units", true, 2, true, "[0 1 0 1]"},
        {"no RGBM capability", true, 8, false, "[0 1 0 1]"},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().maxTexUnits = c.textureUnits;
        GetGraphicsCaps().hasRGBMLightmaps = c.rgbm;
        std::vector<std::string> log;
        LitRenderer renderer(material, log);
        renderer.SetLightmapIndexIntNoDirty(c.lightmapped ? 0 : 0xFFFF);
        CullResults results;
        FillCull(results, renderer, {}, {});
        device.TakeCalls();
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        EXPECT_EQ(1u, log.size()) << c.what;
        const std::vector<std::string> colours = device.CallsOf({"SetColor"});
        ASSERT_FALSE(colours.empty()) << c.what;
        EXPECT_NE(std::string::npos, colours.back().find(c.colour)) << c.what << ": " << colours.back();
    }
    GetGraphicsCaps() = saved;
}
} // namespace
