#pragma once
// Helpers shared by the transfer tests: capturing logged messages, round trips through the
// streamed kinds over an in-memory array, and reading an older stored layout into an object.
#include <cstring>
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Tests/Support/LogCapture.h"

namespace TransferTest
{
using KavriTestSupport::LogCapture;

// Writes a value as a field with StreamedBinaryWrite<kSwap>.
template<bool kSwap, class T>
dynamic_array<uint8_t> WriteValue(T& value, TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(flags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.Transfer(value, "value");
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Reads a value as a field with StreamedBinaryRead<kSwap>; returns the end position.
template<bool kSwap, class T>
size_t ReadValue(const dynamic_array<uint8_t>& bytes, T& value,
                 TransferInstructionFlags flags = kNoTransferInstructionFlags)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(flags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    transfer.Transfer(value, "value");
    return reader.EndReading();
}

// Writes `stored` (a record laid out as an older version stored an object) with its type tree,
// and reads the bytes into `target` with the tolerant reader, as a file of that version loads.
template<class Stored, class Target> void ReadStoredThroughTypeTree(Stored& stored, Target& target)
{
    TypeTree tree;
    ProxyTransfer describe(tree, kNoTransferInstructionFlags, &stored, sizeof(stored));
    describe.Transfer(stored, "Base");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter writer(bytes);
    StreamedBinaryWrite<false> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&writer);
    write.Transfer(stored, "Base");
    write.GetCachedWriter().FinishWriting();
    ArrayCacheReader reader(bytes);
    SafeBinaryRead read;
    read.Init(tree.Root(), 0, bytes.size(), kNoTransferInstructionFlags, kMemTempAlloc)
        .BeginReading(&reader, 0, bytes.size());
    target.VirtualRedirectTransfer(read);
    read.GetCachedReader().EndReading();
}

// Replaces the one stored float equal to `marker` (a value the test gave the field) with
// `value`, as damaged or hand-edited data would hold it; false unless the marker occurs once.
inline bool ReplaceStoredFloat(dynamic_array<uint8_t>& bytes, float marker, float value)
{
    size_t found = bytes.size();
    for (size_t at = 0; at + sizeof(float) <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, &marker, sizeof(float)) == 0)
        {
            if (found != bytes.size())
                return false;
            found = at;
        }
    if (found == bytes.size())
        return false;
    std::memcpy(bytes.data() + found, &value, sizeof(float));
    return true;
}

inline dynamic_array<uint8_t> BytesOf(std::initializer_list<uint8_t> values)
{
    return dynamic_array<uint8_t>(values, kMemTempAlloc);
}

} // namespace TransferTest
