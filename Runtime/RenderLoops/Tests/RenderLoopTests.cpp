// The draw path on the recording device: the order in which a camera's render loop draws its
// objects (opaque front to back and grouped by material into batches, transparent back to
// front), the camera events around the sky, the batch renderer's submissions, and the render
// manager's camera order (off-screen cameras first, then by depth).
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Rendering/Drawing/BatchRenderer.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/CameraStandalone.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/RenderLoops/ObjectPasses.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Drawing/MaterialPass.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TempRenderTexturePool.h"

namespace
{

// What the renderers and camera events of one test saw, in order.
typedef std::vector<std::string> DrawLog;

// When set, each draw also names its target ("screen" or the render texture's name) and the
// colour of the last fixed-function colour the device was given (which pass drew it).
const RecordingGfxDevice* s_DrawTraceDevice = nullptr;

// Returns an empty string while no trace device is set, so tests on the plain fixture compare
// short lines such as "draw near". With one set, a draw into the depth texture after a recorded
// "SetColor [0 1 0 1]" gets the suffix " in Camera DepthTexture [0 1 0 1]".
std::string DrawTraceSuffix()
{
    if (s_DrawTraceDevice == nullptr)
        return "";
    // A null active texture means the draw goes to the screen, so the word "screen" stands where a
    // render texture's name would.
    const RenderTexture* target = RenderTexture::GetActive();
    std::string colour = "none";
    // The record holds the calls of earlier passes too, so the search runs from the newest call
    // back and stops at the first colour it meets. That is the colour in force at this draw;
    // "none" stays when no colour was recorded.
    for (auto it = s_DrawTraceDevice->calls.rbegin(); it != s_DrawTraceDevice->calls.rend(); ++it)
        if (it->compare(0, 9, "SetColor ") == 0)
        {
            colour = it->substr(9);
            break;
        }
    return std::string(" in ") + (target != nullptr ? target->GetName() : "screen") + " " + colour;
}

// A renderer at a fixed place that writes its draws into the log: "draw <name>" for a single
// draw, "batch <name>,<name>..." for a batch (with " merged" when dynamic batching was on).
class LoggingRenderer : public RenderingTests::PlacedRenderer
{
public:
    // The log is kept by reference, so it must outlive the renderer. Tests that loop over cases
    // therefore clear the one log and build new renderers on it. The boxes have one size, which
    // leaves the centre as the difference that sorting by distance sees.
    LoggingRenderer(const char* name, const Vector3f& centre, std::vector<Kavri::Material*> materials, DrawLog& log,
                    bool batching = true)
        : PlacedRenderer(centre, Vector3f(0.5f, 0.5f, 0.5f), std::move(materials)), m_Name(name), m_Log(log)
    {
        // The parameter hides the inherited member of the same name, so the member has to be
        // reached through this.
        this->batching = batching;
    }

    // Subset 0 is logged by the bare name and later ones with their index, so a renderer with two
    // materials gives "draw pair" and "draw pair/1". Nothing is sent to the device here, which
    // lets tests count the device's own draws separately.
    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        m_Log.push_back("draw " + m_Name + (subsetIndex != 0 ? "/" + std::to_string(subsetIndex) : "") +
                        DrawTraceSuffix());
    }
    // Names are joined in the order the batch hands them over, so the line also shows the sorting
    // inside a batch. The cast relies on the items being LoggingRenderers, which holds as long as
    // a test submits no other kind. Batch lines carry no trace suffix, so tests that trace targets
    // and colours make their renderers with batching off.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns&) override
    {
        std::string line = "batch ";
        for (int i = 0; i < data.count; ++i)
            line += (i != 0 ? "," : "") + static_cast<const LoggingRenderer*>(data.items[i].renderer)->m_Name;
        m_Log.push_back(line + (data.allowDynamicBatching ? " merged" : ""));
    }
    uint16_t GetDistanceSortPriority() const override { return priority; }

    // Builds by hand the entry that a cull would make. It points back at this renderer, so the
    // renderer has to stay alive until the render that uses the node has returned.
    VisibleNode MakeVisibleNode()
    {
        VisibleNode node;
        node.transform = m_TransformInfo;
        node.renderer = this;
        return node;
    }

    // Public so that a test can set it after construction; at the default of 0 renderers tie, and
    // the other sort keys decide.
    uint16_t priority = 0;

private:
    std::string m_Name;
    DrawLog& m_Log;
};

// Makes an engine object outside any scene and puts it into its default state before use. The
// caller then answers for it: the render texture and quality settings made this way are destroyed
// by their tests, while the skybox is handed to a game object.
template<class T> T* ProduceReset()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    object->Reset();
    return object;
}

// A recording device with the shader layer on it, a camera at the origin looking along +z with
// its events logged, and materials made from fixed-function shader texts.
class RenderLoopTest : public RenderingTests::RecordingDeviceFixture
{
protected:
    // The camera from the base fixture gets a plain clear, and the sky test switches that to a
    // skybox itself. The events are logged into the same list as the draws, so one comparison can
    // check how the two interleave.
    void SetUp() override
    {
        RecordingDeviceFixture::SetUp();
        camera = &MakeCamera();
        camera->SetClearFlags(Camera::kSolidColor);
        for (int event = 0; event < kCameraEventCount; ++event)
            camera->AddEventCallback(event, &LogEvent, &log);
    }

    // The user data must be a DrawLog, as registered in SetUp. Draws and Between recognise these
    // lines by their exact text, so the "event " prefix and the number format have to change
    // together with them.
    static void LogEvent(Camera&, int event, void* userData)
    {
        static_cast<DrawLog*>(userData)->push_back("event " + std::to_string(event));
    }

