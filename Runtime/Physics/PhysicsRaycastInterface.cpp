/*
 * Answers ray queries for code that knows only the IRaycast interface. Single rays are forwarded
 * to the physics manager, and a missing manager counts as no hit. BatchIntersect goes to the scene
 * itself: one overlap gathers candidate shapes for the whole batch, boxes narrow them down for
 * each ray, and an exact ray test settles the nearest. PublishPhysicsRaycastInterface creates and
 * registers the object, and WithdrawPhysicsRaycastInterface unregisters and deletes it.
 */
#include "Runtime/Physics/PhysicsRaycastInterface.h"
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Foundation/Modules/IRaycast.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Caps how many shapes one batch considers; shapes past this number are not tested against the
// rays.
constexpr uint32_t kMaxBatchCandidates = 256;
// Gives flat boxes some thickness. Rays that all lie in the plane y = 0 span no height, and
// growing the box leaves a half extent of 0.00001 instead of 0.
constexpr float kBatchBoxGrowth = 0.00001f;

AABB Grown(const MinMaxAABB& box)
{
    return AABB(MinMaxAABB(box.m_Min - Vector3f(kBatchBoxGrowth, kBatchBoxGrowth, kBatchBoxGrowth),
                           box.m_Max + Vector3f(kBatchBoxGrowth, kBatchBoxGrowth, kBatchBoxGrowth)));
}

// The candidate shapes of a batch: at most kMaxBatchCandidates touches of one overlap.
class BatchCandidates : public PhysicsKit::HitCallback
{
public:
    BatchCandidates() : HitCallback(m_Buffer, kMaxBatchCandidates) {}
    bool processTouches(const PhysicsKit::QueryHit* hits, uint32_t count) override
    {
        // Takes no more than the room left. The subtraction cannot wrap around, because shapes
        // never grows past kMaxBatchCandidates.
        shapes.insert(shapes.end(), hits, hits + std::min<uint32_t>(count, kMaxBatchCandidates - shapes.size()));
        return false; // the first full batch is all a ray batch takes
    }
    std::vector<PhysicsKit::QueryHit> shapes;

private:
    PhysicsKit::QueryHit m_Buffer[kMaxBatchCandidates];
};

