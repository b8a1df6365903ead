// Scene queries over the scene's world: its broadphase is walked and every shape behind a found
// object is tested on its own (KitSceneShapes.h), so each hit names its kit shape.
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMesh.h"
#include "External/PhysicsKit/KitQuery.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitSceneShapes.h"
#include "External/PhysicsKit/KitShape.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

namespace PhysicsKit
{
void RigidActor::SyncQueryObjects()
{
    if (m_Scene == nullptr)
        return;
    btCollisionWorld* world = m_Scene->getLibraryWorld();
    if (m_Body->getBroadphaseHandle() != nullptr)
        world->updateSingleAabb(m_Body);
    btTransform pose = ToLibrary(getGlobalPose());
    for (Shape* shape : m_Shapes)
    {
        btCollisionObject*& object = shape->m_QueryObject;
        // Shapes the body does not carry stand in the world themselves.
        bool inWorld = (shape->getFlags() & kShapeSimulation) == 0;
        if (object != nullptr && (object->getCollisionShape() != shape->getLibraryShape() ||
                                  (object->getBroadphaseHandle() != nullptr) != inWorld))
        {
            if (object->getBroadphaseHandle() != nullptr)
            {
                world->removeCollisionObject(object);
                m_Scene->BroadphaseChanged();
            }
            delete object;
            object = nullptr;
        }
        if (object == nullptr)
        {
            object = new btCollisionObject();
            object->setUserPointer(shape);
            object->setUserIndex(kWorldShapeObject);
            object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            object->setCollisionShape(shape->getLibraryShape());
            object->setWorldTransform(pose * ToLibrary(shape->getLocalPose()));
            // In no group any other proxy asks for, and asking for none: never a pair.
            if (inWorld)
            {
                world->addCollisionObject(object, btBroadphaseProxy::SensorTrigger, 0);
                m_Scene->ProxyInserted();
            }
            continue;
        }
        object->setWorldTransform(pose * ToLibrary(shape->getLocalPose()));
        if (inWorld)
            world->updateSingleAabb(object);
    }
}

void RigidActor::RemoveQueryObjects()
{
    if (m_Scene == nullptr)
        return;
    for (Shape* shape : m_Shapes)
    {
        if (btCollisionObject* object = shape->m_QueryObject)
        {
            if (object->getBroadphaseHandle() != nullptr)
                m_Scene->getLibraryWorld()->removeCollisionObject(object);
            delete object;
            shape->m_QueryObject = nullptr;
        }
        m_Scene->ForgetShape(*shape);
    }
}

bool HitCallback::AddTouch(const QueryHit& hit)
{
    if (stopped || maxNbTouches == 0)
        return false;
    if (nbTouches == maxNbTouches)
    {
        if (!processTouches(touches, nbTouches))
        {
            stopped = true;
            return false;
        }
        nbTouches = 0;
    }
    touches[nbTouches++] = hit;
    return true;
}

void HitCallback::Finish()
{
    if (nbTouches != 0 && !stopped)
        processTouches(touches, nbTouches);
}

namespace
{
bool IsUnit(const Vec3& v)
{
    return IsFinite(v) && std::fabs(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) - 1.0f) < 1e-3f;
}

bool CheckCast(const Vec3& direction, float distance, const char* what)
{
    if (!IsUnit(direction) || std::isnan(distance) || distance < 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: the direction is not of unit length or the distance is negative", what);
        return false;
    }
    return true;
}

// The query's side of one candidate object: its shape, the actor and whether the filter takes it.
struct QueryCandidate
{
    const Shape* shape = nullptr;
    QueryHitType type = QueryHitType::kNone;
};

QueryCandidate PreFilter(const btCollisionObject& shapeObject, const QueryFilterData& filterData,
                         QueryFilterCallback* filter, const RigidActor* leaveOut)
{
    QueryCandidate candidate;
    auto* shape = static_cast<const Shape*>(shapeObject.getUserPointer());
    if (shape == nullptr || (shape->getFlags() & kShapeSceneQuery) == 0 || shape->getActor() == leaveOut)
        return candidate;
    bool dynamic = shape->getActor()->getType() == ActorType::kRigidDynamic;
    if ((filterData.flags & (dynamic ? kQueryDynamic : kQueryStatic)) == 0)
        return candidate;
    candidate.shape = shape;
    candidate.type = QueryHitType::kBlock;
    if (filter != nullptr && (filterData.flags & kQueryPrefilter) != 0)
        candidate.type = filter->preFilter(filterData.data, *shape, *shape->getActor());
    return candidate;
}

// Gives the hit to the callback after the post-filter; false when the query should stop.
bool TakeHit(QueryHit& hit, QueryHitType type, HitCallback& hits, const QueryFilterData& filterData,
             QueryFilterCallback* filter)
{
    if (filter != nullptr && (filterData.flags & kQueryPostfilter) != 0)
        type = filter->postFilter(filterData.data, hit);
    if (type == QueryHitType::kTouch)
        return hits.AddTouch(hit);
    if (type == QueryHitType::kBlock && (!hits.hasBlock || hit.distance < hits.block.distance))
    {
        hits.hasBlock = true;
        hits.block = hit;
        return (filterData.flags & kQueryAnyHit) == 0;
    }
    return true;
}

// The barycentric coordinates of a point on a triangle of a mesh shape, from the point in the
// shape's world frame.
void TriangleCoordinates(const Shape& shape, const btTransform& pose, int triangle, const btVector3& point, float& u,
                         float& v)
{
    const Geometry& geometry = shape.getGeometry();
    const TriangleMesh& mesh = *geometry.triangleMesh;
    if (triangle < 0 || uint32_t(triangle) >= mesh.getNbTriangles())
        return;
    btVector3 scale = ToLibrary(geometry.scale);
    btVector3 local = pose.invXform(point) / scale;
    const uint32_t* corners = mesh.getTriangles() + 3 * triangle;
    btVector3 a = ToLibrary(mesh.getVertices()[corners[0]]), b = ToLibrary(mesh.getVertices()[corners[1]]),
              c = ToLibrary(mesh.getVertices()[corners[2]]);
    btVector3 e1 = b - a, e2 = c - a, p = local - a;
    float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2), p1 = p.dot(e1), p2 = p.dot(e2);
    float denominator = d11 * d22 - d12 * d12;
    if (!(std::fabs(denominator) > 0))
        return;
    u = (d22 * p1 - d12 * p2) / denominator;
    v = (d11 * p2 - d12 * p1) / denominator;
}

