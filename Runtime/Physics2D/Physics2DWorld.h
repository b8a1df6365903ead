#pragma once
// The Box2D world of the 2D physics, with its static ground body at the origin, guarded so that
// no call of ours trips an assertion of Debian's Box2D build (which aborts).
//
// Invariants:
// - While Box2D is inside a step (the world is locked, e.g. in a contact callback), creating a
//   body or fixture is refused with a message and returns null; destroying one is deferred and
//   done right after the step, once, whatever the number of requests. The same for joints: a
//   joint is not made while the world is locked (null, with a message), and one destroyed then
//   loses its user data at once and goes right after the step, before any body.
// - A body is never created at a non-finite position or angle; a step is never taken with a
//   non-finite or non-positive time or fewer than one iteration.
// - The ground body lives as long as the world and is never destroyed through this class.
// - Shapes come and go in time linear in their number: a batch of fixtures is made or destroyed
//   with one mass computation of its body, and deferred requests are gathered without searching.
#include <cstddef>
#include <memory>
#include <vector>

class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
class b2Shape;
struct b2JointDef;
struct b2BodyDef;
struct b2FixtureDef;
struct b2Vec2;
class b2ContactListener;
class b2ContactFilter;

namespace Physics2D
{
class Physics2DWorld
{
public:
    explicit Physics2DWorld(const b2Vec2& gravity);
    ~Physics2DWorld();
    Physics2DWorld(const Physics2DWorld&) = delete;
    Physics2DWorld& operator=(const Physics2DWorld&) = delete;

    b2World& GetWorld() { return *m_World; }
    b2Body& GetGroundBody() { return *m_GroundBody; }
    bool IsLocked() const;

    // A non-zero gravity wakes the sleeping dynamic bodies whose gravity scale is not 0.
    void SetGravity(const b2Vec2& gravity);
    void SetContactListener(b2ContactListener* listener);
    void SetContactFilter(b2ContactFilter* filter);

    b2Body* CreateBody(const b2BodyDef& definition);
    // A static body at the origin holding the shapes of one collider without a rigid body: each
    // such collider has its own, so adding or removing one never walks the others' shapes. Null
    // (with a message) while locked.
    b2Body* CreateShapeBody();
    // A body made by CreateShapeBody (static, owned by no rigid body, not the ground body).
    bool IsShapeBody(const b2Body* body) const;
    b2Fixture* CreateFixture(b2Body& body, const b2FixtureDef& definition);
    // One fixture a shape, all with the definition's other values; the body's mass is computed
    // once. Refused shapes make no fixture.
    std::vector<b2Fixture*> CreateFixtures(b2Body& body, const b2FixtureDef& definition, const b2Shape* const* shapes,
                                           size_t count);
    void DestroyBody(b2Body* body);
    void DestroyFixture(b2Fixture* fixture);
    // The fixtures of one body, with one mass computation of it.
    void DestroyFixtures(const std::vector<b2Fixture*>& fixtures);
    // Null (with a message) while locked, or for a joint of a body with itself.
    b2Joint* CreateJoint(const b2JointDef& definition);
    void DestroyJoint(b2Joint* joint);

    // One step; returns false (with a message) when the arguments are refused.
    bool Step(float seconds, int velocityIterations, int positionIterations);

private:
    void FinishDeferredDestruction();
    // Box2D's own mass computation on the way is suspended (BodyMass.h); the fixtures share
    // one body.
    void DestroyFixturesNow(const b2Fixture* const* fixtures, size_t count);

    std::unique_ptr<b2World> m_World;
    b2Body* m_GroundBody = nullptr;
    std::vector<b2Body*> m_BodiesToDestroy;
    std::vector<b2Fixture*> m_FixturesToDestroy;
    std::vector<b2Joint*> m_JointsToDestroy;
};
} // namespace Physics2D
