/*
 * Runs ray casts, sweeps and overlaps against the kit's scene and turns the kit's hits into
 * RaycastHits or Collider pointers. A query pairs a PhysicsQueryFilter, which accepts or rejects
 * shapes, with a hit callback: single-result queries use a blocking filter and read the block hit,
 * while list queries use a touching filter and collect through processTouches. The lists live in
 * the manager, m_QueryHits for rays and sweeps and m_OverlapColliders for overlaps, so a returned
 * reference holds its contents only until the next query of that kind. Without a scene the answer
 * is false or an empty list.
 */
#include "Runtime/Physics/PhysicsQueries.h"
#include <cfloat>
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/Ray.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Used where a start overlap must count: the overlap queries, which have no travel distance to
// test, and CapsuleCastAll.
constexpr uint32_t kQueryFlagsPrefilter =
    PhysicsKit::kQueryStatic | PhysicsKit::kQueryDynamic | PhysicsKit::kQueryPrefilter;
// Adds postFilter, which rejects hits whose distance is not above zero, so a ray or sweep starting
// inside a shape does not report that shape at distance 0.
constexpr uint32_t kQueryFlagsBothFilters = kQueryFlagsPrefilter | PhysicsKit::kQueryPostfilter;
constexpr uint32_t kHitFlagsAll =
    PhysicsKit::kHitPosition | PhysicsKit::kHitNormal | PhysicsKit::kHitDistance | PhysicsKit::kHitUV;
// This is the size of one delivery, not a limit on results. The vector callbacks return true to
// carry on, so 300 touches simply take at least three calls.
constexpr uint32_t kTouchBufferSize = 128;

// Positive infinity becomes the largest finite float; every other value, negative ones included,
// passes through unchanged.
float FiniteDistance(float distance) { return std::isinf(distance) && distance > 0 ? FLT_MAX : distance; }

PhysicsKit::QueryFilterData QueryFlags(uint32_t flags)
{
    PhysicsKit::QueryFilterData data; // four zero words: the pair-ignore test never applies
    data.flags = flags;
    return data;
}

// Builds an engine hit from a kit hit. The collider comes from the shape's userData and is null
// when the hit has no shape; faceID stays -1 unless a triangle mesh was hit.
RaycastHit ConvertHit(const PhysicsKit::QueryHit& kitHit, bool withCoordinates)
{
    RaycastHit hit;
    hit.point = FromKit(kitHit.position);
    hit.normal = FromKit(kitHit.normal);
    hit.distance = kitHit.distance;
    hit.collider = kitHit.shape != nullptr ? static_cast<Collider*>(kitHit.shape->userData) : nullptr;
    hit.faceID = -1;
    // The sign is tested before the index is cast to unsigned, and the cast index is then checked
    // against the triangle count, so the remap table is never read out of range. With 12
    // triangles, index 3 yields remap[3], while index 12 or -1 leaves faceID at -1.
    if (kitHit.shape != nullptr && kitHit.faceIndex >= 0)
    {
        const PhysicsKit::Geometry& geometry = kitHit.shape->getGeometry();
        if (geometry.type == PhysicsKit::GeometryType::kTriangleMesh &&
            uint32_t(kitHit.faceIndex) < geometry.triangleMesh->getNbTriangles())
            hit.faceID = static_cast<int32_t>(geometry.triangleMesh->getTrianglesRemap()[kitHit.faceIndex]);
    }
    // Rays ask for the surface coordinates; sweeps pass false and get (0, 0).
    hit.uv = withCoordinates ? Vector2f(kitHit.u, kitHit.v) : Vector2f(0, 0);
    return hit;
}