// What a ray and a sweep share: the filter that picks the candidates, and the hits' delivery.
struct CastFiltering
{
    CastFiltering(float distance, HitCallback& hits, const QueryFilterData& filterData, QueryFilterCallback* filter,
                  const RigidActor* leaveOut)
        : m_Distance(distance), m_Hits(hits), m_FilterData(filterData), m_Filter(filter), m_LeaveOut(leaveOut)
    {
    }

    bool Accepts(const btCollisionObject& shapeObject) const
    {
        m_Candidate = PreFilter(shapeObject, m_FilterData, m_Filter, m_LeaveOut);
        return m_Candidate.type != QueryHitType::kNone;
    }

    // A hit on the object at the fraction of the cast, its normal turned into world space.
    QueryHit StartHit(const btCollisionObject& object, float fraction, btVector3 normal, bool normalInWorld) const
    {
        const Shape& shape = *static_cast<const Shape*>(object.getUserPointer());
        QueryHit hit;
        hit.shape = const_cast<Shape*>(&shape);
        hit.actor = shape.getActor();
        hit.distance = fraction * m_Distance;
        if (!normalInWorld)
            normal = object.getWorldTransform().getBasis() * normal;
        if (normal.length2() > 0)
            normal.normalize();
        hit.normal = FromLibrary(normal);
        return hit;
    }