class PhysicsRaycast final : public IRaycast
{
public:
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        return manager != nullptr && manager->RaycastTest(Ray(origin, direction), maxDistance, layerMask);
    }

    bool Raycast(const Ray& ray, float maxDistance, int32_t layerMask, RaycastHit& hit) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        // The cast keeps the bit pattern, so a mask of -1 becomes 0xFFFFFFFF and selects all
        // layers.
        return manager != nullptr && manager->Raycast(ray, maxDistance, hit, static_cast<uint32_t>(layerMask));
    }

    void RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, std::vector<RaycastHit>& hits) override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        if (manager == nullptr)
            return;
        // This refers to the manager's shared list, which the next query overwrites, so the hits
        // are copied out at once. They are appended after whatever the caller's vector already
        // holds.
        const std::vector<RaycastHit>& found = manager->RaycastAll(ray, maxDistance, static_cast<uint32_t>(layerMask));
        hits.reserve(hits.size() + found.size());
        hits.insert(hits.end(), found.begin(), found.end());
    }

    Kavri::GameObject* GetHitGameObject(const RaycastHit& hit) override
    {
        if (hit.collider == nullptr)
            return nullptr;
        // A collider attached to a rigidbody reports the body's object, which may be a parent of
        // the collider's own. GetHitColliderGameObject gives the collider's object instead.
        if (Rigidbody* body = hit.collider->GetRigidbody())
            return body->GetGameObjectPtr();
        return hit.collider->GetGameObjectPtr();
    }

    Kavri::GameObject* GetHitColliderGameObject(const RaycastHit& hit) override
    {
        return hit.collider != nullptr ? hit.collider->GetGameObjectPtr() : nullptr;
    }

    // Writes at most one result per ray, so results needs room for rayCount entries. Rays without
    // a hit leave no gap: if rays 0 and 2 of three hit, the return value is 2 and the entries
    // carry ray indices 0 and 2.
    size_t BatchIntersect(const BatchedRaycast* rays, size_t rayCount, BatchedRaycastResult* results,
                          uint32_t layerMask, bool staticOnly) override
    {
        PhysicsKit::Scene* scene = GetPhysicsScene();
        if (scene == nullptr || rayCount == 0)
            return 0;
        AABB all = Grown(ComputeBatchAABB(rays, rayCount));
        // Touching rather than blocking, so that the overlap delivers the candidates as a list and
        // does not settle for one.
        PhysicsQueryFilter filter(layerMask, false);
        // Batches leave triggers out even when the manager lets ray casts hit them.
        filter.skipTriggers = true;
        PhysicsKit::QueryFilterData flags;
        flags.flags = (staticOnly ? PhysicsKit::kQueryStatic : PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic) |
                      PhysicsKit::kQueryPrefilter;
        BatchCandidates candidates;
        scene->overlap(PhysicsKit::Geometry::Box(ToKit(all.GetExtent())), PhysicsKit::Transform(ToKit(all.GetCenter())),
                       candidates, flags, &filter);
        candidates.Finish();
        if (candidates.shapes.empty())
            return 0;
        std::vector<AABB> boxes;
        boxes.reserve(candidates.shapes.size());
        for (const PhysicsKit::QueryHit& candidate : candidates.shapes)
        {
            PhysicsKit::Vec3 low, high;
            // World bounds are fetched once per candidate, not once per ray. boxes[i] must stay in
            // step with candidates.shapes[i], because the loop below uses one index for both.
            candidate.actor->getWorldBounds(*candidate.shape, low, high);
            boxes.push_back(Grown(MinMaxAABB(FromKit(low), FromKit(high))));
        }
        size_t written = 0;
        for (size_t i = 0; i < rayCount; ++i)
        {
            const BatchedRaycast& ray = rays[i];
            // A cheap rejection: a ray that misses every box needs no exact test.
            if (!IntersectAny(ray, boxes.data(), boxes.size()))
                continue;
            Vector3f direction = ray.end - ray.start;
            float length = Magnitude(direction);
            // Too short to give a direction; dividing by such a length would produce huge or
            // invalid components.
            if (length <= 0.000001f)
                continue;
            direction /= length;
            AABB rayBox((ray.start + ray.end) * 0.5f,
                        Abs(ray.end - ray.start) * 0.5f + Vector3f(kBatchBoxGrowth, kBatchBoxGrowth, kBatchBoxGrowth));
            bool found = false;
            float best = 0;
            PhysicsKit::QueryHit bestHit;
            Collider* bestCollider = nullptr;
            for (size_t c = 0; c < boxes.size(); ++c)
            {
                // Compares the box around the ray segment with the candidate's box, so the exact
                // shape test runs only where the two meet.
                if (!IntersectAABBAABBInclusive(rayBox, boxes[c]))
                    continue;
                PhysicsKit::QueryHit hit;
                if (!scene->raycastShape(*candidates.shapes[c].shape, ToKit(ray.start), ToKit(direction), length, hit))
                    continue;
                auto* collider = static_cast<Collider*>(candidates.shapes[c].shape->userData);
                if (collider == nullptr || collider->GetIsTrigger())
                    continue;
                // Squared distances order the same way as distances, so no square root is needed.
                // On a tie the earlier candidate stays.
                float distance = SqrMagnitude(FromKit(hit.position) - ray.start);
                if (!found || distance < best)
                    found = true, best = distance, bestHit = hit, bestCollider = collider;
            }
            if (!found)
                continue;
            // A collider without a rigidbody has its own ID in both fields.
            Rigidbody* body = bestCollider->GetRigidbody();
            results[written++] = {static_cast<int32_t>(i), FromKit(bestHit.position), FromKit(bestHit.normal),
                                  bestCollider->GetInstanceID(),
                                  body != nullptr ? body->GetInstanceID() : bestCollider->GetInstanceID()};
        }
        return written;
    }
};

PhysicsRaycast* s_PhysicsRaycast = nullptr;
} // namespace

void PublishPhysicsRaycastInterface()
{
    // A repeated call reuses the existing object and only registers it again.
    if (s_PhysicsRaycast == nullptr)
        s_PhysicsRaycast = new PhysicsRaycast();
    SetRaycastInterface(s_PhysicsRaycast);
}

void WithdrawPhysicsRaycastInterface()
{
    // Unregisters only if this object is still the current one, so an interface set by someone
    // else is left in place. This comes before the delete so that the registered pointer never
    // dangles.
    if (GetRaycastInterface() == s_PhysicsRaycast)
        SetRaycastInterface(nullptr);
    delete s_PhysicsRaycast;
    // Makes a second withdrawal harmless and lets a later publish create a new object.
    s_PhysicsRaycast = nullptr;
}
