#pragma once
// The two concrete legacy emitters: EllipsoidParticleEmitter (class 15) scatters new particles
// through an ellipsoid around the emitter (optionally hollow) with tangential and outward speed;
// MeshParticleEmitter (class 87) places them on a mesh's vertices (in order or at random) or
// anywhere on its triangles, pushed along the normals. Both draw every start value from their own
// class generator (seeds 3 and 4, re-seeded after each scene load).
//
// Stored forms: "EllipsoidParticleEmitter" = the emitter's fields, aligned, "m_Ellipsoid",
// "m_MinEmitterRange"; "MeshParticleEmitter" = the emitter's fields, "m_InterpolateTriangles",
// "m_Systematic" (aligned), "m_MinNormalVelocity", "m_MaxNormalVelocity", "m_Mesh".
//
// A mesh is used only with one 16-bit first sub-mesh of at least 3 indices and at most
// kMaxLegacyEmitterMeshVertices vertices (a larger one is skipped with a warning: the particles
// then start at the emitter). A strip whose triangles are all degenerate leaves its new records
// empty instead of searching forever.
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"

class Mesh;

constexpr uint32_t kMaxLegacyEmitterMeshVertices = 65536;

class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

public:
    EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();

    void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        size_t first) override;
    void InitParticle(Particle& particle, const Vector3f& velocity, const Matrix3x3f& rotation, float deltaTime);
    static Rand& GetRandom();

    Vector3f ellipsoid = Vector3f(1.0f, 1.0f, 1.0f);
    float minEmitterRange = 0.0f;
};

class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE(MeshParticleEmitter)

public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    static void CleanupClass();
    void Reset() override;

    void SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                        size_t first) override;
    static Rand& GetRandom();

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    int GetVertexIndex() const { return m_VertexIndex; }

    bool interpolateTriangles = false;
    bool systematic = false;
    float minNormalVelocity = 0.0f;
    float maxNormalVelocity = 0.0f;

private:
    struct Source;
    void InitParticleAt(const Source& source, const Vector3f& point, const Vector3f& normal, bool hasNormal,
                        Particle& particle);

    int m_VertexIndex = 0;
    PPtr<Mesh> m_Mesh;
};
