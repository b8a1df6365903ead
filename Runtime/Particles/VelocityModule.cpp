#include "Runtime/Particles/VelocityModule.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleArrays.h"
#include "Runtime/Particles/ParticleInputs.h"
#include "Runtime/Particles/ParticleMath.h"
#include "Runtime/Particles/ParticleSystemState.h"

namespace Particles
{
namespace
{
bool IsRandomMode(const MinMaxCurve& curve)
{
    return curve.minMaxState == kMinMaxRandomCurves || curve.minMaxState == kMinMaxRandomConstants;
}
} // namespace

const Matrix4x4f* GetModuleToSimulationMatrix(const ParticleSystemSettings& settings,
                                              const ParticleSystemRuntime& runtime, bool moduleInWorldSpace)
{
    const bool systemInWorldSpace = !settings.moveWithTransform;
    if (systemInWorldSpace == moduleInWorldSpace)
        return nullptr;
    return systemInWorldSpace ? &runtime.localToWorld : &runtime.worldToLocal;
}

void VelocityModule::Update(const ParticleSystemSettings& settings, const ParticleSystemRuntime& runtime,
                            ParticleArrays& particles, size_t from, size_t to) const
{
    const Matrix4x4f* toSimulation = GetModuleToSimulationMatrix(settings, runtime, inWorldSpace);
    const bool allConstant =
        x.minMaxState == kMinMaxConstant && y.minMaxState == kMinMaxConstant && z.minMaxState == kMinMaxConstant;
    const bool anySlow = !x.isOptimized || !y.isOptimized || !z.isOptimized;
    const bool allRandom = IsRandomMode(x) && IsRandomMode(y) && IsRandomMode(z);
    for (size_t i = from; i < to; ++i)
    {
        Vector3f velocity;
        if (allConstant)
            velocity = Vector3f(x.scalar, y.scalar, z.scalar);
        else
        {
            const float t = NormalizedAge(particles, i);
            if (anySlow || allRandom)
            {
                const Vector3f r = RandomVector3FromSeed(particles.randomSeed[i] + kVelocitySeedOffset);
                velocity = anySlow ? Vector3f(x.EvaluateSlow(t, r.x), y.EvaluateSlow(t, r.y), z.EvaluateSlow(t, r.z))
                                   : Vector3f(EvaluateModuleCurve(x, t, r.x), EvaluateModuleCurve(y, t, r.y),
                                              EvaluateModuleCurve(z, t, r.z));
            }
            else
                // Mixed modes take the upper polynomial of every axis, whatever the axis's mode.
                velocity = Vector3f(x.polyMax.Evaluate(t), y.polyMax.Evaluate(t), z.polyMax.Evaluate(t));
        }
        if (toSimulation != nullptr)
            velocity = toSimulation->MultiplyVector3(velocity);
        particles.moduleVelocity[i] += velocity;
    }
}
} // namespace Particles
