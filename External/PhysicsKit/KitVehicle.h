#pragma once
// Vehicles without a drive model: a dynamic actor carried by raycast wheels. Each wheel has a
// suspension (a spring along its travel direction that carries its sprung mass at rest), a
// wheel (radius, mass, damping, the torques set on the vehicle) and a tyre whose forces come
// from a host function. One batch of suspension rays per step (VehicleSuspensionRaycasts), then
// VehicleUpdates turns the hits into suspension and tyre impulses on the actors and spins the
// wheels. All offsets and directions are in the actor's centre-of-mass frame.
#include <cstdint>
#include "External/PhysicsKit/KitArray.h"
#include "External/PhysicsKit/KitQuery.h"
#include "External/PhysicsKit/KitTypes.h"

namespace PhysicsKit
{
class Physics;
class RigidActor;
class RigidDynamic;
class Scene;
class Shape;

struct VehicleSuspensionData
{
    float springStrength = 0;
    float springDamperRate = 0;
    float maxCompression = 0.3f;
    float maxDroop = 0.1f;
    float sprungMass = 0;
    float camberAtRest = 0;
    float camberAtMaxCompression = 0;
    float camberAtMaxDroop = 0;
};

struct VehicleWheelData
{
    float radius = 0;
    float width = 0;
    float mass = 20;
    float moi = 0;
    float dampingRate = 0.25f;
    float maxBrakeTorque = 1500;
    float maxHandBrakeTorque = 0;
    float maxSteer = 0;
    float toeAngle = 0;
};

struct VehicleTireData
{
    float latStiffX = 2;
    float latStiffY = 17.95f;
    float longitudinalStiffnessPerUnitGravity = 1000;
    float camberStiffnessPerUnitGravity = 5.729578f;
    float frictionVsSlipGraph[3][2] = {{0, 1}, {0.1f, 1}, {1, 1}};
    uint32_t type = 0;
};

// The tyre load is normalised by the rest load (sprung mass x gravity) and clamped to
// [minNormalisedLoad, maxNormalisedLoad] before it reaches the tyre function.
struct VehicleTireLoadFilterData
{
    float minNormalisedLoad = 0;
    float maxNormalisedLoad = 3;
};

// The host's tyre model: from the wheel's tyre-force data, the slips, the wheel radius and the
// tyre load, the torque on the wheel and the forces along the tyre's longitudinal and lateral
// directions.
using TireForceFunction = void (*)(const void* tireForceData, float longitudinalSlip, float lateralSlip,
                                   float wheelRadius, float tireLoad, float& wheelTorque, float& longitudinalForce,
                                   float& lateralForce, float& aligningMoment);

// The surface type of a wheel whose ray met nothing the table knows.
constexpr uint32_t kUnknownTireSurfaceType = 0xffffffffu;

// What the vehicle update reports of one wheel after each step.
struct WheelQueryResult
{
    Vec3 suspLineStart;
    Vec3 suspLineDir;
    float suspLineLength = 0;
    bool isInAir = true;
    RigidActor* tireContactActor = nullptr;
    Shape* tireContactShape = nullptr;
    uint32_t tireSurfaceType = kUnknownTireSurfaceType;
    Vec3 tireContactPoint;
    Vec3 tireContactNormal;
    float tireFriction = 0;
    float suspJounce = 0;
    float suspSpringForce = 0;
    Vec3 tireLongitudinalDir;
    Vec3 tireLateralDir;
    float longitudinalSlip = 0;
    float lateralSlip = 0;
    float steerAngle = 0;
    Transform localPose;
};

struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// The per-wheel description of a vehicle: fixed data that the host sets slot by slot.
class VehicleWheelsSimData
{
public:
    explicit VehicleWheelsSimData(uint32_t wheelCount);
    uint32_t getNbWheels() const { return static_cast<uint32_t>(m_Wheels.size()); }

