/*
 * Wraps a b2World so that creating, destroying and stepping respect its lock. A creating call
 * checks the lock and its input first and answers a refusal with null or an empty list; a
 * destroying call acts at once or, during a step, puts its object on a waiting list. Step runs the
 * solver and then works those lists off, joints before fixtures before bodies, because a destroyed
 * body takes its joints and fixtures along and would leave stale pointers in the lists. Fixtures
 * pass through in batches, so that a body's mass is computed once per batch.
 */
#include "Runtime/Physics2D/Physics2DWorld.h"
#include <algorithm>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics2D/BodyMass.h"

namespace Physics2D
{
namespace
{
bool IsFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
} // namespace

// A gravity that is not finite is replaced by (0, -9.81) without a message, as there is no earlier
// value to keep.
Physics2DWorld::Physics2DWorld(const b2Vec2& gravity)
    : m_World(std::make_unique<b2World>(IsFinite(gravity) ? gravity : b2Vec2(0, -9.81f)))
{
    b2BodyDef ground;
    ground.type = b2_staticBody;
    m_GroundBody = m_World->CreateBody(&ground);
}

// Defined here because the header only declares b2World, and unique_ptr needs the complete type to
// delete it.
Physics2DWorld::~Physics2DWorld() = default;

bool Physics2DWorld::IsLocked() const { return m_World->IsLocked(); }

void Physics2DWorld::SetGravity(const b2Vec2& gravity)
{
    if (!IsFinite(gravity))
    {
        ErrorString("2D physics: gravity must be finite; the old gravity is kept.");
        return;
    }
    m_World->SetGravity(gravity);
    // Zero gravity pulls on nothing, so sleeping bodies may stay asleep.
    if (gravity.x == 0 && gravity.y == 0)
        return;
    // Sleeping bodies that the new gravity pulls must notice it.
    for (b2Body* body = m_World->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0 && !body->IsAwake())
            body->SetAwake(true);
    }
}

void Physics2DWorld::SetContactListener(b2ContactListener* listener) { m_World->SetContactListener(listener); }

void Physics2DWorld::SetContactFilter(b2ContactFilter* filter) { m_World->SetContactFilter(filter); }

b2Body* Physics2DWorld::CreateBody(const b2BodyDef& definition)
{
    if (IsLocked())
    {
        ErrorString(
            "2D physics: a body cannot be created while the world steps (in a contact callback); nothing was created.");
        return nullptr;
    }
    if (!IsFinite(definition.position) || !std::isfinite(definition.angle) || !IsFinite(definition.linearVelocity) ||
        !std::isfinite(definition.angularVelocity))
    {
        ErrorString("2D physics: a body's position, angle and velocities must be finite; nothing was created.");
        return nullptr;
    }
    return m_World->CreateBody(&definition);
}

// Leaves the definition's user data at 0, which is what IsShapeBody goes by: a body given user
// data later no longer counts as a shape body.
b2Body* Physics2DWorld::CreateShapeBody()
{
    b2BodyDef definition;
    definition.type = b2_staticBody;
    return CreateBody(definition);
}

bool Physics2DWorld::IsShapeBody(const b2Body* body) const
{
    // Box2D gives user data through non-const accessors only.
    return body != nullptr && body != m_GroundBody && body->GetType() == b2_staticBody &&
           const_cast<b2Body*>(body)->GetUserData().pointer == 0;
}

b2Fixture* Physics2DWorld::CreateFixture(b2Body& body, const b2FixtureDef& definition)
{
    const b2Shape* shapes[] = {definition.shape};
    const std::vector<b2Fixture*> made = CreateFixtures(body, definition, shapes, 1);
    return made.empty() ? nullptr : made.front();
}

