// The vehicle that the wheels of one Rigidbody share: a slot per wheel, filled from the wheel
// collider; grown by rebuilding it with one more slot; freed slots are reused; the sprung masses
// follow the body's mass.
#include <algorithm>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/WheelCollider.h"

namespace
{
// Floor for wheel mass and sprung mass, so that a zero setting or a zero share still leaves a
// positive value.
constexpr float kMinSprungMass = 1e-5f;

void ApplyDefaultSubsteps(PhysicsKit::VehicleNoDrive& vehicle) { vehicle.simData().setSubStepCount(5, 5, 1); }

// The vehicle's index sits in the upper 16 bits, raised by one so that 0 can mean no vehicle:
// index -1 gives 0, index 0 gives 0x10000 and index 2 gives 0x30000.
uint32_t VehicleFilterWord(int vehicleIndex) { return uint32_t(vehicleIndex + 1) << 16; }
} // namespace

// Takes the first disabled slot of the body's vehicle if there is one, which leaves the vehicle
// and its index as they are; otherwise the vehicle is rebuilt with one more slot. With slots 0 to
// 3 and slot 1 disabled, this wheel becomes wheel 1.
void WheelCollider::AttachToRigidbody(Rigidbody* excluded)
{
    Rigidbody* body = FindRigidbody(excluded);
    if (body == nullptr)
        return;
    body->Create(true);
    // Stored before the actor is checked, so a wheel can know its body and yet have no slot;
    // CleanupShape therefore tests the slot and the vehicle as well.
    m_Rigidbody = body;
    if (body->GetActor() == nullptr)
    {
        ErrorStringObject(
            "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?",
            GetInstanceID());
        return;
    }
    if (PhysicsKit::VehicleNoDrive* vehicle = body->GetVehicle())
        for (uint32_t slot = 0; slot < vehicle->getNbWheels(); ++slot)
            if (vehicle->simData().getIsWheelDisabled(slot))
            {
                InitWheel(*body, *vehicle, int(slot));
                return;
            }
    AddWheelToVehicle(*body);
}

// Builds a vehicle of n + 1 wheels, carries the n old slots over and fills slot n from this
// collider. At the wheel limit, or when the allocation fails, it returns before anything on the
// body has changed.
void WheelCollider::AddWheelToVehicle(Rigidbody& body)
{
    PhysicsKit::VehicleNoDrive* old = body.GetVehicle();
    uint32_t n = old != nullptr ? old->getNbWheels() : 0;
    if (n >= uint32_t(kMaxWheelsPerVehicle))
    {
        ErrorStringObject("Could not create wheel collider.  Maximum number of wheels per actor is 20.",
                          GetInstanceID());
        return;
    }
    PhysicsKit::VehicleNoDrive* vehicle = PhysicsKit::VehicleNoDrive::allocate(n + 1);
    if (vehicle == nullptr)
        return;
    auto* results = new PhysicsKit::WheelQueryResult[n + 1];
    // CleanupShape leaves the results on the body when it frees the vehicle, so there can be old
    // results with n at 0; the smaller count then copies nothing.
    if (PhysicsKit::WheelQueryResult* oldResults = body.GetWheelQueryResults())
        std::copy(oldResults, oldResults + std::min(n, body.GetWheelQueryResultCount()), results);
    // Read before SetVehicleIndex replaces it: the old vehicle is unregistered by this index at
    // the very end.
    int oldIndex = body.GetVehicleIndex();
    body.SetVehicle(vehicle, results, n + 1);
    int index = AddVehicle(vehicle, results, n + 1);
    body.SetVehicleIndex(index);
    m_WheelIndex = int(n);

    PhysicsKit::VehicleWheelsSimData& sim = vehicle->simData();
    sim.setMinLongSlipDenominator(4);
    if (old != nullptr)
    {
        sim.setTireLoadFilterData(old->simData().getTireLoadFilterData());
        // The user data must be carried over before InitWheel runs, because UpdateSprungMasses
        // finds each wheel's collider through it.
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            sim.copy(old->simData(), slot, slot);
            vehicle->dynData().setUserData(slot, old->dynData().getUserData(slot));
            PhysicsKit::FilterData data = old->simData().getSceneQueryFilterData(slot);
            // The new vehicle has its own index, so the upper half is replaced while the lower 16
            // bits keep their value.
            data.word2 = (data.word2 & 0xFFFFu) | VehicleFilterWord(index);
            sim.setSceneQueryFilterData(slot, data);
        }
    }
    // Needs the vehicle index already stored on the body, for the filter word, and comes before
    // setup, which is given the finished wheel data.
    InitWheel(body, *vehicle, int(n));
    vehicle->setup(*GetPhysicsSDK(), *body.GetActor(), sim);
    vehicle->setToRestState();
    // Copied after setup and the rest state, so that the wheels already turning keep their speed
    // and angle when another wheel joins.
    if (old != nullptr)
        for (uint32_t slot = 0; slot < n; ++slot)
        {
            vehicle->dynData().setWheelRotationSpeed(slot, old->dynData().getWheelRotationSpeed(slot));
            vehicle->dynData().setWheelRotationAngle(slot, old->dynData().getWheelRotationAngle(slot));
            vehicle->dynData().setTireForceShaderData(slot, old->dynData().getTireForceShaderData(slot));
        }
    // The slot gets the address of this collider's own curves, not a copy made here;
    // WheelTireForce receives it as its tireForceData.
    vehicle->dynData().setTireForceShaderData(n, &m_Curves);
    vehicle->dynData().setTireForceShaderFunction(&WheelTireForce);
    if (old != nullptr)
    {
        // The old vehicle goes last, since the copying above reads from it until this point.
        RemoveVehicle(oldIndex);
        old->free();
    }
}

