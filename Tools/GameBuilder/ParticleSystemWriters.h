#pragma once
// Particle systems in the description: reading a "ParticleSystem" component and writing it in
// the layout the player stores one in.
//
// JSON form: {"type": "ParticleSystem", the settings ("lengthInSec", "startDelay", "speed",
// "randomSeed", "looping", "prewarm", "playOnAwake", "moveWithTransform"), and one object per
// module named as the player stores it ("InitialModule", "ShapeModule", "EmissionModule",
// "SizeModule", "RotationModule", "ColorModule", "UVModule", "VelocityModule", "ForceModule",
// "ExternalForcesModule", "ClampVelocityModule", "SizeBySpeedModule", "RotationBySpeedModule",
// "ColorBySpeedModule", "CollisionModule": its values, not yet its planes)}, each module's keys its
// stored field names (the key reference lists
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
struct StoredMeshReference;

void ReadParticleSystemComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                                 ParticleSystemDescription& system);
// meshFileIndex: the scene file's index of the file the shape's mesh lies in (0 for none).
void WriteParticleSystemComponent(const ParticleSystemDescription& system, const StoredMeshReference& mesh,
                                  int32_t meshFileIndex, int64_t gameObjectPathID, ObjectDataBuilder& out);
