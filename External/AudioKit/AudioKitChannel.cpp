// Channels: one playing sound each, taken from the pool of virtual channels. Every call checks
// that the channel is in use: a channel whose sound ended answers kErrInvalidHandle.
#include <algorithm>
#include <cmath>
#include <vector>
#include <samplerate.h>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
// Defined outside this file and declared here by hand. Their callers below hold the system's lock
// at the time of the call, and a new caller must do the same.
void ConnectLocked(DSPData& output, DSPData& input);
void DisconnectLocked(DSPData& output, DSPData& input);
void DetachUnitLocked(DSPData& unit);

namespace
{
// Unchecked downcast: the pointer must come from the pool, because the callers read its system
// pointer to find the lock before any check can be made.
ChannelData& Data(Channel* channel) { return *static_cast<ChannelData*>(channel); }

// Runs `change` on a channel in use, under the system's lock.
template<class Change> Result WithChannel(Channel* channel, Change change)
{
    // The lock belongs to the system, so the channel is reached first and its state is tested only
    // once the lock is held. The lock stays held while `change` runs, so the test still stands
    // when the fields are written. `change` returns the final result, which lets a setter refuse a
    // value that depends on the channel's state.
    ChannelData& c = Data(channel);
    std::lock_guard guard(c.system->lock);
    if (!c.inUse || c.ended)
        return kErrInvalidHandle;
    return change(c);
}

// Needed beside range tests written with < and >: every such comparison with a NaN is false, so a
// NaN would pass the limits in setFrequency and the clamp in setPan.
bool IsFiniteValue(float value) { return std::isfinite(value); }
} // namespace

namespace
{
// A free channel of the pool set up to play from its start on the master group; null when none.
ChannelData* TakeFreeChannelLocked(SystemData& s)
{
    // First fit over the pool. Only inUse is tested, so a channel that has ended but is still in
    // use is not handed out again. Neither priority nor age is looked at: with no free entry the
    // caller gets null and no playing channel is cut off.
    ChannelData* free = nullptr;
    for (std::unique_ptr<ChannelData>& candidate : s.channels)
        if (!candidate->inUse)
        {
            free = candidate.get();
            break;
        }
    if (free == nullptr)
        return nullptr;
    // The unit is made the first time a channel is taken and kept for later plays, so s.units
    // gains one voice per channel however often it is reused.
    if (free->unit == nullptr)
    {
        free->unit = new DSPData();
        free->unit->system = &s;
        free->unit->kind = DSPData::kVoice;
        free->unit->name = "Channel";
        s.units.push_back(free->unit);
    }
    free->unit->channel = free;
    free->inUse = true;
    free->ended = false;
    // Both sources start out null and the caller sets exactly one: playSound the sound, playDSP
    // the unit. The position methods test the sound to tell the two cases apart.
    free->sound = nullptr;
    free->playedUnit = nullptr;
    free->group = s.master;
    free->position = 0.0;
    free->volume = 1.0f;
    free->pan = 0.0f;
    free->mute = false;
    free->is3D = false;
    free->position3D = free->velocity3D = Vector{0, 0, 0};
    free->minDistance = 1.0f;
    free->maxDistance = 10000.0f;
    free->panLevel = 1.0f;
    free->dopplerLevel = 1.0f;
    free->spread = 0.0f;
    free->wave.Reset(s.outputChannels);
    // A new channel always starts on the master group; setChannelGroup moves it afterwards.
    ConnectLocked(*s.master->head, *free->unit);
    return free;
}
} // namespace