    Kavri::Material* MakeMaterial(const char* name, const char* shaderText) { return materials.Make(name, shaderText); }
    Kavri::Material* Opaque(const char* name)
    {
        return MakeMaterial(name, "Shader \"Test/Opaque\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    }
    // The Queue tag is what makes the loop treat these objects as transparent and sort them back
    // to front; the blend state alone is not what the tests rely on.
    Kavri::Material* Transparent(const char* name)
    {
        return MakeMaterial(name, "Shader \"Test/Transparent\" { SubShader { Tags { \"Queue\" = \"Transparent\" } "
                                  "Pass { Blend SrcAlpha OneMinusSrcAlpha Color (0, 0, 1, 0.5) } } }");
    }

    // Renders the camera from a cull that sees exactly the renderers.
    void RenderWith(std::vector<LoggingRenderer*> renderers, bool directionalShadows = false)
    {
        // No culling runs here: the nodes are entered in the order of the argument list. Tests
        // pass the renderers shuffled, so an ordered log can come from the render loop's sorting
        // and not from the input.
        CullResults results;
        for (LoggingRenderer* renderer : renderers)
            results.visibleNodes.push_back(renderer->MakeVisibleNode());
        results.isValid = true;
        // Stands in for a shadowed directional light found by the cull, without creating a light.
        // The depth texture test for shadows is the one that sets it.
        results.activeLights.hasDirectionalShadows = directionalShadows;
        RenderCamera(*camera, results, GetDefaultPassContext(), kRenderFlagSetTargetAndViewport);
    }

    // The log without the camera events.
    DrawLog Draws() const
    {
        // Keeps the order of the remaining lines, and keeps batch lines as well as single draws,
        // since it drops lines by the "event " prefix and not by what a draw looks like.
        DrawLog draws;
        for (const std::string& line : log)
            if (line.compare(0, 6, "event ") != 0)
                draws.push_back(line);
        return draws;
    }

    RenderingTests::TestMaterials materials;
    Camera* camera = nullptr;
    DrawLog log;
};

// The opaque objects stand at depths 2, 5 and 8 and the glass ones at 3 and 6. They are submitted
// as 8, 3, 2, 6, 5, so neither expected order is present in the input. With batching on, the glass
// objects still draw singly because their materials differ.
TEST_F(RenderLoopTest, OpaqueObjectsDrawFrontToBackAndTransparentOnesBackToFront)
{
    struct Case
    {
        const char* name;
        bool batching;
        DrawLog expected;
    };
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
        log.clear();
        LoggingRenderer far("far", Vector3f(0, 0, 8), {stone}, log, c.batching);
        LoggingRenderer nearest("near", Vector3f(0, 0, 2), {stone}, log, c.batching);
        LoggingRenderer middle("middle", Vector3f(0, 0, 5), {stone}, log, c.batching);
        // Back to front whatever the material.
        LoggingRenderer glassNear("glass near", Vector3f(0, 0, 3), {glassA}, log, c.batching);
        LoggingRenderer glassFar("glass far", Vector3f(0, 0, 6), {glassB}, log, c.batching);
        RenderWith({&far, &glassNear, &nearest, &glassFar, &middle});
        EXPECT_EQ(c.expected, Draws()) << c.name;
    }
}

// The depths are a 9, b 2, c 4 and d 3. Grouping leaves two submissions for four objects, with c
// (4) ahead of a (9) in one and b (2) ahead of d (3) in the other.
TEST_F(RenderLoopTest, OpaqueObjectsGroupByMaterialBeforeDistance)
{
    Kavri::Material* first = Opaque("first");
    Kavri::Material* second = Opaque("second");
    LoggingRenderer a("a", Vector3f(0, 0, 9), {first}, log);
    LoggingRenderer b("b", Vector3f(0, 0, 2), {second}, log);
    LoggingRenderer c("c", Vector3f(0, 0, 4), {first}, log);
    LoggingRenderer d("d", Vector3f(0, 0, 3), {second}, log);
    RenderWith({&a, &b, &c, &d});
    // One batch per material (in the order of their instance IDs), each front to back.
    const bool firstLeads = first->GetInstanceID() < second->GetInstanceID();
    // Instance IDs depend on what was created before this test, so the expected order of the two
    // batches is worked out from the IDs at run time. The order within a batch does not depend on
    // them.
    const DrawLog expected = firstLeads ? DrawLog{"batch c,a", "batch b,d"} : DrawLog{"batch b,d", "batch c,a"};
    EXPECT_EQ(expected, Draws());
}

TEST_F(RenderLoopTest, EmptyAndUnloadableMaterialSlotsDrawWithTheDefaultMaterial)
{
    // The second slot of "pair" names a material that no object has.
    struct UnloadableSecondSlot : LoggingRenderer
    {
        using LoggingRenderer::LoggingRenderer;
        // Slot 1 returns a reference that is set but resolves to nothing, which is a different
        // case from the null slot of "empty". Slot 0 goes to the base class and yields the real
        // material.
        PPtr<Kavri::Material> GetMaterial(int index) const override
        {
            return index == 1 ? PPtr<Kavri::Material>(-0x7FFFFFF0) : LoggingRenderer::GetMaterial(index);
        }
    };
    // The braces give a list with one null entry, so the renderer has one material slot that is
    // empty, not zero slots.
    LoggingRenderer empty("empty", Vector3f(0, 0, 2), {nullptr}, log, false);
    UnloadableSecondSlot pair("pair", Vector3f(0, 0, 4), {Opaque("stone"), nullptr}, log, false);
    RenderWith({&empty, &pair});
    DrawLog draws = Draws();
    // Sorted because the order between the default material and "stone" is not under test here,
    // just that none of the three subsets is dropped.
    std::sort(draws.begin(), draws.end());
    EXPECT_EQ((DrawLog{"draw empty", "draw pair", "draw pair/1"}), draws);
}

TEST_F(RenderLoopTest, InLinearSpaceSRGBWritesFollowTheCamerasCurrentTarget)
{
    // After the opaque objects and their image filters the camera draws on into a linear texture
    // (an intermediate target of its image filters or HDR): the transparent objects must not be
    // written as sRGB, though the camera itself targets the screen.
    PlayerSettings* const savedSettings = GetPlayerSettingsPtr();
    // The capabilities and the player settings are shared by the whole process, so both are saved
    // here and put back at the end of the test.
    const bool savedSRGB = GetGraphicsCaps().hasSRGBReadWrite;
    PlayerSettings settings;
    settings.m_ActiveColorSpace = kLinearColorSpace;
    // The manager slot now points at a local variable. The saved pointer has to be restored before
    // this function returns, or later code would read a dead object.
    SetPlayerSettings(&settings);
    GetGraphicsCaps().hasSRGBReadWrite = true;
    RenderTexture* linear = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    linear->Reset();
    linear->SetSRGBReadWrite(false);
    // A member function of a local struct cannot use the test's automatic variables, so the
    // texture reaches the callback through a static.
    static RenderTexture* s_Intermediate = nullptr;
    s_Intermediate = linear;
    struct Intermediate
    {
        static void Switch(Camera& c, int, void*) { c.SetCurrentTargetTexture(s_Intermediate); }
    };
    // The switch happens at the event that follows the opaque image filters, after the opaque run
    // and the sky and before the transparent run. The target texture set on the camera itself
    // stays unset, which is the difference the test depends on.
    camera->AddEventCallback(kCameraEventAfterImageEffectsOpaque, &Intermediate::Switch, nullptr);
    LoggingRenderer stone("stone", Vector3f(0, 0, 4), {Opaque("stone")}, log);
    LoggingRenderer glass("glass", Vector3f(0, 0, 3), {Transparent("glass")}, log);
    device.calls.clear();
    RenderWith({&stone, &glass});
    // Each run and the sky turn sRGB writes on for themselves and off again after.
    EXPECT_EQ(device.CallsOf({"SetSRGBWrite"}),
              (std::vector<std::string>{"SetSRGBWrite true", "SetSRGBWrite false", "SetSRGBWrite true",
                                        "SetSRGBWrite false", "SetSRGBWrite false", "SetSRGBWrite false"}));
    camera->RemoveEventCallbacks(kCameraEventAfterImageEffectsOpaque);
    DestroySingleObject(linear);
    GetGraphicsCaps().hasSRGBReadWrite = savedSRGB;
    SetPlayerSettings(savedSettings);
}

// The material has two passes and the renderer logs the same line for each, so the count of "draw
// tree" lines is the count of passes drawn: one without the option, two with it.
TEST_F(RenderLoopTest, APassRequiringSoftVegetationIsDrawnOnlyWhileTheQualityLevelHasIt)
{
    Kavri::Material* leaves =
        MakeMaterial("leaves", "Shader \"Test/Leaves\" { SubShader { Pass { Color (0, 1, 0, 1) } "
                               "Pass { Tags { \"RequireOptions\" = \"SoftVegetation\" } Color (0, 1, 0, 0.5) } } }");
    Object* saved = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    for (bool soft : {false, true})
    {
        // The material was made before the loop and is reused for both values, so the requirement
        // has to be checked at render time, not when the shader is parsed.
        quality->SetSoftVegetation(soft);
        log.clear();
        LoggingRenderer tree("tree", Vector3f(0, 0, 4), {leaves}, log);
        RenderWith({&tree});
        const DrawLog expected = soft ? DrawLog{"draw tree", "draw tree"} : DrawLog{"draw tree"};
        EXPECT_EQ(expected, Draws()) << "soft " << soft;
    }
    // The saved manager goes back before the test's own is destroyed, so the context never points
    // at a destroyed object.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, saved);
    DestroySingleObject(quality);
}

TEST_F(RenderLoopTest, DrawOrderFollowsLayerQueuePriorityAndDistanceSign)
{
    // Each renderer: name, place along the view axis, transparent or not, sorting data
    // (layer/order word), priority, custom queue of its own material (-1: the shader's).
    struct Made
    {
        const char* name;
        float z;
        bool transparent;
        uint32_t layering;
        uint16_t priority;
        int queue;
    };
    struct Case
    {
        const char* name;
        bool orthographic;
        std::vector<Made> renderers;
        DrawLog expected;
    };
    // Where a queue or layer is tested, distance is set against it: queue 2000 stands at depth 8
    // and 2450 at depth 2, so sorting by distance alone would give the reverse. The priority cases
    // put both objects at depth 4 to leave the decision to priority. In the orthographic cases -3
    // must sort below 2; by magnitude it would fall between 2 and 8.
    const Case cases[] = {
        {"a lower queue first, whatever the distance",
         false,
         {{"far geometry", 8, false, 0, 0, 2000}, {"near alpha test", 2, false, 0, 0, 2450}},
         {"draw far geometry", "draw near alpha test"}},
        {"a lower layer/order word first",
         false,
         {{"near high", 2, false, 1, 0, 2000}, {"far low", 8, false, 0, 0, 2000}},
         {"draw far low", "draw near high"}},
        {"opaque at equal distance: higher priority first",
         false,
         {{"low", 4, false, 0, 1, 2000}, {"high", 4, false, 0, 7, 2000}},
         {"draw high", "draw low"}},
        {"transparent at equal distance: lower priority first",
         false,
         {{"high", 4, true, 0, 7, -1}, {"low", 4, true, 0, 1, -1}},
         {"draw low", "draw high"}},
        // Orthographic sorting uses the signed view depth: an object behind the camera plane is
        // nearest of all for the opaque order and farthest for the transparent one.
        {"orthographic opaque across the camera plane",
         true,
         {{"ahead far", 8, false, 0, 0, 2000}, {"behind", -3, false, 0, 0, 2000}, {"ahead near", 2, false, 0, 0, 2000}},
         {"draw behind", "draw ahead near", "draw ahead far"}},
        {"orthographic transparent across the camera plane",
         true,
         {{"ahead near", 2, true, 0, 0, -1}, {"behind", -3, true, 0, 0, -1}, {"ahead far", 8, true, 0, 0, -1}},
         {"draw ahead far", "draw ahead near", "draw behind"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        camera->SetOrthographic(c.orthographic);
        // Held through pointers because the render list keeps raw addresses, which must stay valid
        // while this vector grows. The owners live until the end of the case, after the render has
        // returned.
        std::vector<std::unique_ptr<LoggingRenderer>> made;
        std::vector<LoggingRenderer*> renderers;
        std::map<std::pair<bool, int>, Kavri::Material*> byQueue;
        for (const Made& m : c.renderers)
        {
            // Renderers of one queue share a material, so that the draw state does not order them.
            Kavri::Material*& material = byQueue[std::make_pair(m.transparent, m.queue)];
            // Looking up a new key in the map inserts a null pointer, so null means the first
            // renderer of this kind and queue. The reference writes the new material straight back
            // into the map for the next one. A transparent and an opaque renderer get separate
            // materials even if their queue numbers match.
            if (material == nullptr)
            {
                material = m.transparent ? Transparent(m.name) : Opaque(m.name);
                material->SetCustomRenderQueue(m.queue);
            }
            made.push_back(std::make_unique<LoggingRenderer>(m.name, Vector3f(0, 0, m.z),
                                                             std::vector<Kavri::Material*>{material}, log, false));
            made.back()->SetGlobalLayeringData(m.layering);
            made.back()->priority = m.priority;
            renderers.push_back(made.back().get());
        }
        RenderWith(renderers);
        EXPECT_EQ(c.expected, Draws()) << c.name;
    }
    camera->SetOrthographic(false);
}

// The renderers write to the log and not to the device, so the sky's draws have to be counted from
// the device's record. The two counts together show that six draws fall between the sky's events
// and that the whole render has no others.
TEST_F(RenderLoopTest, CameraEventsFrameTheSkyBetweenOpaqueAndTransparentObjects)
{
    // Six passes, one for each face of the sky, which is where the six expected draws come from.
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
    // Each callback stores how many draws the device has recorded so far, and the difference
    // between the two is the sky's share. The counts are static because the functions of a local
    // struct cannot reach the test's locals.
    struct Counter
    {
        static void Before(Camera&, int, void* device)
        {
            s_SkyDrawsBefore = static_cast<RecordingGfxDevice*>(device)->CallsOf({"DrawBuffers"}).size();
        }
        static void After(Camera&, int, void* device)
        {
            s_SkyDrawsAfter = static_cast<RecordingGfxDevice*>(device)->CallsOf({"DrawBuffers"}).size();
        }
    };
    camera->AddEventCallback(kCameraEventBeforeSkybox, &Counter::Before, &device);
    camera->AddEventCallback(kCameraEventAfterSkybox, &Counter::After, &device);

    LoggingRenderer stone("stone", Vector3f(0, 0, 4), {Opaque("stone")}, log);
    LoggingRenderer glass("glass", Vector3f(0, 0, 3), {Transparent("glass")}, log);
    // Empties the record first, since the last check counts the draws of the entire render and
    // setup calls must not be among them.
    device.TakeCalls();
    RenderWith({&glass, &stone});
    // Events 14 and 15 are the pair around the sky. They come directly after the opaque pair 10
    // and 11 and ahead of 12 and 13, so the numbers do not rise in the order of firing.
    const DrawLog expected = {"event 10", "draw stone", "event 11", "event 14", "event 15", "event 12", "event 13",
                              "event 16", "draw glass", "event 17", "event 18", "event 19", "event 20"};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(6u, s_SkyDrawsAfter - s_SkyDrawsBefore) << "one draw per face between the sky's events";
    EXPECT_EQ(6u, device.CallsOf({"DrawBuffers"}).size()) << "nothing else is drawn through the device";
}

// Feeds the batch renderer directly, without a camera or sorting, so the cases control exactly
// which draws follow each other. A run of two or more goes out through RenderMultiple and a run of
// one through Render, which the log shows as "batch" or "draw".
TEST_F(RenderLoopTest, BatchRendererSubmitsRunsOfOneKey)
{
    Kavri::Material* material = Opaque("m");
    LoggingRenderer a("a", Vector3f(0, 0, 1), {material}, log);
    LoggingRenderer b("b", Vector3f(0, 0, 2), {material}, log);
    LoggingRenderer lone("lone", Vector3f(0, 0, 3), {material}, log, false);
    const VisibleNode nodeA = a.MakeVisibleNode(), nodeB = b.MakeVisibleNode(), nodeLone = lone.MakeVisibleNode();
    // "positions" and "other" hold the same binding but are two objects, and the case with new
    // channels expects them to split the batch. Equal contents are therefore not enough to
    // continue a run; callers have to pass the same channel object.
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
    // In the case with "lone", a is pending when a renderer without batching arrives. It has to be
    // drawn before "lone" to keep the submission order, and b cannot join it afterwards even
    // though their keys are equal.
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
        BatchRenderer batch;
        batch.SetDevice(device);
        for (const Step& step : c.steps)
            batch.Add(*step.renderer, *step.node, 0, *step.channels);
        // The last run stays pending until this call, so leaving it out would lose the final draw
        // of a case. The renderers and nodes must still be alive here.
        batch.Flush();
        EXPECT_EQ(c.expected, log) << c.name;
        EXPECT_FALSE(batch.HasPending()) << c.name;
    }
}

// A frame without an on-screen camera says so once, until a level load clears the printed-once set.
TEST_F(RenderLoopTest, AFrameWithoutCamerasSaysSoOncePerScene)
{
    // Hides the fixture's draw log within this test; the counts below are of captured engine
    // messages.
    KavriTestSupport::LogCapture log;
    RenderOnscreenCameras();
    RenderOnscreenCameras();
    EXPECT_EQ(1, log.Count("No cameras rendering")) << log.Text();
    ClearPrintedOnceMessages();
    RenderOnscreenCameras();
    EXPECT_EQ(2, log.Count("No cameras rendering")) << log.Text();
    Camera& camera = MakeCamera();
    camera.AddToManager();
    // Clearing the set again matters: without it the message would stay away because it was
    // already printed, and the unchanged count of 2 would say nothing about the new camera.
    ClearPrintedOnceMessages();
    RenderOnscreenCameras();
    EXPECT_EQ(2, log.Count("No cameras rendering")) << log.Text();
    camera.RemoveFromManager();
}

// Sorting by depth alone would give -1, 0, 1, 1, 5. The expected order has "texture 5" ahead of
// "screen 0", because the off-screen pass runs first and sorts its own cameras. The two screen
// cameras at depth 1 keep the order in which they were added.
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
    static DrawLog s_Order;
    // Statics keep their contents if the test is run again in one process, so the lists are
    // emptied first.
    s_Order.clear();
    // The engine-wide before-render list runs for each camera too, before it draws.
    static DrawLog s_Prepared;
    s_Prepared.clear();
    struct Recorder
    {
        static void After(Camera& c, int, void*) { s_Order.push_back(c.GetGameObjectPtr()->GetName()); }
        static void Before(const Camera& c) { s_Prepared.push_back(c.GetGameObjectPtr()->GetName()); }
    };
    // This list belongs to the whole process, so the function must be unregistered again before
    // the test ends; otherwise cameras of later tests would still be recorded.
    GlobalCallbacks::Get().beforeCameraRender.Register(&Recorder::Before);
    std::vector<Camera*> cameras;
    for (const Made& m : made)
    {
        Camera& c = MakeCamera();
        c.GetGameObjectPtr()->SetName(m.name);
        c.SetDepth(m.depth);
        if (m.offscreen)
            c.SetTargetTexture(texture);
        c.AddEventCallback(kCameraEventAfterEverything, &Recorder::After, nullptr);
        c.AddToManager();
        cameras.push_back(&c);
    }
    RenderOffscreenCameras();
    RenderOnscreenCameras();
    GlobalCallbacks::Get().beforeCameraRender.Unregister(&Recorder::Before);
    EXPECT_EQ((DrawLog{"texture -1", "texture 5", "screen 0", "screen 1a", "screen 1b"}), s_Order);
    // Equal lists mean that each camera passed through the global callback once, in the same order
    // in which the cameras finished.
    EXPECT_EQ(s_Order, s_Prepared);
    // The cameras leave the manager before the texture that two of them render into is destroyed.
    for (Camera* c : cameras)
        c->RemoveFromManager();
    DestroySingleObject(texture);
}

// Cameras for other displays render only while their display is active; one for a display past
// the table disables itself when added.
TEST_F(RenderLoopTest, OnscreenCamerasOfInactiveDisplaysAreSkipped)
{
    // The table has three entries with the middle one inactive, and the loop below makes four
    // cameras. Display 1 is thus in the table but skipped when rendering, while display 3 is
    // beyond it and is already rejected when its camera is added.
    RenderManager& manager = GetRenderManager();
    std::vector<RenderManager::Display> displays(3);
    displays[0] = {100, 100, true};
    displays[1] = {64, 32, false};
    displays[2] = {32, 64, true};
    manager.SetDisplays(displays);
    static DrawLog s_Order;
    s_Order.clear();
    struct Recorder
    {
        static void After(Camera& c, int, void*) { s_Order.push_back(c.GetGameObjectPtr()->GetName()); }
    };
    const char* const names[] = {"display 0", "display 1", "display 2", "display 3"};
    std::vector<Camera*> cameras;
    for (uint32_t display = 0; display < 4; ++display)
    {
        Camera& c = MakeCamera();
        c.GetGameObjectPtr()->SetName(names[display]);
        c.SetTargetDisplay(display);
        c.AddEventCallback(kCameraEventAfterEverything, &Recorder::After, nullptr);
        c.AddToManager();
        cameras.push_back(&c);
    }
    EXPECT_FALSE(cameras[3]->GetEnabled()) << "display 3 is past the table";
    RenderOnscreenCameras();
    EXPECT_EQ((DrawLog{"display 0", "display 2"}), s_Order);
    for (Camera* c : cameras)
        c->RemoveFromManager();
    // The render manager is shared between tests, so the display table is emptied again.
    manager.SetDisplays({});
}

// Each on-screen camera switches the device to its display's window once a further display is
// active (display 0: the main window), and the frame's cameras end on the main window, where
// what draws after them belongs; without further displays the device is never switched.
TEST_F(RenderLoopTest, CamerasSwitchTheDeviceToTheirDisplaysWindowAndTheFrameEndsOnTheMainOne)
{
    RenderManager& manager = GetRenderManager();
    camera->RemoveFromManager();
    struct Case
    {
        const char* what;
        std::vector<RenderManager::Display> displays;
        std::vector<std::string> switches;
    };
    // In the active case the three cameras, on displays 0, 1 and 0, give the first three switches.
    // The fourth is the return to the main window at the end of the frame, which is issued even
    // though the device is already there.
    const Case cases[] = {
        {"one display", {}, {}},
        {"a further display, inactive", {{100, 100, true}, {64, 32, false}}, {}},
        {"a further display, active",
         {{100, 100, true}, {64, 32, true}},
         {"SetDisplayTarget 0", "SetDisplayTarget 1", "SetDisplayTarget 0", "SetDisplayTarget 0"}},
    };
    for (const Case& c : cases)
    {
        manager.SetDisplays(c.displays);
        std::vector<Camera*> cameras;
        for (uint32_t display : {0u, 1u, 0u})
        {
            Camera& made = MakeCamera();
            made.SetTargetDisplay(display);
            // The depth is the camera's index, 0, 1 and 2, so the rendering order is the creation
            // order and the switches can be compared one by one.
            made.SetDepth(float(cameras.size()));
            made.AddToManager();
            cameras.push_back(&made);
        }
        device.TakeCalls();
        RenderOnscreenCameras();
        EXPECT_EQ(device.CallsOf({"SetDisplayTarget"}), c.switches) << c.what;
        for (Camera* made : cameras)
            made->RemoveFromManager();
    }
    manager.SetDisplays({});
}

// The depth, depth-normals and replacement-shader passes. Every draw names its target and the
// colour its pass set, so a trace shows which objects each pass drew, with which pass, where.
// Materials: "stone" (opaque, with a shadow caster, RenderType Opaque), "leaf" (cut-out, a shadow
// caster, RenderType TransparentCutout), "plain" (opaque, no shadow caster, no RenderType) and
// "glass" (transparent, with a shadow caster, RenderType Transparent).
class ObjectPassTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        RenderLoopTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        // A full copy, taken before any change below. Tests in this class may alter the
        // capabilities freely, because TearDown writes the copy back.
        m_SavedCaps = caps;
        caps.hasRenderToTexture = true;
        caps.npotRT = 1;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.supportsRenderTextureFormat[kRTFormatUNorm8x4] = true;
        // The pool is global and may already exist. Remembering whether this fixture made it keeps
        // TearDown from deleting a pool that belongs to someone else.
        if (GetTempRenderTexturePool() == nullptr)
        {
            CreateTempRenderTexturePool();
            m_MadePool = true;
        }
        s_DrawTraceDevice = &device;
        GetRenderManager().SetCurrentCamera(camera);
        // The colours tell the passes apart in the trace. An ordinary pass draws stone red, leaf
        // magenta, plain white and glass blue; the shadow casters draw green for stone and glass
        // and cyan for leaf.
        stone = MakeMaterial("stone", "Shader \"Test/Stone\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
                                      "Pass { Color (1, 0, 0, 1) } "
                                      "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 1, 0, 1) } } }");
        leaf = MakeMaterial("leaf", "Shader \"Test/Leaf\" { SubShader { Tags { \"Queue\" = \"AlphaTest\" "
                                    "\"RenderType\" = \"TransparentCutout\" } Pass { Color (1, 0, 1, 1) } "
                                    "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 1, 1, 1) } } }");
        plain = MakeMaterial("plain", "Shader \"Test/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }");
        glass = MakeMaterial("glass", "Shader \"Test/Glass\" { SubShader { Tags { \"Queue\" = \"Transparent\" "
                                      "\"RenderType\" = \"Transparent\" } Pass { Color (0, 0, 1, 1) } "
                                      "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (0, 1, 0, 1) } } }");
    }
    void TearDown() override
    {
        // The trace pointer refers to this fixture's device, so it is cleared before the base
        // class tears down. It also turns the suffix off again for tests that expect short lines.
        s_DrawTraceDevice = nullptr;
        GetRenderManager().SetCurrentCamera(nullptr);
        if (m_MadePool)
            DeleteTempRenderTexturePool();
        GetGraphicsCaps() = m_SavedCaps;
        RenderLoopTest::TearDown();
    }

    // A replacement shader: one sub-shader per (RenderType value, colour); an empty value gives
    // a sub-shader without the tag.
    Shader* MakeReplacement(const char* name, std::vector<std::pair<const char*, const char*>> subShaders)
    {
        // The pairs become sub-shaders in the order given, so a pair's position is the sub-shader
        // index that the tests expect. {"Opaque", "0, 0, 1, 1"} turns into a SubShader with the
        // tag RenderType = Opaque and one pass of that colour.
        std::string text = std::string("Shader \"") + name + "\" { ";
        for (const auto& sub : subShaders)
            text += std::string("SubShader { ") +
                    (*sub.first != 0 ? std::string("Tags { \"RenderType\" = \"") + sub.first + "\" } " : "") +
                    "Pass { Color (" + sub.second + ") } } ";
        text += "}";
        return MakeMaterial(name, text.c_str())->GetShader();
    }

    // The lines of the log between two camera events.
    DrawLog Between(int first, int last) const
    {
        // The two marker lines are left out, but another event that fires between them would be
        // included. The result is empty if the first event did not fire, and runs to the end of
        // the log if the last one did not.
        DrawLog lines;
        bool inside = false;
        for (const std::string& line : log)
        {
            if (line == "event " + std::to_string(first))
                inside = true;
            else if (line == "event " + std::to_string(last))
                inside = false;
            else if (inside)
                lines.push_back(line);
        }
        return lines;
    }

    Kavri::Material* stone = nullptr;
    Kavri::Material* leaf = nullptr;
    Kavri::Material* plain = nullptr;
    Kavri::Material* glass = nullptr;

