// The frame: every module slot, the platform's screenshot step and the screen's resolution
// step in their places, the frame-rate limit's arithmetic, the fixed-step counts, presentation
// timing and the screen's copy pass for devices that present through a blit, and the refusals
// (re-entry, lost device).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/SoftwareCursor.h"
#include "Runtime/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderDeviceServices.h"
#include "Tests/Support/LogCapture.h"

using namespace PlayerTests;

namespace
{
const char* const kSlotNames[30] = {"navMeshUpdate",
                                    "navMeshLateUpdate",
                                    "animatorFixedUpdateLate",
                                    "animatorUpdateLate",
                                    "animatorUpdate",
                                    "animatorFixedUpdate",
                                    "physicsFixedUpdate",
                                    "physicsInterpolate",
                                    "physicsUpdateWhenTimeStopped",
                                    "physicsPreRender",
                                    "physicsFirstFixedStep",
                                    "physics2DInterpolate",
                                    "physics2DFixedUpdate",
                                    "legacyAnimationSpare",
                                    "legacyAnimationUpdate",
                                    "canvasUpdate",
                                    "canvasLateUpdate",
                                    "canvasBeforeRender",
                                    "canvasFrameStart",
                                    "canvasPrepareRender",
                                    "canvasSendWillRender",
                                    "frameStartEarly",
                                    "frameStartFirst",
                                    "textRenderingFrameStart",
                                    "particleSystemUpdate",
                                    "particleSystemEndUpdate",
                                    "legacyParticlesUpdate",
                                    "windUpdate",
                                    "giUpdate",
                                    "nscreenUpdate"};

// A skinned mesh renderer on an active game object whose skinning the trace follows: the frame's
// skinning pass clears the renderer's "skin before the draw" mark, and the first slot called after
// that notes "skinning" before itself. The renderer becomes visible again (as when a camera sees
// it) whenever the test says so.
class WatchedSkinnedRenderer
{
public:
    WatchedSkinnedRenderer()
    {
        m_GameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
        m_GameObject->SetActiveBitInternal(true);
        Kavri::Component* transform = static_cast<Kavri::Component*>(Object::Produce(ClassID(Transform)));
        Kavri::GameObject::AddComponentInternal(*m_GameObject, *transform);
        s_Renderer = static_cast<SkinnedMeshRenderer*>(Object::Produce(ClassID(SkinnedMeshRenderer)));
        s_Renderer->Reset();
        Kavri::GameObject::AddComponentInternal(*m_GameObject, *s_Renderer);
    }
    ~WatchedSkinnedRenderer()
    {
        while (m_GameObject->GetComponentCount() > 0)
        {
            Kavri::Component* component = m_GameObject->GetComponentPtrAtIndex(0);
            Kavri::GameObject::RemoveComponentFromGameObjectInternal(*component);
            DestroySingleObject(component);
        }
        DestroySingleObject(m_GameObject);
        s_Renderer = nullptr;
        s_Pending = false;
    }
    WatchedSkinnedRenderer(const WatchedSkinnedRenderer&) = delete;
    WatchedSkinnedRenderer& operator=(const WatchedSkinnedRenderer&) = delete;

    static void BecomeVisible()
    {
        s_Renderer->BecameVisible();
        s_Pending = s_Renderer->GetSkinBeforeDraw();
    }
    static void NoteSkinning()
    {
        if (s_Renderer == nullptr || !s_Pending || s_Renderer->GetSkinBeforeDraw())
            return;
        Trace().push_back("skinning");
        s_Pending = false;
    }

private:
    Kavri::GameObject* m_GameObject;
    static inline SkinnedMeshRenderer* s_Renderer = nullptr;
    static inline bool s_Pending = false;
};

template<int Slot> void RecordSlot()
{
    WatchedSkinnedRenderer::NoteSkinning();
    Trace().push_back(kSlotNames[Slot]);
}

template<int Slot> void RecordTimeSlot(TimeManager&) { Trace().push_back(kSlotNames[Slot]); }

template<int... Slots> void FillEverySlot(std::integer_sequence<int, Slots...>)
{
    PlayerLoopCallback* slots = reinterpret_cast<PlayerLoopCallback*>(&gPlayerLoopCallbacks);
    ((slots[Slots] = &RecordSlot<Slots>), ...);
    gPlayerLoopCallbacks.physicsInterpolate = &RecordTimeSlot<7>;
    gPlayerLoopCallbacks.physicsFirstFixedStep = &RecordTimeSlot<10>;
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    PlayerWorld m_World;
};

// How many times the trace holds the entry.
int CountOf(const std::string& entry)
{
    int count = 0;
    for (const std::string& traced : Trace())
        count += traced == entry ? 1 : 0;
    return count;
}
} // namespace

