/*
 * Derives from a camera the range its shadows cover and tests boxes against that range.
 * PrepareShadowCullData copies the camera's state into a ShadowCullData: the matrices first, then
 * the frustum planes built from them, then the sphere or plane that bounds the range.
 * IsInShadowCullRange looks only at that record, so the record must be filled beforehand. The
 * quality setting read by UsesStableFit chooses between sphere and plane; the sphere comes from
 * ComputeShadowDistanceAndCenter, whose two distances are also the ones ComputeShadowFade takes.
 */
#include "Runtime/Rendering/Culling/ShadowCullData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"

namespace
{
bool UsesStableFit()
{
    // Without quality settings the range ends at a plane, not a sphere.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().shadowProjection != 0;
}

Vector3f ClipCorner(const Matrix4x4f& clipToWorld, float x, float y, float z)
{
    Vector3f out;
    if (!clipToWorld.PerspectiveMultiplyPoint3(Vector3f(x, y, z), out))
        return Vector3f(0, 0, 0);
    return out;
}
} // namespace

bool IsShadowProjectionConsistent(const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearClip, float farClip)
{
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Near 0.3 and far 1000 give a scale of about 3333. The edges of an orthographic view run
    // parallel instead of meeting at the eye, so such a view normally fails this test and gets the
    // implicit projection.
    const float scale = nearClip != 0.0f ? farClip / nearClip : 0.0f;
    for (const auto& corner : corners)
    {
        const Vector3f nearCorner = ClipCorner(clipToWorld, corner[0], corner[1], -1.0f);
        const Vector3f farCorner = ClipCorner(clipToWorld, corner[0], corner[1], 1.0f);
        const Vector3f predicted = eye + (nearCorner - eye) * scale;
        // Both sides are squared, so 0.01 tolerates a miss of a tenth of the near-to-far edge
        // length.
        if (SqrMagnitude(predicted - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            return false;
    }
    return true;
}

float CalculateShadowCenterOffset(const Camera& camera)
{
    if (camera.GetOrthographic())
        return 0.4f;
    // A 60 degree view gives 0.4 x 2/3, about 0.27; narrower views push the sphere further ahead.
    return 0.4f * std::clamp(1.0f - camera.GetFov() / 180.0f, 0.0f, 1.0f);
}

void ComputeShadowDistanceAndCenter(const Camera& camera, Vector4f& centreAndType, float& shadowDistance,
                                    float& fadeDistance)
{
    shadowDistance = fadeDistance = camera.CalculateShadowDistance();
    Vector3f centre = camera.GetPosition();
    float type = 0.0f;
    if (UsesStableFit())
    {
        const float offset = CalculateShadowCenterOffset(camera);
        centre = camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(0, 0, -offset * shadowDistance));
        // Centre offset and radius add up to the shadow distance: with offset 0.25 and distance
        // 100, the centre lies 25 ahead and the radius is 75.
        fadeDistance = (1.0f - offset) * shadowDistance;
        type = 1.0f;
    }
    centreAndType = Vector4f(centre.x, centre.y, centre.z, type);
}

Vector4f ComputeShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance)
{
    Vector4f fade(1.0f - strength, 0, 0, 0);
    if (fadeDistance > 0.0f)
    {
        fade.y = camera.GetFar() / shadowDistance;
        // The fade takes up the last fifth of the shadow distance. With shadowDistance 100 and
        // fadeDistance 75 it starts at 55, so z is 0.05 and w is -2.75: 0 at 55, 1 at 75.
        const float fadeStart = fadeDistance - 0.2f * shadowDistance;
        fade.z = 1.0f / (fadeDistance - fadeStart);
        fade.w = -fadeStart * fade.z;
    }
    else
    {
        // With no range, x.z + w is 1 at every distance, meaning fully faded, and no division by a
        // zero shadow distance takes place.
        fade.y = std::numeric_limits<float>::infinity();
        fade.z = 0.0f;
        fade.w = 1.0f;
    }
    return fade;
}

// The header spells the array size as a literal 32, while the copy below moves kLayerCount floats;
// a mismatch would overrun the array.
static_assert(sizeof(ShadowCullData::layerCullDistances) == sizeof(float) * kLayerCount);

