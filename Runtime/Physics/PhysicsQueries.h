#pragma once
// The query filter of every scene query: the layer mask, the physics manager's switch for
// triggers, the ignored collider pairs and an actor to leave out. The queries themselves are the
// physics manager's (PhysicsManager.h, PhysicsQueries.cpp).
#include <cstdint>
#include "External/PhysicsKit/KitQuery.h"

class PhysicsQueryFilter : public PhysicsKit::QueryFilterCallback
{
public:
    PhysicsQueryFilter(uint32_t layerMask, bool block, const PhysicsKit::RigidActor* leaveOut = nullptr);
    PhysicsKit::QueryHitType preFilter(const PhysicsKit::FilterData& filterData, const PhysicsKit::Shape& shape,
                                       const PhysicsKit::RigidActor& actor) override;
    // A hit at no distance (a shape overlapping the start) is dropped.
    PhysicsKit::QueryHitType postFilter(const PhysicsKit::FilterData& filterData,
                                        const PhysicsKit::QueryHit& hit) override;

    // When set, trigger shapes are left out whatever the physics manager says.
    bool skipTriggers = false;

private:
    PhysicsKit::QueryHitType m_HitType;
    const PhysicsKit::RigidActor* m_LeaveOut;
    uint32_t m_LayerMask;
    bool m_HitTriggers;
};

// The kit capsule (along its local X) between two points: centre, rotation and half height.
struct QueryCapsule
{
    PhysicsKit::Transform pose;
    float halfHeight;
};
QueryCapsule MakeQueryCapsule(const PhysicsKit::Vec3& p1, const PhysicsKit::Vec3& p2);
