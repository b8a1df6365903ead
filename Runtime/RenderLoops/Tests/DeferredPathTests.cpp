// The deferred render paths with real lights on the recording device: the graphics settings
// that give them their light shaders, the stencil layout (each object's value, each light's
// reference and masks), the order of the stages, and the fall-backs to forward rendering.
#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/DeferredRenderLoops.h"
#include "Runtime/RenderLoops/DeferredStencil.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Lights/PerObjectLights.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "Runtime/Rendering/Culling/ShadowCullData.h"
#include "Runtime/Rendering/Camera/ShadowMapCache.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{
using DeferredTrace = std::vector<std::string>;

// The trace up to the sky's events (the transparent list is empty), without the camera's depth
// texture (events 0 and 1: this device has no native depth texture, so the camera renders one
// before a deferred path; that pass has tests of its own).
DeferredTrace OpaqueStages(const DeferredTrace& trace)
{
    DeferredTrace opaque;
    bool inDepthTexture = false;
    for (const std::string& line : trace)
    {
        if (line == "event 14" || line == "event 12")
            break;
        if (line == "event 0" || line == "event 1")
        {
            inDepthTexture = line == "event 0";
            continue;
        }
        if (!inDepthTexture)
            opaque.push_back(line);
    }
    return opaque;
}

std::string Hex(uint32_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

const char* CompareName(int function)
{
    static const char* const kNames[] = {"Disabled", "Never",    "Less",         "Equal", "LessEqual",
                                         "Greater",  "NotEqual", "GreaterEqual", "Always"};
    return function >= 0 && function <= 8 ? kNames[function] : "?";
}

const char* StencilOpName(int operation)
{
    static const char* const kNames[] = {"Keep",    "Zero",   "Replace",  "IncrSat",
                                         "DecrSat", "Invert", "IncrWrap", "DecrWrap"};
    return operation >= 0 && operation <= 7 ? kNames[operation] : "?";
}

// A recording device that writes each stencil state it is given into the trace as
// "stencil <read mask> <write mask> <compare> <pass> <fail> <depth fail> ref <reference>" (hex
// numbers; "stencil off ref <reference>" when disabled), and each immediate-mode draw (the
// light quads) as "quad".
class StencilTraceDevice : public RecordingGfxDevice
{
public:
    explicit StencilTraceDevice(DeferredTrace& trace) : m_Trace(trace) {}

    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override
    {
        const DeviceStencilState* object = RecordingGfxDevice::CreateStencilState(state);
        m_States[object] = state;
        return object;
    }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        RecordingGfxDevice::SetStencilState(state, stencilRef);
        const auto found = m_States.find(state);
        if (found == m_States.end())
            return;
        const GfxStencilState& s = found->second;
        std::string line = "stencil ";
        if (!s.stencilEnable)
            line += "off";
        else
            line += Hex(s.readMask) + " " + Hex(s.writeMask) + " " + CompareName(s.stencilFuncFront) + " " +
                    StencilOpName(s.stencilPassOpFront) + " " + StencilOpName(s.stencilFailOpFront) + " " +
                    StencilOpName(s.stencilZFailOpFront);
        m_Trace.push_back(line + " ref " + Hex(uint32_t(stencilRef)));
    }
    void ImmediateEnd() override
    {
        m_Trace.push_back(describeQuad != nullptr ? "quad" + describeQuad() : std::string("quad"));
        RecordingGfxDevice::ImmediateEnd();
    }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override
    {
        const DeviceBlendState* object = RecordingGfxDevice::CreateBlendState(state);
        m_Blends[object] = state;
        return object;
    }
    void SetBlendState(const DeviceBlendState* state, float alphaRef) override
    {
        RecordingGfxDevice::SetBlendState(state, alphaRef);
        const auto found = m_Blends.find(state);
        blend = found != m_Blends.end() ? found->second : GfxBlendState();
    }
    // With traceClears, each clear as "clear <flags> <r> <g> <b> <a>" followed by what
    // describeClear adds.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override
    {
        RecordingGfxDevice::Clear(clearFlags, color, depth, stencil);
        if (!traceClears)
            return;
        std::ostringstream line;
        line << "clear " << clearFlags << " " << color.r << " " << color.g << " " << color.b << " " << color.a;
        m_Trace.push_back(line.str() + (describeClear != nullptr ? describeClear() : std::string()));
    }
    // Counts the immediate-mode vertices that the device's matrices put outside the clip volume
    // (|x|, |y| or |z| beyond w): a rasteriser drops them.
    void ImmediateVertex(float x, float y, float z) override
    {
        Matrix4x4f viewWorld, clip;
        MultiplyMatrices4x4(GetViewMatrix(), GetWorldMatrix(), viewWorld);
        MultiplyMatrices4x4(GetProjectionMatrix(), viewWorld, clip);
        const Vector4f p = clip.MultiplyVector4(Vector4f(x, y, z, 1.0f));
        const float w = std::fabs(p.w) * 1.0001f + 1e-6f;
        if (std::fabs(p.x) > w || std::fabs(p.y) > w || std::fabs(p.z) > w)
            ++verticesOutsideClip;
        RecordingGfxDevice::ImmediateVertex(x, y, z);
    }

    // What a quad's line adds about the device (nothing when null).
    std::string (*describeQuad)() = nullptr;
    std::string (*describeClear)() = nullptr;
    bool traceClears = false;
    int verticesOutsideClip = 0;
    GfxBlendState blend; // the blend state last set

private:
    DeferredTrace& m_Trace;
    std::unordered_map<const DeviceStencilState*, GfxStencilState> m_States;
    std::unordered_map<const DeviceBlendState*, GfxBlendState> m_Blends;
};

// A renderer at a fixed place on a layer that writes "draw <name>" into the trace.
class TracedRenderer : public RenderingTests::PlacedRenderer
{
public:
    TracedRenderer(const char* name, const Vector3f& centre, int layer, Kavri::Material* material, DeferredTrace& trace)
        : PlacedRenderer(centre, Vector3f(0.5f, 0.5f, 0.5f), {material}), m_Name(name), m_Trace(trace)
    {
        this->layer = layer;
    }
    // A draw into a shadow map says so; with nameTargets, a draw into any render texture names it.
    void Render(int, const ChannelAssigns&) override
    {
        const RenderTexture* target = GetGfxDevice().GetActiveRenderTexture();
        const bool intoShadowMap = target != nullptr && std::string(target->GetName()) == "Shadowmap";
        const bool named = target != nullptr && (intoShadowMap || nameTargets);
        m_Trace.push_back("draw " + m_Name + (named ? std::string(" into ") + target->GetName() : std::string()));
    }

