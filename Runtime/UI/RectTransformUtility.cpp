/*
 * Hit tests for rectangles and pixel snapping for UI geometry. Containment transforms the
 * rectangle's corners to world space, then either casts a camera ray or tests a flat polygon.
 * Snapping builds a PixelSpace once per call, adds its residual to the points and rounds them in
 * canvas space before mapping them back; where no such space can be built, the input is returned
 * unadjusted.
 */
#include "Runtime/UI/RectTransformUtility.h"
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"

namespace
{
// The element-to-canvas mapping of the snapping: the canvas's rect transform, the matrix from
// element space into it and back, the canvas rectangle's origin, the scale factor and the
// residual of the ancestors' fractional pixel positions.
struct PixelSpace
{
    Matrix4x4f toCanvas, fromCanvas;
    Vector2f origin;
    float scale = 1;
    Vector3f residual;
};

bool MakePixelSpace(Transform* element, Canvas* canvas, PixelSpace& space)
{
    if (element == nullptr || canvas == nullptr || canvas->GetRenderMode() == Canvas::kWorldSpace)
        return false;
    space.scale = canvas->GetRootCanvas().GetScaleFactor();
    Kavri::GameObject* canvasObject = canvas->GetGameObjectPtr();
    RectTransform* canvasRect =
        canvasObject != nullptr ? canvasObject->QueryComponentExactType<RectTransform>() : nullptr;
    // The scale is a divisor both below and in Snap, so zero has to be refused here.
    if (space.scale == 0 || canvasRect == nullptr)
        return false;
    MultiplyMatrices4x4(canvasRect->GetWorldToLocalMatrix(), element->GetLocalToWorldMatrix(), space.toCanvas);
    Matrix4x4f::Invert_Full(space.toCanvas, space.fromCanvas);
    const Rectf& r = canvasRect->GetRect();
    space.origin = Vector2f(r.x, r.y);
    space.residual = Vector3f::zero;
    // Sums how far each ancestor between the element and the canvas, both excluded, lies from a
    // whole pixel. At scale 1 a local x of 10.6 adds 0.4, while 10.5 adds -0.5, because 0.4999
    // sends exact halves down.
    for (Transform* above = element->GetParent(); above != nullptr && above != canvasRect; above = above->GetParent())
    {
        const Vector3f local = above->GetLocalPosition();
        const float u = local.x * space.scale, v = local.y * space.scale;
        space.residual.x += std::floor(u + 0.4999f) - u;
        space.residual.y += std::floor(v + 0.4999f) - v;
    }
    space.residual.x /= space.scale;
    space.residual.y /= space.scale;
    return true;
}

// Rounds x and y to whole pixels counted from the canvas rectangle's origin and leaves z alone.
// With scale 2 and origin 0, a canvas x of 10.3 becomes 20.6, rounds to 21 and returns as 10.5.
Vector3f Snap(const PixelSpace& space, const Vector3f& point)
{
    Vector3f q;
    space.toCanvas.PerspectiveMultiplyPoint3(point, q);
    q.x = (std::floor(q.x * space.scale - space.origin.x + 0.5f) + space.origin.x) / space.scale;
    q.y = (std::floor(q.y * space.scale - space.origin.y + 0.5f) + space.origin.y) / space.scale;
    Vector3f back;
    space.fromCanvas.PerspectiveMultiplyPoint3(q, back);
    return back;
}
} // namespace

float DistancePointToSegment(const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float squared = Dot(d, d);
    // t is the position of the projection along the segment. From (0,0) to (10,0), the point (3,4)
    // gives t = 0.3 and distance 4; (13,4) gives 1.3 and is measured to the end, 5. A segment of
    // zero length counts as the point a.
    const float t = squared != 0 ? Dot(point - a, d) / squared : 0;
    if (squared == 0 || t < 0)
        return Magnitude(point - a);
    if (t > 1)
        return Magnitude(point - b);
    return Magnitude(point - (a + d * t));
}

bool PolygonContainsPoint(const Vector3f* corners, int count, const Vector2f& point)
{
    bool inside = false;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& a = corners[i];
        const Vector3f& b = corners[(i + 1) % count];
        // Counts the edges crossed to the right of the point; an odd number means inside. The
        // comparison of y comes first and rejects horizontal edges, which would otherwise divide
        // by zero.
        if ((point.y < a.y) != (point.y < b.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    if (inside)
        return true;
    // The crossing test leaves out some borders: in a square from 0 to 10, (10,5) crosses no edge.
    // A distance of exactly zero to an edge therefore counts as inside.
    const Vector3f p(point.x, point.y, 0);
    float nearest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        const Vector3f a(corners[i].x, corners[i].y, 0);
        const Vector3f b(corners[(i + 1) % count].x, corners[(i + 1) % count].y, 0);
        nearest = std::min(nearest, DistancePointToSegment(p, a, b));
    }
    return nearest == 0;
}

bool RectangleContainsScreenPoint(RectTransform* rect, const Vector2f& point, Camera* camera)
{
    // A null rectangle sets no limit, so every point passes.
    if (rect == nullptr)
        return true;
    const Rectf& r = rect->GetRect();
    const Matrix4x4f world = rect->GetLocalToWorldMatrix();
    // The corners run around the outline; both the split into two triangles and the polygon test
    // rely on that order.
    const Vector3f corners[4] = {world.MultiplyPoint3(Vector3f(r.x, r.y, 0)),
                                 world.MultiplyPoint3(Vector3f(r.x, r.y + r.height, 0)),
                                 world.MultiplyPoint3(Vector3f(r.x + r.width, r.y + r.height, 0)),
                                 world.MultiplyPoint3(Vector3f(r.x + r.width, r.y, 0))};
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(point);
        return IntersectRayTriangle(ray, corners[0], corners[1], corners[2]) ||
               IntersectRayTriangle(ray, corners[0], corners[2], corners[3]);
    }
    // Without a camera the world x and y are compared directly with the screen point, and z is
    // ignored.
    return PolygonContainsPoint(corners, 4, point);
}

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    PixelSpace space;
    if (!MakePixelSpace(element, canvas, space))
        return point;
    const Vector3f snapped =
        Snap(space, Vector3f(point.x + space.residual.x, point.y + space.residual.y, space.residual.z));
    return Vector2f(snapped.x, snapped.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rect->GetRect();
    PixelSpace space;
    if (!MakePixelSpace(rect, canvas, space))
        return r;
    const Vector3f& s = space.residual;
    // Each side is snapped through its midpoint and independently of the others, so the size can
    // change: with an identity mapping, scale 1 and no residual, x 0.4 and width 10.2 give sides
    // at 0 and 11, hence width 11.
    const Vector3f left = Snap(space, Vector3f(r.x + s.x, r.y + r.height / 2 + s.y, s.z));
    const Vector3f bottom = Snap(space, Vector3f(r.x + r.width / 2 + s.x, r.y + s.y, s.z));
    const Vector3f right = Snap(space, Vector3f(r.x + r.width + s.x, r.y + r.height / 2 + s.y, s.z));
    const Vector3f top = Snap(space, Vector3f(r.x + r.width / 2 + s.x, r.y + r.height + s.y, s.z));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}
