#pragma once
// Scene queries: rays, sweeps of a geometry and overlaps against the shapes of a scene that carry
// the scene-query flag (triggers included), filtered by the host's query filter.
#include <cstdint>
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class RigidActor;
class Shape;

enum QueryFlag : uint32_t
{
    kQueryStatic = 1,     // shapes of static actors
    kQueryDynamic = 2,    // shapes of dynamic actors
    kQueryPrefilter = 4,  // ask the filter before testing a shape
    kQueryPostfilter = 8, // ask the filter about each hit
    kQueryAnyHit = 16,    // stop at the first blocking hit
};

enum HitFlag : uint32_t
{
    kHitPosition = 1,
    kHitNormal = 2,
    kHitDistance = 4,
    kHitUV = 8,
    kHitMeshBothSides = 0x80,
};

enum class QueryHitType : int32_t
{
    kNone = 0,
    kTouch = 1,
    kBlock = 2,
};

struct QueryHit
{
    RigidActor* actor = nullptr;
    Shape* shape = nullptr;
    Vec3 position;
    Vec3 normal;
    float distance = 0;
    // The hit triangle of a triangle mesh (its index among the mesh's cooked triangles), else -1.
    int32_t faceIndex = -1;
    float u = 0, v = 0;
};

struct QueryFilterData
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() = default;
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape& shape, const RigidActor& actor) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) = 0;
};

// Where a query puts its hits: the closest block, and touches in batches of up to maxTouches
// handed to processTouches (which answers whether to go on).
class HitCallback
{
public:
    HitCallback(QueryHit* touchBuffer, uint32_t maxTouches) : touches(touchBuffer), maxNbTouches(maxTouches) {}
    virtual ~HitCallback() = default;
    virtual bool processTouches(const QueryHit* hits, uint32_t count)
    {
        (void)hits;
        (void)count;
        return false;
    }
    // Internal to the kit: takes a touch, handing a full buffer over; false to stop.
    bool AddTouch(const QueryHit& hit);
    // Internal to the kit: hands the remaining touches over.
    void Finish();

    bool hasBlock = false;
    QueryHit block;
    QueryHit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
    bool stopped = false;
};
} // namespace PhysicsKit