    bool nameTargets = false;

private:
    std::string m_Name;
    DeferredTrace& m_Trace;
};

// Object shaders: one sub-shader with the passes of both deferred paths, and a forward-only one.
const char* const kDeferredObjectShader = "Shader \"Test/DeferredObject\" { SubShader { "
                                          "Pass { Tags { \"LightMode\" = \"PrepassBase\" } Color (0, 0, 1, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"PrepassFinal\" } Color (1, 1, 1, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"Deferred\" } Color (1, 0, 0, 1) } } }";
const char* const kForwardObjectShader = "Shader \"Test/ForwardObject\" { SubShader { Pass { Tags { \"LightMode\" = "
                                         "\"ForwardBase\" } Color (0, 1, 0, 1) } } }";
// Light shaders: two passes (the light, then the copy or the HDR light), and one that is too short.
const char* const kLightShader =
    "Shader \"Hidden/Test/DeferredLight\" { SubShader { Pass { ZWrite Off Color (1, 1, 1, 1) } "
    "Pass { ZWrite Off Color (1, 1, 1, 1) } } }";
const char* const kShortLightShader =
    "Shader \"Hidden/Test/ShortLight\" { SubShader { Pass { ZWrite Off Color (1, 1, 1, 1) } } }";

// One light of the cull: the lamp with its settings and what culling says of it.
struct LampSpec
{
    const char* name;
    int type;
    uint32_t cullingMask;
    bool mixed; // actually lightmapped, mixed mode
    bool crossesNear;
    bool crossesFar;
    bool onScreen;
    int shadows = 0; // the light's shadow type; a shadowed light casts shadows into the view
};

class DeferredPaths : public RenderingTests::RenderingFixture
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.maxRenderTextureSize = 4096;
        caps.npotRT = 2;
        caps.supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[kRTFormatHalf4] = true;
        caps.supportsRenderTextureFormat[kRTFormatPacked1010102] = false;
        caps.hasAdvancedRendering = true;
        caps.hasAdvancedRenderingMRT = true;
        caps.hasMixedBitDepthMRTs = true;
        caps.hasNativeDepthTexture = false;
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        if (GetTempRenderTexturePool() == nullptr)
        {
            CreateTempRenderTexturePool();
            m_MadePool = true;
        }
        settings = static_cast<GraphicsSettings*>(Object::Produce(ClassID(GraphicsSettings)));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
        camera = &MakeCamera();
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetFar(50.0f);
        for (int event = 0; event < kCameraEventCount; ++event)
            camera->AddEventCallback(event, &TraceEvent, &trace);
    }
    void TearDown() override
    {
        lamps.clear();
        RenderingFixture::TearDown();
        ReleaseDeferredLightMaterials();
        SetManagerPtrInContext(ManagerContext::kGraphicsSettings, nullptr);
        DestroySingleObject(settings);
        if (m_MadePool)
            DeleteTempRenderTexturePool();
        SetGfxDevice(m_Previous);
        GetGraphicsCaps() = m_SavedCaps;
    }

    static void TraceEvent(Camera&, int event, void* userData)
    {
        static_cast<DeferredTrace*>(userData)->push_back("event " + std::to_string(event));
    }

    Shader* MakeShader(const char* name, const char* text) { return materials.Make(name, text)->GetShader(); }
    Kavri::Material* MakeMaterial(const char* name, const char* text) { return materials.Make(name, text); }

    // The lamps of the specs as the cull's active lights: the directional ones first (the first
    // of them the main light), then the point lights.
    void AddLamps(CullResults& results, const std::vector<LampSpec>& specs)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (const LampSpec& spec : specs)
            {
                const bool directional = spec.type == kLightDirectional;
                if (directional != (pass == 0))
                    continue;
                lamps.push_back(std::make_unique<LightingTests::ScopedLamp>());
                Light& light = lamps.back()->light();
                light.SetType(spec.type);
                light.SetCullingMask(spec.cullingMask);
                light.SetRange(10.0f);
                light.SetShadows(spec.shadows);
                if (spec.mixed)
                {
                    light.SetActuallyLightmapped(true);
                    light.SetLightmappingMode(kLightmappingMixed);
                }
                ActiveLight& active = results.activeLights.lights.emplace_back();
                active.light = &light;
                active.type = spec.type;
                active.cullingMask = spec.cullingMask;
                active.bakeState = spec.mixed ? kLightBakeMixed : kLightBakeRealtime;
                active.crossesNear = spec.crossesNear;
                active.crossesFar = spec.crossesFar;
                active.onScreen = spec.onScreen;
                active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
                active.range = 10.0f;
                active.castsShadows = spec.shadows != 0;
                active.shadowRelevant = true;
                results.activeLights.counts[directional ? kDirectionalLightGroup : kPointLightGroup] += 1;
            }
        results.activeLights.hasMainLight = results.activeLights.counts[kDirectionalLightGroup] > 0;
    }

    // withShadowView: the cull also made its shadow view, and the renderers are its scene's
    // (what shadow casters are culled from).
    // replacement: the cull's replacement shader, chosen by "RenderType".
    void Render(std::vector<TracedRenderer*> renderers, const std::vector<LampSpec>& specs, bool withShadowView = false,
                Shader* replacement = nullptr)
    {
        CullResults results;
        if (replacement != nullptr)
        {
            results.replacementShaderID = replacement->GetInstanceID();
            results.replacementTag = GetShaderTagID("RenderType");
        }
        std::vector<SceneNode> nodes;
        std::vector<AABB> bounds;
        for (TracedRenderer* renderer : renderers)
        {
            VisibleNode node;
            node.transform = renderer->GetTransformInfoDoNotUpdate();
            node.renderer = renderer;
            results.visibleNodes.push_back(node);
            nodes.emplace_back().renderer = renderer;
            bounds.push_back(node.transform.worldAABB);
        }
        AddLamps(results, specs);
        ShadowCullData view;
        if (withShadowView)
        {
            results.sceneCullingParameters.renderers[kDynamicSceneRenderers] =
                RendererCullData{bounds.data(), nodes.data(), int32_t(nodes.size())};
            PrepareShadowCullData(*camera, view);
            view.sceneCulling = &results.sceneCullingParameters;
            results.shadowCullData = &view;
        }
        results.isValid = true;
        trace.clear();
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        results.shadowCullData = nullptr; // the view is not the results' to free
    }

    DeferredTrace trace;
    StencilTraceDevice device{trace};
    RenderingTests::TestMaterials materials;
    GraphicsSettings* settings = nullptr;
    Camera* camera = nullptr;
    std::vector<std::unique_ptr<LightingTests::ScopedLamp>> lamps;

