#include "Runtime/Physics2D/BodyMass.h"
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Physics2D/Physics2DSolverSettings.h"

namespace Physics2D
{
namespace
{
struct ShapeSums
{
    float mass = 0;
    float inertia = 0; // about the body origin
    b2Vec2 center = b2Vec2(0, 0);
};

ShapeSums SumShapes(const b2Body& body, bool withTriggers)
{
    ShapeSums sums;
    for (const b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        if (fixture->GetDensity() == 0 || (fixture->IsSensor() && !withTriggers))
            continue;
        b2MassData part;
        fixture->GetMassData(&part);
        sums.mass += part.mass;
        sums.center += part.mass * part.center;
        sums.inertia += part.I;
    }
    if (sums.mass > 0)
        sums.center *= 1.0f / sums.mass;
    return sums;
}

// b2Body::SetMassData with an inertia about the centre (0: no rotation). Box2D takes the inertia
// about the origin back to the centre with a subtraction and asserts that something is left: far
// from the origin the inertia is lost in rounding, so the value is raised until it survives.
void SetMassData(b2Body& body, float mass, b2Vec2 center, float inertiaAboutCenter)
{
    b2MassData data;
    data.mass = mass;
    data.center = center;
    data.I = 0;
    if (inertiaAboutCenter > 0 && !body.IsFixedRotation())
    {
        data.I = inertiaAboutCenter + mass * b2Dot(center, center);
        while (std::isfinite(data.I) && !(data.I - mass * b2Dot(center, center) > 0))
            data.I = data.I > 0 ? std::nextafter(data.I, INFINITY) * 1.0000005f : inertiaAboutCenter;
        if (!std::isfinite(data.I))
        {
            data.center.SetZero();
            data.I = inertiaAboutCenter;
        }
    }
    body.SetMassData(&data);
}
} // namespace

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
    ShapeSums sums = SumShapes(body, false);
    if (sums.mass <= 0)
        sums.mass = 1;
    b2Vec2 center = sums.center;
    float inertia = 1;
    if (body.IsFixedRotation())
        inertia = 0;
    else if (sums.inertia > 0)
    {
        const float aboutCenter = sums.inertia - sums.mass * b2Dot(center, center);
        inertia = settings.inertiaOverridden ? ClampTuningValue(settings.inertia) : mass / sums.mass * aboutCenter;
        if (settings.centerOverridden && settings.center.IsValid())
            center = settings.center;
    }
    if (!std::isfinite(inertia) || (inertia <= 0 && !body.IsFixedRotation()))
        inertia = 1;
    SetMassData(body, mass, center, inertia);
    return true;
}

void ApplyShapeMass(b2Body& body)
{
    if (body.GetType() != b2_dynamicBody || body.GetWorld()->IsLocked())
        return;
    const ShapeSums sums = SumShapes(body, true);
    // Every dynamic body has a mass, 1 when its shapes give none.
    const float mass = sums.mass > 0 ? sums.mass : 1;
    SetMassData(body, mass, sums.center, sums.inertia - sums.mass * b2Dot(sums.center, sums.center));
}

// Box2D computes no mass for a static body, whose type never changes here: its fixtures need no
// suspension, and a body of thousands of static shapes is not walked on every change. A
// kinematic body may become dynamic under the suspension.
SuspendedDensities::SuspendedDensities(b2Body& body) : m_Body(body), m_Suspended(body.GetType() != b2_staticBody)
{
    if (!m_Suspended)
        return;
    for (b2Fixture* fixture = body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        m_Densities.emplace_back(fixture, fixture->GetDensity());
        fixture->SetDensity(0);
    }
    std::sort(m_Densities.begin(), m_Densities.end());
}

SuspendedDensities::~SuspendedDensities()
{
    if (!m_Suspended)
        return;
    for (b2Fixture* fixture = m_Body.GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
    {
        const auto found = std::lower_bound(m_Densities.begin(), m_Densities.end(), std::make_pair(fixture, -INFINITY));
        if (found != m_Densities.end() && found->first == fixture)
            fixture->SetDensity(found->second);
    }
    ApplyShapeMass(m_Body);
}
} // namespace Physics2D
