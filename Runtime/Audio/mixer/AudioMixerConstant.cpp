/*
 * Finds entries of a mixer constant and checks that its indices fit together before anything
 * follows them. The finders scan from the front and return a position that also serves the
 * parallel arrays, so a group's position finds both its record and its GUID. The checks return a
 * reason as text, empty when they find nothing, and stop at the first fault. Indices stored in
 * groups, effects and snapshots may be followed only after CheckAudioMixerConstant has returned an
 * empty string.
 */
#include "Runtime/Audio/mixer/AudioMixerConstant.h"
#include <algorithm>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

// Skips `index` terminators, then copies up to the next one. With the five characters A, 0, B, C,
// 0, index 1 stops at position 2 and gives "BC"; index 2 stops at position 5, the buffer's size,
// and gives "".
std::string PackedName(const std::vector<char>& buffer, size_t index)
{
    size_t at = 0;
    for (; index > 0 && at < buffer.size(); ++at)
        if (buffer[at] == '\0')
            --index;
    if (index > 0 || at >= buffer.size())
        return std::string();
    // A last name without a terminator runs to the end of the buffer.
    const auto end = std::find(buffer.begin() + long(at), buffer.end(), '\0');
    return std::string(buffer.begin() + long(at), end);
}

int AudioMixerConstant::FindSnapshotIndex(const char* name) const
{
    // A null name is looked up as "". Only hashes are compared, so two names with the same CRC-32
    // cannot be told apart and the lower index wins.
    const uint32_t hash = ComputeCRC32(name != nullptr ? name : "");
    for (size_t i = 0; i < snapshots.size(); ++i)
        if (snapshots[i].nameHash == hash)
            return int(i);
    return -1;
}

int AudioMixerConstant::FindExposedParameterIndex(const char* name) const
{
    const uint32_t hash = ComputeCRC32(name != nullptr ? name : "");
    for (size_t i = 0; i < exposedParameterNames.size(); ++i)
        if (exposedParameterNames[i] == hash)
            return int(i);
    return -1;
}

int AudioMixerConstant::FindGroupIndex(const GUID& guid) const
{
    for (size_t i = 0; i < groupGUIDs.size(); ++i)
        if (groupGUIDs[i] == guid)
            return int(i);
    return -1;
}

std::string AudioMixerConstant::GetGroupName(size_t group) const { return PackedName(groupNameBuffer, group); }

std::string AudioMixerConstant::GetPluginEffectName(int32_t type) const
{
    if (type < kMixerEffectFirstPlugin)
        return std::string();
    // Type 1000 is name 0, so type 1002 reads the third name.
    return PackedName(pluginEffectNameBuffer, size_t(type - kMixerEffectFirstPlugin));
}