TEST_F(PlayerLoopTest, AFrameCallsEverySlotAndStepInItsPlace)
{
    TracingScreen screen;
    m_World.InstallDevice();
    FillEverySlot(std::make_integer_sequence<int, 30>());
    // The first frame after a reset takes one fixed step without moving the clocks and presents
    // at once; from the second on, each frame is presented at the start of the next one.
    m_World.Frame(0.0);
    m_World.Frame(0.02);
    Trace().clear();
    // 0.02 s later: exactly one fixed step is due.
    m_World.Frame(0.02);

    const std::vector<std::string> expected = {
        "frameStartFirst", "frameStartEarly",
        // preparation
        "nscreenUpdate", "updateCursorInsideWindow", "present", "textRenderingFrameStart", "canvasFrameStart",
        // the fixed step
        "physicsFirstFixedStep", "animatorFixedUpdate", "legacyAnimationUpdate", "physicsFixedUpdate",
        "physics2DFixedUpdate", "animatorFixedUpdateLate", "physicsInterpolate", "physics2DInterpolate",
        // the update phase
        "navMeshUpdate", "windUpdate", "navMeshLateUpdate", "animatorUpdate", "legacyAnimationUpdate",
        "animatorUpdateLate", "particleSystemUpdate", "legacyParticlesUpdate", "physicsPreRender",
        "particleSystemEndUpdate", "giUpdate", "canvasUpdate", "canvasLateUpdate", "canvasPrepareRender",
        "canvasSendWillRender",
        // rendering (the GUI and the software cursor over the cameras): presented at the start of
        // the next frame
        "canvasBeforeRender", "overlays", "captureScreenshots",
        // end of frame
        "applyRequestedResolution"};
    EXPECT_EQ(expected, Trace());
    // Slot 13 shares its function with slot 14 and is never called by the frame; slot 8 only
    // runs while time stands still.
    EXPECT_EQ(0, CountOf("legacyAnimationSpare"));
    EXPECT_EQ(0, CountOf("physicsUpdateWhenTimeStopped"));
    EXPECT_TRUE(IsFramePendingPresent());
}

TEST_F(PlayerLoopTest, TheSkinningPassRunsOncePerFrameBetweenTheLateUpdatesAndTheCanvas)
{
    m_World.InstallDevice();
    FillEverySlot(std::make_integer_sequence<int, 30>());
    WatchedSkinnedRenderer watched;
    // Seen by a camera again at each gi update, the last slot before the skinning pass.
    gPlayerLoopCallbacks.giUpdate = [] {
        RecordSlot<28>();
        WatchedSkinnedRenderer::BecomeVisible();
    };
    for (int frame = 0; frame < 3; ++frame)
        m_World.Frame(0.02);
    const std::vector<std::string> trace = Trace();

    EXPECT_EQ(3, CountOf("skinning"));
    std::vector<std::string> around;
    for (const std::string& step : trace)
        if (step == "giUpdate" || step == "skinning" || step == "canvasUpdate")
            around.push_back(step);
    const std::vector<std::string> expected = {"giUpdate",     "skinning", "canvasUpdate", "giUpdate",    "skinning",
                                               "canvasUpdate", "giUpdate", "skinning",     "canvasUpdate"};
    EXPECT_EQ(expected, around);
}

