/*
 * Finds the plane each particle touches and bounces the particle off it. PrepareFrame must run
 * first in plane mode, since GatherHits tests against the framePlanes it builds; in world mode
 * GatherHits gets planes from batched rays or from the plane cache. Both modes yield one Hit per
 * particle in simulation space, which Respond turns into a new position, velocity and lifetime.
 * The ray cursor and budget in the runtime carry over between passes, so successive passes cast
 * for different particles.
 */
#include "Runtime/Particles/CollisionModule.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
namespace
{
constexpr float kSmallestVoxel = 0.0001f;
constexpr float kContactLift = 0.00001f;
// Not owned: the object must outlive its use here, until the override is set to null or replaced.
IRaycast* s_RaycastOverride = nullptr;

IRaycast* Raycaster() { return s_RaycastOverride != nullptr ? s_RaycastOverride : GetRaycastInterface(); }

// Within [low, high]; not a number becomes the fallback.
float ClampOr(float value, float low, float high, float fallback)
{
    // Only NaN differs from itself, and std::clamp would let it through because its comparisons
    // are all false.
    return value == value ? std::clamp(value, low, high) : fallback;
}

// Both unit length by the same factor: the plane through the point p with normal n.
Plane PlaneThrough(const Vector3f& n, const Vector3f& p)
{
    const float length = Magnitude(n);
    // Written as a negation so that a NaN length is caught too; PrepareFrame drops the plane by
    // its marker distance.
    if (!(length > 0.0f))
        return Plane(Vector3f::zero, kNoCollisionPlane);
    // For n = (0, 2, 0) and p = (0, 3, 0) this gives normal (0, 1, 0) and distance -6 / 2 = -3, so
    // p itself evaluates to 0.
    return Plane(n / length, -Dot(n, p) / length);
}
} // namespace

void CollisionModule::SetRaycastOverride(IRaycast* raycast) { s_RaycastOverride = raycast; }

void CollisionModule::CheckConsistency()
{
    // The NaN fallbacks here are the fields' defaults: no damping, full bounce, no energy loss.
    dampen = ClampOr(dampen, 0.0f, 1.0f, 0.0f);
    bounce = ClampOr(bounce, 0.0f, 2.0f, 1.0f);
    energyLossOnCollision = ClampOr(energyLossOnCollision, 0.0f, 1.0f, 0.0f);
    // Not a number becomes the smallest value too.
    particleRadius = particleRadius >= 0.01f ? particleRadius : 0.01f;
    voxelSize = voxelSize >= kSmallestVoxel ? voxelSize : kSmallestVoxel;
}

