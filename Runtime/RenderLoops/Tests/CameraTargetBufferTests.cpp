// What a camera draws into and over what rectangle: surfaces a script picks (Camera.SetTargetBuffers,
// refused with their messages when they mix the screen and textures or differ in size), the
// camera list they put the camera in, the surfaces activated when it renders (the screen once their
// texture is gone), and the clear of the camera's render: its bits by clear mode, over the whole of
// an image filter's intermediate texture.
#include <algorithm>
#include <string>
#include <vector>
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Rendering/Sky/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

class CameraTargetTest : public TargetRenderingFixture
{
protected:
    RenderTexture* MakeCreatedTexture(int width, int height)
    {
        RenderTexture* texture = MakeRenderTexture(width, height);
        texture->Create();
        return texture;
    }
    static ScriptingRenderBuffer Color(const RenderTexture& texture)
    {
        return ScriptingRenderBuffer{texture.GetInstanceID(), texture.GetColorSurfaceHandle().object};
    }
    static ScriptingRenderBuffer Depth(const RenderTexture& texture)
    {
        return ScriptingRenderBuffer{texture.GetInstanceID(), texture.GetDepthSurfaceHandle().object};
    }
    std::string SurfaceName(const RenderSurfaceBase* surface) const { return device.NameOf(surface); }
};

TEST_F(CameraTargetTest, ScriptTargetBuffersMustAllComeFromTexturesOrTheScreenAndBeOfOneSize)
{
    const char* const kMixColors = "You're trying to mix color buffers from RenderTexture and from screen.";
    const char* const kMixDepth = "You're trying to mix color and depth buffers from RenderTexture and from screen.";
    const char* const kSize = "Camera.SetTargetBuffers can only accept RenderBuffers with same size.";
    const char* const kReleased = "Camera.SetTargetBuffers: a RenderBuffer of a released RenderTexture";
    const char* const kCount = "Invalid color buffer count for SetTargetBuffers";
    RenderTexture& a = *MakeCreatedTexture(64, 32);
    RenderTexture& b = *MakeCreatedTexture(64, 32);
    RenderTexture& small = *MakeCreatedTexture(16, 16);
    RenderTexture& released = *MakeCreatedTexture(64, 32);
    const ScriptingRenderBuffer stale = Color(released);
    released.Release();
    const ScriptingRenderBuffer screen{0, nullptr};
    const struct
    {
        const char* what;
        std::vector<ScriptingRenderBuffer> colors;
        ScriptingRenderBuffer depth;
        const char* error; // null: accepted
    } cases[] = {
        {"a texture's colour beside the screen's", {Color(a), screen}, Depth(a), kMixColors},
        {"the screen's colour with a texture's depth", {screen}, Depth(a), kMixDepth},
        {"a texture's colour with the screen's depth", {Color(a)}, screen, kMixDepth},
        {"colours of two sizes", {Color(a), Color(small)}, Depth(a), kSize},
        {"a depth of another size", {Color(a)}, Depth(small), kSize},
        {"a colour buffer kept from before its texture was released", {Color(a), stale}, Depth(a), kReleased},
        {"no colour buffer", {}, Depth(a), kCount},
        {"nine colour buffers", std::vector<ScriptingRenderBuffer>(9, Color(a)), Depth(a), kCount},
        {"two colours and a depth of one size", {Color(a), Color(b)}, Depth(b), nullptr},
    };
    for (const auto& c : cases)
    {
        Camera& camera = MakeCamera();
        camera.AddToManager();
        KavriTestSupport::LogCapture logCapture;
        camera.SetTargetBuffersScript(int(c.colors.size()), c.colors.data(), c.depth);
        for (const char* error : {kMixColors, kMixDepth, kSize, kReleased, kCount})
            EXPECT_EQ(error == c.error ? 1 : 0, logCapture.Count(error)) << c.what << "\n" << logCapture.Text();
        // A refused call changes nothing: the camera stays a screen camera.
        const bool accepted = c.error == nullptr;
        EXPECT_EQ(accepted, camera.HasOffscreenTarget()) << c.what;
        EXPECT_EQ(accepted ? 1u : 0u, GetRenderManager().GetOffscreenCameras().size()) << c.what;
        EXPECT_EQ(accepted ? int(c.colors.size()) : 1, camera.GetTargetColorBufferCount()) << c.what;
        // The camera's rectangle is the surfaces' (64 x 32), else the 100 x 100 window's.
        EXPECT_FLOAT_EQ(accepted ? 64.0f : 100.0f, camera.GetScreenViewportRect().width) << c.what;
        EXPECT_FLOAT_EQ(accepted ? 2.0f : 1.0f, camera.GetAspect()) << c.what;
        camera.RemoveFromManager();
    }
}