// Writes all the settings of one slot, whether new or reused, and then shares the body's mass out
// again among the enabled wheels.
void WheelCollider::InitWheel(Rigidbody& body, PhysicsKit::VehicleNoDrive& vehicle, int slot)
{
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    uint32_t k = uint32_t(slot);
    sim.enableWheel(k);
    ApplyDefaultSubsteps(vehicle);
    float r = GetScaledRadius(), travel = GetScaledSuspensionDistance(), t = m_SuspensionSpring.targetPosition;
    m_WheelIndex = slot;

    PhysicsKit::VehicleSuspensionData suspension;
    suspension.springStrength = m_SuspensionSpring.spring;
    suspension.springDamperRate = m_SuspensionSpring.damper;
    // The target position divides the travel around the rest point, and the two parts add up to
    // the whole: a travel of 0.4 with a target of 0.25 gives 0.3 of compression and 0.1 of droop.
    suspension.maxCompression = (1 - t) * travel;
    suspension.maxDroop = t * travel;
    // Only a starting value: UpdateSprungMasses replaces it with the wheel's share at the end of
    // this method.
    suspension.sprungMass = body.GetMass();
    sim.setSuspensionData(k, suspension);

    PhysicsKit::VehicleWheelData wheel;
    wheel.radius = r;
    wheel.width = 0.1f;
    wheel.mass = std::max(m_Mass, kMinSprungMass);
    // Moment of inertia of a solid disc, half of m r squared: a mass of 20 and a radius of 0.5
    // give 2.5.
    wheel.moi = 0.5f * wheel.mass * r * r;
    wheel.dampingRate = m_WheelDampingRate;
    wheel.maxBrakeTorque = 1500;
    wheel.maxHandBrakeTorque = 0;
    wheel.maxSteer = 0;
    wheel.toeAngle = 0;
    sim.setWheelData(k, wheel);

    PhysicsKit::VehicleTireData tire;
    tire.latStiffX = 2;
    tire.latStiffY = 17.90493f;
    tire.longitudinalStiffnessPerUnitGravity = 1000;
    tire.camberStiffnessPerUnitGravity = 5.729578f;
    tire.type = 0;
    sim.setTireData(k, tire);

    Vector3f centre, forcePoint;
    ComputeWheelOffsets(kDefaultWheelTravelDirection, centre, forcePoint);
    // UpdateSprungMasses reads this direction back to compute the offsets again, so it must be set
    // before that call.
    sim.setSuspTravelDirection(k, ToKit(kDefaultWheelTravelDirection));
    sim.setWheelCentreOffset(k, ToKit(centre));
    sim.setSuspForceAppPointOffset(k, ToKit(forcePoint));
    sim.setTireForceAppPointOffset(k, ToKit(forcePoint));
    vehicle.dynData().setUserData(k, this);
    sim.setWheelShapeMapping(k, -1);

    PhysicsKit::FilterData data;
    data.word0 = uint32_t(GetGameObject().GetLayer());
    data.word1 = uint32_t(GetInstanceID());
    data.word2 = VehicleFilterWord(body.GetVehicleIndex());
    data.word3 = 0;
    sim.setSceneQueryFilterData(k, data);
    UpdateSprungMasses(body, vehicle, body.GetMass());
    vehicle.dynData().setTireForceShaderData(k, &m_Curves);
}

