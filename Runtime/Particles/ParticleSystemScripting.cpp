// The particle system's operations for scripts: simulate, emitting a given particle, reading and
// replacing the particles, and the collision events of the last update.
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticlePrewarm.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/PlayerManagers/TimeManager.h"

using namespace Particles;

namespace
{
// Stands in when there is no time manager and when the manager's step is not positive.
constexpr float kDefaultFixedStep = 0.02f;

// The result is greater than 0 in every case: a step of zero, a negative one and NaN all fail the
// comparison below and give 0.02.
float FixedStep()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetFixedDeltaTime() : kDefaultFixedStep;
    return step > 0.0f ? step : kDefaultFixedStep;
}

// Scripts may hand in any record: the storage keeps what the records carry.
void PrepareRecordArrays(ParticleArrays& particles)
{
    if (!particles.hasRotationAxes)
        particles.EnableAxisOfRotation();
    // The accumulator count is only raised here, never lowered.
    if (particles.GetEmitAccumulatorCount() < ParticleArrays::kMaxBirthAccumulators)
        particles.SetEmitAccumulatorCount(ParticleArrays::kMaxBirthAccumulators);
}
} // namespace

void ParticleSystem::Simulate(float t, bool restart)
{
    // A time that is no number of seconds to advance by would stay in the pending time for good.
    if (!std::isfinite(t) || t < 0.0f)
    {
        ErrorStringObject(Format("ParticleSystem.Simulate of '%s' needs a finite time of zero or more seconds, not "
                                 "%s; the system is left as it was",
                                 GetName(), FloatToString(t, "%g").c_str()),
                          GetInstanceID());
        // Returns before the jobs are synced or a flag is touched, so a refused call has no effect
        // beyond the message.
        return;
    }
    // Comes before the first access to the core, because everything below reads or rewrites the
    // runtime state and the particles.
    SyncUpdateJobs();
    ParticleSystemRuntime& runtime = m_Core->runtime;
    const float step = FixedStep();
    float simulateTime = t;
    if (restart)
    {
        m_Core->ResetSeeds();
        // Both flags are set before Clear and Play, so the replay begins from a stopped system
        // whatever state the call found.
        runtime.stopped = runtime.emissionStopped = true;
        Clear();
        FinishSystemUpdate(*this);
        Play(false);
        float left = t;
        // The start delay uses up part of the requested time. With delayLeft 2 and t 5 it falls to
        // -3, so 3 seconds are left and the delay ends at 0; with t 0.5 it falls to 1.5 and
        // nothing is left.
        if (runtime.delayLeft > 0.0f)
        {
            runtime.delayLeft -= t;
            left = std::max(-runtime.delayLeft, 0.0f);
            // The clamp has to follow the computation of the remaining time, which reads the
            // overshoot from the negative value.
            runtime.delayLeft = std::max(runtime.delayLeft, 0.0f);
        }
        float subEmitterLifetime = 0.0f;
        if (m_Core->subModule.enabled)
        {
            std::vector<const ParticleSystem*> visited;
            subEmitterLifetime =
                GetMaxSubEmitterLifetime(m_Core->initialModule.startLifetime.FindMinMax().max, visited);
        }
        const RestartTime restartTime = ComputeRestartTime(*m_Core, left, step, simulateTime, subEmitterLifetime);
        // Every result other than kSimulate leaves the system stopped and empty without an update;
        // only kImprecise also logs an error.
        if (restartTime != RestartTime::kSimulate)
        {
            if (restartTime == RestartTime::kImprecise)
                ErrorStringObject(kPrewarmPrecisionError, GetInstanceID());
            runtime.stopped = runtime.emissionStopped = true;
            Clear();
            FinishSystemUpdate(*this);
            return;
        }
    }
    else
    {
        // Without a restart the seeds, the particles and the remaining delay stay as they are, and
        // the update continues from them.
        runtime.playing = true;
    }
    // Preparation and update must be given the same stretch of time.
    PrepareUpdate(simulateTime);
    // A restart of a system that can be fast-forwarded records the stretch's emission and builds
    // its particles in closed form.
    m_Core->Update(simulateTime, step, 0, restart && CanFastForward());
    FinishSystemUpdate(*this);
    // Neither playing nor stopped: the system rests at the moment reached, and leaving the active
    // list keeps it there until something starts it again.
    runtime.playing = runtime.stopped = false;
    RemoveFromActiveList();
}

