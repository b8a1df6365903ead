#pragma once
// What a camera's cull tells light culling and shadow rendering about the view: made by the
// camera's culling step when it culls lights (PrepareShadowCullData), owned by the CullResults.
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Camera;
class AABB;

struct ShadowCullData
{
    const Camera* camera = nullptr;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f eyePosition;
    Vector3f viewDirection; // unit, or zero when the camera's axis is degenerate
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    Vector3f sphereCentre;
    float sphereRadius = 1e15f;
    float sphereRadiusSquared = 1e30f;
    bool useShadowSphere = false;
    float shadowDistance = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // The plane the shadow range ends at (along the view direction, shadowDistance away).
    Plane shadowRangePlane;
};

// Fills the record from the camera: its position, view direction, clip distances, world-to-clip
// matrix, pixel size and shadow distance.
void PrepareShadowCullData(const Camera& camera, ShadowCullData& data);

// True when the box lies within the shadow range of the view: inside the shadow sphere when
// useShadowSphere, else in front of the range plane.
bool IsInShadowCullRange(const ShadowCullData& data, const AABB& box);