TEST_F(CameraTargetTest, ACameraRendersIntoItsSurfacesUntilTheirTextureIsGone)
{
    RenderTexture& first = *MakeCreatedTexture(40, 20);
    RenderTexture& second = *MakeCreatedTexture(40, 20);
    Camera& camera = MakeLoggedCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    const ScriptingRenderBuffer colors[] = {Color(first), Color(second)};
    camera.SetTargetBuffersScript(2, colors, Depth(first));
    const std::string expectedTargets = "SetRenderTargets 2 " + SurfaceName(colors[0].surface) + "," +
                                        SurfaceName(colors[1].surface) + " " +
                                        SurfaceName(first.GetDepthSurfaceHandle().object);
    device.TakeCalls();
    RenderEmpty(camera);
    const std::vector<std::string> targets = device.CallsOf({"SetRenderTargets"});
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(0u, targets.front().rfind(expectedTargets, 0)) << targets.front();
    // The camera's viewport: the right half of the 40 x 20 surfaces (after the activation's own).
    const std::vector<std::string> viewports = device.CallsOf({"SetViewport"});
    EXPECT_NE(viewports.end(), std::find(viewports.begin(), viewports.end(), "SetViewport (20 0 20 20)"))
        << testing::PrintToString(viewports);
    EXPECT_EQ(nullptr, camera.GetCurrentTargetTexture()) << "the current target goes back to the target texture";

    // A released texture has freed the surfaces the camera kept: the camera draws to the screen.
    first.Release();
    device.TakeCalls();
    RenderEmpty(camera);
    for (const std::string& call : device.CallsOf({"SetRenderTargets"}))
        EXPECT_EQ(std::string::npos, call.find(SurfaceName(colors[1].surface))) << call;
    EXPECT_FLOAT_EQ(50.0f, camera.GetScreenViewportRect().width) << "half of the 100-pixel window";
}

TEST_F(CameraTargetTest, TheClearFollowsTheClearModeAndCoversTheRenderRectangle)
{
    Kavri::Material* sky = Produce<Kavri::Material>();
    GraphicsCaps& caps = GetGraphicsCaps();
    const struct
    {
        const char* what;
        int clearMode;
        bool skyMaterial;
        bool colorUnderSky;
        uint32_t bits;
    } cases[] = {
        {"a sky covers the colour", Camera::kSkybox, true, false, 6},
        {"a device that asks for a colour clear under the sky", Camera::kSkybox, true, true, 7},
        {"skybox mode without a sky material", Camera::kSkybox, false, false, 7},
        {"solid colour", Camera::kSolidColor, false, false, 7},
        {"depth only", Camera::kDepthOnly, true, false, 6},
        {"nothing", Camera::kDontClear, true, false, 0},
    };
    for (const auto& c : cases)
    {
        Camera& camera = MakeCamera();
        camera.SetClearFlags(uint32_t(c.clearMode));
        caps.needsColorClearUnderSkybox = c.colorUnderSky;
        Kavri::GameObject& gameObject = camera.GetGameObject();
        Skybox* skybox = nullptr;
        if (c.skyMaterial)
        {
            skybox = static_cast<Skybox*>(Object::Produce(ClassID(Skybox)));
            skybox->Reset();
            Kavri::GameObject::AddComponentInternal(gameObject, *skybox);
            skybox->SetMaterial(sky);
        }
        EXPECT_EQ(c.bits, CameraClearBits(camera)) << c.what;
    }
    caps.needsColorClearUnderSkybox = false;
}

TEST_F(CameraTargetTest, APartialViewportCameraClearsAllOfItsFiltersIntermediateTexture)
{
    // A camera over the right half of the window draws through an after-opaque image filter into
    // an intermediate texture of its own size (50 x 100): the clear and the viewport cover that
    // whole texture, not the window's right half (which lies outside it).
    Camera& camera = MakeLoggedCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    RenderTexture& texture = *MakeCreatedTexture(50, 100);
    camera.SetCurrentTargetTexture(&texture);
    const Rectf rect = camera.GetRenderRectangle();
    EXPECT_FLOAT_EQ(0.0f, rect.x);
    EXPECT_FLOAT_EQ(50.0f, rect.width);
    EXPECT_FLOAT_EQ(100.0f, rect.height);
    device.TakeCalls();
    ClearCameraNoSkybox(camera, false);
    const std::vector<std::string> scissors = device.CallsOf({"SetScissorRect"});
    ASSERT_EQ(1u, scissors.size());
    EXPECT_EQ("SetScissorRect (0 0 50 100)", scissors.front());
    // Without an intermediate texture the render covers the camera's pixels in the window.
    camera.SetCurrentTargetTexture(nullptr);
    EXPECT_FLOAT_EQ(50.0f, camera.GetRenderRectangle().x);
}
} // namespace
