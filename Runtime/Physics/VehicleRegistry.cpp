/*
 * Keeps the wheeled vehicles of one physics scene in a single static registry and moves them on by
 * one step at a time. CreateVehicleRegistry has to run first, as UpdateVehicles returns at once
 * without a scene. Vehicles are addressed by index, and removal fills the gap with the last
 * vehicle, so an index can change and is passed back to the body. The index plus one is also
 * written into the filter data of the vehicle's shapes and rays, where VehiclePreFilter uses it to
 * let rays pass through their own car. These numbers are brought up to date at the start of the
 * next update.
 */
#include "Runtime/Physics/VehicleRegistry.h"
#include <vector>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"
#include "External/PhysicsKit/KitVehicle.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsFilter.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
constexpr uint32_t kFirstQueryCapacity = 128;
// Extra room when the block is replaced: a total of 140 wheels gives 172 results, so 32 more
// wheels fit before it is replaced again.
constexpr uint32_t kQueryCapacityMargin = 32;

// The query memory: one block holding the results of a batch of `capacity` rays.
struct WheelQueryMemory
{
    // The raw allocation; `results` is built inside it and goes with it, so the block is the one
    // pointer to free.
    void* block = nullptr;
    PhysicsKit::RaycastQueryResult* results = nullptr;
    uint32_t capacity = 0;
};

struct VehicleRegistry
{
    PhysicsKit::Scene* scene = nullptr;
    // Runs parallel to `results`: entry i of both belongs to the same vehicle, so adding, moving
    // and removing must touch both.
    std::vector<PhysicsKit::VehicleNoDrive*> vehicles;
    std::vector<PhysicsKit::VehicleWheelQueryResult> results;
    // Indices waiting for Renumber. `dirtyBits` tells whether an index is already waiting, which
    // keeps repeated marks from queueing it again.
    std::vector<int> dirty;
    std::vector<bool> dirtyBits;
    // Sum of the wheel counts, with a vehicle's count rounded up to a multiple of four. It is
    // therefore at least the real number of wheels.
    uint32_t totalWheels = 0;
    WheelQueryMemory memory;
    PhysicsKit::BatchQuery* batch = nullptr;
    PhysicsKit::VehicleDrivableSurfaceToTireFrictionPairs* friction = nullptr;
};
VehicleRegistry s_Registry;

// Needs the scene to be set, and the previous batch and block to be freed, since it overwrites
// their pointers.
void AllocateQueryMemory(uint32_t capacity)
{
    size_t bytes = sizeof(PhysicsKit::RaycastQueryResult) * capacity;
    s_Registry.memory.block = KAVRI_MALLOC_ALIGNED(kMemPhysics, bytes, 16);
    s_Registry.memory.results = new (s_Registry.memory.block) PhysicsKit::RaycastQueryResult[capacity];
    s_Registry.memory.capacity = capacity;
    PhysicsKit::BatchQueryDesc desc;
    desc.preFilterShader = &VehiclePreFilter;
    desc.raycastResultBuffer = s_Registry.memory.results;
    desc.maxRaycasts = capacity;
    s_Registry.batch = PhysicsKit::BatchQuery::create(*s_Registry.scene, desc);
}

void FreeQueryMemory()
{
    // The batch writes into the block, so it is released before the memory under it.
    if (s_Registry.batch != nullptr)
        s_Registry.batch->release();
    s_Registry.batch = nullptr;
    if (s_Registry.memory.block != nullptr)
        KAVRI_FREE(kMemPhysics, s_Registry.memory.block);
    // Back to null and capacity 0, so a second call finds nothing to free.
    s_Registry.memory = WheelQueryMemory();
}

void MarkDirty(int index)
{
    // Grows past the index with room to spare: index 256 in 256 bits makes 513.
    if (size_t(index) >= s_Registry.dirtyBits.size())
        s_Registry.dirtyBits.resize(size_t(index) * 2 + 1, false);
    if (!s_Registry.dirtyBits[index])
    {
        s_Registry.dirtyBits[index] = true;
        s_Registry.dirty.push_back(index);
    }
}

// Replaces the upper half of word2 and keeps the lower half, which holds other filter bits such as
// 0x10. The plus one keeps 0 free for "no vehicle": index 2 gives 0x30000.
uint32_t WithVehicleNumber(uint32_t word2, int index) { return (word2 & 0xFFFFu) | (uint32_t(index + 1) << 16); }

