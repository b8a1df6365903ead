#pragma once
// AudioMixerConstant: the compiled, read-only description of one audio mixer, stored in the
// AudioMixer asset's "m_MixerConstant" field. Groups, effects and snapshots are listed by index;
// every mixer parameter (group volumes and pitches, wet levels, effect parameters) is an index
// into one flat array of floats, of which each snapshot holds its own. Names are packed,
// zero-terminated, in name buffers; snapshots and exposed parameters are found by the CRC-32 of
// their names. Nothing changes it after loading.
//
// The arrays live in std::vectors; the stored form (Transfer) is the compiled mixer's: shared
// counts are written before each array that shares them and must agree when read, which
// CheckAudioMixerConstant verifies with every other index before a runtime is built from it.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/Foundation/Utility/GUID.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// "no index" in the effect records' UInt32 fields.
const uint32_t kMixerNoIndex = 0xFFFFFFFFu;

// Effect kinds (EffectConstant::type) below 0; 1 to 999 are the kit's DSP types, 1000 and above
// plug-in effects named in pluginEffectNameBuffer.
enum MixerEffectType : int32_t
{
    kMixerEffectDuckVolume = -5,
    kMixerEffectReceive = -4,
    kMixerEffectSend = -3,
    kMixerEffectEmbeddedFader = -2,
    kMixerEffectPlain = -1,
    kMixerEffectFirstPlugin = 1000,
};

struct GroupConstant
{
    int32_t parentConstantIndex = -1; // -1 for the root (group 0)
    uint32_t volumeIndex = 0;         // value index of the volume, decibels
    uint32_t pitchIndex = 0;          // value index of the pitch, a playback-rate ratio
    bool mute = false;
    bool solo = false;
    bool bypassEffects = false;
    DECLARE_SERIALIZE_NO_PPTR(GroupConstant)
};

struct EffectConstant
{
    int32_t type = -1;
    uint32_t groupConstantIndex = kMixerNoIndex;    // the group whose chain holds it
    uint32_t sendTargetEffectIndex = kMixerNoIndex; // sends: the receiving effect
    uint32_t wetMixLevelIndex = kMixerNoIndex;      // value index of the wet level (dB), or none
    uint32_t prevEffectIndex = kMixerNoIndex;       // the effect before it in the chain, or none
    bool bypass = false;
    std::vector<uint32_t> parameterIndices; // value index of each parameter
    DECLARE_SERIALIZE_NO_PPTR(EffectConstant)
};

struct SnapshotConstant
{
    uint32_t nameHash = 0;                   // CRC-32 of the snapshot's name
    std::vector<float> values;               // one per mixer parameter
    uint32_t defaultTransitionType = 0;      // not stored: always linear
    std::vector<uint32_t> transitionTypes;   // curve of the value at the same entry of
    std::vector<uint32_t> transitionIndices; // transitionIndices
    DECLARE_SERIALIZE_NO_PPTR(SnapshotConstant)
};

struct AudioMixerConstant
{
    std::vector<GroupConstant> groups;
    std::vector<GUID> groupGUIDs;
    std::vector<EffectConstant> effects;
    std::vector<GUID> effectGUIDs;
    uint32_t numSideChainBuffers = 0;
    std::vector<SnapshotConstant> snapshots;
    std::vector<GUID> snapshotGUIDs;
    std::vector<char> groupNameBuffer;
    std::vector<char> snapshotNameBuffer;
    std::vector<char> pluginEffectNameBuffer;
    std::vector<uint32_t> exposedParameterNames;   // CRC-32 of each exposed name
    std::vector<uint32_t> exposedParameterIndices; // the value index each controls
    DECLARE_SERIALIZE_NO_PPTR(AudioMixerConstant)

    // The first snapshot whose name hash is the CRC-32 of `name`; -1 when none.
    int FindSnapshotIndex(const char* name) const;
    // The first exposed parameter named `name`; -1 when none.
    int FindExposedParameterIndex(const char* name) const;
    // The first group with the GUID; -1 when none.
    int FindGroupIndex(const GUID& guid) const;
    // Group i's name; "" past the buffer.
    std::string GetGroupName(size_t group) const;
    // The name of plug-in effect `type` (1000 and above); "" when the buffer holds no such name.
    std::string GetPluginEffectName(int32_t type) const;
    // Parameter values each snapshot holds (the first snapshot's count).
    uint32_t GetValueCount() const { return snapshots.empty() ? 0 : uint32_t(snapshots[0].values.size()); }
};

// Whether a loaded constant can drive a runtime: equal shared counts, one root (group 0), a
// parent tree without cycles, every value, group, effect and name index in range, transition
// lists of equal length and side-chain buffers for every receiving built-in effect. The reason
// when it cannot ("" when it can).
std::string CheckAudioMixerConstant(const AudioMixerConstant& constant);

// The i-th zero-terminated name of a packed name buffer; "" past its end.
std::string PackedName(const std::vector<char>& buffer, size_t index);