    // Hands the hit over; gives the fraction of the cast still worth testing.
    float Deliver(QueryHit& hit)
    {
        if (!TakeHit(hit, m_Candidate.type, m_Hits, m_FilterData, m_Filter))
            return 0;
        if (m_Hits.hasBlock)
            return m_Distance > 0 ? m_Hits.block.distance / m_Distance : 0;
        return 1;
    }

    float m_Distance;
    HitCallback& m_Hits;
    const QueryFilterData& m_FilterData;
    QueryFilterCallback* m_Filter;
    const RigidActor* m_LeaveOut;
    mutable QueryCandidate m_Candidate;
};

// What the slab test says of a ray and a box.
enum class BoxRay
{
    kNotABox, // or a cast of no length
    kInside,  // the ray starts inside the box (or within its faces' planes on a parallel axis)
    kMiss,
    kHit,
};

// The library answers a ray against a convex shape with a GJK cast, off by up to a few centimetres
// (a wheel standing on a box would bounce on the noise); a box hit from outside is answered
// exactly by the slab test in the box's frame: the entry distance and the local normal.
BoxRay RayAgainstBox(const btCollisionObject& object, const btVector3& from, const btVector3& direction, float length,
                     float& enter, btVector3& normal)
{
    if (object.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE || !(length > 0))
        return BoxRay::kNotABox;
    btVector3 half = static_cast<const btBoxShape*>(object.getCollisionShape())->getHalfExtentsWithMargin();
    btTransform inverse = object.getWorldTransform().inverse();
    btVector3 origin = inverse * from, along = inverse.getBasis() * direction;
    enter = -SIMD_INFINITY;
    float exit = SIMD_INFINITY, sign = 0;
    int axis = -1;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(along[i]) < 1e-12f)
        {
            if (std::fabs(origin[i]) > half[i])
                return BoxRay::kMiss;
            continue;
        }
        float near = (-half[i] - origin[i]) / along[i], far = (half[i] - origin[i]) / along[i];
        if (near > far)
            std::swap(near, far);
        if (near > enter)
        {
            enter = near;
            axis = i;
            sign = along[i] > 0 ? -1.0f : 1.0f;
        }
        exit = std::fmin(exit, far);
    }
    if (axis < 0)
        return BoxRay::kInside;
    if (enter > exit || exit < 0 || enter > length)
        return BoxRay::kMiss;
    if (enter < 0)
        return BoxRay::kInside;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return BoxRay::kHit;
}

// A box hit from outside takes the slab test's answer in place of the library's.
void RefineBoxHit(const btCollisionObject& object, const btVector3& from, const btVector3& direction, float length,
                  btCollisionWorld::LocalRayResult& result, bool& normalInWorld)
{
    float enter = 0;
    btVector3 normal(0, 0, 0);
    if (RayAgainstBox(object, from, direction, length, enter, normal) != BoxRay::kHit)
        return;
    result.m_hitFraction = enter / length;
    result.m_hitNormalLocal = normal;
    normalInWorld = false;
}

