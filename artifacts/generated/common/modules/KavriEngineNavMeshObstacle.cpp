// KavriEngine.NavMeshObstacle: the obstacle component's shape and sizes (half sizes kept; a
// capsule's radius is the extents' x, its height twice their y), velocity and carving settings,
// each through the component (Runtime/Navigation/NavMeshObstacle.h). Sizes that are not finite
// are refused, and negative or huge ones clamped, with a message naming the obstacle and field.
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "artifacts/generated/ScriptValueChecks.h"

namespace
{
// Obstacles larger than this carve no mesh a game could walk.
constexpr float kMaxObstacleSize = 1e6f;

// Every binding below reaches its component through this helper, so the wrapper is resolved anew
// on each call and no binding keeps the reference after it returns.
NavMeshObstacle& ObstacleSelf(MonoObject* self) { return ScriptingSelf<NavMeshObstacle>(self); }

float NavMeshObstacle_CUSTOM_get_height(MonoObject* self) { return ObstacleSelf(self).GetHeight(); }
void NavMeshObstacle_CUSTOM_set_height(MonoObject* self, float value)
{
    NavMeshObstacle& obstacle = ObstacleSelf(self);
    // The finite check has to come before the clamp, because NaN compares false against both
    // bounds and has no nearest limit. A refused height never reaches SetHeight, so the old one
    // stays. A height of -3 arrives there as 0, and 2000000 arrives as 1000000.
    if (IsFiniteSetting(obstacle, "NavMeshObstacle", "height", value))
        obstacle.SetHeight(ClampedSetting(obstacle, "NavMeshObstacle", "height", value, 0.0f, kMaxObstacleSize));
}
float NavMeshObstacle_CUSTOM_get_radius(MonoObject* self) { return ObstacleSelf(self).GetRadius(); }
void NavMeshObstacle_CUSTOM_set_radius(MonoObject* self, float value)
{
    NavMeshObstacle& obstacle = ObstacleSelf(self);
    // The strings only label the message, so a copied setter needs its own field name here or the
    // message will point at the wrong property.
    if (IsFiniteSetting(obstacle, "NavMeshObstacle", "radius", value))
        obstacle.SetRadius(ClampedSetting(obstacle, "NavMeshObstacle", "radius", value, 0.0f, kMaxObstacleSize));
}
void NavMeshObstacle_CUSTOM_get_velocity(MonoObject* self, Vector3f& value)
{
    value = ObstacleSelf(self).GetVelocity();
}
void NavMeshObstacle_CUSTOM_set_velocity(MonoObject* self, const Vector3f& value)
{
    ObstacleSelf(self).SetVelocity(value);
}
bool NavMeshObstacle_CUSTOM_get_carving(MonoObject* self) { return ObstacleSelf(self).GetCarving(); }
void NavMeshObstacle_CUSTOM_set_carving(MonoObject* self, bool value) { ObstacleSelf(self).SetCarving(value); }
bool NavMeshObstacle_CUSTOM_get_carveOnlyStationary(MonoObject* self)
{
    return ObstacleSelf(self).GetCarveOnlyStationary();
}
void NavMeshObstacle_CUSTOM_set_carveOnlyStationary(MonoObject* self, bool value)
{
    ObstacleSelf(self).SetCarveOnlyStationary(value);
}
float NavMeshObstacle_CUSTOM_get_carvingMoveThreshold(MonoObject* self)
{
    return ObstacleSelf(self).GetMoveThreshold();
}
void NavMeshObstacle_CUSTOM_set_carvingMoveThreshold(MonoObject* self, float value)
{
    ObstacleSelf(self).SetMoveThreshold(value);
}
float NavMeshObstacle_CUSTOM_get_carvingTimeToStationary(MonoObject* self)
{
    return ObstacleSelf(self).GetTimeToStationary();
}
void NavMeshObstacle_CUSTOM_set_carvingTimeToStationary(MonoObject* self, float value)
{
    ObstacleSelf(self).SetTimeToStationary(value);
}
int32_t NavMeshObstacle_CUSTOM_get_shape(MonoObject* self) { return ObstacleSelf(self).GetShape(); }
void NavMeshObstacle_CUSTOM_set_shape(MonoObject* self, int32_t value) { ObstacleSelf(self).SetShape(value); }
// Vectors go back through a reference parameter instead of the return value, and the getter
// overwrites whatever the caller had in it.
void NavMeshObstacle_CUSTOM_get_center(MonoObject* self, Vector3f& value) { value = ObstacleSelf(self).GetCenter(); }
void NavMeshObstacle_CUSTOM_set_center(MonoObject* self, const Vector3f& value) { ObstacleSelf(self).SetCenter(value); }
void NavMeshObstacle_CUSTOM_get_size(MonoObject* self, Vector3f& value) { value = ObstacleSelf(self).GetSize(); }
void NavMeshObstacle_CUSTOM_set_size(MonoObject* self, const Vector3f& value)
{
    NavMeshObstacle& obstacle = ObstacleSelf(self);
    // The axes are corrected in this copy, as the argument is const and the component must not see
    // a half-checked size.
    Vector3f size = value;
    // Looping over pointers lets the clamp write back into the copy. The order x, y, z decides
    // which axis is reported when several are bad.
    for (float* axis : {&size.x, &size.y, &size.z})
    {
        // One bad axis drops the whole assignment: (1, NaN, 2) leaves all three old sizes in
        // place, not only y.
        if (!IsFiniteSetting(obstacle, "NavMeshObstacle", "size", *axis))
            return;
        *axis = ClampedSetting(obstacle, "NavMeshObstacle", "size", *axis, 0.0f, kMaxObstacleSize);
    }
    // Reached only once all three axes are finite and within bounds, so the component gets one
    // complete update. A size of (-1, 2, 5000000) arrives as (0, 2, 1000000).
    obstacle.SetSize(size);
}
void NavMeshObstacle_CUSTOM_FitExtents(MonoObject* self) { ObstacleSelf(self).FitExtents(); }
} // namespace
