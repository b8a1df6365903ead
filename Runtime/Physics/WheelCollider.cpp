/*
 * Keeps a wheel's settings and mirrors them into its slot of the vehicle owned by the Rigidbody it
 * is attached to. Create finds the body and hands over to AttachToRigidbody; from then on
 * m_Rigidbody and m_WheelIndex together name the slot, and HasWheel must hold before the kit is
 * touched. Setters store the value first, then rewrite what depends on it and wake the body;
 * friction curves are just stored. The offsets sent to the kit come from the transform chain
 * between wheel and body, moved into the centre-of-mass frame. Without a slot just the stored
 * values change.
 */
#include "Runtime/Physics/WheelCollider.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// Floor for scaled lengths and for the mass given to SetMass, so that a zero scale or mass does
// not give a wheel with zero radius or inertia.
constexpr float kMinScaledLength = 1e-5f;

// The cast relies on InitializeClass registering this handler under the WheelCollider class.
void HandleWheelLayerChanged(Object* receiver, int, MessageData&)
{
    static_cast<WheelCollider*>(receiver)->WheelLayerChanged();
}

// Just the y component of the world scale counts, and the sign is dropped: a length of 0.5 under a
// y scale of -2 gives 1, and a length of 0 gives 1e-5.
float ScaledLength(const WheelCollider& wheel, float length)
{
    float s = wheel.GetGameObject().QueryComponent<Transform>()->GetWorldScaleLossy().y;
    return std::max(std::fabs(length * s), kMinScaledLength);
}

WheelFrictionCurve Curve(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue)
{
    WheelFrictionCurve curve;
    curve.extremumSlip = extremumSlip;
    curve.extremumValue = extremumValue;
    curve.asymptoteSlip = asymptoteSlip;
    curve.asymptoteValue = asymptoteValue;
    curve.stiffness = 1;
    return curve;
}

bool SameCurve(const WheelFrictionCurve& a, const WheelFrictionCurve& b)
{
    return a.extremumSlip == b.extremumSlip && a.extremumValue == b.extremumValue &&
           a.asymptoteSlip == b.asymptoteSlip && a.asymptoteValue == b.asymptoteValue && a.stiffness == b.stiffness;
}

JointSpring DefaultSuspension()
{
    JointSpring spring;
    spring.spring = 35000;
    spring.damper = 4500;
    spring.targetPosition = 0.5f;
    return spring;
}
} // namespace

template<class TransferFunction> void WheelFrictionCurve::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(extremumSlip, "m_ExtremumSlip");
    transfer.Transfer(extremumValue, "m_ExtremumValue");
    transfer.Transfer(asymptoteSlip, "m_AsymptoteSlip");
    transfer.Transfer(asymptoteValue, "m_AsymptoteValue");
    transfer.Transfer(stiffness, "m_Stiffness");
}
INSTANTIATE_TEMPLATE_TRANSFER(WheelFrictionCurve)

WheelCollider::WheelCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // The same defaults stand in Reset and SmartReset; change them in all three places together.
    m_Radius = 0.5f;
    m_SuspensionSpring = DefaultSuspension();
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0;
    m_Mass = 20;
    m_WheelDampingRate = 0.25f;
    m_Curves.forward = Curve(0.4f, 1, 0.8f, 0.5f);
    m_Curves.sideways = Curve(0.2f, 1, 0.5f, 0.75f);
}

void WheelCollider::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(WheelCollider), kLayerChanged, &HandleWheelLayerChanged,
                                              kNoMessageParameter);
}

void WheelCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0, 0, 0);
    m_Radius = 0.5f;
    m_SuspensionSpring = DefaultSuspension();
    m_SuspensionDistance = 0.3f;
    m_ForceAppPointDistance = 0;
    m_Mass = 20;
    m_WheelDampingRate = 0.25f;
    m_Curves.forward = Curve(0.4f, 1, 0.8f, 0.5f);
    m_Curves.sideways = Curve(0.2f, 1, 0.5f, 0.75f);
}