    const VehicleSuspensionData& getSuspensionData(uint32_t wheel) const { return m_Wheels[wheel].suspension; }
    void setSuspensionData(uint32_t wheel, const VehicleSuspensionData& data) { m_Wheels[wheel].suspension = data; }
    const VehicleWheelData& getWheelData(uint32_t wheel) const { return m_Wheels[wheel].wheel; }
    void setWheelData(uint32_t wheel, const VehicleWheelData& data) { m_Wheels[wheel].wheel = data; }
    const VehicleTireData& getTireData(uint32_t wheel) const { return m_Wheels[wheel].tire; }
    void setTireData(uint32_t wheel, const VehicleTireData& data) { m_Wheels[wheel].tire = data; }
    const Vec3& getSuspTravelDirection(uint32_t wheel) const { return m_Wheels[wheel].travelDirection; }
    void setSuspTravelDirection(uint32_t wheel, const Vec3& direction) { m_Wheels[wheel].travelDirection = direction; }
    const Vec3& getWheelCentreOffset(uint32_t wheel) const { return m_Wheels[wheel].centreOffset; }
    void setWheelCentreOffset(uint32_t wheel, const Vec3& offset) { m_Wheels[wheel].centreOffset = offset; }
    const Vec3& getSuspForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].suspensionForcePoint; }
    void setSuspForceAppPointOffset(uint32_t wheel, const Vec3& offset)
    {
        m_Wheels[wheel].suspensionForcePoint = offset;
    }
    const Vec3& getTireForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].tireForcePoint; }
    void setTireForceAppPointOffset(uint32_t wheel, const Vec3& offset) { m_Wheels[wheel].tireForcePoint = offset; }
    int32_t getWheelShapeMapping(uint32_t wheel) const { return m_Wheels[wheel].shapeMapping; }
    void setWheelShapeMapping(uint32_t wheel, int32_t shape) { m_Wheels[wheel].shapeMapping = shape; }
    const FilterData& getSceneQueryFilterData(uint32_t wheel) const { return m_Wheels[wheel].queryFilter; }
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data) { m_Wheels[wheel].queryFilter = data; }

    void enableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = false; }
    void disableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = true; }
    bool getIsWheelDisabled(uint32_t wheel) const { return m_Wheels[wheel].disabled; }

    // Below the longitudinal speed threshold each update runs stepsBelow sub-steps, else stepsAbove.
    void setSubStepCount(float thresholdLongitudinalSpeed, uint32_t stepsBelow, uint32_t stepsAbove);
    float getSubStepThreshold() const { return m_SubStepThreshold; }
    uint32_t getSubStepsBelow() const { return m_SubStepsBelow; }
    uint32_t getSubStepsAbove() const { return m_SubStepsAbove; }
    void setMinLongSlipDenominator(float denominator) { m_MinLongSlipDenominator = denominator; }
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    const VehicleTireLoadFilterData& getTireLoadFilterData() const { return m_TireLoadFilter; }
    void setTireLoadFilterData(const VehicleTireLoadFilterData& data) { m_TireLoadFilter = data; }

    // Copies every per-wheel datum of the source's slot into this one's slot.
    void copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t targetWheel);

private:
    struct Wheel
    {
        VehicleSuspensionData suspension;
        VehicleWheelData wheel;
        VehicleTireData tire;
        Vec3 travelDirection = Vec3(0, -1, 0);
        Vec3 centreOffset;
        Vec3 suspensionForcePoint;
        Vec3 tireForcePoint;
        int32_t shapeMapping = -1;
        FilterData queryFilter;
        bool disabled = false;
    };
    KitArray<Wheel> m_Wheels;
    float m_SubStepThreshold = 5;
    uint32_t m_SubStepsBelow = 3;
    uint32_t m_SubStepsAbove = 1;
    float m_MinLongSlipDenominator = 4;
    VehicleTireLoadFilterData m_TireLoadFilter;
};

// The per-wheel state that changes as the vehicle drives.
class VehicleWheelsDynData
{
public:
    explicit VehicleWheelsDynData(uint32_t wheelCount);
    void setWheelRotationSpeed(uint32_t wheel, float speed) { m_Wheels[wheel].rotationSpeed = speed; }
    float getWheelRotationSpeed(uint32_t wheel) const { return m_Wheels[wheel].rotationSpeed; }
    void setWheelRotationAngle(uint32_t wheel, float angle) { m_Wheels[wheel].rotationAngle = angle; }
    float getWheelRotationAngle(uint32_t wheel) const { return m_Wheels[wheel].rotationAngle; }
    void setUserData(uint32_t wheel, void* data) { m_Wheels[wheel].userData = data; }
    void* getUserData(uint32_t wheel) const { return m_Wheels[wheel].userData; }
    void setTireForceShaderData(uint32_t wheel, const void* data) { m_Wheels[wheel].tireForceData = data; }
    const void* getTireForceShaderData(uint32_t wheel) const { return m_Wheels[wheel].tireForceData; }
    void setTireForceShaderFunction(TireForceFunction function) { m_TireForce = function; }
    TireForceFunction getTireForceShaderFunction() const { return m_TireForce; }
    void setToRestState();

    // Internal to the kit: the last suspension ray's hit, kept from the batch to the update.
    void SetSuspensionHit(uint32_t wheel, const QueryHit* hit);
    const QueryHit* GetSuspensionHit(uint32_t wheel) const;

private:
    struct Wheel
    {
        float rotationSpeed = 0;
        float rotationAngle = 0;
        void* userData = nullptr;
        const void* tireForceData = nullptr;
        // The last suspension ray's hit (kept between the batch and the update).
        bool hasHit = false;
        QueryHit hit;
    };
    KitArray<Wheel> m_Wheels;
    TireForceFunction m_TireForce = nullptr;
};

