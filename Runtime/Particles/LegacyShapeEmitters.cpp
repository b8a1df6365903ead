/*
 * Fills in the start values of newly emitted particles, either scattered in an ellipsoid or taken
 * from a mesh. The entry point is SetupParticles, which walks the array from index first to the
 * end, builds each record through helpers common to both emitters, and grows the emitter's bounds
 * by the resulting position. All emitters of one class share a file-level generator, so each draw
 * moves the sequence on for the next particle and the next emitter. The order and number of draws
 * are therefore part of the behaviour. InitializeClass hooks the reseeding to the level-loaded
 * callback and CleanupClass unhooks it.
 */
#include "Runtime/Particles/LegacyShapeEmitters.h"
#include <cmath>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
constexpr uint32_t kEllipsoidSeed = 3;
constexpr uint32_t kMeshSeed = 4;
// Random restarts a strip gets to find a triangle that is not degenerate.
constexpr int kMaxStripRetries = 64;

// One generator per class keeps the draws of one emitter type from shifting the sequence of the
// other.
Rand gEllipsoidRandom(kEllipsoidSeed);
Rand gMeshRandom(kMeshSeed);
void ReseedEllipsoidRandom() { gEllipsoidRandom.SetSeed(kEllipsoidSeed); }
void ReseedMeshRandom() { gMeshRandom.SetSeed(kMeshSeed); }

// The check keeps a repeated class initialization from adding the same callback twice, so one
// Unregister is enough to remove it.
void RegisterReseed(void (*callback)())
{
    CallbackArray& loaded = GlobalCallbacks::Get().afterLevelLoaded;
    if (!loaded.IsRegistered(callback))
        loaded.Register(callback);
}

// Height and angle are both drawn evenly, which spreads the points evenly over the sphere's
// surface. A first draw of 0.25 gives z = 0.5 and a circle radius of sqrt(0.75), about 0.866. The
// max with zero keeps rounding from handing sqrt a negative number.
Vector3f RandomOnUnitSphere(Rand& generator)
{
    const float z = 1.0f - 2.0f * LegacyRandom01(generator);
    const float a = (1.0f - LegacyRandom01(generator)) * kLegacyTwoPi;
    const float rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return Vector3f(std::cos(a) * rho, std::sin(a) * rho, z);
}

// Volume grows with the cube of the radius, so the cube root of the draw keeps the centre from
// being overcrowded: a draw of 0.125 gives radius 0.5.
Vector3f RandomInsideUnitSphere(Rand& generator)
{
    const Vector3f u = RandomOnUnitSphere(generator);
    return u * std::pow(LegacyRandom01(generator), 0.33333334f);
}

// The draw is blended between 1 and minRange before the cube root, so minRange is a share of the
// volume and not of the radius. With minRange 0.125 the hollow core reaches to half of each
// semi-axis; with 0 the ellipsoid is filled to its centre.
Vector3f RandomPointInsideEllipsoid(Rand& generator, const Vector3f& ellipsoid, float minRange)
{
    const Vector3f u = RandomOnUnitSphere(generator);
    const float r = LegacyRandom01(generator);
    const float g = std::pow(r * minRange + (1.0f - r), 0.33333334f);
    return Vector3f(ellipsoid.x * u.x * g, ellipsoid.y * u.y * g, ellipsoid.z * u.z * g);
}

// Vectors too short to have a dependable direction become zero, so they add no velocity and cause
// no division by a tiny length.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

Vector3f PerAxis(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z); }

// The start position along the emitter's path and start velocity over the frame.
Vector3f BasePosition(Rand& generator, const Vector3f& prev, const Vector3f& current, const Vector3f& velocity,
                      float dt)
{
    Vector3f position = prev;
    // The two draws are independent: one advances the particle by part of a frame's travel, the
    // other picks a point between the previous and current emitter position. With prev 0, current
    // 2, velocity 10, dt 0.1 and both draws 0.5, the result is 0.5 + 1 = 1.5. Without them a fast
    // emitter would leave one clump per frame.
    position += velocity * ((1.0f - LegacyRandom01(generator)) * dt);
    position += (current - prev) * LegacyRandom01(generator);
    return position;
}

