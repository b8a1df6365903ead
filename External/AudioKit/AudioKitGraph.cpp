// Channel groups and DSP units: the mixing graph. A unit mixes its inputs and, when it has a read
// callback and is not bypassed, processes the mix; a group's head mixes its channels and child
// groups and applies the group's volume. Connections never form a cycle.
#include <algorithm>
#include <cmath>
#include <cstring>
#include "External/AudioKit/AudioKitInternal.h"

namespace AudioKit
{
namespace
{
// Builds and rearranges the graph the mixer pulls: a unit lists what it reads in inputs and what
// reads it in outputs, and connecting or disconnecting changes both lists together. A group is a
// chain running from top down to head; the parent's head reads the top, while the group's channels
// and child groups feed the head. Functions ending in Locked expect the caller to hold the
// system's lock, which the public calls take before they change a link. Links are raw pointers, so
// a unit must be out of every list before it is deleted.
DSPData& Unit(DSP* dsp) { return *static_cast<DSPData*>(dsp); }
GroupData& Group(ChannelGroup* group) { return *static_cast<GroupData*>(group); }

// Runs `change` on the object under its system's lock.
template<class Change> Result WithGroupLocked(ChannelGroup* group, Change change)
{
    GroupData& data = Group(group);
    // Held until change has returned, so its checks and writes form one step, and an early error
    // return unlocks too.
    std::lock_guard guard(data.system->lock);
    return change(data);
}

// The change must not lock again: outside the mixing thread the lock is a plain std::mutex, which
// does not nest.
template<class Change> Result WithUnitLocked(DSP* dsp, Change change)
{
    DSPData& data = Unit(dsp);
    std::lock_guard guard(data.system->lock);
    return change(data);
}

// Removes every entry of the unit, so two units connected twice are parted by one call; a unit
// that is not listed is no error.
void Unlink(std::vector<DSPData*>& list, DSPData* unit)
{
    list.erase(std::remove(list.begin(), list.end(), unit), list.end());
}

// Walks depth first down the inputs. A unit reaches itself, which also rules out connecting it to
// itself. The walk ends only because the graph has no cycle, so callers ask before they connect.
bool Reaches(const DSPData* from, const DSPData* to)
{
    if (from == to)
        return true;
    for (const DSPData* input : from->inputs)
        if (Reaches(input, to))
            return true;
    return false;
}
} // namespace

void SizeUnitBuffersLocked(DSPData& unit)
{
    // With a block of 1024 frames and 2 output channels this is 2048 floats.
    const size_t samples = size_t(unit.system->bufferLength) * size_t(unit.system->outputChannels);
    if (unit.kind != DSPData::kVoice || unit.outputs.size() > 1)
        SizeAtLeast(unit.mixBuffer, samples);
    if (unit.kind == DSPData::kUnit)
    {
        SizeAtLeast(unit.outBuffer, samples);
        SizeAtLeast(unit.blendBuffer, samples);
    }
}

// Tests neither for a cycle nor for an existing link; the callers answer for both.
void ConnectLocked(DSPData& output, DSPData& input)
{
    output.inputs.push_back(&input);
    input.outputs.push_back(&output);
    // Comes after the link is made, because a voice needs its own mix buffer only once outputs
    // holds a second reader.
    SizeUnitBuffersLocked(input);
}

void DisconnectLocked(DSPData& output, DSPData& input)
{
    Unlink(output.inputs, &input);
    Unlink(input.outputs, &output);
}

void DetachUnitLocked(DSPData& unit)
{
    // Walks a copy, since each disconnect erases from unit.outputs; the other loops over copied
    // lists do so for the same reason.
    for (DSPData* output : std::vector<DSPData*>(unit.outputs))
        DisconnectLocked(*output, unit);
}

// Only the link between the group's top and the parent's head changes, so added units, channels
// and child groups come along untouched. The caller must have ruled out a cycle.
void MoveGroupLocked(GroupData& group, GroupData& parent)
{
    if (group.parent != nullptr)
    {
        // Cuts the one link to the old parent; other readers of the top keep theirs.
        Unlink(group.top->outputs, group.parent->head);
        Unlink(group.parent->head->inputs, group.top);
        group.parent->children.erase(std::remove(group.parent->children.begin(), group.parent->children.end(), &group),
                                     group.parent->children.end());
    }
    group.parent = &parent;
    parent.children.push_back(&group);
    // The parent reads the top and not the head, so the units added to the group process its mix
    // first.
    ConnectLocked(*parent.head, *group.top);
}

Result ChannelGroup::release()
{
    GroupData& group = Group(this);
    SystemData& s = *group.system;
    std::lock_guard guard(s.lock);
    // The master takes in what other groups leave behind, so it cannot be released here.
    if (&group == s.master)
        return kErrInvalidHandle;
    // Children and channels move up to the parent (the master group when there is none).
    GroupData& parent = group.parent != nullptr ? *group.parent : *s.master;
    for (GroupData* child : std::vector<GroupData*>(group.children))
        MoveGroupLocked(*child, parent);
    for (std::unique_ptr<ChannelData>& channel : s.channels)
        if (channel->inUse && channel->group == &group)
        {
            // Channels have to move before the chain is cut below: that loop drops every input of
            // the head, and a voice still on it would be left without a reader.
            DisconnectLocked(*group.head, *channel->unit);
            ConnectLocked(*parent.head, *channel->unit);
            channel->group = &parent;
        }
    if (group.parent != nullptr)
        group.parent->children.erase(std::remove(group.parent->children.begin(), group.parent->children.end(), &group),
                                     group.parent->children.end());
    // The units of the chain leave the graph; user units survive for their owner to release.
    for (DSPData* unit = group.top; unit != nullptr;)
    {
        // Read before the cuts, which empty the inputs. The front input is the next unit down the
        // chain; the walk stops at the head.
        DSPData* below = unit == group.head || unit->inputs.empty() ? nullptr : unit->inputs.front();
        DetachUnitLocked(*unit);
        for (DSPData* input : std::vector<DSPData*>(unit->inputs))
            DisconnectLocked(*unit, *input);
        unit = below;
    }
    // The head belongs to the group and dies with it, unlike the units added on top.
    s.units.erase(std::remove(s.units.begin(), s.units.end(), group.head), s.units.end());
    delete group.head;
    s.groups.erase(std::remove(s.groups.begin(), s.groups.end(), &group), s.groups.end());
    // Ends this object. From here on only s may be used, and the guard is safe to unlock because
    // the lock lives in the system.
    delete &group;
    return kOk;
}

Result ChannelGroup::addGroup(ChannelGroup* child)
{
    GroupData& group = Group(this);
    if (child == nullptr || child == this)
        return kErrInvalidParam;
    std::lock_guard guard(group.system->lock);
    GroupData& made = Group(child);
    // Example: A holds B, and B is asked to take A. The top of A reaches the head of B, so the
    // call is refused before any link changes.
    if (Reaches(made.top, group.head))
        return kErrInvalidParam; // the parent is below the child already
    MoveGroupLocked(made, group);
    return kOk;
}

// A group without a parent gives null, and the call still succeeds.
Result ChannelGroup::getParentGroup(ChannelGroup** parent)
{
    if (parent == nullptr)
        return kErrInvalidParam;
    *parent = Group(this).parent;
    return kOk;
}

Result ChannelGroup::setVolume(float volume)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        group.volume = volume;
        return kOk;
    });
}

