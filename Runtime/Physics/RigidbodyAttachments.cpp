// The colliders and wheels on a rigid body's actor: taking their shapes off before the actor
// goes and putting them on again, re-creating them when the body's detection settings change, and
// the vehicle the wheels share. The body's own life cycle (Rigidbody.cpp) reaches its colliders
// only through these.
#include <vector>
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelCollider.h"

std::vector<Collider*> Rigidbody::CollidersOnActor() const
{
    std::vector<Collider*> colliders;
    if (m_Actor == nullptr)
        return colliders;
    std::vector<PhysicsKit::Shape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
    for (PhysicsKit::Shape* shape : shapes)
        if (auto* collider = static_cast<Collider*>(shape->userData))
            colliders.push_back(collider);
    return colliders;
}

std::vector<Collider*> Rigidbody::DetachColliders()
{
    // The wheels give up their slots first (the last one frees the vehicle).
    const std::vector<WheelCollider*> wheels = VehicleWheels();
    for (WheelCollider* wheel : wheels)
        wheel->CleanupShape();
    std::vector<Collider*> detached = CollidersOnActor();
    for (Collider* collider : detached)
        collider->CleanupShape();
    detached.insert(detached.end(), wheels.begin(), wheels.end());
    return detached;
}

void Rigidbody::ReattachColliders(const std::vector<Collider*>& detached)
{
    for (Collider* collider : detached)
        collider->RecreateExcluding(this);
}

void Rigidbody::RecreateColliders()
{
    for (Collider* collider : CollidersOnActor())
        collider->ReCreate();
}

void Rigidbody::SetVehicle(PhysicsKit::VehicleNoDrive* vehicle, PhysicsKit::WheelQueryResult* results,
                           uint32_t resultCount)
{
    if (results != m_WheelQueryResults)
        delete[] m_WheelQueryResults;
    m_Vehicle = vehicle;
    m_WheelQueryResults = results;
    m_WheelQueryResultCount = resultCount;
}

void Rigidbody::ForgetVehicle()
{
    std::vector<WheelCollider*> wheels = VehicleWheels();
    m_Vehicle = nullptr;
    m_VehicleIndex = -1;
    for (WheelCollider* wheel : wheels)
        wheel->CleanupShape();
}

void Rigidbody::ReleaseVehicle()
{
    // Wheels still attached forget this body (the last one frees the vehicle).
    for (WheelCollider* wheel : VehicleWheels())
        wheel->CleanupShape();
    if (m_Vehicle != nullptr)
    {
        RemoveVehicle(m_VehicleIndex);
        m_Vehicle->free();
    }
    delete[] m_WheelQueryResults;
    m_WheelQueryResults = nullptr;
}

std::vector<WheelCollider*> Rigidbody::VehicleWheels() const
{
    std::vector<WheelCollider*> wheels;
    if (m_Vehicle == nullptr)
        return wheels;
    for (uint32_t slot = 0; slot < m_Vehicle->getNbWheels(); ++slot)
        if (auto* wheel = static_cast<WheelCollider*>(m_Vehicle->dynData().getUserData(slot)))
            wheels.push_back(wheel);
    return wheels;
}

void Rigidbody::UpdateWheels()
{
    if (m_Vehicle != nullptr && m_Actor != nullptr)
        WheelCollider::UpdateSprungMasses(*this, *m_Vehicle, m_Actor->getMass());
}
