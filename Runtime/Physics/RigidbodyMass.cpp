// Rigidbody mass properties and constraints.
#include <algorithm>
#include <cmath>
#include <vector>
#include "External/PhysicsKit/KitMassProperties.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

// Keeps the actor's mass, centre of mass, inertia and axis locks in line with the body's settings.
// While m_ImplicitMassProperties holds, UpdateMassProperties derives centre and inertia from the
// shapes; setting them by hand on an actor clears the flag, and later updates leave them alone.
// For a non-kinematic body with implicit properties a constraint change reruns that update, which
// then applies the locks. Getters read the actor and fall back to the stored mass or fixed
// defaults. The clamp turns 0 or a negative mass into 1e-7 and infinity into 1e9.
float ClampRigidbodyMass(float mass)
{
    if (mass < 1e-7f)
        return 1e-7f;
    if (mass > 1e9f)
        return 1e9f;
    return mass;
}

void Rigidbody::SetMass(float mass)
{
    // A NaN would reach the kit, which refuses it; stored it becomes 1e-7 on the next check.
    m_Mass = ClampRigidbodyMass(mass);
    if (m_Actor == nullptr)
        return;
    if (m_ImplicitMassProperties)
        UpdateMassProperties();
    else
        m_Actor->setMass(m_Mass);
    // A kinematic body, or one with explicit properties, arrives here with only its mass set, so
    // its wheels still have to follow.
    UpdateWheels();
}

float Rigidbody::GetMass() const { return m_Actor != nullptr ? m_Actor->getMass() : m_Mass; }

void Rigidbody::SetCenterOfMass(const Vector3f& centre)
{
    if (m_Actor == nullptr || !CheckFinite(centre, "centerOfMass"))
        return;
    PhysicsKit::Transform pose = m_Actor->getCMassLocalPose();
    pose.p = ToKit(centre);
    m_Actor->setCMassLocalPose(pose);
    // From now on UpdateMassProperties returns before it derives anything from the shapes, so a
    // later SetMass keeps this centre.
    m_ImplicitMassProperties = false;
    UpdateWheels();
}

Vector3f Rigidbody::GetCenterOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f(0, 0, 0);
}

void Rigidbody::SetInertiaTensorRotation(const Quaternionf& rotation)
{
    m_ImplicitMassProperties = false;
    if (m_Actor == nullptr)
        return;
    PhysicsKit::Transform pose = m_Actor->getCMassLocalPose();
    pose.q = ToKit(rotation);
    m_Actor->setCMassLocalPose(pose);
}

Quaternionf Rigidbody::GetInertiaTensorRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().q) : Quaternionf(0, 0, 0, 1);
}

void Rigidbody::SetInertiaTensor(const Vector3f& tensor)
{
    m_ImplicitMassProperties = false;
    // NaN components fail the test too.
    if (!(tensor.x > 1.1920929e-7f && tensor.y > 1.1920929e-7f && tensor.z > 1.1920929e-7f))
    {
        ErrorStringObject("Inertia tensor must be larger then zero in all coordinates.", GetInstanceID());
        return;
    }
    if (m_Actor != nullptr)
        m_Actor->setMassSpaceInertiaTensor(ToKit(tensor));
}

Vector3f Rigidbody::GetInertiaTensor() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getMassSpaceInertiaTensor()) : Vector3f(1, 1, 1);
}

void Rigidbody::SetDensity(float density)
{
    if (m_Actor != nullptr)
        PhysicsKit::UpdateMassAndInertia(*m_Actor, density);
}

Vector3f Rigidbody::GetWorldCenterOfMass() const
{
    if (m_Actor == nullptr)
        return Vector3f(0, 0, 0);
    PhysicsKit::Transform pose = m_Actor->getGlobalPose();
    return FromKit(pose.p) + FromKit(pose.q) * FromKit(m_Actor->getCMassLocalPose().p);
}

