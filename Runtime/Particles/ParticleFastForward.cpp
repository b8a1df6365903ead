// Fast-forwarding in closed form: the modules' effects over a particle's whole age (rotation,
// velocity, force), and the analytic bounds of a system that can be fast-forwarded (where its
// particles can be at all, from its shape, start speeds, gravity and curves).
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleMath.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Particles/RotationModules.h"
#include "Runtime/Particles/ShapeModule.h"
#include "Runtime/Particles/ShapeRandom.h"
#include "Runtime/Particles/VelocityModule.h"

namespace Particles
{
namespace
{
// A curve's two forms (upper, lower) integrated once or twice, from its fast forms when it has
// them, else from its segments.
class IntegratedCurve
{
public:
    // Copies the curve's polynomials and integrates the copies in place, so the module's own curve
    // stays as it was and can still be evaluated directly.
    IntegratedCurve(const MinMaxCurve& curve, bool twice) : m_Fast(curve.isOptimized), m_Twice(twice)
    {
        if (m_Fast)
        {
            m_FastMax = curve.polyMax;
            m_FastMin = curve.polyMin;
            if (twice)
            {
                m_FastMax.DoubleIntegrate();
                m_FastMin.DoubleIntegrate();
            }
            else
            {
                m_FastMax.Integrate();
                m_FastMin.Integrate();
            }
            return;
        }
        // Only the segmented pair is filled on this path, and only the fast pair on the other;
        // m_Fast records which one may be read.
        curve.BuildSegmentedPolyCurves(m_SlowMax, m_SlowMin);
        if (twice)
        {
            m_SlowMax.DoubleIntegrate();
            m_SlowMin.DoubleIntegrate();
        }
        else
        {
            m_SlowMax.Integrate();
            m_SlowMin.Integrate();
        }
    }
    // The integral at the normalised age t, lerped from the lower to the upper form by r.
    float operator()(float t, float r) const
    {
        // Integration is linear, so for a fixed r lerping the two integrals equals integrating the
        // lerped curve. With upper 4, lower 2 and r 0.25 the result is 4 * 0.25 + 2 * 0.75 = 2.5.
        const float upper = Evaluate(m_FastMax, m_SlowMax, t);
        const float lower = Evaluate(m_FastMin, m_SlowMin, t);
        return upper * r + lower * (1.0f - r);
    }

private:
    // The evaluation has to match the integration done in the constructor, because the polynomials
    // were overwritten there; both are therefore chosen by the same two flags.
    float Evaluate(const FastPolyCurve& fast, const SegmentedPolyCurve& slow, float t) const
    {
        if (m_Fast)
            return m_Twice ? fast.EvaluateDoubleIntegrated(t) : fast.EvaluateIntegrated(t);
        return m_Twice ? slow.EvaluateDoubleIntegrated(t) : slow.EvaluateIntegrated(t);
    }

