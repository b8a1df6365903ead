// The cloth's step: position-based dynamics at the solver frequency. Each iteration integrates
// the free particles (Verlet, with damping and the frame's inertia), then corrects them in
// order: tethers, the distance phases (vertical, horizontal, bending, shearing), collision
// spheres and capsules (particles and virtual particles, with friction), and last the motion and
// separation constraints, which therefore always hold at the end of a step.
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitVecMath.h"

namespace PhysicsKit
{
namespace
{
// A cloth moving slower than its sleep velocity for this long falls asleep.
const float kClothSleepDelay = 0.4f;

// Blends the position linearly and the rotation by a normalised linear blend, which is enough for
// the small turns between iterations.
Transform Interpolate(const Transform& a, const Transform& b, float t)
{
    Quat qb = b.q;
    // q and -q are the same rotation; flipping the sign makes the blend take the shorter way
    // round.
    if (a.q.x * qb.x + a.q.y * qb.y + a.q.z * qb.z + a.q.w * qb.w < 0)
        qb = Quat(-qb.x, -qb.y, -qb.z, -qb.w);
    Quat q(a.q.x + (qb.x - a.q.x) * t, a.q.y + (qb.y - a.q.y) * t, a.q.z + (qb.z - a.q.z) * t,
           a.q.w + (qb.w - a.q.w) * t);
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = n > 0 ? Quat(q.x / n, q.y / n, q.z / n, q.w / n) : b.q;
    return Transform(a.p + (b.p - a.p) * t, q);
}

// Moves point out of the sphere (centre, radius); the push is added to pushed.
bool PushOutOfSphere(Vec3& point, const Vec3& centre, float radius, Vec3& normal)
{
    const Vec3 d = point - centre;
    const float squared = VDot(d, d);
    // A point exactly on the surface counts as outside, and normal is then left as it was.
    if (squared >= radius * radius)
        return false;
    const float length = std::sqrt(squared);
    // At the centre no direction stands out, so the push goes along the frame's y axis instead of
    // dividing by zero.
    normal = length > 1e-9f ? d * (1.0f / length) : Vec3(0, 1, 0);
    point = centre + normal * radius;
    return true;
}
} // namespace

// Each shape works on the point as the earlier ones left it, and normal ends up as that of the
// last shape that pushed. It is not written when the result is false.
bool Cloth::PushOut(Vec3& point, Vec3& normal) const
{
    bool pushed = false;
    for (const ClothSphere& sphere : m_Spheres)
        pushed |= PushOutOfSphere(point, sphere.pos, sphere.radius, normal);
    const uint32_t sphereCount = static_cast<uint32_t>(m_Spheres.size());
    for (size_t c = 0; c + 1 < m_Capsules.size(); c += 2)
    {
        if (m_Capsules[c] >= sphereCount || m_Capsules[c + 1] >= sphereCount)
            continue;
        const ClothSphere& a = m_Spheres[m_Capsules[c]];
        const ClothSphere& b = m_Spheres[m_Capsules[c + 1]];
        const Vec3 axis = b.pos - a.pos;
        const float axisSquared = VDot(axis, axis);
        // The nearest place on the axis, clamped to its ends, and the radius there: between radii
        // 1 and 3, t = 0.5 gives a sphere of radius 2. Two spheres at one place give t = 0, which
        // uses the first.
        float t = axisSquared > 0 ? VDot(point - a.pos, axis) / axisSquared : 0;
        t = std::min(1.0f, std::max(0.0f, t));
        pushed |= PushOutOfSphere(point, a.pos + axis * t, a.radius + (b.radius - a.radius) * t, normal);
    }
    return pushed;
}

void Cloth::Step(float dt, const Vec3& gravity)
{
    if (m_Sleeping)
    {
        // The comparison is exact, so the smallest frame motion wakes the cloth. Other changes,
        // such as a new acceleration, need wakeUp.
        if (VLength(m_TargetPose.p - m_Pose.p) == 0 && m_TargetPose.q.x == m_Pose.q.x &&
            m_TargetPose.q.y == m_Pose.q.y && m_TargetPose.q.z == m_Pose.q.z && m_TargetPose.q.w == m_Pose.q.w)
            return;
        wakeUp();
    }
    // Rounds up, so an iteration is never noticeably longer than the solver's period: dt 0.02 at
    // 60 per second is 1.2, hence 2 iterations of 0.01. The small subtraction keeps rounding just
    // above a whole number from adding one more.
    const int iterations = std::max(1, static_cast<int>(std::ceil(dt * m_SolverFrequency - 1e-4f)));
    const float h = dt / static_cast<float>(iterations);
    Vec3 acceleration = m_ExternalAcceleration;
    if ((m_ActorFlags & kActorDisableGravity) == 0)
        acceleration += gravity;
    // Damping is given per second, so the part kept per iteration is a power of h, and the loss
    // does not depend on the frequency. A damping of 0.75 with h = 0.5 keeps 0.5 each time, or
    // 0.25 after a second.
    float velocityScale[3] = {std::pow(std::max(0.0f, 1.0f - m_Damping.x), h),
                              std::pow(std::max(0.0f, 1.0f - m_Damping.y), h),
                              std::pow(std::max(0.0f, 1.0f - m_Damping.z), h)};
    // Copied because m_Pose advances in the loop, while the blend needs the pose at the start of
    // the step.
    const Transform start = m_Pose;
    const Transform target = m_TargetPose;
    for (int it = 0; it < iterations; ++it)
    {
        const Transform next = Interpolate(start, target, float(it + 1) / float(iterations));
        // The frame's motion: with full inertia the free particles keep their place in the
        // world while the frame moves; with none they move along with it.
        const Quat turn = Conjugate(next.q) * m_Pose.q;
        // Together turn and shift carry a position from the old frame into the new one. If the
        // frame moves by +1 along x without turning, shift is -1 along x and the particle keeps
        // its place in the world.
        const Vec3 shift = Rotate(Conjugate(next.q), m_Pose.p - next.p);
        const bool moved = VLength(shift) > 0 || turn.x != 0 || turn.y != 0 || turn.z != 0;
        if (moved)
        {
            for (size_t i = 0; i < m_Current.size(); ++i)
            {
                if (m_Current[i].invWeight == 0)
                    continue;
                // Both positions are carried over, so the frame's motion does not show up as extra
                // velocity in their difference.
                for (ClothParticle* particle : {&m_Current[i], &m_Previous[i]})
                {
                    const Vec3 x = particle->pos;
                    // Scaled per axis of the cloth's frame: 0 leaves the particle turning with the
                    // frame, 1 applies the full counter-turn.
                    const Vec3 turned = x + VScale(Rotate(turn, x) - x, m_AngularInertia);
                    particle->pos = turned + VScale(shift, m_LinearInertia);
                }
            }
        }
        m_Pose = next;
        // The acceleration is in world space and the particles are not, so it is turned into the
        // frame anew for each pose.
        Iterate(h, Rotate(Conjugate(m_Pose.q), acceleration), velocityScale);
    }
    // The blended rotation may differ from the target by rounding or sign, and the sleep check
    // needs exact equality.
    m_Pose = target;

    float fastest = 0;
    // Measured over the last iteration, after all corrections, and relative to the cloth's frame.
    for (size_t i = 0; i < m_Current.size(); ++i)
        if (m_Current[i].invWeight > 0)
            fastest = std::max(fastest, VLength(m_Current[i].pos - m_Previous[i].pos) / h);
    // At the default sleep velocity of 0 this never holds, so the cloth does not fall asleep by
    // itself. Otherwise the slow time must be unbroken: with steps of 0.25 seconds, the second
    // slow one reaches 0.5 and puts it to sleep.
    if (fastest < m_SleepVelocity)
    {
        m_SleepTime += dt;
        if (m_SleepTime >= kClothSleepDelay)
            m_Sleeping = true;
    }
    else
        m_SleepTime = 0;
}

void Cloth::Iterate(float h, const Vec3& acceleration, float velocityScale[3])
{
    const Vec3 step = acceleration * (h * h);
    for (size_t i = 0; i < m_Current.size(); ++i)
    {
        ClothParticle& x = m_Current[i];
        ClothParticle& previous = m_Previous[i];
        if (x.invWeight == 0)
        {
            // The host or a motion constraint may have moved this particle; catching up here keeps
            // the move from turning into velocity.
            previous.pos = x.pos;
            continue;
        }
        // Velocity is not stored: it is the distance covered since the last iteration, so each
        // correction below also changes the next iteration's velocity.
        const Vec3 v = x.pos - previous.pos;
        previous.pos = x.pos;
        x.pos += Vec3(v.x * velocityScale[0], v.y * velocityScale[1], v.z * velocityScale[2]) + step;
    }
    SolveTethers();
    for (uint32_t phase = kClothPhaseVertical; phase < kClothPhaseCount; ++phase)
        SolveDistances(m_Fabric->GetPhase(ClothFabricPhaseType(phase)), m_Stretch[phase]);
    Collide(h);
    SolveSpheres();
}

void Cloth::SolveDistances(const KitArray<ClothFabric::Constraint>& phase, const ClothStretchConfig& config)
{
    if (config.stiffness <= 0)
        return;
    for (const ClothFabric::Constraint& c : phase)
    {
        ClothParticle& a = m_Current[c.a];
        ClothParticle& b = m_Current[c.b];
        const float weights = a.invWeight + b.invWeight;
        // Both ends are fixed, so nothing can move and the division below would be by zero.
        if (weights == 0)
            continue;
        const Vec3 d = b.pos - a.pos;
        const float length = VLength(d);
        if (length < 1e-9f)
            continue;
        float target;
        if (length > c.restLength * config.stretchLimit)
            target = c.restLength * config.stretchLimit;
        else if (length < c.restLength * config.compressionLimit)
            target = c.restLength * config.compressionLimit;
        else
            continue;
        // The error is shared by inverse weight. With rest length 1, length 1.5, stiffness 1 and
        // equal weights, each end moves 0.25; if one end is fixed, the other moves the whole 0.5.
        const Vec3 correction = d * ((length - target) / length * config.stiffness / weights);
        a.pos += correction * a.invWeight;
        b.pos -= correction * b.invWeight;
    }
}

void Cloth::SolveTethers()
{
    const KitArray<ClothFabric::Tether>& tethers = m_Fabric->GetTethers();
    if (m_Tether.stiffness <= 0 || tethers.size() != m_Current.size())
        return;
    for (size_t i = 0; i < m_Current.size(); ++i)
    {
        const ClothFabric::Tether& tether = tethers[i];
        if (m_Current[i].invWeight == 0 || tether.anchor >= m_Current.size())
            continue;
        const Vec3 d = m_Current[i].pos - m_Current[tether.anchor].pos;
        const float length = VLength(d);
        const float limit = tether.length * m_Tether.stretchLimit;
        // Only the particle moves, never its anchor, and a slack tether does nothing. At length 3,
        // limit 2 and stiffness 0.5, the particle is pulled in by 0.5.
        if (length > limit && length > 0)
            m_Current[i].pos -= d * ((length - limit) / length * m_Tether.stiffness);
    }
}

void Cloth::Collide(float)
{
    // Capsules are built from the spheres, so without spheres there is nothing to hit.
    if (m_Spheres.empty())
        return;
    const bool swept = (m_Flags & kClothSweptContact) != 0;
    for (size_t i = 0; i < m_Current.size(); ++i)
    {
        ClothParticle& x = m_Current[i];
        if (x.invWeight == 0)
            continue;
        Vec3 normal;
        Vec3 point = x.pos;
        bool pushed = PushOut(point, normal);
        if (!pushed && swept)
        {
            // A fast particle may cross a thin shape within one iteration: its midway point
            // tells.
            Vec3 middle = (x.pos + m_Previous[i].pos) * 0.5f;
            if (PushOut(middle, normal))
            {
                // The particle is placed at the pushed midway point and gives up the rest of its
                // path for this iteration.
                point = middle;
                pushed = true;
            }
        }
        if (!pushed)
            continue;
        x.pos = point;
        // Friction takes away part of the sliding motion.
        const Vec3 motion = x.pos - m_Previous[i].pos;
        // Only motion along the surface is braked. Moving the previous position forward shortens
        // the next velocity: with friction 0.25, a slide of 4 leaves 3.
        const Vec3 sliding = motion - normal * VDot(motion, normal);
        m_Previous[i].pos += sliding * m_Friction;
    }
    for (size_t v = 0; v + 3 < m_VirtualIndices.size(); v += 4)
    {
        ClothParticle* corners[3] = {&m_Current[m_VirtualIndices[v]], &m_Current[m_VirtualIndices[v + 1]],
                                     &m_Current[m_VirtualIndices[v + 2]]};
        const Vec3& w = m_VirtualWeights[m_VirtualIndices[v + 3]];
        const float weights[3] = {w.x, w.y, w.z};
        Vec3 point = corners[0]->pos * w.x + corners[1]->pos * w.y + corners[2]->pos * w.z;
        const Vec3 before = point;
        Vec3 normal;
        if (!PushOut(point, normal))
            continue;
        // Dividing by this sum makes the weighted point move by exactly the push. With weights
        // 0.5, 0.5, 0 and inverse weights of 1, the sum is 0.5 and the first two corners each move
        // by the full push. It is 0 when every corner with a weight is fixed.
        float denominator = 0;
        for (int k = 0; k < 3; ++k)
            denominator += weights[k] * weights[k] * corners[k]->invWeight;
        if (denominator <= 0)
            continue;
        const Vec3 delta = (point - before) * (1.0f / denominator);
        for (int k = 0; k < 3; ++k)
            corners[k]->pos += delta * (weights[k] * corners[k]->invWeight);
    }
}

void Cloth::SolveSpheres()
{
    if (!m_Motion.empty())
    {
        for (size_t i = 0; i < m_Current.size(); ++i)
        {
            // Fixed particles are included, which lets the host drive them through these spheres;
            // a radius of 0 pins a particle to the centre.
            const ClothSphere& sphere = m_Motion[i];
            const Vec3 d = m_Current[i].pos - sphere.pos;
            const float length = VLength(d);
            const float radius = std::max(0.0f, sphere.radius);
            if (length > radius)
                m_Current[i].pos = sphere.pos + d * (radius / length);
        }
    }
    if (!m_Separation.empty())
    {
        for (size_t i = 0; i < m_Current.size(); ++i)
        {
            // Unlike the motion constraints, these leave fixed particles alone. They run last, so
            // for a free particle they win where the two conflict.
            if (m_Current[i].invWeight == 0)
                continue;
            Vec3 normal;
            PushOutOfSphere(m_Current[i].pos, m_Separation[i].pos, std::max(0.0f, m_Separation[i].radius), normal);
        }
    }
}
} // namespace PhysicsKit