// A null pointer is accepted and ignored here, whereas getPitch and getSecondaryGain refuse it.
Result ChannelGroup::getVolume(float* volume)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (volume != nullptr)
            *volume = group.volume;
        return kOk;
    });
}

// Sets the group's own flag only; the paused flags of its channels stay as they were, so clearing
// it brings back each channel's own state.
Result ChannelGroup::setPaused(bool paused)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        group.paused = paused;
        return kOk;
    });
}

Result ChannelGroup::setMute(bool mute)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        group.mute = mute;
        return kOk;
    });
}

// Reaches only the channels placed directly in this group; those of child groups are not stopped.
Result ChannelGroup::stop()
{
    GroupData& group = Group(this);
    std::vector<ChannelData*> stopping;
    {
        std::lock_guard guard(group.system->lock);
        for (std::unique_ptr<ChannelData>& channel : group.system->channels)
            if (channel->inUse && channel->group == &group)
                stopping.push_back(channel.get());
    }
    // The guard's scope has ended, so a channel's stop can take the lock itself without blocking
    // on this thread.
    for (ChannelData* channel : stopping)
        channel->stop();
    return kOk;
}

Result ChannelGroup::addDSP(DSP* dsp, void*)
{
    GroupData& group = Group(this);
    if (dsp == nullptr)
        return kErrInvalidParam;
    std::lock_guard guard(group.system->lock);
    DSPData& unit = Unit(dsp);
    // Only a free user unit may join: one with links would drag other parts of the graph into the
    // chain, and a played unit already serves its channel.
    if (!unit.inputs.empty() || !unit.outputs.empty() || unit.kind != DSPData::kUnit || unit.playedBy != nullptr)
        return kErrInvalidParam;
    // The new unit takes the top's place towards the parent and reads the old top.
    for (DSPData* output : std::vector<DSPData*>(group.top->outputs))
    {
        // Example: the parent reads the head. Adding A gives parent, A, head; adding B then gives
        // parent, B, A, head, so the last unit added processes last.
        DisconnectLocked(*output, *group.top);
        ConnectLocked(*output, unit);
    }
    // The unit had no inputs, so the old top becomes its front input, which release and
    // TakeOutOfChainLocked follow down the chain.
    ConnectLocked(unit, *group.top);
    group.top = &unit;
    return kOk;
}

