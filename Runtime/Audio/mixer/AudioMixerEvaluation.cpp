// The mixer runtime's parameter values: transitions between snapshots, weighted mixes, exposed
// overrides, the values handed to the kit graph, and suspending an idle mixer.
#include <cmath>
#include <limits>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Audio/mixer/AudioMixerTransitions.h"
#include "Runtime/Audio/AudioPluginHost.h"

using namespace AudioKit;

// Asking again for the snapshot already being approached changes only the time; the progress made
// is kept. Halfway through a 2 second transition, a repeated call with a time of 4 keeps the
// fraction at 0.5, and the other half then takes 2 seconds.
void AudioMixerRuntime::TransitionToSnapshot(int snapshot, float time)
{
    if (snapshot != currentSnapshot || weightedMix)
    {
        // Starting from the values as they stand now, not from the old snapshot's, lets a
        // transition be interrupted midway without a jump. They include exposed overrides written
        // by the last Evaluate.
        sourceValues = currentValues;
        transitionFraction = 0.0f;
        weightedMix = false;
        currentSnapshot = snapshot;
    }
    transitionTime = time;
}

// Builds one target from several snapshots in proportion to their weights. Negative weights count
// as 0 and the rest are scaled to a sum of 1, so weights 1 and 3 become 0.25 and 0.75. If no
// weight is positive, the scale is 0 and the target is 0 throughout. The snapshot numbers are used
// as indices unchecked, so the caller must pass valid ones.
void AudioMixerRuntime::SetWeightedMix(const int* snapshots, const float* weights, size_t count, float time)
{
    std::fill(weightedTarget.begin(), weightedTarget.end(), 0.0f);
    float sum = 0.0f;
    for (size_t j = 0; j < count; ++j)
        sum += std::max(weights[j], 0.0f);
    const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
    for (size_t j = 0; j < count; ++j)
    {
        const std::vector<float>& values = constant->snapshots[size_t(snapshots[j])].values;
        const float w = std::max(weights[j], 0.0f) * scale;
        for (size_t i = 0; i < valueCount; ++i)
            weightedTarget[i] += values[i] * w;
    }
    // Unlike TransitionToSnapshot, this restarts the transition even when the same mix is set
    // again. Setting weightedMix also makes a later move to the unchanged currentSnapshot count as
    // a new transition.
    sourceValues = currentValues;
    transitionFraction = 0.0f;
    weightedMix = true;
    transitionTime = time;
}

// The value returns to the running transition at the next Evaluate; until then GetExposedValue
// still reports the overridden one.
void AudioMixerRuntime::ClearExposedValue(size_t exposed) { exposedOverrides[exposed] = kMixerUnset; }

void AudioMixerRuntime::ClearAllExposedValues()
{
    std::fill(exposedOverrides.begin(), exposedOverrides.end(), kMixerUnset);
}

float AudioMixerRuntime::GetExposedValue(size_t exposed) const
{
    return currentValues[constant->exposedParameterIndices[exposed]];
}

