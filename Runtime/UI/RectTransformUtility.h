#pragma once
// Geometry for the UI's hit tests and pixel snapping: whether a screen point falls in a rect
// transform's rectangle (through a camera's ray, or without one in overlay pixels by the even-odd
// rule with the edges themselves counting as inside), and points and rectangles snapped to whole
// screen pixels of their canvas. They read and change nothing else; null arguments are allowed.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Camera;
class Canvas;
class RectTransform;
class Transform;

// A null rect transform contains every point.
bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& point, Camera* camera);
// The point unchanged without an element or canvas, on a world-space canvas, with a root scale
// factor of 0, or when the canvas has no rect transform.
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas);
// The zero rectangle without a rect transform; the rectangle unchanged under the point's
// conditions.
Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas);

// The even-odd rule over the closed polygon of the corners (x and y), with a point on an edge
// counted as inside.
bool PolygonContainsPoint(const Vector3f* corners, int count, const Vector2f& point);
float DistancePointToSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b);