private:
    GraphicsCaps m_SavedCaps;
    bool m_MadePool = false;
};

TEST_F(ObjectPassTest, ReplacementSubShaderFollowsTheTagValue)
{
    // Opaque is deliberately second here. Stone's expected index of 1 can then come from matching
    // the tag value, since a lookup that fell back to the first sub-shader would give 0.
    Shader* replacement =
        MakeReplacement("Test/ReplaceByType", {{"TransparentCutout", "0, 0, 0, 1"}, {"Opaque", "0.5, 0.5, 0.5, 1"}});
    const RuntimeShader* runtime = replacement->GetRuntimeShader();
    ASSERT_NE(nullptr, runtime);
    const int renderType = GetShaderTagID("RenderType");
    struct Case
    {
        const char* name;
        Kavri::Material* material;
        const RuntimeShader* replacement;
        int tag;
        // An index into the replacement's sub-shaders, or into the material's own shader when
        // there is no replacement; -1 means that no sub-shader applies.
        int expected;
    };
    const Case cases[] = {
        {"no replacement: the shader's own active sub-shader", stone, nullptr, renderType, 0},
        {"no tag: the replacement's first", leaf, runtime, -1, 0},
        {"the value Opaque", stone, runtime, renderType, 1},
        {"the value TransparentCutout", leaf, runtime, renderType, 0},
        {"no value for the tag", plain, runtime, renderType, -1},
        {"a value no sub-shader carries", glass, runtime, renderType, -1},
        {"a tag the replacement does not use", stone, runtime, GetShaderTagID("Queue"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetReplacementSubShaderIndex(*c.material->GetRuntimeShader(), c.replacement, c.tag))
            << c.name;
}

TEST_F(ObjectPassTest, DepthKeyPacksSubShaderBatchDepthAndMaterial)
{
    struct Case
    {
        const char* name;
        int subShader, staticBatch;
        float depth;
        int material;
        uint32_t expected;
    };
    // From the top, the fields take 5, 8, 10 and 5 bits, and the lowest four stay 0 in these
    // cases. Sub-shader 33 is binary 100001 and keeps 1; batch 0x1A5 keeps 0xA5. Depth 2.0 shifts
    // down to 0x100, 3.0 to 0x101 and -2.0 to 0x300 before moving up to bit 9.
    const Case cases[] = {
        {"sub-shader in bits 27-31", 3, 0, 0.0f, 0, 3u << 27},
        {"only its low five bits", 33, 0, 0.0f, 0, 1u << 27},
        {"static batch in bits 19-26, low eight bits", 0, 0x1A5, 0.0f, 0, 0xA5u << 19},
        // 2.0f is 0x40000000: sign 0, exponent 128, first mantissa bit 0.
        {"depth: the float's top ten bits", 0, 0, 2.0f, 0, (0x40000000u >> 22) << 9},
        {"depth 3.0 differs from 2.0 in the first mantissa bit", 0, 0, 3.0f, 0, (0x40400000u >> 22) << 9},
        {"negative depth sets the top bit", 0, 0, -2.0f, 0, (0xC0000000u >> 22) << 9},
        {"material bits 1-5 in bits 4-8", 0, 0, 0.0f, 0x7F, 0x1Fu << 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, MakeObjectPassKey(c.subShader, c.staticBatch, c.depth, c.material)) << c.name;
    // Ten bits hold the sign, the eight exponent bits and one mantissa bit, so each power of two
    // is split into just two steps. Depths from 2 up to 3 share one step and those from 3 up to 4
    // the next, and objects within a step are not ordered by depth.
    EXPECT_EQ(MakeObjectPassKey(0, 0, 2.0f, 0), MakeObjectPassKey(0, 0, 2.9f, 0))
        << "depths sharing the top ten bits share the key";
}

TEST_F(ObjectPassTest, DepthTextureDrawsOpaqueShadowCastersIntoItsOwnTarget)
{
    struct Case
    {
        const char* name;
        uint32_t mode;
        DrawLog depthPass;
    };
    const Case cases[] = {
        {"no depth texture asked for", 0, {}},
        // Front to back does not matter here: one batch per material, in key order; the pass is
        // the shadow caster's (green), the target the depth texture; no plain (no caster), no
        // glass (transparent).
        {"depth texture",
         kDepthTextureModeDepth,
         {"draw stone in Camera DepthTexture [0 1 0 1]", "draw leaf in Camera DepthTexture [0 1 1 1]"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        camera->SetDepthTextureMode(c.mode);
        LoggingRenderer a("stone", Vector3f(0, 0, 4), {stone}, log, false);
        LoggingRenderer b("leaf", Vector3f(0, 0, 5), {leaf}, log, false);
        LoggingRenderer p("plain", Vector3f(0, 0, 3), {plain}, log, false);
        LoggingRenderer g("glass", Vector3f(0, 0, 2), {glass}, log, false);
        RenderWith({&g, &p, &b, &a});
        // Both lists are sorted before they are compared, because the order of two materials in
        // this pass is not what the test is about.
        DrawLog depthPass = Between(kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture);
        std::sort(depthPass.begin(), depthPass.end());
        DrawLog expected = c.depthPass;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, depthPass) << c.name << "\n" << ::testing::PrintToString(log);
        // The camera's own image follows on the screen, with every object's own pass.
        const DrawLog image = Between(kCameraEventBeforeForwardOpaque, kCameraEventAfterForwardOpaque);
        // Stone, leaf and plain are the three in the forward opaque section; glass draws later, in
        // the transparent part. The count holds with and without the depth pass, so that pass
        // takes nothing away from the main image.
        EXPECT_EQ(3u, image.size()) << c.name;
        for (const std::string& line : image)
            EXPECT_NE(std::string::npos, line.find(" in screen ")) << c.name << ": " << line;
        EXPECT_EQ(nullptr, camera->GetDepthTexture()) << c.name << ": given back when the render ends";
        // The depth texture comes from the temporary pool. A count of 0 shows that the render
        // returned it, which a null pointer on the camera would not prove by itself.
        EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount()) << c.name;
    }
}

// The camera's depth texture mode is left alone here, so a depth pass can come just from the
// light. The first case meets the three conditions, and each of the others switches off exactly
// one of them.
TEST_F(ObjectPassTest, AShadowedDirectionalLightAsksForTheDepthTextureWhereShadowsAreCollectedOnScreen)
{
    struct Case
    {
        const char* name;
        bool screenSpace, directionalShadows, shadowsEnabled;
        bool depthTexture;
    };
    const Case cases[] = {
        {"collected on screen", true, true, true, true},
        {"no shadowed directional light", true, false, true, false},
        {"shadows off in the quality level", true, true, false, false},
        {"the device samples the map itself", false, true, true, false},
    };
    // A device that can render shadow maps; the quality level turns shadows on or off.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToCubemap = true;
    caps.maxMRTs = std::max(caps.maxMRTs, 1);
    QualitySettings* quality = ProduceReset<QualitySettings>();
    Object* savedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    for (const Case& c : cases)
    {
        log.clear();
        caps.hasScreenSpaceShadows = c.screenSpace;
        // The current level is copied, changed and installed as the single level at index 0, so
        // its remaining values stay at their defaults.
        QualitySetting level = quality->GetCurrent();
        level.shadows = c.shadowsEnabled ? 1 : 0;
        level.shadowDistance = 50.0f;
        quality->SetQualitySettings({level}, 0);
        LoggingRenderer a("stone", Vector3f(0, 0, 4), {stone}, log, false);
        RenderWith({&a}, c.directionalShadows);
        const DrawLog depthPass = Between(kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture);
        // One shadow caster is in view, so a size of 1 means that the depth pass ran and 0 that it
        // was skipped.
        EXPECT_EQ(c.depthTexture ? 1u : 0u, depthPass.size()) << c.name << "\n" << ::testing::PrintToString(log);
    }
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedQuality);
    DestroySingleObject(quality);
}

// The value returned by MakeReplacement is not needed: making the shader under this name is enough
// for the camera to find it. The next test runs the same mode without making it.
TEST_F(ObjectPassTest, DepthNormalsTextureDrawsTheReplacementChosenByRenderType)
{
    // Opaque in blue, cut-out in yellow; no sub-shader for "Transparent".
    MakeReplacement("Hidden/Camera-DepthNormalTexture",
                    {{"Opaque", "0, 0, 1, 1"}, {"TransparentCutout", "1, 1, 0, 1"}});
    camera->SetDepthTextureMode(kDepthTextureModeDepthNormals);
    LoggingRenderer a("stone", Vector3f(0, 0, 4), {stone}, log, false);
    LoggingRenderer b("leaf", Vector3f(0, 0, 5), {leaf}, log, false);
    LoggingRenderer p("plain", Vector3f(0, 0, 3), {plain}, log, false);
    LoggingRenderer g("glass", Vector3f(0, 0, 2), {glass}, log, false);
    RenderWith({&g, &p, &b, &a});
    // Sorted by sub-shader before depth: Opaque's sub-shader 0 first. plain (no RenderType) and
    // glass (no matching sub-shader) are skipped.
    const DrawLog expected = {"draw stone in Camera DepthNormalsTexture [0 0 1 1]",
                              "draw leaf in Camera DepthNormalsTexture [1 1 0 1]"};
    EXPECT_EQ(expected, Between(kCameraEventBeforeDepthNormalsTexture, kCameraEventAfterDepthNormalsTexture));
    // Asking for depth and normals does not bring in the separate depth pass; the two modes are
    // independent bits of the camera's setting.
    EXPECT_TRUE(Between(kCameraEventBeforeDepthTexture, kCameraEventAfterDepthTexture).empty());
    EXPECT_EQ(nullptr, camera->GetDepthNormalsTexture());
}

TEST_F(ObjectPassTest, DepthNormalsTextureIsSkippedWithoutItsShader)
{
    camera->SetDepthTextureMode(kDepthTextureModeDepthNormals);
    LoggingRenderer a("stone", Vector3f(0, 0, 4), {stone}, log, false);
    RenderWith({&a});
    // The whole log is compared, so this also shows that no replacement or shadow caster pass drew
    // the object. Its own red pass on the screen is the one draw left.
    EXPECT_EQ(DrawLog{"draw stone in screen [1 0 0 1]"}, Draws());
    EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount());
}

// Leaf has a RenderType that the replacement lacks, and plain has none, so both are missing when a
// tag is given. The third sub-shader has no tag and does not act as a fallback for them: its black
// appears in no expected line.
TEST_F(ObjectPassTest, RenderWithShaderDrawsTaggedObjectsWithTheReplacementAndSkipsTheRest)
{
    Shader* replacement =
        MakeReplacement("Test/Replacement",
                        {{"Opaque", "0.5, 0.5, 0.5, 1"}, {"Transparent", "0.25, 0.25, 0.25, 1"}, {"", "0, 0, 0, 1"}});
    struct Case
    {
        const char* name;
        const char* tag;
        bool throughCamera; // SetReplacementShader and the render manager's frame, else RenderWithShader
        DrawLog expected;
    };
    const Case cases[] = {
        // The replacement's sub-shaders carry no queue: every object is opaque (order by state).
        {"by RenderType",
         "RenderType",
         false,
         {"draw glass in screen [0.25 0.25 0.25 1]", "draw stone in screen [0.5 0.5 0.5 1]"}},
        {"no tag: sub-shader 0 for everything",
         "",
         false,
         {"draw glass in screen [0.5 0.5 0.5 1]", "draw leaf in screen [0.5 0.5 0.5 1]",
          "draw plain in screen [0.5 0.5 0.5 1]", "draw stone in screen [0.5 0.5 0.5 1]"}},
        {"a camera's replacement shader",
         "RenderType",
         true,
         {"draw glass in screen [0.25 0.25 0.25 1]", "draw stone in screen [0.5 0.5 0.5 1]"}},
    };
    for (const Case& c : cases)
    {
        log.clear();
        LoggingRenderer a("stone", Vector3f(0, 0, 4), {stone}, log, false);
        LoggingRenderer b("leaf", Vector3f(0, 0, 5), {leaf}, log, false);
        LoggingRenderer p("plain", Vector3f(0, 0, 3), {plain}, log, false);
        LoggingRenderer g("glass", Vector3f(0, 0, 2), {glass}, log, false);
        // Both routes do their own culling, so the renderers have to be in the scene; RenderWith
        // with its hand-made cull result would bypass what is tested here.
        RendererScene& scene = GetRendererScene();
        for (LoggingRenderer* renderer : {&a, &b, &p, &g})
            scene.AddRenderer(renderer);
        if (c.throughCamera)
        {
            camera->SetReplacementShader(replacement->GetInstanceID(), c.tag);
            camera->AddToManager();
            RenderOnscreenCameras();
            camera->RemoveFromManager();
            // The camera serves the later cases too, so its replacement is taken off again; 0 and
            // an empty tag stand for none.
            camera->SetReplacementShader(0, "");
        }
        else
            StandaloneRender(*camera, kRenderFlagSetTargetAndViewport, replacement, c.tag);
        // The scene holds pointers to the local renderers, so it is emptied before they go out of
        // scope at the end of the case. Removing from the back avoids relying on how the remaining
        // indices shift.
        while (scene.GetRendererCount() > 0)
            scene.RemoveRenderer(scene.GetRendererCount() - 1);
        DrawLog draws = Draws();
        std::sort(draws.begin(), draws.end());
        EXPECT_EQ(c.expected, draws) << c.name;
    }
}
} // namespace