TEST_F(PlayerLoopTest, BatchModeNeitherRendersNorPresents)
{
    TracingScreen screen;
    m_World.InstallDevice();
    FillEverySlot(std::make_integer_sequence<int, 30>());
    for (int frame = 0; frame < 3; ++frame)
        m_World.Frame(0.02, true);
    for (const char* absent : {"present", "canvasBeforeRender", "updateCursorInsideWindow"})
        EXPECT_EQ(0, CountOf(absent)) << absent;
    EXPECT_EQ(3, CountOf("captureScreenshots"));
    EXPECT_FALSE(IsFramePendingPresent());
}

TEST_F(PlayerLoopTest, WhenTheWorldDoesNotPlayOnlyThePlayingStepsAreLeftOut)
{
    FillEverySlot(std::make_integer_sequence<int, 30>());
    Kavri::IsWorldPlaying = false;
    m_World.Frame(0.0, true);
    m_World.Frame(0.1, true);
    for (const char* absent : {"physicsFixedUpdate", "physicsFirstFixedStep", "physicsInterpolate", "animatorUpdate"})
        EXPECT_EQ(0, CountOf(absent)) << absent;
    EXPECT_EQ(2, CountOf("navMeshUpdate"));
    // The due fixed steps were consumed: the fixed clock caught up with the frame clock.
    EXPECT_GE(m_World.time->GetFixedTime() + 0.02, m_World.time->GetFrameTime());
}

TEST_F(PlayerLoopTest, FixedStepsFollowTheClock)
{
    gPlayerLoopCallbacks.physicsFixedUpdate = &RecordSlot<6>;
    gPlayerLoopCallbacks.physicsFirstFixedStep = &RecordTimeSlot<10>;
    struct Case
    {
        double seconds;
        int fixedSteps;
    };
    // The first frame after a reset steps once without moving the clocks, the second advances
    // 0.02 s whatever real time passed (the rest is not made up); then one step per whole 0.02 s
    // that the frame clock has moved past the fixed clock.
    const Case cases[] = {{0.0, 1}, {0.05, 1}, {0.05, 2}, {0.001, 0}, {0.019, 1}, {0.2, 10}};
    for (const Case& c : cases)
    {
        Trace().clear();
        m_World.Frame(c.seconds, true);
        EXPECT_EQ(c.fixedSteps, CountOf("physicsFixedUpdate")) << "after " << c.seconds << " s";
        EXPECT_EQ(c.fixedSteps > 0 ? 1 : 0, CountOf("physicsFirstFixedStep")) << "after " << c.seconds << " s";
    }
}

namespace
{
int s_FixedStepCount = 0;
void CountFixedStep() { ++s_FixedStepCount; }
} // namespace

// The smallest step under the largest scale, both as a script may set them: a frame after a
// stall would owe a third of a million steps. It runs as many as the maximum allowed timestep
// covers, drops the rest, and the next frame is an ordinary one.
TEST_F(PlayerLoopTest, AFrameRunsNoMoreFixedStepsThanTheMaximumTimestepCovers)
{
    gPlayerLoopCallbacks.physicsFixedUpdate = &CountFixedStep;
    TimeManager& time = *m_World.time;
    time.SetFixedDeltaTime(0.0001F);
    time.SetTimeScale(100.0F);
    ASSERT_EQ(3334, time.GetMaximumFixedStepsPerFrame());
    struct Case
    {
        double seconds;
        int fixedSteps;
    };
    // The reset frame; the pause frame (0.02 s x 100 owes 20,000 steps); a 2-second stall
    // (1/3 s x 100 owes 333,334); then 1 ms of real time, 0.1 s of game time: 1,000 steps.
    const Case cases[] = {{0.0, 1}, {0.05, 3334}, {2.0, 3334}, {0.001, 1000}};
    for (const Case& c : cases)
    {
        s_FixedStepCount = 0;
        m_World.Frame(c.seconds, true);
        EXPECT_NEAR(c.fixedSteps, s_FixedStepCount, 1) << "after " << c.seconds << " s";
        EXPECT_LT(time.GetFrameTime() - time.GetFixedTime(), 0.0001 + 1e-6) << "after " << c.seconds << " s";
    }
}