struct KitRayCallback : btCollisionWorld::RayResultCallback
{
    KitRayCallback(const btVector3& from, const btVector3& direction, float distance, HitCallback& hits,
                   uint32_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter)
        : m_From(from), m_Direction(direction), m_Length(distance), m_Cast(distance, hits, filterData, filter, nullptr)
    {
        if ((hitFlags & kHitMeshBothSides) == 0)
            m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override
    {
        const btCollisionObject& object = *result.m_collisionObject;
        RefineBoxHit(object, m_From, m_Direction, m_Length, result, normalInWorld);
        QueryHit hit = m_Cast.StartHit(object, result.m_hitFraction, result.m_hitNormalLocal, normalInWorld);
        btVector3 point = m_From + m_Direction * hit.distance;
        hit.position = FromLibrary(point);
        if (hit.shape->getGeometryType() == GeometryType::kTriangleMesh && result.m_localShapeInfo != nullptr)
        {
            hit.faceIndex = result.m_localShapeInfo->m_triangleIndex;
            TriangleCoordinates(*hit.shape, object.getWorldTransform(), hit.faceIndex, point, hit.u, hit.v);
        }
        m_closestHitFraction = std::fmin(m_closestHitFraction, m_Cast.Deliver(hit));
        return m_closestHitFraction;
    }

    btVector3 m_From, m_Direction;
    float m_Length;
    CastFiltering m_Cast;
};

// Sets a broadphase walk along the direction over the length of along, as the library's tests do.
void AimWalk(btBroadphaseRayCallback& walk, const btVector3& direction, const btVector3& along)
{
    for (int i = 0; i < 3; ++i)
    {
        walk.m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
        walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    walk.m_lambda_max = direction.dot(along);
}

// What the walks of rays and sweeps share: the broadphase walk visits the shapes of each object it
// meets (VisitShapes) until the cast's callback has nothing left to test (its closest fraction 0),
// and hands every shape the cast's filter takes to the kind of cast (TestShape). Callback is the
// cast's library callback with its CastFiltering as m_Cast.
template<class Callback> struct CastWalk : btBroadphaseRayCallback, ShapeVisitor
{
    explicit CastWalk(Callback& callback) : m_Callback(callback) {}

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_Callback.m_closestHitFraction == 0)
            return false;
        VisitShapes(*static_cast<const btCollisionObject*>(proxy->m_clientObject), *this);
        return true;
    }

    bool Visit(btCollisionObject& object) override
    {
        if (m_Callback.m_closestHitFraction == 0)
            return false;
        if (m_Callback.m_Cast.Accepts(object))
            TestShape(object);
        return true;
    }

    // Casts against the one shape object; hits go to the callback.
    virtual void TestShape(btCollisionObject& object) = 0;

    Callback& m_Callback;
};

// Walks the broadphase as the library's ray test does, but answers boxes hit from outside (or
// missed) with the slab test alone: exact, and far cheaper than the library's convex cast, which
// other shapes and rays starting inside a box still go through.
struct KitRayWalk : CastWalk<KitRayCallback>
{
    KitRayWalk(const btVector3& from, const btVector3& to, KitRayCallback& callback) : CastWalk(callback)
    {
        m_FromTrans.setIdentity();
        m_FromTrans.setOrigin(from);
        m_ToTrans.setIdentity();
        m_ToTrans.setOrigin(to);
        AimWalk(*this, (to - from).normalized(), to - from);
    }

    void TestShape(btCollisionObject& object) override
    {
        float enter = 0;
        btVector3 normal(0, 0, 0);
        switch (RayAgainstBox(object, m_Callback.m_From, m_Callback.m_Direction, m_Callback.m_Length, enter, normal))
        {
            case BoxRay::kMiss: return;
            case BoxRay::kHit:
            {
                float fraction = enter / m_Callback.m_Length;
                if (fraction < m_Callback.m_closestHitFraction)
                {
                    btCollisionWorld::LocalRayResult result(&object, nullptr, normal, fraction);
                    m_Callback.addSingleResult(result, false);
                }
                return;
            }
            default:
                btCollisionWorld::rayTestSingle(m_FromTrans, m_ToTrans, &object, object.getCollisionShape(),
                                                object.getWorldTransform(), m_Callback);
                return;
        }
    }

    btTransform m_FromTrans, m_ToTrans;
};

