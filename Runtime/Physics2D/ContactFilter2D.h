#pragma once
// The world's contact filter: whether Box2D may make a contact between two fixtures at all.
// Never two fixtures of which neither is dynamic nor a trigger; never a disabled collider; then
// the layer collision matrix of the settings (not consulted when either collider is used by an
// effector: effectors decide for those, EffectorContacts.h); and never
// a pair told to ignore each other (IgnoredPairs2D.h). Fixtures made outside the
// colliders keep Box2D's own rule. Called by Box2D inside the step and when a fixture is
// refiltered; it reads, never changes, anything.
#include <box2d/b2_world_callbacks.h>

namespace Physics2D
{
class ContactFilter2D final : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
} // namespace Physics2D
