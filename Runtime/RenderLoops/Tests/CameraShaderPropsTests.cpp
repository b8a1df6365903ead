// The camera's built-in shader values as a render sets them: the depth-buffer parameters from the
// near and far planes (a near plane of 0 counts as 1 in the divisions), and the world-to-camera
// matrix (looking down +z, as the camera's transform does; the view matrix looks down -z) with
// its inverse.
#include <gtest/gtest.h>

#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/RenderLoops/CameraRenderSetup.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Drawing/BuiltinValues.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"

namespace
{
class CameraShaderProps : public RenderingTests::RecordingDeviceFixture
{
};
} // namespace

TEST_F(CameraShaderProps, TheDepthBufferParametersFollowNearAndFar)
{
    const struct
    {
        const char* what;
        bool orthographic;
        float nearPlane, farPlane;
        Vector4f expected; // (1 - f/n, f/n, (1 - f/n)/f, (f/n)/f)
    } cases[] = {
        {"perspective 0.5 to 10", false, 0.5f, 10.0f, Vector4f(-19.0f, 20.0f, -1.9f, 2.0f)},
        {"orthographic 2 to 8", true, 2.0f, 8.0f, Vector4f(-3.0f, 4.0f, -0.375f, 0.5f)},
        // 1/n taken as 1: f/n becomes f.
        {"orthographic 0 to 10", true, 0.0f, 10.0f, Vector4f(-9.0f, 10.0f, -0.9f, 1.0f)},
    };
    for (const auto& c : cases)
    {
        Camera& camera = MakeCamera();
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        SetCameraShaderProps(camera, GetDefaultPassContext());
        const Vector4f params = GetBuiltinVector(device, BuiltinName("_ZBufferParams"));
        EXPECT_NEAR(c.expected.x, params.x, 1e-4f) << c.what;
        EXPECT_NEAR(c.expected.y, params.y, 1e-4f) << c.what;
        EXPECT_NEAR(c.expected.z, params.z, 1e-4f) << c.what;
        EXPECT_NEAR(c.expected.w, params.w, 1e-4f) << c.what;
    }
}

TEST_F(CameraShaderProps, TheWorldToCameraMatrixLooksDownTheTransformsForwardAxisAndCameraToWorldUndoesIt)
{
    // At (1, 2, 3), turned a quarter about y: its forward is world +x.
    Camera& camera = MakeCamera(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI / 2));
    SetCameraShaderProps(camera, GetDefaultPassContext());
    const BuiltinName worldToCameraName("_WorldToCamera"), cameraToWorldName("_CameraToWorld");
    const Matrix4x4f& worldToCamera = device.GetBuiltinParamValues().GetMatrix(worldToCameraName.name.BuiltinIndex());
    const Matrix4x4f& cameraToWorld = device.GetBuiltinParamValues().GetMatrix(cameraToWorldName.name.BuiltinIndex());
    // Five units ahead of the camera lies at z 5; one unit above it at y 1.
    const Vector3f ahead = worldToCamera.MultiplyPoint3(Vector3f(6, 3, 3));
    EXPECT_NEAR(0.0f, ahead.x, 1e-5f);
    EXPECT_NEAR(1.0f, ahead.y, 1e-5f);
    EXPECT_NEAR(5.0f, ahead.z, 1e-5f);
    const Vector3f back = cameraToWorld.MultiplyPoint3(ahead);
    EXPECT_NEAR(6.0f, back.x, 1e-5f);
    EXPECT_NEAR(3.0f, back.y, 1e-5f);
    EXPECT_NEAR(3.0f, back.z, 1e-5f);
}
