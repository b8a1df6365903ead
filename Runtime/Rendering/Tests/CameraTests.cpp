// The camera: defaults, matrices and conversions against hand-computed values, rectangles,
// consistency clamps, explicit projections, the camera list by depth and the stored layout; the
// warnings of a loaded HDR camera that cannot have HDR buffers.
#include <cmath>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Tests/Support/LogCapture.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
using RenderingTests::RenderingFixture;

// Compares each component with an absolute tolerance, so a failure tells which axis is off.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class CameraFixture : public RenderingFixture
{
protected:
    // At (0, 0, -10) looking along +z, 90 degrees vertical field of view, near 1, far 100, on a
    // 100 x 100 window: a point (x, y, z) lands at pixel 50 + 50 x / (z + 10).
    Camera& MakeLookingCamera()
    {
        // The tangent of half of 90 degrees is 1, so at distance d the view reaches d to each
        // side; this is what keeps the expected values of the tests below simple enough to work
        // out by hand.
        Camera& camera = MakeCamera(Vector3f(0, 0, -10));
        camera.SetFov(90.0f);
        camera.SetNear(1.0f);
        camera.SetFar(100.0f);
        return camera;
    }
};

// Reads a camera on which no setter was called. The expected colour components are 8-bit steps
// divided by 255, and a rendering path of -1 is the lowest value the consistency check accepts.
TEST_F(CameraFixture, ResetGivesTheDefaultSettings)
{
    Camera& camera = MakeCamera();
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_FLOAT_EQ(60.0f, camera.GetFov());
    EXPECT_FLOAT_EQ(0.3f, camera.GetNear());
    EXPECT_FLOAT_EQ(1000.0f, camera.GetFar());
    EXPECT_EQ(1u, camera.GetClearFlags());
    EXPECT_FLOAT_EQ(49.0f / 255.0f, camera.GetBackgroundColor().r);
    EXPECT_FLOAT_EQ(5.0f / 255.0f, camera.GetBackgroundColor().a);
    EXPECT_EQ(0xFFFFFFFFu, camera.GetCullingMask());
    EXPECT_EQ(-1, camera.GetRenderingPath());
    EXPECT_TRUE(camera.GetUseOcclusionCulling());
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_FLOAT_EQ(0.022f, camera.GetStereoSeparation());
    EXPECT_FLOAT_EQ(10.0f, camera.GetStereoConvergence());
    EXPECT_TRUE(camera.IsValidToRender());
}

// The camera class registers its render's keywords when it is initialised, before any camera
// renders: a keyword a script or shader makes afterwards comes after them.
TEST_F(CameraFixture, TheRendersKeywordsAreRegisteredWithTheClass)
{
    const struct
    {
        const char* name;
        int index;
    } keywords[] = {{"SOFTPARTICLES_ON", Camera::GetSoftParticlesKeyword()},
                    {"KAVRI_HDR_ON", Camera::GetHDRKeyword()},
                    {"KAVRI_COLORSPACE_GAMMA", Camera::GetGammaColorSpaceKeyword()}};
    // Indices are compared to show the order of registration: this keyword, made last, must get a
    // higher index than the three of the camera.
    const int later = CreateShaderKeyword("CAMERA_TEST_KEYWORD_MADE_AFTER_START_UP");
    for (const auto& keyword : keywords)
    {
        SCOPED_TRACE(keyword.name);
        // Stops before the name lookup when a keyword has no valid index.
        ASSERT_GE(keyword.index, 0);
        EXPECT_EQ(keyword.name, GetShaderKeywordName(keyword.index));
        EXPECT_LT(keyword.index, later);
    }
}

