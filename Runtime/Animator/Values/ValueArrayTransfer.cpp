// The stored form of ValueArray, for every transfer kind.
#include "Runtime/SerializationTransfer/Blob/BlobTransfer.h"
#include "Runtime/Animator/Values/ValueArray.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"

// The order of these calls is the stored layout for the streamed kinds, so moving, adding or
// dropping one changes how existing data is read.
template<class TransferFunction> void ValueArray::Transfer(TransferFunction& transfer)
{
    TransferBlobArray(m_BoolValues, "m_BoolValues", transfer);
    // The bool array may end at any byte. Aligning here lets the integers start on the boundary,
    // and readers and writers must both do it or everything after it shifts.
    transfer.Align();
    TransferBlobArray(m_IntValues, "m_IntValues", transfer);
    TransferBlobArray(m_FloatValues, "m_FloatValues", transfer);
    TransferBlobArray(m_PositionValues, "m_PositionValues", transfer);
    TransferBlobArray(m_QuaternionValues, "m_QuaternionValues", transfer);
    TransferBlobArray(m_ScaleValues, "m_ScaleValues", transfer);
}

// The template body is visible only in this source file, so a transfer kind needs its own line
// here or its callers fail to link.
template void ValueArray::Transfer(SafeBinaryRead&);
template void ValueArray::Transfer(StreamedBinaryRead<false>&);
template void ValueArray::Transfer(StreamedBinaryRead<true>&);
template void ValueArray::Transfer(StreamedBinaryWrite<false>&);
template void ValueArray::Transfer(StreamedBinaryWrite<true>&);
template void ValueArray::Transfer(ProxyTransfer&);
template void ValueArray::Transfer(RemapPPtrTransfer&);
template void ValueArray::Transfer(BlobWrite&);