// Goes through the setters, unlike Reset, so an existing slot follows the new values at once.
void WheelCollider::SmartReset()
{
    Super::SmartReset();
    SetCenter(Vector3f(0, 0, 0));
    SetRadius(0.5f);
    SetSuspensionSpring(DefaultSuspension());
    SetSuspensionDistance(0.3f);
    SetForceAppPointDistance(0);
    SetMass(20);
    SetWheelDampingRate(0.25f);
    SetForwardFriction(Curve(0.4f, 1, 0.8f, 0.5f));
    SetSidewaysFriction(Curve(0.2f, 1, 0.5f, 0.75f));
}

void WheelCollider::CheckConsistency()
{
    Super::CheckConsistency();
    // The target is a fraction of the travel: 1.7 becomes 1, which keeps both limits in
    // WriteSuspensionTravel from going negative.
    m_SuspensionSpring.targetPosition = std::clamp(m_SuspensionSpring.targetPosition, 0.0f, 1.0f);
    // A NaN target would pass the clamp and reach the kit as NaN travel limits.
    if (std::isnan(m_SuspensionSpring.targetPosition))
        m_SuspensionSpring.targetPosition = 0.5f;
}

void WheelCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Loaded values are already stored, so the setters would see nothing new: write every value
    // of the slot to the kit directly.
    if (HasWheel())
    {
        PhysicsKit::VehicleNoDrive& vehicle = *m_Rigidbody->GetVehicle();
        WriteOffsets(vehicle);
        WriteSuspensionTravel(vehicle);
        WriteWheelRadiusAndInertia(vehicle);
        // Read after WriteWheelRadiusAndInertia, because the whole struct is written back: a copy
        // taken earlier would restore the old radius, mass and inertia.
        PhysicsKit::VehicleWheelData wheel = vehicle.simData().getWheelData(uint32_t(m_WheelIndex));
        wheel.dampingRate = m_WheelDampingRate;
        vehicle.simData().setWheelData(uint32_t(m_WheelIndex), wheel);
        UpdateSprungMasses(*m_Rigidbody, vehicle, m_Rigidbody->GetMass());
        WakeBody();
    }
    Super::AwakeFromLoad(mode);
}

void WheelCollider::MainThreadCleanup()
{
    CleanupShape();
    Super::MainThreadCleanup();
}

void WheelCollider::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    CleanupShape();
}

void WheelCollider::CreateIfNeeded()
{
    if (m_WheelIndex == -1 && IsActive() && m_Enabled)
        Create(nullptr);
}

void WheelCollider::Create(Rigidbody* excluded)
{
    // A wheel holds one slot at a time, so the old one is given up before looking for a body; if
    // none is found, the wheel stays without a slot.
    if (m_WheelIndex != -1)
        CleanupShape();
    if (FindRigidbody(excluded) == nullptr)
    {
        ErrorStringObject("WheelCollider requires an attached Rigidbody to function.", GetInstanceID());
        return;
    }
    AttachToRigidbody(excluded);
}

// Looks on the wheel's own object first and then upwards, so the nearest body wins. The excluded
// body is skipped and the search goes on above it; null means none is left.
Rigidbody* WheelCollider::FindRigidbody(Rigidbody* excluded) const
{
    Rigidbody* own = GetGameObject().QueryComponent<Rigidbody>();
    if (own != nullptr && own != excluded)
        return own;
    for (const Transform* parent = GetGameObject().QueryComponent<Transform>()->GetParent(); parent != nullptr;
         parent = parent->GetParent())
    {
        Rigidbody* body = parent->GetGameObject().QueryComponent<Rigidbody>();
        if (body != nullptr && body != excluded)
            return body;
    }
    return nullptr;
}

// Walks up from the wheel and applies each local pose on the left until the parent holds an active
// body other than the excluded one. If the wheel's own object holds such a body the pose is the
// identity; with none in the chain the result is relative to the topmost object. A wheel at (1, 0,
// 0) under an unrotated child of the body at (0, 2, 0) gives (1, 2, 0).
void WheelCollider::GetPoseRelativeToRigidbody(Rigidbody* excluded, Vector3f& position, Quaternionf& rotation) const
{
    position = Vector3f(0, 0, 0);
    rotation = Quaternionf(0, 0, 0, 1);
    auto holdsActiveBody = [excluded](const Kavri::GameObject& gameObject) {
        Rigidbody* body = gameObject.QueryComponent<Rigidbody>();
        return body != nullptr && body != excluded && gameObject.IsActive();
    };
    if (holdsActiveBody(GetGameObject()))
        return;
    for (const Transform* t = GetGameObject().QueryComponent<Transform>(); t->GetParent() != nullptr;
         t = t->GetParent())
    {
        rotation = t->GetLocalRotation() * rotation;
        position = t->GetLocalRotation() * position + t->GetLocalPosition();
        if (holdsActiveBody(t->GetParent()->GetGameObject()))
            break;
    }
}