// Walks the sub-emitter tree depth first and returns the largest sum of lifetimes along a chain,
// or 0 without usable children. The sum includes x, the time gathered by the ancestors: with x 5,
// a child living 2 and a grandchild living 3, the child gives 7 and the grandchild 10, so the
// result is 10.
float ParticleSystem::GetMaxSubEmitterLifetime(float x, std::vector<const ParticleSystem*>& visited) const
{
    visited.push_back(this);
    float result = 0.0f;
    for (const PPtr<ParticleSystem>& reference : m_Core->subModule.subEmitters)
    {
        const ParticleSystem* child = reference;
        // Empty references are skipped, and so are systems already on the current chain, since a
        // cycle of sub-emitters would recurse without end.
        if (child == nullptr || std::find(visited.begin(), visited.end(), child) != visited.end())
            continue;
        const float a = x + child->GetCore().initialModule.startLifetime.FindMinMax().max;
        result = std::max({result, a, child->GetMaxSubEmitterLifetime(a, visited)});
    }
    // The list holds the current chain, not everything seen, so a system shared by two branches is
    // measured on both with their different sums.
    visited.pop_back();
    return result;
}

void ParticleSystem::EmitParticle(const ScriptParticle& given)
{
    SyncUpdateJobs();
    ParticleSystemRuntime& runtime = m_Core->runtime;
    runtime.scriptModified = true;
    // The caller's record is constant, so the lifetime is limited on a copy.
    ScriptParticle particle = given;
    particle.lifetime = std::min(particle.lifetime, particle.startLifetime);
    runtime.largestScriptSize = std::max(runtime.largestScriptSize, particle.size);
    // Written as a negation so that a NaN lifetime is dropped together with zero and negative
    // ones.
    if (!(particle.lifetime > 0.0f))
        return;
    if (IsActive())
    {
        runtime.playing = runtime.emissionStopped = true;
        AddToActiveList();
    }
    // Bounded like the system's own emission: the cap is never passed.
    if (m_Core->particles.GetCount() >= size_t(std::clamp(m_Core->initialModule.maxNumParticles, 0, kMaxParticleCount)))
        return;
    m_Core->particles.AddParticle(particle);
    // A system that is not playing gets its bounds recomputed at once, so that they take in the
    // new particle.
    if (!runtime.playing)
        m_Core->UpdateBounds();
}

void ParticleSystem::SetParticles(ScriptParticle* records, int count)
{
    SyncUpdateJobs();
    ParticleSystemRuntime& runtime = m_Core->runtime;
    runtime.scriptModified = true;
    // A null array or a count of zero or less is treated as no records.
    const size_t n = count > 0 && records != nullptr ? size_t(count) : 0;
    for (size_t i = 0; i < n; ++i)
    {
        // Written into the caller's own array, so the script sees the limited lifetime afterwards.
        // It must precede ReadRecords, which takes the values from the same array.
        records[i].lifetime = std::min(records[i].lifetime, records[i].startLifetime);
        runtime.largestScriptSize = std::max(runtime.largestScriptSize, records[i].size);
    }
    ParticleArrays& particles = m_Core->particles;
    PrepareRecordArrays(particles);
    particles.ReadRecords(records, n);
    // The index advances only when a particle is kept: after a removal another particle may occupy
    // slot i and has to be tested too. The count is read again on each pass because it shrinks.
    for (size_t i = 0; i < particles.GetCount();)
    {
        if (particles.lifetime[i] < 0.0f)
            particles.RemoveParticle(i);
        else
            ++i;
    }
    if (!runtime.playing)
        m_Core->UpdateBounds();
}

int ParticleSystem::GetParticles(ScriptParticle* records, int capacity)
{
    SyncUpdateJobs();
    ParticleArrays& particles = m_Core->particles;
    // The arrays are extended before they are written out, so even reading the particles can
    // change the storage.
    PrepareRecordArrays(particles);
    // With room for 5 records and 3 particles this gives 3; with room for 2 it gives 2. A null
    // array gives 0.
    const size_t n = std::min(capacity > 0 && records != nullptr ? size_t(capacity) : 0, particles.GetCount());
    particles.WriteRecords(records, n);
    return int(n);
}

int ParticleSystem::GetCollisionEventCount() const { return int(m_Core->particles.collisionEvents.GetFinishedCount()); }

int ParticleSystem::GetCollisionEvents(int gameObjectInstanceID, ParticleCollisionEvent* out, int capacity) const
{
    int copied = 0;
    // An ID of 0 names no object, so it matches no event.
    if (out == nullptr || gameObjectInstanceID == 0)
        return 0;
    for (const ParticleCollisionEvent& event : m_Core->particles.collisionEvents.Finished())
    {
        // Tested before each copy, so a capacity of zero or less writes nothing.
        if (copied >= capacity)
            break;
        // Events store an ID rather than a pointer, so the component is looked up anew. One that
        // no longer resolves, is not a component or has no game object is skipped.
        const Object* target = Object::IDToPointer(event.componentInstanceID);
        const Kavri::Component* component = dynamic_cast<const Kavri::Component*>(target);
        if (component == nullptr || component->GetGameObjectPtr() == nullptr ||
            component->GetGameObjectPtr()->GetInstanceID() != gameObjectInstanceID)
            continue;
        // Matches are packed from the start of the array in the order of the finished events.
        out[copied++] = event;
    }
    return copied;
}
