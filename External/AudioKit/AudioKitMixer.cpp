// The mixer: pulls one block through the graph from the master group's top unit. Channels at the
// output rate copy their frames with their gain (bit-exact for float data at gain 1); others
// resample through libsamplerate, one converter per channel, kept between blocks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <samplerate.h>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
thread_local bool t_Mixing = false;

// What a 3D channel's position and motion make of its volume, pan and pitch in this block.
struct SpatialMix
{
    float gain = 1.0f;
    float pan = 0.0f;
    float pitch = 1.0f;
};

Vector Sub(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

const float kSpeedOfSound = 340.0f;

// The listener's attributes are kept as position, velocity, forward, up (listener[0..3]).
SpatialMix Spatialize(SystemData& s, ChannelData& c)
{
    SpatialMix mix;
    const Vector& listenerPosition = s.listener[0];
    const Vector& listenerVelocity = s.listener[1];
    const Vector toSource = Sub(c.position3D, listenerPosition);
    const float distance = std::sqrt(Dot(toSource, toSource));
    float rolloff;
    if (s.rolloff != nullptr)
        rolloff = s.rolloff(&c, distance);
    else
        rolloff = c.minDistance / std::max(std::min(std::max(distance, c.minDistance), c.maxDistance), 1e-6f);
    rolloff = std::isfinite(rolloff) ? std::clamp(rolloff, 0.0f, 1.0f) : 1.0f;
    float side = 0.0f;
    if (distance > 1e-6f)
    {
        // Left-handed axes: right = up x forward.
        const Vector right = Cross(s.listener[3], s.listener[2]);
        const float rightLength = std::sqrt(Dot(right, right));
        if (rightLength > 1e-6f)
            side = Dot(toSource, right) / (distance * rightLength);
        const float narrowing = 1.0f - std::min(c.spread, 180.0f) / 180.0f;
        side *= narrowing;
        // Doppler: speeds along the line from the listener to the source, positive when the
        // source moves away and when the listener moves towards the source.
        const float k = s.dopplerScale * c.dopplerLevel;
        if (k > 0.0f)
        {
            const float sourceAway = Dot(c.velocity3D, toSource) / distance;
            const float listenerTowards = Dot(listenerVelocity, toSource) / distance;
            const float numerator = std::max(kSpeedOfSound + k * listenerTowards, 1.0f);
            const float denominator = std::max(kSpeedOfSound + k * sourceAway, 1.0f);
            mix.pitch = numerator / denominator;
        }
    }
    const float level = c.panLevel;
    mix.gain = (1.0f - level) + level * rolloff;
    mix.pan = std::clamp((1.0f - level) * c.pan + level * side, -1.0f, 1.0f);
    mix.pitch = 1.0f + level * (mix.pitch - 1.0f);
    return mix;
}

// Where a surround sound's channels go on a stereo output: its left and right gains. The
// channel orders are the kit's speaker modes' (front left, front right, centre, LFE, then the
// surround pairs); centre and LFE go to both sides, each surround channel to its side, all at
// -3 dB (1 / sqrt 2), the fronts unchanged.
struct StereoDownmix
{
    float left, right;
};
const float kMinus3dB = 0.70710678f;
const StereoDownmix kQuadDown[] = {{1, 0}, {0, 1}, {kMinus3dB, 0}, {0, kMinus3dB}};
const StereoDownmix kSurroundDown[] = {{1, 0}, {0, 1}, {kMinus3dB, kMinus3dB}, {kMinus3dB, 0}, {0, kMinus3dB}};
const StereoDownmix k5Point1Down[] = {{1, 0},         {0, 1},        {kMinus3dB, kMinus3dB}, {kMinus3dB, kMinus3dB},
                                      {kMinus3dB, 0}, {0, kMinus3dB}};
const StereoDownmix k7Point1Down[] = {{1, 0},         {0, 1},         {kMinus3dB, kMinus3dB}, {kMinus3dB, kMinus3dB},
                                      {kMinus3dB, 0}, {0, kMinus3dB}, {kMinus3dB, 0},         {0, kMinus3dB}};

const StereoDownmix* StereoDownmixOf(int sourceChannels)
{
    switch (sourceChannels)
    {
        case 4: return kQuadDown;
        case 5: return kSurroundDown;
        case 6: return k5Point1Down;
        case 8: return k7Point1Down;
        default: return nullptr;
    }
}

// Gains of a channel's source channels on the output channels: mono spreads by pan over the
// first two outputs, a mono output averages, a surround sound on a stereo output mixes down
// (StereoDownmix), otherwise each source channel keeps its place.
void SpeakerGains(int sourceChannels, int outChannels, float gain, float pan, float* gains /* [src*out] */)
{
    std::fill(gains, gains + sourceChannels * outChannels, 0.0f);
    if (outChannels == 1)
    {
        for (int s = 0; s < sourceChannels; ++s)
            gains[s] = gain / float(sourceChannels);
        return;
    }
    const float left = pan > 0.0f ? 1.0f - pan : 1.0f;
    const float right = pan < 0.0f ? 1.0f + pan : 1.0f;
    if (sourceChannels == 1)
    {
        gains[0] = gain * left;
        gains[1] = gain * right;
        return;
    }
    if (const StereoDownmix* down = outChannels == 2 ? StereoDownmixOf(sourceChannels) : nullptr)
    {
        for (int s = 0; s < sourceChannels; ++s)
        {
            gains[s * 2] = gain * left * down[s].left;
            gains[s * 2 + 1] = gain * right * down[s].right;
        }
        return;
    }
    for (int s = 0; s < sourceChannels && s < outChannels; ++s)
        gains[s * outChannels + s] = gain * (s == 0 ? left : s == 1 ? right : 1.0f);
}

void AddFrames(const float* source, int sourceChannels, size_t frames, const float* gains, int outChannels, float* out);

// The source's frames with their gains, written (not added) into `out`.
void GainFrames(const float* source, int sourceChannels, size_t frames, const float* gains, int outChannels, float* out)
{
    if (sourceChannels == 1 && outChannels == 2)
    {
        const float g0 = gains[0], g1 = gains[1];
        for (size_t i = 0; i < frames; ++i)
        {
            out[2 * i] = source[i] * g0;
            out[2 * i + 1] = source[i] * g1;
        }
        return;
    }
    if (sourceChannels == 1 && outChannels == 1)
    {
        const float g = gains[0];
        for (size_t i = 0; i < frames; ++i)
            out[i] = source[i] * g;
        return;
    }
    std::memset(out, 0, frames * size_t(outChannels) * sizeof(float));
    AddFrames(source, sourceChannels, frames, gains, outChannels, out);
}

// Adds `value` to the mix, or writes it there when the channel fills the block alone.
template<bool kAdd> inline void Put(float& out, float value)
{
    if constexpr (kAdd)
        out += value;
    else
        out = value;
}

// The source's frames with their gains written into `own` and added to (or written into) `out`,
// in one pass for the common shapes (mono onto mono or stereo, stereo onto stereo).
template<bool kAdd>
void GainIntoBoth(const float* source, int sourceChannels, size_t frames, const float* gains, int outChannels,
                  float* own, float* out)
{
    if (sourceChannels == 1 && outChannels == 2)
    {
        const float g0 = gains[0], g1 = gains[1];
        for (size_t i = 0; i < frames; ++i)
        {
            const float left = source[i] * g0, right = source[i] * g1;
            own[2 * i] = left;
            own[2 * i + 1] = right;
            Put<kAdd>(out[2 * i], left);
            Put<kAdd>(out[2 * i + 1], right);
        }
        return;
    }
    if (sourceChannels == 1 && outChannels == 1)
    {
        const float g = gains[0];
        for (size_t i = 0; i < frames; ++i)
        {
            const float value = source[i] * g;
            own[i] = value;
            Put<kAdd>(out[i], value);
        }
        return;
    }
    if (sourceChannels == 2 && outChannels == 2)
    {
        const float g00 = gains[0], g01 = gains[1], g10 = gains[2], g11 = gains[3];
        for (size_t i = 0; i < frames; ++i)
        {
            const float left = source[2 * i] * g00 + source[2 * i + 1] * g10;
            const float right = source[2 * i] * g01 + source[2 * i + 1] * g11;
            own[2 * i] = left;
            own[2 * i + 1] = right;
            Put<kAdd>(out[2 * i], left);
            Put<kAdd>(out[2 * i + 1], right);
        }
        return;
    }
    GainFrames(source, sourceChannels, frames, gains, outChannels, own);
    const size_t samples = frames * size_t(outChannels);
    for (size_t i = 0; i < samples; ++i)
        Put<kAdd>(out[i], own[i]);
}

void AddFrames(const float* source, int sourceChannels, size_t frames, const float* gains, int outChannels, float* out)
{
    if (sourceChannels == outChannels && outChannels == 2 && gains[1] == 0.0f && gains[2] == 0.0f)
    {
        const float g0 = gains[0], g1 = gains[3];
        for (size_t i = 0; i < frames; ++i)
        {
            out[2 * i] += source[2 * i] * g0;
            out[2 * i + 1] += source[2 * i + 1] * g1;
        }
        return;
    }
    for (size_t i = 0; i < frames; ++i)
        for (int s = 0; s < sourceChannels; ++s)
        {
            const float v = source[i * sourceChannels + s];
            for (int o = 0; o < outChannels; ++o)
                out[i * outChannels + o] += v * gains[s * outChannels + o];
        }
}

// Frames of the sound from the channel's position on, wrapping when it loops; the position
// moves on. Returns the frames produced (fewer at the end of a one-shot sound).
size_t PullSourceFrames(ChannelData& c, size_t frames, float* out)
{
    const PcmData& pcm = c.sound->pcm;
    size_t made = 0;
    while (made < frames)
    {
        uint64_t at = uint64_t(c.position);
        if (at >= pcm.frames)
        {
            if (!c.loop || pcm.frames == 0 || StillArriving(*c.sound))
                break; // an arriving stream's next frames are still to come
            at = 0;
        }
        const size_t n = size_t(std::min<uint64_t>(frames - made, pcm.frames - at));
        if (c.sound->stream != nullptr)
            ReadStreamFrames(*c.sound, at, n, out + made * pcm.channels);
        else
            ReadFrames(pcm, at, n, out + made * pcm.channels);
        made += n;
        c.position = double(at + n);
    }
    return made;
}

// Frames of the sound backwards from the channel's position (the frame before it first),
// wrapping to the end when it loops; the position moves back. Returns the frames produced
// (fewer at the start of a one-shot sound).
size_t PullSourceFramesBackwards(ChannelData& c, size_t frames, float* out)
{
    const PcmData& pcm = c.sound->pcm;
    const size_t width = size_t(pcm.channels);
    size_t made = 0;
    while (made < frames)
    {
        uint64_t at = uint64_t(std::ceil(c.position));
        if (at == 0 || at > pcm.frames)
        {
            if (!c.loop || pcm.frames == 0)
                break;
            at = pcm.frames;
        }
        const size_t n = size_t(std::min<uint64_t>(frames - made, at));
        float* piece = out + made * width;
        ReadFrames(pcm, at - n, n, piece);
        for (size_t i = 0; i < n / 2; ++i)
            std::swap_ranges(piece + i * width, piece + (i + 1) * width, piece + (n - 1 - i) * width);
        made += n;
        c.position = double(at - n);
    }
    return made;
}

// Renders `frames` frames of the channel (or fewer when it ends) into the system's scratch, at
// the output rate; a negative frequency plays the sound backwards. Returns the frames rendered.
size_t RenderChannel(SystemData& s, ChannelData& c, size_t frames, float pitch, float*& rendered)
{
    const int channels = c.sound->pcm.channels;
    const double frequency = double(c.frequency) * double(pitch);
    const bool backwards = frequency < 0.0;
    const double ratio = frequency != 0.0 ? double(s.sampleRate) / std::fabs(frequency) : 0.0;
    const PcmData& pcm = c.sound->pcm;
    const uint64_t at = uint64_t(c.position);
    if (!backwards && ratio == 1.0 && c.sound->stream == nullptr && pcm.format == kFormatPcmFloat && at < pcm.frames &&
        (pcm.frames - at >= frames || !c.loop))
    {
        // Float data at the output rate is mixed straight from the sound: no copy.
        const size_t made = size_t(std::min<uint64_t>(frames, pcm.frames - at));
        rendered = reinterpret_cast<float*>(pcm.buffer.bytes) + at * size_t(channels);
        c.position = double(at + made);
        return made;
    }
    const auto pull = backwards ? PullSourceFramesBackwards : PullSourceFrames;
    if (ratio == 1.0 || ratio <= 0.0)
    {
        rendered = s.sourceScratch.data();
        return ratio <= 0.0 ? 0 : pull(c, frames, rendered);
    }
    if (c.resampler == nullptr)
        return 0; // the converter could not be made when the channel started
    rendered = s.resampleScratch.data();
    size_t made = 0;
    const size_t chunk = frames;
    const double length = double(c.sound->pcm.frames);
    int idle = 0;
    while (made < frames && idle < 4)
    {
        // Ask for about as many source frames as the output needs, plus the filter's margin.
        const size_t wanted = std::min<size_t>(size_t(double(frames - made) / ratio) + 16, chunk);
        const double start = c.position;
        const size_t got = pull(c, wanted, s.sourceScratch.data());
        SRC_DATA data = {};
        data.data_in = s.sourceScratch.data();
        data.input_frames = long(got);
        data.data_out = rendered + made * channels;
        data.output_frames = long(frames - made);
        data.src_ratio = ratio;
        data.end_of_input = got < wanted && !StillArriving(*c.sound) ? 1 : 0;
        if (src_process(c.resampler, &data) != 0)
            break;
        // Frames the converter did not take are read again next time.
        if (backwards)
        {
            c.position = start - double(data.input_frames_used);
            if (c.loop && c.position <= 0.0)
                c.position += length;
        }
        else
        {
            c.position = start + double(data.input_frames_used);
            if (c.loop && c.position >= length)
                c.position -= length;
        }
        made += size_t(data.output_frames_gen);
        idle = data.output_frames_gen == 0 ? idle + 1 : 0;
        if (data.end_of_input && data.output_frames_gen == 0)
            break;
    }
    return made;
}

float* RenderUnit(SystemData& s, DSPData& unit, size_t frames, uint64_t blockStart);

// Adds the channel's block to `out`; with `overwrite` writes every frame of `out` instead (the
// channel's frames, zeros around them), which spares the caller clearing it.
bool MixChannelFrames(SystemData& s, ChannelData& c, float* out, size_t frames, uint64_t blockStart, bool overwrite);

void MixChannel(SystemData& s, ChannelData& c, float* out, size_t frames, uint64_t blockStart, bool overwrite)
{
    if (!MixChannelFrames(s, c, out, frames, blockStart, overwrite) && overwrite)
        std::memset(out, 0, frames * size_t(s.outputChannels) * sizeof(float));
}

// False when it wrote nothing.
bool MixChannelFrames(SystemData& s, ChannelData& c, float* out, size_t frames, uint64_t blockStart, bool overwrite)
{
    if (!c.inUse || c.ended || c.paused)
        return false;
    // A scheduled start lands on its exact frame of the block; earlier blocks stay silent.
    const uint64_t start = c.DelayClock(kDelayDspClockStart);
    size_t offset = 0;
    if (start > blockStart)
    {
        if (start - blockStart >= frames)
            return false;
        offset = size_t(start - blockStart);
    }
    // A scheduled end stops the channel on its exact frame.
    const uint64_t end = c.DelayClock(kDelayDspClockEnd);
    size_t last = frames;
    if (end != 0 && end < blockStart + frames)
    {
        last = end > blockStart ? size_t(end - blockStart) : 0;
        c.ended = true;
        if (last <= offset)
            return false;
    }
    const int outChannels = s.outputChannels;
    SpatialMix spatial = c.is3D ? Spatialize(s, c) : SpatialMix{1.0f, c.pan, 1.0f};
    for (const GroupData* group = c.group; group != nullptr; group = group->parent)
        spatial.pitch *= group->pitch;
    // At a frequency of 0 the channel holds its place: it neither plays nor ends. So does a stream
    // asked to play backwards, which its reader cannot do, and a stream whose file still arrives.
    const float frequency = c.frequency * spatial.pitch;
    if (c.playedUnit == nullptr &&
        (frequency == 0.0f || (frequency < 0.0f && (c.sound->stream != nullptr || StillArriving(*c.sound)))))
        return false;
    // A stream another channel took over ends here.
    if (c.playedUnit == nullptr && c.sound->stream != nullptr && c.sound->stream->reading != &c)
    {
        c.ended = true;
        return false;
    }
    float* rendered = nullptr;
    const size_t wanted = last - offset;
    size_t made;
    int sourceChannels;
    if (c.playedUnit != nullptr)
    {
        rendered = RenderUnit(s, *c.playedUnit, wanted, blockStart);
        made = wanted;
        sourceChannels = outChannels;
    }
    else
    {
        made = RenderChannel(s, c, wanted, spatial.pitch, rendered);
        // A channel that caught up with an arriving stream holds there until more frames come.
        if (made < wanted && !c.loop && !StillArriving(*c.sound))
            c.ended = true;
        sourceChannels = c.sound->pcm.channels;
    }
    if (c.mute || made == 0)
        return false;
    float gains[32 * 8];
    SpeakerGains(std::min(sourceChannels, 32), outChannels, c.volume * spatial.gain, spatial.pan, gains);
    float* target = out + offset * size_t(outChannels);
    const size_t width = size_t(outChannels);
    if (overwrite)
    {
        // The caller's buffer then holds the channel's own frames, zeros around them.
        std::memset(out, 0, offset * width * sizeof(float));
        std::memset(target + made * width, 0, (frames - offset - made) * width * sizeof(float));
    }
    // The channel's own frames are kept for getWaveData: written straight into its wave ring
    // (piece by piece, where the ring wraps) as they go into the mix.
    size_t done = 0, piece = 0;
    while (done < made)
    {
        float* own = c.wave.Claim(made - done, outChannels, piece);
        if (own == nullptr)
            break; // the ring is not sized: nothing was written
        const float* from = rendered + done * size_t(sourceChannels);
        if (overwrite)
            GainIntoBoth<false>(from, sourceChannels, piece, gains, outChannels, own, target + done * width);
        else
            GainIntoBoth<true>(from, sourceChannels, piece, gains, outChannels, own, target + done * width);
        if (s.reverbSending)
            s.SendToReverbLocked(c, own, piece, offset + done);
        done += piece;
    }
    if (done == made)
        return true;
    if (overwrite)
    {
        GainFrames(rendered, sourceChannels, made, gains, outChannels, target);
        if (s.reverbSending)
            s.SendToReverbLocked(c, target, made, offset);
        return true;
    }
    // Without a ring: through the scratch (the reverb reads the channel's own frames).
    float* own = s.channelScratch.data();
    GainIntoBoth<true>(rendered, sourceChannels, made, gains, outChannels, own, target);
    if (s.reverbSending)
        s.SendToReverbLocked(c, own, made, offset);
    return true;
}

// Mixes the unit's inputs. A unit (not a group head) with one input that is a unit itself reads
// that input's result in place; otherwise the inputs are summed into the unit's mix buffer. A
// voice that feeds only this unit mixes straight into it.
const float* MixInputs(SystemData& s, DSPData& unit, size_t frames, uint64_t blockStart)
{
    const size_t samples = frames * size_t(s.outputChannels);
    const bool silent = unit.kind == DSPData::kGroupHead && (unit.group->paused || !unit.group->active);
    if (!silent && unit.kind == DSPData::kUnit && unit.inputs.size() == 1 && unit.inputs[0]->kind != DSPData::kVoice)
        return RenderUnit(s, *unit.inputs[0], frames, blockStart);
    float* mix = unit.mixBuffer.data();
    bool filled = false;
    for (size_t n = 0; !silent && n < unit.inputs.size(); ++n)
    {
        DSPData* input = unit.inputs[n];
        if (input->kind == DSPData::kVoice && input->outputs.size() == 1)
        {
            MixChannel(s, *input->channel, mix, frames, blockStart, !filled);
            filled = true;
            continue;
        }
        const float* mixed = RenderUnit(s, *input, frames, blockStart);
        if (!filled)
            std::memcpy(mix, mixed, samples * sizeof(float));
        else
            for (size_t i = 0; i < samples; ++i)
                mix[i] += mixed[i];
        filled = true;
    }
    if (!filled)
        std::memset(mix, 0, samples * sizeof(float));
    return mix;
}

float* RenderUnitOnce(SystemData& s, DSPData& unit, size_t frames, uint64_t blockStart)
{
    const size_t samples = frames * size_t(s.outputChannels);
    if (unit.kind == DSPData::kVoice)
    {
        // A voice read by more than one output mixes its channel into a buffer of its own.
        MixChannel(s, *unit.channel, unit.mixBuffer.data(), frames, blockStart, true);
        return unit.mixBuffer.data();
    }
    const float* in = MixInputs(s, unit, frames, blockStart);
    if (unit.kind == DSPData::kGroupHead)
    {
        const float volume = unit.group->mute ? 0.0f : unit.group->volume;
        if (volume != 1.0f)
            for (size_t i = 0; i < samples; ++i)
                unit.mixBuffer[i] *= volume;
        // The master group's ring keeps the whole output instead (MixBlockLocked).
        if (unit.group->waveWanted && unit.group != s.master)
            unit.group->wave.Record(unit.mixBuffer.data(), frames, s.outputChannels);
        return unit.mixBuffer.data();
    }
    const bool processes =
        unit.kind == DSPData::kUnit && !unit.bypass && unit.active && (unit.effect != nullptr || unit.read != nullptr);
    const float* out = in;
    if (processes)
    {
        if (unit.effect != nullptr)
        {
            unit.effect->Process(in, unit.outBuffer.data(), frames, s.outputChannels, s.sampleRate);
            out = unit.outBuffer.data();
        }
        else
        {
            DSPState state = {&unit, unit.userData};
            if (unit.read(&state, const_cast<float*>(in), unit.outBuffer.data(), unsigned(frames), s.outputChannels,
                          s.outputChannels) == kOk)
                out = unit.outBuffer.data();
        }
    }
    if (unit.kind == DSPData::kUnit && (unit.wetMix != 1.0f || unit.dryMix != 0.0f))
    {
        // The wet path (the unit's output) and the dry path (its input) meet in a buffer of
        // their own, so the input buffer, which may be another unit's, stays untouched.
        for (size_t i = 0; i < samples; ++i)
            unit.blendBuffer[i] = out[i] * unit.wetMix + in[i] * unit.dryMix;
        return unit.blendBuffer.data();
    }
    return const_cast<float*>(out);
}

float* RenderUnit(SystemData& s, DSPData& unit, size_t frames, uint64_t blockStart)
{
    if (unit.renderedBlock != s.blockSerial)
    {
        unit.rendered = RenderUnitOnce(s, unit, frames, blockStart);
        unit.renderedBlock = s.blockSerial;
    }
    return unit.rendered;
}
} // namespace

