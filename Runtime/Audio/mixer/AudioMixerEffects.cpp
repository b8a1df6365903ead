/*
 * Processes audio for the mixer's built-in effects and wraps each one as a plug-in definition. A
 * send adds its scaled input to a side-chain buffer; a receive mixes that buffer into its signal,
 * while the ducker uses it to decide how far to turn its own input down. Sends accumulate, so the
 * buffer has to be silent at the start of a block, and a send must run before its receiver to be
 * heard in the same block. Faders ramp towards a target gain and measure their output for
 * suspending. Running state is reached through effectData, whose type differs by effect.
 */
#include "Runtime/Audio/mixer/AudioMixerEffects.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioPluginHost.h"
#include "Runtime/Audio/mixer/AudioMixerTransitions.h"

void SetupFaderState(FaderState& state, float sampleRate)
{
    // The time constants are given in frames: 0.3 s is 14400 frames at 48 kHz, which fits
    // ProcessFader updating the level once per frame, not once per sample.
    state.levelCoeff = AudioManager::FastComplementPow(0.99f, 0.3f * sampleRate);
    state.meterCoeffs[0] = 1.0f - AudioManager::FastComplementPow(0.9f, 1.7f * sampleRate);
    state.meterCoeffs[1] = FastPow10(-0.5f / sampleRate);
    // Two seconds, which is 96000 frames at 48 kHz.
    state.meterHold = int32_t(2.0f * sampleRate);
}

// Works on interleaved samples, with `in` and `out` sharing one channel count. The level is
// measured on `out`, after the gain, so a group faded to silence counts as silent.
void ProcessFader(FaderState& state, const float* in, float* out, unsigned frames, int channels)
{
    const size_t samples = size_t(frames) * size_t(channels);
    // Read once, so a store by the main thread in the middle of a block cannot bend the ramp; it
    // takes effect in the next block.
    const float target = state.targetGain;
    if ((state.flags & kFaderApplyGain) != 0 && std::fabs(target - 1.0f) >= 0.001f)
    {
        // A linear ramp over the block from the gain reached so far.
        const float start = state.currentGain;
        // From 0 to 0.5 over 4 frames the step is 0.125 and the gains are 0, 0.125, 0.25 and
        // 0.375; 0.5 is stored as the start of the next block. An empty block gets step 0 instead
        // of a division by zero.
        const float step = frames > 0 ? (target - start) / float(frames) : 0.0f;
        for (unsigned k = 0; k < frames; ++k)
        {
            const float gain = start + float(k) * step;
            for (int c = 0; c < channels; ++c)
                out[size_t(k) * size_t(channels) + size_t(c)] = in[size_t(k) * size_t(channels) + size_t(c)] * gain;
        }
        state.currentGain = start + float(frames) * step;
    }
    else
    {
        std::memcpy(out, in, samples * sizeof(float));
        // The gain applied is the target (unity, or none at all): the next ramp starts there,
        // not at a gain left from before, which would drop to it (silence after creation).
        if ((state.flags & kFaderApplyGain) != 0)
            state.currentGain = target;
    }
    if ((state.flags & kFaderKeepSuspendLevel) == 0)
        return;
    float level = state.level;
    for (unsigned k = 0; k < frames; ++k)
    {
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::fabs(out[size_t(k) * size_t(channels) + size_t(c)]));
        // Moves towards the squared peak of the loudest channel, so a steady peak of 0.5 settles
        // near 0.25. The tiny addend keeps the level from decaying into denormal numbers, which
        // are slow to compute with.
        level = level + (peak * peak - level) * state.levelCoeff + 1e-16f;
    }
    state.level = level;
    // Stops at 0, so 100 frames left minus a block of 256 gives 0 and not a negative value. The
    // test leaves the -1 of a suspended mixer alone.
    if (state.countdown > 0)
        state.countdown = std::max(state.countdown - int32_t(frames), 0);
}