void AudioMixerRuntime::Evaluate(float deltaTime)
{
    // A time of 0 or less finishes at once and keeps the division below from meeting a zero.
    // Otherwise a time of 0.5 with updates of 0.1 adds 0.2 to the fraction per update.
    if (transitionTime <= 0.0f)
        transitionFraction = 1.0f;
    else
        transitionFraction = float(double(transitionFraction) + double(deltaTime) / double(transitionTime));
    transitionFraction = std::min(transitionFraction, 1.0f);
    const float t = transitionFraction;
    if (weightedMix)
    {
        for (size_t i = 0; i < valueCount; ++i)
        {
            const float a = sourceValues[i], b = weightedTarget[i];
            // Weighted mixes move linearly, as the transition types belong to single snapshots.
            // Equal ends skip the arithmetic, which would turn equal infinities into a NaN.
            currentValues[i] = a == b ? b : a + (b - a) * t;
        }
    }
    else
    {
        const SnapshotConstant& target = constant->snapshots[size_t(currentSnapshot)];
        for (size_t i = 0; i < valueCount; ++i)
            currentValues[i] =
                EvaluateMixerTransition(target.defaultTransitionType, sourceValues[i], target.values[i], t);
        // The second pass replaces the default curve for the values that name their own type. It
        // starts again from sourceValues, so the first pass leaves no trace in them.
        for (size_t j = 0; j < target.transitionIndices.size(); ++j)
        {
            const uint32_t i = target.transitionIndices[j];
            currentValues[i] = EvaluateMixerTransition(target.transitionTypes[j], sourceValues[i], target.values[i], t);
        }
    }
    // Overrides are written last so that they win over the transition, and before the comparison
    // below so that they reach the graph.
    for (size_t e = 0; e < exposedOverrides.size(); ++e)
        if (exposedOverrides[e] != kMixerUnset)
            currentValues[constant->exposedParameterIndices[e]] = exposedOverrides[e];
    // Written as a negated equality so that a NaN, which equals nothing, counts as changed.
    for (size_t i = 0; i < valueCount; ++i)
        changed[i] = !(currentValues[i] == lastAppliedValues[i]) ? 1 : 0;
}

// The effect must have both a unit and a wet level index, which ApplyChangedValues checks first. A
// level of -20 dB gives about 0.1 wet and 0.9 dry.
void AudioMixerRuntime::ApplyEffectWetLevel(size_t e)
{
    const EffectConstant& effect = constant->effects[e];
    MixerEffectRecord& record = effects[e];
    DSP* unit = static_cast<DSP*>(record.unit);
    // Stored in the record because ApplyBypass reads it there, also when called later without a
    // new evaluation.
    record.wetLevel = DecibelToLinear(currentValues[effect.wetMixLevelIndex]);
    const float wet = record.wetLevel;
    // The dry path carries the unit's own input, which already holds whatever the effect
    // before it mixed of its own dry path: the factor on (1 - wet) is 1 in every case.
    // Only effects with a dry path have their wet path mixed; a send's level is applied by the
    // send itself to what it adds to its receiver, and its own output passes on whole.
    if (record.hasDryPath)
        CHECK_MIXER_KIT(unit->setMix(wet, 1.0f - wet));
    ApplyBypass(e);
}

void AudioMixerRuntime::ApplyBypass(size_t e)
{
    const EffectConstant& effect = constant->effects[e];
    DSP* unit = static_cast<DSP*>(effects[e].unit);
    const float wet = effects[e].wetLevel;
    // Only kit and plug-in effects can be bypassed, and a send while it sends nothing.
    bool bypass = false;
    // A unit without a wet level index keeps the wetLevel of 1 from CreateDryPaths, so only the
    // bypass flags of its group or its own can bypass it.
    if (effect.type >= 0)
        bypass = wet == 0.0f || constant->groups[effect.groupConstantIndex].bypassEffects || effect.bypass;
    else if (effect.type == kMixerEffectSend)
        bypass = wet == 0.0f;
    bool current = false;
    // Reading the state first limits the kit call to real changes; if the read fails, the bypass
    // is left as it is.
    if (unit->getBypass(&current) == kOk && current != bypass)
        CHECK_MIXER_KIT(unit->setBypass(bypass));
}

void AudioMixerRuntime::UpdateEffectBypass()
{
    for (size_t e = 0; e < constant->effects.size(); ++e)
        if (effects[e].unit != nullptr)
            ApplyBypass(e);
}

