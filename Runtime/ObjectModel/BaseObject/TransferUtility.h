#pragma once
// An object's serialized state as bytes in memory, and copying that state between objects.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

class Object;

// Replaces the array's contents with the object's fields written by StreamedBinaryWrite<0>
// (target: none). Logs "Error while writing serialized data." when the writer fails or the
// array does not end up exactly as long as what was written.
void WriteObjectToArray(Object* object, dynamic_array<uint8_t>& data,
                        TransferInstructionFlags flags = kNoTransferInstructionFlags);

// Reads the object's fields from the array with StreamedBinaryRead<0> (what reading creates
// takes the object's own label). Logs "Error while reading serialized data." when the read runs
// past the array.
void ReadObjectFromArray(Object* object, const dynamic_array<uint8_t>& data,
                         TransferInstructionFlags flags = kNoTransferInstructionFlags);

// Copies the serialized values of source into destination with kCopyValuesOnly (so owner and
// hierarchy links stay as they are) and awakes the destination (mode 4). Objects of different
// classes, or script components whose layouts differ, are refused with "Source and Destination
// Types do not match".
void CopySerializedState(Object* source, Object* destination);
