#pragma once
// Which renderers may throw a shadow into what a camera sees. The camera's shadow volume (its
// frustum, or a slice of it) is swept towards the light: the planes of the volume that face the
// light, plus one plane along every silhouette edge between a facing and a turned-away plane,
// bound the space a caster must touch. At most kMaxShadowCasterPlanes planes are kept.
//
// For a directional light the planes also sort the casters into cascades: every caster gets a
// slice mask, bit c set when it may reach cascade c (ComputeCasterSliceMasks, four boxes at a
// time).
#include <cstdint>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"

enum
{
    kMaxShadowCasterPlanes = 10,
    kMaxShadowCascades = 4
};

struct ShadowCasterPlaneSet
{
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
};

// The plane set of a view volume given by its six planes (left, right, bottom, top, near, far;
// normals facing inward) and its clip-to-world matrix. lightType follows Light (0 spot,
// 1 directional, 2 point); lightVector is the light's direction for a directional light
// (pointing from the light into the scene) and its position otherwise. For a perspective view the
// near and far corners are pulled towards the eye by nearScale and farScale (a slice of the
// frustum). skip[i] leaves plane i out (a null skip keeps every plane).
void CalculateShadowCasterCullPlanes(bool orthographic, const Plane frustumPlanes[6], const Matrix4x4f& clipToWorld,
                                     const Vector3f& eye, float nearScale, float farScale, int lightType,
                                     const Vector3f& lightVector, const bool* skip, ShadowCasterPlaneSet& out);

// The plane through the edge shared by frustum planes a and b that contains the light direction
// (directional) or the light position (others), facing the inside of both planes. thirdPlane
// names the plane whose clip direction spans the edge. False when the edge is parallel to a
// directional light.
bool BuildSilhouettePlane(int planeA, int planeB, bool orthographic, const Plane frustumPlanes[6],
                          const Matrix4x4f& clipToWorld, const Vector3f& eye, float nearScale, float farScale,
                          int thirdPlane, int lightType, const Vector3f& lightVector, Plane& out);

// What one cascade tests a caster against.
struct ShadowCascadeCullSet
{
    bool visible = false;
    // Stable fit: the cascade's sphere in light space (x, y) and its radius.
    bool useSphere = false;
    float sphereX = 0.0f;
    float sphereY = 0.0f;
    float sphereRadius = 0.0f;
    // More than one cascade: the cascade's caster planes (none for a single cascade).
    ShadowCasterPlaneSet planes;
};

// The slice mask of each box: the low cascadeCount bits set, then bit c cleared for every visible
// cascade c the box cannot reach (its centre too far from the cascade sphere in light space, the
// light's right and up axes given, or wholly outside one of the cascade planes). Invisible
// cascades keep their bit (they are not drawn).
void ComputeCasterSliceMasks(const AABB* bounds, int count, const ShadowCascadeCullSet* cascades, int cascadeCount,
                             const Vector3f& lightRight, const Vector3f& lightUp, uint32_t* outMasks);