// Writes the vehicle number into its actor's shapes and its wheels' rays.
void Renumber(int index)
{
    PhysicsKit::VehicleNoDrive& vehicle = *s_Registry.vehicles[index];
    if (PhysicsKit::RigidDynamic* actor = vehicle.getRigidDynamicActor())
    {
        PhysicsKit::Shape* shapes[8];
        // Fetches the shapes in groups of eight through a fixed array; ten shapes take two rounds,
        // of eight and two.
        for (uint32_t start = 0; start < actor->getNbShapes(); start += 8)
        {
            uint32_t count = actor->getShapes(shapes, 8, start);
            for (uint32_t i = 0; i < count; ++i)
            {
                PhysicsKit::FilterData data = shapes[i]->getQueryFilterData();
                data.word2 = WithVehicleNumber(data.word2, index);
                shapes[i]->setQueryFilterData(data);
            }
        }
    }
    // The rays must get the same number as the shapes, because the filter compares the two.
    PhysicsKit::VehicleWheelsSimData& sim = vehicle.simData();
    for (uint32_t w = 0; w < sim.getNbWheels(); ++w)
    {
        PhysicsKit::FilterData data = sim.getSceneQueryFilterData(w);
        data.word2 = WithVehicleNumber(data.word2, index);
        sim.setSceneQueryFilterData(w, data);
    }
}
} // namespace

void CreateVehicleRegistry(PhysicsKit::Scene& scene)
{
    // Clears whatever an earlier scene left. It must come before the scene is stored, since it
    // sets the scene back to null.
    ReleaseVehicles();
    s_Registry.scene = &scene;
    s_Registry.vehicles.reserve(256);
    s_Registry.results.reserve(256);
    s_Registry.dirtyBits.assign(256, false);
    AllocateQueryMemory(kFirstQueryCapacity);
    s_Registry.friction = PhysicsKit::VehicleDrivableSurfaceToTireFrictionPairs::allocate(1, 1);
}

// Frees the vehicles themselves, unlike RemoveVehicle, which just takes one off the list and
// leaves freeing it to the caller.
void ReleaseVehicles()
{
    FreeQueryMemory();
    if (s_Registry.friction != nullptr)
        s_Registry.friction->release();
    s_Registry.friction = nullptr;
    for (PhysicsKit::VehicleNoDrive* vehicle : s_Registry.vehicles)
    {
        // The body would otherwise keep a freed vehicle.
        if (PhysicsKit::RigidDynamic* actor = vehicle->getRigidDynamicActor())
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
                body->ForgetVehicle();
        vehicle->free();
    }
    s_Registry.vehicles.clear();
    s_Registry.results.clear();
    s_Registry.dirty.clear();
    s_Registry.dirtyBits.clear();
    s_Registry.totalWheels = 0;
    s_Registry.scene = nullptr;
}

// Returns the index the vehicle has for now; a later removal may change it through
// Rigidbody::SetVehicleIndex. The results array stays the caller's: its pointer is kept here and
// not freed.
int AddVehicle(PhysicsKit::VehicleNoDrive* vehicle, PhysicsKit::WheelQueryResult* results, uint32_t wheelCount)
{
    // Rounds up to a multiple of four: a total of 8 and a vehicle with 1 wheel give 12.
    s_Registry.totalWheels = (s_Registry.totalWheels + wheelCount + 3) & ~3u;
    s_Registry.vehicles.push_back(vehicle);
    PhysicsKit::VehicleWheelQueryResult pair;
    pair.wheelQueryResults = results;
    pair.nbWheelQueryResults = wheelCount;
    s_Registry.results.push_back(pair);
    int index = int(s_Registry.vehicles.size()) - 1;
    MarkDirty(index);
    return index;
}

// An index outside the list, such as the -1 of a body without a vehicle, is ignored.
void RemoveVehicle(int index)
{
    if (index < 0 || size_t(index) >= s_Registry.vehicles.size())
        return;
    uint32_t wheels = s_Registry.results[index].nbWheelQueryResults;
    // Takes off exactly what AddVehicle put on: for 3 wheels, 12 - 3 = 9 is rounded down to 8,
    // which removes 4. The minimum keeps the unsigned subtraction from wrapping below 0.
    s_Registry.totalWheels = (s_Registry.totalWheels - std::min(wheels, s_Registry.totalWheels)) & ~3u;
    int last = int(s_Registry.vehicles.size()) - 1;
    if (index != last)
    {
        PhysicsKit::VehicleNoDrive* moved = s_Registry.vehicles[last];
        s_Registry.vehicles[index] = moved;
        s_Registry.results[index] = s_Registry.results[last];
        // The moved vehicle's body still holds the old index and would otherwise address a slot
        // that is about to disappear.
        if (PhysicsKit::RigidDynamic* actor = moved->getRigidDynamicActor())
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
                body->SetVehicleIndex(index);
        // Its shapes and rays still carry the old number, so they are queued for the next update.
        MarkDirty(index);
    }
    // The last slot goes away. Its index may still be in `dirty`, and with the bit cleared the
    // update passes over it.
    if (size_t(last) < s_Registry.dirtyBits.size())
        s_Registry.dirtyBits[last] = false;
    s_Registry.vehicles.pop_back();
    s_Registry.results.pop_back();
}

