// Rendering a camera outside the frame: Camera.Render restores the target and the current
// camera (Camera.RenderDontRestore does not), cube captures render the faces of their mask in
// order, each looking along its face, as a forward 90-degree camera, and put the camera back;
// targets a capture cannot use are refused with their message.
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/RenderLoops/CameraStandalone.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/TempRenderTexturePool.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

// Adds to the shared fixture a reader of the recorded device calls, which lets a test check the
// cube faces rendered and their order without looking at pixels.
class CameraStandaloneTest : public TargetRenderingFixture
{
protected:
    // The cube faces the render targets were set to, in order (faces of -1 left out).
    std::vector<int> TargetFaces()
    {
        std::vector<int> faces;
        for (const std::string& call : device.CallsOf({"SetRenderTargets"}))
        {
            // "SetRenderTargets <count> <colours> <depth> <mip> <face> <flags>"
            std::vector<std::string> words;
            // Splits the call at its spaces. When no space is left, the word runs to the end of
            // the text and "at" becomes npos, which ends the loop: "a b" gives "a" from 0, then
            // "b" from 2.
            for (size_t at = 0, next; at != std::string::npos; at = next == std::string::npos ? next : next + 1)
            {
                next = call.find(' ', at);
                words.push_back(call.substr(at, next == std::string::npos ? next : next - at));
            }
            // Counted from the end, so the words before the face do not matter: in
            // "SetRenderTargets 1 7 8 0 2 0" the seven words put the face at index 5, which is 2.
            const int face = std::stoi(words[words.size() - 2]);
            if (face >= 0)
                faces.push_back(face);
        }
        return faces;
    }
};

// What the camera looked like at the end of each face's render.
struct FaceView
{
    Vector3f forward; // the view's z row
    float fieldOfView;
    int renderingPath;
};
// Kept at file level because the event callback is a plain function and is registered here with a
// null user pointer. Each case clears it before its capture.
std::vector<FaceView> s_FaceViews;

// Runs inside the capture, while the face's view, field of view and path are still set on the
// camera; after the capture they could no longer be seen.
void RecordFaceView(Camera& camera, int, void*)
{
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    s_FaceViews.push_back(
        {Vector3f(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2)), camera.GetFov(), camera.CalculateRenderingPath()});
}

// The camera starts with path 3 and a field of view of 50, both unlike the 1 and 90 expected for a
// face. The test can therefore tell the capture's own settings from the restored ones. One camera
// and one cube serve the cases in turn.
TEST_F(CameraStandaloneTest, CubeCapturesRenderTheFacesOfTheMaskInOrderAndPutTheCameraBack)
{
    // Indexed by cube face. A view matrix looks down -z, so its z row is the opposite of the
    // viewing direction: (-1, 0, 0) for face 0 means that the camera looks along +x.
    const Vector3f kForward[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                  Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    struct Case
    {
        int mask;
        std::vector<int> faces;
    };
    // Bit n of the mask selects face n: 0b100101 has bits 0, 2 and 5 set. An empty mask still
    // counts as a success and renders no face.
    const Case cases[] = {{63, {0, 1, 2, 3, 4, 5}}, {0b100101, {0, 2, 5}}, {0, {}}};
    RenderTexture* cube = MakeRenderTexture(16, 16, kTexDimCube);
    Camera& camera = MakeCamera(Vector3f(1, 2, 3));
    camera.SetRenderingPath(3);
    camera.SetFov(50.0f);
    camera.AddEventCallback(kCameraEventAfterEverything, &RecordFaceView, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        s_FaceViews.clear();
        // Drops what was recorded so far, so that TargetFaces sees this capture alone.
        device.TakeCalls();
        EXPECT_TRUE(StandaloneRenderToCubemap(camera, cube, c.mask));
        EXPECT_EQ(c.faces, TargetFaces());
        // Must stop the test on a mismatch, as the loop below indexes s_FaceViews by the expected
        // count.
        ASSERT_EQ(c.faces.size(), s_FaceViews.size());
        for (size_t i = 0; i < c.faces.size(); ++i)
        {
            const Vector3f& expected = kForward[c.faces[i]];
            EXPECT_NEAR(expected.x, s_FaceViews[i].forward.x, 1e-6f) << "face " << c.faces[i];
            EXPECT_NEAR(expected.y, s_FaceViews[i].forward.y, 1e-6f) << "face " << c.faces[i];
            EXPECT_NEAR(expected.z, s_FaceViews[i].forward.z, 1e-6f) << "face " << c.faces[i];
            EXPECT_EQ(90.0f, s_FaceViews[i].fieldOfView);
            EXPECT_EQ(1, s_FaceViews[i].renderingPath) << "faces render forward";
        }
        EXPECT_EQ(3, camera.GetRenderingPath());
        EXPECT_EQ(50.0f, camera.GetFov());
        // The capture must not leave a face's matrix set on the camera, or its view would no
        // longer come from its transform.
        EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
        EXPECT_EQ(nullptr, camera.GetTargetTexture());
        EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount()) << "the work texture goes back";
        EXPECT_EQ(nullptr, RenderTexture::GetActive());
    }
}

