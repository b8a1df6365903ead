/*
 * Logs why a blob array stayed empty, telling a reader without an allocator from a failed request.
 */
#include "Runtime/SerializationTransfer/Blob/BlobArrayRef.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

void ReportBlobArrayAllocationFailure(size_t count, size_t elementSize, bool hasAllocator)
{
    if (!hasAllocator)
    {
        ErrorString(Format("A blob array of %zu elements was read without a blob allocator; it stays empty.", count));
        return;
    }
    // BlobArrayRef::resize also lands here without asking the allocator when the byte size would
    // exceed 32 bits.
    ErrorString(Format("The blob allocator has no room for an array of %zu elements (%zu bytes); it stays empty.",
                       count, count * elementSize));
}
