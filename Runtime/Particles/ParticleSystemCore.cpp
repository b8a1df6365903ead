/*
 * Turns a stretch of time into a new particle state. Update bounds and splits the stretch, then
 * RunSubSteps spends it from the pending time, which carries what is left over to the next call.
 * In the normal path each sub-step updates the living particles before emission adds new ones, so
 * newborns get only their own partial step. In the deferred path the sub-steps record batches, and
 * the particle arrays are rebuilt from them at the end. Removal swaps the last particle into the
 * gap, so indices and order hold only until the next removal.
 */
#include "Runtime/Particles/ParticleSystemCore.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Particles/ParticleMath.h"
#include "Runtime/Particles/ParticleRenderData.h"

namespace Particles
{
namespace
{
// Widened from the float so that a delta of exactly 0.03f compares equal to it and stays a single
// step.
constexpr double kMaxSubStep = static_cast<double>(0.03f);
// An update whose step is shorter than this returns early and its time is not added to the pending
// time.
constexpr float kSmallestSubStep = 0.00001f;
constexpr int kMaxSubStepsPerUpdate = 10000;
// Half the diagonal of a unit square: the size margin of the bounds per unit of start size.
constexpr float kSizeMarginFactor = 0.71f;

// NaN fails the comparison and gives 0, not NaN.
float Clamp01(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }
} // namespace

// A fixed length is returned whatever dt is, so dt need not be a multiple of it; the remainder
// stays pending in RunSubSteps.
float ParticleSystemCore::SubStepLength(float dt, float fixedDeltaTime)
{
    if (fixedDeltaTime > 0.0f)
        return fixedDeltaTime;
    // Divides into equal steps instead of taking full 0.03 s ones and a short rest: 0.1 s gives
    // ceil(3.33) = 4 steps of 0.025 s.
    if (double(dt) > kMaxSubStep)
        return dt / static_cast<float>(std::ceil(double(dt) / kMaxSubStep));
    return dt;
}

void ParticleSystemCore::Update(float deltaTime, float fixedDeltaTime, int32_t rayBudget, bool deferredEmission)
{
    runtime.rayBudget = rayBudget;
    // A negative speed counts as 0, so time never runs backwards; without a fixed step the length
    // is then 0 too, and the update returns below with the bounds left as they were.
    const float dt = BoundedStretch(std::max(settings.speed, 0.0f) * deltaTime);
    const float stepDt = SubStepLength(dt, fixedDeltaTime);
    // "Not at least the smallest step" also stops a NaN delta time; a NaN stretch simulates
    // nothing, so it never reaches the pending time.
    if (!(stepDt >= kSmallestSubStep) || !(dt >= 0.0f))
        return;
    // While not playing no time is gathered or spent, but the bounds are still refreshed.
    if (runtime.playing)
    {
        // Has to come before any particle is created or stepped, since the rotation modules and
        // the integration work on arrays that exist only once enabled.
        EnsureModuleArrays();
        runtime.pendingTime += dt;
        // Distance emission is asked for once per update, for the whole stretch; RunSubSteps skips
        // this type, so it is not emitted a second time there. The new particles exist before the
        // sub-steps and are updated by them.
        if (emissionModule.m_Type == kEmissionOverDistance && !runtime.emissionStopped)
        {
            const float t0 = runtime.t;
            float t1 = runtime.t + runtime.pendingTime;
            // The cycle time as it will be once the pending time is spent: with a 5 s cycle, 4.8
            // plus 0.5 wraps to 0.3 when looping and stops at 5 when not.
            t1 = settings.looping ? std::fmod(t1, settings.lengthInSec) : std::min(t1, settings.lengthInSec);
            EmissionCounts counts;
            if (emissionModule.enabled)
                counts = emissionModule.Emit(runtime.emissionState, runtime.transformVelocity, t0, t1, dt,
                                             settings.lengthInSec);
            EmitNewParticles(t1, dt, counts.rate, counts.total, 0);
        }
        RunSubSteps(stepDt, deferredEmission);
        if (deferredEmission)
            BuildParticlesFromBatches();
    }
    UpdateBounds();
}

void ParticleSystemCore::RunSubSteps(float stepDt, bool deferredEmission)
{
    // The delay eats pending time first and only the excess is simulated. With 0.1 s of delay and
    // 0.25 s pending, the delay becomes -0.15, so 0.15 s stays pending and the delay ends at 0.
    // With 0.5 s of delay, 0.25 s remains and nothing is pending.
    if (runtime.delayLeft > 0.0f)
    {
        runtime.delayLeft -= runtime.pendingTime;
        runtime.pendingTime = std::max(-runtime.delayLeft, 0.0f);
        runtime.delayLeft = std::max(runtime.delayLeft, 0.0f);
    }
    // Less than one step is not lost: it stays in the pending time and counts towards the next
    // update.
    if (!(runtime.pendingTime >= stepDt))
        return;
    // One update runs at most kMaxSubStepsPerUpdate sub-steps: a stretch longer still (a stored
    // lifetime of days simulated for days) keeps only its end, which is what is still alive.
    const float most = stepDt * float(kMaxSubStepsPerUpdate);
    if (runtime.pendingTime > most)
        runtime.pendingTime = most;
    const double steps = double(runtime.pendingTime) / double(stepDt);
    // How many sub-steps follow the current one: 0.5 s pending in steps of 0.125 s starts at 3 and
    // reaches 0 in the last. Emission uses it to place newborns along the emitter's path. The
    // limit is tested before the cast because converting a double outside the int range is
    // undefined.
    int remaining = steps < double(std::numeric_limits<int>::max()) ? static_cast<int>(steps) - 1
                                                                    : std::numeric_limits<int>::max() - 1;
    while (runtime.pendingTime >= stepDt)
    {
        // A pending time so large that a sub-step no longer changes it could never be used up.
        if (!(runtime.pendingTime - stepDt < runtime.pendingTime))
        {
            runtime.pendingTime = 0.0f;
            break;
        }
        // Read before AdvanceTime, so that emission sees both ends of the sub-step. After a wrap
        // t1 is smaller than t0.
        const float t0 = runtime.t;
        AdvanceTime(stepDt);
        const float t1 = runtime.t;
        // AdvanceTime clamps the time to the length, so the end is reached exactly. The flags are
        // set ahead of the emission below, which therefore skips this sub-step; the loop goes on,
        // and living particles keep ageing.
        if (!settings.looping && t1 >= settings.lengthInSec)
            runtime.stopped = runtime.emissionStopped = true;
        // Batches age before a new one is recorded, just as particles are updated before new ones
        // are emitted: what is born in this sub-step must not be aged by the whole of it.
        if (deferredEmission)
        {
            for (EmissionBatch& batch : emissionBatches)
                batch.elapsed += stepDt;
        }
        else
            UpdateParticles(0, stepDt);
        if (emissionModule.m_Type != kEmissionOverDistance && !runtime.emissionStopped)
        {
            EmissionCounts counts;
            if (emissionModule.enabled)
                counts = emissionModule.Emit(runtime.emissionState, runtime.transformVelocity, t0, t1, stepDt,
                                             settings.lengthInSec);
            if (deferredEmission)
                RecordEmissionBatch(t1, stepDt, counts.rate, counts.total);
            else
                EmitNewParticles(t1, stepDt, counts.rate, counts.total, remaining);
        }
        runtime.pendingTime -= stepDt;
        // Merged after the loops over the particles are done, so the arrays do not grow under
        // them. The merged particles get their first step in the next sub-step.
        MergeStagingParticles();
        // External forces reach spherical zones by the bounds: keep them current between steps.
        if (!deferredEmission && externalForcesModule.enabled && runtime.pendingTime >= stepDt)
            UpdateBounds();
        --remaining;
    }
}

// Works in two stages: a cheap test against the longest start lifetime lets ordinary frames
// through, and only longer stretches pay for the scan of the living particles, whose lifetimes may
// exceed the current setting.
float ParticleSystemCore::BoundedStretch(float scaledTime)
{
    const float duration = settings.lengthInSec;
    float longest = std::max(initialModule.startLifetime.FindMinMax().max, 0.0f);
    // Written as a negation so that NaN is returned unchanged, for Update to reject.
    if (!(scaledTime > longest + duration))
        return scaledTime;
    for (size_t i = 0; i < particles.GetCount(); ++i)
        longest = std::max(longest, particles.lifetime[i]);
    // A sub-step beyond, so that the particles born in the last kept one have lived it out.
    const double keep = double(longest) + std::max(runtime.subEmitterLifetime, 0.0f) +
                        std::max(runtime.delayLeft, 0.0f) + double(duration) + double(kMaxSubStep);
    // The duration must be positive here because it divides the skipped time below.
    if (!(double(scaledTime) > keep) || !(duration > 0.0f))
        return scaledTime;
    // Without looping there is no phase to keep, and an infinite stretch has none to compute.
    if (!settings.looping || !std::isfinite(scaledTime))
        return float(keep);
    // Only whole cycles are dropped. With a 5 s lifetime, a 10 s cycle and no delay or
    // sub-emitters, keep is 15.03; of 1000 s, 984.97 are skipped, which is 98 cycles and a rest of
    // 4.97, so 20 s are simulated and the phase at the end is unchanged.
    const double skipped = double(scaledTime) - keep;
    const double cycles = std::floor(skipped / duration);
    // Added up in double and capped, so a huge stretch cannot overflow the counter.
    runtime.cycleCount =
        int32_t(std::min(double(runtime.cycleCount) + cycles, double(std::numeric_limits<int32_t>::max() - 1)));
    return float(keep + std::fmod(skipped, double(duration)));
}

void ParticleSystemCore::AdvanceTime(float stepDt)
{
    runtime.t += stepDt;
    const float duration = settings.lengthInSec;
    // A looping time that lands exactly on the duration is kept and wraps in the next step. With a
    // 5 s cycle, 4.99 plus 0.03 becomes 0.02 and counts a cycle.
    if (!settings.looping)
        runtime.t = std::min(runtime.t, duration);
    else if (runtime.t > duration)
    {
        if (runtime.cycleCount < std::numeric_limits<int32_t>::max())
            ++runtime.cycleCount;
        runtime.t -= duration;
    }
}

// The modules set the velocities that AgeAndIntegrate then moves by, and collisions come last
// because they need the moved positions. Birth sub-emitters run after the dead are gone, so they
// fire for survivors only.
void ParticleSystemCore::UpdateParticles(size_t fromIndex, float dt)
{
    ApplyStepModules(fromIndex, particles.GetCount(), dt);
    AgeAndIntegrate(fromIndex, dt);
    if (subModule.enabled && subModule.HasSnapshots(kSubEmitterBirth))
        subModule.FireBirth(settings, runtime, particles, fromIndex, particles.GetCount(), dt);
    if (collisionModule.enabled)
        collisionModule.Update(
            settings, runtime, particles, fromIndex, dt,
            [this](size_t index) {
                // Unlike the ageing loop, this shrinks the arrays at once. Afterwards the index
                // holds the former last particle, or lies past the end if the last one was
                // removed.
                size_t count = particles.GetCount();
                RemoveDeadParticle(index, count);
                particles.Resize(count);
            },
            [this](size_t index) {
                if (subModule.enabled && subModule.HasSnapshots(kSubEmitterCollision))
                    subModule.Fire(kSubEmitterCollision, settings, runtime, particles, index);
            });
}

void ParticleSystemCore::EnsureModuleArrays()
{
    const bool rotates = rotationModule.enabled || rotationBySpeedModule.enabled;
    // Both storages are enabled together, so that staged particles carry the same arrays as those
    // they merge into. Arrays are only ever added here: turning the modules off leaves them in
    // place.
    for (ParticleArrays* storage : {&particles, &staging})
        if (rotates && !storage->hasAngularSpeeds)
            storage->EnableRotationalSpeed();
}

// Works on the half-open range [fromIndex, toIndex). UpdateParticles passes a whole range with the
// step's length, InitializeNewParticles a single newborn with its own age.
void ParticleSystemCore::ApplyStepModules(size_t fromIndex, size_t toIndex, float dt)
{
    initialModule.Update(settings, runtime, particles, fromIndex, toIndex, dt);
    if (rotationModule.enabled)
        rotationModule.Update(particles, fromIndex, toIndex);
    if (velocityModule.enabled)
        velocityModule.Update(settings, runtime, particles, fromIndex, toIndex);
    if (forceModule.enabled)
        forceModule.Update(settings, runtime, particles, fromIndex, toIndex, dt);
    if (externalForcesModule.enabled)
        externalForcesModule.Update(settings, runtime, windZones, particles, fromIndex, toIndex, dt);
    // Follows the modules that add velocity, so the limit applies to their combined result; moved
    // earlier, later forces could exceed it.
    if (clampVelocityModule.enabled)
        clampVelocityModule.Update(settings, runtime, particles, fromIndex, toIndex);
    if (rotationBySpeedModule.enabled)
        rotationBySpeedModule.Update(particles, fromIndex, toIndex);
}

// The start values are copied out and the modules then change the copies in place, so the
// particles stay const and the by-speed modules build on the result of the module before them.
void ParticleSystemCore::CalculateRenderData(ParticleRenderData& data, size_t from, size_t to) const
{
    const size_t count = particles.GetCount();
    // An upper end past the count is clamped, and an empty range returns with the output
    // untouched.
    to = std::min(to, count);
    if (from >= to)
        return;
    // Sized for all particles although only the range is written, so output and particle indices
    // match. Entries outside the range are not initialised here and need their own call.
    data.colors.resize_uninitialized(count);
    data.sizes.resize_uninitialized(count);
    std::copy(particles.color.begin() + std::ptrdiff_t(from), particles.color.begin() + std::ptrdiff_t(to),
              data.colors.begin() + std::ptrdiff_t(from));
    std::copy(particles.size.begin() + std::ptrdiff_t(from), particles.size.begin() + std::ptrdiff_t(to),
              data.sizes.begin() + std::ptrdiff_t(from));
    if (colorModule.enabled)
        colorModule.Update(particles, data.colors.data(), from, to);
    if (colorBySpeedModule.enabled)
        colorBySpeedModule.Update(particles, data.colors.data(), from, to);
    if (sizeModule.enabled)
        sizeModule.Update(particles, data.sizes.data(), from, to);
    if (sizeBySpeedModule.enabled)
        sizeBySpeedModule.Update(particles, data.sizes.data(), from, to);
    // While the module is off, an array left from an earlier use is zeroed over the range so old
    // fractions do not show; one that was never filled stays empty.
    if (uvModule.enabled)
    {
        data.sheetFractions.resize(count, 0.0f);
        uvModule.Update(particles, data.sheetFractions.data(), from, to);
    }
    else if (!data.sheetFractions.empty())
        std::fill(data.sheetFractions.begin() + std::ptrdiff_t(from),
                  data.sheetFractions.begin() + std::ptrdiff_t(std::min(to, data.sheetFractions.size())), 0.0f);
}

void ParticleSystemCore::CheckConsistency(const char* messages[2])
{
    // The caller must provide room for two messages, one from the initial and one from the
    // emission module; the other modules are clamped without a message.
    settings.CheckConsistency();
    messages[0] = initialModule.CheckConsistency();
    messages[1] = emissionModule.CheckConsistency();
    shapeModule.CheckConsistency();
    uvModule.CheckConsistency();
    clampVelocityModule.CheckConsistency();
    sizeBySpeedModule.CheckConsistency();
    rotationBySpeedModule.CheckConsistency();
    colorBySpeedModule.CheckConsistency();
    collisionModule.CheckConsistency();
}

void ParticleSystemCore::ResetSeeds()
{
    initialModule.ResetSeed(settings);
    shapeModule.ResetSeed(settings);
}

void ParticleSystemCore::PrepareUpdate()
{
    MergeStagingParticles();
    // Cleared when external forces are off, so no records from an earlier frame linger.
    if (externalForcesModule.enabled)
        CollectWindZones(windZones);
    else
        windZones.clear();
    if (collisionModule.enabled)
        collisionModule.PrepareFrame(settings, runtime);
}

void ParticleSystemCore::GetNumTiles(int& tilesX, int& tilesY) const
{
    tilesX = uvModule.enabled ? uvModule.tilesX : 1;
    tilesY = uvModule.enabled ? uvModule.tilesY : 1;
}

// Ageing and removal are finished before anything moves, so the integration loops touch survivors
// only and need no checks.
void ParticleSystemCore::AgeAndIntegrate(size_t fromIndex, float dt)
{
    size_t count = particles.GetCount();
    // The index stays put after a removal because the particle moved in has not been aged yet. Of
    // 5 particles, if number 1 dies, number 4 takes its place, the count drops to 4 and index 1 is
    // tested again. A lifetime of exactly 0 survives.
    for (size_t i = fromIndex; i < count;)
    {
        particles.lifetime[i] -= dt;
        if (particles.lifetime[i] < 0.0f)
            RemoveDeadParticle(i, count);
        else
            ++i;
    }
    particles.Resize(count);
    // The modules' velocity is kept apart from the particle's own and joins it only for the
    // movement.
    for (size_t i = fromIndex; i < count; ++i)
        particles.position[i] += (particles.velocity[i] + particles.moduleVelocity[i]) * dt;
    if (particles.hasAngularSpeeds)
        for (size_t i = fromIndex; i < count; ++i)
            particles.rotation[i] += particles.angularSpeed[i] * dt;
}

// Gives the matrix from the emitter to the simulation space. A system that moves with its
// transform simulates in local space, hence the identity. The reference may point to the script
// caller's matrix, so it must not be kept beyond the emission.
const Matrix4x4f& ParticleSystemCore::EmissionMatrix() const
{
    if (m_EmitterOverride != nullptr)
        return *m_EmitterOverride;
    return settings.moveWithTransform ? Matrix4x4f::identity : runtime.localToWorld;
}

// The death sub-emitters fire for the particle before the last one (of count) moves into its place.
void ParticleSystemCore::RemoveDeadParticle(size_t index, size_t& count)
{
    if (subModule.enabled && subModule.HasSnapshots(kSubEmitterDeath))
        subModule.Fire(kSubEmitterDeath, settings, runtime, particles, index);
    // Lowers only the caller's count; the arrays keep their length until the caller resizes them,
    // which lets a loop remove many with one resize.
    particles.CopyParticle(index, --count);
}

// The first rateCount of the amount are rate-born and spread over the step; the rest are born at
// its end.
void ParticleSystemCore::EmitNewParticles(float t1, float dt, uint32_t rateCount, uint32_t amount,
                                          int remainingSubSteps)
{
    if (amount == 0)
        return;
    const size_t oldCount = particles.GetCount();
    const size_t cap = static_cast<size_t>(std::clamp(initialModule.maxNumParticles, 0, kMaxParticleCount));
    // With 90 particles, an amount of 20 and a cap of 100, ten are created at 90 to 99. If the cap
    // was lowered to 50, the resize trims the living ones to 50 instead.
    const size_t newCount = std::min(oldCount + amount, cap);
    particles.Resize(newCount);
    // The smaller count is the start index, so after a trim the range is empty and no survivor is
    // initialised again.
    InitializeNewParticles(std::min(newCount, oldCount), dt, t1, rateCount, remainingSubSteps);
}

void ParticleSystemCore::EmitFromScript(uint32_t count, const Matrix4x4f* emitter)
{
    // Set only for the duration of this call: InitializeNewParticles reads it through
    // EmissionMatrix, and it must be null again before the system's own emission.
    m_EmitterOverride = emitter;
    const size_t oldCount = particles.GetCount();
    const size_t cap = static_cast<size_t>(std::clamp(initialModule.maxNumParticles, 0, kMaxParticleCount));
    const size_t newCount = std::min(oldCount + count, cap);
    particles.Resize(newCount);
    // A step of 0 and no rate-born particles make each age 0, so the particles stay where the
    // shape put them.
    InitializeNewParticles(std::min(newCount, oldCount), 0.0f, runtime.t, 0, 0);
    m_EmitterOverride = nullptr;
}

// Runs in two passes: first start values, placement and speed for the whole range, then the
// partial step particle by particle, which may drop some again.
void ParticleSystemCore::InitializeNewParticles(size_t fromIndex, float dt, float t, uint32_t rateCount,
                                                int remainingSubSteps)
{
    const Matrix4x4f& emitter = EmissionMatrix();
    initialModule.Start(settings, particles, emitter, fromIndex, t);
    if (shapeModule.enabled)
        shapeModule.PlaceNewParticles(runtime, particles, emitter, fromIndex);
    const float tn = t / settings.lengthInSec;
    const Vector3f inherited = runtime.transformVelocity * initialModule.inheritVelocity;
    for (size_t i = fromIndex; i < particles.GetCount(); ++i)
    {
        // The random value comes from the particle's seed plus an offset, so it is repeatable, and
        // BuildParticlesFromBatches gets the same one for the same seed.
        const float r = FirstRandomFloat(particles.randomSeed[i] + kStartSpeedSeedOffset);
        // The velocity held the emission direction so far. The inherited part is added after the
        // scaling, so the start speed does not multiply it.
        particles.velocity[i] = particles.velocity[i] * initialModule.startSpeed.Evaluate(tn, r) + inherited;
    }

    size_t count = particles.GetCount();
    uint32_t k = 0;
    // k counts the particles handled, not their index: it also advances when one is dropped, so
    // the one moved into the gap takes the next birth time.
    for (size_t i = fromIndex; i < count; ++k)
    {
        // The share of the step already lived. With an accumulator of 0.5 and an interval of 0.25,
        // the first two get 0.125 and 0.375; in a step of 0.04 s those are ages of 0.005 and 0.015
        // s.
        const float w = k < rateCount ? Clamp01((runtime.emissionState.emissionAccumulator + float(k)) *
                                                runtime.emissionState.emissionInterval)
                                      : 0.0f;
        const float age = w * dt;
        ApplyStepModules(i, i + 1, age);
        // All sub-steps place particles by the same transform, so each newborn is moved back along
        // the emitter's motion to where it was at the birth. At 10 units per second, a step of
        // 0.02 s, w of 0.5 and 3 sub-steps to go, that is 3.5 * 0.02 * 10 = 0.7 units.
        particles.position[i] -= runtime.transformVelocity * ((w + float(remainingSubSteps)) * dt);
        particles.lifetime[i] -= age;
        // A life shorter than the partial step ends before the particle is seen: it is dropped
        // without firing the death sub-emitters.
        if (particles.lifetime[i] < 0.0f)
        {
            particles.CopyParticle(i, --count);
            continue;
        }
        particles.position[i] += (particles.velocity[i] + particles.moduleVelocity[i]) * age;
        if (particles.hasAngularSpeeds)
            particles.rotation[i] += particles.angularSpeed[i] * age;
        // The birth sub-emitters over the part of the step the particle has lived: their window
        // starts at the particle's birth, so a child's burst at time 0 fires here. The part is
        // the age as the lifetime records it (not the age before rounding): the first full step
        // takes its window's start from the same record, so no window is covered twice (with a
        // long lifetime a tiny age rounds away, and the full step then starts at 0 itself).
        if (subModule.enabled && subModule.HasSnapshots(kSubEmitterBirth))
            subModule.FireBirth(settings, runtime, particles, i, i + 1,
                                std::max(particles.startLifetime[i] - particles.lifetime[i], 0.0f));
        ++i;
    }
    particles.Resize(count);
}

void ParticleSystemCore::RecordEmissionBatch(float t1, float dt, uint32_t rateCount, uint32_t amount)
{
    int64_t queued = 0;
    for (const EmissionBatch& batch : emissionBatches)
        queued += batch.count;
    const int64_t cap = std::clamp(initialModule.maxNumParticles, 0, kMaxParticleCount);
    // With a cap of 100, 95 queued and an amount of 20, five are accepted. The result is negative
    // when the cap was lowered below what is queued, hence the test for 0 or less.
    const int64_t accepted = std::min(cap, queued + int64_t(amount)) - queued;
    if (accepted <= 0)
        return;
    EmissionBatch batch;
    batch.time = t1;
    // The emission state moves on with later sub-steps, so the values for this one are stored. The
    // spacing becomes seconds here, while the interval is a share of the step.
    batch.fraction = runtime.emissionState.emissionAccumulator;
    batch.spacing = runtime.emissionState.emissionInterval * dt;
    batch.count = int32_t(accepted);
    // Limited before the cast so it fits an int32_t. It may exceed the accepted count, as it is
    // only compared with indices inside the batch.
    batch.rateCount = int32_t(std::min<uint32_t>(rateCount, uint32_t(kMaxParticleCount)));
    emissionBatches.push_back(batch);
}

// Discards the present particles and rebuilds them from the batches, which stay queued as long as
// they have living particles. Positions follow directly from each age, so the cost does not depend
// on the number of sub-steps.
void ParticleSystemCore::BuildParticlesFromBatches()
{
    particles.Resize(0);
    const Matrix4x4f& emitter = settings.moveWithTransform ? Matrix4x4f::identity : runtime.localToWorld;
    const Vector3f g = initialModule.GetGravity(settings, runtime);
    for (size_t j = 0; j < emissionBatches.size();)
    {
        const EmissionBatch batch = emissionBatches[j];
        const size_t first = particles.GetCount();
        initialModule.StartAged(settings, particles, batch, emitter);
        if (shapeModule.enabled)
            shapeModule.PlaceNewParticles(runtime, particles, emitter, first);
        const float tn = batch.time / settings.lengthInSec;
        // Each particle moved by its age in the batch: the rate-born ones spread over the step.
        for (size_t i = first; i < particles.GetCount(); ++i)
        {
            const size_t k = i - first;
            const float r = FirstRandomFloat(particles.randomSeed[i] + kStartSpeedSeedOffset);
            particles.velocity[i] = particles.velocity[i] * initialModule.startSpeed.Evaluate(tn, r);
            // With 0.1 s elapsed, a fraction of 0.5 and a spacing of 0.01 s, the third particle (k
            // = 2) is 0.1 + 2.5 * 0.01 = 0.125 s old.
            const float u = k < size_t(batch.rateCount) ? batch.elapsed + (float(k) + batch.fraction) * batch.spacing
                                                        : batch.elapsed;
            // Must use the velocity from before gravity is added, as the squared term already
            // covers the fall. A speed of 4 up, gravity of -10 and an age of 0.5 s give 2 - 1.25 =
            // 0.75 units, and then a velocity of -1.
            particles.position[i] += particles.velocity[i] * u + g * (0.5f * u * u);
            particles.velocity[i] += g * u;
        }
        // j does not advance after a drop, so the batch moved in is built next.
        if (particles.GetCount() == first)
        {
            // Every particle of the batch is dead: the batch is dropped (the last one moves in).
            emissionBatches[j] = emissionBatches.back();
            emissionBatches.pop_back();
        }
        else
            ++j;
    }
    // These add their effect over the whole age in one pass, so they need all batches built first.
    if (rotationModule.enabled)
        rotationModule.FastForward(particles);
    if (velocityModule.enabled)
        velocityModule.FastForward(settings, runtime, particles);
    if (forceModule.enabled)
        forceModule.UpdateProcedural(settings, runtime, particles);
}

// Finds the reach from the setting extremes instead of the particles, so the box holds for any
// moment of the effect.
void ParticleSystemCore::UpdateAnalyticBounds()
{
    MinMaxBox& bounds = runtime.particleBounds;
    const float L = initialModule.startLifetime.FindMinMax().max;
    const ValueRange speeds = initialModule.startSpeed.FindMinMax();
    // Start speeds may be negative, so 0 is included on both sides: speeds from -1 to 5 over 2 s
    // reach from -2 to 10 along z.
    const float near = speeds.min * L, far = speeds.max * L;
    bounds.min = Vector3f(0.0f, 0.0f, std::min({0.0f, near, far}));
    bounds.max = Vector3f(0.0f, 0.0f, std::max({0.0f, near, far}));
    if (shapeModule.enabled)
        shapeModule.GrowAnalyticBounds(bounds, runtime.transformScale, near, far);
    const Vector3f fall = initialModule.GetGravity(settings, runtime) * (0.5f * L * L);
    // The box grows only towards the fall: gravity of -10 over 2 s lowers min.y by 20 and leaves
    // max.y alone.
    bounds.min += Vector3f(std::min(0.0f, fall.x), std::min(0.0f, fall.y), std::min(0.0f, fall.z));
    bounds.max += Vector3f(std::max(0.0f, fall.x), std::max(0.0f, fall.y), std::max(0.0f, fall.z));
    if (velocityModule.enabled)
    {
        const MinMaxBox offset = velocityModule.GetAnalyticBoundsOffset(runtime.localToWorld, L);
        bounds.min += offset.min;
        bounds.max += offset.max;
    }
    if (forceModule.enabled)
    {
        const MinMaxBox offset = forceModule.CalculateProceduralBounds(runtime.localToWorld, L);
        bounds.min += offset.min;
        bounds.max += offset.max;
    }
}

void ParticleSystemCore::UpdateBounds()
{
    MinMaxBox& bounds = runtime.particleBounds;
    if (particles.GetCount() == 0)
    {
        // Returns before the margin is added, so an empty system keeps an empty default box.
        bounds = MinMaxBox();
        return;
    }
    // Where the particles can be at all, for a system that may be culled and rebuilt (local
    // simulation space only); otherwise the particles themselves.
    if (runtime.fastForwardable && !runtime.scriptModified && !runtime.rendererStretches && settings.moveWithTransform)
        UpdateAnalyticBounds();
    else
    {
        // Starts inside out, so the first particle sets both corners.
        const float infinity = std::numeric_limits<float>::infinity();
        bounds.min = Vector3f(infinity, infinity, infinity);
        bounds.max = -bounds.min;
        for (const Vector3f& p : particles.position)
        {
            bounds.min =
                Vector3f(std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z));
            bounds.max =
                Vector3f(std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z));
        }
    }
    // The largest drawn size: the start size, grown by the size curves the renderer applies.
    float size = kSizeMarginFactor * initialModule.startSize.FindMinMax().max;
    // The curve peaks multiply even if no particle reaches both at once, which errs on the large
    // side: a start size of 2 with a peak of 1.5 gives 0.71 * 2 * 1.5 = 2.13.
    if (sizeModule.enabled)
        size *= sizeModule.curve.FindMinMax().max;
    if (sizeBySpeedModule.enabled)
        size *= sizeBySpeedModule.curve.FindMinMax().max;
    // Sizes set from script are not bound by the start size or the curves, so the larger of the
    // two wins.
    const float margin = std::max(size, runtime.largestScriptSize);
    const Vector3f grow(margin, margin, margin);
    bounds.min -= grow;
    bounds.max += grow;
}
} // namespace Particles