// A null shape is reported and skipped while the others are still made, so the result can be
// shorter than count and its indices need not match those of shapes.
std::vector<b2Fixture*> Physics2DWorld::CreateFixtures(b2Body& body, const b2FixtureDef& definition,
                                                       const b2Shape* const* shapes, size_t count)
{
    std::vector<b2Fixture*> made;
    if (IsLocked())
    {
        ErrorString("2D physics: a collider shape cannot be created while the world steps (in a contact callback); "
                    "nothing was created.");
        return made;
    }
    if (!std::isfinite(definition.density) || definition.density < 0)
    {
        ErrorString(
            "2D physics: a collider shape needs a shape and a finite density of at least 0; nothing was created.");
        return made;
    }
    // Made without density, so Box2D computes no mass of its own (BodyMass.h); the densities are
    // set afterwards and the shapes' mass applied safely, once.
    b2FixtureDef withoutDensity = definition;
    // With a density above 0, each CreateFixture call would walk all the body's fixtures to
    // recompute its mass: adding 1000 shapes to an empty body would cost 1 + 2 + ... + 1000 =
    // 500500 visits.
    withoutDensity.density = 0;
    made.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (shapes[i] == nullptr)
        {
            ErrorString(
                "2D physics: a collider shape needs a shape and a finite density of at least 0; nothing was created.");
            continue;
        }
        withoutDensity.shape = shapes[i];
        made.push_back(body.CreateFixture(&withoutDensity));
    }
    // SetDensity stores the value without touching the body's mass, so the loop must finish before
    // ApplyShapeMass runs.
    for (b2Fixture* fixture : made)
        fixture->SetDensity(definition.density);
    if (!made.empty())
        ApplyShapeMass(body);
    return made;
}

// During a step the body is merely noted: it stays in the world, and its pointer stays valid,
// until Step has finished the solver's work.
void Physics2DWorld::DestroyBody(b2Body* body)
{
    if (body == nullptr || body == m_GroundBody)
        return;
    if (!IsLocked())
    {
        m_World->DestroyBody(body);
        return;
    }
    // Requested twice, it goes once: the list is made unique when the step ends.
    m_BodiesToDestroy.push_back(body);
}

void Physics2DWorld::DestroyFixture(b2Fixture* fixture)
{
    if (fixture == nullptr)
        return;
    const std::vector<b2Fixture*> fixtures = {fixture};
    DestroyFixtures(fixtures);
}

void Physics2DWorld::DestroyFixtures(const std::vector<b2Fixture*>& fixtures)
{
    std::vector<const b2Fixture*> present;
    present.reserve(fixtures.size());
    for (const b2Fixture* fixture : fixtures)
        if (fixture != nullptr)
            present.push_back(fixture);
    if (present.empty())
        return;
    if (IsLocked())
    {
        for (const b2Fixture* fixture : present)
            m_FixturesToDestroy.push_back(const_cast<b2Fixture*>(fixture));
        return;
    }
    // Consecutive fixtures of one body go together.
    size_t first = 0;
    // Runs one index past the end to close the last group. For bodies A, A, B it destroys two
    // fixtures at i = 2 and one at i = 3, where the size test comes first and keeps present[3]
    // from being read. Outside a step the caller must list each fixture once, since a destroyed
    // one cannot be asked for its body.
    for (size_t i = 1; i <= present.size(); ++i)
        if (i == present.size() || present[i]->GetBody() != present[first]->GetBody())
        {
            DestroyFixturesNow(present.data() + first, i - first);
            first = i;
        }
}

b2Joint* Physics2DWorld::CreateJoint(const b2JointDef& definition)
{
    if (IsLocked())
    {
        ErrorString("2D physics: a joint cannot be created while the world steps (in a contact callback); nothing was "
                    "created.");
        return nullptr;
    }
    if (definition.bodyA == nullptr || definition.bodyB == nullptr || definition.bodyA == definition.bodyB)
    {
        ErrorString("2D physics: a joint needs two different bodies; nothing was created.");
        return nullptr;
    }
    return m_World->CreateJoint(&definition);
}