private:
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_MadePool = false;
};

// The scene of the trace tests: three objects (near on layer 0, middle on layer 3, far beyond
// the shadow distance) and three lights: the main directional light, a point light that does
// not light layer 3, and a mixed point light whose volume holds the camera.
const std::vector<LampSpec> kTraceLamps = {
    {"sun", kLightDirectional, 0xFFFFFFFFu, false, false, false, true},
    {"lamp", kLightPoint, ~(1u << 3), false, false, false, true},
    {"mixed lamp", kLightPoint, 0xFFFFFFFFu, true, true, false, true},
};

// The stencil lines of the three objects: drawn (0x80), not baked (0x40), layer 3's bit (0x08),
// beyond the shadow distance (0x20); the base state writes every bit but the light volume's.
const DeferredTrace kObjectsWithStencil = {"stencil ff ef Always Replace Keep Keep ref c0", "draw near",
                                           "stencil ff ef Always Replace Keep Keep ref c8", "draw middle",
                                           "stencil ff ef Always Replace Keep Keep ref e0", "draw far"};

// Each light's stencil: the plain lamp marks its volume (reference its excluded layer bit with
// 0xC0) and lights where bit 4 was set, clearing it; the mixed lamp inside the camera skips the
// volume and lights objects with bit 6 set; the sun lights every drawn pixel, last.
const DeferredTrace kLightsWithStencil = {
    "stencil ff 10 NotEqual Keep Keep Invert ref c8",
    "stencil 98 10 Equal Zero Zero Zero ref 90",
    "stencil c0 ff Equal Keep Keep Keep ref c0",
    "stencil 80 ff Equal Keep Keep Keep ref 80",
    "quad",
    "stencil off ref 0",
};

DeferredTrace Concat(std::initializer_list<DeferredTrace> parts)
{
    DeferredTrace all;
    for (const DeferredTrace& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void UseLightShader(GraphicsSettings& settings, Shader* shader)
{
    settings.GetDeferred().m_Shader = shader;
    settings.GetLegacyDeferred().m_Shader = shader;
}

TEST_F(DeferredPaths, EachPathTracesItsStagesWithTheStencilOfEachObjectAndLight)
{
    UseLightShader(*settings, MakeShader("light", kLightShader));
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    Kavri::Material* grass = MakeMaterial("grass", kForwardObjectShader);
    struct Case
    {
        const char* name;
        int path;
        bool hdr;
        DeferredTrace expected;
        bool es2 = false; // on an OpenGL ES 2.0 device
    };
    const DeferredTrace prePassFinal = {"event 8",     "stencil off ref 0", "draw near",
                                        "draw middle", "draw far",          "event 9"};
    // The object without a deferred sub-shader, drawn forward after the path (its pass sets
    // its own stencil state again).
    const DeferredTrace forwardAfter = {"event 10", "stencil off ref 0", "draw lawn", "event 11"};
    const Case cases[] = {
        {"light pre-pass", 2, false,
         Concat({{"event 4"},
                 kObjectsWithStencil,
                 {"event 5", "event 6"},
                 kLightsWithStencil,
                 {"event 7"},
                 prePassFinal,
                 forwardAfter})},
        // OpenGL ES 2.0 copies no depth buffer into a texture: the base passes are drawn once more
        // (in order, unbatched, without stencil) into a depth texture of their own for the lights.
        {"light pre-pass on ES 2.0", 2, false,
         Concat({{"event 4"},
                 kObjectsWithStencil,
                 {"event 5", "draw near", "draw middle", "draw far", "event 6"},
                 kLightsWithStencil,
                 {"event 7"},
                 prePassFinal,
                 forwardAfter}),
         true},
        {"G-buffer, LDR: the light accumulation is copied with the second pass", 3, false,
         Concat({{"event 4"},
                 kObjectsWithStencil,
                 {"event 5", "event 6"},
                 kLightsWithStencil,
                 {"event 7", "event 8", "stencil off ref 0", "quad", "event 9"},
                 forwardAfter})},
        {"G-buffer, HDR: the lights go to the camera target, no copy", 3, true,
         Concat({{"event 4"},
                 kObjectsWithStencil,
                 {"event 5", "event 6"},
                 kLightsWithStencil,
                 {"event 7", "event 8", "event 9"},
                 forwardAfter})},
    };
    const GfxDeviceRenderer renderer = device.GetRenderer();
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.path);
        camera->SetHDR(c.hdr);
        device.SetRenderer(c.es2 ? kGfxRendererOpenGLES20 : renderer);
        TracedRenderer farObject("far", Vector3f(0, 0, 60), 0, stone, trace);
        TracedRenderer nearObject("near", Vector3f(0, 0, 3), 0, stone, trace);
        TracedRenderer middle("middle", Vector3f(0, 0, 6), 3, stone, trace);
        TracedRenderer lawn("lawn", Vector3f(0, 0, 4), 0, grass, trace);
        Render({&farObject, &lawn, &middle, &nearObject}, kTraceLamps);
        // Up to the skybox's events: the transparent list is empty.
        DeferredTrace opaque = OpaqueStages(trace);
        EXPECT_EQ(c.expected, opaque) << c.name;
        EXPECT_EQ(c.hdr, camera->GetUsingHDR()) << c.name;
        lamps.clear();
    }
    device.SetRenderer(renderer);
}

// The trace's camera events after the forward objects (11 and 17) and the draws into the textures
// the camera reads its depth from.
DeferredTrace DepthTextureDraws(const DeferredTrace& trace)
{
    DeferredTrace lines;
    for (const std::string& line : trace)
    {
        const auto endsWith = [&line](const std::string& end) {
            return line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
        };
        if (line == "event 11" || line == "event 17" || endsWith(" into Camera DepthNormals") ||
            endsWith(" into Deferred Depth"))
            lines.push_back(line);
    }
    return lines;
}

