// What a cloth does every frame: its late update (acceleration, drag, fading), the skinned
// input from its renderer (pose, constraints, collision spheres) and the output of the
// simulated particles into the renderer's vertices.
#include <cmath>
#include <cstring>
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// One generator for the random acceleration of every cloth.
Rand s_ClothRandom;

// Vertex channels are interleaved, so the element starts at index times stride bytes: index 3 with
// stride 32 reads at byte 96. The memcpy avoids any alignment demand on the buffer.
Vector3f ReadVector(const uint8_t* base, size_t index, int stride)
{
    Vector3f v;
    std::memcpy(&v, base + index * size_t(stride), sizeof(v));
    return v;
}

void WriteVector(uint8_t* base, size_t index, int stride, const Vector3f& v)
{
    std::memcpy(base + index * size_t(stride), &v, sizeof(v));
}

// (1 - u) r + u (-r) with u from the draw's low 23 bits.
float RandomComponent(float range)
{
    // The result runs from +range at u = 0 towards -range as u nears 1. With range 2 and u = 0.25
    // it is 1.5 - 0.5 = 1.
    const float u = Rand::GetFloatFromInt(s_ClothRandom.Get());
    return (1.0f - u) * range + u * -range;
}

float DeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

void Cloth::Update()
{
    Transform* root = GetRootBone();
    if (m_KitCloth != nullptr && root != nullptr)
    {
        Vector3f acceleration = m_ExternalAcceleration;
        // The components are drawn in separate statements, z first, since C++ leaves the order of
        // calls within an argument list open. Another order would hand the same random sequence to
        // different axes.
        const float z = RandomComponent(m_RandomAcceleration.z);
        const float y = RandomComponent(m_RandomAcceleration.y);
        const float x = RandomComponent(m_RandomAcceleration.x);
        acceleration += Vector3f(x, y, z);
        const Vector3f rootPosition = root->GetPosition();
        // Drag against the root's own motion, growing with the square of its speed. A root moving
        // at 3 along x with a velocity scale of 0.5 adds -3 * 3 * 0.5 = -4.5 along x.
        if (m_HasFixedParticles)
        {
            TimeManager* time = GetTimeManagerPtr();
            const float inverseDt = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
            const Vector3f v = (rootPosition - m_LastRootPosition) * inverseDt;
            acceleration -= v * Magnitude(v) * m_WorldVelocityScale;
        }
        // Stored even when no particle is fixed, so that the drag does not start from an old
        // position if fixed particles appear later.
        m_LastRootPosition = rootPosition;
        m_KitCloth->setExternalAcceleration(ToKit(acceleration));
    }

    if (m_FadeCurrent != m_FadeTarget)
    {
        // A fade time of zero jumps straight to the target and keeps the division below away from
        // zero.
        if (m_FadeTime == 0)
            m_FadeCurrent = m_FadeTarget;
        else
        {
            const float step = DeltaTime() / m_FadeTime;
            // The clamp makes the fade land exactly on its target, which the equality tests around
            // this block rely on. With a delta of 0.02 and a fade time of 0.5 the step is 0.04, so
            // a full fade takes about 25 updates.
            if (m_FadeCurrent < m_FadeTarget)
                m_FadeCurrent = std::min(m_FadeTarget, m_FadeCurrent + step);
            else
                m_FadeCurrent = std::max(m_FadeTarget, m_FadeCurrent - step);
        }
    }
    // Also when the fade had nothing left to do: a cloth enabled a moment ago (fade 0) and faded
    // out at once is disabled in this update.
    if (m_FadeCurrent == 0 && m_FadeTarget == 0)
        SetEnabled(false);

    // Changed settings wake the cloth unless it was put to sleep on purpose. The flag is cleared
    // in both cases, so a change made during that sleep does not wake it later.
    if (m_KitCloth != nullptr && m_SettingsDirty && !m_PutToSleep)
        m_KitCloth->wakeUp();
    m_SettingsDirty = false;
}

void Cloth::SetEnabledFading(bool enabled, float interpolationTime)
{
    // Fading in enables the cloth at once so that it simulates while it blends. Fading out leaves
    // it enabled, and Update disables it when the fade reaches 0.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_FadeTarget = enabled ? 1.0f : 0.0f;
    m_FadeTime = interpolationTime;
}

// For a jump of the root, such as a teleport: the kit cloth gets the new pose outright and the
// stored root position follows, so the next Update does not read the jump as velocity and turn it
// into drag.
void Cloth::ClearTransformMotion()
{
    Transform* root = GetRootBone();
    if (root == nullptr)
        return;
    if (m_KitCloth != nullptr)
        m_KitCloth->setGlobalPose(ToKit(root->GetPosition(), root->GetRotation()));
    m_LastRootPosition = root->GetPosition();
}

