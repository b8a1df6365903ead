#pragma once
// Round trips of compiled animation data through the transfer kinds, with the memory list that
// readers allocate from set as the transfer's user data.
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"

namespace BlobTransferTest
{
// Writes value as the root "Base" with StreamedBinaryWrite<kSwap>.
template<bool kSwap, class T> dynamic_array<uint8_t> Write(T& value)
{
    AnimationMemoryList unused;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.SetUserData(static_cast<BlobAllocator*>(&unused));
    transfer.Transfer(value, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

template<bool kSwap, class T> void Read(const dynamic_array<uint8_t>& bytes, T& value, AnimationMemoryList& memory)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.SetUserData(static_cast<BlobAllocator*>(&memory));
    transfer.Transfer(value, "Base");
    reader.EndReading();
}

// Writes stored with its type tree and reads it into target through the tree.
template<class Stored, class Target>
void ReadThroughTypeTree(Stored& stored, Target& target, AnimationMemoryList& memory)
{
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &stored, sizeof(stored));
    describe.SetUserData(static_cast<BlobAllocator*>(&memory));
    describe.Transfer(stored, "Base");
    const dynamic_array<uint8_t> bytes = Write<false>(stored);
    ArrayCacheReader reader(bytes);
    SafeBinaryRead read;
    read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    read.SetUserData(static_cast<BlobAllocator*>(&memory));
    read.Transfer(target, "Base");
    read.GetCachedReader().EndReading();
}

// Points array at a copy of values in memory (null when empty).
template<class T> void Fill(BlobArray<T>& array, const std::vector<T>& values, AnimationMemoryList& memory)
{
    FillBlobArray(array, values, memory);
}

// Points an array of offset pointers at the targets.
template<class T>
void Point(BlobArray<OffsetPtr<T>>& array, const std::vector<T*>& targets, AnimationMemoryList& memory)
{
    PointBlobArray(array, targets, memory);
}
} // namespace BlobTransferTest