TEST_F(DeferredPaths, ObjectsDrawnAfterThePathJoinItsDepthTexturesOnceDrawn)
{
    UseLightShader(*settings, MakeShader("light", kLightShader));
    MakeShader("combine",
               "Shader \"Hidden/Internal-CombineDepthNormals\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
    MakeShader("depth normals",
               "Shader \"Hidden/Camera-DepthNormalTexture\" { "
               "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (0, 0, 1, 1) } } "
               "SubShader { Tags { \"RenderType\" = \"TransparentCutout\" } Pass { Color (1, 1, 0, 1) } } }");
    // The replacement of the depth case puts every object with an opaque "RenderType" among the
    // transparent ones, while the materials' own queues stay.
    Shader* replacement =
        MakeShader("replacement",
                   "Shader \"Test/TransparentReplacement\" { SubShader { Tags { \"RenderType\" = \"Opaque\" "
                   "\"Queue\" = \"Transparent\" } Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1, 1, 1, 1) } "
                   "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }");
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    Kavri::Material* grass = MakeMaterial(
        "grass", "Shader \"Test/Grass\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Tags { \"LightMode\" "
                 "= \"ForwardBase\" } Color (0, 1, 0, 1) } } }");
    Kavri::Material* leaves = MakeMaterial(
        "leaves", "Shader \"Test/Leaves\" { SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = "
                  "\"TransparentCutout\" } Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (0, 1, 0, 1) } } }");
    Kavri::Material* smoke = MakeMaterial(
        "smoke", "Shader \"Test/Smoke\" { SubShader { Tags { \"Queue\" = \"Transparent\" \"RenderType\" = \"Opaque\" } "
                 "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (0, 1, 0, 1) } } }");
    GraphicsCaps& caps = GetGraphicsCaps();
    const GfxDeviceRenderer renderer = device.GetRenderer();
    struct Case
    {
        const char* name;
        int path;
        uint32_t depthTextureMode;
        bool nativeDepth; // on OpenGL, which copies the depth buffer into "Deferred Depth"
        bool replace;
        DeferredTrace expected;
    };
    const Case cases[] = {
        // The lawn comes back from the path; both transparent objects find a sub-shader of their
        // "RenderType" in the depth-normals shader and join after they are drawn (by sub-shader:
        // the smoke's "Opaque" one first).
        {"light pre-pass, depth-normals",
         2,
         kDepthTextureModeDepthNormals,
         false,
         false,
         {"event 11", "draw lawn into Camera DepthNormals", "event 17", "draw smoke into Camera DepthNormals",
          "draw leaves into Camera DepthNormals"}},
        {"G-buffer, depth-normals",
         3,
         kDepthTextureModeDepthNormals,
         false,
         false,
         {"event 11", "draw lawn into Camera DepthNormals", "event 17", "draw smoke into Camera DepthNormals",
          "draw leaves into Camera DepthNormals"}},
        // Only the lawn's material has an opaque queue: the smoke's transparent one keeps it out of
        // the depth texture even drawn by the replacement.
        {"G-buffer, depth texture, replacement",
         3,
         kDepthTextureModeDepth,
         true,
         true,
         {"event 17", "draw lawn into Deferred Depth"}},
        // A forward camera has no depth source for them: its depth textures come before the loop.
        {"forward, depth-normals", 1, kDepthTextureModeDepthNormals, false, false, {"event 11", "event 17"}},
    };
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.path);
        camera->SetDepthTextureMode(c.depthTextureMode);
        caps.hasNativeDepthTexture = c.nativeDepth;
        device.SetRenderer(c.nativeDepth ? kGfxRendererOpenGL : renderer);
        TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, stone, trace);
        TracedRenderer lawn("lawn", Vector3f(0, 0, 4), 0, grass, trace);
        TracedRenderer foliage("leaves", Vector3f(0, 0, 5), 0, leaves, trace);
        TracedRenderer fume("smoke", Vector3f(0, 0, 6), 0, smoke, trace);
        for (TracedRenderer* object : {&rock, &lawn, &foliage, &fume})
            object->nameTargets = true;
        Render({&rock, &lawn, &foliage, &fume}, kTraceLamps, false, c.replace ? replacement : nullptr);
        EXPECT_EQ(c.expected, DepthTextureDraws(trace)) << c.name;
        lamps.clear();
    }
    device.SetRenderer(renderer);
    camera->SetDepthTextureMode(0);
}

// The loop gives back the wireframe mode it was entered with, whatever its passes or a camera
// event in the middle of it set.
TEST_F(DeferredPaths, TheLoopRestoresTheWireframeModeItWasEnteredWith)
{
    UseLightShader(*settings, MakeShader("light", kLightShader));
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    static bool s_SetInEvent = false;
    camera->AddEventCallback(
        kCameraEventAfterImageEffectsOpaque, [](Camera&, int, void*) { GetGfxDevice().SetWireframe(s_SetInEvent); },
        nullptr);
    for (const int path : {1, 3})
        for (const bool before : {false, true})
        {
            camera->SetRenderingPath(path);
            s_SetInEvent = !before;
            device.SetWireframe(before);
            TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, stone, trace);
            Render({&rock}, kTraceLamps);
            EXPECT_EQ(before, device.GetWireframe()) << "path " << path << ", wireframe " << before;
            lamps.clear();
        }
    device.SetWireframe(false);
}

TEST_F(DeferredPaths, OnlyObjectsTheDeferredPathCannotLightGetForwardLightLists)
{
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    Kavri::Material* glass = MakeMaterial("glass", kDeferredObjectShader);
    glass->SetCustomRenderQueue(3000);
    Kavri::Material* grass = MakeMaterial("grass", kForwardObjectShader);
    struct Case
    {
        const char* what;
        int path;
        Kavri::Material* material;
        size_t lights; // the node's forward light list
    };
    const Case cases[] = {
        {"forward: every object", 1, stone, 1},
        {"light pre-pass: a deferred-capable opaque object", 2, stone, 0},
        {"G-buffer: a deferred-capable opaque object", 3, stone, 0},
        {"G-buffer: a transparent one", 3, glass, 1},
        {"light pre-pass: a forward-only shader", 2, grass, 1},
        {"G-buffer: a forward-only shader", 3, grass, 1},
    };
    for (const Case& c : cases)
    {
        TracedRenderer object("object", Vector3f(0, 0, 5), 0, c.material, trace);
        CullResults results;
        VisibleNode& node = results.visibleNodes.emplace_back();
        node.transform = object.GetTransformInfoDoNotUpdate();
        node.renderer = &object;
        ActiveLight& sun = results.activeLights.lights.emplace_back();
        sun.type = kLightDirectional;
        sun.cullingMask = 0xFFFFFFFFu;
        results.activeLights.counts[kDirectionalLightGroup] = 1;
        SchedulePerObjectLights(c.path, results);
        results.SyncJobs();
        ASSERT_EQ(2u, results.perObjectLightOffsets.size()) << c.what;
        EXPECT_EQ(c.lights, size_t(results.perObjectLightOffsets[1] - results.perObjectLightOffsets[0])) << c.what;
    }
}

