// The draw path on the recording device: the order in which a camera's render loop draws its
// objects (opaque front to back and grouped by material into batches, transparent back to
// front), the camera events around the sky, the batch renderer's submissions, and the render
// manager's camera order (off-screen cameras first, then by depth).
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/MaterialPass.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/Skybox.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
using RenderingTests::RenderingFixture;

// What the renderers and camera events of one test saw, in order.
typedef std::vector<std::string> DrawLog;

// A renderer at a fixed place that writes its draws into the log: "draw <name>" for a single
// draw, "batch <name>,<name>..." for a batch (with " merged" when dynamic batching was on).
class LoggingRenderer : public BaseRenderer
{
public:
    // The log is kept by reference, so it must outlive the renderer. All renderers of a test share
    // one log, which is what makes the order between them visible.
    LoggingRenderer(const char* name, const Vector3f& centre, std::vector<Kavri::Material*> materials, DrawLog& log,
                    bool batching = true)
        : BaseRenderer(kRendererMesh), m_Name(name), m_Materials(std::move(materials)), m_Log(log), m_Batching(batching)
    {
        // The placement is written by hand: a unit cube (half extents 0.5) around the centre, with
        // the local box left at the origin. A centre of (0, 0, 8) gives a world box from z 7.5 to
        // 8.5.
        m_TransformInfo.worldMatrix.SetTranslate(centre);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.worldAABB = AABB(centre, Vector3f(0.5f, 0.5f, 0.5f));
        // Nothing may count as out of date, because UpdateTransformInfo is empty here and could
        // not work the values out again.
        m_TransformDirty = m_BoundsDirty = false;
    }

    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        // Subset 0 gets no suffix, so tests with one material compare plain names; subset 1 of
        // "stone" would read "draw stone/1".
        m_Log.push_back("draw " + m_Name + (subsetIndex != 0 ? "/" + std::to_string(subsetIndex) : ""));
    }
    // The cast of each item's renderer is unchecked. It holds because the tests put only
    // LoggingRenderers into their visible nodes; another renderer type in the same batch would
    // make it invalid.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        std::string line = "batch ";
        for (int i = 0; i < data.count; ++i)
            line += (i != 0 ? "," : "") + static_cast<const LoggingRenderer*>(data.items[i].renderer)->m_Name;
        // No expected log in these tests contains " merged", so a batch submitted with dynamic
        // batching on fails the comparison.
        m_Log.push_back(line + (data.allowDynamicBatching ? " merged" : ""));
    }
    bool AllowsBatching() const override { return m_Batching; }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    // The index is not checked; callers stay between 0 and GetMaterialCount() - 1.
    PPtr<Kavri::Material> GetMaterial(int index) const override { return m_Materials[size_t(index)]; }

    // The node points back at this renderer without owning it, so the renderer has to stay alive
    // and in place until the render or flush that uses the node is over.
    VisibleNode MakeVisibleNode()
    {
        VisibleNode node;
        node.transform = m_TransformInfo;
        node.renderer = this;
        return node;
    }

protected:
    void UpdateTransformInfo() override {}

private:
    std::string m_Name;
    std::vector<Kavri::Material*> m_Materials;
    DrawLog& m_Log;
    bool m_Batching;
};

// The static_cast is valid because the object is produced from T's own class ID. Reset gives it
// its default values; AwakeFromLoad is not called here, and the caller decides who destroys the
// object.
template<class T> T* ProduceReset()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    object->Reset();
    return object;
}

