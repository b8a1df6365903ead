#pragma once
// Helpers shared by the transfer tests: capturing logged messages, and round trips through the
// streamed kinds over an in-memory array.
#include <string>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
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

inline dynamic_array<uint8_t> BytesOf(std::initializer_list<uint8_t> values)
{
    return dynamic_array<uint8_t>(values, kMemTempAlloc);
}

} // namespace TransferTest