float WheelCollider::GetScaledRadius() const { return ScaledLength(*this, m_Radius); }
float WheelCollider::GetScaledSuspensionDistance() const { return ScaledLength(*this, m_SuspensionDistance); }
float WheelCollider::GetScaledForceAppPointDistance() const { return ScaledLength(*this, m_ForceAppPointDistance); }

// Gives the rest position, not the top of the travel. With a target of 0.25, a scaled travel of
// 0.4 and a downward direction, the centre lands 0.3 below m_Center, leaving 0.3 for compression
// and 0.1 for droop, as WriteSuspensionTravel sets them.
void WheelCollider::ComputeWheelOffsets(const Vector3f& travelDirection, Vector3f& centreOffset,
                                        Vector3f& forcePoint) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPoseRelativeToRigidbody(nullptr, position, rotation);
    Vector3f centre = rotation * m_Center + position;
    if (m_Rigidbody != nullptr && m_Rigidbody->GetActor() != nullptr)
    {
        // The slot's offsets are relative to the centre of mass, so the mass pose is undone here;
        // GetLocalPose applies it again. Without an actor the result stays in the body's frame.
        PhysicsKit::Transform mass = m_Rigidbody->GetActor()->getCMassLocalPose();
        centre = Inverse(FromKit(mass.q)) * (centre - FromKit(mass.p));
    }
    float t = m_SuspensionSpring.targetPosition, travel = GetScaledSuspensionDistance();
    centreOffset = centre + travelDirection * ((1 - t) * travel);
    // The bottom of the wheel at rest, raised by the force point distance: a radius of 0.5 and a
    // distance of 0.1 put it 0.4 below the centre.
    forcePoint = centreOffset + travelDirection * (GetScaledRadius() - GetScaledForceAppPointDistance());
}

void WheelCollider::TransformChanged(int changeFlags)
{
    if ((changeFlags & kColliderParentChanged) != 0)
    {
        // Compares bodies rather than parents, so moving within the same car keeps the slot. A
        // wheel taken out of its car finds null, and Create then gives up the slot and logs the
        // error.
        if (FindRigidbody(nullptr) != m_Rigidbody && IsActive() && m_Enabled)
            Create(nullptr);
        return;
    }
    if (m_WheelIndex == -1 || m_Rigidbody == nullptr || !HasWheel())
        return;
    PhysicsKit::VehicleNoDrive& vehicle = *m_Rigidbody->GetVehicle();
    WriteOffsets(vehicle);
    // One moved wheel changes how the body's mass is shared, so the shares of the whole vehicle
    // are redone, after the new offsets are in the slot.
    UpdateSprungMasses(*m_Rigidbody, vehicle, m_Rigidbody->GetMass());
    // WriteOffsets has already used the new scale. Radius, inertia and travel limits do not depend
    // on the position, so a plain move skips them.
    if ((changeFlags & kColliderScaleChanged) != 0)
    {
        WriteWheelRadiusAndInertia(vehicle);
        WriteSuspensionTravel(vehicle);
    }
    WakeBody();
}

void WheelCollider::WheelLayerChanged()
{
    if (!HasWheel())
        return;
    PhysicsKit::VehicleWheelsSimData& sim = m_Rigidbody->GetVehicle()->simData();
    // Read, changed and written back, so that the other filter words, with the vehicle number in
    // word 2, survive.
    PhysicsKit::FilterData data = sim.getSceneQueryFilterData(uint32_t(m_WheelIndex));
    data.word0 = uint32_t(GetGameObject().GetLayer());
    sim.setSceneQueryFilterData(uint32_t(m_WheelIndex), data);
}