TEST_F(PlayerLoopTest, StoppedTimeRunsSlotEightOncePerFrameAndNoFixedSteps)
{
    gPlayerLoopCallbacks.physicsFixedUpdate = &RecordSlot<6>;
    gPlayerLoopCallbacks.physicsUpdateWhenTimeStopped = &RecordSlot<8>;
    m_World.Frame(0.0, true);
    m_World.time->SetTimeScale(0.0f);
    Trace().clear();
    for (int frame = 0; frame < 4; ++frame)
        m_World.Frame(0.05, true);
    EXPECT_EQ(4, CountOf("physicsUpdateWhenTimeStopped"));
    EXPECT_EQ(0, CountOf("physicsFixedUpdate"));
}

TEST(FrameRateLimit, RateAndWaitFollowTargetVSyncAndDevice)
{
    struct Case
    {
        int target, vSync, refresh, deviceLimit;
        bool windowedD3D9;
        float rate;
        bool wait;
    };
    const Case cases[] = {
        {-1, 0, 60, 0, false, 1000.0f, true},   // no target, no vertical sync: 1000 per second
        {30, 0, 60, 4, false, 30.0f, true},     // the scripts' target
        {5000, 0, 60, 0, false, 1000.0f, true}, // above 1000 counts as 1000
        {0, 0, 60, 0, false, 1000.0f, true},
        {-1, 2, 60, 4, false, 30.0f, false}, // the device applies two intervals itself
        {-1, 1, 60, 4, true, 60.0f, false},  // a windowed Direct3D 9 device still applies one
        {-1, 2, 60, 4, true, 30.0f, true},   // but not two: the time manager waits
        {-1, 1, 0, 0, false, 60.0f, true},   // a refresh rate of 0 counts as 60
        {-1, 1, -5, 1, false, 60.0f, false},
        {-1, 3, 144, 2, false, 48.0f, true},
        {120, 1, 75, 1, false, 75.0f, false}, // vertical sync wins over the target
    };
    for (const Case& c : cases)
    {
        const FrameRateLimit limit = ComputeFrameRateLimit(c.target, c.vSync, c.refresh, c.deviceLimit, c.windowedD3D9);
        EXPECT_FLOAT_EQ(c.rate, limit.rate) << c.target << " " << c.vSync << " " << c.refresh;
        EXPECT_EQ(c.wait, limit.waitForRate) << c.target << " " << c.vSync << " " << c.refresh;
    }
}

namespace
{
// A device that presents to a screen (renderer 0), so that the vertical sync counts.
class PresentingTracingDevice : public TracingGfxDevice
{
public:
    PresentingTracingDevice() { m_Renderer = kGfxRendererOpenGL; }
};
}

TEST_F(PlayerLoopTest, TheFrameLimitFollowsTheQualityLevelsVerticalSyncAndTheDevice)
{
    const int previousCount = GetPresentVSyncCount();
    const int previousLimit = GetGraphicsCaps().maxVSyncInterval;
    const int refresh = GetScreenManager().GetCurrentResolution().refreshRate;
    const float frameRate = float(refresh > 0 ? refresh : 60);
    struct Case
    {
        const char* what;
        bool presenting;
        int vSync, deviceLimit;
        float rate;
        bool wait;
    };
    const Case cases[] = {
        {"no vertical sync: no target, 1000 a second", true, 0, 4, 1000.0f, true},
        {"two intervals the device waits for itself", true, 2, 4, frameRate / 2, false},
        {"a device that cannot wait: the time manager does", true, 1, 0, frameRate, true},
        {"the null device presents nothing: no vertical sync", false, 2, 0, 1000.0f, true},
    };
    for (const Case& c : cases)
    {
        GfxDevice* device =
            c.presenting ? static_cast<GfxDevice*>(KAVRI_NEW_ALIGNED(PresentingTracingDevice, kMemGfxDevice, 32)())
                         : KAVRI_NEW_ALIGNED(TracingGfxDevice, kMemGfxDevice, 32)();
        SetGfxDevice(device);
        SetPresentVSyncCount(c.vSync);
        GetGraphicsCaps().maxVSyncInterval = c.deviceLimit;
        const FrameRateLimit limit = CurrentFrameRateLimit();
        EXPECT_FLOAT_EQ(c.rate, limit.rate) << c.what;
        EXPECT_EQ(c.wait, limit.waitForRate) << c.what;
        DestroyGfxDevice();
    }
    SetPresentVSyncCount(previousCount);
    GetGraphicsCaps().maxVSyncInterval = previousLimit;
}