// Both accepted index values take the same path: the pool chooses the channel, and *channel is
// written but not read. Nothing is taken until the arguments and the system have been checked, and
// the lock is held to the end, so other code under the lock never sees a channel half set up.
Result System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    SystemData& s = *static_cast<SystemData*>(this);
    if (sound == nullptr || (channelIndex != kChannelFree && channelIndex != kChannelReuse))
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    ChannelData* free = TakeFreeChannelLocked(s);
    if (free == nullptr)
        return kErrChannelAlloc;
    SoundData& played = *static_cast<SoundData*>(sound);
    free->sound = &played;
    if (played.stream != nullptr)
        played.stream->reading = free; // the channel that had the stream ends at its next block
    // The sample-rate converter is made here, not by the mixer when a rate first differs: the
    // mixing thread allocates nothing. The mixer renders nothing at another rate without one.
    int error = 0;
    free->resampler = src_new(SRC_SINC_FASTEST, played.pcm.channels, &error);
    // Playback starts at the sound's own rate; setFrequency changes it from there.
    free->frequency = float(played.pcm.rate);
    free->paused = paused;
    free->loop = (played.mode & kModeLoopNormal) != 0;
    free->is3D = (played.mode & kMode3D) != 0;
    if (channel != nullptr)
        *channel = free;
    return kOk;
}

// Plays a unit as the source of a channel. The sound stays null, so getPosition converts at the
// system's rate and setPosition accepts only zero.
Result System::playDSP(int channelIndex, DSP* dsp, bool paused, Channel** channel)
{
    SystemData& s = *static_cast<SystemData*>(this);
    if (dsp == nullptr || (channelIndex != kChannelFree && channelIndex != kChannelReuse))
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    DSPData& unit = *static_cast<DSPData*>(dsp);
    // The unit must be a plain one, feed nothing else and not be on a channel already. The test
    // comes before a channel is taken, so a refused unit costs none. playedBy, set below, is what
    // makes a second play of the same unit fail.
    if (unit.kind != DSPData::kUnit || !unit.outputs.empty() || unit.playedBy != nullptr)
        return kErrInvalidParam;
    ChannelData* free = TakeFreeChannelLocked(s);
    if (free == nullptr)
        return kErrChannelAlloc;
    free->playedUnit = &unit;
    unit.playedBy = free;
    free->frequency = float(s.sampleRate);
    free->paused = paused;
    free->loop = true;
    if (channel != nullptr)
        *channel = free;
    return kOk;
}

// Tests inUse alone, so stopping a channel that has ended but is still in use answers kOk. The
// inner block releases this guard before the report runs.
Result Channel::stop()
{
    ChannelData& c = Data(this);
    {
        std::lock_guard guard(c.system->lock);
        if (!c.inUse)
            return kErrInvalidHandle;
        c.ended = true;
    }
    // The end is reported now, on this thread, as the update would have done.
    c.system->ReportEndedChannels();
    return kOk;
}

Result Channel::setPaused(bool paused)
{
    return WithChannel(this, [&](ChannelData& c) {
        c.paused = paused;
        return kOk;
    });
}

// A null output is accepted here and in the getters for volume, frequency, delay, group and sound:
// the call then only tells whether the channel is still valid.
Result Channel::getPaused(bool* paused)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (paused)
            *paused = c.paused;
        return kOk;
    });
}

// Only NaN and infinities are refused. Negative values and values above 1 are stored as given.
Result Channel::setVolume(float volume)
{
    if (!IsFiniteValue(volume))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.volume = volume;
        return kOk;
    });
}

Result Channel::getVolume(float* volume)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (volume)
            *volume = c.volume;
        return kOk;
    });
}

// Negative rates are accepted, down to the same magnitude as positive ones.
Result Channel::setFrequency(float frequency)
{
    if (!IsFiniteValue(frequency) || frequency < -1.0e6f || frequency > 1.0e6f)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.frequency = frequency;
        return kOk;
    });
}

Result Channel::getFrequency(float* frequency)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (frequency)
            *frequency = c.frequency;
        return kOk;
    });
}

Result Channel::setPan(float pan)
{
    if (!IsFiniteValue(pan))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        // Out-of-range values are clamped, not refused: 1.5 is stored as 1.
        c.pan = pan < -1.0f ? -1.0f : pan > 1.0f ? 1.0f : pan;
        return kOk;
    });
}

Result Channel::setMute(bool mute)
{
    return WithChannel(this, [&](ChannelData& c) {
        c.mute = mute;
        return kOk;
    });
}

// Both ends of the range, 0 and 256, are valid. The value plays no part in how
// TakeFreeChannelLocked picks a channel.
Result Channel::setPriority(int priority)
{
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.priority = priority;
        return kOk;
    });
}