struct KitSweepCallback : btCollisionWorld::ConvexResultCallback
{
    KitSweepCallback(const btVector3& direction, float distance, HitCallback& hits, const QueryFilterData& filterData,
                     QueryFilterCallback* filter, const RigidActor* leaveOut)
        : m_Direction(direction), m_Cast(distance, hits, filterData, filter, leaveOut)
    {
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorld) override
    {
        QueryHit hit =
            m_Cast.StartHit(*result.m_hitCollisionObject, result.m_hitFraction, result.m_hitNormalLocal, normalInWorld);
        hit.position = FromLibrary(result.m_hitPointLocal);
        if (hit.shape->getGeometryType() == GeometryType::kTriangleMesh && result.m_localShapeInfo != nullptr)
            hit.faceIndex = result.m_localShapeInfo->m_triangleIndex;
        m_closestHitFraction = std::fmin(m_closestHitFraction, m_Cast.Deliver(hit));
        return m_closestHitFraction;
    }

    btVector3 m_Direction;
    CastFiltering m_Cast;
};

// The shape's object a contact of the query object touches, once per shape (contacts of one shape
// come together) and only at no distance; null otherwise.
const btCollisionObject* NewOverlapPartner(const btCollisionObject& query, const btCollisionObjectWrapper* wrapper0,
                                           const btCollisionObjectWrapper* wrapper1, const btManifoldPoint& point,
                                           const void*& lastShape)
{
    const btCollisionObject* other =
        wrapper0->getCollisionObject() == &query ? wrapper1->getCollisionObject() : wrapper0->getCollisionObject();
    if (other->getUserPointer() == lastShape || point.getDistance() > 0)
        return nullptr;
    lastShape = other->getUserPointer();
    return other;
}

QueryHit HitOnObject(const btCollisionObject& object)
{
    QueryHit hit;
    hit.shape = static_cast<Shape*>(object.getUserPointer());
    hit.actor = hit.shape->getActor();
    return hit;
}

// Overlaps: every object whose contact with the query object is at no distance.
struct KitOverlapCallback : ShapeContactCallback
{
    KitOverlapCallback(const btCollisionObject& query, HitCallback& hits, const QueryFilterData& filterData,
                       QueryFilterCallback* filter, const RigidActor* leaveOut)
        : m_Query(query), m_Hits(hits), m_FilterData(filterData), m_Filter(filter), m_LeaveOut(leaveOut)
    {
    }

    bool TakesShape(const btCollisionObject& shapeObject) const override
    {
        if (m_Stopped)
            return false;
        m_Candidate = PreFilter(shapeObject, m_FilterData, m_Filter, m_LeaveOut);
        return m_Candidate.type != QueryHitType::kNone;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override
    {
        const btCollisionObject* other = NewOverlapPartner(m_Query, wrapper0, wrapper1, point, m_Last);
        if (m_Stopped || other == nullptr)
            return 0;
        QueryHit hit = HitOnObject(*other);
        QueryHitType type = m_Candidate.type;
        // Overlaps have no distance for a post-filter to judge.
        if (type == QueryHitType::kTouch)
            m_Stopped = !m_Hits.AddTouch(hit);
        else if (type == QueryHitType::kBlock && !m_Hits.hasBlock)
        {
            m_Hits.hasBlock = true;
            m_Hits.block = hit;
            m_Stopped = (m_FilterData.flags & kQueryAnyHit) != 0;
        }
        return 0;
    }

    const btCollisionObject& m_Query;
    HitCallback& m_Hits;
    const QueryFilterData& m_FilterData;
    QueryFilterCallback* m_Filter;
    const RigidActor* m_LeaveOut;
    mutable QueryCandidate m_Candidate;
    const void* m_Last = nullptr;
    bool m_Stopped = false;
};

// A library shape of a primitive or convex geometry for sweeps and overlaps (null otherwise).
btConvexShape* MakeQueryShape(const Geometry& geometry)
{
    return geometry.type == GeometryType::kTriangleMesh || geometry.type == GeometryType::kHeightField
               ? nullptr
               : static_cast<btConvexShape*>(MakeLibraryShape(geometry));
}

// A sweep that starts inside a shape meets it at distance 0, against the direction (the library's
// sweep does not see shapes it starts in).
struct InitialOverlapCallback : ShapeContactCallback
{
    InitialOverlapCallback(const btCollisionObject& query, KitSweepCallback& sweep) : m_Query(query), m_Sweep(sweep) {}
    bool TakesShape(const btCollisionObject& shapeObject) const override { return m_Sweep.m_Cast.Accepts(shapeObject); }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                             const btCollisionObjectWrapper* wrapper1, int, int) override
    {
        const btCollisionObject* other = NewOverlapPartner(m_Query, wrapper0, wrapper1, point, m_Last);
        if (m_Stopped || other == nullptr)
            return 0;
        QueryHit hit = HitOnObject(*other);
        hit.position = FromLibrary(m_Query.getWorldTransform().getOrigin());
        hit.normal = FromLibrary(-m_Sweep.m_Direction);
        m_Stopped = m_Sweep.m_Cast.Deliver(hit) == 0;
        return 0;
    }
    const btCollisionObject& m_Query;
    KitSweepCallback& m_Sweep;
    const void* m_Last = nullptr;
    bool m_Stopped = false;
};