TEST_F(PlayerLoopTest, ADeviceWithoutRenderThreadPresentsEachFrameAtTheStartOfTheNext)
{
    m_World.InstallDevice();
    m_World.Frame(0.0);
    EXPECT_EQ(std::vector<std::string>{"present"}, Trace()); // the very first frame at once
    EXPECT_FALSE(IsFramePendingPresent());
    m_World.Frame(0.02);
    EXPECT_TRUE(IsFramePendingPresent());
    EXPECT_EQ(1, CountOf("present"));
    m_World.Frame(0.02);
    EXPECT_EQ(2, CountOf("present"));
}

// A stereoscopic screen gets the GUI and the software cursor once per eye, the right eye selected
// for the second pass and the left one again afterwards; a flat screen gets them once.
TEST_F(PlayerLoopTest, OverlaysAreDrawnOncePerEye)
{
    TracingScreen screen;
    m_World.InstallDevice();
    m_World.Frame(0.0);
    EXPECT_EQ(1, CountOf("overlays"));
    EXPECT_EQ(0, CountOf("eye 1"));
    screen.Screen().stereo = true;
    Trace().clear();
    m_World.Frame(0.02);
    std::vector<std::string> drawing;
    for (const std::string& entry : Trace())
        if (entry == "overlays" || entry.rfind("eye ", 0) == 0)
            drawing.push_back(entry);
    EXPECT_EQ((std::vector<std::string>{"overlays", "eye 1", "overlays", "eye 0"}), drawing);
}

// The software cursor's texture goes where the mouse points, moved up and left by the hotspot.
TEST(SoftwareCursor, TheHotspotSitsUnderTheMouse)
{
    // The mouse on row 60 from the top of a 240-row screen reads y = 179 from the bottom.
    const SoftwareCursorRect place = PlaceSoftwareCursor(100.0f, 179.0f, 240, 4.0f, 6.0f, 16, 24);
    EXPECT_EQ(96.0f, place.x);
    EXPECT_EQ(54.0f, place.y);
    EXPECT_EQ(16.0f, place.width);
    EXPECT_EQ(24.0f, place.height);
}

TEST_F(PlayerLoopTest, AnInvisibleWindowKeepsItsFramePendingAndAResolutionChangePresentsAtOnce)
{
    TracingScreen screen;
    m_World.InstallDevice();
    m_World.Frame(0.0);
    m_World.Frame(0.02);
    screen.Screen().windowVisible = false;
    Trace().clear();
    m_World.Frame(0.02);
    m_World.Frame(0.02);
    EXPECT_EQ(0, CountOf("present"));
    EXPECT_TRUE(IsFramePendingPresent());

    screen.Screen().windowVisible = true;
    screen.Screen().resolutionChanges = true;
    m_World.Frame(0.02); // presents the pending frame, then the change drops the new one
    EXPECT_EQ(1, CountOf("present"));
    EXPECT_FALSE(IsFramePendingPresent());
    screen.Screen().resolutionChanges = false;
    m_World.Frame(0.02); // the frame after a change is presented as soon as it is rendered
    EXPECT_EQ(2, CountOf("present"));
    EXPECT_FALSE(IsFramePendingPresent());
}

namespace
{
bool s_Nested = false;
void EnterFrameAgain()
{
    if (s_Nested)
        return;
    s_Nested = true;
    PlayerLoop(true);
}
} // namespace