TEST_F(DeferredPaths, ScreenQuadsLieInsideTheClipVolume)
{
    // The light quads (directional lights, lights that cross both planes) and the G-buffer
    // path's copy into the camera target are drawn in immediate mode under the full-screen
    // projection; a quad outside its depth range draws nothing (the LDR G-buffer frame stayed
    // the clear colour).
    UseLightShader(*settings, MakeShader("light", kLightShader));
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    const std::vector<LampSpec> lights = {
        {"sun", kLightDirectional, 0xFFFFFFFFu, false, false, false, true},
        {"surrounding lamp", kLightPoint, 0xFFFFFFFFu, false, true, true, true},
    };
    struct Case
    {
        const char* name;
        int path;
        bool hdr;
        size_t quads; // the two lights', and the copy's in LDR
    };
    const Case cases[] = {
        {"light pre-pass", 2, false, 2},
        {"G-buffer, LDR", 3, false, 3},
        {"G-buffer, HDR", 3, true, 2},
    };
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.path);
        camera->SetHDR(c.hdr);
        TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, stone, trace);
        device.verticesOutsideClip = 0;
        Render({&rock}, lights);
        const DeferredTrace opaque = OpaqueStages(trace);
        EXPECT_EQ(c.quads, size_t(std::count(opaque.begin(), opaque.end(), "quad"))) << c.name;
        EXPECT_EQ(0, device.verticesOutsideClip) << c.name;
        lamps.clear();
    }
}

// A light shader whose light pass blends with the factors the G-buffer loop sets.
const char* const kBlendingLightShader =
    "Shader \"Hidden/Test/BlendingLight\" { Properties { _SrcBlend (\"\", Float) = 1 _DstBlend (\"\", Float) = 1 } "
    "SubShader { Pass { ZWrite Off Blend [_SrcBlend] [_DstBlend] Color (1, 1, 1, 1) } "
    "Pass { ZWrite Off Color (1, 1, 1, 1) } } }";

// The camera of the target-naming helpers below.
Camera* s_NamedTargetsCamera = nullptr;

// "camera target" for the camera's target, "G<i>" for G-buffer target i, else the texture's name.
std::string NameOfTarget(const RenderTexture* texture)
{
    if (texture == nullptr)
        return "screen";
    if (texture == s_NamedTargetsCamera->GetCurrentTargetTexture())
        return "camera target";
    for (int i = 0; i < 4; ++i)
        if (texture == GetCameraRenderLoop(*s_NamedTargetsCamera).GetTempTexture(kBuiltinRTGBuffer0 + i))
            return "G" + std::to_string(i);
    return texture->GetName();
}

std::string NameOfSurface(const RenderSurfaceHandle& surface)
{
    const RenderTexture* camera = s_NamedTargetsCamera->GetCurrentTargetTexture();
    if (camera != nullptr && surface.object == camera->GetColorSurfaceHandle().object)
        return "camera target";
    for (int i = 0; i < 4; ++i)
        if (const RenderTexture* target =
                GetCameraRenderLoop(*s_NamedTargetsCamera).GetTempTexture(kBuiltinRTGBuffer0 + i))
            if (surface.object == target->GetColorSurfaceHandle().object)
                return "G" + std::to_string(i) + " format " + std::to_string(target->GetColorFormat());
    return surface.IsValid() ? "other" : "none";
}

std::string ActiveTargetLine() { return " " + NameOfTarget(GetGfxDevice().GetActiveRenderTexture()); }

std::string ActiveTargetAndBlendLine()
{
    static const char* const kFactors[] = {"Zero", "One", "DstColor"};
    const GfxBlendState& blend = static_cast<StencilTraceDevice&>(GetGfxDevice()).blend;
    const auto factor = [](uint8_t f) { return f < std::size(kFactors) ? kFactors[f] : "other"; };
    return ActiveTargetLine() + " " + factor(blend.srcBlend) + " " + factor(blend.dstBlend);
}

// At the G-buffer pass's start: the surfaces it draws into.
void TraceGBufferSurfaces(Camera&, int, void* userData)
{
    std::string line = "targets";
    for (int i = 0; i < 4; ++i)
        line += ", " + NameOfSurface(GetGfxDevice().GetActiveRenderColorSurface(i));
    static_cast<DeferredTrace*>(userData)->push_back(line);
}

