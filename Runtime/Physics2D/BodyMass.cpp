#include "Runtime/Physics2D/BodyMass.h"
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics2D/Physics2DSolverSettings.h"

namespace Physics2D
{
bool ApplyBodyMass(b2Body& body, const BodyMassSettings& settings)
{
    if (body.GetWorld()->IsLocked())
    {
        ErrorString("2D physics: a body's mass cannot change while the world steps.");
        return false;
    }
    if (body.GetType() != b2_dynamicBody)
        return true;

    // Mass and inertia share the range of the tuning values.
    const float mass = ClampTuningValue(settings.mass);
    float summedMass = 0, summedInertia = 0;
    b2Vec2 center(0, 0);
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0 || fixture->IsSensor())
            continue;
        b2MassData part;
        fixture->GetMassData(&part);
        summedMass += part.mass;
        center += part.mass * part.center;
        summedInertia += part.I;
    }
    if (summedMass > 0)
        center *= 1.0f / summedMass;
    else
        summedMass = 1;

    // Inertia about the centre; b2Body::SetMassData takes it about the body origin.
    float inertia = 1;
    if (body.IsFixedRotation())
        inertia = 0;
    else if (summedInertia > 0)
    {
        const float aboutCenter = summedInertia - summedMass * b2Dot(center, center);
        inertia = settings.inertiaOverridden ? ClampTuningValue(settings.inertia) : mass / summedMass * aboutCenter;
        if (settings.centerOverridden && settings.center.IsValid())
            center = settings.center;
    }
    if (!std::isfinite(inertia) || (inertia <= 0 && !body.IsFixedRotation()))
        inertia = 1;

    b2MassData data;
    data.mass = mass;
    data.center = center;
    data.I = inertia + mass * b2Dot(center, center);
    body.SetMassData(&data);
    return true;
}
} // namespace Physics2D