void Cloth::SetSkinnedInput(uint8_t* vertices, uint8_t* normals, int stride)
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    Transform* root = GetRootBone();
    if (renderer == nullptr || root == nullptr || vertices == nullptr)
        return;
    Mesh* mesh = renderer->GetMesh();
    Mesh* source = m_SourceMesh;
    // The vertex map is indexed by the source mesh's vertices, so another mesh or another vertex
    // count needs a new cloth. Creation can leave no kit cloth, which is why the null test comes
    // after it.
    if (mesh != source || (source != nullptr && source->GetVertexCount() != m_SourceVertexCount))
        CreateCloth();
    if (m_KitCloth == nullptr || m_SourceMesh.GetInstanceID() == 0)
        return;

    const PhysicsKit::Transform pose = ToKit(root->GetPosition(), root->GetRotation());
    m_KitCloth->setTargetPose(pose);
    // The smaller count keeps the loops inside both the vertex map and the skinned buffer.
    const size_t vertexCount = std::min<size_t>(m_SourceVertexCount, mesh->GetVertexCount());

    // Puts the particles straight onto the skinned pose. Outside play this happens on each call,
    // so the cloth follows its renderer without simulating.
    if (m_ResetParticles || !Kavri::IsWorldPlaying)
    {
        m_ResetParticles = false;
        if (PhysicsKit::ClothParticleData* data = m_KitCloth->lockParticleData(PhysicsKit::kClothDataReadable))
        {
            dynamic_array<PhysicsKit::ClothParticle> particles(kMemTempAlloc);
            // Starting from a copy of the kit's particles keeps their other fields, since just the
            // position is replaced. The copy also lets the lock end before setParticles is called.
            particles.assign(data->particles, data->particles + m_ParticleCount);
            for (size_t i = 0; i < vertexCount; ++i)
                particles[m_VertexMap[i]].pos = ToKit(ReadVector(vertices, i, stride));
            data->unlock();
            // The same array serves as both arguments, so the two sets of particles agree and the
            // reset leaves no difference between them.
            m_KitCloth->setParticles(particles.data(), particles.data());
        }
        m_KitCloth->setGlobalPose(pose);
        m_KitCloth->clearInterpolation();
    }

    const Vector3f lossy = root->GetWorldScaleLossy();
    // A sphere has one radius, so the three axis scales are averaged: scales 1, 2 and 3 give 2,
    // and a maxDistance of 0.5 becomes a radius of 1.
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;

    dynamic_array<PhysicsKit::ClothSphere> constraints(kMemTempAlloc);
    constraints.resize_uninitialized(m_ParticleCount);
    bool anyConstrained = false;
    for (size_t i = 0; i < vertexCount; ++i)
    {
        // Several vertices may map to one particle, in which case the last of them sets its
        // constraint.
        const uint16_t p = m_VertexMap[i];
        float radius = m_Coefficients[p].maxDistance;
        if (radius < kUnconstrained)
        {
            radius *= s;
            anyConstrained = true;
        }
        constraints[p] = PhysicsKit::ClothSphere(ToKit(ReadVector(vertices, i, stride)), radius);
    }
    // While fading, the constraints are sent even if no particle is limited, because
    // WriteSimulatedVertices reads their centres back as the skinned positions to blend with.
    // Otherwise null removes those left from an earlier call.
    if (anyConstrained || m_FadeCurrent != 1)
        m_KitCloth->setMotionConstraints(constraints.data());
    else if (m_KitCloth->getNbMotionConstraints() != 0)
        m_KitCloth->setMotionConstraints(nullptr);

    bool anySeparated = false;
    if (normals != nullptr)
    {
        const float d = Magnitude(mesh->GetLocalAABB().GetExtent());
        for (size_t i = 0; i < vertexCount; ++i)
        {
            const uint16_t p = m_VertexMap[i];
            // The sphere sits behind the vertex against its normal. With maxDistance 0.1,
            // collisionSphereDistance 0.05, a large d and scale 1, r is 0.2 and w is 0.25, so the
            // sphere's surface lies 0.05 behind the vertex. The mesh's half diagonal d caps r.
            const float r = std::min(2.0f * m_Coefficients[p].maxDistance, d);
            const float w = m_Coefficients[p].collisionSphereDistance + r;
            const Vector3f centre = ReadVector(vertices, i, stride) - ReadVector(normals, i, stride) * w;
            float radius = r;
            if (w < kUnconstrained)
            {
                radius *= s;
                anySeparated = true;
            }
            constraints[p] = PhysicsKit::ClothSphere(ToKit(centre), radius);
        }
    }
    // The constraints array was refilled in the loop above, which is possible because the motion
    // constraints were handed over first.
    if (anySeparated)
        m_KitCloth->setSeparationConstraints(constraints.data());
    else if (m_KitCloth->getNbSeparationConstraints() != 0)
        m_KitCloth->setSeparationConstraints(nullptr);

    // Raw pointers into the caller's buffers, which must stay valid until WriteSimulatedVertices
    // overwrites the skinned data in place.
    m_OutputVertices = vertices;
    m_OutputNormals = normals;
    m_OutputStride = stride;

    // Colliders and root may have moved since the last frame. An empty list is not sent from here;
    // UpdateColliders sends it when the colliders are taken away.
    ComputeCollisionSpheres();
    if (!m_CollisionSpheres.empty())
        m_KitCloth->setCollisionSpheres(reinterpret_cast<const PhysicsKit::ClothSphere*>(m_CollisionSpheres.data()),
                                        static_cast<uint32_t>(m_CollisionSpheres.size()));
}