TEST_F(DeferredPaths, GBufferTargetsClearsAndLightBlendsFollowTheCamerasHDR)
{
    // In HDR the camera target, first cleared to the background colour, is the fourth target
    // and takes each light with One One, and nothing is copied; in LDR the fourth target is a
    // G-buffer target of its own that takes each light multiplied in (DstColor Zero) and is
    // copied into the camera target after its colour clear. The normals and the light
    // accumulation are 10-10-10-2 where the device renders to it.
    UseLightShader(*settings, MakeShader("light", kBlendingLightShader));
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    camera->SetRenderingPath(3);
    camera->SetBackgroundColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    camera->AddEventCallback(kCameraEventBeforeGBuffer, &TraceGBufferSurfaces, &trace);
    s_NamedTargetsCamera = camera;
    device.describeQuad = &ActiveTargetAndBlendLine;
    device.describeClear = &ActiveTargetLine;
    device.traceClears = true;
    struct Case
    {
        const char* name;
        bool hdr;
        bool wideTargets;
        DeferredTrace expected;
    };
    const std::string background = "clear 1 0.25 0.5 0.75 1 camera target";
    const std::string gbufferClear = "clear 7 0 0 0 0 G0";
    const Case cases[] = {
        {"LDR",
         false,
         true,
         {gbufferClear, "targets, G0 format 0, G1 format 0, G2 format 8, G3 format 8", "quad G3 DstColor Zero",
          "quad G3 DstColor Zero", background, "quad camera target One Zero"}},
        {"LDR without 10-10-10-2 targets",
         false,
         false,
         {gbufferClear, "targets, G0 format 0, G1 format 0, G2 format 0, G3 format 0", "quad G3 DstColor Zero",
          "quad G3 DstColor Zero", background, "quad camera target One Zero"}},
        {"HDR",
         true,
         true,
         {background, gbufferClear, "targets, G0 format 0, G1 format 0, G2 format 8, camera target",
          "quad camera target One One", "quad camera target One One"}},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatPacked1010102] = c.wideTargets;
        camera->SetHDR(c.hdr);
        TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, stone, trace);
        // Two quads: the main light and a point light around the camera.
        Render({&rock}, {{"sun", kLightDirectional, 0xFFFFFFFFu, false, false, false, true},
                         {"surrounding lamp", kLightPoint, 0xFFFFFFFFu, false, true, true, true}});
        // The camera's depth texture (this device has no native one) clears its own target.
        DeferredTrace seen;
        for (const std::string& line : OpaqueStages(trace))
            if ((line.rfind("clear", 0) == 0 && line.find("Camera DepthTexture") == std::string::npos) ||
                line.rfind("targets", 0) == 0 || line.rfind("quad", 0) == 0)
                seen.push_back(line);
        EXPECT_EQ(c.expected, seen) << c.name;
        EXPECT_EQ(c.hdr, camera->GetUsingHDR()) << c.name;
        lamps.clear();
    }
    s_NamedTargetsCamera = nullptr;
}

TEST_F(DeferredPaths, PathsFallBackToForwardWhereTheyCannotRun)
{
    struct Case
    {
        const char* name;
        int requested;
        bool prePassCaps, gbufferCaps, renderTextures, orthographic, oblique;
        int expected;
    };
    const Case cases[] = {
        {"pre-pass runs", 2, true, true, true, false, false, 2},
        {"G-buffer runs", 3, true, true, true, false, false, 3},
        {"no pre-pass support", 2, false, true, true, false, false, 1},
        {"no G-buffer support", 3, true, false, true, false, false, 1},
        {"no render textures", 3, true, true, false, false, false, 1},
        {"orthographic", 2, true, true, true, true, false, 1},
        {"oblique projection", 3, true, true, true, false, true, 1},
        {"vertex-lit stays", 0, false, false, false, true, false, 0},
        {"forward stays", 1, false, false, false, false, false, 1},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasAdvancedRendering = c.prePassCaps;
        caps.hasAdvancedRenderingMRT = c.gbufferCaps;
        caps.hasRenderToTexture = c.renderTextures;
        camera->SetRenderingPath(c.requested);
        camera->SetOrthographic(c.orthographic);
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            projection.Get(2, 0) = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        EXPECT_EQ(c.expected, camera->CalculateRenderingPath()) << c.name;
    }

    // A fallen-back camera draws its deferred objects with the forward loop.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = true;
    caps.hasAdvancedRenderingMRT = false;
    camera->SetOrthographic(false);
    camera->ResetProjectionMatrix();
    camera->SetRenderingPath(3);
    UseLightShader(*settings, MakeShader("light", kLightShader));
    TracedRenderer lawn("lawn", Vector3f(0, 0, 4), 0, MakeMaterial("grass", kForwardObjectShader), trace);
    Render({&lawn}, {});
    EXPECT_EQ((DeferredTrace{"event 10", "stencil off ref 0", "draw lawn", "event 11"}),
              DeferredTrace(trace.begin(), trace.begin() + 4));
}

TEST_F(DeferredPaths, MissingOrShortLightShadersLeaveTheLightStageOut)
{
    Kavri::Material* stone = MakeMaterial("stone", kDeferredObjectShader);
    Shader* shortShader = MakeShader("short", kShortLightShader);
    struct Case
    {
        const char* name;
        int path;
        Shader* lightShader;
        bool errorLogged;
        DeferredTrace expected; // up to event 10
    };
    const Case cases[] = {
        // The G-buffer path renders nothing at all without its light material.
        {"G-buffer without shader", 3, nullptr, false, {}},
        {"G-buffer with a one-pass shader", 3, shortShader, true, {}},
        // The pre-pass path draws its base and final passes; the final pass reads the white
        // texture in place of the light buffer.
        {"pre-pass without shader",
         2,
         nullptr,
         false,
         {"event 4", "stencil ff ef Always Replace Keep Keep ref c0", "draw rock", "event 5", "event 8",
          "stencil off ref 0", "draw rock", "event 9"}},
    };
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.path);
        UseLightShader(*settings, c.lightShader);
        TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, stone, trace);
        LightingTests::LogCapture log;
        Render({&rock}, {kTraceLamps[0]});
        DeferredTrace opaque = OpaqueStages(trace);
        EXPECT_EQ(c.expected, opaque) << c.name;
        EXPECT_EQ(c.errorLogged, log.Text().find("This custom render path shader needs to have at least 2 passes.") !=
                                     std::string::npos)
            << c.name;
        lamps.clear();
    }
}

TEST_F(DeferredPaths, PrePassWithoutLightsOnScreenMakesAFakeLightBuffer)
{
    UseLightShader(*settings, MakeShader("light", kLightShader));
    camera->SetRenderingPath(2);
    struct Probe
    {
        static void AfterLighting(Camera& c, int, void* out)
        {
            const RenderTexture* buffer = GetCameraRenderLoop(c).GetTempTexture(kBuiltinRTLightBuffer);
            *static_cast<std::string*>(out) = buffer != nullptr ? std::string(buffer->GetName()) + " " +
                                                                      std::to_string(buffer->GetWidth()) + "x" +
                                                                      std::to_string(buffer->GetHeight())
                                                                : "none";
        }
    };
    std::string seen;
    camera->AddEventCallback(kCameraEventAfterLighting, &Probe::AfterLighting, &seen);
    TracedRenderer rock("rock", Vector3f(0, 0, 3), 0, MakeMaterial("stone", kDeferredObjectShader), trace);
    // The only point light is off screen and there is no main light.
    Render({&rock}, {{"lamp", kLightPoint, 0xFFFFFFFFu, false, false, false, false}});
    EXPECT_EQ("Fake Light Buffer 16x16", seen);
    EXPECT_EQ(nullptr, GetCameraRenderLoop(*camera).GetTempTexture(kBuiltinRTLightBuffer))
        << "the camera's clean-up gives the textures back";
}

