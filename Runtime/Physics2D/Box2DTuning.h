#pragma once
// The solver tuning values of the 2D physics settings, and how each reaches Box2D 2.4.1.
//
// Stored data sets eleven tuning values at run time; Box2D 2.4.1 makes them compile-time
// constants. Two can be emulated per object: the skin radius of polygon and edge shapes (set on
// each shape as it is built) and the restitution velocity threshold (set on each fixture). The
// others keep Box2D's built-in values whatever the settings say; their effect is fixed:
// - maximum translation per step: kMaxTranslationPerStep units, so a body moves at most
//   kMaxTranslationPerStep / dt units a second (100 at 50 steps a second);
// - maximum rotation per step: kMaxRotationPerStep radians (a quarter turn);
// - Baumgarte factors, maximum linear and angular correction, time to sleep and the sleep
//   tolerances: Box2D's defaults (0.2, 0.75, 0.2, 8 degrees, 0.5 s, 0.01, 2 degrees).
// Invariant: every value held here is finite and inside the range the settings clamp to.
#include <box2d/b2_common.h>

struct b2FixtureDef;
class b2PolygonShape;
class b2EdgeShape;

namespace Physics2D
{
inline constexpr float kMaxTranslationPerStep = b2_maxTranslation;
inline constexpr float kMaxRotationPerStep = b2_maxRotation;

struct Box2DTuning
{
    // Skin radius of polygon and edge shapes ("minimum penetration for penalty").
    float polygonRadius = b2_polygonRadius;
    // Relative normal speed below which a contact does not bounce.
    float velocityThreshold = 1.0f;
};

// The fastest speed (units a second) a body reaches when the world steps by stepSeconds.
float MaxSpeedAtStep(float stepSeconds);

// Puts the emulated values on a shape or fixture definition before it is created.
void ApplyTuning(const Box2DTuning& tuning, b2PolygonShape& shape);
void ApplyTuning(const Box2DTuning& tuning, b2EdgeShape& shape);
void ApplyTuning(const Box2DTuning& tuning, b2FixtureDef& definition);
} // namespace Physics2D