bool SystemData::IsMixingThread() { return t_Mixing; }

void SystemMutex::lock()
{
    if (!t_Mixing)
        m_Mutex.lock();
}

void SystemMutex::unlock()
{
    if (!t_Mixing)
        m_Mutex.unlock();
}

void SystemData::SizeScratchLocked(int sourceChannels)
{
    const size_t frames = bufferLength;
    // A block's source frames, twice over for the resampler's margin, as RenderChannel reads them.
    SizeAtLeast(sourceScratch, frames * size_t(sourceChannels) * 2 + 64);
    SizeAtLeast(resampleScratch, frames * size_t(sourceChannels) + 64);
    SizeAtLeast(channelScratch, frames * size_t(outputChannels));
    SizeAtLeast(reverbSend, frames * size_t(outputChannels));
    SizeAtLeast(reverbWet, frames * size_t(outputChannels));
}

void SystemData::MixBlockLocked(float* out)
{
    t_Mixing = true;
    ++blockSerial;
    const size_t samples = size_t(bufferLength) * size_t(outputChannels);
    const uint64_t blockStart = clock.load();
    if (master == nullptr)
        std::memset(out, 0, samples * sizeof(float));
    else
    {
        BeginReverbBlockLocked();
        const float* mixed = RenderUnit(*this, *master->top, bufferLength, blockStart);
        std::memcpy(out, mixed, samples * sizeof(float));
        FinishReverbBlockLocked(out);
        master->wave.Record(out, bufferLength, outputChannels);
    }
    clock.store(blockStart + bufferLength);
    if (recordTest != nullptr)
        recordTest->Advance(bufferLength, sampleRate);
    t_Mixing = false;
}
} // namespace AudioKit
