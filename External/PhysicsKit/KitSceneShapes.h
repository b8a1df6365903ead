#pragma once
// The kit's shapes behind the objects of a scene's world (internal to the kit). Every shape of an
// actor in a scene has an object of its own, placed where the shape is (the actor's pose times the
// shape's local pose, after each step and each move) and carrying the shape as its user pointer.
// An actor's body carries the actor's simulation shapes (one compound), whose objects stay out of
// the world; the objects of the other shapes (triggers, shapes for queries only) are in the world
// and never make contacts: their broadphase proxies pair with nothing. Queries and trigger tests
// walk the world's broadphase and test each shape behind a found object through the shape's
// object, so every hit names its shape, a compound's child included.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace PhysicsKit
{
// What a world object's user index says it is (the user pointer is then the actor or the shape).
enum WorldObjectKind : int
{
    kWorldActorBody = 1,
    kWorldShapeObject = 2,
};

// Receives the shapes a world object stands for, each as its shape's object; false stops the walk.
class ShapeVisitor
{
public:
    virtual bool Visit(btCollisionObject& shapeObject) = 0;

protected:
    ~ShapeVisitor() = default;
};

// Hands the visitor every shape the world object stands for (none for objects that are not the
// kit's); false when the visitor stopped.
bool VisitShapes(const btCollisionObject& worldObject, ShapeVisitor& visitor);

// A contact test of a query object against every shape whose bounds meet its own (the shape's
// object second), for the shapes the callback takes.
class ShapeContactCallback : public btCollisionWorld::ContactResultCallback
{
public:
    virtual bool TakesShape(const btCollisionObject& shapeObject) const = 0;
};

void ContactTestShapes(btCollisionWorld& world, btCollisionObject& query, ShapeContactCallback& callback);
} // namespace PhysicsKit
