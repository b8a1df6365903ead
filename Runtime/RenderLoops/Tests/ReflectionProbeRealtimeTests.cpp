// Realtime reflection probes on the recording device: when requests render, how time slicing
// spreads a render over frames, the published texture, the cube filter's quads, and the probe
// values the forward loop hands each renderer.
#include <set>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/GraphicsSettings.h"
#include "Runtime/Rendering/Drawing/PerObjectProperties.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/RenderLoops/RealtimeReflectionProbes.h"
#include "Runtime/RenderLoops/ReflectionProbeRendering.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

// The probe filter shaders, made once and kept (their materials are kept too).
void EnsureProbeFilterShaders()
{
    static bool s_Made = false;
    if (s_Made)
        return;
    s_Made = true;
    for (const char* name : {"Hidden/CubeBlend", "Hidden/CubeBlur", "Hidden/CubeCopy"})
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->Reset();
        const std::string text = std::string("Shader \"") + name +
                                 "\" { Properties { _MainTex (\"\", Cube) = \"\" {} } SubShader { Pass { ZTest "
                                 "Always Cull Off ZWrite Off SetTexture [_MainTex] { combine texture } } } }";
        shader->SetSourceText(text.c_str());
    }
}

// One frame of the manager: the faces the probe camera rendered, and which probes finished a
// render in it.
struct Frame
{
    int faces;
    std::vector<bool> finished;
};

void CountFace(Camera&, int, void* userData) { ++*static_cast<int*>(userData); }

class RealtimeProbeTest : public TargetRenderingFixture
{
protected:
    void SetUp() override
    {
        TargetRenderingFixture::SetUp();
        GetGraphicsCaps().hasAutoMipMapGeneration = true; // render textures keep their mip levels
        EnsureProbeFilterShaders();
        m_SavedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
        quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
        quality->Reset();
        quality->SetRealtimeReflectionProbes(true);
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        Camera& probes = GetReflectionProbes().GetProbesCamera();
        probes.AddEventCallback(kCameraEventAfterEverything, &CountFace, &facesRendered);
    }
    void TearDown() override
    {
        GetReflectionProbes().GetProbesCamera().RemoveEventCallbacks(kCameraEventAfterEverything);
        TargetRenderingFixture::TearDown();
        SetManagerPtrInContext(ManagerContext::kQualitySettings, m_SavedQuality);
        DestroySingleObject(quality);
    }

    // A registered realtime cube probe of 4 x 4 faces (a render queued by its awake unless it
    // refreshes by script).
    ReflectionProbe& MakeProbe(int refreshMode, int timeSlicing, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Kavri::GameObject& object = MakeObject("probe", position);
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(Object::Produce(ClassID(ReflectionProbe)));
        Kavri::GameObject::AddComponentInternal(object, *probe);
        probe->SetMode(kReflectionProbeRealtime);
        probe->SetRefreshMode(refreshMode);
        probe->SetTimeSlicingMode(timeSlicing);
        probe->SetResolution(4);
        probe->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *probe;
    }

    // Runs the manager's frames (a probe finished when its pending flag is clear afterwards).
    std::vector<Frame> RunFrames(int count, const std::vector<ReflectionProbe*>& probes)
    {
        std::vector<Frame> frames;
        for (int f = 0; f < count; ++f)
        {
            facesRendered = 0;
            UpdateReflectionProbes();
            Frame frame{facesRendered, {}};
            for (ReflectionProbe* probe : probes)
                frame.finished.push_back(!probe->IsRequestPending());
            frames.push_back(frame);
        }
        return frames;
    }

    QualitySettings* quality = nullptr;
    int facesRendered = 0;

private:
    Object* m_SavedQuality = nullptr;
};

// The frames (from 1) in which the probe's render finished.
std::vector<int> FinishedFrames(const std::vector<Frame>& frames, size_t probe)
{
    std::vector<int> result;
    for (size_t f = 0; f < frames.size(); ++f)
        if (frames[f].finished[probe])
            result.push_back(int(f) + 1);
    return result;
}