// Touches go straight into a result vector, converted.
class HitsIntoVector : public PhysicsKit::HitCallback
{
public:
    // The base class is constructed before m_Buffer, so its constructor may only keep the buffer's
    // address, not read or write the elements.
    HitsIntoVector(std::vector<RaycastHit>& out, bool withCoordinates)
        : HitCallback(m_Buffer, kTouchBufferSize), m_Out(out), m_WithCoordinates(withCoordinates)
    {
    }
    bool processTouches(const PhysicsKit::QueryHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Out.push_back(ConvertHit(hits[i], m_WithCoordinates));
        // True asks the kit to go on with further touches; false would end the query after this
        // delivery.
        return true;
    }

private:
    PhysicsKit::QueryHit m_Buffer[kTouchBufferSize];
    std::vector<RaycastHit>& m_Out;
    bool m_WithCoordinates;
};

// Collects just the colliders of an overlap, without converting hits. Each touch must have a
// shape, and repeated colliders are not merged.
class CollidersIntoVector : public PhysicsKit::HitCallback
{
public:
    explicit CollidersIntoVector(std::vector<Collider*>& out) : HitCallback(m_Buffer, kTouchBufferSize), m_Out(out) {}
    bool processTouches(const PhysicsKit::QueryHit* hits, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i)
            m_Out.push_back(static_cast<Collider*>(hits[i].shape->userData));
        return true;
    }

private:
    PhysicsKit::QueryHit m_Buffer[kTouchBufferSize];
    std::vector<Collider*>& m_Out;
};

// Coinciding end points give a half height of 0, and the capsule is then queried as a sphere of
// the same radius.
PhysicsKit::Geometry CapsuleOrSphere(const QueryCapsule& capsule, float radius)
{
    return capsule.halfHeight > 0 ? PhysicsKit::Geometry::Capsule(radius, capsule.halfHeight)
                                  : PhysicsKit::Geometry::Sphere(radius);
}
} // namespace

// The block argument fixes what an accepted shape counts as: a single blocking hit, or one touch
// among many. The manager's trigger setting is read once here, so a later change does not affect
// this filter; with no manager, triggers are left out.
PhysicsQueryFilter::PhysicsQueryFilter(uint32_t layerMask, bool block, const PhysicsKit::RigidActor* leaveOut)
    : m_HitType(block ? PhysicsKit::QueryHitType::kBlock : PhysicsKit::QueryHitType::kTouch), m_LeaveOut(leaveOut),
      m_LayerMask(layerMask)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    m_HitTriggers = manager != nullptr && manager->GetRaycastsHitTriggers();
}

PhysicsKit::QueryHitType PhysicsQueryFilter::preFilter(const PhysicsKit::FilterData& filterData,
                                                       const PhysicsKit::Shape& shape,
                                                       const PhysicsKit::RigidActor& actor)
{
    // A null m_LeaveOut matches no actor. The sweep tests pass the moving actor here so that it
    // cannot hit its own shapes.
    if (&actor == m_LeaveOut)
        return PhysicsKit::QueryHitType::kNone;
    if ((!m_HitTriggers || skipTriggers) && (shape.getFlags() & PhysicsKit::kShapeTrigger) != 0)
        return PhysicsKit::QueryHitType::kNone;
    PhysicsKit::FilterData candidate = shape.getQueryFilterData();
    // The low byte of word0 is the shape's layer. The modulo keeps the shift within 32 bits, where
    // a larger shift would be undefined. Layer 5 tests bit 0x20, and a stored 37 would test the
    // same bit.
    if ((m_LayerMask & (1u << ((candidate.word0 & 0xFFu) % 32u))) == 0)
        return PhysicsKit::QueryHitType::kNone;
    // Ignored pairs are looked up only when both sides carry a non-zero word1; zero on either side
    // means there is no pair to check.
    if (filterData.word1 != 0 && candidate.word1 != 0 &&
        IsColliderPairIgnored(static_cast<int>(filterData.word1), static_cast<int>(candidate.word1)))
        return PhysicsKit::QueryHitType::kNone;
    return m_HitType;
}

PhysicsKit::QueryHitType PhysicsQueryFilter::postFilter(const PhysicsKit::FilterData&, const PhysicsKit::QueryHit& hit)
{
    return hit.distance > 0 ? m_HitType : PhysicsKit::QueryHitType::kNone;
}

