#pragma once
// The legacy particle components in a game description, with their stored layouts:
//
//   {"type": "EllipsoidParticleEmitter", "emit": true, "minSize": 0.1, "maxSize": 0.1,
//    "minEnergy": 3, "maxEnergy": 3, "minEmission": 50, "maxEmission": 50, "worldVelocity": [0, 1, 0],
//    "localVelocity": [0, 0, 0], "rndVelocity": [0, 0, 0], "emitterVelocityScale": 0.05,
//    "tangentVelocity": [0, 0, 0], "angularVelocity": 0, "rndAngularVelocity": 0,
//    "rndRotation": false, "useWorldSpace": true, "oneShot": false, "enabled": true,
//    "ellipsoid": [1, 1, 1], "minEmitterRange": 0}
//   {"type": "MeshParticleEmitter", the emitter's keys, "mesh": a primitive or one of the game's
//    meshes, "interpolateTriangles": false, "systematic": false, "minNormalVelocity": 0,
//    "maxNormalVelocity": 0}
//   {"type": "ParticleAnimator", "doesAnimateColor": true, "colorAnimation": five [r, g, b, a]
//    bytes, "worldRotationAxis", "localRotationAxis", "sizeGrow", "rndForce", "force", "damping"
//    (0 to 1), "stopSimulation", "autodestruct"}
//   {"type": "ParticleRenderer", the renderer base's keys, "renderMode" (one of "billboard",
//    "stretched", "sortedBillboard", "horizontalBillboard", "verticalBillboard", "stretchedAhead"),
//    "lengthScale", "velocityScale", "maxParticleSize", "cameraVelocityScale", "xTile", "yTile",
//    "cycles"}
//   {"type": "WorldParticleCollider", "bounceFactor", "collisionEnergyLoss", "collidesWith" (a
//    layer mask), "sendCollisionMessage", "minKillVelocity"}
//
// Faults name the field.
#include <cstdint>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/LegacyParticleRecords.h"

class ObjectDataBuilder;
struct GameDescription;

// ellipsoid: the ellipsoid emitter's keys, else the mesh emitter's (its mesh resolved in game).
void ReadLegacyEmitterComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                const GameDescription& game, bool ellipsoid, LegacyEmitterDescription& emitter);
void WriteLegacyEmitterComponent(const LegacyEmitterDescription& emitter, bool ellipsoid, int32_t meshFileIndex,
                                 int64_t gameObjectPathID, ObjectDataBuilder& out);

void ReadParticleAnimatorComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                   ParticleAnimatorDescription& animator);
void WriteParticleAnimatorComponent(const ParticleAnimatorDescription& animator, int64_t gameObjectPathID,
                                    ObjectDataBuilder& out);

void ReadLegacyParticleRendererComponent(const DescriptionReading::json& component,
                                         const DescriptionReading::Place& place, const GameDescription& game,
                                         LegacyParticleRendererDescription& renderer);
void WriteLegacyParticleRendererComponent(const LegacyParticleRendererDescription& renderer,
                                          const std::vector<int32_t>& materialFileIndices, int64_t gameObjectPathID,
                                          ObjectDataBuilder& out);

void ReadWorldParticleColliderComponent(const DescriptionReading::json& component,
                                        const DescriptionReading::Place& place,
                                        WorldParticleColliderDescription& collider);
void WriteWorldParticleColliderComponent(const WorldParticleColliderDescription& collider, int64_t gameObjectPathID,
                                         ObjectDataBuilder& out);
