// The vehicle's data, the batch query and the friction table. The update itself is in
// KitVehicleUpdate.cpp, the sprung masses in KitVehicleMasses.cpp.
#include "External/PhysicsKit/KitVehicle.h"
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
VehicleWheelsSimData::VehicleWheelsSimData(uint32_t wheelCount) : m_Wheels(wheelCount) {}

void VehicleWheelsSimData::setSubStepCount(float thresholdLongitudinalSpeed, uint32_t stepsBelow, uint32_t stepsAbove)
{
    // Written as a negated comparison so that NaN is refused too. A refusal leaves all three
    // earlier values in place.
    if (!(thresholdLongitudinalSpeed > 0) || stepsBelow == 0 || stepsAbove == 0)
        return KIT_REPORT(kErrorInvalidParameter, "VehicleWheelsSimData::setSubStepCount: invalid configuration");
    m_SubStepThreshold = thresholdLongitudinalSpeed;
    m_SubStepsBelow = stepsBelow;
    m_SubStepsAbove = stepsAbove;
}

// Only the slot's data moves; the sub-step counts, slip denominator and tyre load filter belong to
// the whole vehicle and stay as they are. The two descriptions may differ in wheel count, so each
// index is checked against its own side.
void VehicleWheelsSimData::copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t targetWheel)
{
    if (sourceWheel >= source.getNbWheels() || targetWheel >= getNbWheels())
        return KIT_REPORT(kErrorInvalidParameter, "VehicleWheelsSimData::copy: slot out of range");
    m_Wheels[targetWheel] = source.m_Wheels[sourceWheel];
}

VehicleWheelsDynData::VehicleWheelsDynData(uint32_t wheelCount) : m_Wheels(wheelCount) {}

// User data, tyre-force data and the tyre function survive. Dropping the hit makes
// GetSuspensionHit return null until another ray meets something.
void VehicleWheelsDynData::setToRestState()
{
    for (Wheel& wheel : m_Wheels)
    {
        wheel.rotationSpeed = 0;
        wheel.rotationAngle = 0;
        wheel.hasHit = false;
    }
}

void VehicleWheelsDynData::SetSuspensionHit(uint32_t wheel, const QueryHit* hit)
{
    m_Wheels[wheel].hasHit = hit != nullptr;
    // The hit is copied, so it outlives the batch's result slot. On null the old hit stays in
    // memory, hidden by hasHit.
    if (hit != nullptr)
        m_Wheels[wheel].hit = *hit;
}

// The pointer leads into the wheel's own slot, so the next hit stored for that wheel overwrites
// what it shows.
const QueryHit* VehicleWheelsDynData::GetSuspensionHit(uint32_t wheel) const
{
    return m_Wheels[wheel].hasHit ? &m_Wheels[wheel].hit : nullptr;
}

// All three arrays get the same number of slots, so one wheel index serves the description, the
// state and the controls.
VehicleNoDrive::VehicleNoDrive(uint32_t wheelCount)
    : m_SimData(wheelCount), m_DynData(wheelCount), m_Controls(wheelCount)
{
}

// The caller owns the vehicle and ends it with free. It has no actor until setup succeeds.
VehicleNoDrive* VehicleNoDrive::allocate(uint32_t wheelCount)
{
    if (wheelCount == 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleNoDrive::allocate: a vehicle needs at least one wheel");
        return nullptr;
    }
    return KitNew<VehicleNoDrive>("VehicleNoDrive", wheelCount);
}

bool VehicleNoDrive::setup(Physics&, RigidDynamic& actor, const VehicleWheelsSimData& simData)
{
    // Checked before anything is changed, so a refused setup leaves the earlier actor and
    // description in use.
    if (simData.getNbWheels() != getNbWheels())
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleNoDrive::setup: %u wheels described for %u slots",
                   simData.getNbWheels(), getNbWheels());
        return false;
    }
    // A host may fill in simData() directly and pass that same object back; there is nothing to
    // copy then.
    if (&simData != &m_SimData)
        m_SimData = simData;
    m_Actor = &actor;
    return true;
}

void VehicleNoDrive::setToRestState()
{
    m_DynData.setToRestState();
    for (Controls& controls : m_Controls)
        controls = Controls();
}

void VehicleNoDrive::free() { KitDelete(this); }