// Camera space looks along -z: the world origin, 10 in front of the camera, lands at z = -10, and
// a point at world z = 1 at -(1 + 10) = -11, while x and y stay as they are.
TEST_F(CameraFixture, MatricesMatchHandComputedValues)
{
    Camera& camera = MakeLookingCamera();
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    ExpectVectorNear(Vector3f(0, 0, -10), view.MultiplyPoint3(Vector3f(0, 0, 0)));
    ExpectVectorNear(Vector3f(3, 2, -11), view.MultiplyPoint3(Vector3f(3, 2, 1)));

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // With near n = 1 and far f = 100 the depth row is -(f + n) / (f - n) = -101/99 and -2fn / (f
    // - n) = -200/99; the -1 in the last row makes w the distance in front of the camera.
    EXPECT_NEAR(1.0f, projection.Get(0, 0), 1e-5f);
    EXPECT_NEAR(1.0f, projection.Get(1, 1), 1e-5f);
    EXPECT_NEAR(-101.0f / 99.0f, projection.Get(2, 2), 1e-5f);
    EXPECT_NEAR(-200.0f / 99.0f, projection.Get(2, 3), 1e-4f);
    EXPECT_NEAR(-1.0f, projection.Get(3, 2), 1e-6f);

    // Moving the transform marks the view dirty through "OnTransformChanged".
    camera.GetWorldToClipMatrix();
    static_cast<Transform*>(camera.GetGameObject().QueryComponentTransform())->SetPosition(Vector3f(1, 0, -10));
    // The camera now stands at x = 1, so the origin is at 0 - 1 = -1 in its space; a matrix kept
    // from before the move would still give 0.
    ExpectVectorNear(Vector3f(-1, 0, -10), camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(0, 0, 0)));
}

// Goes from world to screen and viewport and back. The z of a screen or viewport point is the
// distance in front of the camera, in world units and positive, not a depth buffer value.
TEST_F(CameraFixture, ConvertsBetweenWorldScreenAndViewport)
{
    Camera& camera = MakeLookingCamera();
    struct Case
    {
        Vector3f world;
        Vector3f screen;
    };
    // The second row is 50 + 50 * 5 / 10 = 75. The last is 50 + 50 * 3 / 2 = 125 in y, above the
    // window: a point outside the window still converts and reports success.
    const Case cases[] = {
        {Vector3f(0, 0, 0), Vector3f(50, 50, 10)},
        {Vector3f(5, 0, 0), Vector3f(75, 50, 10)},
        {Vector3f(0, -10, 10), Vector3f(50, 25, 20)},
        {Vector3f(-2, 3, -8), Vector3f(0, 125, 2)},
    };
    for (const Case& c : cases)
    {
        // Starts out as the opposite of the expected result, so the call has to write it; the
        // failing case further down starts with true for the same reason.
        bool ok = false;
        ExpectVectorNear(c.screen, camera.WorldToScreenPoint(c.world, &ok));
        EXPECT_TRUE(ok);
        // The way back multiplies by the depth and so enlarges rounding errors, hence the wider
        // tolerance.
        ExpectVectorNear(c.world, camera.ScreenToWorldPoint(c.screen), 2e-3f);
        const Vector3f viewport = camera.WorldToViewportPoint(c.world);
        ExpectVectorNear(Vector3f(c.screen.x / 100, c.screen.y / 100, c.screen.z), viewport);
        ExpectVectorNear(c.world, camera.ViewportToWorldPoint(viewport), 2e-3f);
    }
    // A point on the camera plane cannot be projected.
    bool ok = true;
    // At z = -10 the distance in front of the camera is 0 and the perspective division has no
    // result; the conversion then returns the zero vector and clears the flag.
    ExpectVectorNear(Vector3f(0, 0, 0), camera.WorldToScreenPoint(Vector3f(3, 0, -10), &ok));
    EXPECT_FALSE(ok);
    // Viewport to camera space keeps the given depth.
    ExpectVectorNear(Vector3f(0, 0, 7), camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 7)));
}

// A perspective ray starts where the line from the eye through the pixel meets the near plane, one
// unit in front of z = -10, so at z = -9.
TEST_F(CameraFixture, RaysStartOnTheNearPlane)
{
    Camera& camera = MakeLookingCamera();
    const Ray centre = camera.ScreenPointToRay(Vector2f(50, 50));
    ExpectVectorNear(Vector3f(0, 0, -9), centre.GetOrigin());
    ExpectVectorNear(Vector3f(0, 0, 1), centre.GetDirection());
    // The right edge of the view is 1 to the side at distance 1, which gives the origin (1, 0, -9)
    // and a direction halfway between +x and +z.
    const Ray corner = camera.ViewportPointToRay(Vector2f(1, 0.5f));
    ExpectVectorNear(Vector3f(1, 0, -9), corner.GetOrigin());
    ExpectVectorNear(Normalize(Vector3f(1, 0, 1)), corner.GetDirection());

    camera.SetOrthographic(true);
    // The size is half the height of the view: 100 pixels cover 10 units, so pixel 75 is 25 * 0.1
    // = 2.5 to the right. All orthographic rays run parallel to the view direction. In the last
    // check, depth 23 from z = -10 is z = 13.
    camera.SetOrthographicSize(5.0f);
    const Ray ortho = camera.ScreenPointToRay(Vector2f(75, 50));
    ExpectVectorNear(Vector3f(2.5f, 0, -9), ortho.GetOrigin());
    ExpectVectorNear(Vector3f(0, 0, 1), ortho.GetDirection());
    // An orthographic unprojection lands at the asked view distance.
    ExpectVectorNear(Vector3f(-5, 5, 13), camera.ScreenToWorldPoint(Vector3f(0, 100, 23)));
}