void Cloth::WriteSimulatedVertices()
{
    if (m_OutputVertices == nullptr || m_KitCloth == nullptr)
        return;
    PhysicsKit::ClothParticleData* data = m_KitCloth->lockParticleData(PhysicsKit::kClothDataReadable);
    if (data == nullptr)
        return;
    dynamic_array<PhysicsKit::ClothSphere> motion(kMemTempAlloc);
    // At full fade the simulated position is used as it is, and the constraints need not be copied
    // out.
    const bool blend = m_FadeCurrent != 1 && m_KitCloth->getNbMotionConstraints() != 0;
    if (blend)
    {
        motion.resize_uninitialized(m_ParticleCount);
        m_KitCloth->getMotionConstraints(motion.data());
    }
    for (size_t i = 0; i < m_SourceVertexCount; ++i)
    {
        const uint16_t p = m_VertexMap[i];
        Vector3f position = FromKit(data->particles[p].pos);
        // A fade of 0.25 takes a quarter of the simulated position and three quarters of the
        // skinned one.
        if (blend)
            position = position * m_FadeCurrent + FromKit(motion[p].pos) * (1.0f - m_FadeCurrent);
        // The positions are kept per particle because ComputeNormals and the bounds below work
        // from them.
        m_ParticlePositions[p] = position;
        WriteVector(m_OutputVertices, i, m_OutputStride, position);
    }
    if (m_OutputNormals != nullptr)
    {
        ComputeNormals();
        for (size_t i = 0; i < m_SourceVertexCount; ++i)
            WriteVector(m_OutputNormals, i, m_OutputStride, m_ParticleNormals[m_VertexMap[i]]);
    }
    data->unlock();
    PhysicsKit::Vec3 lo, hi;
    m_KitCloth->getWorldBounds(lo, hi, 1);
    // Turns corners into centre and half size: corners (0, 0, 0) and (2, 4, 6) give the centre (1,
    // 2, 3) and the extent (1, 2, 3).
    m_Bounds = AABB((FromKit(lo) + FromKit(hi)) * 0.5f, (FromKit(hi) - FromKit(lo)) * 0.5f);
    // The renderer culls by the particles' box in its root's frame.
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && !m_ParticlePositions.empty())
    {
        // Starting from the first particle keeps the origin out of the box when the cloth does not
        // reach it.
        MinMaxAABB box(m_ParticlePositions[0], m_ParticlePositions[0]);
        for (const Vector3f& p : m_ParticlePositions)
            box.Encapsulate(p);
        renderer->SetClothBounds(AABB(box));
    }
}

// Sums the face normals on particles, not on vertices, so vertices that share a particle get the
// same normal and no seam shows between them.
void Cloth::ComputeNormals()
{
    m_ParticleNormals.resize_uninitialized(m_ParticlePositions.size());
    for (Vector3f& n : m_ParticleNormals)
        n = Vector3f(0, 0, 0);
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        // The cross product is left at its own length, twice the triangle's area, so larger
        // triangles weigh more in the sum.
        const Vector3f n =
            Cross(m_ParticlePositions[b] - m_ParticlePositions[a], m_ParticlePositions[c] - m_ParticlePositions[a]);
        m_ParticleNormals[a] += n;
        m_ParticleNormals[b] += n;
        m_ParticleNormals[c] += n;
    }
    for (Vector3f& n : m_ParticleNormals)
    {
        const float length = Magnitude(n);
        // Particles without triangles, or whose face normals cancel out, get a zero normal instead
        // of a division by almost nothing.
        n = length > 1e-5f ? n / length : Vector3f(0, 0, 0);
    }
}
