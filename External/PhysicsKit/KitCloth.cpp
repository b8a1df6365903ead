// The cloth's settings, constraints, particle access and bounds; the solver is KitClothSolver.cpp.
#include <algorithm>
#include <cmath>
#include <limits>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitVecMath.h"

namespace PhysicsKit
{
// Holds what the host can change on a cloth: poses, particles, constraints, collision shapes and
// settings, which the solver then reads in Step. CreateCloth checks the pose and particles first,
// so the constructor can copy them unchecked. The previous positions start equal to the current
// ones, which means no initial velocity. Arrays given to the setters are copied, but the fabric is
// kept as a pointer and must outlive the cloth. The lock data points back here so that unlocking
// can find its cloth.
Cloth::Cloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles)
    : m_Fabric(&fabric), m_Pose(pose), m_TargetPose(pose), m_Current(particles, particles + fabric.getNbParticles()),
      m_Previous(m_Current)
{
    m_LockData.owner = this;
}

Cloth* CreateCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles, uint32_t flags)
{
    if (particles == nullptr || !IsValid(pose))
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateCloth: particles missing or pose not valid");
        return nullptr;
    }
    for (uint32_t i = 0; i < fabric.getNbParticles(); ++i)
    {
        // Negative weights are refused too: the solver divides by sums of inverse weights and
        // takes exactly 0 to mean fixed.
        if (!IsFinite(particles[i].pos) || !std::isfinite(particles[i].invWeight) || particles[i].invWeight < 0)
        {
            KIT_REPORT(kErrorInvalidParameter, "CreateCloth: particle %u is not finite", i);
            return nullptr;
        }
    }
    Cloth* cloth = KitNew<Cloth>("Cloth", pose, fabric, particles);
    cloth->m_Flags = flags;
    return cloth;
}

void Cloth::release()
{
    if (m_Scene != nullptr)
        m_Scene->removeActor(*this);
    KitDelete(this);
}

void Cloth::setGlobalPose(const Transform& pose)
{
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "Cloth::setGlobalPose: the pose is not valid (" KIT_POSE_RULE ")");
    // With both poses equal, the next step finds no frame motion, and a target set earlier is
    // dropped.
    m_Pose = pose;
    m_TargetPose = pose;
}

void Cloth::setTargetPose(const Transform& pose)
{
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "Cloth::setTargetPose: the pose is not valid (" KIT_POSE_RULE ")");
    // Only the goal changes; Step moves m_Pose towards it over its iterations, and a differing
    // target wakes a sleeping cloth.
    m_TargetPose = pose;
}

void Cloth::clearInterpolation() { m_TargetPose = m_Pose; }

ClothParticleData* Cloth::lockParticleData(uint32_t)
{
    if (m_Locked)
        return nullptr;
    m_Locked = true;
    // The pointers lead straight into the cloth's arrays, so writes act at once without a copy
    // back.
    m_LockData.particles = m_Current.data();
    m_LockData.previousParticles = m_Previous.data();
    return &m_LockData;
}

void ClothParticleData::unlock()
{
    if (owner != nullptr)
        owner->Unlock();
}

// A null array leaves its side unchanged. Passing only current makes the solver read the jump from
// the old previous positions as velocity; passing the same array twice moves the cloth without it.
// A sleeping cloth stays asleep, as only the delay restarts.
void Cloth::setParticles(const ClothParticle* current, const ClothParticle* previous)
{
    if (current != nullptr)
        std::copy(current, current + m_Current.size(), m_Current.begin());
    if (previous != nullptr)
        std::copy(previous, previous + m_Previous.size(), m_Previous.begin());
    m_SleepTime = 0;
}

void Cloth::setMotionConstraints(const ClothSphere* constraints)
{
    // The array is either empty, which switches the constraint off, or exactly one sphere per
    // particle; the solver relies on this when it indexes by particle.
    if (constraints == nullptr)
        m_Motion.clear();
    else
        m_Motion.assign(constraints, constraints + m_Current.size());
}

bool Cloth::getMotionConstraints(ClothSphere* buffer) const
{
    if (m_Motion.empty())
        return false;
    std::copy(m_Motion.begin(), m_Motion.end(), buffer);
    return true;
}