TEST_F(CameraFixture, TurnedCameraLooksAlongItsTransformsForwardAxis)
{
    // The turn about y carries forward from +z to +x and right from +x to -z. The point (4, 0, -2)
    // is therefore 4 in front and 2 to the right: 50 + 50 * 2 / 4 = 75.
    Camera& camera = MakeCamera(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 1, 0), Deg2Rad(90.0f)));
    camera.SetFov(90.0f);
    ExpectVectorNear(Vector3f(50, 50, 5), camera.WorldToScreenPoint(Vector3f(5, 0, 0)));
    ExpectVectorNear(Vector3f(75, 50, 4), camera.WorldToScreenPoint(Vector3f(4, 0, -2)));
}

// The normalized rectangle is cut to the target, not moved into it, and the aspect comes from what
// is left over.
TEST_F(CameraFixture, ViewportRectanglesAreClampedIntoTheTarget)
{
    Camera& camera = MakeCamera();
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
        float aspect;
        bool valid;
    };
    // In the third row 0.75 + 0.5 passes the right edge, so 0.25 of the width and 0.5 of the
    // height remain: 25 x 50 pixels, aspect 0.5. The fourth loses its left half and keeps 50 x 25,
    // aspect 2. The last has no width left and makes the camera invalid to render.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), Rectf(0, 0, 100, 100), 1.0f, true},
        {Rectf(0.5f, 0, 0.5f, 1), Rectf(50, 0, 50, 100), 0.5f, true},
        {Rectf(0.75f, 0.5f, 0.5f, 1), Rectf(75, 50, 25, 50), 0.5f, true},
        {Rectf(-0.5f, 0, 1, 0.25f), Rectf(0, 0, 50, 25), 2.0f, true},
        {Rectf(1.0f, 0, 1, 1), Rectf(100, 0, 0, 100), 0.0f, false},
    };
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf pixels = camera.GetScreenViewportRect();
        EXPECT_FLOAT_EQ(c.pixels.x, pixels.x);
        EXPECT_FLOAT_EQ(c.pixels.y, pixels.y);
        EXPECT_FLOAT_EQ(c.pixels.width, pixels.width);
        EXPECT_FLOAT_EQ(c.pixels.height, pixels.height);
        EXPECT_FLOAT_EQ(c.aspect, camera.GetAspect());
        EXPECT_EQ(c.valid, camera.IsValidToRender());
    }
    // The reverse direction: pixels divided by the 100 x 100 target, so 25 becomes 0.25.
    camera.SetScreenViewportRect(Rectf(25, 50, 50, 25));
    EXPECT_FLOAT_EQ(0.25f, camera.GetNormalizedViewportRect().x);
    EXPECT_FLOAT_EQ(0.25f, camera.GetNormalizedViewportRect().height);
    // A zero-sized target leaves an empty viewport.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 0, 0));
    // With a target of size 0 the division by its size has no usable result; the width becomes 0
    // and the aspect falls back to 1, unlike the empty rectangle in a real target above, whose
    // aspect is 0.
    camera.SetScreenViewportRect(Rectf(25, 50, 50, 25));
    EXPECT_FLOAT_EQ(0.0f, camera.GetNormalizedViewportRect().width);
    EXPECT_FLOAT_EQ(1.0f, camera.GetAspect());
}