namespace
{
// Counts terminators, so an unterminated tail does not count as a name here although PackedName
// would return it.
size_t CountNames(const std::vector<char>& buffer) { return size_t(std::count(buffer.begin(), buffer.end(), '\0')); }

bool InRangeOrNone(uint32_t index, size_t count) { return index == kMixerNoIndex || index < count; }

std::string CheckGroups(const AudioMixerConstant& c, uint32_t values)
{
    const size_t count = c.groups.size();
    if (count == 0)
        return "it has no groups";
    // The parent walk below ends at index 0, so group 0 has to be the one without a parent.
    if (c.groups[0].parentConstantIndex != -1)
        return "group 0 is not the root";
    if (CountNames(c.groupNameBuffer) < count)
        return Format("the group names hold fewer than %zu names", count).c_str();
    for (size_t i = 0; i < count; ++i)
    {
        const GroupConstant& g = c.groups[i];
        if (g.volumeIndex >= values || g.pitchIndex >= values)
            return Format("group %zu has a value index past the %u values", i, values).c_str();
        if (i == 0)
            continue;
        // Every other group reaches the root through its parents within `count` steps.
        int32_t at = int32_t(i);
        // The range test comes before the parent is used as an index, and the step limit ends
        // cycles. If groups 1 and 2 of three are each other's parent, the fourth step exceeds 3
        // and the group is refused; a valid path needs at most count - 1 steps.
        size_t steps = 0;
        while (at != 0)
        {
            const int32_t parent = c.groups[size_t(at)].parentConstantIndex;
            if (parent < 0 || size_t(parent) >= count || ++steps > count)
                return Format("group %zu does not reach the root group through its parents", i).c_str();
            at = parent;
        }
    }
    return std::string();
}

std::string CheckEffects(const AudioMixerConstant& c, uint32_t values)
{
    const size_t count = c.effects.size();
    const size_t pluginNames = CountNames(c.pluginEffectNameBuffer);
    size_t receivers = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const EffectConstant& e = c.effects[i];
        if (e.type == 0)
            return Format("effect %zu has type 0, which names no effect", i).c_str();
        // Testing the type first keeps the subtraction from going negative before it becomes a
        // size_t.
        if (e.type >= kMixerEffectFirstPlugin && size_t(e.type - kMixerEffectFirstPlugin) >= pluginNames)
            return Format("effect %zu names plug-in effect %d, which has no name", i, e.type).c_str();
        // An effect must have a group: kMixerNoIndex fails this test too, unlike the optional
        // indices below.
        if (e.groupConstantIndex >= c.groups.size())
            return Format("effect %zu belongs to no group", i).c_str();
        if (!InRangeOrNone(e.sendTargetEffectIndex, count) || !InRangeOrNone(e.prevEffectIndex, count) ||
            !InRangeOrNone(e.wetMixLevelIndex, values))
            return Format("effect %zu has an index out of range", i).c_str();
        for (uint32_t index : e.parameterIndices)
            if (index >= values)
                return Format("effect %zu has a parameter index past the %u values", i, values).c_str();
        receivers += e.type == kMixerEffectReceive || e.type == kMixerEffectDuckVolume ? 1 : 0;
    }
    // At least one buffer per receiving effect and no more than one per effect: two receivers
    // among five effects allow 2 to 5.
    if (c.numSideChainBuffers < receivers || c.numSideChainBuffers > count)
        return Format("it offers %u side-chain buffers for %zu receiving effects among %zu effects",
                      c.numSideChainBuffers, receivers, count)
            .c_str();
    return std::string();
}

std::string CheckSnapshots(const AudioMixerConstant& c, uint32_t values)
{
    if (c.snapshots.empty())
        return "it has no snapshots";
    for (size_t i = 0; i < c.snapshots.size(); ++i)
    {
        const SnapshotConstant& s = c.snapshots[i];
        if (s.values.size() != values)
            return Format("snapshot %zu holds %zu values, the first %u", i, s.values.size(), values).c_str();
        // Types and indices are paired by position, so a shorter list would leave entries without
        // a partner.
        if (s.transitionTypes.size() != s.transitionIndices.size())
            return Format("snapshot %zu has %zu transition types for %zu transition indices", i,
                          s.transitionTypes.size(), s.transitionIndices.size())
                .c_str();
        for (uint32_t index : s.transitionIndices)
            if (index >= values)
                return Format("snapshot %zu has a transition index past the %u values", i, values).c_str();
    }
    for (uint32_t index : c.exposedParameterIndices)
        if (index >= values)
            return Format("an exposed parameter controls value %u of %u", index, values).c_str();
    return std::string();
}
} // namespace

std::string CheckAudioMixerConstant(const AudioMixerConstant& c)
{
    if (c.groups.size() != c.groupGUIDs.size() || c.effects.size() != c.effectGUIDs.size() ||
        c.snapshots.size() != c.snapshotGUIDs.size() ||
        c.exposedParameterNames.size() != c.exposedParameterIndices.size())
        return "arrays that share a count differ in length";
    const uint32_t values = c.GetValueCount();
    // Snapshots go first because the value count comes from the first of them. Without any, the
    // count is 0 and the group check would blame a value index instead of the missing snapshots.
    std::string reason = CheckSnapshots(c, values);
    if (reason.empty())
        reason = CheckGroups(c, values);
    if (reason.empty())
        reason = CheckEffects(c, values);
    return reason;
}
