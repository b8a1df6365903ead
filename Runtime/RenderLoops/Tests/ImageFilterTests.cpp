// Image filters on the recording device: the textures a chain ping-pongs between for one, two and
// three filters, after-opaque filters between the camera events, a camera with a target texture,
// the order of the filter lists, image filters without render textures, and the blits.
#include <map>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

// What the filters of one render saw: "<filter> <source>-><destination>", with the textures
// named by their role: "main" and "second" (the camera's intermediate textures), "target"
// (the camera's target texture), "screen" (the back buffer), "tmp1", "tmp2" ... (temporaries
// in the order they first appear).
struct FilterRun
{
    // Both pointers are borrowed from the fixture, whose SetUp fills them before any filter can
    // run; Role and RunLoggedFilter use them without a null check.
    std::vector<std::string>* log = nullptr;
    Camera* camera = nullptr;
    std::map<const Object*, std::string> filterNames;
    // A texture gets its number the first time Role meets it and keeps it for the whole run, so
    // the same name on two log lines means the same texture.
    std::map<const RenderTexture*, std::string> temporaries;
    // When false, RunLoggedFilter writes its log line but leaves the destination untouched.
    bool blit = true;

    // Meaningful only while the camera is rendering: the loop reports a null main texture once the
    // render is over. Null has to be tested first, because the camera's own target is null when it
    // draws to the screen and would otherwise match as "target".
    std::string Role(const RenderTexture* texture)
    {
        const ImageFilters& filters = GetCameraRenderLoop(*camera).GetImageFilters();
        if (texture == nullptr)
            return "screen";
        if (texture == filters.GetMainTexture())
            return "main";
        if (texture == filters.GetSecondTexture())
            return "second";
        if (texture == camera->GetTargetTexture())
            return "target";
        // The size is read before the entry goes in, so the first unknown texture becomes "tmp1"
        // and the next "tmp2".
        auto found = temporaries.find(texture);
        if (found == temporaries.end())
            found = temporaries.emplace(texture, "tmp" + std::to_string(temporaries.size() + 1)).first;
        return found->second;
    }
};
// A filter callback receives only its component and the two textures, with no user data, so the
// current run is reached through this pointer. SetUp points it at the fixture's run and TearDown
// clears it.
FilterRun* s_FilterRun = nullptr;

// The callback behind the logged filters. It writes "<filter> <source>-><destination>" and then
// copies the image on, so the next filter in the chain has something to read. A null destination
// is the screen.
void RunLoggedFilter(Object* component, Object* sourceObject, Object* destinationObject)
{
    RenderTexture* source = static_cast<RenderTexture*>(sourceObject);
    RenderTexture* destination = static_cast<RenderTexture*>(destinationObject);
    FilterRun& run = *s_FilterRun;
    run.log->push_back(run.filterNames[component] + " " + run.Role(source) + "->" + run.Role(destination));
    if (run.blit)
        Blit(source, destination);
}

class ImageFilterTest : public TargetRenderingFixture
{
protected:
    // Some tests call TearDown and SetUp again inside their body, on the same fixture object. The
    // log and the run are therefore reset here by hand; otherwise names, temporaries and lines of
    // the previous case would leak into the next one.
    void SetUp() override
    {
        TargetRenderingFixture::SetUp();
        log.clear();
        run = FilterRun();
        camera = &MakeLoggedCamera();
        run.log = &log;
        run.camera = camera;
        s_FilterRun = &run;
    }
    void TearDown() override
    {
        s_FilterRun = nullptr;
        TargetRenderingFixture::TearDown();
    }

    // A behaviour on the camera's game object (later ones sit further down the object).
    Object* AddComponent(const char* name)
    {
        // The component serves as an identity and as a position on the game object, by which the
        // filter lists are ordered. It is made with Object::Produce rather than the fixture's
        // Produce, so it is not among the objects TearDown destroys one by one.
        FlareLayer* layer = static_cast<FlareLayer*>(Object::Produce(ClassID(FlareLayer)));
        layer->Reset();
        Kavri::GameObject::AddComponentInternal(*camera->GetGameObjectPtr(), *layer);
        run.filterNames[layer] = name;
        return layer;
    }
    // Builds a plain value. Calling it again with the same component and callback describes the
    // same filter, which is how the tests name the one to remove.
    ImageFilter Filter(Object* component, bool afterOpaque = false, ImageFilterCallback* callback = &RunLoggedFilter)
    {
        ImageFilter filter;
        filter.component = component;
        filter.callback = callback;
        filter.afterOpaque = afterOpaque;
        return filter;
    }
    // The logged camera writes its events into the same log. This drops every line starting with
    // "event ", so a filter must not be given a name that begins that way.
    std::vector<std::string> FilterLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.compare(0, 6, "event ") != 0)
                lines.push_back(line);
        return lines;
    }

    Camera* camera = nullptr;
    FilterRun run;
};

