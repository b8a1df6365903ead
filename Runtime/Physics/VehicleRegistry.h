#pragma once
// The physics manager's registry of wheel vehicles: every kit vehicle with its wheels' query
// results, the one batch of suspension rays cast for all wheels in each step, and the vehicle
// update with the scene's gravity. A vehicle's number (index + 1) sits in the upper 16 bits of
// query filter word 2 of its actor's shapes and of its wheels' rays, so no wheel hits its own car.
#include <cstdint>
#include "External/PhysicsKit/KitQuery.h"

namespace PhysicsKit
{
class Scene;
class Shape;
class VehicleNoDrive;
struct WheelQueryResult;
} // namespace PhysicsKit

// Made with the main scene and released before it (or when it is replaced).
void CreateVehicleRegistry(PhysicsKit::Scene& scene);
// Frees the query memory and every registered kit vehicle; the bodies that owned them forget
// them (their wheels keep no slot).
void ReleaseVehicles();

// Registers a vehicle with its results (one per slot); gives its index.
int AddVehicle(PhysicsKit::VehicleNoDrive* vehicle, PhysicsKit::WheelQueryResult* results, uint32_t wheelCount);
// Unregisters; the last vehicle moves into the freed index (its body learns the new index).
void RemoveVehicle(int index);
// Before the scene's simulate: renumber moved vehicles, grow the query memory, cast all wheels'
// rays in one batch and advance all vehicles by dt.
void UpdateVehicles(float dt);

// The vehicle pre-filter of the suspension rays.
PhysicsKit::QueryHitType VehiclePreFilter(const PhysicsKit::FilterData& rayData,
                                          const PhysicsKit::FilterData& shapeData, const PhysicsKit::Shape& shape);

// What tests and diagnostics read.
int GetVehicleCount();
PhysicsKit::VehicleNoDrive* GetVehicleAt(int index);
uint32_t GetTotalWheelCount();
uint32_t GetWheelQueryCapacity();
