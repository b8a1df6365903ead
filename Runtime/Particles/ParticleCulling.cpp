// Culling while invisible: a system no camera sees stops simulating when it can later be rebuilt
// at the state it would have reached; when it becomes visible again it is fast-forwarded by the
// time it was culled (only the stretch living particles can come from is simulated).
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/PlayerManagers/TimeManager.h"

using namespace Particles;

namespace
{
// A curve the fast-forward integrates: its fast form, or segments it can be split into.
bool Integrates(const MinMaxCurve& curve) { return curve.isOptimized || curve.FitsSegmentedPolyCurves(); }

double CurrentTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}
} // namespace

bool ParticleSystem::ComputeFastForwardable() const
{
    const ParticleSystemCore& core = *m_Core;
    const int16_t lifetimeMode = core.initialModule.startLifetime.minMaxState;
    if (!core.settings.moveWithTransform || (lifetimeMode != kMinMaxConstant && lifetimeMode != kMinMaxCurve) ||
        core.emissionModule.m_Type == kEmissionOverDistance)
        return false;
    if (core.externalForcesModule.enabled || core.clampVelocityModule.enabled || core.rotationBySpeedModule.enabled ||
        core.collisionModule.enabled || core.subModule.enabled)
        return false;
    if (core.rotationModule.enabled && !Integrates(core.rotationModule.curve))
        return false;
    const VelocityModule& velocity = core.velocityModule;
    if (velocity.enabled && !(Integrates(velocity.x) && Integrates(velocity.y) && Integrates(velocity.z)))
        return false;
    const ForceModule& force = core.forceModule;
    if (force.enabled &&
        (force.randomizePerFrame || !(Integrates(force.x) && Integrates(force.y) && Integrates(force.z))))
        return false;
    return true;
}

bool ParticleSystem::CanFastForward() const
{
    if (GetRendererState(*this).stretched)
        return false;
    // A script may have moved the simulation to world space since the settings were read.
    return m_Core->runtime.fastForwardable && !m_Core->runtime.scriptModified && m_Core->settings.moveWithTransform;
}

void ParticleSystem::NoteRendererState() { m_Core->runtime.rendererStretches = GetRendererState(*this).stretched; }

void ParticleSystem::Cull()
{
    if (!Kavri::IsWorldPlaying)
        return;
    SyncUpdateJobs();
    ParticleSystemRuntime& runtime = m_Core->runtime;
    runtime.culled = true;
    m_Core->particles.Resize(0);
    m_Core->staging.Resize(0);
    m_Core->emissionBatches.clear();
    if (runtime.emissionStopped)
        runtime.playing = false;
    runtime.culledAt = CurrentTime();
    RemoveFromActiveList();
}

void ParticleSystem::RendererBecameInvisible()
{
    // Only a playing system: a paused one would not be rebuilt when seen again, so culling it
    // would lose its particles.
    const ParticleRendererState renderer = GetRendererState(*this);
    if (renderer.present && renderer.inScene && m_Core->runtime.playing && !m_Core->runtime.culled && CanFastForward())
        Cull();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleSystemRuntime& runtime = m_Core->runtime;
    if (!runtime.culled)
        return;
    runtime.culled = false;
    if (runtime.emissionStopped || !runtime.playing || !Kavri::IsWorldPlaying || !CanFastForward())
        return;
    const ParticleSystemSettings& settings = m_Core->settings;
    const double elapsed = CurrentTime() - runtime.culledAt;
    if (!settings.looping &&
        double(runtime.t) + elapsed > double(m_Core->initialModule.startLifetime.scalar) + settings.lengthInSec)
    {
        // The cycle and its last particles would be over.
        runtime.stopped = runtime.emissionStopped = true;
        Clear();
        FinishSystemUpdate(*this);
        return;
    }
    const double t = double(runtime.cycleCount) * settings.lengthInSec + double(runtime.t) + elapsed;
    Simulate(static_cast<float>(t), true);
    Play(true);
}