// Each case compares the whole chain and then the pool. With three filters, A writes tmp1, B
// writes back into main, which A has finished reading, and C reads main, so one temporary is
// enough for any of the chains listed.
TEST_F(ImageFilterTest, ChainsPingPongBetweenTemporariesAndEndInTheTarget)
{
    struct Case
    {
        const char* name;
        int filters;
        bool targetTexture;
        std::vector<std::string> expected;
        size_t temporaries; // textures the pool made besides the two intermediate ones
    };
    const Case cases[] = {
        {"one filter reads the camera's image and writes the screen", 1, false, {"A main->screen"}, 0},
        {"two filters", 2, false, {"A main->tmp1", "B tmp1->screen"}, 1},
        {"three filters: the camera's texture serves the second as its destination",
         3,
         false,
         {"A main->tmp1", "B tmp1->main", "C main->screen"},
         1},
        {"the last filter writes the camera's target texture", 2, true, {"A main->tmp1", "B tmp1->target"}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once. Starting over gives each case a new
        // camera without the previous case's filters, and an emptied pool.
        TearDown();
        SetUp();
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < c.filters; ++i)
            AddImageFilter(*camera, Filter(AddComponent(names[i])));
        if (c.targetTexture)
            camera->SetTargetTexture(MakeRenderTexture(64, 32));
        TempRenderTexturePool& pool = *GetTempRenderTexturePool();
        // Free and used textures are counted together. After the render nothing is in use, so the
        // free count is all the pool holds: for two filters that is before + 2 intermediate + 1
        // temporary.
        const size_t before = pool.GetFreeCount() + pool.GetInUseCount();
        RenderEmpty(*camera);
        EXPECT_EQ(c.expected, FilterLines());
        EXPECT_EQ(0u, pool.GetInUseCount()) << "every texture of the chain goes back to the pool";
        EXPECT_EQ(before + 2 + c.temporaries, pool.GetFreeCount());
        EXPECT_EQ(nullptr, GetCameraRenderLoop(*camera).GetImageFilters().GetMainTexture());
        // Without a target texture the expected active texture is null, which stands for the
        // screen.
        EXPECT_EQ(c.targetTexture ? camera->GetTargetTexture() : nullptr, RenderTexture::GetActive())
            << "the chain leaves its final target active";
    }
}

// A loop's built-in texture (here the first G-buffer target, taken as the deferred loops take it)
// is still held while the final filters run, and goes back to the pool after them: given back
// before, the pool could hand a filter the very texture it reads.
void HoldGBufferTarget(Camera& camera, int, void*)
{
    RenderTexture* texture = GetTempRenderTexturePool()->GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatUNorm8x4, 0,
                                                                       kTempBufferReadWriteLinear, 1);
    // The texture now belongs to the loop's slot. This callback never gives it back itself; the
    // test expects the slot to be empty and the pool to have nothing in use once the render is
    // over.
    GetCameraRenderLoop(camera).SetTempTexture(kBuiltinRTGBuffer0, texture);
}

// Notes the state of the slot before running the ordinary logged filter, so each filter leaves two
// lines: "held" or "released", then its source and destination.
void RunFilterNotingTheGBufferTarget(Object* component, Object* source, Object* destination)
{
    const RenderTexture* held = GetCameraRenderLoop(*s_FilterRun->camera).GetTempTexture(kBuiltinRTGBuffer0);
    s_FilterRun->log->push_back(held != nullptr ? "held" : "released");
    RunLoggedFilter(component, source, destination);
}

TEST_F(ImageFilterTest, TheLoopsBuiltinTexturesOutliveTheFinalFilters)
{
    // This event comes before the final filters, so the slot is already filled when A looks at it.
    // Two filters are used so that a release between them would show as "released" on B's line.
    camera->AddEventCallback(kCameraEventAfterForwardAlpha, &HoldGBufferTarget, nullptr);
    AddImageFilter(*camera, Filter(AddComponent("A"), false, &RunFilterNotingTheGBufferTarget));
    AddImageFilter(*camera, Filter(AddComponent("B"), false, &RunFilterNotingTheGBufferTarget));
    RenderEmpty(*camera);
    EXPECT_EQ((std::vector<std::string>{"held", "A main->tmp1", "held", "B tmp1->screen"}), FilterLines());
    EXPECT_EQ(nullptr, GetCameraRenderLoop(*camera).GetTempTexture(kBuiltinRTGBuffer0)) << "released after the render";
    EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount());
}

