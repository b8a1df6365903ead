// The stored forms of the controller records, for every transfer kind.
#include <algorithm>
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/Animator/Constants/ControllerConstant.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

template<class TransferFunction> void HumanPoseMask::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(word0, "word0");
    transfer.Transfer(word1, "word1");
}

template<class TransferFunction> void SkeletonMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_PathHash, "m_PathHash");
    transfer.Transfer(m_Weight, "m_Weight");
}

template<class TransferFunction> void SkeletonMask::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_Data, "m_Data", transfer);
}

template<class TransferFunction> void LayerConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_StateMachineIndex, "m_StateMachineIndex");
    transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex");
    transfer.Transfer(m_BodyMask, "m_BodyMask");
    TransferOffsetPtr(m_SkeletonMask, "m_SkeletonMask", transfer);
    transfer.Transfer(m_Binding, "m_Binding");
    // The cast text is part of the stored member name. Readers that match members by name look for
    // this exact string, so it must not be shortened to the plain field name.
    transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
    transfer.Transfer(m_DefaultWeight, "m_DefaultWeight");
    transfer.Transfer(m_IKPass, "m_IKPass");
    transfer.Transfer(m_SyncedLayerAffectsTiming, "m_SyncedLayerAffectsTiming");
    transfer.Align();
}

template<class TransferFunction> void ConditionConstant::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ConditionMode, "m_ConditionMode");
    transfer.Transfer(m_EventID, "m_EventID");
    transfer.Transfer(m_EventThreshold, "m_EventThreshold");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
}

template<class TransferFunction> void TransitionConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_ConditionConstantArray, "m_ConditionConstantArray", transfer);
    transfer.Transfer(m_DestinationState, "m_DestinationState");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_ID, "m_ID");
    transfer.Transfer(m_UserID, "m_UserID");
    transfer.Transfer(m_TransitionDuration, "m_TransitionDuration");
    transfer.Transfer(m_TransitionOffset, "m_TransitionOffset");
    transfer.Transfer(m_ExitTime, "m_ExitTime");
    transfer.Transfer(m_HasExitTime, "m_HasExitTime");
    // An integer follows m_HasExitTime, so padding is needed here as well as at the end of the
    // record. Leaving it out would shift m_InterruptionSource and everything after it in stored
    // data.
    transfer.Align();
    transfer.Transfer(m_InterruptionSource, "m_InterruptionSource");
    transfer.Transfer(m_OrderedInterruption, "m_OrderedInterruption");
    transfer.Transfer(m_CanTransitionToSelf, "m_CanTransitionToSelf");
    transfer.Align();
}

template<class TransferFunction> void LeafInfoConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_IDArray, "m_IDArray", transfer);
    transfer.Transfer(m_IndexOffset, "m_IndexOffset");
}

