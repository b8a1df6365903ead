#pragma once
// 2D physics in a game description: the 2D physics settings, 2D physics material assets and 2D
// rigid bodies, with their stored layouts.
//
//   "physics2D": {"gravity": [0, -9.81], "defaultMaterial": "Physics2D/Ice", "velocityIterations": 8,
//                 "positionIterations": 3, "velocityThreshold": 1, "maxLinearCorrection": 0.2,
//                 "maxAngularCorrection": 8, "maxTranslationSpeed": 100, "maxRotationSpeed": 360,
//                 "minPenetrationForPenalty": 0.01, "baumgarteScale": 0.2, "baumgarteTimeOfImpactScale": 0.75,
//                 "timeToSleep": 0.5, "linearSleepTolerance": 0.01, "angularSleepTolerance": 2,
//                 "raycastsHitTriggers": true, "raycastsStartInColliders": true, "changeStopsCallbacks": false,
//                 "ignoreLayerCollisions": [[8, 9]]}
//   "physicsMaterials2D": [{"path": "Physics2D/Ice", "friction": 0.05, "bounciness": 0}]
//   {"type": "Rigidbody2D", "mass": 1, "drag": 0, "angularDrag": 0.05, "gravityScale": 1, "fixedAngle": false,
//    "isKinematic": false, "interpolation": "none", "sleepMode": "startAwake", "collisionDetection": "discrete"}
//
// Angles are degrees. Iteration counts are at least 1; the tuning values lie within 0.0001 and
// 1000000 (the minimum penetration within 0.0001 and 1); frictions and bounciness within 0 and
// 100000; a body's mass within 0.0001 and 1000000, its drags within 0 and 1000000 and its gravity
// scale within -1000000 and 1000000. 2D physics materials are resources (loadable with
// Resources.Load) stored in "resources.assets" after the movie textures; "defaultMaterial" names
// one by its path. "ignoreLayerCollisions" lists layer pairs (0-31) that do not collide. Faults
// name the field.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/Physics2DRecords.h"

class ObjectDataBuilder;
class SerializedFileWriter;
struct GameDescription;

void ReadPhysics2DSettings(const DescriptionReading::json& given, GameDescription& game);
void ReadPhysicsMaterial2DAssets(const DescriptionReading::json& given, GameDescription& game);
void WritePhysicsMaterial2DAssets(const GameDescription& game, SerializedFileWriter& file);
// resourcesFileIndex: the index of "resources.assets" in the writing file (0 without resources).
void WritePhysics2DSettings(const GameDescription& game, int32_t resourcesFileIndex, ObjectDataBuilder& out);

// A fault naming the key unless the path is empty or one of the game's 2D physics materials.
void CheckPhysicsMaterial2DPath(const GameDescription& game, const std::string& path,
                                const DescriptionReading::Place& place, const char* key);
// A "PPtr<PhysicsMaterial2D>" to the material at the path, or a null one for an empty path.
void WritePhysicsMaterial2DReference(const GameDescription& game, const std::string& path, int32_t resourcesFileIndex,
                                     const char* name, ObjectDataBuilder& out);

void ReadRigidbody2DComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                              Rigidbody2DDescription& body);
void WriteRigidbody2DComponent(const Rigidbody2DDescription& body, int64_t gameObjectPathID, ObjectDataBuilder& out);