// A window resize reaches the cameras that draw into the window; a camera drawing into a texture
// keeps the aspect it took from its texture (even after the texture's size changed) until its own
// rectangle or target changes.
TEST_F(CameraFixture, AResizedWindowChangesTheAspectOfOnScreenCamerasOnly)
{
    RenderManager& manager = GetRenderManager();
    Camera& onScreen = MakeCamera();
    Camera& offScreen = MakeCamera();
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    texture->Reset();
    texture->SetWidth(200);
    texture->SetHeight(100);
    // Setting the target takes the aspect from the texture, 200 / 100 = 2, and makes the manager
    // list the camera as off-screen when it is added below.
    offScreen.SetTargetTexture(texture);
    manager.AddCamera(&onScreen);
    manager.AddCamera(&offScreen);
    ASSERT_EQ(1u, manager.GetOffscreenCameras().size());
    EXPECT_FLOAT_EQ(2.0f, offScreen.GetAspect());
    // Nothing tells the camera about the new width, so its aspect stays at 2 through the window
    // resize too.
    texture->SetWidth(400);
    manager.SetWindowRect(Rectf(0, 0, 300, 100));
    EXPECT_FLOAT_EQ(3.0f, onScreen.GetAspect());
    EXPECT_FLOAT_EQ(2.0f, offScreen.GetAspect());
    // Only now is the texture's size read again: 400 / 100 = 4.
    offScreen.ResetAspect();
    EXPECT_FLOAT_EQ(4.0f, offScreen.GetAspect());
    manager.RemoveCamera(&onScreen);
    manager.RemoveCamera(&offScreen);
    // The camera lets go of the texture before it is destroyed, as the camera itself lives on
    // after this line.
    offScreen.SetTargetTexture(nullptr);
    DestroySingleObject(texture);
}

// A camera for another display fills that display's size; display 0 and a display outside the
// table mean the window (100 x 100). Only active displays count as rendered (display 0 always).
TEST_F(CameraFixture, ACameraOnAnotherDisplayFillsThatDisplay)
{
    RenderManager& manager = GetRenderManager();
    std::vector<RenderManager::Display> displays(3);
    // Differs from the 100 x 100 window on purpose: the first case below shows that the size in
    // entry 0 is not the one used.
    displays[0] = {1920, 1080, true};
    displays[1] = {640, 480, true};
    displays[2] = {800, 200, false};
    manager.SetDisplays(displays);
    Camera& camera = MakeCamera();
    // The right half of the target, so the expected x is half the target's width and the aspect
    // that half divided by the height: for display 1, 320 and 320 / 480.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
    struct Case
    {
        uint32_t display;
        float width, height; // the target's size
        bool active;
    };
    // The table has three entries, so 3 is the first index past its end, and 0xFFFFFFFF would be
    // -1 if it were taken as signed. Display 2 shows that an inactive display still gives its
    // size.
    const Case cases[] = {
        {0, 100, 100, true},
        {1, 640, 480, true},
        {2, 800, 200, false},
        {3, 100, 100, false},
        {0xFFFFFFFFu, 100, 100, false},
    };
    for (const Case& c : cases)
    {
        camera.SetTargetDisplay(c.display);
        // Takes the aspect from the new target, so the check below does not depend on
        // SetTargetDisplay doing it.
        camera.ResetAspect();
        const Rectf target = camera.GetCameraTargetRect(true);
        EXPECT_FLOAT_EQ(c.width, target.width) << c.display;
        EXPECT_FLOAT_EQ(c.height, target.height) << c.display;
        EXPECT_FLOAT_EQ(c.width / 2, camera.GetScreenViewportRect().x) << c.display;
        EXPECT_FLOAT_EQ(c.width / 2 / c.height, camera.GetAspect()) << c.display;
        EXPECT_EQ(c.active, manager.IsDisplayActive(c.display)) << c.display;
    }
    EXPECT_EQ(3, manager.GetDisplayCount());
    manager.SetDisplays({});
    EXPECT_EQ(1, manager.GetDisplayCount()) << "without a table the window is the one display";
    EXPECT_FALSE(manager.IsDisplayActive(1));
}