// Builds the rotation that turns local X onto d = p2 - p1 without trigonometry: the vector part is
// X cross d and the scalar part is |d| + d.x, then the whole is normalised. For (0,0,0) and
// (0,2,0), q is (0,0,2,2), or about (0,0,0.707,0.707), a quarter turn about Z. The centre is
// (0,1,0) and the half height 1.
QueryCapsule MakeQueryCapsule(const PhysicsKit::Vec3& p1, const PhysicsKit::Vec3& p2)
{
    Vector3f a = FromKit(p1), b = FromKit(p2);
    Vector3f d = b - a;
    float length = Magnitude(d);
    Quaternionf q(0, -d.z, d.y, length + d.x);
    // When d points along -X, every component is nearly zero and normalising would fail, so a half
    // turn about Z is used. For d = (-2,0,0), length + d.x is 0. Coinciding points also end up
    // here, where the rotation does not matter because the shape becomes a sphere.
    if (length + d.x < 0.0001f)
        q = Quaternionf(0, 0, 1, 0);
    q = Normalize(q);
    QueryCapsule capsule;
    capsule.pose = PhysicsKit::Transform(ToKit((a + b) * 0.5f), ToKit(q));
    capsule.halfHeight = length * 0.5f;
    return capsule;
}

// Reports one blocking hit. The caller's hit is written only on success.
bool PhysicsManager::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    PhysicsQueryFilter filter(layerMask, true);
    // No touch buffer is needed, since the blocking filter puts its result in hits.block.
    PhysicsKit::HitCallback hits(nullptr, 0);
    if (!scene->raycast(ToKit(ray.GetOrigin()), ToKit(ray.GetDirection()), FiniteDistance(maxDistance), hits,
                        kHitFlagsAll, QueryFlags(kQueryFlagsBothFilters), &filter))
        return false;
    hit = ConvertHit(hits.block, true);
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float maxDistance, uint32_t layerMask)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    PhysicsQueryFilter filter(layerMask, true);
    PhysicsKit::HitCallback hits(nullptr, 0);
    // Only a yes or no is wanted, so kQueryAnyHit lets the kit stop at the first accepted hit
    // instead of looking for the nearest.
    return scene->raycast(ToKit(ray.GetOrigin()), ToKit(ray.GetDirection()), FiniteDistance(maxDistance), hits,
                          kHitFlagsAll, QueryFlags(kQueryFlagsBothFilters | PhysicsKit::kQueryAnyHit), &filter);
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask)
{
    // Cleared before the scene is looked up, so a missing scene gives an empty list and not the
    // previous query's hits.
    m_QueryHits.clear();
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        PhysicsQueryFilter filter(layerMask, false);
        HitsIntoVector hits(m_QueryHits, true);
        scene->raycast(ToKit(ray.GetOrigin()), ToKit(ray.GetDirection()), FiniteDistance(maxDistance), hits,
                       kHitFlagsAll, QueryFlags(kQueryFlagsBothFilters), &filter);
    }
    return m_QueryHits;
}

// Sweeps the capsule between p1 and p2 along direction. Shapes it already overlaps at the start
// are dropped by postFilter.
bool PhysicsManager::CapsuleCast(const Vector3f& p1, const Vector3f& p2, float radius, const Vector3f& direction,
                                 float maxDistance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    QueryCapsule capsule = MakeQueryCapsule(ToKit(p1), ToKit(p2));
    PhysicsQueryFilter filter(layerMask, true);
    PhysicsKit::HitCallback hits(nullptr, 0);
    if (!scene->sweep(CapsuleOrSphere(capsule, radius), capsule.pose, ToKit(direction), maxDistance, hits, kHitFlagsAll,
                      QueryFlags(kQueryFlagsBothFilters), &filter))
        return false;
    hit = ConvertHit(hits.block, false);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& p1, const Vector3f& p2, float radius,
                                                              const Vector3f& direction, float maxDistance,
                                                              uint32_t layerMask)
{
    m_QueryHits.clear();
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        QueryCapsule capsule = MakeQueryCapsule(ToKit(p1), ToKit(p2));
        PhysicsQueryFilter filter(layerMask, false);
        HitsIntoVector hits(m_QueryHits, false);
        // Unlike CapsuleCast, this runs without postFilter, so shapes touched at the start are
        // kept in the list, and it also asks for hits on both sides of mesh triangles.
        scene->sweep(CapsuleOrSphere(capsule, radius), capsule.pose, ToKit(direction), maxDistance, hits,
                     kHitFlagsAll | PhysicsKit::kHitMeshBothSides, QueryFlags(kQueryFlagsPrefilter), &filter);
    }
    return m_QueryHits;
}