// The index alone is not enough: the body, its actor or its vehicle can be missing, or the vehicle
// can have too few slots. Callers dereference m_Rigidbody and its vehicle straight after a true
// result.
bool WheelCollider::HasWheel() const
{
    return m_WheelIndex != -1 && m_Rigidbody != nullptr && m_Rigidbody->GetActor() != nullptr &&
           m_Rigidbody->GetVehicle() != nullptr && m_WheelIndex < int(m_Rigidbody->GetVehicle()->getNbWheels());
}

void WheelCollider::WriteOffsets(PhysicsKit::VehicleNoDrive& vehicle) const
{
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    uint32_t slot = uint32_t(m_WheelIndex);
    Vector3f centre, forcePoint;
    // The travel direction comes from the slot, so the offsets match the one the kit holds for
    // this wheel.
    ComputeWheelOffsets(FromKit(sim.getSuspTravelDirection(slot)), centre, forcePoint);
    sim.setWheelCentreOffset(slot, ToKit(centre));
    sim.setSuspForceAppPointOffset(slot, ToKit(forcePoint));
    sim.setTireForceAppPointOffset(slot, ToKit(forcePoint));
}

void WheelCollider::WriteSuspensionTravel(PhysicsKit::VehicleNoDrive& vehicle) const
{
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    uint32_t slot = uint32_t(m_WheelIndex);
    PhysicsKit::VehicleSuspensionData suspension = sim.getSuspensionData(slot);
    float t = m_SuspensionSpring.targetPosition, travel = GetScaledSuspensionDistance();
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    // Both limits are measured from the rest position and add up to the travel: 0.3 with a target
    // of 0.5 gives 0.15 each way.
    suspension.maxCompression = (1 - t) * travel;
    suspension.maxDroop = t * travel;
    sim.setSuspensionData(slot, suspension);
}

void WheelCollider::WriteWheelRadiusAndInertia(PhysicsKit::VehicleNoDrive& vehicle) const
{
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    uint32_t slot = uint32_t(m_WheelIndex);
    PhysicsKit::VehicleWheelData wheel = sim.getWheelData(slot);
    wheel.radius = GetScaledRadius();
    wheel.mass = m_Mass;
    // Inertia of a solid cylinder about its axle: a mass of 20 with radius 0.5 gives 2.5. It
    // depends on both, so SetMass and SetRadius both come through here.
    wheel.moi = 0.5f * m_Mass * wheel.radius * wheel.radius;
    sim.setWheelData(slot, wheel);
}

// Lets a sleeping body react to the new values; an actor outside a scene is left alone.
void WheelCollider::WakeBody() const
{
    if (m_Rigidbody != nullptr && m_Rigidbody->GetActor() != nullptr && m_Rigidbody->GetActor()->getScene() != nullptr)
        m_Rigidbody->GetActor()->wakeUp();
}

void WheelCollider::SetCenter(const Vector3f& centre)
{
    if (centre == m_Center)
        return;
    m_Center = centre;
    if (HasWheel())
        TransformChanged(kColliderPositionChanged | kColliderRotationChanged);
}

void WheelCollider::SetRadius(float radius)
{
    if (radius == m_Radius)
        return;
    m_Radius = radius;
    if (!HasWheel())
        return;
    PhysicsKit::VehicleWheelsSimData& sim = m_Rigidbody->GetVehicle()->simData();
    uint32_t slot = uint32_t(m_WheelIndex);
    Vector3f direction = FromKit(sim.getSuspTravelDirection(slot));
    // The rest position does not depend on the radius, so the centre offset is taken from the slot
    // and just the force point moves.
    Vector3f forcePoint =
        FromKit(sim.getWheelCentreOffset(slot)) + direction * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setSuspForceAppPointOffset(slot, ToKit(forcePoint));
    sim.setTireForceAppPointOffset(slot, ToKit(forcePoint));
    WriteWheelRadiusAndInertia(*m_Rigidbody->GetVehicle());
    WakeBody();
}