// The setters are given values out of range, and the results are read after CheckConsistency.
TEST_F(CameraFixture, ConsistencyCheckClampsClipPlanesAndPath)
{
    struct Case
    {
        bool orthographic;
        float nearClip, farClip;
        int path;
        float expectedNear, expectedFar;
        int expectedPath;
    };
    // A perspective camera needs a near plane of at least 0.01, an orthographic one may have 0.
    // The far plane is kept at least 0.01 beyond the near one: 0.01 gives 0.02, and near 5 with
    // far 4 gives 5.01. Paths are limited to -1 through 3.
    const Case cases[] = {
        {false, 0.0f, 0.0f, 7, 0.01f, 0.02f, 3},
        {true, 0.0f, 0.0f, -4, 0.0f, 0.01f, -1},
        {false, 0.3f, 1000.0f, 2, 0.3f, 1000.0f, 2},
        {false, 5.0f, 4.0f, -1, 5.0f, 5.01f, -1},
    };
    for (const Case& c : cases)
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetRenderingPath(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, camera.GetNear());
        EXPECT_FLOAT_EQ(c.expectedFar, camera.GetFar());
        EXPECT_EQ(c.expectedPath, camera.GetRenderingPath());
    }
}

// A value that is not finite goes back to the default of a new camera. A finite clip plane out of
// range is moved to the nearest usable value, while a field of view of 180 goes back to 60.
TEST_F(CameraFixture, StoredValuesItCannotUseAreReplacedWithAWarningNamingTheCamera)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* what;
        bool orthographic;
        float nearClip, farClip, fieldOfView, orthographicSize;
        float expectedNear, expectedFar, expectedFieldOfView, expectedOrthographicSize;
        const char* warning; // null: nothing logged
    };
    // NaN needs a check of its own, as each ordered comparison with it is false and a plain range
    // clamp can let it through. The last row guards against a false warning: 0 is a usable near
    // plane for an orthographic camera.
    const Case cases[] = {
        {"as made", false, 0.3f, 1000, 60, 5, 0.3f, 1000, 60, 5, nullptr},
        {"far NaN", false, 0.3f, nan, 60, 5, 0.3f, 1000, 60, 5, "Camera 'camera': the stored far clip plane (nan)"},
        {"far infinite", false, 0.3f, inf, 60, 5, 0.3f, 1000, 60, 5, "the stored far clip plane (inf)"},
        {"near NaN", false, nan, 1000, 60, 5, 0.3f, 1000, 60, 5, "the stored near clip plane (nan)"},
        {"near 0", false, 0, 1000, 60, 5, 0.01f, 1000, 60, 5, "the stored near clip plane (0) is out of range"},
        {"far before near", false, 5, 4, 60, 5, 5, 5.01f, 60, 5, "the stored far clip plane (4) is out of range"},
        {"field of view 180", false, 0.3f, 1000, 180, 5, 0.3f, 1000, 60, 5, "the stored field of view (180)"},
        {"field of view NaN", true, 0.3f, 1000, nan, 5, 0.3f, 1000, 60, 5, "the stored field of view (nan)"},
        {"size -inf", true, 0.3f, 1000, 60, -inf, 0.3f, 1000, 60, 5, "the stored orthographic size (-inf)"},
        {"orthographic near 0", true, 0, 1000, 60, 5, 0, 1000, 60, 5, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Camera& camera = MakeCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fieldOfView);
        camera.SetOrthographicSize(c.orthographicSize);
        // Opened after the setters, so that it holds what CheckConsistency logs and nothing
        // earlier.
        KavriTestSupport::LogCapture log;
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(c.expectedNear, camera.GetNear());
        EXPECT_FLOAT_EQ(c.expectedFar, camera.GetFar());
        EXPECT_FLOAT_EQ(c.expectedFieldOfView, camera.GetFov());
        EXPECT_FLOAT_EQ(c.expectedOrthographicSize, camera.GetOrthographicSize());
        if (c.warning != nullptr)
            EXPECT_TRUE(log.Contains(c.warning)) << log.Text();
        else
            EXPECT_EQ("", log.Text());
    }
}