namespace
{
bool CheckSlot(uint32_t wheel, uint32_t count, const char* what)
{
    if (wheel < count)
        return true;
    KIT_REPORT(kErrorInvalidParameter, "VehicleNoDrive::%s: wheel %u of %u", what, wheel, count);
    return false;
}
} // namespace

void VehicleNoDrive::setDriveTorque(uint32_t wheel, float torque)
{
    // A bad slot is reported, while a non-finite torque is dropped silently and the previous
    // torque stays in force.
    if (CheckSlot(wheel, getNbWheels(), "setDriveTorque") && std::isfinite(torque))
        m_Controls[wheel].drive = torque;
}

void VehicleNoDrive::setBrakeTorque(uint32_t wheel, float torque)
{
    // A brake torque has no sign here: -50 is stored as 0.
    if (CheckSlot(wheel, getNbWheels(), "setBrakeTorque") && std::isfinite(torque))
        m_Controls[wheel].brake = std::fmax(torque, 0.0f);
}

void VehicleNoDrive::setSteerAngle(uint32_t wheel, float radians)
{
    if (CheckSlot(wheel, getNbWheels(), "setSteerAngle") && std::isfinite(radians))
        m_Controls[wheel].steer = radians;
}

float VehicleNoDrive::getDriveTorque(uint32_t wheel) const
{
    return CheckSlot(wheel, getNbWheels(), "getDriveTorque") ? m_Controls[wheel].drive : 0.0f;
}

float VehicleNoDrive::getBrakeTorque(uint32_t wheel) const
{
    return CheckSlot(wheel, getNbWheels(), "getBrakeTorque") ? m_Controls[wheel].brake : 0.0f;
}

float VehicleNoDrive::getSteerAngle(uint32_t wheel) const
{
    return CheckSlot(wheel, getNbWheels(), "getSteerAngle") ? m_Controls[wheel].steer : 0.0f;
}

VehicleDrivableSurfaceToTireFrictionPairs::VehicleDrivableSurfaceToTireFrictionPairs(uint32_t tireTypes,
                                                                                     uint32_t surfaceTypes)
    : m_TireTypes(tireTypes), m_SurfaceTypes(surfaceTypes), m_Friction(size_t(tireTypes) * surfaceTypes, 1.0f)
{
}

VehicleDrivableSurfaceToTireFrictionPairs* VehicleDrivableSurfaceToTireFrictionPairs::allocate(uint32_t tireTypes,
                                                                                               uint32_t surfaceTypes)
{
    if (tireTypes == 0 || surfaceTypes == 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleDrivableSurfaceToTireFrictionPairs::allocate: empty table");
        return nullptr;
    }
    return KitNew<VehicleDrivableSurfaceToTireFrictionPairs>("VehicleFrictionPairs", tireTypes, surfaceTypes);
}

void VehicleDrivableSurfaceToTireFrictionPairs::setTypePairFriction(uint32_t surfaceType, uint32_t tireType,
                                                                    float friction)
{
    // The negated comparison refuses NaN along with negative friction.
    if (surfaceType >= m_SurfaceTypes || tireType >= m_TireTypes || !(friction >= 0))
        return KIT_REPORT(kErrorInvalidParameter, "VehicleFrictionPairs: invalid pair or friction");
    // One row per surface type, one column per tyre type: with 4 tyre types, surface 2 and tyre 3
    // land at 2 * 4 + 3 = 11. getTypePairFriction must use the same layout.
    m_Friction[size_t(surfaceType) * m_TireTypes + tireType] = friction;
}

float VehicleDrivableSurfaceToTireFrictionPairs::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    // kUnknownTireSurfaceType is out of range for any table, so such a surface gets friction 1
    // without a report.
    if (surfaceType >= m_SurfaceTypes || tireType >= m_TireTypes)
        return 1.0f;
    return m_Friction[size_t(surfaceType) * m_TireTypes + tireType];
}

void VehicleDrivableSurfaceToTireFrictionPairs::release() { KitDelete(this); }

