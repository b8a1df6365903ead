#pragma once
// Light volumes for light culling: the pyramid of a spot light and the screen rectangle that the
// faces of a light volume cover.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"

class Matrix4x4f;
class MinMaxAABB;
class Plane;

// The spot light's pyramid: output 0 is the apex (the translation of lightToWorld), outputs 1 to
// 4 the base corners (-h, -h, range), (h, -h, range), (h, h, range), (-h, h, range) transformed
// as points, with h = range / cotanHalfSpotAngle the base's half-size. cotanHalfSpotAngle is
// expected to be positive (a spot angle below 180 degrees).
void GetSpotLightPyramidPoints(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                               Vector3f outPoints[5]);

// The normalized-device rectangle covered by a light volume's faces. Each polygon (counts as in
// PolygonClipping.h, at most 255 vertices each) is clipped against the plane (the camera's near
// plane, so nothing behind the camera is projected); every remaining vertex is transformed by
// worldToClip with division by w (|w| <= 1e-7 gives the zero vector) and encapsulated into
// inOutBounds, which the caller sets empty beforehand. Finally min.x and min.y are raised to at
// least -1 and max.x and max.y lowered to at most 1; z is not clamped. Light culling passes the
// five faces of a spot pyramid (counts 4, 3, 3, 3, 3) or the six quads of a point light's cube.
void CalculateClippedPolygonsScreenRect(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                                        const Plane& plane, const Matrix4x4f& worldToClip, MinMaxAABB& inOutBounds);