// Walks the broadphase along a sweep as the library's sweep test does, sweeping the shape against
// each shape behind the objects it meets.
struct KitSweepWalk : CastWalk<KitSweepCallback>
{
    KitSweepWalk(const btConvexShape& shape, const btTransform& from, const btTransform& to, KitSweepCallback& callback)
        : CastWalk(callback), m_Shape(shape), m_From(from), m_To(to)
    {
        btVector3 along = to.getOrigin() - from.getOrigin();
        AimWalk(*this, along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized(), along);
    }

    void TestShape(btCollisionObject& object) override
    {
        btCollisionWorld::objectQuerySingle(&m_Shape, m_From, m_To, &object, object.getCollisionShape(),
                                            object.getWorldTransform(), m_Callback, 0);
    }

    const btConvexShape& m_Shape;
    btTransform m_From, m_To;
};

void SweepOneShape(btCollisionWorld& world, const btConvexShape& shape, const btTransform& from,
                   const btVector3& direction, float distance, KitSweepCallback& callback)
{
    btCollisionObject start;
    start.setCollisionShape(const_cast<btConvexShape*>(&shape));
    start.setWorldTransform(from);
    InitialOverlapCallback overlaps(start, callback);
    ContactTestShapes(world, start, overlaps);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + direction * distance);
    // The bounds of the shape turning as it moves, as the library's sweep test takes them.
    btVector3 linear, angular, low, high;
    btTransformUtil::calculateVelocity(from, to, 1.0f, linear, angular);
    btTransform turn;
    turn.setIdentity();
    turn.setRotation(from.getRotation());
    shape.calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, low, high);
    KitSweepWalk walk(shape, from, to, callback);
    world.getBroadphase()->rayTest(from.getOrigin(), to.getOrigin(), walk, low, high);
}
} // namespace

bool Scene::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback& hits, uint32_t hitFlags,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    if (!IsFinite(origin) || !CheckCast(unitDirection, distance, "Scene::raycast"))
        return false;
    btVector3 from = ToLibrary(origin), direction = ToLibrary(unitDirection);
    // Distances past the library's range are cut to what its arithmetic holds.
    float length = std::fmin(distance, 1.0e18f);
    KitRayCallback callback(from, direction, length, hits, hitFlags, filterData, filter);
    btVector3 to = from + direction * length;
    KitRayWalk walk(from, to, callback);
    getLibraryWorld()->getBroadphase()->rayTest(from, to, walk);
    hits.Finish();
    return hits.hasBlock;
}

bool Scene::sweep(const Geometry& geometry, const Transform& pose, const Vec3& unitDirection, float distance,
                  HitCallback& hits, uint32_t, const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    if (!IsValid(pose) || !IsValid(geometry) || geometry.type == GeometryType::kTriangleMesh ||
        geometry.type == GeometryType::kHeightField || !CheckCast(unitDirection, distance, "Scene::sweep"))
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::sweep: invalid geometry or pose");
        return false;
    }
    btConvexShape* shape = MakeQueryShape(geometry);
    float length = std::fmin(distance, 1.0e18f);
    btVector3 direction = ToLibrary(unitDirection);
    KitSweepCallback callback(direction, length, hits, filterData, filter, nullptr);
    SweepOneShape(*getLibraryWorld(), *shape, ToLibrary(pose), direction, length, callback);
    delete shape;
    hits.Finish();
    return hits.hasBlock;
}