void Rigidbody::UpdateMassProperties()
{
    if (m_Actor == nullptr)
        return;
    // A kinematic body takes the mass alone: centre, inertia, constraints and wheels are not
    // touched, even with implicit properties.
    if (m_IsKinematic)
    {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (!m_ImplicitMassProperties)
        return;
    std::vector<PhysicsKit::Shape*> shapes(m_Actor->getNbShapes());
    m_Actor->getShapes(shapes.data(), static_cast<uint32_t>(shapes.size()));
    // Triggers do not count as solid. A body with only triggers, or without shapes, takes the
    // fixed centre and inertia below.
    bool anySolid = std::any_of(shapes.begin(), shapes.end(), [](const PhysicsKit::Shape* shape) {
        return (shape->getFlags() & PhysicsKit::kShapeTrigger) == 0;
    });
    if (anySolid)
        PhysicsKit::SetMassAndUpdateInertia(*m_Actor, m_Mass);
    else
    {
        m_Actor->setMass(m_Mass);
        PhysicsKit::Transform pose = m_Actor->getCMassLocalPose();
        pose.p = PhysicsKit::Vec3(0, 0, 0);
        m_Actor->setCMassLocalPose(pose);
        m_Actor->setMassSpaceInertiaTensor(PhysicsKit::Vec3(1, 1, 1));
    }
    // The tensor written above carries no locks, so the frozen axes have to be zeroed after it,
    // not before.
    if (m_Constraints != 0)
        ApplyConstraints();
    UpdateWheels();
}

void Rigidbody::SetConstraints(int constraints)
{
    if (constraints == m_Constraints)
        return;
    // Bits set before and absent now: going from 0x70 to 0x10 leaves 0x60, so the body is woken to
    // react on the freed axes. Only adding bits gives 0 and wakes nothing.
    bool clearing = (m_Constraints & ~constraints) != 0;
    if (clearing && m_Actor != nullptr && m_InScene && !m_IsKinematic)
        m_Actor->wakeUp();
    m_Constraints = constraints;
    UpdateMassProperties();
}

void Rigidbody::SetFreezeRotation(bool freeze)
{
    // Unfreezing clears all three rotation bits, even one set on its own: 18 (position X and
    // rotation X) becomes 2.
    SetConstraints(freeze ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation));
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    PhysicsKit::Transform massFrame = m_Actor->getCMassLocalPose();
    Vector3f comLocal = FromKit(massFrame.p);
    Quaternionf comRotationLocal = FromKit(massFrame.q);
    PhysicsKit::Transform actorPose = m_Actor->getGlobalPose();
    Vector3f actorPosition = FromKit(actorPose.p);
    Quaternionf actorRotation = FromKit(actorPose.q);
    Vector3f transformPosition;
    Quaternionf transformRotation;
    transform->GetPositionAndRotation(transformPosition, transformRotation);

    // A frozen axis takes the transform's centre of mass instead of the actor's. Unrotated, with a
    // local centre at y 1, the transform at y 2 and the actor at y 2.5, the centre goes from 3.5
    // back to 3 and the actor to 2.
    Vector3f oldCom = transformPosition + transformRotation * comLocal;
    Vector3f newCom = actorPosition + actorRotation * comLocal;
    Quaternionf comRotation = actorRotation * comRotationLocal;

    Vector3f velocity = FromKit(m_Actor->getLinearVelocity());
    for (int axis = 0; axis < 3; ++axis)
    {
        if ((m_Constraints & (kFreezePositionX << axis)) == 0)
            continue;
        newCom[axis] = oldCom[axis];
        velocity[axis] = 0;
    }
    if (!m_IsKinematic)
        m_Actor->setLinearVelocity(ToKit(velocity), false);

    if ((m_Constraints & kFreezeRotation) != 0)
    {
        // Rotation locks act along the axes of the mass frame, position locks along world axes.
        // The angular velocity is therefore turned into that frame, cleared per axis and turned
        // back.
        Vector3f w = Inverse(comRotation) * FromKit(m_Actor->getAngularVelocity());
        Vector3f inertia = FromKit(m_Actor->getMassSpaceInertiaTensor());
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            if ((m_Constraints & (kFreezeRotationX << axis)) == 0 || !(inertia[axis] > 0))
                continue;
            // A 0 stands for a locked axis; the test above skips it on later calls until the
            // tensor is computed anew.
            inertia[axis] = 0;
            w[axis] = 0;
            changed = true;
        }
        if (changed)
        {
            m_Actor->setMassSpaceInertiaTensor(ToKit(inertia));
            if (!m_IsKinematic)
                m_Actor->setAngularVelocity(ToKit(comRotation * w), true);
        }
    }
    Quaternionf rotation = NormalizeSafe(comRotation * Conjugate(comRotationLocal));
    // The actor's pose is that of its origin, so the rotated local offset is taken off the
    // corrected centre. The rotation stays the actor's, not the transform's.
    Vector3f position = newCom - rotation * comLocal;
    m_Actor->setGlobalPose(ToKit(position, rotation), false);
}