TEST_F(RealtimeProbeTest, EveryFrameProbesRenderAsTheirTimeSlicingSpreadsThem)
{
    // The awake's full render comes first (frame 1, six faces); then the probe re-renders back
    // to back: all faces in one step, one face per step, or everything within the frame.
    struct Case
    {
        const char* name;
        int timeSlicing;
        std::vector<int> faces;    // per frame
        std::vector<int> finished; // frames
    };
    const Case cases[] = {
        {"all faces at once", 0, {6, 6, 0, 0, 6, 0, 0, 6, 0}, {1, 4, 7}},
        {"individual faces", 1, {6, 1, 1, 1, 1, 1, 1, 0, 0}, {1, 9}},
        {"no time slicing", 2, {6, 6, 6, 6, 6, 6, 6, 6, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe& probe = MakeProbe(kReflectionProbeRefreshEveryFrame, c.timeSlicing);
        EXPECT_EQ(probe.GetTexture(), GetBlackCubeTexture()) << c.name << ": nothing rendered yet";
        const std::vector<Frame> frames = RunFrames(9, {&probe});
        std::vector<int> faces;
        for (const Frame& frame : frames)
            faces.push_back(frame.faces);
        EXPECT_EQ(c.faces, faces) << c.name;
        EXPECT_EQ(c.finished, FinishedFrames(frames, 0)) << c.name;
        ASSERT_NE(probe.GetRealtimeTexture(), nullptr) << c.name;
        EXPECT_EQ(probe.GetTexture(), probe.GetRealtimeTexture()) << c.name << ": renderers see the published cube";
        probe.SetEnabled(false);
        EXPECT_EQ(probe.GetRealtimeTexture(), nullptr) << c.name << ": a probe leaving destroys its texture";
        EXPECT_TRUE(GetReflectionProbes().GetTimeSlicedRequests().empty()) << c.name << ": and its queued steps";
    }
}

TEST_F(RealtimeProbeTest, TwoEveryFrameProbesTakeTurnsInTheQueue)
{
    ReflectionProbe& first = MakeProbe(kReflectionProbeRefreshEveryFrame, 0);
    ReflectionProbe& second = MakeProbe(kReflectionProbeRefreshEveryFrame, 0, Vector3f(5, 0, 0));
    const std::vector<Frame> frames = RunFrames(15, {&first, &second});
    // Both awake renders finish in frame 1; afterwards one step of the whole queue runs a frame.
    EXPECT_EQ((std::vector<int>{1, 4, 10}), FinishedFrames(frames, 0));
    EXPECT_EQ((std::vector<int>{1, 7, 13}), FinishedFrames(frames, 1));
    EXPECT_EQ(1u, GetReflectionProbes().GetTexturePairCount()) << "the renders take turns with one pair";
}

TEST_F(RealtimeProbeTest, RequestsWaitWhileTheQualityLevelTurnsRealtimeProbesOff)
{
    ReflectionProbe& probe = MakeProbe(kReflectionProbeRefreshViaScripting, 0);
    EXPECT_EQ(0u, GetReflectionProbes().GetImmediateRequestCount()) << "a scripted probe waits for its script";
    const int32_t request = probe.RenderProbe(0, PPtr<Texture>(), false);
    EXPECT_EQ(3u, GetReflectionProbes().GetTimeSlicedRequests().size());
    EXPECT_EQ(request, probe.RenderProbe(0, PPtr<Texture>(), false)) << "a pending request answers again";
    EXPECT_EQ(3u, GetReflectionProbes().GetTimeSlicedRequests().size()) << "and queues nothing";

    quality->SetRealtimeReflectionProbes(false);
    RunFrames(4, {&probe});
    EXPECT_EQ(0, facesRendered);
    EXPECT_EQ(3u, GetReflectionProbes().GetTimeSlicedRequests().size());
    EXPECT_EQ(probe.GetTexture(), GetBlackCubeTexture());

    quality->SetRealtimeReflectionProbes(true);
    const std::vector<Frame> frames = RunFrames(3, {&probe});
    EXPECT_EQ((std::vector<int>{3}), FinishedFrames(frames, 0));
    EXPECT_TRUE(probe.IsFinishedRendering(request));
    EXPECT_NE(probe.GetTexture(), GetBlackCubeTexture());
}

TEST_F(RealtimeProbeTest, RequestsOfProbesThatCannotRenderQueueNothing)
{
    ReflectionProbe& baked = MakeProbe(kReflectionProbeRefreshViaScripting, 2);
    baked.SetMode(kReflectionProbeBaked);
    baked.RenderProbe(2, PPtr<Texture>(), false);
    EXPECT_EQ(0u, GetReflectionProbes().GetImmediateRequestCount()) << "a full render is for realtime probes";
    EXPECT_FALSE(baked.IsRequestPending());

    ReflectionProbe& disabled = MakeProbe(kReflectionProbeRefreshViaScripting, 0);
    disabled.SetEnabled(false);
    disabled.RenderProbe(0, PPtr<Texture>(), false);
    EXPECT_TRUE(GetReflectionProbes().GetTimeSlicedRequests().empty()) << "an unregistered probe";
    EXPECT_FALSE(disabled.IsRequestPending());
    disabled.SetEnabled(true);
    disabled.RenderProbe(0, PPtr<Texture>(), false);
    EXPECT_EQ(3u, GetReflectionProbes().GetTimeSlicedRequests().size()) << "registered again, it renders";
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= text.size())
    {
        const size_t next = text.find(' ', at);
        words.push_back(text.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return words;
}

TEST_F(RealtimeProbeTest, ARenderIntoATargetCopiesEveryLevelOfEveryFace)
{
    ReflectionProbe& probe = MakeProbe(kReflectionProbeRefreshViaScripting, 2);
    RenderTexture* target = Produce<RenderTexture>();
    target->SetWidth(4);
    target->SetHeight(4);
    target->SetDimension(kTexDimCube);
    target->SetMipMap(true);
    target->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    const int32_t request = probe.RenderProbe(2, PPtr<Texture>(target), false);
    device.TakeCalls();
    UpdateReflectionProbes();
    EXPECT_TRUE(probe.IsFinishedRendering(request));
    EXPECT_EQ(nullptr, probe.GetRealtimeTexture()) << "the target holds the result";
    EXPECT_EQ(probe.GetTexture(), GetBlackCubeTexture());
    // The copy ends the render: one quad on each of the six faces of the target's three levels
    // (4, 2, 1), all into one colour surface, then the back buffer again.
    std::vector<std::vector<std::string>> targets;
    for (const std::string& call : device.CallsOf({"SetRenderTargets"}))
        targets.push_back(Words(call));
    ASSERT_GE(targets.size(), 19u);
    const size_t copyStart = targets.size() - 19;
    for (int level = 0; level < 3; ++level)
        for (int face = 0; face < 6; ++face)
        {
            const std::vector<std::string>& words = targets[copyStart + size_t(level * 6 + face)];
            // "SetRenderTargets <count> <colours> <depth> <mip> <face> <flags>"
            EXPECT_EQ(std::to_string(level) + " " + std::to_string(face), words[4] + " " + words[5]);
            EXPECT_EQ(targets[copyStart][2], words[2]);
        }
}

// Quads a convolution draws.
int CountQuads(RecordingGfxDevice& device) { return int(device.CallsOf({"ImmediateVertex"}).size() / 4); }

TEST_F(RealtimeProbeTest, TheFilterBlursTheChainAndReportsACompleteCube)
{
    struct Case
    {
        const char* name;
        int size, faceMask, firstMip, lastMip;
        bool finalize;
        int quads, result;
    };
    // A 4 x 4 cube has levels 4, 2, 1: the chain blurs levels 1 and 2; finishing consolidates
    // levels 0 and 2 into B and draws levels 1 and 2 of A from it.
    const Case cases[] = {
        {"the whole chain", 4, 63, 1, -1, true, 6 * (2 + 2 + 2), 1},
        {"the first level only", 4, 63, 1, 1, false, 6 * 2, 0},
        {"the rest of the chain (levels 0 and 1 consolidated as unblurred)", 4, 63, 2, -1, true, 6 * (1 + 3 + 2), 1},
        {"without face 5 the cube never completes", 4, 31, 1, -1, true, 5 * 6, 0},
        {"first beyond last draws nothing", 4, 63, 2, 1, true, 0, 0},
        {"a 1 x 1 cube: nothing to blur", 1, 63, 1, -1, true, 0, 1},
    };
    for (const Case& c : cases)
    {
        RenderTexture* a = MakeRenderTexture(c.size, c.size, kTexDimCube);
        RenderTexture* b = MakeRenderTexture(c.size, c.size, kTexDimCube);
        device.TakeCalls();
        EXPECT_EQ(c.result, ConvolveReflectionCubemap(a, b, 1, c.faceMask, c.firstMip, c.lastMip, c.finalize))
            << c.name;
        EXPECT_EQ(c.quads, CountQuads(device)) << c.name;
    }
    // The sampler picks the source level by the size drawn into: a blurred level reads the level
    // above it with a bias of -1 (else it would read its own, not yet drawn level of the
    // source), the copies read their own level; both cubes end without a bias.
    RenderTexture* a = MakeRenderTexture(4, 4, kTexDimCube);
    RenderTexture* b = MakeRenderTexture(4, 4, kTexDimCube);
    device.TakeCalls();
    ConvolveReflectionCubemap(a, b, 1, 63, 1, -1, true);
    std::set<std::string> bindings;
    for (const std::string& call : device.CallsOf({"SetTexture"}))
    {
        // "SetTexture <stage> <unit> <sampler> <texture> <dimension> <bias>"
        const std::vector<std::string> words = Words(call);
        const std::string texture = words[4] == std::to_string(a->GetTextureID())   ? "A"
                                    : words[4] == std::to_string(b->GetTextureID()) ? "B"
                                                                                    : "";
        if (!texture.empty())
            bindings.insert(texture + " " + words[6]);
    }
    EXPECT_EQ((std::set<std::string>{"A -1", "A 0", "B -1", "B 0"}), bindings);
    EXPECT_EQ(0.0f, a->GetMipMapBias());
    EXPECT_EQ(0.0f, b->GetMipMapBias());

    device.TakeCalls();
    EXPECT_EQ(-1, ConvolveReflectionCubemap(nullptr, b, 1, 63, 1, -1, true));
    EXPECT_TRUE(device.TakeCalls().empty()) << "a missing texture changes nothing";
}

// A renderer that logs the probe values the device holds at each of its draws: the first cube's
// texture, the first probe's blend (BoxMin w) and its box's minimum x.
class ProbeLoggingRenderer : public RenderingTests::PlacedRenderer
{
public:
    ProbeLoggingRenderer(const char* name, Kavri::Material* material, const AABB& bounds, int usage,
                         std::vector<std::string>& log)
        : PlacedRenderer(bounds, {material}), m_Name(name), m_Log(log)
    {
        SetReflectionProbeUsage(usage);
    }
    void Render(int, const ChannelAssigns&) override
    {
        if (!logging)
            return;
        const GfxDevice& device = GetGfxDevice();
        const Tintral::FastPropertyName cube("kavri_SpecCube0"), boxMin("kavri_SpecCube0_BoxMin");
        const Vector4f minimum = device.GetBuiltinParamValues().GetVector(boxMin.BuiltinIndex());
        const BuiltinTexEnv& environment = device.GetBuiltinParamValues().texEnvs[cube.BuiltinIndex()];
        m_Log.push_back(m_Name + ": cube " + std::to_string(environment.texture) + " dim " +
                        std::to_string(environment.dimension) + " blend " + std::to_string(minimum.w) + " min x " +
                        std::to_string(minimum.x));
    }
    // Draws are logged while this is set (the object pass of the camera's path).
    static inline bool logging = false;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

void StartProbeLogging(Camera&, int, void*) { ProbeLoggingRenderer::logging = true; }
void StopProbeLogging(Camera&, int, void*) { ProbeLoggingRenderer::logging = false; }

TEST_F(RealtimeProbeTest, EachPathsObjectPassHandsEachRendererItsProbes)
{
    // Both deferred paths (before the shaders build: the G-buffer passes need the device's
    // support).
    GetGraphicsCaps().hasAdvancedRendering = true;
    GetGraphicsCaps().hasAdvancedRenderingMRT = true;
    RenderingTests::TestMaterials materials;
    Kavri::Material* material =
        materials.Make("lit", "Shader \"Test/Lit\" { SubShader { "
                              "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Color (1,1,1,1) } "
                              "Pass { Tags { \"LightMode\" = \"PrepassBase\" } Color (1,1,1,1) } "
                              "Pass { Tags { \"LightMode\" = \"Deferred\" } Color (1,1,1,1) } } }");
    // The G-buffer path draws only with a light material.
    GraphicsSettings* settings = static_cast<GraphicsSettings*>(Object::Produce(ClassID(GraphicsSettings)));
    settings->Reset();
    Object* savedSettings = GetManagerPtrFromContext(ManagerContext::kGraphicsSettings);
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, settings);
    settings->GetDeferred().m_Shader =
        materials
            .Make("light",
                  "Shader \"Hidden/Test/Light\" { SubShader { Pass { Color (1,1,1,1) } Pass { Color (1,1,1,1) } } }")
            ->GetShader();
    // A probe box from x -5 to 5 around z 6 with its own texture; a renderer half in it blends
    // half the probe (the rest is the default), one wholly in it only the probe, one with probes
    // off the default.
    ReflectionProbe& probe = MakeProbe(kReflectionProbeRefreshOnAwake, 2, Vector3f(0, 0, 6));
    UpdateReflectionProbes();
    ASSERT_NE(probe.GetRealtimeTexture(), nullptr);
    const std::string probeCube = std::to_string(probe.GetRealtimeTexture()->GetTextureID());
    const std::string defaultCube = std::to_string(GetReflectionProbes().GetDefaultBlendData().probes[0].texture);
    std::vector<std::string> log;
    ProbeLoggingRenderer inside("inside", material, AABB(Vector3f(0, 0, 6), Vector3f(1, 1, 1)),
                                kReflectionProbesBlendAndSkybox, log);
    ProbeLoggingRenderer half("half", material, AABB(Vector3f(5, 0, 6), Vector3f(1, 1, 1)),
                              kReflectionProbesBlendAndSkybox, log);
    ProbeLoggingRenderer off("off", material, AABB(Vector3f(0, 0, 6), Vector3f(1, 1, 1)), kReflectionProbesOff, log);
    const std::string cube = " dim " + std::to_string(kTexDimCube);
    const std::set<std::string> expected = {
        "inside: cube " + probeCube + cube + " blend 1.000000 min x -5.000000",
        "half: cube " + probeCube + cube + " blend 0.500000 min x -5.000000",
        "off: cube " + defaultCube + cube + " blend 0.000000 min x -inf",
    };
    struct Case
    {
        const char* name;
        int path;
        int startEvent, stopEvent; // around the path's object pass
    };
    const Case cases[] = {
        {"forward", 1, kCameraEventBeforeForwardOpaque, kCameraEventAfterForwardOpaque},
        {"light pre-pass base pass", 2, kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer},
        {"G-buffer pass", 3, kCameraEventBeforeGBuffer, kCameraEventAfterGBuffer},
    };
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    for (const Case& c : cases)
    {
        CullResults results;
        for (ProbeLoggingRenderer* renderer : {&inside, &half, &off})
        {
            VisibleNode& node = results.visibleNodes.emplace_back();
            node.transform = renderer->GetTransformInfoDoNotUpdate();
            node.renderer = renderer;
        }
        results.isValid = true;
        camera.SetRenderingPath(c.path);
        camera.RemoveEventCallbacks(c.startEvent);
        camera.RemoveEventCallbacks(c.stopEvent);
        camera.AddEventCallback(c.startEvent, &StartProbeLogging, nullptr);
        camera.AddEventCallback(c.stopEvent, &StopProbeLogging, nullptr);
        log.clear();
        RenderCamera(camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
        ASSERT_EQ(c.path, camera.CalculateRenderingPath()) << c.name;
        EXPECT_EQ(3u, log.size()) << c.name;
        EXPECT_EQ(expected, std::set<std::string>(log.begin(), log.end())) << c.name;
        camera.RemoveEventCallbacks(c.startEvent);
        camera.RemoveEventCallbacks(c.stopEvent);
    }
    SetManagerPtrInContext(ManagerContext::kGraphicsSettings, savedSettings);
    DestroySingleObject(settings);
}
} // namespace

TEST_F(RealtimeProbeTest, TheFramesOffscreenPassRebuildsTheSnapshotForTheOnscreenCameras)
{
    ReflectionProbe& probe = MakeProbe(kReflectionProbeRefreshViaScripting, 0);
    EXPECT_EQ(probe.GetManagerIndex(), -1) << "no rebuild yet";
    RenderOffscreenCameras();
    EXPECT_EQ(probe.GetManagerIndex(), 0);
    ASSERT_EQ(GetReflectionProbes().GetCubeCount(), 1u);
    EXPECT_EQ(GetReflectionProbes().GetCubeBox(0).GetCenter(), Vector3f(0, 0, 0));
}

TEST_F(RealtimeProbeTest, ProbesRenderWithinTheOffscreenPassWhichThenPutsTheViewportBack)
{
    // The probes render while the off-screen cameras' pass still runs: the viewport the pass
    // saved comes back after them, and cameras added meanwhile wait for the pass's end.
    MakeProbe(kReflectionProbeRefreshEveryFrame, 2); // everything within the frame
    RenderManager& manager = GetRenderManager();
    const RectInt saved(3, 4, 50, 60);
    manager.SetCurrentViewport(saved);
    static bool s_InsideRendering = false;
    struct Probe
    {
        static void Rendered(Camera&, int, void*) { s_InsideRendering = GetRenderManager().IsInsideRendering(); }
    };
    GetReflectionProbes().GetProbesCamera().AddEventCallback(kCameraEventAfterEverything, &Probe::Rendered, nullptr);
    facesRendered = 0;
    RenderOffscreenCameras();
    EXPECT_GT(facesRendered, 0);
    EXPECT_TRUE(s_InsideRendering);
    const RectInt after = manager.GetCurrentViewport();
    EXPECT_EQ(after.x, saved.x);
    EXPECT_EQ(after.y, saved.y);
    EXPECT_EQ(after.width, saved.width);
    EXPECT_EQ(after.height, saved.height);
    EXPECT_FALSE(manager.IsInsideRendering());
}