// Follows the detector's power with an attack and release envelope, then turns the level relative
// to the threshold into a gain for each sample. `samples` counts all channels together, and one
// envelope runs through the interleaved samples.
void ProcessDuckVolume(DuckVolumeData& d, const float* in, const float* sideChain, float* out, unsigned samples,
                       float sampleRate, int channels)
{
    const float threshold = d.parameters[0], ratio = d.parameters[1], attack = d.parameters[2];
    const float release = d.parameters[3], makeUpGain = d.parameters[4], knee = d.parameters[5];
    const float sideChainMix = d.parameters[6];
    // The envelope advances once per interleaved sample, so times are scaled by the channel count
    // as well.
    const double perSecond = double(sampleRate) * double(channels);
    const auto coefficient = [&](float time) {
        const double n = double(time) * perSecond;
        // Covers 99 % of a step in the given time: 0.1 s at 48 kHz stereo is n = 9600 and a
        // coefficient of about 0.00048. A time of 0 gives 1, which follows the input at once.
        return n <= 0.0 ? 1.0f : float(1.0 - std::pow(0.01, 1.0 / n));
    };
    const float attackCoeff = coefficient(attack), releaseCoeff = coefficient(release);
    const float makeUp = float(std::pow(10.0, makeUpGain * 0.05));
    // The envelope is a power, hence a tenth of the decibels: a threshold of -10 dB gives factor
    // 10, and e below is 1 exactly at the threshold.
    const float thresholdFactor = float(std::pow(10.0, -threshold * 0.1));
    const float kneeFactor = float(std::pow(10.0, -knee * 0.1));
    // Halved because e is a power and the gain an amplitude. Ratio 2 gives -0.25, so 10 dB over
    // the threshold is lowered by 5 dB; ratio 0 gives slope 0 and leaves only the make-up gain.
    const float slope = (ratio != 0.0f ? 1.0f / ratio - 1.0f : 0.0f) * 0.5f;
    const float kneeCurve = slope * 0.025f / (knee <= 0.0f ? 1.0f : knee);
    for (unsigned i = 0; i < samples; ++i)
    {
        const float x = in[i];
        const float s = sideChain != nullptr ? sideChain[i] : 0.0f;
        // A mix of 1 listens to the side chain alone and 0 to the input alone; a missing side
        // chain counts as silence.
        const float detector = (s - x) * sideChainMix + x;
        const float p = detector * detector + 1e-11f;
        d.envelope = d.envelope + (p - d.envelope) * (d.envelope < p ? attackCoeff : releaseCoeff) + 1e-16f;
        const float e = d.envelope * thresholdFactor;
        float gain = makeUp;
        if (e >= kneeFactor)
        {
            if (e < 1.0f / kneeFactor)
            {
                // k runs from 0 at the lower knee edge to twice the knee at the upper one, where
                // this curve meets the straight slope. With ratio 2 and knee 10, the threshold
                // gives k = 10 and about -1.25 dB, the upper edge k = 20 and -5 dB. A knee of 0
                // leaves this range empty.
                const float k = 10.0f * std::log10(e) + knee;
                gain *= float(std::pow(10.0, double(k) * double(k) * double(kneeCurve)));
            }
            else
                gain *= std::pow(e, slope);
        }
        d.lastGain = gain;
        out[i] = x * gain;
    }
}

namespace
{
// Only for Send, whose definition has no create callback: effectData must already point to the
// record when the first block runs.
MixerEffectRecord& RecordOf(KavriAudioEffectState* state)
{
    return *static_cast<MixerEffectRecord*>(state->effectData);
}

int SendProcess(KavriAudioEffectState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    const size_t samples = size_t(length) * size_t(inChannels);
    std::memcpy(out, in, samples * sizeof(float));
    const MixerEffectRecord& record = RecordOf(state);
    if (float* target = state->sideChainBuffer)
    {
        const float level = record.wetLevel;
        // Added, not assigned, so several sends can feed one receiver.
        for (size_t i = 0; i < samples; ++i)
            target[i] += in[i] * level;
    }
    return 0;
}

int ReceiveProcess(KavriAudioEffectState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    const size_t samples = size_t(length) * size_t(inChannels);
    const float* received = state->sideChainBuffer;
    for (size_t i = 0; i < samples; ++i)
        out[i] = in[i] + (received != nullptr ? received[i] : 0.0f);
    return 0;
}

int FaderProcess(KavriAudioEffectState* state, float* in, float* out, unsigned length, int, int outChannels)
{
    // effectData must hold a FaderState here, not the record that a send uses.
    ProcessFader(*static_cast<FaderState*>(state->effectData), in, out, length, outChannels);
    return 0;
}

// In the order of ProcessDuckVolume's parameters; these must equal the defaults listed in
// g_DuckParameters.
const float kDuckDefaults[7] = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f};