// The vertex inputs a pass draws with: a fixed-function pass without bindings of its own feeds
// the mesh's first texture coordinates to texture unit 0 and its second to unit 1 (input slots 4
// and 5; slot 3 is the device's unspecified coordinate, which no unit reads), and one with
// bindings keeps its own.
TEST_F(RenderLoopTest, FixedFunctionPassesFeedTextureCoordinatesToTheirUnits)
{
    // In the second case the pass sends the mesh's second coordinates to the first texture unit,
    // so slot 4 holds TexCoord1 where the default has TexCoord0. It names no normal, and none is
    // added.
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
        ASSERT_NE(nullptr, shader) << c.what;
        // Applying the pass returns the channels it will draw with, so the bindings are read from
        // the result of the real call and not from the parsed shader.
        const ChannelAssigns* channels = SetPassWithShader(*material, 0, *shader, GetDefaultPassContext(), 0);
        ASSERT_NE(nullptr, channels) << c.what;
        uint32_t expectedSlots = 0;
        for (const auto& [slot, channel] : c.bound)
        {
            EXPECT_EQ(channel, channels->GetSourceForTarget(slot)) << c.what << ", slot " << slot;
            expectedSlots |= 1u << slot;
        }
        // The loop above checks the slots that should be bound; comparing the whole mask also
        // catches a slot bound in addition. Slots 0, 2, 4 and 5 give 1 + 4 + 16 + 32 = 53 in the
        // first case, and slots 0 and 4 give 17 in the second.
        EXPECT_EQ(expectedSlots, channels->GetTargetMap()) << c.what;
    }
}
