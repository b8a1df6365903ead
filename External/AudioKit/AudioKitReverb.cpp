// 3D reverbs: zones of the world, weighed every block by the listener's position, whose blended
// properties drive one SFX reverb that every channel sends to. The send is taken from what each
// channel adds to its group (after its gains), scaled by the channel's reverb level and its
// groups' volumes; the reverb's output joins the master group's output.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
ReverbData& ZoneOf(Reverb* reverb) { return *static_cast<ReverbData*>(reverb); }

template<class Change> Result WithReverb(Reverb* reverb, Change change)
{
    ReverbData& zone = ZoneOf(reverb);
    std::lock_guard guard(zone.system->lock);
    return change(zone);
}

// 1 within the minimum distance, 0 from the maximum on, linear between.
float ZoneWeight(const ReverbData& zone, const Vector& listener)
{
    const float dx = listener.x - zone.position.x, dy = listener.y - zone.position.y, dz = listener.z - zone.position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance <= zone.minDistance)
        return 1.0f;
    if (distance >= zone.maxDistance)
        return 0.0f;
    return (zone.maxDistance - distance) / (zone.maxDistance - zone.minDistance);
}

float MillibelsGain(float millibels) { return millibels <= -10000.0f ? 0.0f : std::pow(10.0f, millibels / 2000.0f); }

bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

ReverbProperties ReverbOffProperties()
{
    return {0,      -1,  1.0f,   -10000, -10000, 0,       1.0f,   1.0f, 1.0f, -2602,
            0.007f, 200, 0.011f, 0.25f,  0.0f,   5000.0f, 250.0f, 0.0f, 0.0f, 0x33Fu};
}

Result System::createReverb(Reverb** reverb)
{
    SystemData& s = *static_cast<SystemData*>(this);
    if (reverb == nullptr)
        return kErrInvalidParam;
    std::lock_guard guard(s.lock);
    if (!s.initialized)
        return kErrUninitialized;
    if (s.zoneReverb == nullptr)
    {
        // The reverb all zones share is made with the first zone, so the mixer never makes it.
        s.zoneReverb = CreateBuiltinEffect(kDspTypeSfxReverb);
        s.zoneReverb->Prepare(s.outputChannels, s.sampleRate);
    }
    ReverbData* zone = new ReverbData;
    zone->system = &s;
    zone->properties = ReverbOffProperties();
    s.reverbs.push_back(zone);
    *reverb = zone;
    return kOk;
}

Result Reverb::release()
{
    SystemData& s = *ZoneOf(this).system;
    std::lock_guard guard(s.lock);
    s.reverbs.erase(std::remove(s.reverbs.begin(), s.reverbs.end(), &ZoneOf(this)), s.reverbs.end());
    delete &ZoneOf(this);
    return kOk;
}

Result Reverb::set3DAttributes(const Vector* position, float minDistance, float maxDistance)
{
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance ||
        (position != nullptr && !Finite(*position)))
        return kErrInvalidParam;
    return WithReverb(this, [&](ReverbData& zone) {
        if (position != nullptr)
            zone.position = *position;
        zone.minDistance = minDistance;
        zone.maxDistance = maxDistance;
        return kOk;
    });
}

Result Reverb::get3DAttributes(Vector* position, float* minDistance, float* maxDistance)
{
    return WithReverb(this, [&](ReverbData& zone) {
        if (position != nullptr)
            *position = zone.position;
        if (minDistance != nullptr)
            *minDistance = zone.minDistance;
        if (maxDistance != nullptr)
            *maxDistance = zone.maxDistance;
        return kOk;
    });
}

Result Reverb::setProperties(const ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    return WithReverb(this, [&](ReverbData& zone) {
        zone.properties = *properties;
        return kOk;
    });
}

Result Reverb::getProperties(ReverbProperties* properties)
{
    if (properties == nullptr)
        return kErrInvalidParam;
    return WithReverb(this, [&](ReverbData& zone) {
        *properties = zone.properties;
        return kOk;
    });
}

Result Reverb::setActive(bool active)
{
    return WithReverb(this, [&](ReverbData& zone) {
        zone.active = active;
        return kOk;
    });
}

Result Reverb::getActive(bool* active)
{
    return WithReverb(this, [&](ReverbData& zone) {
        if (active != nullptr)
            *active = zone.active;
        return kOk;
    });
}

Result Reverb::setUserData(void* userData)
{
    ZoneOf(this).userData = userData;
    return kOk;
}

Result Reverb::getUserData(void** userData)
{
    if (userData != nullptr)
        *userData = ZoneOf(this).userData;
    return kOk;
}

void SystemData::BeginReverbBlockLocked()
{
    reverbSending = std::any_of(reverbs.begin(), reverbs.end(), [](const ReverbData* zone) { return zone->active; });
    if (!reverbSending)
        return;
    std::fill(reverbSend.begin(), reverbSend.end(), 0.0f);
}

void SystemData::SendToReverbLocked(const ChannelData& channel, const float* frames, size_t count, size_t offset)
{
    float gain = MillibelsGain(float(channel.reverb.room));
    for (const GroupData* group = channel.group; group != nullptr && gain > 0.0f; group = group->parent)
        gain *= group->mute ? 0.0f : group->volume * group->secondaryGain;
    if (gain <= 0.0f || count == 0)
        return;
    // A channel that starts inside the block sends from its first frame there.
    const size_t width = size_t(outputChannels);
    if (offset * width >= reverbSend.size())
        return;
    float* send = reverbSend.data() + offset * width;
    const size_t samples = std::min(count * width, reverbSend.size() - offset * width);
    for (size_t i = 0; i < samples; ++i)
        send[i] += frames[i] * gain;
}

void SystemData::FinishReverbBlockLocked(float* out)
{
    if (!reverbSending)
        return;
    reverbSending = false;
    // The properties of the zones the listener is in, averaged by weight.
    double weightSum = 0.0;
    double values[13] = {};
    for (const ReverbData* zone : reverbs)
    {
        if (!zone->active)
            continue;
        const double w = ZoneWeight(*zone, listener[0]);
        if (w <= 0.0)
            continue;
        const ReverbProperties& p = zone->properties;
        const double zoneValues[13] = {double(p.room),         double(p.roomHF),      double(p.decayTime),
                                       double(p.decayHFRatio), double(p.reflections), double(p.reflectionsDelay),
                                       double(p.reverb),       double(p.reverbDelay), double(p.diffusion),
                                       double(p.density),      double(p.hfReference), double(p.roomLF),
                                       double(p.lfReference)};
        for (int i = 0; i < 13; ++i)
            values[i] += w * zoneValues[i];
        weightSum += w;
    }
    if (weightSum <= 0.0)
        return;
    // Parameter 0 (dry level) stays off: the send's own sound is already in the mix.
    zoneReverb->SetParameter(0, -10000.0f);
    for (int i = 0; i < 13; ++i)
        zoneReverb->SetParameter(i + 1, float(values[i] / weightSum));
    zoneReverb->Process(reverbSend.data(), reverbWet.data(), bufferLength, outputChannels, sampleRate);
    const float level = float(std::min(weightSum, 1.0));
    const float dry = std::pow(10.0f, -5.0f); // what the SFX reverb keeps of its input at -10000 mB
    for (size_t i = 0; i < reverbWet.size(); ++i)
        out[i] += (reverbWet[i] - reverbSend[i] * dry) * level;
}
} // namespace AudioKit