    bool m_Fast, m_Twice;
    FastPolyCurve m_FastMax, m_FastMin;
    SegmentedPolyCurve m_SlowMax, m_SlowMin;
};

// The three axes of a module's curves integrated together.
struct IntegratedAxes
{
    IntegratedAxes(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, bool twice)
        : x(x, twice), y(y, twice), z(z, twice)
    {
    }
    // Each axis takes its own component of r, so the axes vary independently of each other.
    Vector3f operator()(float t, const Vector3f& r) const { return Vector3f(x(t, r.x), y(t, r.y), z(t, r.z)); }
    IntegratedCurve x, y, z;
};

// A null matrix means the vector needs no conversion and is returned as it is.
Vector3f Rotated(const Matrix4x4f* m, const Vector3f& v) { return m != nullptr ? m->MultiplyVector3(v) : v; }

// The factor must not be negative, or the minimum and maximum corners would change places.
MinMaxBox RangesBox(const ValueRange& x, const ValueRange& y, const ValueRange& z, float factor)
{
    return {Vector3f(x.min, y.min, z.min) * factor, Vector3f(x.max, y.max, z.max) * factor};
}

// A displacement box given in world space, seen from the emitter (by the inverse of its matrix).
MinMaxBox IntoEmitterSpace(const MinMaxBox& box, const Matrix4x4f& emitter)
{
    Matrix4x4f inverse;
    // When the inversion fails the box goes back unconverted, still along the world axes.
    if (!Matrix4x4f::Invert_General3D(emitter, inverse))
        return box;
    const AABB world(MinMaxAABB(box.min, box.max));
    AABB local;
    TransformAABBSlow(world, inverse, local);
    return {local.GetMin(), local.GetMax()};
}

// Grows the box and never shrinks it. Each component of lo must be no greater than that of hi,
// since lo is tested only against the minimum and hi only against the maximum.
void Encapsulate(MinMaxBox& bounds, const Vector3f& lo, const Vector3f& hi)
{
    bounds.min = Vector3f(std::min(bounds.min.x, lo.x), std::min(bounds.min.y, lo.y), std::min(bounds.min.z, lo.z));
    bounds.max = Vector3f(std::max(bounds.max.x, hi.x), std::max(bounds.max.y, hi.y), std::max(bounds.max.z, hi.z));
}

Vector3f ComponentMin(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f ComponentMax(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}
} // namespace

// Adds the rotation of the whole age in one step, so a second call on the same particles would
// count it twice. The integral runs over normalised age, and the start lifetime turns it into
// seconds: a constant 90 per second, start lifetime 4 and 1 second left give t = 0.75, integral
// 67.5 and 67.5 * 4 = 270, the same as 90 for 3 seconds.
void RotationModule::FastForward(ParticleArrays& particles) const
{
    const IntegratedCurve integral(curve, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float r = ParticleRandom(particles, i, kRotationSeedOffset);
        particles.rotation[i] += integral(NormalizedAge(particles, i), r) * particles.startLifetime[i];
    }
}

void VelocityModule::FastForward(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                 ParticleArrays& particles) const
{
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    const IntegratedAxes integral(x, y, z, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float t = NormalizedAge(particles, i);
        // One draw serves both the displacement and the velocity below, so the two describe the
        // same curve between the lower and upper forms.
        const Vector3f r = RandomVector3FromSeed(particles.randomSeed[i] + kVelocitySeedOffset);
        // A constant 2 at t = 0.4 with start lifetime 5 integrates to 0.8 and moves the particle 4
        // units, which is 2 units per second for 2 seconds.
        const Vector3f displacement = integral(t, r) * particles.startLifetime[i];
        // This is the curve's value at the current age, not an integral, so it takes no lifetime
        // factor.
        const Vector3f velocity(x.Evaluate(t, r.x), y.Evaluate(t, r.y), z.Evaluate(t, r.z));
        particles.position[i] += Rotated(toSimulation, displacement);
        particles.moduleVelocity[i] += Rotated(toSimulation, velocity);
    }
}

MinMaxBox VelocityModule::GetAnalyticBoundsOffset(const Matrix4x4f& localToWorld, float L) const
{
    // L scales the integral's range from normalised age to seconds, as the start lifetime does in
    // FastForward.
    const MinMaxBox box = RangesBox(x.FindMinMaxIntegrated(), y.FindMinMaxIntegrated(), z.FindMinMaxIntegrated(), L);
    return inWorldSpace ? IntoEmitterSpace(box, localToWorld) : box;
}

// Treats the curves as acceleration: one integral gives the velocity gained, two give the
// distance. Each integration over normalised age needs one factor of the start lifetime, hence L
// for velocity and L * L for position. A constant 3 with L = 2 at t = 0.5 gives velocity 1.5 * 2 =
// 3 and distance 0.375 * 4 = 1.5, matching 3 * 1 and half of 3 * 1 * 1 after one second.
void ForceModule::UpdateProcedural(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                                   ParticleArrays& particles) const
{
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    const IntegratedAxes positions(x, y, z, true);
    const IntegratedAxes velocities(x, y, z, false);
    for (size_t i = 0; i < particles.GetCount(); ++i)
    {
        const float t = NormalizedAge(particles, i);
        const Vector3f r = RandomVector3FromSeed(particles.randomSeed[i] + kForceSeedOffset);
        const float L = particles.startLifetime[i];
        // Adds only the force's share of the movement; the distance covered by the start velocity
        // is not included here. It does not read velocity, so the order of these two updates does
        // not matter.
        particles.position[i] += Rotated(toSimulation, positions(t, r) * (L * L));
        particles.velocity[i] += Rotated(toSimulation, velocities(t, r) * L);
    }
}

MinMaxBox ForceModule::CalculateProceduralBounds(const Matrix4x4f& emitter, float T) const
{
    // Two integrations over normalised age need the time factor squared, as in UpdateProcedural.
    const MinMaxBox box = RangesBox(x.FindMinMaxDoubleIntegrated(), y.FindMinMaxDoubleIntegrated(),
                                    z.FindMinMaxDoubleIntegrated(), T * T);
    return inWorldSpace ? IntoEmitterSpace(box, emitter) : box;
}

// Works in two stages: lo and hi first box the places where particles start, then dlo and dhi box
// the directions they can take, which are multiplied by smaller and larger and merged into bounds.
void ShapeModule::GrowAnalyticBounds(MinMaxBox& bounds, const Vector3f& scale, float smaller, float larger) const
{
    const float r = radius;
    const float radians = angle / 360.0f * kShapeTwoPi;
    const float sinA = std::sin(radians), cosA = std::cos(radians);
    // A type without a case below, or a mesh shape with no usable mesh, keeps both corners at zero
    // and so counts as a point at the origin.
    Vector3f lo = Vector3f::zero, hi = Vector3f::zero;
    switch (type)
    {
        case kShapeSphere:
        case kShapeSphereSurface: lo = Vector3f(-r, -r, -r), hi = Vector3f(r, r, r); break;
        case kShapeHemisphere:
        case kShapeHemisphereSurface: lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, r); break;
        // Particles start on a flat disc here, so the box has no depth; the cone's opening enters
        // only through the directions below.
        case kShapeCone:
        case kShapeConeRim: lo = Vector3f(-r, -r, 0), hi = Vector3f(r, r, 0); break;
        case kShapeBox:
            hi = Vector3f(boxX, boxY, boxZ) * 0.5f;
            lo = -hi;
            break;
        case kShapeMesh:
            if (const Mesh* mesh = m_Mesh; mesh != nullptr && mesh->GetSubMeshCount() > 0)
            {
                const AABB& local = mesh->GetBounds(0);
                lo = local.GetMin();
                hi = local.GetMax();
            }
            break;
        case kShapeConeBody:
        case kShapeConeBodyRim:
        {
            // The cone widens along its length, so the far end sets the radius. Radius 1, length 4
            // and angle 30 give R = 0.5 * 4 + 1 = 3 and a depth of about 3.46.
            const float R = sinA * length + r;
            lo = Vector3f(-R, -R, 0), hi = Vector3f(R, R, cosA * length);
            break;
        }
        case kShapeCircle:
        case kShapeCircleRim: lo = Vector3f(-r, -r, -0.1f), hi = Vector3f(r, r, 0.1f); break;
        case kShapeLine: lo = Vector3f(-r, -0.1f, -0.1f), hi = Vector3f(r, 0.1f, 0.1f); break;
        default: break;
    }
    lo = Scale(lo, scale);
    hi = Scale(hi, scale);

