#pragma once
// ShapeModule: where a new particle starts and where it heads: on or inside one of thirteen
// shapes (spheres and hemispheres as volumes or surfaces, four cone forms, box, mesh, circle and
// its rim, line), its direction along the shape's (or a random one), both taken through the
// emitter's scale and the emission matrix; a mesh also tints the particle with its vertex
// colour. Every random choice comes from the module's own generator, reseeded from the
// system's seed, so a fixed seed repeats the pattern on every restart.
//
// Invariants after loading: type 0..12, placementMode 0..2, angle 0..90, radius at least 0.01,
// length and box sizes not negative, arc 0..360. The mesh samples are rebuilt on the main thread
// whenever the mesh is set or changes; emission only reads them.
//
// Stored form ("ShapeModule", version 2): "enabled", "type", "radius", "angle", "length", "boxX",
// "boxY", "boxZ", "arc", "placementMode", "m_Mesh" (PPtr<Mesh>), "randomDirection", aligned.
// Version 1 data with a cone loads with randomDirection set.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Particles/MeshSamples.h"
#include "Runtime/Particles/ParticleModule.h"

class Matrix4x4f;

namespace Particles
{
class ParticleArrays;
struct MinMaxBox;
struct ParticleSystemRuntime;
struct ParticleSystemSettings;

enum ShapeType : int32_t
{
    kShapeSphere = 0,
    kShapeSphereSurface = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereSurface = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
    kShapeConeRim = 7,
    kShapeConeBody = 8,
    kShapeConeBodyRim = 9,
    kShapeCircle = 10,
    kShapeCircleRim = 11,
    kShapeLine = 12,
};

class ShapeModule : public ParticleModule
{
public:
    ShapeModule() : ParticleModule(true) {}

    void CheckConsistency();
    // Reseeds the generator with the system's seed, or the next automatic seed when it is 0.
    void ResetSeed(const ParticleSystemSettings& settings);
    // Rebuilds the mesh samples from m_Mesh (none: empty).
    void RebuildMeshSamples();
    // The mesh was deleted: no more mesh emission until the next rebuild.
    void ForgetMesh() { m_Samples.Clear(); }
    const MeshSamples& GetMeshSamples() const { return m_Samples; }

    // Places the particles from firstIndex to the end of the storage.
    void PlaceNewParticles(const ParticleSystemRuntime& runtime, ParticleArrays& particles, const Matrix4x4f& emitter,
                           size_t firstIndex);
    // Widens the analytic bounds by where the shape's particles can start and travel: the shape's
    // box at the emitter's scale, then its directions over the smaller and larger travel
    // distances.
    void GrowAnalyticBounds(MinMaxBox& bounds, const Vector3f& scale, float smaller, float larger) const;

    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t type = kShapeCone;
    float radius = 1.0f;
    float angle = 25.0f;
    float length = 5.0f;
    float boxX = 1.0f, boxY = 1.0f, boxZ = 1.0f;
    float arc = 360.0f;
    int32_t placementMode = kPlacementVertex;
    PPtr<Mesh> m_Mesh;
    bool randomDirection = false;

private:
    // The shape position and (unnormalised) direction of one particle; false when the mesh has
    // nothing to emit from.
    bool SamplePoint(Vector3f& position, Vector3f& direction, ColorRGBA32& tint);

    MeshSamples m_Samples;
    Rand m_Random;
};

template<class TransferFunction> void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(radius, "radius");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    transfer.Transfer(arc, "arc");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(randomDirection, "randomDirection");
    transfer.Align();
    if (transfer.IsOldVersion(1) && type == kShapeCone)
        randomDirection = true;
}
} // namespace Particles