bool PhysicsManager::CheckSphere(const Vector3f& centre, float radius, uint32_t layerMask)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    PhysicsQueryFilter filter(layerMask, true);
    PhysicsKit::HitCallback hits(nullptr, 0);
    // A sphere has no orientation, so its pose is just the centre. Any accepted overlap settles
    // the answer.
    return scene->overlap(PhysicsKit::Geometry::Sphere(radius), PhysicsKit::Transform(ToKit(centre)), hits,
                          QueryFlags(kQueryFlagsPrefilter | PhysicsKit::kQueryAnyHit), &filter);
}

bool PhysicsManager::CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return false;
    QueryCapsule capsule = MakeQueryCapsule(ToKit(start), ToKit(end));
    PhysicsQueryFilter filter(layerMask, true);
    PhysicsKit::HitCallback hits(nullptr, 0);
    return scene->overlap(CapsuleOrSphere(capsule, radius), capsule.pose, hits,
                          QueryFlags(kQueryFlagsPrefilter | PhysicsKit::kQueryAnyHit), &filter);
}

// Lists the colliders of the shapes the sphere overlaps, in the order the kit delivers them.
const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& centre, float radius, uint32_t layerMask)
{
    m_OverlapColliders.clear();
    if (PhysicsKit::Scene* scene = GetPhysicsScene())
    {
        PhysicsQueryFilter filter(layerMask, false);
        CollidersIntoVector hits(m_OverlapColliders);
        scene->overlap(PhysicsKit::Geometry::Sphere(radius), PhysicsKit::Transform(ToKit(centre)), hits,
                       QueryFlags(kQueryFlagsPrefilter), &filter);
    }
    return m_OverlapColliders;
}

// The layer's row of the collision matrix serves directly as a query mask. A layer outside 0 to
// 31, such as -1 or 32, has no row and gets all bits set, so it collides with every layer.
uint32_t PhysicsManager::LayerMaskOfLayer(int layer) const
{
    return layer >= 0 && layer <= 31 ? m_LayerCollisionMatrix[layer] : 0xFFFFFFFFu;
}

// Sweeps the actor's own shapes from its present pose. What it can hit follows from its layer's
// collision row, not from a mask given by the caller.
bool PhysicsManager::SweepTest(const PhysicsKit::RigidActor* actor, const Vector3f& direction, float maxDistance,
                               int layer, RaycastHit& hit)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || actor == nullptr)
        return false;
    PhysicsQueryFilter filter(LayerMaskOfLayer(layer), true, actor);
    PhysicsKit::HitCallback hits(nullptr, 0);
    if (!scene->sweepActor(*actor, ToKit(direction), FiniteDistance(maxDistance), hits, kHitFlagsAll,
                           QueryFlags(kQueryFlagsBothFilters), &filter))
        return false;
    hit = ConvertHit(hits.block, false);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::SweepTestAll(const PhysicsKit::RigidActor* actor,
                                                            const Vector3f& direction, float maxDistance, int layer)
{
    m_QueryHits.clear();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // The list is already empty at this point, so a missing scene or actor reports no hits.
    if (scene == nullptr || actor == nullptr)
        return m_QueryHits;
    PhysicsQueryFilter filter(LayerMaskOfLayer(layer), false, actor);
    HitsIntoVector hits(m_QueryHits, false);
    scene->sweepActor(*actor, ToKit(direction), FiniteDistance(maxDistance), hits, kHitFlagsAll,
                      QueryFlags(kQueryFlagsBothFilters), &filter);
    return m_QueryHits;
}
