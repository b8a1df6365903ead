// Camera helpers: rounding and flipping viewports, pixel and full-screen projections with the
// half-texel convention, projecting and unprojecting, clearing a rectangle, and the device
// matrices put back after a scope.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Rendering/Camera/CameraUtil.h"

namespace
{
// Each part has its own EXPECT, so a failure names the part that differs and the others are still
// compared.
void ExpectRect(const RectInt& expected, const RectInt& actual)
{
    EXPECT_EQ(expected.x, actual.x);
    EXPECT_EQ(expected.y, actual.y);
    EXPECT_EQ(expected.width, actual.width);
    EXPECT_EQ(expected.height, actual.height);
}

TEST(CameraUtil, RoundsRectanglesAndFlipsThemToTheDeviceOrigin)
{
    // A half rounds up: 0.5 becomes 1, while 1.49 goes down to 1.
    ExpectRect(RectInt(1, 1, 10, 2), RoundRectToInt(Rectf(0.5f, 1.49f, 10.2f, 2.0f)));
    // -1.2 goes to the nearest integer, -1, where a floor would give -2.
    ExpectRect(RectInt(-1, 0, 3, 1), RoundRectToInt(Rectf(-1.2f, 0.2f, 3.1f, 1.1f)));

    struct Case
    {
        GfxDeviceRenderer renderer;
        bool openGLOrigin;
        RectInt input;
        RectInt expected;
    };
    // A flipped y is target height - y - height. The first case gives 600 - 0 - 100 = 500. The
    // second gives 600 - 550 - 100 = -50, so y stops at 0 and the height shrinks by 50.
    const Case cases[] = {
        {kGfxRendererD3D11, false, RectInt(0, 0, 800, 100), RectInt(0, 500, 800, 100)},
        {kGfxRendererD3D9, false, RectInt(10, 550, 100, 100), RectInt(10, 0, 100, 50)}, // cut at the top
        {kGfxRendererOpenGL, true, RectInt(0, 0, 800, 100), RectInt(0, 0, 800, 100)},
        // Renderers that do not report their target height use the screen's (here 300).
        {kGfxRendererOpenGLES20, false, RectInt(0, 0, 800, 100), RectInt(0, 200, 800, 100)},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device;
        device.SetRenderer(c.renderer);
        device.SetConventions(c.openGLOrigin, false);
        // The target height (600) differs from the screen height passed below (300), so the result
        // shows which one was used.
        device.SetCurrentTargetSize(800, 600);
        RectInt rect = c.input;
        FlipViewportRectIfNeeded(device, rect, 300);
        ExpectRect(c.expected, rect);
    }
}

TEST(CameraUtil, ProjectionsFollowTheHalfTexelConvention)
{
    struct Case
    {
        bool openGLOrigin;
        bool halfTexel;
        float expectedOffsetX; // element (0, 3) of the full-screen projection over 200 x 100
        float expectedOffsetY;
    };
    // The half-texel shift is 2 * 0.5 / 200 = 0.005 in x and 0.01 in y. The x offset drops to
    // -1.005 under either origin, but y rises to -0.99 without the OpenGL origin and drops to
    // -1.01 with it.
    const Case cases[] = {
        {true, false, -1.0f, -1.0f},
        {false, true, -1.0f - 2.0f * 0.5f / 200.0f, -1.0f + 2.0f * 0.5f / 100.0f},
        {true, true, -1.0f - 2.0f * 0.5f / 200.0f, -1.0f - 2.0f * 0.5f / 100.0f},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device;
        device.SetConventions(c.openGLOrigin, c.halfTexel);
        // The expected shift divides by the viewport size, so the viewport must be set before the
        // matrix is loaded.
        device.SetViewport(RectInt(0, 0, 200, 100));
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        EXPECT_NEAR(c.expectedOffsetX, device.GetProjectionMatrix().Get(0, 3), 1e-6f);
        EXPECT_NEAR(c.expectedOffsetY, device.GetProjectionMatrix().Get(1, 3), 1e-6f);
        EXPECT_EQ(0, std::memcmp(&Matrix4x4f::identity, &device.GetViewMatrix(), sizeof(Matrix4x4f)));
    }
    // The pixel matrix maps the rectangle's corners to -1 and 1.
    RecordingGfxDevice device;
    LoadPixelMatrix(Rectf(10, 20, 100, 50), device, true, false);
    const Vector3f corner = device.GetProjectionMatrix().MultiplyPoint3(Vector3f(110, 70, 0));
    EXPECT_NEAR(1.0f, corner.x, 1e-6f);
    EXPECT_NEAR(1.0f, corner.y, 1e-6f);
}

TEST(CameraUtil, ProjectsAndUnprojectsForACamera)
{
    // A camera at the origin looking along -z (identity camera-to-world), 90 degrees, 100 x 100.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    const Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f clipToWorld;
    // With an identity camera-to-world matrix, the inverse of the projection alone already leads
    // from clip space to world space.
    Matrix4x4f::Invert_Full(projection, clipToWorld);
    const RectInt pixels(0, 0, 100, 100);
    Vector3f screen;
    // At 90 degrees the projection divides x and y by the depth 4: 2 / 4 = 0.5 maps to (0.5 + 1) /
    // 2 * 100 = 75, and -1 / 4 = -0.25 maps to 37.5. Screen z is the distance in front of the
    // camera.
    ASSERT_TRUE(CameraProject(Vector3f(2, -1, -4), cameraToWorld, projection, pixels, screen));
    EXPECT_NEAR(75.0f, screen.x, 1e-4f);
    EXPECT_NEAR(37.5f, screen.y, 1e-4f);
    EXPECT_NEAR(4.0f, screen.z, 1e-5f);
    Vector3f world;
    ASSERT_TRUE(CameraUnProject(screen, cameraToWorld, clipToWorld, pixels, world));
    EXPECT_NEAR(2.0f, world.x, 1e-4f);
    EXPECT_NEAR(-1.0f, world.y, 1e-4f);
    EXPECT_NEAR(-4.0f, world.z, 1e-4f);
    // A point on the camera plane fails with a zero point.
    EXPECT_FALSE(CameraProject(Vector3f(3, 1, 0), cameraToWorld, projection, pixels, screen));
    EXPECT_EQ(0.0f, screen.x + screen.y + screen.z);
}

TEST(CameraUtil, ClearsARectangleAndRestoresDeviceMatrices)
{
    RecordingGfxDevice device;
    device.SetConventions(true, false);
    CameraClearRect(device, kGfxClearAll, Rectf(10.4f, 0, 20, 30), ColorRGBAf(1, 0, 0, 1), 600);
    // The scissor has to be set before the clear to confine it, and disabled afterwards so that
    // later draws are not cut. With the OpenGL origin y stays 0, and 10.4 is rounded to 10.
    const std::vector<std::string> expected = {"SetScissorRect (10 0 20 30)", "Clear 7 [1 0 0 1] 1 0",
                                               "DisableScissor"};
    EXPECT_EQ(expected, device.TakeCalls());

    Matrix4x4f moved = Matrix4x4f::identity;
    moved.Get(0, 3) = 5;
    device.SetViewMatrix(moved);
    {
        // The constructor saves the matrices and the end of this block restores them, so both
        // changes below must be undone.
        DeviceMVPMatrices saved(device);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetWorldMatrix(moved);
    }
    EXPECT_FLOAT_EQ(5.0f, device.GetViewMatrix().Get(0, 3));
    EXPECT_FLOAT_EQ(0.0f, device.GetWorldMatrix().Get(0, 3));
}
} // namespace
