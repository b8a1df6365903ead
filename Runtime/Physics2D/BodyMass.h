#pragma once
// The mass rule of 2D rigid bodies, put into Box2D in place of its own mass computation.
//
// Dynamic bodies: the area, centre and inertia of every fixture with non-zero density that is not
// a trigger (sensor) are summed; the body then gets the mass the component asks for, its inertia
// scaled by (mass / summed mass) about the summed centre (or the overriding inertia and centre),
// inertia 1 when the shapes give none, and no rotation when the body has fixed rotation. Static
// and kinematic bodies keep Box2D's zero mass.
// Box2D recomputes a body's mass whenever a fixture is created or destroyed or the body type or
// fixed rotation changes; the owner applies this rule again after each of those.
// Invariants: the mass and inertia passed on are finite and within [0.0001, 1000000]; nothing is
// changed while the world steps; Box2D never computes a mass of its own (its arithmetic asserts,
// and so aborts, when a shape far from the body's origin cancels the inertia out).
#include <box2d/b2_math.h>
#include <utility>
#include <vector>

class b2Body;
class b2Fixture;

namespace Physics2D
{
struct BodyMassSettings
{
    float mass = 1.0f;
    bool inertiaOverridden = false;
    float inertia = 1.0f;
    bool centerOverridden = false;
    b2Vec2 center = b2Vec2(0, 0);
};

// Applies the rule; returns false (with a message) when the world is stepping.
bool ApplyBodyMass(b2Body& body, const BodyMassSettings& settings);

// Box2D's own mass of a dynamic body (its shapes' densities times areas, mass 1 when they give
// none), set without Box2D's asserting arithmetic. What bodies made straight in the world get.
void ApplyShapeMass(b2Body& body);

// While it lives the fixtures of a body that is not static have density 0, so Box2D's own mass computation (run when a
// fixture is created or destroyed, or the body's type or fixed rotation changes) finds no mass;
// when it ends the densities come back for the fixtures still there and the shapes' mass is set
// (ApplyShapeMass). Costs a sort of the body's fixtures; a static body costs nothing. A body's
// owner applies the mass rule afterwards.
class SuspendedDensities
{
public:
    explicit SuspendedDensities(b2Body& body);
    ~SuspendedDensities();
    SuspendedDensities(const SuspendedDensities&) = delete;
    SuspendedDensities& operator=(const SuspendedDensities&) = delete;

private:
    b2Body& m_Body;
    bool m_Suspended;                                      // a static body's densities are left alone
    std::vector<std::pair<b2Fixture*, float>> m_Densities; // sorted by fixture
};
} // namespace Physics2D
