/*
 * Gives the module loops their per-particle inputs: age, speed, curve times, random values and
 * curve results. Nothing is stored on the particle; random values are drawn again from its seed on
 * each call. AxisCurves inspects the three curve modes once, when built, and then picks its path
 * from those flags. It holds references, so the curves must outlive it and keep their modes
 * meanwhile.
 */
#include "Runtime/Particles/ParticleInputs.h"
#include <algorithm>
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleMath.h"

namespace Particles
{
float NormalizedAge(const ParticleArrays& particles, size_t index)
{
    const float start = particles.startLifetime[index];
    // The negated comparison also sends NaN down this branch.
    if (!(start > 0.0f))
        return 1.0f;
    return (start - particles.lifetime[index]) / start;
}

float ParticleSpeed(const ParticleArrays& particles, size_t index)
{
    return Magnitude(particles.velocity[index] + particles.moduleVelocity[index]);
}

SpeedMapping::SpeedMapping(const Vector2f& range)
{
    // The range must have a width other than zero, which LowerRangeStart and RaiseRangeEnd ensure
    // for ordinary values. For 2 to 6 the scale is 0.25 and the offset -0.5, so speed 5 maps to
    // time 0.75.
    const double inverse = 1.0 / (double(range.y) - double(range.x));
    scale = static_cast<float>(inverse);
    offset = static_cast<float>(-double(range.x) * inverse);
}

float SpeedMapping::operator()(float speed) const
{
    const float time = speed * scale + offset;
    // A NaN time fails the comparison and becomes 0.
    return time > 0.0f ? std::min(time, 1.0f) : 0.0f;
}

void LowerRangeStart(Vector2f& range)
{
    // Equal ends of 5 and 5 become 4.999 and 5; the negated test catches NaN in either end too.
    if (!(range.x <= range.y - 0.001f))
        range.x = static_cast<float>(double(range.y) - 0.001);
}

void RaiseRangeEnd(Vector2f& range)
{
    if (!(range.y >= range.x + 0.001f))
        range.y = range.x + 0.001f;
}

float ParticleRandom(const ParticleArrays& particles, size_t index, uint32_t offset)
{
    return FirstRandomFloat(particles.randomSeed[index] + offset);
}

AxisCurves::AxisCurves(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z)
    : m_X(x), m_Y(y), m_Z(z), m_AllConstant(x.minMaxState == kMinMaxConstant && y.minMaxState == kMinMaxConstant &&
                                            z.minMaxState == kMinMaxConstant),
      m_AnySlow(!x.isOptimized || !y.isOptimized || !z.isOptimized),
      m_AllRandom(x.UsesRandomCurves() && y.UsesRandomCurves() && z.UsesRandomCurves())
{
}

Vector3f AxisCurves::operator()(float t, uint32_t seed) const
{
    if (m_AllConstant)
        return Vector3f(m_X.scalar, m_Y.scalar, m_Z.scalar);
    if (!m_AnySlow && !m_AllRandom)
        return Vector3f(m_X.polyMax.Evaluate(t), m_Y.polyMax.Evaluate(t), m_Z.polyMax.Evaluate(t));
    // Drawn only once the cheaper paths above are ruled out, since neither of them uses random
    // values.
    const Vector3f r = RandomVector3FromSeed(seed);
    if (m_AnySlow)
        return Vector3f(m_X.EvaluateSlow(t, r.x), m_Y.EvaluateSlow(t, r.y), m_Z.EvaluateSlow(t, r.z));
    return Vector3f(EvaluateModuleCurve(m_X, t, r.x), EvaluateModuleCurve(m_Y, t, r.y),
                    EvaluateModuleCurve(m_Z, t, r.z));
}

float ParticleRandomFor(const MinMaxCurve& curve, const ParticleArrays& particles, size_t index, uint32_t offset)
{
    return curve.UsesRandomCurves() ? ParticleRandom(particles, index, offset) : 0.0f;
}

float EvaluateModuleCurve(const MinMaxCurve& curve, float time, float random)
{
    if (curve.minMaxState == kMinMaxConstant)
        return curve.scalar;
    // Must come before the polynomial paths, because polyMin and polyMax are read only for
    // optimised curves.
    if (!curve.isOptimized)
        return curve.EvaluateSlow(time, random);
    if (curve.minMaxState == kMinMaxCurve)
        return curve.polyMax.Evaluate(time);
    return (1.0f - random) * curve.polyMin.Evaluate(time) + random * curve.polyMax.Evaluate(time);
}
} // namespace Particles
