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
// changed while the world steps.
#include <box2d/b2_math.h>

class b2Body;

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
} // namespace Physics2D
