#include "Tools/GameBuilder/RealtimeGIVisibility.h"

#include <cmath>

namespace
{
// How far each end of a line is lifted off its patch's surface, and how near its ends a crossing
// is ignored: a patch sits on its own surface and must not hide behind it.
constexpr float kLift = 0.01f;
constexpr float kEndMargin = 0.005f;

Vector3f Lifted(const GIKit::Patch& patch)
{
    return Vector3f(patch.position.x + patch.normal.x * kLift, patch.position.y + patch.normal.y * kLift,
                    patch.position.z + patch.normal.z * kLift);
}
} // namespace

GIKit::Visibility PatchVisibility(const GIKit::SystemData& system, const TriangleBoxTree& occluders)
{
    GIKit::Visibility visibility;
    const size_t n = system.patches.size();
    visibility.patchCount = uint32_t(n);
    visibility.visible.assign(n * n, 255);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            if (SegmentCrossesTriangles(occluders, Lifted(system.patches[i]), Lifted(system.patches[j]), kEndMargin))
            {
                visibility.visible[i * n + j] = 0;
                visibility.visible[j * n + i] = 0;
            }
    return visibility;
}
