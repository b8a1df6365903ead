#pragma once
// The kit's shapes behind the objects of a scene's world (internal to the kit). An actor's body
// carries the actor's simulation shapes (one compound); every other shape of an actor in a scene
// (triggers, shapes for queries only) has an object of its own in the same world, which never
// makes contacts: its broadphase proxy pairs with nothing. Queries and trigger tests walk the
// world's broadphase and test each shape on its own, through an object placed where the shape is
// (the actor's pose times the shape's local pose) that carries the shape as its user pointer, so
// every hit names its shape, a compound's child included.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

namespace PhysicsKit
{
// What a world object's user index says it is (the user pointer is then the actor or the shape).
enum WorldObjectKind : int
{
    kWorldActorBody = 1,
    kWorldShapeObject = 2,
};

// Receives the shapes a world object stands for, each as an object placed where the shape is;
// false stops the walk.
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