int DuckCreate(KavriAudioEffectState* state)
{
    // The parentheses zero the envelope and last gain; without them both would start undefined.
    DuckVolumeData* data = new DuckVolumeData();
    std::memcpy(data->parameters, kDuckDefaults, sizeof(kDuckDefaults));
    state->effectData = data;
    return 0;
}

int DuckRelease(KavriAudioEffectState* state)
{
    delete static_cast<DuckVolumeData*>(state->effectData);
    state->effectData = nullptr;
    return 0;
}

int DuckProcess(KavriAudioEffectState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    ProcessDuckVolume(*static_cast<DuckVolumeData*>(state->effectData), in, state->sideChainBuffer, out,
                      length * unsigned(inChannels), float(state->sampleRate), inChannels);
    return 0;
}

int DuckSetParameter(KavriAudioEffectState* state, int index, float value)
{
    // Another index is ignored and still returns 0; the value is stored as given.
    if (index >= 0 && index < 7)
        static_cast<DuckVolumeData*>(state->effectData)->parameters[index] = value;
    return 0;
}

int DuckGetBuffer(KavriAudioEffectState* state, const char*, float* buffer, int count)
{
    const DuckVolumeData& data = *static_cast<DuckVolumeData*>(state->effectData);
    if (count >= 2)
    {
        // Factor 10 for the envelope, a power, and 20 for the gain, an amplitude: a gain of 0.5
        // reads about -6 dB. With room for fewer than two values nothing is written.
        buffer[0] = 10.0f * std::log10(data.envelope);
        buffer[1] = 20.0f * std::log10(data.lastGain);
    }
    return 0;
}

// A row's position is the index DuckSetParameter receives, so rows cannot be reordered alone.
KavriAudioParameterDefinition g_DuckParameters[7] = {
    {"Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f},
    {"Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f},
    {"Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f},
    {"Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f},
    {"Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f},
    {"Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f},
    {"Sidechain Mix", "%",
     "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f,
     1.0f, 100.0f, 1.0f},
};

KavriAudioEffectDefinition MakeDefinition(const char* name, uint64_t flags, KavriAudioEffectProcessCallback process)
{
    // Zeroing leaves unset callbacks null and keeps the last byte of the name 0, which strncpy
    // would not write for a name that fills the field.
    KavriAudioEffectDefinition definition = {};
    definition.structSize = sizeof(KavriAudioEffectDefinition);
    definition.parameterStructSize = sizeof(KavriAudioParameterDefinition);
    definition.flags = flags;
    std::strncpy(definition.name, name, sizeof(definition.name) - 1);
    definition.process = process;
    return definition;
}

struct MixerEffects
{
    AudioPluginEffect* send;
    AudioPluginEffect* receive;
    AudioPluginEffect* duck;
    AudioPluginEffect* embeddedFader;
    AudioPluginEffect* vuFader;
    MixerEffects()
    {
        send = AudioPluginEffect::Create(MakeDefinition("Send", 0, &SendProcess), false);
        receive = AudioPluginEffect::Create(MakeDefinition("Receive", 1, &ReceiveProcess), false);
        KavriAudioEffectDefinition duckDefinition = MakeDefinition("Duck Volume", 1, &DuckProcess);
        duckDefinition.parameterCount = 7;
        duckDefinition.parameters = g_DuckParameters;
        duckDefinition.create = &DuckCreate;
        duckDefinition.release = &DuckRelease;
        duckDefinition.setFloatParameter = &DuckSetParameter;
        duckDefinition.getFloatBuffer = &DuckGetBuffer;
        duck = AudioPluginEffect::Create(duckDefinition, false);
        embeddedFader = AudioPluginEffect::Create(MakeDefinition("EmbeddedFader", 0, &FaderProcess), false);
        vuFader = AudioPluginEffect::Create(MakeDefinition("VUFader", 0, &FaderProcess), false);
    }
};
} // namespace

AudioPluginEffect* GetMixerEffect(const char* name)
{
    // Built by the first call, once even when threads race for it, since C++ guards the
    // initialization of local statics. Names are matched exactly, including case, and `name` must
    // not be null.
    static MixerEffects effects;
    for (AudioPluginEffect* effect :
         {effects.send, effects.receive, effects.duck, effects.embeddedFader, effects.vuFader})
        if (std::strcmp(effect->GetName(), name) == 0)
            return effect;
    return nullptr;
}