TEST_F(PlayerLoopTest, ANestedFrameIsRefusedOnce)
{
    KavriTestSupport::LogCapture log;
    s_Nested = false;
    gPlayerLoopCallbacks.windUpdate = &EnterFrameAgain;
    gPlayerLoopCallbacks.giUpdate = &RecordSlot<28>;
    m_World.Frame(0.02, true);
    EXPECT_EQ(1, log.Count("PlayerLoop called recursively!"));
    EXPECT_EQ(1, CountOf("giUpdate"));
    EXPECT_FALSE(IsInsidePlayerLoop());
}

TEST_F(PlayerLoopTest, ALostDeviceSkipsTheFrameAfterTheTimeStep)
{
    KavriTestSupport::LogCapture log;
    TracingGfxDevice& device = m_World.InstallDevice();
    gPlayerLoopCallbacks.frameStartFirst = &RecordSlot<22>;
    gPlayerLoopCallbacks.physicsFixedUpdate = &RecordSlot<6>;
    m_World.Frame(0.0);
    m_World.Frame(0.02);
    device.valid = false;
    Trace().clear();
    const int framesBefore = m_World.time->GetFrameCount();
    m_World.Frame(0.06);
    EXPECT_TRUE(log.Contains("Skipped frame because GfxDevice is in invalid state (device lost)"));
    EXPECT_EQ(std::vector<std::string>{"frameStartFirst"}, Trace());
    EXPECT_EQ(framesBefore + 1, m_World.time->GetFrameCount());
    EXPECT_FALSE(IsInsidePlayerLoop());

    // The steps that fell due are all taken by the next frame that runs.
    device.valid = true;
    Trace().clear();
    m_World.Frame(0.0);
    EXPECT_EQ(3, CountOf("physicsFixedUpdate"));
}

namespace
{
const char* const kCopyShaderSource = "Shader \"Hidden/BlitCopy\" { Properties { _MainTex (\"Texture\", 2D) = "
                                      "\"white\" {} } SubShader { Pass { ZTest Always Cull Off ZWrite Off "
                                      "SetTexture [_MainTex] { combine texture } } } }";

// The built-in copy shader, made from its source when the built-in resources ask for it.
Object* MakeCopyShader(int classID, const char* name, int instanceID)
{
    if (classID != ClassID(Shader) || std::string(name) != "Internal-BlitCopy.shader")
        return nullptr;
    auto* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), instanceID));
    shader->Reset();
    shader->SetSourceText(kCopyShaderSource);
    return shader;
}

// A device that presents through a blit when the test says so; the trace tells whether each
// present came with the screen's copy pass, whose channels are kept.
class BlitPresentingDevice : public TracingGfxDevice
{
public:
    void PresentFrame(const ChannelAssigns* blitChannels) override
    {
        Trace().push_back(blitChannels != nullptr ? "present with copy" : "present");
        if (blitChannels != nullptr)
            channels = *blitChannels;
    }
    ChannelAssigns channels;
};

// The frame over a screen with the built-in resources in place (the copy shader among them,
// unless a test takes it away).
class BlitPresentTest : public PersistentManagerTest
{
protected:
    void SetUp() override
    {
        PersistentManagerTest::SetUp();
        m_World = std::make_unique<PlayerWorld>();
        m_Screen = std::make_unique<TracingScreen>();
        InitializeShaderLayer();
        m_SavedCaps = GetGraphicsCaps();
        static const BuiltinResourceHooks hooks = {&MakeCopyShader};
        SetBuiltinResourceHooks(&hooks);
        GetBuiltinResourceManager().InitializeResources();
        m_Device = KAVRI_NEW_ALIGNED(BlitPresentingDevice, kMemGfxDevice, 32)();
        SetGfxDevice(m_Device);
        GetScreenManager().SetResolutionImmediate(640, 480, false, 0);
    }
    void TearDown() override
    {
        m_Screen.reset();
        m_World.reset();
        SetBuiltinResourceHooks(nullptr);
        if (Object* shader = CopyShader())
            DestroySingleObject(shader);
        GetBuiltinResourceManager().Clear();
        GetGraphicsCaps() = m_SavedCaps;
        PersistentManagerTest::TearDown();
    }

