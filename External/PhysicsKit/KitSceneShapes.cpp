/*
 * Turns objects found by the broadphase into single shapes and contact-tests them.
 * ContactTestShapes walks the broadphase with the query's bounds; each object found, other than
 * the query itself, goes through VisitShapes, which hands its shapes back to the walk one by one.
 * Those the callback takes go on to the library's pair test.
 */
#include "External/PhysicsKit/KitSceneShapes.h"
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
bool VisitShapes(const btCollisionObject& worldObject, ShapeVisitor& visitor)
{
    if (worldObject.getUserIndex() == kWorldShapeObject)
        return visitor.Visit(const_cast<btCollisionObject&>(worldObject));
    if (worldObject.getUserIndex() != kWorldActorBody)
        return true;
    const auto& actor = *static_cast<const RigidActor*>(worldObject.getUserPointer());
    Shape* shapes[16];
    // Shapes are fetched in batches of 16 on the stack: 20 shapes take two rounds, 16 and then 4.
    for (uint32_t start = 0; start < actor.getNbShapes(); start += 16)
    {
        uint32_t count = actor.getShapes(shapes, 16, start);
        for (uint32_t i = 0; i < count; ++i)
        {
            btCollisionObject* object = shapes[i]->GetQueryObject();
            // Shapes without the simulation flag are skipped here: they have objects of their own
            // in the world and would otherwise be visited twice.
            if ((shapes[i]->getFlags() & kShapeSimulation) != 0 && object != nullptr && !visitor.Visit(*object))
                return false;
        }
    }
    return true;
}

namespace
{
// The broadphase side of a contact test: each shape of each object whose bounds meet the query's.
struct ContactWalk : btBroadphaseAabbCallback, ShapeVisitor
{
    ContactWalk(btCollisionWorld& world, btCollisionObject& query, ShapeContactCallback& callback)
        : m_World(world), m_Query(query), m_Callback(callback)
    {
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object != &m_Query)
            VisitShapes(*object, *this);
        return true;
    }
    bool Visit(btCollisionObject& shapeObject) override
    {
        // A body is found by its bounds as a whole, so shapes of it far from the query arrive here
        // too; the pair test finds no contact for them.
        if (m_Callback.TakesShape(shapeObject))
            m_World.contactPairTest(&m_Query, &shapeObject, m_Callback);
        return true;
    }
    btCollisionWorld& m_World;
    btCollisionObject& m_Query;
    ShapeContactCallback& m_Callback;
};
} // namespace

void ContactTestShapes(btCollisionWorld& world, btCollisionObject& query, ShapeContactCallback& callback)
{
    btVector3 low, high;
    query.getCollisionShape()->getAabb(query.getWorldTransform(), low, high);
    ContactWalk walk(world, query, callback);
    world.getBroadphase()->aabbTest(low, high, walk);
}
} // namespace PhysicsKit