// Gives the outermost unit, the last one added; it is the group's own head only while no unit sits
// on top.
Result ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return kErrInvalidParam;
    *dsp = Group(this).top;
    return kOk;
}

Result ChannelGroup::getName(char* name, int length)
{
    if (name == nullptr || length <= 0)
        return kErrInvalidParam;
    // The length includes the terminator: with 4, the name "music" comes back as "mus". strncpy
    // writes no terminator when it cuts, hence the next line.
    std::strncpy(name, Group(this).name.c_str(), size_t(length) - 1);
    name[length - 1] = '\0';
    return kOk;
}

// Counts the group's own channels, not those of child groups; one that has ended still counts
// while it is in use.
Result ChannelGroup::getNumChannels(int* count)
{
    GroupData& group = Group(this);
    std::lock_guard guard(group.system->lock);
    int n = 0;
    for (std::unique_ptr<ChannelData>& channel : group.system->channels)
        n += channel->inUse && channel->group == &group ? 1 : 0;
    if (count != nullptr)
        *count = n;
    return kOk;
}

Result ChannelGroup::getChannel(int index, Channel** channel)
{
    GroupData& group = Group(this);
    if (channel == nullptr || index < 0)
        return kErrInvalidParam;
    std::lock_guard guard(group.system->lock);
    int n = 0;
    // The index counts only this group's channels, in slot order, because n moves on only after
    // the first two tests pass. With slots 0, 3 and 5 in the group, index 1 gives slot 3. Indices
    // may shift between calls as channels come and go.
    for (std::unique_ptr<ChannelData>& candidate : group.system->channels)
        if (candidate->inUse && candidate->group == &group && n++ == index)
        {
            *channel = candidate.get();
            return kOk;
        }
    return kErrInvalidParam;
}

Result ChannelGroup::getNumGroups(int* count)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (count == nullptr)
            return kErrInvalidParam;
        *count = int(group.children.size());
        return kOk;
    });
}

// Children stand in the order they were added; adding one again to the same group moves it to the
// end.
Result ChannelGroup::getGroup(int index, ChannelGroup** child)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (child == nullptr || index < 0 || size_t(index) >= group.children.size())
            return kErrInvalidParam;
        *child = group.children[size_t(index)];
        return kOk;
    });
}