// The after-opaque filter reads main and writes second, and from then on second is the camera's
// image. That is why the final filter reads second, although nothing else was added between them.
TEST_F(ImageFilterTest, AfterOpaqueFiltersRunBetweenTheirEventsAndTheCameraDrawsOnIntoTheirOutput)
{
    AddImageFilter(*camera, Filter(AddComponent("final")));
    AddImageFilter(*camera, Filter(AddComponent("opaque"), true));
    // A static, because the member functions of a local struct cannot use the test's ordinary
    // local variables. It is cleared first so that a value can only come from this run.
    static RenderTexture* s_TargetForTransparent;
    s_TargetForTransparent = nullptr;
    struct Probe
    {
        static void Before(Camera& probed, int, void*) { s_TargetForTransparent = probed.GetCurrentTargetTexture(); }
    };
    camera->AddEventCallback(kCameraEventBeforeForwardAlpha, &Probe::Before, nullptr);
    RenderEmpty(*camera);
    const std::vector<std::string> expected = {"event 10", "event 11", "event 12", "opaque main->second",  "event 13",
                                               "event 16", "event 17", "event 18", "final second->screen", "event 19",
                                               "event 20"};
    // Compares the full log with its events, since the position matters here: the after-opaque
    // filter must fall between events 12 and 13, the final one between 18 and 19.
    EXPECT_EQ(expected, log);
    EXPECT_NE(nullptr, s_TargetForTransparent);
    EXPECT_TRUE(run.temporaries.empty()) << "no temporary beyond the two intermediate textures";
}

TEST_F(ImageFilterTest, FiltersAreOrderedByTheirComponentsAndRemovedByComponentAndCallback)
{
    Object* first = AddComponent("first");
    Object* second = AddComponent("second");
    Object* third = AddComponent("third");
    struct Other
    {
        // Does nothing; only its address matters, as a second callback on the same component.
        static void Run(Object*, Object*, Object*) {}
    };
    ImageFilters& filters = GetCameraRenderLoop(*camera).GetImageFilters();
    // Lists the filters by component name and marks those with the other callback by an
    // apostrophe, so the two filters on "second" can be told apart.
    auto names = [&](const std::vector<ImageFilter>& list) {
        std::string text;
        for (const ImageFilter& filter : list)
            text += run.filterNames[filter.component] + (filter.callback == &Other::Run ? "'" : "") + " ";
        return text;
    };
    // Added out of component order on purpose, so the expected order cannot come from the order of
    // adding.
    AddImageFilter(*camera, Filter(third));
    AddImageFilter(*camera, Filter(first));
    AddImageFilter(*camera, Filter(second));
    AddImageFilter(*camera, Filter(second, false, &Other::Run)); // equal positions keep the order of adding
    AddImageFilter(*camera, Filter(third, true));
    AddImageFilter(*camera, Filter(first, true));
    EXPECT_EQ("first second second' third ", names(filters.GetFilters()));
    EXPECT_EQ("first third ", names(filters.GetAfterOpaqueFilters()));

    RemoveImageFilter(*camera, Filter(second)); // the other callback of the same component stays
    // The value passed has afterOpaque false, yet the after-opaque entry goes too: removal matches
    // component and callback, not the flag.
    RemoveImageFilter(*camera, Filter(third));  // from both lists
    EXPECT_EQ("first second' ", names(filters.GetFilters()));
    EXPECT_EQ("first ", names(filters.GetAfterOpaqueFilters()));
}

TEST_F(ImageFilterTest, WithoutNonPowerOfTwoTargetsNoChainRunsAndTheCameraDrawsToItsTarget)
{
    KavriTestSupport::LogCapture messages;
    // Overrides the value the fixture has just set; TearDown puts back the capabilities saved in
    // SetUp.
    GetGraphicsCaps().npotRT = 0;
    AddImageFilter(*camera, Filter(AddComponent("A")));
    RenderEmpty(*camera);
    RenderEmpty(*camera);
    EXPECT_TRUE(FilterLines().empty());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // The camera renders twice, so this checks that the message is not repeated for every render.
    // None at all also passes.
    EXPECT_LE(messages.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1);
    EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount());
}

class BlitTest : public TargetRenderingFixture
{
};