void Physics2DWorld::DestroyJoint(b2Joint* joint)
{
    if (joint == nullptr)
        return;
    if (!IsLocked())
    {
        m_World->DestroyJoint(joint);
        return;
    }
    // The component that asked is done with it: nothing may find it through the joint any more.
    joint->GetUserData().pointer = 0;
    // Duplicates are stopped here, because FinishDeferredDestruction destroys each listed joint
    // without looking for repeats.
    if (std::find(m_JointsToDestroy.begin(), m_JointsToDestroy.end(), joint) == m_JointsToDestroy.end())
        m_JointsToDestroy.push_back(joint);
}

bool Physics2DWorld::Step(float seconds, int velocityIterations, int positionIterations)
{
    if (IsLocked())
    {
        ErrorString("2D physics: the world cannot step from inside its own step.");
        return false;
    }
    if (!std::isfinite(seconds) || seconds <= 0)
    {
        ErrorString("2D physics: the step time must be finite and greater than 0; the world did not step.");
        return false;
    }
    m_World->Step(seconds, std::max(velocityIterations, 1), std::max(positionIterations, 1));
    // Must follow the solver's return, when the world is unlocked again; under the lock,
    // DestroyFixtures would just put the fixtures back on the waiting list.
    FinishDeferredDestruction();
    return true;
}

// Needs at least one fixture, as the body is read from the first. The guard object has to live
// through the whole loop, because DestroyFixture makes Box2D recompute the mass each time.
void Physics2DWorld::DestroyFixturesNow(const b2Fixture* const* fixtures, size_t count)
{
    b2Body& body = *const_cast<b2Fixture*>(fixtures[0])->GetBody();
    const SuspendedDensities withoutMass(body);
    // Box2D finds a fixture by walking its body's list from the newest: the newest go first.
    for (size_t i = count; i-- > 0;)
        body.DestroyFixture(const_cast<b2Fixture*>(fixtures[i]));
}

void Physics2DWorld::FinishDeferredDestruction()
{
    // Joints first: a body going below takes its joints along.
    for (b2Joint* joint : m_JointsToDestroy)
        m_World->DestroyJoint(joint);
    m_JointsToDestroy.clear();
    // Fixtures next, each once, but not those whose body goes anyway (the body takes them along).
    std::sort(m_BodiesToDestroy.begin(), m_BodiesToDestroy.end());
    // The list also has to stay sorted for the binary search below, which finds the fixtures of
    // bodies that are going.
    m_BodiesToDestroy.erase(std::unique(m_BodiesToDestroy.begin(), m_BodiesToDestroy.end()), m_BodiesToDestroy.end());
    std::vector<b2Fixture*> fixtures;
    fixtures.swap(m_FixturesToDestroy);
    // Grouped by body (the order within a body kept), so that each body's mass is computed once.
    std::stable_sort(fixtures.begin(), fixtures.end(),
                     [](const b2Fixture* a, const b2Fixture* b) { return a->GetBody() < b->GetBody(); });
    std::vector<b2Fixture*> kept;
    kept.reserve(fixtures.size());
    // A copy sorted by address gives each fixture one slot in taken, while the original keeps its
    // grouping by body. For requests P, Q, P with P at the lower address, seen is P, P, Q: both
    // P's find slot 0, so the second is skipped.
    std::vector<b2Fixture*> seen = fixtures;
    std::sort(seen.begin(), seen.end());
    std::vector<bool> taken(seen.size(), false);
    for (b2Fixture* fixture : fixtures)
    {
        const size_t at = size_t(std::lower_bound(seen.begin(), seen.end(), fixture) - seen.begin());
        if (taken[at] || std::binary_search(m_BodiesToDestroy.begin(), m_BodiesToDestroy.end(), fixture->GetBody()))
            continue;
        taken[at] = true;
        kept.push_back(fixture);
    }
    DestroyFixtures(kept);
    // Bodies go last because the sorting and filtering above still ask the fixtures for them.
    for (b2Body* body : m_BodiesToDestroy)
        m_World->DestroyBody(body);
    m_BodiesToDestroy.clear();
}
} // namespace Physics2D