// Stores a pointer to the camera, not a copy, and leaves sceneCulling and cullResults unset.
void PrepareShadowCullData(const Camera& camera, ShadowCullData& data)
{
    data.camera = &camera;
    data.worldToClip = camera.GetWorldToClipMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    data.eyePosition = camera.GetPosition();
    const Vector3f back = cameraToWorld.GetAxisZ();
    const float length = Magnitude(back);
    // The camera looks along its negative Z axis. Dividing removes any scale in the matrix.
    data.viewDirection = length > 1e-5f ? -back / length : Vector3f(0, 0, 0);
    const Rectf pixels = camera.GetScreenViewportRect();
    data.viewWidth = pixels.width;
    data.viewHeight = pixels.height;
    data.nearClip = camera.GetNear();
    data.farClip = camera.GetFar();
    data.shadowDistance = camera.CalculateShadowDistance();
    data.shadowDistanceFraction = data.farClip != 0.0f ? data.shadowDistance / data.farClip : 0.0f;

    Matrix4x4f clipToWorld;
    Matrix4x4f::Invert_Full(data.worldToClip, clipToWorld);
    if (IsShadowProjectionConsistent(clipToWorld, data.eyePosition, data.nearClip, data.farClip))
    {
        data.shadowWorldToClip = data.worldToClip;
        data.shadowClipToWorld = clipToWorld;
    }
    else
    {
        Matrix4x4f projection;
        camera.GetImplicitProjectionMatrix(data.nearClip, data.farClip, projection);
        MultiplyMatrices4x4(projection, camera.GetWorldToCameraMatrix(), data.shadowWorldToClip);
        Matrix4x4f::Invert_Full(data.shadowWorldToClip, data.shadowClipToWorld);
    }
    float farPlaneBase = 0.0f;
    camera.CalculateFrustumPlanes(data.shadowFrustumPlanes, data.shadowWorldToClip, data.shadowDistance, farPlaneBase,
                                  false);
    data.farPlaneOffset = farPlaneBase;
    std::copy(data.shadowFrustumPlanes, data.shadowFrustumPlanes + 6, data.casterTestPlanes);
    // Has to come after the copy, which would otherwise overwrite it. Casters beyond the shadow
    // distance but within the far clip still pass these planes.
    data.casterTestPlanes[kPlaneFrustumFar].distance = data.farClip + data.farPlaneOffset;

    data.useShadowSphere = UsesStableFit();
    if (data.useShadowSphere)
    {
        Vector4f centre;
        float distance = 0.0f, fade = 0.0f;
        ComputeShadowDistanceAndCenter(camera, centre, distance, fade);
        data.sphereCentre = Vector3f(centre.x, centre.y, centre.z);
        data.sphereRadius = fade;
    }
    else
    {
        data.sphereCentre = Vector3f(0, 0, 0);
        // Practically unlimited, yet its square, 1e30, still fits in a float.
        data.sphereRadius = 1e15f;
    }
    data.sphereRadiusSquared = data.sphereRadius * data.sphereRadius;
    // Inside is towards the camera: a box passes while any of it is nearer than the distance.
    const Vector3f farPoint = data.eyePosition + data.viewDirection * data.shadowDistance;
    data.shadowRangePlane.SetNormalAndPosition(-data.viewDirection, farPoint);
    std::copy(camera.GetLayerCullDistances(), camera.GetLayerCullDistances() + kLayerCount, data.layerCullDistances);
    data.layerCullSpherical = camera.GetLayerCullSpherical();
}

bool IsInShadowCullRange(const ShadowCullData& data, const AABB& box)
{
    if (data.useShadowSphere)
    {
        // Quick accept; a box centred outside can still reach into the sphere, so the exact test
        // decides the rest.
        if (SqrMagnitude(box.GetCenter() - data.sphereCentre) < data.sphereRadiusSquared)
            return true;
        return IntersectAABBSphere(box, Sphere(data.sphereCentre, data.sphereRadius));
    }
    return IntersectAABBPlaneBounds(box, &data.shadowRangePlane, 1);
}
