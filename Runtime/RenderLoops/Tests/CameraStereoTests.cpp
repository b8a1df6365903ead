// A stereo camera: each eye's view moved sideways by half the separation and its projection
// sheared so both images meet at the convergence distance; the eyes render in order into the
// device's stereo targets, and the camera keeps its own matrices afterwards. Cameras with a
// target texture render once.
#include <vector>
#include "Runtime/RenderLoops/CameraStereo.h"
#include "Runtime/RenderLoops/FrameRendering.h"
#include "Runtime/RenderLoops/Tests/ImageFilterTestSupport.h"

namespace
{
using RenderingTests::TargetRenderingFixture;

struct EyeMatrices
{
    float viewX;      // the view's translation x
    float projection; // the projection's element (0, 2)
};

void RecordEye(Camera& camera, int, void* userData)
{
    static_cast<std::vector<EyeMatrices>*>(userData)->push_back(
        {camera.GetWorldToCameraMatrix().Get(0, 3), camera.GetProjectionMatrix().Get(0, 2)});
}

class CameraStereoTest : public TargetRenderingFixture
{
protected:
    void SetUp() override
    {
        TargetRenderingFixture::SetUp();
        GetRenderManager().SetStereoscopic(true);
    }
    void TearDown() override
    {
        GetRenderManager().SetStereoscopic(false);
        TargetRenderingFixture::TearDown();
    }

    // 90 degrees, near 1, far 100, separation 0.2, convergence 10 on the 100 x 100 window: the
    // shear is -(0.1 x 1 / 10) / (tan 45 x 1 x 1) = -0.01.
    Camera& MakeStereoCamera()
    {
        Camera& camera = MakeCamera();
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetFov(90.0f);
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        camera.SetStereoSeparation(0.2f);
        camera.SetStereoConvergence(10.0f);
        camera.AddEventCallback(kCameraEventAfterEverything, &RecordEye, &eyes);
        return camera;
    }

    std::vector<EyeMatrices> eyes;
};

TEST_F(CameraStereoTest, EyeMatricesMoveTheViewAndShearTheProjection)
{
    Camera& camera = MakeStereoCamera();
    const StereoProjectionParams params = camera.GetStereoProjectionParams();
    for (float sign : {-1.0f, 1.0f})
    {
        Matrix4x4f view = camera.GetWorldToCameraMatrix(), projection = camera.GetProjectionMatrix();
        Camera::BuildMatricesForStereo(params, sign, view, projection);
        EXPECT_NEAR(sign * 0.1f, view.Get(0, 3), 1e-6f);
        EXPECT_NEAR(-sign * 0.01f, projection.Get(0, 2), 1e-6f);
        EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(0, 0), projection.Get(0, 0));
    }
}

TEST_F(CameraStereoTest, BothEyesRenderInOrderAndTheCameraKeepsItsOwnMatrices)
{
    Camera& camera = MakeStereoCamera();
    camera.AddToManager();
    const Matrix4x4f worldToClip = camera.GetWorldToClipMatrix();
    device.TakeCalls();
    RenderOnscreenCameras();
    EXPECT_EQ((std::vector<std::string>{"SetStereoTarget 0", "SetStereoTarget 1", "SetStereoTarget 0"}),
              device.CallsOf({"SetStereoTarget"}));
    ASSERT_EQ(2u, eyes.size());
    EXPECT_NEAR(-0.1f, eyes[0].viewX, 1e-6f);
    EXPECT_NEAR(0.01f, eyes[0].projection, 1e-6f);
    EXPECT_NEAR(0.1f, eyes[1].viewX, 1e-6f);
    EXPECT_NEAR(-0.01f, eyes[1].projection, 1e-6f);
    EXPECT_TRUE(camera.IsImplicitWorldToCameraMatrix());
    EXPECT_TRUE(camera.IsImplicitProjectionMatrix());
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(worldToClip.GetPtr()[i], camera.GetWorldToClipMatrix().GetPtr()[i]) << i;

    // A camera that draws into a texture renders once, without stereo targets.
    eyes.clear();
    camera.RemoveFromManager();
    camera.SetTargetTexture(MakeRenderTexture(32, 32));
    EXPECT_FALSE(camera.GetStereoEnabled());
    camera.AddToManager();
    device.TakeCalls();
    RenderOffscreenCameras();
    EXPECT_TRUE(device.CallsOf({"SetStereoTarget"}).empty());
    EXPECT_EQ(1u, eyes.size());
    camera.RemoveFromManager();
}
} // namespace