// A vehicle whose wheels take their drive torque, brake torque and steer angle straight from the
// host (no engine, gears or differential).
class VehicleNoDrive
{
public:
    // A vehicle of the given number of wheel slots (null, reported, for 0).
    static VehicleNoDrive* allocate(uint32_t wheelCount);
    // Takes the actor and a copy of the wheels' description; refuses (reports) a description with
    // another wheel count.
    bool setup(Physics& physics, RigidDynamic& actor, const VehicleWheelsSimData& simData);
    // Wheels still, torques and steer angles 0.
    void setToRestState();
    void free();

    void setDriveTorque(uint32_t wheel, float torque);
    void setBrakeTorque(uint32_t wheel, float torque);
    void setSteerAngle(uint32_t wheel, float radians);
    float getDriveTorque(uint32_t wheel) const;
    float getBrakeTorque(uint32_t wheel) const;
    float getSteerAngle(uint32_t wheel) const;
    RigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return m_SimData.getNbWheels(); }

    VehicleWheelsSimData& simData() { return m_SimData; }
    const VehicleWheelsSimData& simData() const { return m_SimData; }
    VehicleWheelsDynData& dynData() { return m_DynData; }
    const VehicleWheelsDynData& dynData() const { return m_DynData; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    explicit VehicleNoDrive(uint32_t wheelCount);

    struct Controls
    {
        float drive = 0;
        float brake = 0;
        float steer = 0;
    };
    VehicleWheelsSimData m_SimData;
    VehicleWheelsDynData m_DynData;
    KitArray<Controls> m_Controls;
    RigidDynamic* m_Actor = nullptr;
};

// The friction of each pair of tyre type and drivable surface type.
class VehicleDrivableSurfaceToTireFrictionPairs
{
public:
    static VehicleDrivableSurfaceToTireFrictionPairs* allocate(uint32_t tireTypes, uint32_t surfaceTypes);
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float friction);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    VehicleDrivableSurfaceToTireFrictionPairs(uint32_t tireTypes, uint32_t surfaceTypes);
    uint32_t m_TireTypes;
    uint32_t m_SurfaceTypes;
    KitArray<float> m_Friction;
};

// The batch query's pre-filter: from the ray's and the candidate shape's query filter data,
// whether the shape blocks the ray (kNone skips it).
using BatchQueryPreFilterShader = QueryHitType (*)(const FilterData& rayData, const FilterData& shapeData,
                                                   const Shape& shape);

// The answer to one ray of a batch: a blocking hit or none.
struct RaycastQueryResult
{
    bool hasBlock = false;
    QueryHit block;
};

struct BatchQueryDesc
{
    BatchQueryPreFilterShader preFilterShader = nullptr;
    RaycastQueryResult* raycastResultBuffer = nullptr;
    uint32_t maxRaycasts = 0;
};

// Rays cast together against one scene's query shapes; results go into the host's buffer.
class BatchQuery
{
public:
    // Null (reported) without a result buffer.
    static BatchQuery* create(Scene& scene, const BatchQueryDesc& desc);
    // Casts a ray into the next result slot; false when the buffer is full.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData);
    uint32_t getNbResults() const { return m_Used; }
    const RaycastQueryResult& getResult(uint32_t index) const { return m_Desc.raycastResultBuffer[index]; }
    void reset() { m_Used = 0; }
    uint32_t getCapacity() const { return m_Desc.maxRaycasts; }
    void release();

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    BatchQuery(Scene& scene, const BatchQueryDesc& desc) : m_Scene(&scene), m_Desc(desc) {}
    Scene* m_Scene;
    BatchQueryDesc m_Desc;
    uint32_t m_Used = 0;
};

// Casts each enabled wheel's suspension ray of every vehicle (in vehicle and slot order) through
// the batch; wheels past the batch's capacity meet nothing this step.
void VehicleSuspensionRaycasts(BatchQuery& batch, uint32_t vehicleCount, VehicleNoDrive** vehicles);

// Advances every vehicle by dt: suspension and tyre impulses on its actor, wheel spins and
// angles, and the wheels' query results (results[i] for vehicles[i], one per slot). Sleeping and
// kinematic actors are left alone.
void VehicleUpdates(float dt, const Vec3& gravity, const VehicleDrivableSurfaceToTireFrictionPairs& frictionPairs,
                    uint32_t vehicleCount, VehicleNoDrive** vehicles, VehicleWheelQueryResult* results);

// The sprung masses that hold a body of total mass in balance on wheels at the given centre
// offsets (with its centre of mass at centreOfMass), gravity along axis gravityDirection (0 x,
// 1 y, 2 z): they sum to the total and their moments about the centre of mass vanish. The
// least-norm answer is taken; wheels in a line share along that line; masses may come out
// negative for wheels that cannot hold the body.
void VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* wheelCentreOffsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses);
} // namespace PhysicsKit