void WheelCollider::SetSuspensionSpring(const JointSpring& spring)
{
    if (spring.spring == m_SuspensionSpring.spring && spring.damper == m_SuspensionSpring.damper &&
        spring.targetPosition == m_SuspensionSpring.targetPosition)
        return;
    m_SuspensionSpring = spring;
    if (!HasWheel())
        return;
    // The target moves both the rest position and the split of the travel, so offsets and limits
    // have to change together.
    WriteOffsets(*m_Rigidbody->GetVehicle());
    WriteSuspensionTravel(*m_Rigidbody->GetVehicle());
    WakeBody();
}

void WheelCollider::SetSuspensionDistance(float distance)
{
    if (distance == m_SuspensionDistance)
        return;
    m_SuspensionDistance = distance;
    if (!HasWheel())
        return;
    WriteOffsets(*m_Rigidbody->GetVehicle());
    WriteSuspensionTravel(*m_Rigidbody->GetVehicle());
    WakeBody();
}

void WheelCollider::SetForceAppPointDistance(float distance)
{
    if (distance == m_ForceAppPointDistance)
        return;
    m_ForceAppPointDistance = distance;
    if (!HasWheel())
        return;
    PhysicsKit::VehicleWheelsSimData& sim = m_Rigidbody->GetVehicle()->simData();
    uint32_t slot = uint32_t(m_WheelIndex);
    Vector3f direction = FromKit(sim.getSuspTravelDirection(slot));
    Vector3f forcePoint =
        FromKit(sim.getWheelCentreOffset(slot)) + direction * (GetScaledRadius() - GetScaledForceAppPointDistance());
    sim.setSuspForceAppPointOffset(slot, ToKit(forcePoint));
    sim.setTireForceAppPointOffset(slot, ToKit(forcePoint));
    WakeBody();
}

void WheelCollider::SetMass(float mass)
{
    if (mass == m_Mass)
        return;
    m_Mass = std::max(mass, kMinScaledLength);
    if (!HasWheel())
        return;
    WriteWheelRadiusAndInertia(*m_Rigidbody->GetVehicle());
    WakeBody();
}

void WheelCollider::SetWheelDampingRate(float rate)
{
    if (rate == m_WheelDampingRate)
        return;
    // Stored with a floor: a rate of 0 becomes 0.001, in the component as well as in the slot.
    m_WheelDampingRate = std::max(rate, 0.001f);
    if (!HasWheel())
        return;
    PhysicsKit::VehicleWheelsSimData& sim = m_Rigidbody->GetVehicle()->simData();
    PhysicsKit::VehicleWheelData wheel = sim.getWheelData(uint32_t(m_WheelIndex));
    wheel.dampingRate = m_WheelDampingRate;
    sim.setWheelData(uint32_t(m_WheelIndex), wheel);
    WakeBody();
}

void WheelCollider::SetForwardFriction(const WheelFrictionCurve& curve)
{
    // The kit reads the curves through the slot's tyre-force data: storing is enough.
    if (!SameCurve(curve, m_Curves.forward))
        m_Curves.forward = curve;
}

void WheelCollider::SetSidewaysFriction(const WheelFrictionCurve& curve)
{
    if (!SameCurve(curve, m_Curves.sideways))
        m_Curves.sideways = curve;
}

template<class TransferFunction> void WheelCollider::Transfer(TransferFunction& transfer)
{
    // The component part only: a wheel stores neither a material nor a trigger switch.
    Kavri::Component::Transfer(transfer);
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Radius, "m_Radius", kMetaStoredHint);
    transfer.Transfer(m_SuspensionSpring, "m_SuspensionSpring", kMetaStoredHint);
    transfer.Transfer(m_SuspensionDistance, "m_SuspensionDistance", kMetaStoredHint);
    transfer.Transfer(m_ForceAppPointDistance, "m_ForceAppPointDistance", kMetaStoredHint);
    transfer.Transfer(m_Mass, "m_Mass", kMetaStoredHint);
    transfer.Transfer(m_WheelDampingRate, "m_WheelDampingRate", kMetaStoredHint);
    transfer.Transfer(m_Curves.forward, "m_ForwardFriction");
    transfer.Transfer(m_Curves.sideways, "m_SidewaysFriction");
    transfer.Transfer(m_Enabled, "m_Enabled", static_cast<TransferMetaFlags>(0x101));
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(WheelCollider)
IMPLEMENT_OBJECT_SERIALIZE(WheelCollider)
