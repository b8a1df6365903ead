#pragma once
// Cloth in a game description, with its stored layout.
//
//   {"type": "Cloth", "enabled": true, "stretchingStiffness": 1, "bendingStiffness": 0,
//    "useTethers": true, "useGravity": true, "damping": 0, "externalAcceleration": [0, 0, 0],
//    "randomAcceleration": [0, 0, 0], "worldVelocityScale": 0.5, "worldAccelerationScale": 1,
//    "friction": 0.5, "collisionMassScale": 0, "useContinuousCollision": true,
//    "useVirtualParticles": true, "solverFrequency": 120, "sleepThreshold": 0.1,
//    "coefficients": [{"maxDistance": 0, "collisionSphereDistance": 0.1}, ...],
//    "capsuleColliders": ["Arm"], "sphereColliders": [["Head"], ["Hip", "Knee"]]}
//
// A cloth needs a SkinnedMeshRenderer with a mesh on its own game object. "coefficients" gives
// one record per particle (the mesh's distinct vertex positions, in the order they first occur),
// at most one per vertex of the mesh; a missing field, or particles past the list, are
// unconstrained; a maxDistance of 0 fixes the particle. "capsuleColliders" names objects of the
// scene with a CapsuleCollider; each entry of "sphereColliders" names one or two objects with a
// SphereCollider (two make a capsule between them). Faults name the field: stiffnesses, damping
// and friction lie within 0 to 1 (stretching above 0), the solver frequency is at least 1, the
// sleep threshold and collision mass scale are not negative.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ClothRecords.h"

class ObjectDataBuilder;
struct SceneDescription;
struct SceneLayout;
struct GameDescription;

void ReadClothComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                        ClothDescription& cloth);
// Once the scene's objects are read: the renderer, its mesh's vertex count and the named colliders.
void CheckClothReferences(const GameDescription& game, const SceneDescription& scene);
void WriteClothComponent(const ClothDescription& cloth, const SceneDescription& scene, const SceneLayout& layout,
                         int64_t gameObjectPathID, ObjectDataBuilder& out);
