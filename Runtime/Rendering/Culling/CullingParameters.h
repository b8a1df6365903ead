#pragma once
// What a cull tests each renderer against: up to kMaxCullingPlanes planes (prepared four at a
// time for the box test), the camera's layer mask, a cull distance per layer (planar from the
// far plane's base, or spherical around the position) and the inputs of LOD selection. A camera
// fills one from its view (Camera::CalculateCullingParameters); a shadow or a script fills one
// from planes of its own (SetCustomCullingPlanes).
#include <cstdint>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Plane.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"

// Layer distance culling of CullingParameters::layerCullMode.
enum LayerCullMode
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2
};

enum
{
    kMaxCullingPlanes = 10,
    kLayerCount = 32
};

struct CullingParameters
{
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerCullDistances[kLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    Vector3f position;
    // The planes four at a time for the box test (PrepareOptimizedPlanes).
    alignas(16) Vector4f preparedPlanes[12];
    int32_t preparedPlaneCount = 0;
    // LOD selection inputs.
    bool isOrthographic = false;
    Vector3f lodPosition;
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int32_t cameraPixelHeight = 0;
    Matrix4x4f worldToClipMatrix = Matrix4x4f::identity;
};

// Copies the planes (at most kMaxCullingPlanes), sets the count and prepares them.
void SetCustomCullingPlanes(CullingParameters& parameters, const Plane* planes, int count);
