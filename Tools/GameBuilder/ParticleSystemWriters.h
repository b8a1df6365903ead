#pragma once
// Particle systems in the description: reading a "ParticleSystem" component and writing it in
// the layout the player stores one in.
//
// JSON form: {"type": "ParticleSystem", the settings ("lengthInSec", "startDelay", "speed",
// "randomSeed", "looping", "prewarm", "playOnAwake", "moveWithTransform"), and one object per
// module named as the player stores it ("InitialModule", "ShapeModule", "EmissionModule",
// "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
// "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
// "ColorBySpeedModule", "CollisionModule", "SubModule")}, each module's keys its stored field names
// (the planes and sub-emitters name game objects of the scene) (the key reference lists
// them). A curve value is a number (a constant) or {"minMaxState", "scalar", "maxCurve",
// "minCurve"}, a colour value [r, g, b, a] bytes (a constant) or {"minMaxState", "maxColor",
// "minColor", "maxGradient", "minGradient"}; the shape's "mesh" names a primitive or one of the
// game's meshes. Values the player corrects when it loads them (a particle cap above a million,
// a negative rate, a mesh without triangles) are written as given: the player clamps them with a
// message.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ParticleSystemRecords.h"

class ObjectDataBuilder;
struct SceneDescription;
struct StoredMeshReference;

// The path IDs (in the scene's file; 0 for none) of the collision planes' transforms and the
// sub-emitters' systems, in their stored order.
struct ParticleSystemReferences
{
    int64_t planes[6] = {};
    int64_t subEmitters[6] = {};
};

void ReadParticleSystemComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                 ParticleSystemDescription& system);
// The names of planes and sub-emitters against the scene's game objects (a sub-emitter's must have
// a ParticleSystem): a fault names the object, the module and the field.
void CheckParticleSystemReferences(const SceneDescription& scene, const DescriptionReading::Place& scenePlace);
// meshFileIndex: the scene file's index of the file the shape's mesh lies in (0 for none).
void WriteParticleSystemComponent(const ParticleSystemDescription& system, const StoredMeshReference& mesh,
                                  int32_t meshFileIndex, const ParticleSystemReferences& references,
                                  int64_t gameObjectPathID, ObjectDataBuilder& out);