Result ChannelGroup::setPitch(float pitch)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        // NaN compares false with 0, so the finite test is what keeps it out; zero is allowed.
        if (!std::isfinite(pitch) || pitch < 0.0f)
            return kErrInvalidParam;
        group.pitch = pitch;
        return kOk;
    });
}

Result ChannelGroup::setSecondaryGain(float gain)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        // Refused values leave the old gain in force.
        if (!std::isfinite(gain) || gain < 0.0f)
            return kErrInvalidParam;
        group.secondaryGain = gain;
        return kOk;
    });
}

Result ChannelGroup::getSecondaryGain(float* gain)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (gain == nullptr)
            return kErrInvalidParam;
        *gain = group.secondaryGain;
        return kOk;
    });
}

Result ChannelGroup::getPitch(float* pitch)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (pitch == nullptr)
            return kErrInvalidParam;
        *pitch = group.pitch;
        return kOk;
    });
}

Result ChannelGroup::setActive(bool active)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        group.active = active;
        return kOk;
    });
}

Result ChannelGroup::getActive(bool* active)
{
    return WithGroupLocked(this, [&](GroupData& group) {
        if (active == nullptr)
            return kErrInvalidParam;
        *active = group.active;
        return kOk;
    });
}

namespace
{
// Takes a unit out of its chain: whatever read it reads its inputs instead, and a group whose
// top it was has its input on top.
void TakeOutOfChainLocked(SystemData& s, DSPData& unit)
{
    // Done while unit.inputs is still whole, since it names the unit that becomes the new top.
    for (GroupData* group : s.groups)
        if (group->top == &unit)
            group->top = unit.inputs.empty() ? group->head : unit.inputs.front();
    for (DSPData* output : std::vector<DSPData*>(unit.outputs))
    {
        DisconnectLocked(*output, unit);
        // Walks the list itself: connecting changes the output's inputs and the input's outputs,
        // never this unit's inputs. Two readers and two inputs end up with four links.
        for (DSPData* input : unit.inputs)
            ConnectLocked(*output, *input);
    }
    // Last, because the loop above needs the inputs for each reader.
    for (DSPData* input : std::vector<DSPData*>(unit.inputs))
        DisconnectLocked(unit, *input);
}
} // namespace

Result DSP::release()
{
    DSPData& unit = Unit(this);
    SystemData& s = *unit.system;
    std::lock_guard guard(s.lock);
    // Heads and voices belong to their group or channel and cannot be released through this call.
    if (unit.kind != DSPData::kUnit)
        return kErrInvalidHandle;
    TakeOutOfChainLocked(s, unit);
    // A channel playing the unit ends with it.
    if (unit.playedBy != nullptr)
    {
        // Clears the channel's pointer before the unit is deleted; the ended flag leaves it to the
        // system's update to report the end.
        unit.playedBy->playedUnit = nullptr;
        unit.playedBy->ended = true;
    }
    s.units.erase(std::remove(s.units.begin(), s.units.end(), &unit), s.units.end());
    // Frees the unit and its buffers, but not what userData points to. The guard still unlocks
    // through the system.
    delete &unit;
    return kOk;
}

Result DSP::addInput(DSP* input, void*)
{
    DSPData& unit = Unit(this);
    if (input == nullptr)
        return kErrInvalidParam;
    // Only this unit's system is locked, so both units have to belong to it.
    std::lock_guard guard(unit.system->lock);
    if (Reaches(&Unit(input), &unit))
        return kErrInvalidParam; // would make a cycle
    if (Unit(input).playedBy != nullptr)
        return kErrInvalidParam; // a played unit's one output is its channel
    ConnectLocked(unit, Unit(input));
    return kOk;
}

// Leaves a gap: the former readers are not joined to the former inputs, as remove would do.
Result DSP::disconnectAll(bool inputs, bool outputs)
{
    DSPData& unit = Unit(this);
    std::lock_guard guard(unit.system->lock);
    if (inputs)
        for (DSPData* input : std::vector<DSPData*>(unit.inputs))
            DisconnectLocked(unit, *input);
    if (outputs)
        DetachUnitLocked(unit);
    return kOk;
}