// The skybox projection is the camera's projection with another near plane. With near 0.5 and far
// 100 its depth term is -(100 + 0.5) / (100 - 0.5).
TEST_F(CameraFixture, ExplicitProjectionsAndTheSkyboxProjection)
{
    Camera& camera = MakeLookingCamera();
    Matrix4x4f skybox;
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    EXPECT_NEAR(-100.5f / 99.5f, skybox.Get(2, 2), 1e-5f); // implicit: near 0.5, far 100

    // A symmetric explicit projection is rescaled to the asked near plane.
    Matrix4x4f symmetric;
    // Field of view and aspect differ from the camera's own 90 degrees and 1, so the comparison
    // also shows that the x and y scales come from the explicit matrix and not from the settings.
    symmetric.SetPerspective(60.0f, 2.0f, 1.0f, 100.0f);
    camera.SetProjectionMatrix(symmetric);
    EXPECT_FALSE(camera.IsImplicitProjectionMatrix());
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, 2.0f, 0.5f, 100.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m_Data[i], skybox.m_Data[i], 1e-4f) << i;
    // The planes follow from the depth terms a = -101/99 and b = -200/99: near is b / (a - 1) = 1,
    // far is b / (a + 1) = 100. The second divides by the small number -2/99, which enlarges
    // rounding errors, so its tolerance is wider.
    EXPECT_NEAR(1.0f, camera.GetProjectionNear(), 1e-4f);
    EXPECT_NEAR(100.0f, camera.GetProjectionFar(), 1e-2f);

    // An oblique one leaves the skybox projection implicit.
    camera.ResetProjectionMatrix();
    Matrix4x4f oblique = symmetric;
    // A non-zero x term in the depth row tilts the near plane, so no single near distance
    // describes the matrix any more.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    camera.GetSkyboxProjectionMatrix(0.5f, skybox);
    EXPECT_NEAR(-100.5f / 99.5f, skybox.Get(2, 2), 1e-5f);

    // Resetting uses the settings again, with a changed field of view.
    camera.ResetProjectionMatrix();
    camera.SetFov(60.0f);
    // The vertical scale is 1 / tan(30 degrees), about 1.73, where the 90 degrees from before
    // would give 1.
    EXPECT_NEAR(1.0f / std::tan(Deg2Rad(30.0f)), camera.GetProjectionMatrix().Get(1, 1), 1e-4f);
}

// Cameras are listed by ascending depth, and those of equal depth keep the order in which they
// were added.
TEST_F(CameraFixture, TheCameraListIsOrderedByDepth)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = MakeCamera();
    Camera& b = MakeCamera();
    Camera& c = MakeCamera();
    const float depths[] = {2, -1, 2};
    Camera* cameras[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
    {
        // Disabled while the depth is set, since changing the depth of an enabled camera puts it
        // into the list again. Enabling it through this call does not register it, as the empty
        // list below confirms.
        cameras[i]->SetEnabledInternal(false);
        cameras[i]->SetDepth(depths[i]); // not enabled: not added
        cameras[i]->SetEnabledInternal(true);
    }
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
    for (Camera* camera : cameras)
        camera->AddToManager();
    // Depths 2, -1, 2: b comes first, then a and c in the order they were added.
    EXPECT_EQ((RenderManager::CameraContainer{&b, &a, &c}), manager.GetOnscreenCameras());

    // Re-sorted when the depth changes on an enabled camera of an active object.
    a.SetDepth(-5);
    EXPECT_EQ((RenderManager::CameraContainer{&a, &b, &c}), manager.GetOnscreenCameras());

    // A camera for a display that does not exist disables itself.
    c.RemoveFromManager();
    c.SetTargetDisplay(3);
    c.SetEnabledInternal(true);
    c.AddToManager();
    EXPECT_FALSE(c.GetEnabled());
    // c has been taken out already, so this also runs the removal for a camera that is not listed.
    for (Camera* camera : {&a, &b, &c})
        camera->RemoveFromManager();
    EXPECT_TRUE(manager.GetOnscreenCameras().empty());
}

// Writes the source in one byte order and reads it into the copy. The number of bytes read must
// equal the number written: a field missing on one side, or of another size, would shift all that
// follow it.
template<bool kSwap> void ExpectCameraRoundTrip(Camera& source, Camera& copy)
{
    const dynamic_array<uint8_t> bytes = TransferTest::WriteValue<kSwap>(source);
    EXPECT_EQ(bytes.size(), TransferTest::ReadValue<kSwap>(bytes, copy));
    EXPECT_EQ(source.GetClearFlags(), copy.GetClearFlags());
    EXPECT_FLOAT_EQ(source.GetFov(), copy.GetFov());
    EXPECT_EQ(source.GetOrthographic(), copy.GetOrthographic());
    EXPECT_FLOAT_EQ(source.GetDepth(), copy.GetDepth());
    EXPECT_EQ(source.GetCullingMask(), copy.GetCullingMask());
    EXPECT_EQ(source.GetRenderingPath(), copy.GetRenderingPath());
    EXPECT_EQ(source.GetTargetDisplay(), copy.GetTargetDisplay());
    EXPECT_FLOAT_EQ(source.GetNormalizedViewportRect().width, copy.GetNormalizedViewportRect().width);
    EXPECT_FLOAT_EQ(source.GetStereoSeparation(), copy.GetStereoSeparation());
}

