#pragma once
// What the seeds of the stored-object targets share: an object's stored data, written streamed in
// one byte order, behind the target's mode byte, and objects made for writing.
#include <cstdint>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"

template<bool kSwap> std::vector<uint8_t> StoredObjectSeed(Object& object, uint8_t mode)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    object.VirtualRedirectTransfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    std::vector<uint8_t> input(1, mode);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// An object of class T after Reset; the caller destroys it.
template<class T> T& ProducedForSeed()
{
    T& object = *static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    object.Reset();
    return object;
}