// A camera that keeps what its target holds starts its intermediate texture as a copy of the
// target; a set-up in the middle of its render (after a pass that drew elsewhere, as the depth
// extras of a deferred path) goes back to that texture without copying the target over what the
// camera drew there.
TEST_F(ImageFilterTest, OnlyTheRendersFirstSetUpCopiesTheTargetIntoTheIntermediateTexture)
{
    RenderTexture* target = MakeRenderTexture(64, 64);
    target->Create();
    camera->SetTargetTexture(target);
    camera->SetClearFlags(Camera::kDepthOnly);
    // The after-opaque filter is what makes the camera draw into an intermediate texture instead
    // of straight into its target.
    AddImageFilter(*camera, Filter(AddComponent("opaque"), true));
    Tintral::ShaderPassContext& context = GetDefaultPassContext();
    GetRenderManager().SetCurrentCamera(camera);
    struct Case
    {
        const char* what;
        bool rendering;
        int flags;
        size_t copies;
    };
    // The cases share one camera and run in this order: the second one returns to the intermediate
    // texture that the first has set up.
    const Case cases[] = {
        {"the render's first set-up", true, kRenderFlagSetTargetAndViewport | kRenderFlagPrepareImageFilters, 1},
        {"a set-up in the middle of the render", true, kRenderFlagSetTargetAndViewport, 0},
        {"a set-up outside a render (a script's)", false, kRenderFlagSetTargetAndViewport, 1},
    };
    for (const Case& c : cases)
    {
        // The rendering state is set by hand because SetupCameraRender is called directly here,
        // not through RenderCamera.
        camera->SetCurrentlyRendering(c.rendering);
        // Drops the calls recorded so far, so that the count below covers this set-up alone. A
        // copy draws one quad and so shows as one ImmediateEnd.
        device.TakeCalls();
        SetupCameraRender(*camera, context, c.flags);
        EXPECT_EQ(c.copies, device.CallsOf({"ImmediateEnd"}).size()) << c.what;
        EXPECT_EQ(GetCameraRenderLoop(*camera).GetImageFilters().GetMainTexture(), camera->GetCurrentTargetTexture())
            << c.what;
    }
    camera->SetCurrentlyRendering(false);
}

TEST_F(BlitTest, AnInvalidPassDrawsNothingAndKeepsTheMatrices)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material = materials.Make(
        "two passes",
        "Shader \"Test/TwoPasses\" { SubShader { Pass { Color (1, 0, 0, 1) } Pass { Color (0, 1, 0, 1) } } }");
    RenderTexture* source = MakeRenderTexture(16, 16);
    RenderTexture* destination = MakeRenderTexture(16, 16);
    // A scale of (2, 3, 4) puts 3 at element (1, 1), so a projection left behind by the blit would
    // be noticed.
    Matrix4x4f projection;
    projection.SetScale(Vector3f(2, 3, 4));
    struct Case
    {
        int pass;
        size_t quads;
        bool error;
    };
    // Pass -1 draws every pass of the material, here two quads. The valid indices are 0 and 1; 2
    // is one past the end, and -2 shows that other negative values are errors too.
    const Case cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {-2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        // Captured anew for each case, so an error from one pass number cannot count for the next.
        KavriTestSupport::LogCapture messages;
        device.SetProjectionMatrix(projection);
        device.TakeCalls();
        BlitWithMaterial(source, destination, *material, c.pass, true, -1);
        EXPECT_EQ(c.quads, device.CallsOf({"ImmediateEnd"}).size());
        EXPECT_EQ(c.error, messages.Contains("Invalid pass number (" + std::to_string(c.pass) +
                                             ") for Graphics.Blit. Material=two passes, npasses=2"));
        EXPECT_EQ(3.0f, device.GetProjectionMatrix().Get(1, 1)) << "the projection is restored";
        // Holds for the invalid passes as well: the destination becomes active even when nothing
        // is drawn.
        EXPECT_EQ(destination, RenderTexture::GetActive());
    }
}

TEST_F(BlitTest, ANullSourceGrabsTheCurrentCameraRectangleOrTheWholeTexture)
{
    RenderTexture* destination = MakeRenderTexture(64, 32);
    destination->Create();
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.25f, 0.25f, 0.5f)); // of the 100 x 100 window
    struct Case
    {
        const char* name;
        Camera* current;
        const char* grab; // x y width height
    };
    // The camera's rectangle is x 50, y 25, width 25, height 50 in pixels. The destination is only
    // 32 high, so the grab's height is cut from 50 to 32, while the width of 25 fits within 64.
    const Case cases[] = {{"no camera", nullptr, "0 0 64 32"}, {"the camera's pixels", &camera, "50 25 25 32"}};
    for (const Case& c : cases)
    {
        GetRenderManager().SetCurrentCamera(c.current);
        device.TakeCalls();
        Blit(nullptr, destination);
        const std::vector<std::string> grabs = device.CallsOf({"GrabIntoRenderTexture"});
        ASSERT_EQ(1u, grabs.size()) << c.name;
        EXPECT_NE(std::string::npos, grabs[0].find(c.grab)) << c.name << ": " << grabs[0];
    }
}