// Each target breaks one requirement, and the message tells which check refused it. The half-float
// cubemap stays readable, so its format alone is at fault.
TEST_F(CameraStandaloneTest, CubeCapturesRefuseTargetsTheyCannotRenderInto)
{
    Camera& camera = MakeCamera();
    RenderTexture* flat = MakeRenderTexture(16, 16);
    Cubemap* locked = Produce<Cubemap>();
    locked->InitTexture(16, 16, kTexFormatARGB32, 0);
    locked->SetIsReadable(false);
    Cubemap* halves = Produce<Cubemap>();
    halves->InitTexture(16, 16, kTexFormatRGBAHalf, 0);
    struct Case
    {
        const char* name;
        Texture* target;
        const char* message;
    };
    const Case cases[] = {
        {"nothing", nullptr, "A valid Cubemap texture or render texture must be provided"},
        {"a flat render texture", flat, "Render texture must be a cubemap"},
        {"a cubemap scripts may not read", locked, "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {"a cubemap of another format", halves, "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
    };
    for (const Case& c : cases)
    {
        KavriTestSupport::LogCapture messages;
        // Empties the record before the call, so the check for no device calls below covers only
        // the refused capture.
        device.TakeCalls();
        EXPECT_FALSE(StandaloneRenderToCubemap(camera, c.target, 63)) << c.name;
        EXPECT_TRUE(messages.Contains(c.message)) << c.name << "\n" << messages.Text();
        EXPECT_TRUE(device.TakeCalls().empty()) << c.name << ": the device is not touched";
    }
}

TEST_F(CameraStandaloneTest, ACubemapCaptureReadsEachFaceBackAndUploadsTheCubemap)
{
    Camera& camera = MakeCamera();
    Cubemap* cubemap = Produce<Cubemap>();
    cubemap->InitTexture(16, 16, kTexFormatARGB32, 0);
    device.TakeCalls();
    // Two faces, 0 and 1, against a single upload expected below: the cubemap is uploaded once for
    // the capture, not once per face.
    EXPECT_TRUE(StandaloneRenderToCubemap(camera, cubemap, 0b11));
    EXPECT_EQ(1u, device.CallsOf({"UploadTextureCube"}).size());
    EXPECT_EQ(0u, GetTempRenderTexturePool()->GetInUseCount());
}

TEST_F(CameraStandaloneTest, RenderRestoresTheTargetAndTheCurrentCameraUnlessToldNotTo)
{
    RenderTexture* before = MakeRenderTexture(8, 8);
    RenderTexture* target = MakeRenderTexture(32, 32);
    Camera& current = MakeCamera();
    struct Case
    {
        const char* name;
        unsigned flags;
        RenderTexture* activeAfter;
        Camera* currentAfter;
    };
    Camera& camera = MakeLoggedCamera();
    camera.SetTargetTexture(target);
    camera.SetEnabled(false); // a script-driven render renders disabled cameras too
    // 10 is 2 with the bit of value 8 added, so that bit is the only difference between the two
    // renders. With it, the camera's own target stays active and the camera stays current.
    const Case cases[] = {{"Camera.Render", 2, before, &current}, {"Camera.RenderDontRestore", 10, target, &camera}};
    for (const Case& c : cases)
    {
        log.clear();
        // Set again for each case, because a render that does not restore leaves both changed.
        RenderTexture::SetActive(before);
        GetRenderManager().SetCurrentCamera(&current);
        StandaloneRender(camera, c.flags, nullptr, "");
        EXPECT_EQ(c.activeAfter, RenderTexture::GetActive()) << c.name;
        EXPECT_EQ(c.currentAfter, GetRenderManager().GetCurrentCamera()) << c.name;
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // logged.
        ASSERT_FALSE(log.empty()) << c.name;
        EXPECT_EQ("event 20", log.back()) << c.name;
    }
}

TEST_F(CameraStandaloneTest, AScriptDrivenRenderTellsTheStandaloneListBeforeTheCameraCulls)
{
    // Static because the listener's functions are plain static members of a local struct and
    // cannot reach automatic locals. It outlives the test, hence the clear for repeated runs.
    static std::vector<std::string> s_Heard;
    s_Heard.clear();
    struct Listener
    {
        static void Standalone(Camera* camera)
        {
            s_Heard.push_back("standalone " + std::string(camera != nullptr ? camera->GetName() : "none"));
        }
        static void PreCull(Object*) { s_Heard.push_back("pre-cull"); }
    };
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeStandaloneCameraRender.Register(&Listener::Standalone);
    callbacks.cameraPreCull.Register(&Listener::PreCull);
    Camera& camera = MakeLoggedCamera();
    camera.GetGameObjectPtr()->SetName("scripted");
    camera.SetTargetTexture(MakeRenderTexture(8, 8));
    StandaloneRender(camera, 2, nullptr, "");
    // The callback lists are shared beyond this test; a listener left registered would be called
    // by later renders.
    callbacks.beforeStandaloneCameraRender.Unregister(&Listener::Standalone);
    callbacks.cameraPreCull.Unregister(&Listener::PreCull);
    // Comparing the whole list checks the order and also that each callback was heard exactly
    // once.
    EXPECT_EQ(s_Heard, (std::vector<std::string>{"standalone scripted", "pre-cull"}));
}

TEST_F(CameraStandaloneTest, ADestroyedCameraReleasesItsTargetAndGivesItsDepthTexturesBack)
{
    // As if destroyed by a script while it renders: its depth textures are borrowed from the pool.
    TempRenderTexturePool& pool = *GetTempRenderTexturePool();
    RenderTexture* target = MakeRenderTexture(16, 16);
    // The target has to exist on the device first, otherwise the check that it was released would
    // pass without proving anything.
    ASSERT_TRUE(target->Create());
    Camera& camera = MakeCamera();
    camera.SetTargetTexture(target);
    // The checks compare with this count, so textures already borrowed from the pool do not
    // disturb them.
    const size_t inUseBefore = pool.GetInUseCount();
    camera.SetDepthTexture(pool.GetTempBuffer(16, 16, 2, kRTFormatDepth, 0, kTempBufferReadWriteLinear, 1));
    camera.SetDepthNormalsTexture(pool.GetTempBuffer(16, 16, 1, kRTFormatUNorm8x4, 0, kTempBufferReadWriteLinear, 1));
    ASSERT_EQ(pool.GetInUseCount(), inUseBefore + 2);
    // Detached first, so that the game object does not keep a pointer to the destroyed component.
    Kavri::GameObject::RemoveComponentFromGameObjectInternal(camera);
    DestroySingleObject(&camera);
    // Only the target's surfaces are released; the render texture object outlives the camera and
    // can still be asked.
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(pool.GetInUseCount(), inUseBefore);
}
} // namespace
