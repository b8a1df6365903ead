// Rigidbody: the closest point of the body's bounds, the velocity of points moving with the body,
// and the explosion force that pushes at the closest point of the bounds.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

Vector3f Rigidbody::ClosestPointOnBounds(const Vector3f& point, float& sqrDistance) const
{
    sqrDistance = std::numeric_limits<float>::infinity();
    const uint32_t shapeCount = m_Actor != nullptr ? m_Actor->getNbShapes() : 0;
    if (shapeCount == 0)
    {
        // Without shapes the body is its centre of mass.
        const Vector3f centre = GetWorldCenterOfMass();
        sqrDistance = SqrMagnitude(point - centre);
        return centre;
    }
    std::vector<PhysicsKit::Shape*> shapes(shapeCount);
    m_Actor->getShapes(shapes.data(), shapeCount);
    Vector3f closest = point;
    for (PhysicsKit::Shape* shape : shapes)
    {
        PhysicsKit::Vec3 minimum, maximum;
        m_Actor->getWorldBounds(*shape, minimum, maximum, 1.0f);
        const AABB bounds((FromKit(minimum) + FromKit(maximum)) * 0.5f, (FromKit(maximum) - FromKit(minimum)) * 0.5f);
        Vector3f candidate;
        float candidateSqrDistance;
        CalculateClosestPoint(point, bounds, candidate, candidateSqrDistance);
        if (candidateSqrDistance < sqrDistance)
        {
            closest = candidate;
            sqrDistance = candidateSqrDistance;
        }
    }
    return closest;
}

Vector3f Rigidbody::GetPointVelocity(const Vector3f& worldPoint) const
{
    if (m_Actor == nullptr)
        return Vector3f(0, 0, 0);
    return FromKit(m_Actor->getLinearVelocity()) +
           Cross(FromKit(m_Actor->getAngularVelocity()), worldPoint - GetWorldCenterOfMass());
}

Vector3f Rigidbody::GetRelativePointVelocity(const Vector3f& offset) const
{
    // The offset is added to the body's position as it is, without the body's rotation.
    if (m_Actor == nullptr)
        return Vector3f(0, 0, 0);
    return GetPointVelocity(FromKit(m_Actor->getGlobalPose().p) + offset);
}

void Rigidbody::AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode)
{
    if (m_Actor == nullptr || !m_InScene)
        return;
    // Lowering the centre by the upwards modifier tilts the push upwards.
    const Vector3f centre = position - Vector3f(0, upwardsModifier, 0);
    float sqrDistance = 0;
    Vector3f at = ClosestPointOnBounds(position, sqrDistance);
    if (upwardsModifier != 0)
    {
        float ignored = 0;
        at = ClosestPointOnBounds(centre, ignored);
    }
    float falloff = 1;
    if (radius > 0.00001f)
        falloff = 1 - std::clamp(std::sqrt(sqrDistance) / radius, 0.0f, 1.0f);
    Vector3f direction = at - centre;
    const float length = Magnitude(direction);
    if (length > 0.00001f)
        direction = direction / length;
    else
    {
        // The centre is inside the bounds: push away from it towards the centre of mass.
        direction = GetWorldCenterOfMass() - centre;
        if (Magnitude(direction) <= 0.00001f)
            direction = Vector3f(0, 1, 0);
    }
    AddForceAtPosition(direction * (falloff * force), at, mode);
}
