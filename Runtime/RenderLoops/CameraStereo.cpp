/*
 * Renders a camera once per eye. Each eye's matrices are built from the camera's stereo
 * parameters, set on the camera and culled with; only then does a second loop set them again and
 * render, so both cull results exist before the first draw. The matrices found on entry go back
 * last.
 */
#include "Runtime/RenderLoops/CameraStereo.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/RenderLoops/CameraRender.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// The camera's matrices and whether they were its own (built from its settings) or set.
struct SavedCameraMatrices
{
    Matrix4x4f view, projection;
    bool implicitView, implicitProjection;
};

void SetEyeMatrices(Camera& camera, const Matrix4x4f& view, const Matrix4x4f& projection)
{
    camera.SetWorldToCameraMatrix(view);
    camera.SetProjectionMatrix(projection);
}

void RestoreCameraMatrices(Camera& camera, const SavedCameraMatrices& saved)
{
    // Setting a matrix that was implicit would pin it, so it is reset instead; view and projection
    // are decided separately.
    if (saved.implicitView)
        camera.ResetWorldToCameraMatrix();
    else
        camera.SetWorldToCameraMatrix(saved.view);
    if (saved.implicitProjection)
        camera.ResetProjectionMatrix();
    else
        camera.SetProjectionMatrix(saved.projection);
}
} // namespace

void RenderCameraStereo(Camera& camera, int flags)
{
    const StereoProjectionParams params = camera.GetStereoProjectionParams();
    const SavedCameraMatrices saved{camera.GetWorldToCameraMatrix(), camera.GetProjectionMatrix(),
                                    camera.IsImplicitWorldToCameraMatrix(), camera.IsImplicitProjectionMatrix()};
    Matrix4x4f views[2] = {saved.view, saved.view};
    Matrix4x4f projections[2] = {saved.projection, saved.projection};
    CullResults results[2];
    for (int eye = 0; eye < 2; ++eye)
    {
        Camera::BuildMatricesForStereo(params, eye == 0 ? -1.0f : 1.0f, views[eye], projections[eye]);
        SetEyeMatrices(camera, views[eye], projections[eye]);
        camera.Cull(results[eye]);
    }
    if (camera.GetEnabled())
    {
        GfxDevice& device = GetGfxDevice();
        for (int eye = 0; eye < 2; ++eye)
        {
            device.SetStereoTarget(eye);
            // After the culling loop the camera still holds eye 1's matrices, so eye 0 needs its
            // own set again.
            SetEyeMatrices(camera, views[eye], projections[eye]);
            RenderCamera(camera, results[eye], GetDefaultPassContext(),
                         eye == 0 ? flags | kRenderFlagKeepIntermediateRenderers : flags);
        }
        // Eye 0's target is selected again so that later draws do not land in eye 1's.
        device.SetStereoTarget(0);
    }
    RestoreCameraMatrices(camera, saved);
}