// Loop and 3D are two separate choices. A pair with neither flag set keeps its present value, so
// passing only kMode3D leaves looping alone. If both flags of a pair are given, kModeLoopNormal
// and kMode3D win.
Result Channel::setMode(unsigned mode)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (mode & kModeLoopNormal)
            c.loop = true;
        else if (mode & kModeLoopOff)
            c.loop = false;
        if (mode & kMode3D)
            c.is3D = true;
        else if (mode & kMode2D)
            c.is3D = false;
        return kOk;
    });
}

Result Channel::setPosition(unsigned position, TimeUnit unit)
{
    return WithChannel(this, [&](ChannelData& c) {
        // A channel playing a unit has no length to seek in: zero is accepted without moving
        // anything, whatever the time unit.
        if (c.sound == nullptr)
            return position == 0 ? kOk : kErrInvalidParam;
        const PcmData& pcm = c.sound->pcm;
        // Milliseconds are multiplied in 64 bits: 100000 ms at 44100 Hz is 4410000000 before the
        // division, more than 32 bits hold. The result is 4410000 frames.
        uint64_t frame;
        if (unit == kTimeUnitPcm)
            frame = position;
        else if (unit == kTimeUnitMs)
            frame = uint64_t(position) * uint64_t(pcm.rate) / 1000;
        else
            return kErrInvalidParam;
        // A position equal to the frame count, just past the last frame, is allowed.
        if (frame > pcm.frames)
            return kErrInvalidParam;
        c.position = double(frame);
        return kOk;
    });
}

Result Channel::getPosition(unsigned* position, TimeUnit unit)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (position == nullptr)
            return kErrInvalidParam;
        // The position is fractional and is cut to a whole frame. Milliseconds round down too, so
        // a value set may read back lower: 1 ms at 44100 Hz is stored as frame 44, and 44 * 1000 /
        // 44100 gives 0.
        const uint64_t frame = uint64_t(c.position);
        if (unit == kTimeUnitPcm)
            *position = unsigned(frame);
        else if (unit == kTimeUnitMs)
        {
            const int rate = c.sound != nullptr ? c.sound->pcm.rate : c.system->sampleRate;
            *position = rate > 0 ? unsigned(frame * 1000 / uint64_t(rate)) : 0;
        }
        else
            return kErrInvalidParam;
        return kOk;
    });
}

Result Channel::setDelay(DelayType type, unsigned high, unsigned low)
{
    // The type indexes the delay arrays below, so the range test must come first. It relies on the
    // enumerators lying in order between these two.
    if (type < kDelayEndMs || type > kDelayDspClockPause)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.delayHigh[type] = high;
        c.delayLow[type] = low;
        return kOk;
    });
}

Result Channel::getDelay(DelayType type, unsigned* high, unsigned* low)
{
    if (type < kDelayEndMs || type > kDelayDspClockPause)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        if (high)
            *high = c.delayHigh[type];
        if (low)
            *low = c.delayLow[type];
        return kOk;
    });
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    if (group == nullptr)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        GroupData& target = *static_cast<GroupData*>(group);
        // The unit is detached before it is connected to the new group's head, both under one hold
        // of the lock, so other code under the lock never finds the channel between groups.
        DetachUnitLocked(*c.unit);
        ConnectLocked(*target.head, *c.unit);
        c.group = &target;
        return kOk;
    });
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (group)
            *group = c.group;
        return kOk;
    });
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.reverb = *properties;
        return kOk;
    });
}

Result Channel::getReverbProperties(ReverbChannelProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        *properties = c.reverb;
        return kOk;
    });
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    // Both vectors are checked before either is stored, so a bad velocity does not leave a new
    // position behind. A null vector means that the present value is kept.
    const Vector* given[2] = {position, velocity};
    for (const Vector* v : given)
        if (v != nullptr && !(IsFiniteValue(v->x) && IsFiniteValue(v->y) && IsFiniteValue(v->z)))
            return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        if (position != nullptr)
            c.position3D = *position;
        if (velocity != nullptr)
            c.velocity3D = *velocity;
        return kOk;
    });
}