// An object shader of both deferred paths that also casts shadows.
const char* const kShadowedObjectShader = "Shader \"Test/DeferredShadowed\" { SubShader { "
                                          "Pass { Tags { \"LightMode\" = \"PrepassBase\" } Color (0, 0, 1, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"PrepassFinal\" } Color (1, 1, 1, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"Deferred\" } Color (1, 0, 0, 1) } "
                                          "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 0, 0, 1) } } }";

// " <active target> <shadow keywords>" of a light's quad.
std::string LightQuadLine()
{
    const RenderTexture* target = GetGfxDevice().GetActiveRenderTexture();
    std::string line = " " + (target != nullptr ? std::string(target->GetName()) : std::string("screen"));
    const Tintral::ShaderPassContext& context = GetDefaultPassContext();
    for (int index = 5; index <= 12; ++index)
        if (context.keywords.IsEnabled(index))
            line += " " + std::string(GetShaderKeywordName(index).c_str());
    return line;
}

// The deferred paths with shadows: a quality level with the given shadows setting, shadow maps
// of depth format (no native maps, no screen-space collection) and 1 GB of video memory; each
// light's quad names its target and shadow keywords.
class DeferredShadows : public DeferredPaths
{
protected:
    void SetUp() override
    {
        DeferredPaths::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 1024;
        caps.hasRenderToCubemap = true;
        caps.hasNativeShadowMap = false;
        caps.hasScreenSpaceShadows = false;
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        quality->Reset();
        m_PreviousQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        device.describeQuad = &LightQuadLine;
        for (int event : {kCameraEventBeforeLighting, kCameraEventAfterLighting})
            camera->AddEventCallback(event, &KeepMatrices, &matrices);
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_PreviousQuality);
        DestroySingleObject(quality);
        DeferredPaths::TearDown();
    }

    void SetQualityShadows(int shadows)
    {
        QualitySetting level = quality->GetCurrent();
        level.shadows = shadows;
        level.shadowDistance = 40.0f;
        quality->SetQualitySettings({level}, 0);
    }

    // The device's view and projection matrices at the light stage's events.
    static void KeepMatrices(Camera&, int, void* userData)
    {
        auto& kept = *static_cast<std::vector<Matrix4x4f>*>(userData);
        kept.push_back(GetGfxDevice().GetViewMatrix());
        kept.push_back(GetGfxDevice().GetProjectionMatrix());
    }

    // The lines of the light stage (between events 6 and 7) that draw.
    DeferredTrace LightStageDraws() const
    {
        DeferredTrace draws;
        bool inStage = false;
        for (const std::string& line : trace)
        {
            if (line == "event 6" || line == "event 7")
                inStage = line == "event 6";
            else if (inStage && (line.rfind("draw", 0) == 0 || line.rfind("quad", 0) == 0))
                draws.push_back(line);
        }
        return draws;
    }

    QualitySettings* quality = nullptr;
    std::vector<Matrix4x4f> matrices;

private:
    Object* m_PreviousQuality = nullptr;
};

TEST_F(DeferredShadows, EachLightHasItsMapDrawnBeforeItsVolumeAndItsOwnKeywords)
{
    UseLightShader(*settings, MakeShader("light", kLightShader));
    Kavri::Material* stone = MakeMaterial("stone", kShadowedObjectShader);
    // Every lamp a quad: the main directional light with hard shadows, drawn last; a shadowed
    // directional light of layer 5 only, which finds no caster (the rock is on layer 0), so its
    // map fails; a point light without shadows that holds the camera.
    const std::vector<LampSpec> lamps = {
        {"sun", kLightDirectional, 0xFFFFFFFFu, false, false, false, true, 1},
        {"dim", kLightDirectional, 1u << 5, false, false, false, true, 1},
        {"lamp", kLightPoint, 0xFFFFFFFFu, false, true, true, true, 0},
    };
    const std::string off = " SHADOWS_OFF";
    const std::string hard = " SHADOWS_DEPTH SHADOWS_SPLIT_SPHERES";
    struct Case
    {
        const char* name;
        int path;
        int qualityShadows;
        DeferredTrace expected;
    };
    const Case cases[] = {
        {"light pre-pass",
         2,
         2,
         {"quad Light Buffer" + off, "quad Light Buffer" + off, "draw rock into Shadowmap",
          "quad Light Buffer" + hard}},
        {"G-buffer",
         3,
         2,
         {"quad Deferred GBuffer" + off, "quad Deferred GBuffer" + off, "draw rock into Shadowmap",
          "quad Deferred GBuffer" + hard}},
        {"quality level without shadows",
         3,
         0,
         {"quad Deferred GBuffer" + off, "quad Deferred GBuffer" + off, "quad Deferred GBuffer" + off}},
    };
    for (const Case& c : cases)
    {
        camera->SetRenderingPath(c.path);
        SetQualityShadows(c.qualityShadows);
        TracedRenderer rock("rock", Vector3f(0, 0, 5), 0, stone, trace);
        matrices.clear();
        Render({&rock}, lamps, true);
        EXPECT_EQ(c.expected, LightStageDraws()) << c.name;
        // The map's matrices are gone again when the stage ends.
        ASSERT_EQ(4u, matrices.size()) << c.name;
        for (int m = 0; m < 2; ++m)
            EXPECT_TRUE(std::equal(matrices[m].m_Data, matrices[m].m_Data + 16, matrices[m + 2].m_Data))
                << c.name << (m == 0 ? ": view" : ": projection");
        EXPECT_TRUE(GetDefaultPassContext().keywords.IsEnabled(5)) << c.name << ": SHADOWS_OFF after the lights";
        EXPECT_EQ(0u, camera->GetShadowMapCache().Size()) << c.name;
        this->lamps.clear();
    }
}