    // The full cube of directions stands for the types that no branch below narrows, such as
    // sphere, mesh and circle.
    Vector3f dlo(-1, -1, -1), dhi(1, 1, 1);
    const bool cone = type == kShapeCone || type == kShapeConeRim;
    // Random directions can point anywhere, so the full cube stays. Since it is symmetric, the
    // sign of a speed makes no difference and absolute values suffice. The two cone types keep
    // their angle-limited directions even with the flag set.
    if (randomDirection && !cone)
    {
        smaller = std::fabs(smaller);
        larger = std::fabs(larger);
    }
    else if (type == kShapeHemisphere || type == kShapeHemisphereSurface)
        dlo = Vector3f(-1, -1, 0);
    else if (cone || type == kShapeConeBody || type == kShapeConeBodyRim)
        dlo = Vector3f(-sinA, -sinA, 0), dhi = Vector3f(sinA, sinA, 1);
    else if (type == kShapeBox)
        dlo = Vector3f(0, 0, 0), dhi = Vector3f(0, 0, 1);
    else if (type == kShapeLine)
        dlo = Vector3f(0, 0, 0), dhi = Vector3f(0, 1, 0);

    // For a box shape 1 deep with larger = 5, the z range becomes -0.5 to 5.5, while x and y keep
    // the box's own extent. A negative larger can put near beyond far on an axis, so the corners
    // are sorted by component before Encapsulate, which needs them in order.
    const Vector3f near = lo + dlo * larger, far = hi + dhi * larger;
    Encapsulate(bounds, ComponentMin(near, far), ComponentMax(near, far));
    const Vector3f a = dlo * smaller, b = dhi * smaller;
    Encapsulate(bounds, ComponentMin(a, b), ComponentMax(a, b));
}
} // namespace Particles