template<class TransferFunction> void StateConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferBlobArray(m_TransitionConstantArray, "m_TransitionConstantArray", transfer);
    // Has to precede the leaf infos: both branches below take their element count from this array,
    // and reading may then lower that count.
    TransferBlobArray(m_BlendTreeConstantIndexArray, "m_BlendTreeConstantIndexArray", transfer);
    // The leaf infos are stored as a vector of their own; in memory they share the index array's
    // count, which may not exceed either array's length. A blob holds only their pointer.
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        // The pointer has no length beside it, so the index array's count tells the writer how
        // many elements belong to it.
        transfer.TransferOffsetPtr(m_LeafInfoArray, m_BlendTreeConstantIndexArray.count, "m_LeafInfoArray");
    }
    else
    {
        // A temporary array header over the state's own leaf infos, so that they can pass through
        // the ordinary array transfer. Setting it up copies no elements.
        BlobArray<LeafInfoConstant> leafInfos;
        // A null pointer gives a count of 0 whatever the index array says, so the header does not
        // claim elements without storage.
        leafInfos.count = m_LeafInfoArray.IsNull() ? 0 : m_BlendTreeConstantIndexArray.count;
        leafInfos.data.Set(m_LeafInfoArray.Get());
        TransferBlobArray(leafInfos, "m_LeafInfoArray", transfer);
        if (transfer.IsReading())
        {
            // Reading leaves the elements' address in the local header, which ends with this
            // block, so it must be handed back to the state.
            m_LeafInfoArray.Set(leafInfos.data.Get());
            // With 3 indices and 2 leaf infos the count becomes 2, so the shared count cannot lead
            // past the infos; a machine with 3 motion sets then fails IsValidState. With 2 indices
            // and 3 infos it stays 2, and the last info goes unused.
            m_BlendTreeConstantIndexArray.count = std::min(m_BlendTreeConstantIndexArray.count, leafInfos.count);
        }
    }
    TransferBlobArray(m_BlendTreeConstantArray, "m_BlendTreeConstantArray", transfer);
    transfer.Transfer(m_NameID, "m_NameID");
    transfer.Transfer(m_PathID, "m_PathID");
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_TagID, "m_TagID");
    transfer.Transfer(m_Speed, "m_Speed");
    // Transferred for older states as well, which keeps the members after it in step. The reset
    // has to come afterwards: a stored 0.25 is read and then replaced by 0.
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    // States stored before the cycle offset took effect read it as 0.
    if (transfer.IsVersionSmallerOrEqual(1))
        m_CycleOffset = 0.0f;
    transfer.Transfer(m_IKOnFeet, "m_IKOnFeet");
    transfer.Transfer(m_WriteDefaultValues, "m_WriteDefaultValues");
    transfer.Transfer(m_Loop, "m_Loop");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
}

template<class TransferFunction> void SelectorTransitionConstant::Transfer(TransferFunction& transfer)
{
    // Here the destination precedes the conditions, the reverse of TransitionConstant, so the two
    // layouts are not interchangeable.
    transfer.Transfer(m_Destination, "m_Destination");
    TransferBlobArray(m_ConditionConstantArray, "m_ConditionConstantArray", transfer);
}

template<class TransferFunction> void SelectorStateConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_TransitionConstantArray, "m_TransitionConstantArray", transfer);
    transfer.Transfer(m_FullPathID, "m_FullPathID");
    transfer.Transfer(m_IsEntry, "m_IsEntry");
    transfer.Align();
}

template<class TransferFunction> void StateMachineConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_StateConstantArray, "m_StateConstantArray", transfer);
    TransferBlobArray(m_AnyStateTransitionConstantArray, "m_AnyStateTransitionConstantArray", transfer);
    TransferBlobArray(m_SelectorStateConstantArray, "m_SelectorStateConstantArray", transfer);
    transfer.Transfer(m_DefaultState, "m_DefaultState");
    // Stored on its own rather than derived from the states; IsValidState later holds each state's
    // index array against it.
    transfer.Transfer(m_MotionSetCount, "m_MotionSetCount");
}

template<class TransferFunction> void ControllerConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_LayerArray, "m_LayerArray", transfer);
    TransferBlobArray(m_StateMachineArray, "m_StateMachineArray", transfer);
    TransferOffsetPtr(m_Values, "m_Values", transfer);
    TransferOffsetPtr(m_DefaultValues, "m_DefaultValues", transfer);
}

void RegisterControllerConstantNameConversions()
{
    // Each call names the record type, the older stored name and the current one. The registration
    // has to run before older data is read through its type tree.
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterAllowNameConversion("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    // Limited to StateConstant: TransitionConstant has a current member called m_ID, which must
    // keep its name.
    RegisterAllowNameConversion("StateConstant", "m_ID", "m_PathID");
}

// Other source files link to these instantiations, because the Transfer bodies exist only here.
// Records nested inside others, such as ConditionConstant, are listed as well.
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(ControllerConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(StateConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(HumanPoseMask)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(SkeletonMaskElement)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(SkeletonMask)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(LayerConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(ConditionConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(TransitionConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(LeafInfoConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(SelectorTransitionConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(SelectorStateConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(StateMachineConstant)
