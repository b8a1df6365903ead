#pragma once
// 3D physics in a game description: the physics settings, physic material assets, rigid bodies
// and the box, sphere, capsule and mesh colliders, with their stored layouts.
//
//   "physics": {"gravity": [0, -9.81, 0], "defaultMaterial": "Physics/Rubber",
//               "bounceThreshold": 2, "sleepThreshold": 0.005, "defaultContactOffset": 0.01,
//               "solverIterationCount": 6, "raycastsHitTriggers": true, "enableAdaptiveForce": false,
//               "ignoreLayerCollisions": [[8, 9]]}
//   "physicMaterials": [{"path": "Physics/Rubber", "dynamicFriction": 0.6, "staticFriction": 0.6,
//                        "bounciness": 0.8, "frictionCombine": "average", "bounceCombine": "maximum"}]
//   {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0.05, "useGravity": true,
//    "isKinematic": false, "interpolation": "none", "constraints": 0, "collisionDetection": "discrete"}
//   {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1], "isTrigger": false,
//    "material": "Physics/Rubber", "enabled": true}
//   {"type": "SphereCollider", "center": [0, 0, 0], "radius": 0.5, ...}
//   {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.5, "height": 2, "direction": "y", ...}
//   {"type": "MeshCollider", "mesh": "Cube", "convex": false, "isTrigger": false, "material": ..., "enabled": true}
//   {"type": "ConstantForce", "force": [0, 0, 0], "relativeForce": [0, 0, 0], "torque": [0, 0, 0],
//    "relativeTorque": [0, 0, 0], "enabled": true}
//   {"type": "CharacterController", "height": 2, "radius": 0.3, "slopeLimit": 45, "stepOffset": 0.3,
//    "skinWidth": 0.08, "minMoveDistance": 0.001, "center": [0, 0, 0], "material": ..., "enabled": true}
// A character controller's radius, height and skin width are positive, its step offset within 0
// and its height, its slope limit within 0 to 180; it cannot be a trigger.
//   {"type": "WheelCollider", "center": [0, 0, 0], "radius": 0.5, "suspensionDistance": 0.3,
//    "suspensionSpring": {"spring": 35000, "damper": 4500, "targetPosition": 0.5},
//    "forceAppPointDistance": 0, "mass": 20, "wheelDampingRate": 0.25,
//    "forwardFriction": {"extremumSlip": 0.4, "extremumValue": 1, "asymptoteSlip": 0.8,
//                        "asymptoteValue": 0.5, "stiffness": 1},
//    "sidewaysFriction": {...: 0.2, 1, 0.5, 0.75, 1}, "enabled": true}
// A wheel's radius and mass are positive, its lengths, spring, damper and damping rate not
// negative, its target position within 0-1; a friction curve's values are not negative and its
// asymptote slip is not below its extremum slip.
//
// A mesh collider's "mesh" is a built-in primitive (Cube, Sphere, Capsule, Cylinder, Plane, Quad)
// or the path of one of the game's meshes; only a convex one may be a trigger.
// Physic materials are resources (loadable with Resources.Load) stored in "resources.assets";
// "defaultMaterial" and a collider's "material" name one by its path. Combine modes are
// "average", "multiply", "minimum" or "maximum". "ignoreLayerCollisions" lists layer pairs (0-31)
// that do not collide. Faults name the field: masses must be positive, sizes and radii not
// negative, frictions not negative, bounciness within 0-1.
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/PhysicsRecords.h"

class ObjectDataBuilder;
class SerializedFileWriter;
struct GameDescription;

void ReadPhysicsSettings(const DescriptionReading::json& given, GameDescription& game);
// The layer pairs (0-31) of the key (an array of [layer, layer]) cleared both ways in the matrix;
// nothing when the key is absent. Shared by the 3D and 2D settings.
void ReadIgnoredLayerPairs(const DescriptionReading::json& given, const char* key,
                           const DescriptionReading::Place& place, std::array<uint32_t, 32>& matrix);
void ReadPhysicMaterialAssets(const DescriptionReading::json& given, GameDescription& game);
void WritePhysicMaterialAssets(const GameDescription& game, SerializedFileWriter& file);
// resourcesFileIndex: the index of "resources.assets" in the writing file (0 without resources).
void WritePhysicsManager(const GameDescription& game, int32_t resourcesFileIndex, ObjectDataBuilder& out);

void ReadRigidbodyComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                            RigidbodyDescription& body);
void WriteRigidbodyComponent(const RigidbodyDescription& body, int64_t gameObjectPathID, ObjectDataBuilder& out);
void ReadMeshColliderComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                               const GameDescription& game, MeshColliderDescription& collider);
// meshFileIndex: the file the mesh lies in (the built-in resources or the game's resources).
void WriteMeshColliderComponent(const GameDescription& game, const MeshColliderDescription& collider,
                                int32_t resourcesFileIndex, int32_t meshFileIndex, int64_t gameObjectPathID,
                                ObjectDataBuilder& out);
// kind: 0 box, 1 sphere, 2 capsule.
void ReadPrimitiveColliderComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                    const GameDescription& game, int kind, PrimitiveColliderDescription& collider);
void WritePrimitiveColliderComponent(const GameDescription& game, const PrimitiveColliderDescription& collider,
                                     int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);
void ReadConstantForceComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                ConstantForceDescription& push);
void WriteConstantForceComponent(const ConstantForceDescription& push, int64_t gameObjectPathID,
                                 ObjectDataBuilder& out);

void ReadCharacterControllerComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                      const GameDescription& game, CharacterControllerDescription& controller);
void WriteCharacterControllerComponent(const GameDescription& game, const CharacterControllerDescription& controller,
                                       int32_t resourcesFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);

void ReadWheelColliderComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                WheelColliderDescription& wheel);
void WriteWheelColliderComponent(const WheelColliderDescription& wheel, int64_t gameObjectPathID,
                                 ObjectDataBuilder& out);