// Recomputes the offsets of the enabled wheels and divides totalMass among them. The enabled slots
// are packed together and slots maps each entry back: with slot 1 disabled out of four, entry 1
// stands for slot 2.
void WheelCollider::UpdateSprungMasses(Rigidbody& body, PhysicsKit::VehicleNoDrive& vehicle, float totalMass)
{
    (void)body;
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    PhysicsKit::Vec3 offsets[kMaxWheelsPerVehicle];
    uint32_t slots[kMaxWheelsPerVehicle];
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < vehicle.getNbWheels() && count < uint32_t(kMaxWheelsPerVehicle); ++slot)
    {
        if (sim.getIsWheelDisabled(slot))
            continue;
        auto* wheel = static_cast<WheelCollider*>(vehicle.dynData().getUserData(slot));
        if (wheel == nullptr)
            continue;
        Vector3f centre, forcePoint;
        wheel->ComputeWheelOffsets(FromKit(sim.getSuspTravelDirection(slot)), centre, forcePoint);
        sim.setWheelCentreOffset(slot, ToKit(centre));
        sim.setSuspForceAppPointOffset(slot, ToKit(forcePoint));
        sim.setTireForceAppPointOffset(slot, ToKit(forcePoint));
        offsets[count] = ToKit(centre);
        slots[count++] = slot;
    }
    // With no enabled wheel there is nothing to share out, and the even split below would divide
    // by zero.
    if (count == 0)
        return;
    float masses[kMaxWheelsPerVehicle];
    PhysicsKit::VehicleComputeSprungMasses(count, offsets, PhysicsKit::Vec3(0, 0, 0), totalMass, 1, masses);
    // One negative share discards the whole result in favour of an even split, which still adds up
    // to the total: 1500 over four wheels is 375 each.
    if (std::any_of(masses, masses + count, [](float m) { return m < 0; }))
        std::fill(masses, masses + count, totalMass / float(count));
    for (uint32_t i = 0; i < count; ++i)
    {
        // Read, changed and written back whole, so the spring, damper and travel limits stay as
        // they were.
        PhysicsKit::VehicleSuspensionData suspension = sim.getSuspensionData(slots[i]);
        suspension.sprungMass = std::max(masses[i], kMinSprungMass);
        sim.setSuspensionData(slots[i], suspension);
    }
}

// Disables the wheel's slot without shrinking the vehicle, so the other wheels keep their indices.
// The vehicle is freed with its last enabled wheel; otherwise the remaining wheels take over the
// mass. A second call finds the index at -1 and does nothing more.
void WheelCollider::CleanupShape()
{
    if (m_WheelIndex != -1 && m_Rigidbody != nullptr && m_Rigidbody->GetVehicle() != nullptr)
    {
        PhysicsKit::VehicleNoDrive& vehicle = *m_Rigidbody->GetVehicle();
        uint32_t slot = uint32_t(m_WheelIndex);
        if (slot < vehicle.getNbWheels())
        {
            vehicle.dynData().setUserData(slot, nullptr);
            vehicle.simData().disableWheel(slot);
            // A freed slot keeps no torque or steering for the wheel that takes it next.
            vehicle.setDriveTorque(slot, 0);
            vehicle.setBrakeTorque(slot, 0);
            vehicle.setSteerAngle(slot, 0);
        }
        bool anyEnabled = false;
        for (uint32_t i = 0; i < vehicle.getNbWheels(); ++i)
            anyEnabled = anyEnabled || !vehicle.simData().getIsWheelDisabled(i);
        if (!anyEnabled)
        {
            // Unregistered before it is freed, so that the registry does not keep a pointer to a
            // dead vehicle. The query results stay with the body.
            RemoveVehicle(m_Rigidbody->GetVehicleIndex());
            vehicle.free();
            m_Rigidbody->SetVehicle(nullptr, m_Rigidbody->GetWheelQueryResults(),
                                    m_Rigidbody->GetWheelQueryResultCount());
            m_Rigidbody->SetVehicleIndex(-1);
        }
        else if (m_Rigidbody->GetActor() != nullptr)
            UpdateSprungMasses(*m_Rigidbody, vehicle, m_Rigidbody->GetMass());
    }
    m_WheelIndex = -1;
    m_Rigidbody = nullptr;
}
