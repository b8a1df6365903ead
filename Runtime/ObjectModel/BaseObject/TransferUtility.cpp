/*
 * Moves an object's serialized fields through a byte array in memory. Writing and reading both run
 * the object's own virtual transfer, so the bytes fit only an object with the same layout, read
 * with the same flags. Copying chains the two through a temporary array once the layouts are known
 * to agree, then awakes the destination.
 */
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

void WriteObjectToArray(Object* object, dynamic_array<uint8_t>& data, TransferInstructionFlags flags)
{
    data.clear();
    StreamedBinaryWrite<false> transfer;
    CachedWriter& writer = transfer.Init(flags, BuildTargetSelection::NoTarget());
    ArrayCacheWriter cacher(data);
    writer.BeginWriting(&cacher);
    object->VirtualRedirectTransfer(transfer);
    const size_t written = writer.GetPosition();
    // The position was taken before finishing, so comparing it with the final array length also
    // catches bytes that never reached the array.
    if (!writer.FinishWriting() || data.size() != written)
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromArray(Object* object, const dynamic_array<uint8_t>& data, TransferInstructionFlags flags)
{
    StreamedBinaryRead<false> transfer;
    CachedReader& reader = transfer.Init(flags, object->GetMemoryLabel());
    ArrayCacheReader cacher(data);
    reader.BeginReading(&cacher, 0, data.size());
    object->VirtualRedirectTransfer(transfer);
    const size_t end = reader.EndReading();
    // Only overrunning is reported: with 8 bytes, an end of 6 or 8 passes and 9 logs the error.
    if (end > data.size())
        ErrorString("Error while reading serialized data.");
}

void CopySerializedState(Object* source, Object* destination)
{
    // Both layout checks come before the read, so a refused copy leaves the destination's values
    // alone.
    if (source->GetClassID() != destination->GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // Script components carry a layout per object: both layouts must agree.
    if (source->GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        BuildTypeTree(*source, sourceTree, kCopyValuesOnly);
        BuildTypeTree(*destination, destinationTree, kCopyValuesOnly);
        if (!IsTypeTreeEqual(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }

    dynamic_array<uint8_t> state(kMemTempAlloc);
    WriteObjectToArray(source, state, kCopyValuesOnly);
    ReadObjectFromArray(destination, state, kCopyValuesOnly);
    // Reading only sets fields; a Behaviour, for example, joins or leaves its managers for the
    // copied enabled flag here.
    destination->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
}
