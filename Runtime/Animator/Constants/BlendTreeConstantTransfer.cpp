// The stored forms of the blend-tree records, for every transfer kind.
#include <vector>
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/Animator/Constants/BlendTreeConstant.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

template<class TransferFunction> void Blend1dDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_ChildThresholdArray, "m_ChildThresholdArray", transfer);
}

template<class TransferFunction> void MotionNeighborList::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_NeighborArray, "m_NeighborArray", transfer);
}

template<class TransferFunction> void Blend2dDataConstant::Transfer(TransferFunction& transfer)
{
    // These calls fix the stored order of the arrays; swapping two would make a sequential reader
    // take one array's elements for another's.
    TransferBlobArray(m_ChildPositionArray, "m_ChildPositionArray", transfer);
    TransferBlobArray(m_ChildMagnitudeArray, "m_ChildMagnitudeArray", transfer);
    TransferBlobArray(m_ChildPairVectorArray, "m_ChildPairVectorArray", transfer);
    TransferBlobArray(m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray", transfer);
    TransferBlobArray(m_ChildNeighborListArray, "m_ChildNeighborListArray", transfer);
}

template<class TransferFunction> void BlendDirectDataConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray", transfer);
    transfer.Transfer(m_NormalizedBlendValues, "m_NormalizedBlendValues");
    // Pads after the boolean so that whatever follows this record starts on an aligned offset.
    // Reading and writing must both do it or they lose step.
    transfer.Align();
}

template<class TransferFunction> void BlendTreeNodeConstant::Transfer(TransferFunction& transfer)
{
    // States the layout written now; the IsOldVersion test at the end of this method catches nodes
    // stored with the earlier one.
    transfer.SetVersion(2);
    transfer.Transfer(m_BlendType, "m_BlendType");
    transfer.Transfer(m_BlendEventID, "m_BlendEventID");
    transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
    TransferBlobArray(m_ChildIndices, "m_ChildIndices", transfer);
    TransferOffsetPtr(m_Blend1dData, "m_Blend1dData", transfer);
    TransferOffsetPtr(m_Blend2dData, "m_Blend2dData", transfer);
    TransferOffsetPtr(m_BlendDirectData, "m_BlendDirectData", transfer);
    transfer.Transfer(m_ClipID, "m_ClipID");
    transfer.Transfer(m_Duration, "m_Duration");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Align();
    // Version-1 nodes kept a 1D node's thresholds in the node itself.
    if (transfer.IsOldVersion(1))
    {
        // The old thresholds need a Blend1dDataConstant to live in. If the pointer came through
        // null, a record is made from the transfer's allocator; with no allocator it stays null
        // and the thresholds are skipped. The blend type is not tested, so a version-1 node of
        // another type can get a record too, which BlendTreeConstantIsValid ignores.
        BlobAllocator* allocator = BlobAllocatorOf(transfer);
        if (m_Blend1dData.IsNull() && allocator != nullptr)
            m_Blend1dData.Set(BlobNew<Blend1dDataConstant>(*allocator));
        // For a 1D node with 3 children, 3 thresholds should arrive here, since IsValidInnerNode
        // later demands exactly one per child.
        if (!m_Blend1dData.IsNull())
            TransferBlobArray(m_Blend1dData->m_ChildThresholdArray, "m_ChildThresholdArray", transfer);
    }
}

template<class TransferFunction> void BlendTreeConstant::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_NodeArray, "m_NodeArray", transfer);
}

// The Transfer bodies are defined in this source file, so other files can link only to the
// instantiations listed here. A record added above needs its own line.
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(BlendTreeConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(BlendTreeNodeConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Blend1dDataConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(MotionNeighborList)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(Blend2dDataConstant)
INSTANTIATE_TEMPLATE_TRANSFER_AND_BLOB(BlendDirectDataConstant)