// The order matters: numbers first, as the rays are filtered by them, then enough query memory for
// the wheels, then the rays, and last the vehicle update that works with what they found.
void UpdateVehicles(float dt)
{
    if (s_Registry.scene == nullptr)
        return;
    for (int index : s_Registry.dirty)
        if (size_t(index) < s_Registry.dirtyBits.size() && s_Registry.dirtyBits[index])
        {
            // Cleared before the work, so an index queued twice, after a removal and a new vehicle
            // in the same slot, is renumbered once.
            s_Registry.dirtyBits[index] = false;
            if (size_t(index) < s_Registry.vehicles.size())
                Renumber(index);
        }
    s_Registry.dirty.clear();
    std::fill(s_Registry.dirtyBits.begin(), s_Registry.dirtyBits.end(), false);
    // Checked here and not in AddVehicle, so many vehicles added between two steps cause a single
    // replacement. The block does not shrink again when wheels go.
    if (s_Registry.memory.capacity < s_Registry.totalWheels)
    {
        FreeQueryMemory();
        AllocateQueryMemory(s_Registry.totalWheels + kQueryCapacityMargin);
    }
    if (s_Registry.vehicles.empty() || s_Registry.batch == nullptr || s_Registry.friction == nullptr)
        return;
    uint32_t count = uint32_t(s_Registry.vehicles.size());
    PhysicsKit::VehicleSuspensionRaycasts(*s_Registry.batch, count, s_Registry.vehicles.data());
    PhysicsKit::VehicleUpdates(dt, s_Registry.scene->getGravity(), *s_Registry.friction, count,
                               s_Registry.vehicles.data(), s_Registry.results.data());
}

// Decides for one suspension ray and one shape whether the shape stops the ray. The reasons to
// pass through are tested in turn; a shape that none of them fits counts as ground.
PhysicsKit::QueryHitType VehiclePreFilter(const PhysicsKit::FilterData& rayData,
                                          const PhysicsKit::FilterData& shapeData, const PhysicsKit::Shape& shape)
{
    uint32_t rayVehicle = rayData.word2 >> 16, shapeVehicle = shapeData.word2 >> 16;
    // The test against 0 is needed because shapes without a vehicle carry 0; a ray not yet
    // numbered would otherwise match them all and miss the ground.
    if (rayVehicle != 0 && rayVehicle == shapeVehicle)
        return PhysicsKit::QueryHitType::kNone;
    if ((shape.getFlags() & PhysicsKit::kShapeTrigger) != 0)
        return PhysicsKit::QueryHitType::kNone;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // The lowest byte of word0 is the layer on both sides. Without a manager the layer test is
    // skipped and the remaining tests still apply.
    if (manager != nullptr &&
        manager->GetIgnoreLayerCollision(int(rayData.word0 & 0xFFu), int(shapeData.word0 & 0xFFu)))
        return PhysicsKit::QueryHitType::kNone;
    if (CollidersIgnoreEachOther(rayData, shapeData) || (rayData.word2 & 0x10u) != 0 || (shapeData.word2 & 0x10u) != 0)
        return PhysicsKit::QueryHitType::kNone;
    return PhysicsKit::QueryHitType::kBlock;
}

int GetVehicleCount() { return int(s_Registry.vehicles.size()); }

PhysicsKit::VehicleNoDrive* GetVehicleAt(int index)
{
    // Out of range, including -1, gives null instead of reading past the list.
    return index >= 0 && size_t(index) < s_Registry.vehicles.size() ? s_Registry.vehicles[index] : nullptr;
}

// The rounded total that the query memory is sized by, not the exact number of wheels.
uint32_t GetTotalWheelCount() { return s_Registry.totalWheels; }
uint32_t GetWheelQueryCapacity() { return s_Registry.memory.capacity; }