// Cones are accepted and not applied: every source radiates the same way in all directions.
Result Channel::set3DConeOrientation(Vector*)
{
    // Still goes through WithChannel, so a channel that has ended answers kErrInvalidHandle as it
    // does elsewhere.
    return WithChannel(this, [](ChannelData&) { return kOk; });
}

Result Channel::set3DConeSettings(float, float, float)
{
    return WithChannel(this, [](ChannelData&) { return kOk; });
}

Result Channel::set3DDopplerLevel(float level)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused. The pan
    // level and spread tests below work the same way.
    if (!(level >= 0.0f && level <= 5.0f))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.dopplerLevel = level;
        return kOk;
    });
}

Result Channel::set3DMinMaxDistance(float minimum, float maximum)
{
    // Equal distances are allowed. An infinite minimum needs no test of its own: the maximum would
    // have to be infinite as well, and that is refused.
    if (!(minimum >= 0.0f) || !(maximum >= minimum) || !IsFiniteValue(maximum))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.minDistance = minimum;
        c.maxDistance = maximum;
        return kOk;
    });
}

Result Channel::set3DPanLevel(float level)
{
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.panLevel = level;
        return kOk;
    });
}

Result Channel::set3DSpread(float angle)
{
    if (!(angle >= 0.0f && angle <= 360.0f))
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        c.spread = angle;
        return kOk;
    });
}

Result Channel::getWaveData(float* data, int count, int channelOffset)
{
    if (data == nullptr || count < 0)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        // The offset selects one output channel and must be below the width that the wave buffer
        // was reset with when the channel was taken.
        const int width = c.system->outputChannels;
        if (channelOffset < 0 || channelOffset >= width)
            return kErrInvalidParam;
        c.wave.Read(data, size_t(count), channelOffset, width);
        return kOk;
    });
}

Result Channel::getSpectrum(float* spectrum, int count, int channelOffset, int window)
{
    if (spectrum == nullptr || !IsSpectrumSize(count) || window < kFFTWindowRect || window > kFFTWindowBlackmanHarris)
        return kErrInvalidParam;
    return WithChannel(this, [&](ChannelData& c) {
        const int width = c.system->outputChannels;
        if (channelOffset < 0 || channelOffset >= width)
            return kErrInvalidParam;
        // A spectrum of count values is computed from twice as many samples: 512 values need 1024
        // samples of the chosen output channel.
        std::vector<float> samples(size_t(count) * 2);
        c.wave.Read(samples.data(), samples.size(), channelOffset, width);
        MagnitudeSpectrum(samples.data(), count, window, spectrum);
        return kOk;
    });
}

// Does not use WithChannel, because a channel that has ended but is still in use must answer kOk
// with false. The output is written even when the result is kErrInvalidHandle. A paused channel
// counts as playing.
Result Channel::isPlaying(bool* playing)
{
    ChannelData& c = Data(this);
    std::lock_guard guard(c.system->lock);
    if (playing != nullptr)
        *playing = c.inUse && !c.ended;
    return c.inUse ? kOk : kErrInvalidHandle;
}

Result Channel::setCallback(ChannelCallback* callback)
{
    return WithChannel(this, [&](ChannelData& c) {
        c.callback = callback;
        return kOk;
    });
}

Result Channel::setUserData(void* userData)
{
    ChannelData& c = Data(this);
    std::lock_guard guard(c.system->lock);
    // Only inUse is tested, here and in getUserData, so the user data stays reachable after the
    // channel has ended, for as long as it is in use.
    if (!c.inUse)
        return kErrInvalidHandle;
    c.userData = userData;
    return kOk;
}

Result Channel::getUserData(void** userData)
{
    ChannelData& c = Data(this);
    std::lock_guard guard(c.system->lock);
    if (!c.inUse || userData == nullptr)
        return kErrInvalidHandle;
    *userData = c.userData;
    return kOk;
}

// Gives null with kOk for a channel started by playDSP.
Result Channel::getCurrentSound(Sound** sound)
{
    return WithChannel(this, [&](ChannelData& c) {
        if (sound)
            *sound = c.sound;
        return kOk;
    });
}
} // namespace AudioKit
