#pragma once
// The renderer of a particle system in the description: reading a "ParticleSystemRenderer"
// component and writing it in the layout the player stores one in.
//
// JSON form: {"type": "ParticleSystemRenderer", the renderer base's keys, "renderMode" (one of
// "billboard", "stretched", "horizontal", "vertical", "mesh"), "sortMode" (one of "none",
// "distance", "oldestInFront", "youngestInFront"), "maxParticleSize", "cameraVelocityScale",
// "velocityScale", "lengthScale", "sortingFudge", "normalDirection", "meshes" (up to four mesh
// names: primitives or the game's meshes, for "mesh")}.
#include <array>
#include <cstdint>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/ParticleSystemRecords.h"

class ObjectDataBuilder;
struct GameDescription;

void ReadParticleSystemRendererComponent(const DescriptionReading::json& component,
                                         const DescriptionReading::Place& place, const GameDescription& game,
                                         ParticleSystemRendererDescription& renderer);
// meshFileIndices: the scene file's index of each mesh's file (0 for none).
void WriteParticleSystemRendererComponent(const ParticleSystemRendererDescription& renderer,
                                          const std::vector<int32_t>& materialFileIndices,
                                          const std::array<int32_t, 4>& meshFileIndices, int64_t gameObjectPathID,
                                          ObjectDataBuilder& out);