// Rotation, angular velocity, colour and size: the start values every emitter shares.
void FinishParticle(Rand& generator, const ParticleEmitter& emitter, Particle& particle)
{
    // The draw happens only when rndRotation is set, so switching it changes the values that all
    // later draws receive.
    particle.rotation = emitter.rndRotation ? (1.0f - LegacyRandom01(generator)) * kLegacyTwoPi : 0.0f;
    const float r = LegacyRandom01(generator);
    // The random part runs from +rndAngularVelocity to -rndAngularVelocity around the fixed part,
    // then degrees become radians. For a random range of 90, a fixed 30 and r = 0.25 this is 67.5
    // - 22.5 + 30 = 75 degrees, about 1.31 radians.
    particle.angularVelocity =
        ((1.0f - r) * emitter.rndAngularVelocity + r * -emitter.rndAngularVelocity + emitter.angularVelocity) / 360.0f *
        kLegacyTwoPi;
}

void FinishColorAndSize(Rand& generator, const ParticleEmitter& emitter, Particle& particle)
{
    particle.color = ColorRGBA32(255, 255, 255, 255);
    const float r = LegacyRandom01(generator);
    // A draw of 0 gives maxSize and a draw of 1 gives minSize: sizes 1 to 3 with r = 0.25 give
    // 2.5.
    particle.size = (1.0f - r) * emitter.maxSize + r * emitter.minSize;
}

// Tests the strip triangle that ends at index k, so k must be at least 2. Strips repeat an index,
// as in 4, 5, 5, to join separate runs, and such a triangle has no area to emit from.
bool Degenerate(const uint16_t* indices, int k)
{
    const uint16_t a = indices[k - 2], b = indices[k - 1], c = indices[k];
    return a == b || b == c || a == c;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// EllipsoidParticleEmitter

Rand& EllipsoidParticleEmitter::GetRandom() { return gEllipsoidRandom; }

EllipsoidParticleEmitter::EllipsoidParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void EllipsoidParticleEmitter::InitializeClass() { RegisterReseed(&ReseedEllipsoidRandom); }
void EllipsoidParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterLevelLoaded.Unregister(&ReseedEllipsoidRandom);
}