void Cloth::setSeparationConstraints(const ClothSphere* constraints)
{
    if (constraints == nullptr)
        m_Separation.clear();
    else
        m_Separation.assign(constraints, constraints + m_Current.size());
}

bool Cloth::getSeparationConstraints(ClothSphere* buffer) const
{
    if (m_Separation.empty())
        return false;
    std::copy(m_Separation.begin(), m_Separation.end(), buffer);
    return true;
}

void Cloth::setCollisionSpheres(const ClothSphere* spheres, uint32_t count)
{
    // Null means no spheres, whatever the count says. Capsules stay and refer by index to the new
    // list.
    if (spheres == nullptr)
        count = 0;
    m_Spheres.assign(spheres, spheres + count);
}

void Cloth::addCollisionCapsule(uint32_t first, uint32_t second)
{
    // Indices are not checked here, so a capsule may be added before its spheres.
    m_Capsules.push_back(first);
    m_Capsules.push_back(second);
}

void Cloth::setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount, const Vec3* weights)
{
    m_VirtualIndices.clear();
    m_VirtualWeights.clear();
    if (count == 0 || indices == nullptr || weights == nullptr || weightCount == 0)
        return;
    // One bad set refuses them all, since the solver indexes without checks. With 100 particles
    // and 2 weight triples, {5, 6, 7, 1} passes and {5, 6, 7, 2} does not.
    for (uint32_t i = 0; i < count * 4; i += 4)
    {
        if (indices[i] >= m_Current.size() || indices[i + 1] >= m_Current.size() ||
            indices[i + 2] >= m_Current.size() || indices[i + 3] >= weightCount)
        {
            m_VirtualIndices.clear();
            return KIT_REPORT(kErrorInvalidParameter, "Cloth::setVirtualParticles: index out of range");
        }
    }
    m_VirtualIndices.assign(indices, indices + count * 4);
    m_VirtualWeights.assign(weights, weights + weightCount);
}

void Cloth::setStretchConfig(ClothFabricPhaseType type, const ClothStretchConfig& config)
{
    if (type == kClothPhaseInvalid || type >= kClothPhaseCount)
        return KIT_REPORT(kErrorInvalidParameter, "Cloth::setStretchConfig: no such phase type %u", unsigned(type));
    m_Stretch[type] = config;
}

ClothStretchConfig Cloth::getStretchConfig(ClothFabricPhaseType type) const
{
    // Phase 0 has a slot that setStretchConfig refuses to write, so it also gives the defaults.
    return type < kClothPhaseCount ? m_Stretch[type] : ClothStretchConfig();
}

void Cloth::setClothFlag(ClothFlag flag, bool value)
{
    m_Flags = value ? (m_Flags | flag) : (m_Flags & ~uint32_t(flag));
}

void Cloth::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~uint32_t(flag));
}

void Cloth::setSolverFrequency(float frequency)
{
    if (!std::isfinite(frequency) || frequency <= 0)
        return KIT_REPORT(kErrorInvalidParameter, "Cloth::setSolverFrequency: %f is not positive", frequency);
    m_SolverFrequency = frequency;
}

void Cloth::wakeUp()
{
    m_Sleeping = false;
    m_SleepTime = 0;
}

void Cloth::getWorldBounds(Vec3& minimum, Vec3& maximum, float inflation) const
{
    const float big = std::numeric_limits<float>::max();
    // The inverted start box lets the first particle set both corners.
    Vec3 lo(big, big, big), hi(-big, -big, -big);
    for (const ClothParticle& particle : m_Current)
    {
        const Vec3 p = TransformPoint(m_Pose, particle.pos);
        lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    if (m_Current.empty())
        lo = hi = m_Pose.p;
    const Vec3 centre = (lo + hi) * 0.5f;
    // For x from 2 to 6 and an inflation of 1.5, the centre is 4 and the half size 3, giving 1 to
    // 7.
    const Vec3 half = (hi - lo) * (0.5f * inflation);
    minimum = centre - half;
    maximum = centre + half;
}
} // namespace PhysicsKit