TEST(LightLayerStencil, LayersGetBitsInOrderAndLightsExcludeThem)
{
    struct Case
    {
        const char* name;
        uint32_t excludedLayers;
        uint32_t lightMask;
        uint32_t expectedBits;
        int expectedCount;
    };
    const Case cases[] = {
        {"every layer lit", 0, 0xFFFFFFFFu, 0, 0},
        {"a light of every layer excludes nothing", (1u << 2) | (1u << 9), 0xFFFFFFFFu, 0, 2},
        {"first layer gets bit 3", (1u << 2) | (1u << 9), ~(1u << 2), 0x8, 2},
        {"second layer gets bit 2", (1u << 2) | (1u << 9), ~(1u << 9), 0x4, 2},
        {"both", (1u << 2) | (1u << 9), ~((1u << 2) | (1u << 9)), 0xC, 2},
        {"a fifth layer has no bit", 0x1Fu, ~(1u << 4), 0, 5},
        {"the fourth has bit 0", 0x1Fu, ~(1u << 3), 0x1, 5},
        // A layer no light excludes has no bit even when a light leaves it out.
        {"unmapped layer", 1u << 7, ~(1u << 8), 0, 1},
    };
    for (const Case& c : cases)
    {
        const LightLayerStencilMap map(c.excludedLayers);
        EXPECT_EQ(c.expectedCount, map.count) << c.name;
        EXPECT_EQ(c.expectedBits, GetLightStencilExcludeBits(c.lightMask, map)) << c.name;
    }
    const LightLayerStencilMap map((1u << 2) | (1u << 9));
    EXPECT_EQ(0xC8u, GetObjectStencilValue(false, false, 2, map));
    EXPECT_EQ(0xA4u, GetObjectStencilValue(true, true, 9, map));
    EXPECT_EQ(0x80u, GetObjectStencilValue(true, false, 0, map));
}

TEST(LightLayerStencil, ExcludedLayersComeFromEveryLightWithAMask)
{
    LightingTests::ScopedLamp all, someLayers, none;
    someLayers.light().SetCullingMask(~((1u << 4) | (1u << 6)));
    none.light().SetCullingMask(0); // lights nothing: not counted
    EXPECT_EQ((1u << 4) | (1u << 6), CalculateLightExcludedLayers());
}

// --- The graphics settings ---

class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LightingTests::EnsureLightingClassesRegistered();
        InitializeShaderLayer();
    }
    RenderingTests::TestMaterials materials;
};

TEST_F(GraphicsSettingsTest, StoredFormKeepsItsOrderAndEveryRoute)
{
    LightingTests::ScopedObject<GraphicsSettings> settings;
    const TypeTree tree = LightingTests::BuildObjectTypeTree(*settings);
    EXPECT_EQ(3, tree.m_Nodes[0].m_Version);
    std::vector<std::string> names, deferredNames;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.emplace_back(std::string(child.Name()) + ":" + child.Type());
    for (TypeTreeIterator child = tree.Root().Children().Children(); !child.IsNull(); child = child.Next())
        deferredNames.emplace_back(std::string(child.Name()) + ":" + child.Type());
    EXPECT_EQ((std::vector<std::string>{"m_Deferred:BuiltinShaderSettings", "m_LegacyDeferred:BuiltinShaderSettings",
                                        "m_AlwaysIncludedShaders:vector", "m_PreloadedShaders:vector"}),
              names);
    EXPECT_EQ((std::vector<std::string>{"m_Mode:int", "m_Shader:PPtr<Shader>"}), deferredNames);

    Shader* a = materials.Make("a", kLightShader)->GetShader();
    Shader* b = materials.Make("b", kShortLightShader)->GetShader();
    settings->GetDeferred().m_Shader = a;
    settings->GetDeferred().m_Mode = 2;
    settings->GetLegacyDeferred().m_Shader = b;
    settings->GetAlwaysIncludedShaders() = {a, b};
    for (LightingTests::TransferRoute route :
         {LightingTests::kStreamedNative, LightingTests::kStreamedSwapped, LightingTests::kThroughTypeTree})
    {
        LightingTests::ScopedObject<GraphicsSettings> copy;
        LightingTests::CopyThrough(route, *settings, *copy);
        EXPECT_EQ(a, (Shader*)copy->GetDeferred().m_Shader) << route;
        EXPECT_EQ(2, copy->GetDeferred().m_Mode) << route;
        EXPECT_EQ(b, (Shader*)copy->GetLegacyDeferred().m_Shader) << route;
        EXPECT_EQ(1, copy->GetLegacyDeferred().m_Mode) << route;
        ASSERT_EQ(2u, copy->GetAlwaysIncludedShaders().size()) << route;
        EXPECT_EQ(b, (Shader*)copy->GetAlwaysIncludedShaders()[1]) << route;
    }
}

TEST_F(GraphicsSettingsTest, LightMaterialIsMadeOnceRetargetedAndRefusedForShortShaders)
{
    Shader* first = materials.Make("first", kLightShader)->GetShader();
    Shader* second = materials.Make("second", kLightShader)->GetShader();
    Shader* shortShader = materials.Make("short", kShortLightShader)->GetShader();
    BuiltinShaderSettings choice;
    Kavri::Material* slot = nullptr;

    choice.GetOrCreateMaterial(slot, 2);
    EXPECT_EQ(nullptr, slot) << "no shader: nothing happens";

    choice.m_Shader = first;
    choice.GetOrCreateMaterial(slot, 2);
    ASSERT_NE(nullptr, slot);
    Kavri::Material* made = slot;
    EXPECT_EQ(first, made->GetShader());
    EXPECT_EQ(61, made->GetHideFlags());
    choice.GetOrCreateMaterial(slot, 2);
    EXPECT_EQ(made, slot) << "the same shader keeps the material";

    choice.m_Shader = second;
    choice.GetOrCreateMaterial(slot, 2);
    EXPECT_EQ(made, slot) << "another shader re-targets the same material";
    EXPECT_EQ(second, made->GetShader());

    Kavri::Material* empty = nullptr;
    choice.m_Shader = shortShader;
    for (int call = 0; call < 2; ++call)
    {
        LightingTests::LogCapture log;
        choice.GetOrCreateMaterial(empty, 2);
        EXPECT_NE(std::string::npos, log.Text().find("This custom render path shader needs to have at least 2 passes."))
            << "reported at every call";
        EXPECT_EQ(nullptr, empty);
    }
    DestroySingleObject(made);
}

TEST_F(GraphicsSettingsTest, WarmUpSkipsPreloadedCollectionsThatDoNotResolve)
{
    LightingTests::ScopedObject<GraphicsSettings> settings;
    LightingTests::ScopedObject<ShaderVariantCollection> collection;
    settings->GetPreloadedShaders() = {PPtr<ShaderVariantCollection>(), collection.get()};
    EXPECT_EQ(1, settings->WarmUpPreloadedShaders());
    EXPECT_TRUE(collection->IsWarmedUp());
}
} // namespace