// A camera of no game object, destroyed with the holder.
class LooseCamera
{
public:
    // Produce alone sets no defaults here; Reset does, so that each holder starts from the same
    // values.
    LooseCamera() : m_Camera(static_cast<Camera*>(Object::Produce(ClassID(Camera)))) { m_Camera->Reset(); }
    ~LooseCamera() { DestroySingleObject(m_Camera); }
    // A copy would hold the same pointer and destroy the camera a second time.
    LooseCamera(const LooseCamera&) = delete;
    LooseCamera& operator=(const LooseCamera&) = delete;
    Camera& operator*() const { return *m_Camera; }

private:
    Camera* m_Camera;
};

TEST_F(CameraFixture, RemovingTheCurrentCameraMakesTheFirstOtherOnScreenCameraCurrent)
{
    // During rendering the removed camera stays listed until the end: it must not stay current
    // (it may be destroyed), nor may a camera removed before it become current.
    RenderManager& manager = GetRenderManager();
    struct Case
    {
        const char* what;
        bool insideRendering;
        bool firstRemovedBefore; // the first listed camera is removed before the current one
        int expectedCurrent;     // index among the cameras, -1: none
    };
    // In the last row the first camera is still listed when the current one goes, so taking simply
    // the first listed camera would choose a removed one; the second is expected instead.
    const Case cases[] = {
        {"between renders", false, false, 0},
        {"while rendering", true, false, 0},
        {"while rendering, the first removed too", true, true, 1},
    };
    for (const Case& c : cases)
    {
        Camera& first = MakeCamera();
        Camera& second = MakeCamera();
        Camera& current = MakeCamera();
        // Ascending depths fix the list order as first, second, current, which the expected
        // indices rely on.
        first.SetDepth(1);
        second.SetDepth(2);
        current.SetDepth(3);
        for (Camera* camera : {&first, &second, &current})
            camera->AddToManager();
        Camera* cameras[] = {&first, &second};
        // From here to EndRenderingCameras a removal is only noted, and the list keeps its
        // entries.
        if (c.insideRendering)
            manager.BeginRenderingCameras();
        manager.SetCurrentCamera(&current);
        if (c.firstRemovedBefore)
            manager.RemoveCamera(&first);
        manager.RemoveCamera(&current);
        EXPECT_EQ(manager.GetCurrentCamera(), c.expectedCurrent < 0 ? nullptr : cameras[c.expectedCurrent]) << c.what;
        if (c.insideRendering)
            manager.EndRenderingCameras();
        for (Camera* camera : {&first, &second, &current})
            camera->RemoveFromManager();
        // One of the other cameras became current above; clearing it keeps the next case from
        // starting with a camera of this one.
        manager.SetCurrentCamera(nullptr);
    }
}

