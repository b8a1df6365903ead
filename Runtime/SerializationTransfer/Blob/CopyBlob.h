#pragma once
// CopyBlob: packs a constant and everything its offset pointers reach into one new block from a
// blob allocator, laid out as the running player keeps it in memory (BlobWrite for the running
// player, no de-duplication), so the copy is usable in place and every pointer in it resolves
// inside it. The copy stays valid when its bytes are moved to another 16-byte-aligned address.
//
// The constant's record types need their Transfer body instantiated for BlobWrite.
#include <cstddef>
#include <cstring>
#include "Runtime/SerializationTransfer/Blob/BlobAllocator.h"
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"

// Writes constant's blob into blob (appended; the first record starts at offset 0 of an empty
// array).
template<class T> void WriteConstantBlob(T& constant, BlobWrite::container_type& blob)
{
    BlobWrite writer(blob, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
    writer.SetReduceCopy(false);
    writer.Transfer(constant, "Base");
}

// The copy, its size in bytes in size; null (size 0) when the allocator has no room.
template<class T> T* CopyBlob(T& constant, BlobAllocator& allocator, size_t& size)
{
    BlobWrite::container_type blob(kMemDynamicArray);
    WriteConstantBlob(constant, blob);
    size = 0;
    void* copy = allocator.Allocate(blob.size(), 16);
    if (copy == nullptr)
        return nullptr;
    memcpy(copy, blob.data(), blob.size());
    size = blob.size();
    return static_cast<T*>(copy);
}
