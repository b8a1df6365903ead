/*
 * Copies tuning values into Box2D shapes and fixture definitions, and turns the limit on movement
 * per step into a speed.
 */
#include "Runtime/Physics2D/Box2DTuning.h"
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

namespace Physics2D
{
// Halving the step doubles the speed; a zero or negative step gives 0.
float MaxSpeedAtStep(float stepSeconds) { return stepSeconds > 0 ? kMaxTranslationPerStep / stepSeconds : 0; }

void ApplyTuning(const Box2DTuning& tuning, b2PolygonShape& shape) { shape.m_radius = tuning.polygonRadius; }

void ApplyTuning(const Box2DTuning& tuning, b2EdgeShape& shape) { shape.m_radius = tuning.polygonRadius; }

void ApplyTuning(const Box2DTuning& tuning, b2FixtureDef& definition)
{
    definition.restitutionThreshold = tuning.velocityThreshold;
}
} // namespace Physics2D