// The cameras belong to no game object, so the stored data depends on the camera's own fields
// alone.
TEST_F(CameraFixture, StoresItsFieldsInTheirOrderInBothByteOrders)
{
    LooseCamera held, littleEndianCopy, bigEndianCopy;
    Camera& source = *held;
    // Values unlike the defaults, so a field that is not transferred shows up in the copy. The
    // bytes of the culling mask read differently backwards, which exposes a missing swap.
    source.SetClearFlags(3);
    source.SetFov(45);
    source.SetOrthographic(true);
    source.SetDepth(-2);
    source.SetCullingMask(0x00FF00F0u);
    source.SetRenderingPath(2);
    source.SetTargetDisplay(1);
    source.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    source.SetStereoSeparation(0.5f);
    ExpectCameraRoundTrip<false>(source, *littleEndianCopy);
    ExpectCameraRoundTrip<true>(source, *bigEndianCopy);

    TypeTree tree;
    BuildTypeTree(source, tree);
    std::vector<std::string> names;
    // Walks the direct children of the root only; the parts of a rectangle or colour are not
    // listed.
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        names.push_back(field.Name());
    // These names and their order are the stored format, spaces and odd capitals included, so a
    // change here means that existing data is read differently.
    const std::vector<std::string> expected = {
        "m_GameObject",    "m_Enabled",          "m_ClearFlags",        "m_BackGroundColor", "m_NormalizedViewPortRect",
        "near clip plane", "far clip plane",     "field of view",       "orthographic",      "orthographic size",
        "m_Depth",         "m_CullingMask",      "m_RenderingPath",     "m_TargetTexture",   "m_TargetDisplay",
        "m_HDR",           "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation"};
    EXPECT_EQ(expected, names);
    TypeTreeIterator mask = tree.Root().Children();
    // Ends at the field or past the last one; the assertion below keeps an iterator past the end
    // from being used.
    while (mask && std::string(mask.Name()) != "m_CullingMask")
        mask = mask.Next();
    ASSERT_TRUE(mask);
    EXPECT_STREQ("BitField", mask.Type());
    // Two fields after the mask comes the target texture, with the rendering path in between.
    EXPECT_STREQ("PPtr<RenderTexture>", mask.Next().Next().Type());
}
} // namespace

namespace
{
// The base fixture supplies the recording device, which the test asks for its default HDR format.
class CameraHDRWarnings : public RenderingTests::RecordingDeviceFixture
{
};
} // namespace

TEST_F(CameraHDRWarnings, ALoadedHDRCameraSaysWhyItWillRenderWithoutHDRBuffers)
{
    const char* const kAntiAliasing = "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported.";
    const char* const kFormat = "HDR RenderTexture format is not supported on this platform.";
    const char* const kMixedTargets = "HDR in combination with Deferred Shading Rendering Path requires mixed bit";
    const struct
    {
        const char* what;
        bool hdr;
        int path;
        int antiAliasing;
        bool formatSupported;
        bool mixedTargets;
        const char* warning; // null: none
    } cases[] = {
        {"forward with anti-aliasing", true, 1, 2, true, true, kAntiAliasing},
        {"no HDR render-texture format", true, 1, 0, false, true, kFormat},
        {"G-buffer without mixed bit-depth targets", true, 3, 0, true, false, kMixedTargets},
        {"G-buffer with anti-aliasing: deferred paths resolve it themselves", true, 3, 2, true, true, nullptr},
        {"every obstacle, but no HDR asked for", false, 1, 2, false, false, nullptr},
    };
    // Capabilities, the render-texture switch and the quality settings are shared by all tests, so
    // they are saved here and put back at the end. The loop has only EXPECT checks, which do not
    // leave the function early.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    const bool savedEnabled = RenderTexture::IsEnabled();
    Object* savedQuality = GetManagerPtrFromContext(ManagerContext::kQualitySettings);
    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    RenderTexture::SetEnabled(true);
    GraphicsCaps& caps = GetGraphicsCaps();
    // Meets the general requirements, so that only what a row sets can stand in the way of HDR.
    caps.hasRenderToTexture = caps.hasAdvancedRendering = caps.hasAdvancedRenderingMRT = true;
    for (const auto& c : cases)
    {
        caps.supportsRenderTextureFormat[device.GetDefaultHDRRTFormat()] = c.formatSupported;
        caps.hasMixedBitDepthMRTs = c.mixedTargets;
        quality->SetAntiAliasing(c.antiAliasing);
        Camera& camera = MakeCamera();
        camera.SetHDR(c.hdr);
        camera.SetRenderingPath(c.path);
        KavriTestSupport::LogCapture log;
        // Loading is what triggers the check; the log is opened just before it and catches only
        // its output.
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        for (const char* warning : {kAntiAliasing, kFormat, kMixedTargets})
            EXPECT_EQ(warning == c.warning ? 1 : 0, log.Count(warning)) << c.what << "\n" << log.Text();
    }
    // The saved manager goes back before the test's own is destroyed, so the context does not
    // point to a destroyed object.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, savedQuality);
    DestroySingleObject(quality);
    RenderTexture::SetEnabled(savedEnabled);
    GetGraphicsCaps() = savedCaps;
}