TEST_F(BlitTest, MultiTapOffsetsFollowTheSourceFlip)
{
    RenderingTests::TestMaterials materials;
    Kavri::Material* material = materials.Make(
        "taps", "Shader \"Test/Taps\" { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass { "
                "SetTexture [_MainTex] { combine texture } SetTexture [_MainTex] { combine texture * previous } } } }");
    RenderTexture* source = MakeRenderTexture(4, 2);
    RenderTexture* destination = MakeRenderTexture(4, 2);
    // Offsets in texels. The second has a different size in each direction, which makes a mistake
    // in axis or sign visible.
    const Vector2f offsets[2] = {Vector2f(1, 1), Vector2f(-2, 0.5f)};
    struct Case
    {
        bool flipped;
        std::vector<std::string> firstCorner; // the two taps of the first vertex
    };
    // Texel size (1/4, 1/2); the first corner is (u, v) = (0, vA).
    const Case cases[] = {{false, {"ImmediateTexCoord 0 0.25 0.5 0", "ImmediateTexCoord 1 -0.5 0.25 0"}},
                          {true, {"ImmediateTexCoord 0 0.25 0.5 0", "ImmediateTexCoord 1 -0.5 0.75 0"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flipped);
        // A negative texel height is how the source tells the blit that it is flipped.
        source->SetTexelSize(0.25f, c.flipped ? -0.5f : 0.5f);
        device.TakeCalls();
        BlitMultiTap(source, destination, *material, 2, offsets, -1);
        const std::vector<std::string> taps = device.CallsOf({"ImmediateTexCoord"});
        // Four corners with two taps each; only the first corner's pair is compared below.
        ASSERT_EQ(8u, taps.size());
        EXPECT_EQ(c.firstCorner, std::vector<std::string>(taps.begin(), taps.begin() + 2));
    }
}
} // namespace

namespace
{
// The colour format of the texture the filter last read, or -1 while no filter has run.
int s_SourceFormat = -1;
// Needs a source texture, since it reads its format; the destination may be null for the screen.
// It still copies the image on, as a filter is expected to.
void NoteSourceFormat(Object*, Object* source, Object* destination)
{
    s_SourceFormat = static_cast<RenderTexture*>(source)->GetColorFormat();
    Blit(static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination));
}
} // namespace

// An HDR camera on a forward path draws into a floating-point texture the filters read, as the
// deferred paths do; anti-aliasing on the forward path (or no HDR asked for) keeps it LDR.
TEST_F(ImageFilterTest, AForwardHDRCameraDrawsIntoAFloatingPointTextureForItsFilters)
{
    const struct
    {
        const char* what;
        bool hdr;
        int path;
        int antiAliasing;
        bool expectHDR;
    } cases[] = {
        {"forward", true, 1, 0, true},
        {"the simplest path", true, 0, 0, true},
        {"forward with anti-aliasing", true, 1, 4, false},
        {"no HDR asked for", false, 1, 0, false},
    };
    // The test installs its own quality settings, to control anti-aliasing, and remembers the
    // previous manager. The object is made outside the fixture's Produce because the TearDown
    // inside the loop would otherwise destroy it after the first case.
    Object* savedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    const int hdrFormat = device.GetDefaultHDRRTFormat();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        quality->SetAntiAliasing(c.antiAliasing);
        camera->SetHDR(c.hdr);
        camera->SetRenderingPath(c.path);
        AddImageFilter(*camera, Filter(AddComponent("A"), false, &NoteSourceFormat));
        // Cleared for each case, so that an HDR case whose filter never ran fails instead of
        // passing on the format noted before.
        s_SourceFormat = -1;
        RenderEmpty(*camera);
        // Two separate checks: what the camera reports, and the format of the texture its filter
        // really read.
        EXPECT_EQ(c.expectHDR, camera->GetUsingHDR());
        EXPECT_EQ(c.expectHDR, s_SourceFormat == hdrFormat) << "format " << s_SourceFormat;
    }
    // The previous manager goes back before the test's own is destroyed, so the context never
    // points at a destroyed object, including during the final TearDown.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedQuality);
    DestroySingleObject(quality);
}