// Sends the graph only what Evaluate marked as changed. On the first update lastAppliedValues
// holds kMixerUnset, so the whole set of real values goes out.
void AudioMixerRuntime::ApplyChangedValues()
{
    for (size_t g = 0; g < constant->groups.size(); ++g)
    {
        const GroupConstant& group = constant->groups[g];
        if (changed[group.volumeIndex])
        {
            // The fader units scale the direct sound; the group's secondary gain scales what
            // the channels below it send to the reverb zones.
            const float gain = DecibelToLinear(currentValues[group.volumeIndex]);
            // CreateEffect moves kFaderApplyGain from the group's fader to the embedded one, so
            // the gain is applied in one place, while the secondary gain follows whichever of them
            // has it.
            const bool fades = ((groupFaders[g].flags | embeddedFaders[g].flags) & kFaderApplyGain) != 0;
            if (groupFaders[g].flags & kFaderApplyGain)
                groupFaders[g].targetGain = gain;
            if (embeddedFaders[g].flags & kFaderApplyGain)
                embeddedFaders[g].targetGain = gain;
            if (fades && groups[g] != nullptr)
                CHECK_MIXER_KIT(groups[g]->setSecondaryGain(gain));
        }
        if (changed[group.pitchIndex] && groups[g] != nullptr)
            CHECK_MIXER_KIT(groups[g]->setPitch(currentValues[group.pitchIndex]));
    }
    for (size_t e = 0; e < constant->effects.size(); ++e)
    {
        const EffectConstant& effect = constant->effects[e];
        if (effect.wetMixLevelIndex != kMixerNoIndex && changed[effect.wetMixLevelIndex] && effects[e].unit != nullptr)
            ApplyEffectWetLevel(e);
    }
    for (size_t e = 0; e < constant->effects.size(); ++e)
    {
        DSP* unit = static_cast<DSP*>(effects[e].unit);
        if (unit == nullptr)
            continue;
        const std::vector<uint32_t>& parameters = constant->effects[e].parameterIndices;
        for (size_t p = 0; p < parameters.size(); ++p)
            if (changed[parameters[p]])
                CHECK_MIXER_KIT(SetAudioPluginParameter(unit, int(p), currentValues[parameters[p]]));
    }
    // This becomes the baseline for the next comparison, so it must come after the loops that use
    // the flags.
    lastAppliedValues = currentValues;
}

int AudioMixerRuntime::OneSecondOfSamples() const
{
    int rate = 48000;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// Suspends the root group when nothing plays, its level is under the threshold and the countdown
// is exactly 0. Sound refills the countdown to one second of samples, and -1 marks a suspended
// root, which keeps it from being suspended again.
void AudioMixerRuntime::UpdateSuspend(float threshold)
{
    ChannelGroup* root = groups[0];
    if (root == nullptr)
        return;
    FaderState& state = groupFaders[0];
    if (IsAnythingPlaying(root))
    {
        bool active = false;
        // A root that was inactive is only woken here; its countdown is refilled from the next
        // update on, once it reads as active.
        if (root->getActive(&active) == kOk && active)
            state.countdown = OneSecondOfSamples();
        CHECK_MIXER_KIT(root->setActive(true));
        return;
    }
    if ((state.flags & kFaderKeepSuspendLevel) != 0 && threshold > state.level && state.countdown == 0)
    {
        state.countdown = -1;
        CHECK_MIXER_KIT(root->setActive(false));
    }
}

void AudioMixerRuntime::SetSuspended(bool suspend)
{
    ChannelGroup* root = groups[0];
    if (root == nullptr)
        return;
    bool active = false;
    // Resuming gives a fresh countdown only to a root that is already active; an inactive one gets
    // it from UpdateSuspend once something plays.
    if (!suspend && root->getActive(&active) == kOk && active)
        groupFaders[0].countdown = OneSecondOfSamples();
    if (suspend)
        groupFaders[0].countdown = -1;
    CHECK_MIXER_KIT(root->setActive(!suspend));
}

void AudioMixerRuntime::Update(float deltaTime, float suspendThreshold)
{
    // Evaluate must come first, since it fills the changed flags that ApplyChangedValues reads.
    Evaluate(deltaTime);
    ApplyChangedValues();
    UpdateSuspend(suspendThreshold);
}