// Records before first are particles already alive and must stay untouched.
void EllipsoidParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocity,
                                              const Matrix3x3f& rotation, size_t first)
{
    const float dt = FrameDeltaTime();
    for (size_t i = first; i < particles.size(); ++i)
    {
        InitParticle(particles[i], velocity, rotation, dt);
        m_PrivateInfo.aabb.Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::InitParticle(Particle& particle, const Vector3f& velocity, const Matrix3x3f& rotation,
                                            float dt)
{
    Rand& generator = gEllipsoidRandom;
    InitParticleEnergy(generator, particle, dt);
    particle.position = BasePosition(generator, m_PrevEmitterPos, m_EmitterPos, velocity, dt);
    // The offset is kept unrotated in p because the directions further down are derived from it;
    // only the copy added to the position is turned.
    const Vector3f p = RandomPointInsideEllipsoid(generator, ellipsoid, minEmitterRange);
    particle.position += rotation.MultiplyVector3(p);
    particle.velocity = velocity;
    particle.velocity += rotation.MultiplyVector3(PerAxis(rndVelocity, RandomInsideUnitSphere(generator)));
    FinishParticle(generator, *this, particle);
    // This direction is level and at right angles to p: p = (1, 0, 0) gives (0, 0, -1), so
    // tangentVelocity.x swirls particles around the local Y axis. A point on that axis gives zero
    // and gets no swirl.
    const Vector3f t1 = NormalizedOrZero(Vector3f(p.z, 0.0f, -p.x));
    const Vector3f t2 = NormalizedOrZero(Vector3f(p.x, 0.0f, -p.y));
    // Points from the ellipsoid's centre through the particle, so a positive tangentVelocity.z
    // drives it outward.
    const Vector3f t3 = NormalizedOrZero(p);
    particle.velocity += rotation.MultiplyVector3(t1 * tangentVelocity.x);
    particle.velocity += rotation.MultiplyVector3(t2 * tangentVelocity.y);
    particle.velocity += rotation.MultiplyVector3(t3 * tangentVelocity.z);
    FinishColorAndSize(generator, *this, particle);
}

// The sequence of these calls is the stored layout, so moving a field or the alignment would
// misread existing data.
template<class TransferFunction> void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(ellipsoid, "m_Ellipsoid", TransferMetaFlags(2048));
    transfer.Transfer(minEmitterRange, "m_MinEmitterRange");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(EllipsoidParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

// ---------------------------------------------------------------------------------------------
// MeshParticleEmitter

// What one SetupParticles call reads once: the matrices, the frame time, the start velocity.
struct MeshParticleEmitter::Source
{
    // S is the transform's scale delta, applied to mesh points before the rotation R. N is the
    // matrix that carries normals through both.
    Matrix3x3f S;
    Matrix3x3f R;
    Matrix3x3f N;
    Vector3f velocity;
    float dt;
};

Rand& MeshParticleEmitter::GetRandom() { return gMeshRandom; }

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void MeshParticleEmitter::InitializeClass() { RegisterReseed(&ReseedMeshRandom); }
void MeshParticleEmitter::CleanupClass() { GlobalCallbacks::Get().afterLevelLoaded.Unregister(&ReseedMeshRandom); }

// The chosen mesh and the position of the systematic walk are not touched here.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    interpolateTriangles = false;
    systematic = false;
    minNormalVelocity = 0.0f;
    maxNormalVelocity = 0.0f;
}

// Callers draw the particle's energy first; this adds everything else. Point and normal come in
// mesh space, and hasNormal false means no push along a normal.
void MeshParticleEmitter::InitParticleAt(const Source& source, const Vector3f& point, const Vector3f& normal,
                                         bool hasNormal, Particle& particle)
{
    Rand& generator = gMeshRandom;
    const Vector3f P = source.S.MultiplyVector3(point);
    Vector3f n = Vector3f::zero;
    if (hasNormal)
    {
        const Vector3f turned = source.N.MultiplyVector3(normal);
        const float lengthSquared = SqrMagnitude(turned);
        // Scaling changes the length, so the normal is made unit length again for speed to mean
        // units per second. A zero normal stays zero and is never divided.
        if (lengthSquared != 0.0f)
            n = turned / std::sqrt(lengthSquared);
    }
    particle.position = BasePosition(generator, m_PrevEmitterPos, m_EmitterPos, source.velocity, source.dt);
    particle.position += source.R.MultiplyVector3(P);
    const float r = LegacyRandom01(generator);
    const float speed = (1.0f - r) * maxNormalVelocity + r * minNormalVelocity;
    // n has already been turned by N, so only the random part still needs the rotation R.
    particle.velocity = source.velocity + n * speed;
    particle.velocity += source.R.MultiplyVector3(PerAxis(rndVelocity, RandomInsideUnitSphere(generator)));
    FinishParticle(generator, *this, particle);
    FinishColorAndSize(generator, *this, particle);
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                                         size_t first)
{
    Rand& generator = gMeshRandom;
    Source source;
    source.R = rotation;
    source.velocity = velocity;
    source.dt = FrameDeltaTime();
    Matrix4x4f scaleDelta = Matrix4x4f::identity;
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        if (const Transform* transform = static_cast<const Transform*>(gameObject->QueryComponentTransform()))
            transform->CalculateTransformMatrixScaleDelta(scaleDelta);
    source.S = Matrix3x3f(scaleDelta);
    // Normals need the inverse transpose, or uneven scale would tilt them off the surface. With
    // scale (2, 1, 1) the edge (1, -1, 0) becomes (2, -1, 0), and the normal (1, 1, 0) becomes
    // (0.5, 1, 0), which is still perpendicular.
    source.N = rotation;
    source.N *= source.S;
    source.N.InvertTranspose();

    Mesh* mesh = m_Mesh;
    bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->HasVertexData();
    // A 16-bit index reaches vertices 0 to 65535, so a mesh of exactly 65536 vertices is still
    // accepted.
    if (usable && mesh->GetVertexCount() > kMaxLegacyEmitterMeshVertices)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "MeshParticleEmitter '%s': the mesh '%s' has %u vertices, more than the %u an emitting mesh may "
                      "have; particles start at the emitter instead.",
                      gameObject != nullptr ? gameObject->GetName() : "", mesh->GetName(),
                      unsigned(mesh->GetVertexCount()), unsigned(kMaxLegacyEmitterMeshVertices));
        WarningStringObject(message, GetInstanceID());
        usable = false;
    }
    // The triangle sources address the first sub-mesh's 16-bit indices: at least one triangle.
    usable = usable && mesh->GetSubMesh(0).indexCount >= 3 && mesh->GetSubMeshBuffer16(0) != nullptr;

    if (!usable)
    {
        // Without a usable mesh the particles still get energy, velocity and the other random
        // values, only with no surface offset and no normal push.
        for (size_t i = first; i < particles.size(); ++i)
        {
            InitParticleEnergy(generator, particles[i], source.dt);
            InitParticleAt(source, Vector3f::zero, Vector3f::zero, false, particles[i]);
            m_PrivateInfo.aabb.Encapsulate(particles[i].position);
        }
        return;
    }

    const uint32_t vertexCount = mesh->GetVertexCount();
    StrideIterator<Vector3f> vertices = mesh->GetVertexBegin();
    StrideIterator<Vector3f> normals = mesh->GetNormalBegin();
    const bool hasNormals = !normals.IsNull();
    const uint16_t* indices = mesh->GetSubMeshBuffer16(0);
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const int indexCount = int(subMesh.indexCount);
    // Indices past the vertex data would read outside it: such a mesh's triangles are not used.
    bool indicesValid = true;
    // Checked once per call, stopping at the first bad index. Only the triangle placement depends
    // on the result, since the vertex placements never read the indices.
    for (int k = 0; k < indexCount && indicesValid; ++k)
        indicesValid = indices[k] < vertexCount;

    auto atVertex = [&](uint32_t v, Particle& particle) {
        InitParticleEnergy(generator, particle, source.dt);
        InitParticleAt(source, vertices[v], hasNormals ? normals[v] : Vector3f::zero, hasNormals, particle);
    };
    auto blended = [&](uint16_t a, uint16_t b, uint16_t c, Particle& particle) {
        float wa = LegacyRandom01(generator), wb = LegacyRandom01(generator);
        // Two draws cover a square, and folding the half beyond the diagonal back gives even
        // coverage of the triangle. Draws 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4 for the
        // third corner.
        if (wa + wb > 1.0f)
        {
            wa = 1.0f - wa;
            wb = 1.0f - wb;
        }
        const float wc = 1.0f - wa - wb;
        const Vector3f point = vertices[a] * wa + vertices[b] * wb + vertices[c] * wc;
        const Vector3f normal = hasNormals ? normals[a] * wa + normals[b] * wb + normals[c] * wc : Vector3f::zero;
        InitParticleAt(source, point, normal, hasNormals, particle);
    };

    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        if (systematic)
        {
            if (vertexCount == 0)
                break;
            // The index survives between calls so the walk continues where the last emission
            // ended. A smaller mesh may have been set since, so an index of 120 on a 50-vertex
            // mesh starts again at 0.
            if (m_VertexIndex < 0 || uint32_t(m_VertexIndex) >= vertexCount)
                m_VertexIndex = 0;
            atVertex(uint32_t(m_VertexIndex), particle);
            if (uint32_t(++m_VertexIndex) >= vertexCount)
                m_VertexIndex = 0;
        }
        else if (interpolateTriangles)
        {
            if (!indicesValid)
                break;
            if (subMesh.topology == kPrimitiveTriangles)
            {
                InitParticleEnergy(generator, particle, source.dt);
                // Whole triangles only: 8 indices give t = 0 or 1, and the last two are ignored.
                // Each triangle is equally likely whatever its area, so finely divided regions
                // emit more densely.
                const int t = RangedRandomInt(generator, 0, indexCount / 3);
                blended(indices[3 * t], indices[3 * t + 1], indices[3 * t + 2], particle);
            }
            else if (subMesh.topology == kPrimitiveTriangleStrip)
            {
                InitParticleEnergy(generator, particle, source.dt);
                // k is the last index of a strip triangle, hence the lower limit of 2.
                int k = RangedRandomInt(generator, 2, indexCount);
                // A strip of nothing but degenerate triangles would never end the search: after a
                // bounded number of restarts the record stays empty (energy 0, removed at once).
                int retries = 0;
                while (Degenerate(indices, k) && retries < kMaxStripRetries)
                {
                    k = RangedRandomInt(generator, 2, indexCount);
                    // Walks forward to the next real triangle. In 0 1 2 2 3 3 4 5, a restart at k
                    // = 4 moves on to k = 7, the triangle 3, 4, 5.
                    while (Degenerate(indices, k) && k + 1 < indexCount)
                        ++k;
                    ++retries;
                }
                if (Degenerate(indices, k))
                {
                    // Clears the energy drawn above. The continue also skips the bounds, which
                    // would otherwise stretch to the empty record's position.
                    particle = Particle();
                    continue;
                }
                blended(indices[k - 2], indices[k - 1], indices[k], particle);
            }
            else
            {
                break;
            }
        }
        else
        {
            if (vertexCount == 0)
                break;
            // Here the vertex is drawn before the energy, while the triangle branches draw the
            // energy first. Swapping either order changes what a given seed produces.
            const int v = RangedRandomInt(generator, 0, int(vertexCount));
            atVertex(uint32_t(v), particle);
        }
        m_PrivateInfo.aabb.Encapsulate(particle.position);
    }
}

template<class TransferFunction> void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(interpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(systematic, "m_Systematic");
    // Pads after the two bools so that the floats start on an aligned offset. m_VertexIndex is not
    // stored, so a newly loaded emitter starts its walk at vertex 0.
    transfer.Align();
    transfer.Transfer(minNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(maxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(MeshParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