// A recording device with the shader layer on it, a camera at the origin looking along +z with
// its events logged, and materials made from fixed-function shader texts.
class RenderLoopTest : public RenderingFixture
{
protected:
    void SetUp() override
    {
        RenderingFixture::SetUp();
        InitializeShaderLayer();
        // Remembered before the recording device replaces it. It is null when no device existed,
        // and TearDown puts that null back as well.
        m_Previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&device);
        camera = &MakeCamera();
        // A plain clear keeps the sky out of the tests that do not ask for it; the camera event
        // test switches to the skybox itself.
        camera->SetClearFlags(Camera::kSolidColor);
        // Every event from 0 to kCameraEventCount - 1 is logged, so an event fired at an
        // unexpected point shows up in the log. The callbacks keep the address of the log member.
        for (int event = 0; event < kCameraEventCount; ++event)
            camera->AddEventCallback(event, &LogEvent, &log);
    }
    // The base class cleans up while the recording device is still current. The previous device
    // must then go back before the fixture is destroyed, because the recording device is a member
    // and dies with it.
    void TearDown() override
    {
        RenderingFixture::TearDown();
        SetGfxDevice(m_Previous);
    }

    // Static, because the camera takes a plain function and a user pointer. The pointer must be a
    // DrawLog, as registered in SetUp.
    static void LogEvent(Camera&, int event, void* userData)
    {
        static_cast<DrawLog*>(userData)->push_back("event " + std::to_string(event));
    }

    Kavri::Material* MakeMaterial(const char* name, const char* shaderText) { return materials.Make(name, shaderText); }
    Kavri::Material* Opaque(const char* name)
    {
        return MakeMaterial(name, "Shader \"Test/Opaque\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    }
    // The queue tag and the blending set this material apart from Opaque, which has neither. The
    // tests expect its objects after the opaque ones.
    Kavri::Material* Transparent(const char* name)
    {
        return MakeMaterial(name, "Shader \"Test/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } "
                                  "Pass { Blend SrcAlpha OneMinusSrcAlpha Color (0, 0, 1, 0.5) } } }");
    }

    // Renders the camera from a cull that sees exactly the renderers.
    void RenderWith(std::vector<LoggingRenderer*> renderers)
    {
        // The cull results are filled by hand in the order the caller lists the renderers, so any
        // other order in the log comes from the render loop's sorting.
        CullResults results;
        for (LoggingRenderer* renderer : renderers)
            results.visibleNodes.push_back(renderer->MakeVisibleNode());
        // No real cull ran to mark the results as usable, so this is set here.
        results.isValid = true;
        camera->Render(results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    }

    // The log without the camera events.
    DrawLog Draws() const
    {
        DrawLog draws;
        // Six is the length of "event ". Renderer lines begin with "draw " or "batch ", so the
        // prefix cannot match one of them, whatever the renderer is called.
        for (const std::string& line : log)
            if (line.compare(0, 6, "event ") != 0)
                draws.push_back(line);
        return draws;
    }

    // Declared before the materials, so it is destroyed after them.
    RecordingGfxDevice device;
    RenderingTests::TestMaterials materials;
    Camera* camera = nullptr;
    DrawLog log;

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_F(RenderLoopTest, OpaqueObjectsDrawFrontToBackAndTransparentOnesBackToFront)
{
    struct Case
    {
        const char* name;
        bool batching;
        DrawLog expected;
    };
    // With opaque depths 2, 5 and 8 and glass depths 3 and 6, both cases must give 2, 5, 8 and
    // then 6, 3. The glass objects stay single draws even with batching on, since each has its own
    // material.
    const Case cases[] = {
        {"one by one", false, {"draw near", "draw middle", "draw far", "draw glass far", "draw glass near"}},
        // The opaque ones share material and pass: one submission, still front to back.
        {"batched", true, {"batch near,middle,far", "draw glass far", "draw glass near"}},
    };
    Kavri::Material* stone = Opaque("stone");
    Kavri::Material* glassA = Transparent("glass A");
    Kavri::Material* glassB = Transparent("glass B");
    for (const Case& c : cases)
    {
        // Both cases write to the fixture's log, so the lines of the first must not leak into the
        // second.
        log.clear();
        // The renderers are built anew for each case because batching is fixed in the constructor.
        LoggingRenderer far("far", Vector3f(0, 0, 8), {stone}, log, c.batching);
        LoggingRenderer nearest("near", Vector3f(0, 0, 2), {stone}, log, c.batching);
        LoggingRenderer middle("middle", Vector3f(0, 0, 5), {stone}, log, c.batching);
        // Back to front whatever the material.
        LoggingRenderer glassNear("glass near", Vector3f(0, 0, 3), {glassA}, log, c.batching);
        LoggingRenderer glassFar("glass far", Vector3f(0, 0, 6), {glassB}, log, c.batching);
        // Listed in neither of the expected orders, so a loop that failed to sort could not pass.
        RenderWith({&far, &glassNear, &nearest, &glassFar, &middle});
        EXPECT_EQ(c.expected, Draws()) << c.name;
    }
}

TEST_F(RenderLoopTest, OpaqueObjectsGroupByMaterialBeforeDistance)
{
    Kavri::Material* first = Opaque("first");
    Kavri::Material* second = Opaque("second");
    // By distance alone the order would be b (2), d (3), c (4), a (9). If the first material has
    // the lower instance ID, c at 4 must still come before b at 2, because the material is
    // compared before the distance.
    LoggingRenderer a("a", Vector3f(0, 0, 9), {first}, log);
    LoggingRenderer b("b", Vector3f(0, 0, 2), {second}, log);
    LoggingRenderer c("c", Vector3f(0, 0, 4), {first}, log);
    LoggingRenderer d("d", Vector3f(0, 0, 3), {second}, log);
    RenderWith({&a, &b, &c, &d});
    // One batch per material (in the order of their instance IDs), each front to back.
    const bool firstLeads = first->GetInstanceID() < second->GetInstanceID();
    const DrawLog expected = firstLeads ? DrawLog{"batch c,a", "batch b,d"} : DrawLog{"batch b,d", "batch c,a"};
    EXPECT_EQ(expected, Draws());
}

TEST_F(RenderLoopTest, CameraEventsFrameTheSkyBetweenOpaqueAndTransparentObjects)
{
    // Six passes, one for each face of the sky. The draw count at the end of the test depends on
    // this number.
    const char* const kSixSided =
        "Shader \"Test/SixSidedSky\" { SubShader { Tags { \"Queue\" = \"Background\" } "
        "Pass { Color (1, 0, 0, 1) } Pass { Color (0, 1, 0, 1) } Pass { Color (0, 0, 1, 1) } "
        "Pass { Color (1, 1, 0, 1) } Pass { Color (0, 1, 1, 1) } Pass { Color (1, 0, 1, 1) } } }";
    Kavri::Material* sky = MakeMaterial("sky", kSixSided);
    Kavri::GameObject* gameObject = camera->GetGameObjectPtr();
    Skybox* skybox = ProduceReset<Skybox>();
    Kavri::GameObject::AddComponentInternal(*gameObject, *skybox);
    skybox->SetMaterial(sky);
    camera->SetClearFlags(Camera::kSkybox);

    // The sky's draws are counted by the device when the events come.
    static size_t s_SkyDrawsBefore, s_SkyDrawsAfter;
    struct Counter
    {
        // Here the user pointer is the recording device, not the log. The function takes the
        // number of draws recorded so far, and the difference between the two counts is what was
        // drawn between the events.
        static void Before(Camera&, int, void* device)
        {
            s_SkyDrawsBefore = static_cast<RecordingGfxDevice*>(device)->CallsOf({"DrawBuffers"}).size();
        }
        static void After(Camera&, int, void* device)
        {
            s_SkyDrawsAfter = static_cast<RecordingGfxDevice*>(device)->CallsOf({"DrawBuffers"}).size();
        }
    };
    // These callbacks join the logging ones from SetUp on the same events; each event still
    // appears only once in the log.
    camera->AddEventCallback(kCameraEventBeforeSkybox, &Counter::Before, &device);
    camera->AddEventCallback(kCameraEventAfterSkybox, &Counter::After, &device);

    LoggingRenderer stone("stone", Vector3f(0, 0, 4), {Opaque("stone")}, log);
    LoggingRenderer glass("glass", Vector3f(0, 0, 3), {Transparent("glass")}, log);
    // Empties the record, so that the total checked at the end covers this render alone.
    device.TakeCalls();
    RenderWith({&glass, &stone});
    // The numbers do not fire in rising order: 14 and 15 come before 12 and 13. The stone lies
    // between 10 and 11, the glass between 16 and 17. The whole log is compared, so one extra or
    // missing event fails the test.
    const DrawLog expected = {"event 10", "draw stone", "event 11",   "event 14", "event 15", "event 12",
                              "event 13", "event 16",   "draw glass", "event 17", "event 20"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(6u, s_SkyDrawsAfter - s_SkyDrawsBefore) << "one draw per face between the sky's events";
    // The logging renderers only write text and issue no device draws, so the six sky draws must
    // be the total.
    EXPECT_EQ(6u, device.CallsOf({"DrawBuffers"}).size()) << "nothing else is drawn through the device";
}

TEST_F(RenderLoopTest, BatchRendererSubmitsRunsOfOneKey)
{
    Kavri::Material* material = Opaque("m");
    LoggingRenderer a("a", Vector3f(0, 0, 1), {material}, log);
    LoggingRenderer b("b", Vector3f(0, 0, 2), {material}, log);
    LoggingRenderer lone("lone", Vector3f(0, 0, 3), {material}, log, false);
    // Named variables, because the steps below store the addresses of the nodes.
    const VisibleNode nodeA = a.MakeVisibleNode(), nodeB = b.MakeVisibleNode(), nodeLone = lone.MakeVisibleNode();
    // "positions" and "other" get the same binding but are separate objects. The case with new
    // channels expects them not to share a batch, so equal contents are not enough to join one.
    ChannelAssigns positions, noPositions, other;
    positions.Bind(kShaderChannelVertex, 0);
    other.Bind(kShaderChannelVertex, 0);
    noPositions.Bind(kShaderChannelColor, 1);

    struct Step
    {
        LoggingRenderer* renderer;
        const VisibleNode* node;
        const ChannelAssigns* channels;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        DrawLog expected;
    };
    // When "lone" arrives, a is still pending and has to be drawn first to keep the order; b then
    // waits alone until the final flush and does not join a across the gap. In the last case both
    // steps share material and channels, so only the missing vertex binding keeps them apart.
    const Case cases[] = {
        {"same key", {{&a, &nodeA, &positions}, {&b, &nodeB, &positions}}, {"batch a,b"}},
        {"one pending draws alone", {{&a, &nodeA, &positions}}, {"draw a"}},
        {"new channels start a new batch", {{&a, &nodeA, &positions}, {&b, &nodeB, &other}}, {"draw a", "draw b"}},
        {"no batching flushes and draws at once",
         {{&a, &nodeA, &positions}, {&lone, &nodeLone, &positions}, {&b, &nodeB, &positions}},
         {"draw a", "draw lone", "draw b"}},
        {"no vertex positions draws at once",
         {{&a, &nodeA, &noPositions}, {&b, &nodeB, &noPositions}},
         {"draw a", "draw b"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        // A new batch renderer for each case, so nothing pending carries over from the one before.
        BatchRenderer batch;
        batch.SetDevice(device);
        for (const Step& step : c.steps)
            batch.Add(*step.renderer, *step.node, 0, *step.channels);
        // The last run stays pending until this call. Without it the single-step case would log
        // nothing.
        batch.Flush();
        EXPECT_EQ(c.expected, log) << c.name;
        EXPECT_FALSE(batch.HasPending()) << c.name;
    }
}

TEST_F(RenderLoopTest, RenderManagerRendersOffscreenCamerasFirstThenByDepth)
{
    RenderTexture* texture = ProduceReset<RenderTexture>();
    texture->SetWidth(16);
    texture->SetHeight(16);
    struct Made
    {
        const char* name;
        float depth;
        bool offscreen;
    };
    const Made made[] = {{"screen 1a", 1, false},
                         {"screen 0", 0, false},
                         {"texture 5", 5, true},
                         {"screen 1b", 1, false},
                         {"texture -1", -1, true}};
    // Static so that the callback can reach it, and cleared because it keeps its contents if the
    // test runs again in the same process.
    static DrawLog s_Order;
    s_Order.clear();
    struct Recorder
    {
        // Records a camera when its last event fires. The fixture's own camera never gets this
        // callback, so it cannot appear in the order.
        static void After(Camera& c, int, void*) { s_Order.push_back(c.GetGameObjectPtr()->GetName()); }
    };
    std::vector<Camera*> cameras;
    for (const Made& m : made)
    {
        Camera& c = MakeCamera();
        c.GetGameObjectPtr()->SetName(m.name);
        c.SetDepth(m.depth);
        // The target texture is what makes a camera off-screen. Both off-screen cameras share one
        // texture, so only their depths tell them apart.
        if (m.offscreen)
            c.SetTargetTexture(texture);
        c.AddEventCallback(kCameraEventAfterEverything, &Recorder::After, nullptr);
        c.AddToManager();
        cameras.push_back(&c);
    }
    RenderManager& manager = GetRenderManager();
    // The test itself calls the off-screen pass first. What is checked is which cameras each call
    // takes and how it sorts them: "texture 5" comes before "screen 0" despite its greater depth,
    // and the two screens at depth 1 keep the order in which they were added.
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    EXPECT_EQ((DrawLog{"texture -1", "texture 5", "screen 0", "screen 1a", "screen 1b"}), s_Order);
    // The manager is reached globally and outlives the test, so the cameras have to leave it, and
    // they do so before the texture two of them draw into is destroyed.
    for (Camera* c : cameras)
        c->RemoveFromManager();
    DestroySingleObject(texture);
}
} // namespace

// The vertex inputs a pass draws with: a fixed-function pass without bindings of its own feeds
// the mesh's first texture coordinates to texture unit 0 and its second to unit 1 (input slots 4
// and 5; slot 3 is the device's unspecified coordinate, which no unit reads), and one with
// bindings keeps its own.
TEST_F(RenderLoopTest, FixedFunctionPassesFeedTextureCoordinatesToTheirUnits)
{
    // The second case binds the mesh's second coordinates to the first unit, so slot 4 reads
    // TexCoord1. It expects no normal, which shows that a pass with its own bindings gets no
    // defaults added.
    const struct
    {
        const char* what;
        const char* pass;
        std::vector<std::pair<int, ShaderChannel>> bound; // input slot, mesh channel
    } cases[] = {
        {"no bindings",
         "Pass { SetTexture [_MainTex] { Combine texture } }",
         {{0, kShaderChannelVertex},
          {2, kShaderChannelNormal},
          {4, kShaderChannelTexCoord0},
          {5, kShaderChannelTexCoord1}}},
        {"own bindings",
         "Pass { BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", texcoord0 } "
         "SetTexture [_MainTex] { Combine texture } }",
         {{0, kShaderChannelVertex}, {4, kShaderChannelTexCoord1}}},
    };
    for (const auto& c : cases)
    {
        const std::string text = std::string("Shader \"Test/Textured\" { Properties { _MainTex (\"Base\", 2D) = "
                                             "\"white\" {} } SubShader { ") +
                                 c.pass + " } }";
        Kavri::Material* material = MakeMaterial(c.what, text.c_str());
        const RuntimeShader* shader = GetMaterialRuntimeShader(*material);
        // An assertion rather than an expectation, because the pointer is dereferenced next.
        ASSERT_NE(nullptr, shader) << c.what;
        const ChannelAssigns* channels = SetPassWithShader(*material, 0, *shader, GetDefaultPassContext(), 0);
        ASSERT_NE(nullptr, channels) << c.what;
        // One bit for each bound slot: slots 0, 2, 4 and 5 give 1 + 4 + 16 + 32 = 53, slots 0 and
        // 4 give 17. Comparing the whole map also catches a slot that is bound but not listed,
        // such as 3, which would add 8.
        uint32_t expectedSlots = 0;
        for (const auto& [slot, channel] : c.bound)
        {
            EXPECT_EQ(channel, channels->GetSourceForTarget(slot)) << c.what << ", slot " << slot;
            expectedSlots |= 1u << slot;
        }
        EXPECT_EQ(expectedSlots, channels->GetTargetMap()) << c.what;
    }
}