    static Object* CopyShader()
    {
        return Object::IDToPointer(
            GetBuiltinResourceManager().FindResourceByName(ClassID(Shader), "Internal-BlitCopy.shader"));
    }
    // The screen's copy material (made by the first present through a blit), or null.
    static Kavri::Material* CopyMaterial()
    {
        dynamic_array<int> ids(kMemTempAlloc);
        Object::FindAllDerivedObjects(ClassID(Material), &ids);
        for (int id : ids)
            if (auto* material = static_cast<Kavri::Material*>(Object::IDToPointer(id)))
                if (material->GetShader() == CopyShader() && material->GetHideFlags() == 61)
                    return material;
        return nullptr;
    }
    // The trace's presents, in order.
    static std::vector<std::string> Presents()
    {
        std::vector<std::string> presents;
        for (const std::string& entry : Trace())
            if (entry.rfind("present", 0) == 0)
                presents.push_back(entry);
        return presents;
    }
    static Vector4f CopyTexelSize(Kavri::Material& material)
    {
        const Vector4f* texel = material.GetProperties()->GetVector(Tintral::FastPropertyName("_MainTex_TexelSize"));
        return texel != nullptr ? *texel : Vector4f(-1, -1, -1, -1);
    }

    std::unique_ptr<PlayerWorld> m_World;
    std::unique_ptr<TracingScreen> m_Screen;
    BlitPresentingDevice* m_Device = nullptr;
    GraphicsCaps m_SavedCaps;
};
} // namespace

// A device that presents through a blit gets the screen's copy pass with every present: pass 0
// of the built-in copy shader, its main texture the screen at its current size. Other devices
// present their back buffer as it is.
TEST_F(BlitPresentTest, ADeviceThatPresentsThroughABlitGetsTheScreensCopyPass)
{
    m_World->Frame(0.0);
    EXPECT_EQ(std::vector<std::string>{"present"}, Presents()) << "without the capability no copy";
    EXPECT_EQ(nullptr, CopyMaterial()) << "nor its objects";

    GetGraphicsCaps().usesBlitToPresent = true;
    ResetPlayerLoopState();
    Trace().clear();
    m_World->Frame(0.02);
    EXPECT_EQ(std::vector<std::string>{"present with copy"}, Presents());
    Kavri::Material* material = CopyMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_NE(0u, m_Device->channels.GetSourceMap() & (1u << kShaderChannelVertex)) << "the quad's positions";
    EXPECT_NE(0u, m_Device->channels.GetSourceMap() & (1u << kShaderChannelTexCoord0)) << "and its texture corners";
    EXPECT_EQ(Vector4f(1.0f / 640, 1.0f / 480, 640, 480), CopyTexelSize(*material));

    // A new screen size reaches the copy's texture by the next present; the objects stay.
    GetScreenManager().SetResolutionImmediate(320, 200, false, 0);
    m_World->Frame(0.02);
    m_World->Frame(0.02);
    EXPECT_EQ(material, CopyMaterial());
    EXPECT_EQ(Vector4f(1.0f / 320, 1.0f / 200, 320, 200), CopyTexelSize(*material));
    EXPECT_EQ(2, CountOf("present with copy"));

    const int materialID = material->GetInstanceID();
    m_Screen.reset();
    EXPECT_EQ(nullptr, Object::IDToPointer(materialID)) << "the screen manager's end takes its copy pass";
}

// Without the built-in copy shader the device presents without the copy; the loss is reported
// once, not every frame.
TEST_F(BlitPresentTest, AMissingCopyShaderIsReportedOnceAndTheFramePresentsWithoutIt)
{
    SetBuiltinResourceHooks(nullptr);
    GetGraphicsCaps().usesBlitToPresent = true;
    LogCapture log;
    m_World->Frame(0.0);
    m_World->Frame(0.02);
    m_World->Frame(0.02);
    EXPECT_EQ(2, CountOf("present"));
    EXPECT_EQ(0, CountOf("present with copy"));
    EXPECT_EQ(1, log.Count("The resource Internal-BlitCopy.shader could not be loaded from the resource file!"))
        << log.GetText();
}
