/*
 * Copies a camera's view into a flat record and tests boxes against the shadow range kept there.
 * Preparing the record switches the sphere test off, so the range is a half-space ending at one
 * plane until useShadowSphere is set. The box test reads both the sphere's radius and its square,
 * so the two have to change together.
 */
#include "Runtime/Rendering/ShadowCullData.h"

#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/CullingPlanes.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Rendering/Camera.h"

void PrepareShadowCullData(const Camera& camera, ShadowCullData& data)
{
    data.camera = &camera;
    data.worldToClip = camera.GetWorldToClipMatrix();
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    data.eyePosition = camera.GetPosition();
    const Vector3f back = cameraToWorld.GetAxisZ();
    const float length = Magnitude(back);
    // The camera looks along its negative z axis; dividing by the length takes out any scale. A
    // degenerate axis gives zero instead of a division by almost nothing.
    data.viewDirection = length > 1e-5f ? -back / length : Vector3f(0, 0, 0);
    const Rectf pixels = camera.GetScreenViewportRect();
    data.viewWidth = pixels.width;
    data.viewHeight = pixels.height;
    data.nearClip = camera.GetNear();
    data.farClip = camera.GetFar();
    data.shadowDistance = camera.CalculateShadowDistance();
    data.useShadowSphere = false;
    data.sphereCentre = Vector3f(0, 0, 0);
    data.sphereRadius = 1e15f;
    data.sphereRadiusSquared = data.sphereRadius * data.sphereRadius;
    // Inside is towards the camera: a box passes while any of it is nearer than the distance.
    const Vector3f farPoint = data.eyePosition + data.viewDirection * data.shadowDistance;
    data.shadowRangePlane.SetNormalAndPosition(-data.viewDirection, farPoint);
}

bool IsInShadowCullRange(const ShadowCullData& data, const AABB& box)
{
    if (data.useShadowSphere)
    {
        // A box whose centre is inside the sphere surely overlaps it, so the full box test is left
        // for the other boxes.
        if (SqrMagnitude(box.GetCenter() - data.sphereCentre) < data.sphereRadiusSquared)
            return true;
        return IntersectAABBSphere(box, Sphere(data.sphereCentre, data.sphereRadius));
    }
    return IntersectAABBPlaneBounds(box, &data.shadowRangePlane, 1);
}
