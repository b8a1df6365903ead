/*
 * Describes, field by field, how a mixer constant is read or written, with one template per record
 * that serves both directions. The constant's Transfer hands over its arrays, and the element
 * types supply their own Transfer or traits. Field names and their order make up the stored
 * layout, so renaming, reordering or adding one changes what existing data must look like. Nothing
 * is validated here: a read constant still has to pass CheckAudioMixerConstant.
 */
#pragma once
// The stored form of AudioMixerConstant for every transfer kind: included by the sources that
// transfer a mixer (the asset, and readers of untrusted mixer data).
#include "Runtime/Audio/mixer/AudioMixerConstant.h"

// GUIDs of the constant are stored as four "unsigned int" words.
template<> struct SerializeTraits<GUID>
{
    typedef GUID value_type;
    static const char* GetTypeString(const void* = nullptr) { return "GUID"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    // A GUID has no variable part, so its smallest stored size is its full size.
    static constexpr size_t MinimumStoredSize() { return sizeof(GUID); }
    template<class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

template<class TransferFunction> void GroupConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(parentConstantIndex, "parentConstantIndex");
    transfer.Transfer(volumeIndex, "volumeIndex");
    transfer.Transfer(pitchIndex, "pitchIndex");
    transfer.Transfer(mute, "mute");
    transfer.Transfer(solo, "solo");
    transfer.Transfer(bypassEffects, "bypassEffects");
    // The three flags do not fill a whole word, so the record is aligned before whatever follows
    // it.
    transfer.Align();
}

template<class TransferFunction> void EffectConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(type, "type");
    transfer.Transfer(groupConstantIndex, "groupConstantIndex");
    transfer.Transfer(sendTargetEffectIndex, "sendTargetEffectIndex");
    transfer.Transfer(wetMixLevelIndex, "wetMixLevelIndex");
    transfer.Transfer(prevEffectIndex, "prevEffectIndex");
    transfer.Transfer(bypass, "bypass");
    // Aligns after the single flag, so that the array after it starts on a boundary.
    transfer.Align();
    transfer.Transfer(parameterIndices, "parameterIndices");
}

template<class TransferFunction> void SnapshotConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(values, "values");
    transfer.Transfer(transitionTypes, "transitionTypes");
    transfer.Transfer(transitionIndices, "transitionIndices");
    // Runs in whichever direction the transfer goes, so a value set by hand does not survive a
    // save either.
    defaultTransitionType = 0;
}

template<class TransferFunction> void AudioMixerConstant::Transfer(TransferFunction& transfer)
{
    // Each array brings its own length, so groups and groupGUIDs can come back with different
    // counts; the check compares them afterwards.
    transfer.Transfer(groups, "groups");
    transfer.Transfer(groupGUIDs, "groupGUIDs");
    transfer.Transfer(effects, "effects");
    transfer.Transfer(effectGUIDs, "effectGUIDs");
    transfer.Transfer(numSideChainBuffers, "numSideChainBuffers");
    transfer.Transfer(snapshots, "snapshots");
    transfer.Transfer(snapshotGUIDs, "snapshotGUIDs");
    transfer.Transfer(groupNameBuffer, "groupNameBuffer");
    // A name buffer can have any number of characters, so each of the three is followed by an
    // alignment.
    transfer.Align();
    transfer.Transfer(snapshotNameBuffer, "snapshotNameBuffer");
    transfer.Align();
    transfer.Transfer(pluginEffectNameBuffer, "pluginEffectNameBuffer");
    transfer.Align();
    transfer.Transfer(exposedParameterNames, "exposedParameterNames");
    transfer.Transfer(exposedParameterIndices, "exposedParameterIndices");
}
