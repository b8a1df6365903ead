#pragma once
// What a camera's cull tells light culling and shadow rendering about the view: made by the
// camera's culling step when it culls lights (PrepareShadowCullData), owned by the CullResults.
// Also the camera's shadow range: the stable-fit sphere, the shadow distance and its fade.
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

class Camera;
class CullResults;
class AABB;
struct SceneCullingParameters;

struct ShadowCullData
{
    const Camera* camera = nullptr;
    // The matrix shadows are fitted with: the camera's world-to-clip matrix, or its implicit
    // projection when an explicit one does not behave like a perspective or orthographic frustum.
    Matrix4x4f shadowClipToWorld = Matrix4x4f::identity;
    Matrix4x4f shadowWorldToClip = Matrix4x4f::identity;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Vector3f eyePosition;
    Vector3f viewDirection; // unit, or zero when the camera's axis is degenerate
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    // The camera's per-layer cull distances (0: the layer has none) and whether they are spheres
    // around the eye rather than distances along the view.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    float farPlaneOffset = 0.0f;
    // The shadow frustum (far plane at the shadow distance), and the same with the far plane at
    // the camera's far clip (what directional casters are tested against).
    Plane shadowFrustumPlanes[6];
    Plane casterTestPlanes[6];
    Vector3f sphereCentre;
    float sphereRadius = 1e15f;
    float sphereRadiusSquared = 1e30f;
    bool useShadowSphere = false;
    float shadowDistance = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistanceFraction = 0.0f;
    // The cull's renderer lists and culling mask (what shadow casters are culled from).
    const SceneCullingParameters* sceneCulling = nullptr;
    // The cull itself (its occlusion visibility and visible renderers: directional casters whose
    // shadows the occlusion data hides are culled); null outside a camera's cull.
    const CullResults* cullResults = nullptr;
    // The plane the shadow range ends at (along the view direction, shadowDistance away).
    Plane shadowRangePlane;
};

// Fills the record from the camera: its position, view direction, clip distances, world-to-clip
// matrix, pixel size, shadow distance, the shadow frustum and, with stable fit, the shadow
// sphere.
void PrepareShadowCullData(const Camera& camera, ShadowCullData& data);

// True when the box lies within the shadow range of the view: inside the shadow sphere when
// useShadowSphere, else in front of the range plane.
bool IsInShadowCullRange(const ShadowCullData& data, const AABB& box);

// True when the inverse of worldToClip maps the frustum's far corners where the near corners
// predict them (each far corner on the line from the eye through its near corner, at
// farClip / nearClip times the distance).
bool IsShadowProjectionConsistent(const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearClip, float farClip);

// How far the stable-fit shadow sphere sits in front of the camera, as a fraction of the shadow
// distance: 0.4 for an orthographic camera, else 0.4 x (1 - field of view / 180), at least 0.
float CalculateShadowCenterOffset(const Camera& camera);
// The shadow distance, the distance its fade ends at and the centre of the shadow range (the
// camera, or with stable fit the sphere centre in front of it); w = 1 with stable fit, else 0.
void ComputeShadowDistanceAndCenter(const Camera& camera, Vector4f& centreAndType, float& shadowDistance,
                                    float& fadeDistance);
// The "_LightShadowData" value: x = 1 - strength, y = far clip / shadow distance, and z, w so
// that x.z + w rises from 0 where the fade starts to 1 at fadeDistance.
Vector4f ComputeShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance);