// Joins the neighbours and keeps the unit alive. Both its lists are empty afterwards, which is
// what addDSP asks of a unit, so it can be added again.
Result DSP::remove()
{
    DSPData& unit = Unit(this);
    std::lock_guard guard(unit.system->lock);
    if (unit.kind != DSPData::kUnit)
        return kErrInvalidParam;
    TakeOutOfChainLocked(*unit.system, unit);
    return kOk;
}

Result DSP::setParameter(int index, float value)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        // The effect is tested first because the count is asked through it; a unit without a
        // built-in effect has no parameters, so every index is refused.
        if (unit.effect == nullptr || index < 0 || index >= unit.effect->ParameterCount() || !std::isfinite(value))
            return kErrInvalidParam;
        unit.effect->SetParameter(index, value);
        return kOk;
    });
}

Result DSP::getParameter(int index, float* value)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (unit.effect == nullptr || index < 0 || index >= unit.effect->ParameterCount() || value == nullptr)
            return kErrInvalidParam;
        *value = unit.effect->GetParameter(index);
        return kOk;
    });
}

Result DSP::getNumInputs(int* count)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (count == nullptr)
            return kErrInvalidParam;
        *count = int(unit.inputs.size());
        return kOk;
    });
}

Result DSP::getNumOutputs(int* count)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (count == nullptr)
            return kErrInvalidParam;
        *count = int(unit.outputs.size());
        return kOk;
    });
}

Result DSP::getInput(int index, DSP** input, void*)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        // The negative test has to precede the cast, which would turn -1 into a huge index.
        if (input == nullptr || index < 0 || size_t(index) >= unit.inputs.size())
            return kErrInvalidParam;
        *input = unit.inputs[size_t(index)];
        return kOk;
    });
}

Result DSP::getOutput(int index, DSP** output, void*)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (output == nullptr || index < 0 || size_t(index) >= unit.outputs.size())
            return kErrInvalidParam;
        *output = unit.outputs[size_t(index)];
        return kOk;
    });
}

Result DSP::setBypass(bool bypass)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        unit.bypass = bypass;
        return kOk;
    });
}

Result DSP::getBypass(bool* bypass)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (bypass == nullptr)
            return kErrInvalidParam;
        *bypass = unit.bypass;
        return kOk;
    });
}

Result DSP::setMix(float wet, float dry)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        // Both values are checked before either is stored, so a refused call leaves the old pair
        // whole.
        if (!std::isfinite(wet) || !std::isfinite(dry))
            return kErrInvalidParam;
        unit.wetMix = wet;
        unit.dryMix = dry;
        return kOk;
    });
}

// Either pointer may be null when only the other value is wanted.
Result DSP::getMix(float* wet, float* dry)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        if (wet != nullptr)
            *wet = unit.wetMix;
        if (dry != nullptr)
            *dry = unit.dryMix;
        return kOk;
    });
}

Result DSP::setActive(bool active)
{
    return WithUnitLocked(this, [&](DSPData& unit) {
        unit.active = active;
        return kOk;
    });
}

// The name buffer must hold at least 32 bytes, as no length is passed. The numbers are zero for
// every unit, and any pointer may be null.
Result DSP::getInfo(char* name, unsigned* version, int* channels, int* configWidth, int* configHeight)
{
    DSPData& unit = Unit(this);
    if (name != nullptr)
    {
        std::strncpy(name, unit.name.c_str(), 31);
        name[31] = '\0';
    }
    if (version != nullptr)
        *version = 0;
    if (channels != nullptr)
        *channels = 0;
    if (configWidth != nullptr)
        *configWidth = 0;
    if (configHeight != nullptr)
        *configHeight = 0;
    return kOk;
}

// The pointer is only kept and handed back; whoever set it still owns what it points to.
Result DSP::setUserData(void* userData)
{
    Unit(this).userData = userData;
    return kOk;
}

Result DSP::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Unit(this).userData;
    return kOk;
}
} // namespace AudioKit
