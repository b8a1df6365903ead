/*
 * Carries the settings of the particle components from the readers to the writers. A reader
 * overwrites the members whose keys a description gives, so the initialisers here are the values a
 * component gets for keys left out, and changing one changes what such games are built with. One
 * emitter struct serves both shapes, and the members of the other shape are not written.
 */
#pragma once
// The legacy particle components as a game description gives them (LegacyParticleWriters.h reads
// and writes them).
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/RendererRecords.h"

// An ellipsoid or a mesh emitter: the emitter's settings and its shape's.
struct LegacyEmitterDescription
{
    bool enabled = true;
    bool emit = true;
    float minSize = 0.1f, maxSize = 0.1f;
    float minEnergy = 3.0f, maxEnergy = 3.0f;
    float minEmission = 50.0f, maxEmission = 50.0f;
    float worldVelocity[3] = {0, 0, 0};
    float localVelocity[3] = {0, 0, 0};
    float rndVelocity[3] = {0, 0, 0};
    float emitterVelocityScale = 0.05f;
    float tangentVelocity[3] = {0, 0, 0};
    float angularVelocity = 0.0f;
    float rndAngularVelocity = 0.0f;
    bool rndRotation = false;
    bool useWorldSpace = true;
    bool oneShot = false;
    // Ellipsoid emitters.
    float ellipsoid[3] = {1, 1, 1};
    float minEmitterRange = 0.0f;
    // Mesh emitters.
    bool interpolateTriangles = false;
    bool systematic = false;
    float minNormalVelocity = 0.0f;
    float maxNormalVelocity = 0.0f;
    std::string mesh; // as named; empty for none
    // Resolved from mesh by the reader; code that changes the name must resolve it again, since
    // the writer uses this and not the name.
    StoredMeshReference meshTarget;
};

struct ParticleAnimatorDescription
{
    bool doesAnimateColor = true;
    // Rows run from birth to death, columns are r, g, b, a. The default stays white while alpha
    // goes 10, 180, 255, 180, 10, a fade in and out.
    uint8_t colorAnimation[5][4] = {
        {255, 255, 255, 10}, {255, 255, 255, 180}, {255, 255, 255, 255}, {255, 255, 255, 180}, {255, 255, 255, 10}};
    float worldRotationAxis[3] = {0, 0, 0};
    float localRotationAxis[3] = {0, 0, 0};
    float sizeGrow = 0.0f;
    float rndForce[3] = {0, 0, 0};
    float force[3] = {0, 0, 0};
    float damping = 1.0f;
    bool stopSimulation = false;
    bool autodestruct = false;
};

struct LegacyParticleRendererDescription : RendererDescription
{
    // A value from kLegacyRenderModes; 0 is "billboard".
    int32_t renderMode = 0;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float maxParticleSize = 0.25f;
    float cameraVelocityScale = 0.0f;
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;
};

struct WorldParticleColliderDescription
{
    float bounceFactor = 0.5f;
    float collisionEnergyLoss = 0.0f;
    // All 32 bits set, so every layer is hit by default; a mask of 5 (bits 0 and 2) would hit
    // layers 0 and 2.
    uint32_t collidesWith = 0xFFFFFFFFu;
    bool sendCollisionMessage = false;
    float minKillVelocity = 0.0f;
};