void CollisionModule::PrepareFrame(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime)
{
    framePlanes.clear();
    // Particles live in local space when they move with the transform, so the planes are brought
    // there once a frame instead of converting every particle.
    const Matrix4x4f& toSimulation = settings.moveWithTransform ? runtime.worldToLocal : Matrix4x4f::identity;
    for (const PPtr<Transform>& reference : planes)
    {
        const Transform* transform = reference;
        if (transform == nullptr)
            continue;
        const Vector3f p = toSimulation.MultiplyPoint3(transform->GetPosition());
        // The matrix may scale the direction, which is why PlaneThrough normalizes it afterwards.
        const Vector3f n = toSimulation.MultiplyVector3(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
        const Plane plane = PlaneThrough(n, p);
        if (plane.distance != kNoCollisionPlane)
            framePlanes.push_back(plane);
    }
}

size_t CollisionModule::GatherHits(const ParticleSystemSettings& settings, ParticleSystemRuntime& runtime,
                                   const ParticleArrays& particles, size_t from, float dt, dynamic_array<Hit>& hits)
{
    const size_t count = particles.GetCount();
    hits.resize(count - from, Hit());
    if (type == kCollisionPlanes)
    {
        for (size_t i = from; i < count; ++i)
        {
            for (const Plane& plane : framePlanes)
            {
                // Counts anything behind the plane as touching, however deep. The first match
                // wins, so an earlier plane takes priority where two overlap.
                if (Dot(plane.normal, particles.position[i]) + plane.distance <= particleRadius)
                {
                    Hit& hit = hits[i - from];
                    hit.normal = plane.normal;
                    hit.distance = plane.distance;
                    break;
                }
            }
        }
        return 0;
    }
    IRaycast* raycaster = Raycaster();
    if (raycaster == nullptr)
        return 0;
    // The ray window: every particle at high quality; otherwise the budget's share from the
    // cursor on, the other particles asking the plane cache.
    const bool cached = quality >= 1;
    const size_t budget = size_t(std::max(runtime.rayBudget, 0));
    const size_t cursor = size_t(std::max(runtime.rayCursor, 0));
    // A cursor outside [from, count) restarts at from. With 100 particles, from 0, cursor 90 and
    // budget 30, the window is [90, 100); the cursor then becomes 120, so the next pass starts at
    // 0 again.
    const size_t rayStart = runtime.rayCursor >= 0 && cursor < count && cursor >= from ? cursor : from;
    const size_t rayEnd = cached ? std::min(count, rayStart + budget) : count;
    const size_t windowStart = cached ? rayStart : from;
    const float cellSize = std::max(voxelSize, kSmallestVoxel);
    const float rayLength = std::max(cellSize, 4.0f * cellSize);

    const bool local = settings.moveWithTransform;
    auto toWorld = [&](const Vector3f& p) { return local ? runtime.localToWorld.MultiplyPoint3(p) : p; };
    auto previousOf = [&](size_t i) {
        // The particles have already moved, so the start of the step is found by going back: at x
        // = 3 with a total velocity of 2 and dt 0.5 it is 2.
        return particles.position[i] - (particles.velocity[i] + particles.moduleVelocity[i]) * dt;
    };

    dynamic_array<BatchedRaycast> rays(kMemTempAlloc);
    rays.resize_uninitialized(rayEnd - windowStart);
    for (size_t i = windowStart; i < rayEnd; ++i)
    {
        const Vector3f previous = previousOf(i);
        Vector3f end = particles.position[i];
        if (cached)
        {
            // A ray of four cells along the motion, so its plane serves the cell's later particles.
            const Vector3f motion = end - previous;
            const float length = Magnitude(motion);
            // With cells of 0.5 the ray is 2 long, whatever the speed. A particle at rest gets a
            // ray of no length instead of a division by zero.
            end = length > 0.0f ? previous + motion * (rayLength / length) : previous;
        }
        BatchedRaycast& ray = rays[i - windowStart];
        ray.index = int32_t(i - from);
        ray.start = toWorld(previous);
        ray.end = toWorld(end);
        Hit& hit = hits[i - from];
        // At high quality the ray spans just this step's motion, so a hit lies within it; a longer
        // ray may hit beyond it, and Respond must check that.
        hit.exact = !cached;
        hit.colliderInstanceID = hit.componentInstanceID = -1;
    }
    size_t hitCount = 0;
    dynamic_array<BatchedRaycastResult> results(kMemTempAlloc);
    if (!rays.empty())
    {
        results.resize_uninitialized(rays.size());
        hitCount =
            std::min(raycaster->BatchIntersect(rays.data(), rays.size(), results.data(), collidesWith.m_Bits, cached),
                     results.size());
    }
    for (size_t r = 0; r < hitCount; ++r)
    {
        const BatchedRaycastResult& result = results[r];
        // Results are matched by index, counted from "from", not by their place in the array. The
        // sign is tested before the cast, which would turn a negative index into a huge one. With
        // from 10 and windowStart 40, index 30 is the first accepted and belongs to rays[0].
        if (result.index < 0 || size_t(result.index) < windowStart - from || size_t(result.index) >= rayEnd - from)
            continue;
        Vector3f point = result.point, normal = result.normal;
        if (local)
        {
            point = runtime.worldToLocal.MultiplyPoint3(point);
            normal = runtime.worldToLocal.MultiplyVector3(normal);
        }
        Hit& hit = hits[size_t(result.index)];
        hit.normal = normal;
        // Computed after the conversion, so that point and normal are in the same space and the
        // point evaluates to 0.
        hit.distance = -Dot(point, normal);
        hit.colliderInstanceID = result.colliderInstanceID;
        hit.componentInstanceID = result.bodyInstanceID;
        if (cached)
        {
            // Keyed by the world-space ray, stored in the simulation space.
            const BatchedRaycast& ray = rays[size_t(result.index) + from - windowStart];
            m_PlaneCache.Insert(ray.start, ray.end - ray.start, Plane(normal, hit.distance), hit.colliderInstanceID,
                                hit.componentInstanceID, cellSize);
        }
    }
    if (cached)
    {
        for (size_t i = from; i < count; ++i)
        {
            // Particles in the window had their own ray. For the others a cache miss leaves the
            // marker distance, and Update passes over them.
            if (i >= windowStart && i < rayEnd)
                continue;
            const Vector3f start = toWorld(previousOf(i));
            const Vector3f end = toWorld(particles.position[i]);
            Hit& hit = hits[i - from];
            hit.exact = false;
            Plane plane;
            int32_t collider = -1, component = -1;
            if (m_PlaneCache.Find(start, end - start, plane, collider, component, cellSize))
            {
                hit.normal = plane.normal;
                hit.distance = plane.distance;
            }
            hit.colliderInstanceID = collider;
            hit.componentInstanceID = component;
        }
    }
    // The next pass's window starts after this one; the frame's later sub-steps cast only what is
    // left of the budget.
    const size_t cast = rays.size();
    runtime.rayCursor = int32_t(std::min<size_t>(rayStart + budget, size_t(INT32_MAX)));
    // Signed 64-bit arithmetic lets the difference go negative and stop at 0: high quality may
    // cast 300 rays on a budget of 100.
    runtime.rayBudget = int32_t(std::max<int64_t>(int64_t(runtime.rayBudget) - int64_t(cast), 0));
    return cast;
}

// Solves for the contact point first and writes to the particle only after the last early return,
// so a false result leaves it unchanged.
bool CollisionModule::Respond(const Hit& hit, const ParticleSystemSettings& settings,
                              const ParticleSystemRuntime& runtime, ParticleArrays& particles, size_t i, float dt) const
{
    const Vector3f& n = hit.normal;
    const Vector3f v = particles.velocity[i] + particles.moduleVelocity[i];
    const Vector3f position = particles.position[i];
    Vector3f contact;
    if (type == kCollisionPlanes)
    {
        const float s = Dot(n, position) + hit.distance;
        if (s > particleRadius)
            return false;
        const float w = Dot(n, v);
        if (w == 0.0f)
            return false;
        // The point on the line of motion where the distance equals the radius. With s = 0.2,
        // radius 0.5 and w = -3 the factor is -0.1, a tenth of a second back, where the distance
        // is 0.2 + 0.3 = 0.5.
        contact = position + v * (-(s - particleRadius) / w);
    }
    else
    {
        const Vector3f displacement = v * dt;
        const Vector3f previous = position - displacement;
        const float u = Dot(n, displacement);
        // Moving away from or along the plane: no contact point (an exact hit included, whose
        // point would not be finite).
        if (u >= 0.0f && (!hit.exact || u == 0.0f))
            return false;
        // The fraction of the step at which the plane is met: starting 0.2 above it and moving 0.5
        // down gives 0.4.
        const float t = -(Dot(n, previous) + hit.distance) / u;
        if (!hit.exact && (t < 0.0f || t > 1.0f))
            return false;
        // The lift keeps a fully damped particle, which ends at the contact point, just in front
        // of the plane rather than on it.
        contact = previous + displacement * t + n * kContactLift;
    }
    const float speedRetention = 1.0f - dampen;
    const float normalRemoval = 1.0f - bounce;
    const Vector3f q = position - contact;
    // Reflects the overshoot, then trims its normal part; the velocity gets the same treatment.
    // With n = (0, 1, 0), dampen 0.5 and bounce 0.5, (1, -2, 0) mirrors and damps to (0.5, 1, 0)
    // and ends as (0.5, 0.5, 0). A bounce above 1 makes normalRemoval negative and adds to the
    // normal part.
    const Vector3f qMirrored = (q - n * (2.0f * Dot(n, q))) * speedRetention;
    const Vector3f vMirrored = (v - n * (2.0f * Dot(n, v))) * speedRetention;
    particles.position[i] = contact + (qMirrored - n * (Dot(n, qMirrored) * normalRemoval));
    // The bounce used the total velocity, so the module's part is taken off again; the sum of the
    // two is then the bounced velocity.
    particles.velocity[i] = (vMirrored - n * (Dot(n, vMirrored) * normalRemoval)) - particles.moduleVelocity[i];
    particles.lifetime[i] -= particles.startLifetime[i] * energyLossOnCollision;
    // Hits on the module's own planes keep collider id 0 and stop here.
    if (particles.AreCollisionEventsEnabled() && hit.colliderInstanceID != 0)
    {
        ParticleCollisionEvent event;
        const bool local = settings.moveWithTransform;
        event.intersection = local ? runtime.localToWorld.MultiplyPoint3(contact) : contact;
        event.normal = local ? runtime.localToWorld.MultiplyVector3(n) : n;
        event.velocity = local ? runtime.localToWorld.MultiplyVector3(v) : v;
        event.colliderInstanceID = hit.colliderInstanceID;
        event.componentInstanceID = hit.componentInstanceID;
        particles.collisionEvents.AddEvent(event);
    }
    return true;
}
} // namespace Particles
