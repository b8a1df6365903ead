#pragma once
// The record of a ParticleSystem component: the engine's own settings and module values, which
// the reader fills from the description (ParticleSystemWriters.h: the JSON form) and the writer
// stores through the modules' own field lists, and the path of the shape's mesh. Part of the
// game description (GameDescription.h), which includes it; the header includes no reader or
// writer.
#include <array>
#include <string>
#include <vector>
#include "Runtime/Particles/CollisionModule.h"
#include "Runtime/Particles/ColorModules.h"
#include "Runtime/Particles/EmissionModule.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/SizeModules.h"
#include "Runtime/Particles/SubEmitterModule.h"
#include "Runtime/Particles/UVModule.h"
#include "Runtime/Particles/VelocityModule.h"
#include "Tools/GameBuilder/RendererRecords.h"

struct ParticleSystemDescription
{
    Particles::ParticleSystemSettings settings;
    Particles::InitialModule initial;
    Particles::ShapeModule shape;
    Particles::EmissionModule emission;
    Particles::SizeModule size;
    Particles::RotationModule rotation;
    Particles::ColorModule color;
    Particles::UVModule uv;
    Particles::VelocityModule velocity;
    Particles::ForceModule force;
    Particles::ExternalForcesModule externalForces;
    Particles::ClampVelocityModule clampVelocity;
    Particles::SizeBySpeedModule sizeBySpeed;
    Particles::RotationBySpeedModule rotationBySpeed;
    Particles::ColorBySpeedModule colorBySpeed;
    Particles::CollisionModule collision;
    Particles::SubModule sub;
    std::string shapeMesh;               // a primitive's name, a mesh resource path, or empty
    StoredMeshReference shapeMeshTarget; // the shape's mesh, resolved when read
    // Game objects of the scene by name (empty for none): the collision planes' transforms and
    // the sub-emitters' systems, in their stored order.
    std::array<std::string, 6> planeObjects;
    std::array<std::string, 6> subEmitterObjects;
};

// The renderer of a particle system: the renderer base and the geometry settings, with up to
// four meshes for mesh particles (names as the description gives them, resolved when read).
struct ParticleSystemRendererDescription : RendererDescription
{
    int32_t renderMode = 0;
    int32_t sortMode = 0;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float sortingFudge = 0.0f;
    float normalDirection = 1.0f;
    std::vector<std::string> meshes;
    std::array<StoredMeshReference, 4> meshTargets;
};
