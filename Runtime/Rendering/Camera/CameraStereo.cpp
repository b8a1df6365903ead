// The two eyes of a stereo camera: each eye's view and projection from the camera's.
#include <cmath>
#include "Runtime/Foundation/Math/FloatConversion.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Camera/RenderManager.h"

bool Camera::GetStereoEnabled() const { return GetTargetTexture() == nullptr && GetRenderManager().GetStereoscopic(); }

StereoProjectionParams Camera::GetStereoProjectionParams() const
{
    const Matrix4x4f& view = GetWorldToCameraMatrix();
    StereoProjectionParams params;
    params.position = GetPosition();
    params.right = Vector3f(view.Get(0, 0), view.Get(1, 0), view.Get(2, 0));
    params.separation = m_StereoSeparation;
    params.convergence = m_StereoConvergence;
    params.nearPlane = m_NearClip;
    params.farPlane = m_FarClip;
    params.fieldOfView = m_FieldOfView;
    params.aspect = m_Aspect;
    return params;
}

void Camera::BuildMatricesForStereo(const StereoProjectionParams& params, float eyeSign, Matrix4x4f& worldToCamera,
                                    Matrix4x4f& projection)
{
    const float halfSeparation = params.separation * 0.5f;
    // The horizontal shift of the frustum, in clip units, that puts zero parallax at the
    // convergence distance.
    const float halfAngle = Deg2Rad(params.fieldOfView * 0.5f);
    const float shear = -(halfSeparation * params.nearPlane / params.convergence) /
                        (std::tan(halfAngle) * params.nearPlane * params.aspect);
    worldToCamera.Get(0, 3) += eyeSign * halfSeparation;
    projection.Get(0, 2) += eyeSign * shear;
}