namespace
{
// Hands the batch's pre-filter shader the ray's and the candidate's query words.
class BatchPreFilter : public QueryFilterCallback
{
public:
    explicit BatchPreFilter(BatchQueryPreFilterShader shader) : m_Shader(shader) {}
    QueryHitType preFilter(const FilterData& data, const Shape& shape, const RigidActor&) override
    {
        // Without a shader, each candidate passed to this filter blocks the ray.
        return m_Shader != nullptr ? m_Shader(data, shape.getQueryFilterData(), shape) : QueryHitType::kBlock;
    }
    QueryHitType postFilter(const FilterData&, const QueryHit&) override { return QueryHitType::kBlock; }

private:
    BatchQueryPreFilterShader m_Shader;
};
} // namespace

BatchQuery* BatchQuery::create(Scene& scene, const BatchQueryDesc& desc)
{
    // The description is copied but the buffer stays the host's: it must hold maxRaycasts results
    // and outlive the batch.
    if (desc.raycastResultBuffer == nullptr || desc.maxRaycasts == 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "BatchQuery::create: no result buffer");
        return nullptr;
    }
    return KitNew<BatchQuery>("BatchQuery", scene, desc);
}

bool BatchQuery::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData)
{
    if (m_Used >= m_Desc.maxRaycasts)
        return false;
    // The slot is taken before the cast, so a miss uses one up too and results keep the order of
    // the calls.
    RaycastQueryResult& result = m_Desc.raycastResultBuffer[m_Used++];
    // The buffer is reused after reset; without this a miss would still show an earlier ray's hit.
    result = RaycastQueryResult();
    BatchPreFilter filter(m_Desc.preFilterShader);
    QueryFilterData queryData;
    queryData.data = filterData;
    queryData.flags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    // No room is given for touching hits, since only the blocking hit is read.
    HitCallback hits(nullptr, 0);
    if (m_Scene->raycast(origin, unitDirection, distance, hits, kHitPosition | kHitNormal | kHitDistance, queryData,
                         &filter))
    {
        result.hasBlock = true;
        result.block = hits.block;
    }
    // True means the ray was cast and has a result slot, not that it met something; hasBlock tells
    // that.
    return true;
}

void BatchQuery::release() { KitDelete(this); }

void VehicleSuspensionRaycasts(BatchQuery& batch, uint32_t vehicleCount, VehicleNoDrive** vehicles)
{
    // Starts again at slot 0, so results of earlier rays in this batch are overwritten.
    batch.reset();
    for (uint32_t v = 0; v < vehicleCount; ++v)
    {
        VehicleNoDrive& vehicle = *vehicles[v];
        RigidDynamic* actor = vehicle.getRigidDynamicActor();
        const VehicleWheelsSimData& sim = vehicle.simData();
        if (actor == nullptr)
            continue;
        btTransform massFrame = actor->getLibraryBody()->getCenterOfMassTransform();
        for (uint32_t w = 0; w < sim.getNbWheels(); ++w)
        {
            // Cleared before the early exits below, so a disabled, directionless or uncast wheel
            // does not keep the previous step's hit.
            vehicle.dynData().SetSuspensionHit(w, nullptr);
            if (sim.getIsWheelDisabled(w))
                continue;
            const VehicleSuspensionData& suspension = sim.getSuspensionData(w);
            btVector3 direction = massFrame.getBasis() * ToLibrary(sim.getSuspTravelDirection(w));
            // Skips a direction shorter than 1e-6, which normalize could not turn into a
            // meaningful unit vector.
            if (direction.length2() < 1e-12f)
                continue;
            direction.normalize();
            // From the wheel's centre at full compression down to its bottom at full droop.
            btVector3 top = massFrame * ToLibrary(sim.getWheelCentreOffset(w)) - direction * suspension.maxCompression;
            // With compression 0.3, droop 0.1 and radius 0.35 the ray is 0.75 long: it starts 0.3
            // above the wheel's centre and ends 0.45 below it.
            float length = suspension.maxCompression + suspension.maxDroop + sim.getWheelData(w).radius;
            // Read before the cast, which advances the count: this is the slot the ray will fill.
            uint32_t index = batch.getNbResults();
            // A full batch does not end the loop, because the remaining wheels still need their
            // old hits cleared.
            if (!batch.raycast(FromLibrary(top), FromLibrary(direction), length, sim.getSceneQueryFilterData(w)))
                continue;
            const RaycastQueryResult& result = batch.getResult(index);
            if (result.hasBlock)
                vehicle.dynData().SetSuspensionHit(w, &result.block);
        }
    }
}
} // namespace PhysicsKit