bool Scene::sweepActor(const RigidActor& actor, const Vec3& unitDirection, float distance, HitCallback& hits, uint32_t,
                       const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    if (!CheckCast(unitDirection, distance, "Scene::sweepActor"))
        return false;
    float length = std::fmin(distance, 1.0e18f);
    btVector3 direction = ToLibrary(unitDirection);
    btTransform pose = ToLibrary(actor.getGlobalPose());
    KitSweepCallback callback(direction, length, hits, filterData, filter, &actor);
    Shape* shapes[64];
    uint32_t count = actor.getShapes(shapes, 64);
    for (uint32_t i = 0; i < count; ++i)
    {
        btConvexShape* shape = MakeQueryShape(shapes[i]->getGeometry());
        if (shape == nullptr)
            continue;
        SweepOneShape(*getLibraryWorld(), *shape, pose * ToLibrary(shapes[i]->getLocalPose()), direction, length,
                      callback);
        delete shape;
    }
    hits.Finish();
    return hits.hasBlock;
}

bool Scene::overlap(const Geometry& geometry, const Transform& pose, HitCallback& hits,
                    const QueryFilterData& filterData, QueryFilterCallback* filter) const
{
    if (!IsValid(pose) || !IsValid(geometry) || geometry.type == GeometryType::kTriangleMesh ||
        geometry.type == GeometryType::kHeightField)
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::overlap: invalid geometry or pose");
        return false;
    }
    btConvexShape* shape = MakeQueryShape(geometry);
    btCollisionObject query;
    query.setCollisionShape(shape);
    query.setWorldTransform(ToLibrary(pose));
    KitOverlapCallback callback(query, hits, filterData, filter, nullptr);
    ContactTestShapes(*getLibraryWorld(), query, callback);
    delete shape;
    hits.Finish();
    return hits.hasBlock;
}

bool Scene::raycastShape(const Shape& shape, const Vec3& origin, const Vec3& unitDirection, float distance,
                         QueryHit& hit) const
{
    btCollisionObject* object = shape.GetQueryObject();
    if (object == nullptr || !CheckCast(unitDirection, distance, "Scene::raycastShape"))
        return false;
    QueryFilterData filterData;
    QueryHit touch;
    HitCallback hits(&touch, 0);
    btVector3 from = ToLibrary(origin), direction = ToLibrary(unitDirection);
    KitRayCallback callback(from, direction, distance, hits, kHitPosition | kHitNormal, filterData, nullptr);
    callback.m_Cast.m_Candidate.type = QueryHitType::kBlock;
    // Boxes hit from outside (or missed) by the exact slab test, as the scene's ray test answers
    // them: the library's convex cast misses rays that start within the box's margin of a face.
    float enter = 0;
    btVector3 normal(0, 0, 0);
    switch (RayAgainstBox(*object, from, direction, distance, enter, normal))
    {
        case BoxRay::kMiss: return false;
        case BoxRay::kHit:
        {
            btCollisionWorld::LocalRayResult result(object, nullptr, normal, enter / distance);
            callback.addSingleResult(result, false);
            break;
        }
        default:
        {
            btTransform start(btQuaternion::getIdentity(), from);
            btTransform end(btQuaternion::getIdentity(), from + direction * distance);
            btCollisionWorld::rayTestSingle(start, end, object, object->getCollisionShape(),
                                            object->getWorldTransform(), callback);
        }
    }
    if (hits.hasBlock)
        hit = hits.block;
    return hits.hasBlock;
}
} // namespace PhysicsKit
