#pragma once
// The records of cloth components: plain data the description's reader fills and the writers read
// (ClothWriters.h: the JSON form, the reading and the stored layout). They are part of the game
// description (GameDescription.h), which includes them; the header includes no reader or writer, so
// the description never reaches one.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"

struct ClothDescription
{
    bool enabled = true;
    float stretchingStiffness = 1;
    float bendingStiffness = 0;
    bool useTethers = true;
    bool useGravity = true;
    float damping = 0;
    float externalAcceleration[3] = {0, 0, 0};
    float randomAcceleration[3] = {0, 0, 0};
    float worldVelocityScale = 0.5f;
    float worldAccelerationScale = 1;
    float friction = 0.5f;
    float collisionMassScale = 0;
    bool useContinuousCollision = true;
    bool useVirtualParticles = true;
    uint32_t solverFrequency = 120;
    float sleepThreshold = 0.1f;
    std::vector<std::array<float, 2>> coefficients; // maxDistance, collisionSphereDistance
    std::vector<std::string> capsuleColliders;
    std::vector<std::pair<std::string, std::string>> sphereColliders; // second empty: one sphere
    DescriptionReading::Place place;
};
