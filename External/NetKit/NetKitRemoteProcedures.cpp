// Remote procedure calls by name. On the wire: the ID, a byte with the name's length, the name,
// a byte telling whether a time follows, the 8-byte time when it does, a 32-bit count of
// parameter bits, and the parameter bytes.
#include "NetKitPeerState.h"

#include <cstring>

namespace NetKit
{
// Registering a name again replaces its earlier handler. A null name, or one longer than
// kMaxRPCNameLength, is dropped without any sign to the caller.
void Peer::RegisterRPC(const char* name, RPCHandler handler)
{
    if (name != nullptr && std::strlen(name) <= kMaxRPCNameLength)
        m_State->rpcs[name] = std::move(handler);
}

void Peer::UnregisterRPC(const char* name) { m_State->rpcs.erase(name); }

void Peer::SetUnknownRPCHandler(RPCHandler handler) { m_State->unknownRPC = std::move(handler); }

bool Peer::IsRPCRegistered(const char* name) const { return m_State->rpcs.count(name) != 0; }

// Returns false without sending when the name can't be put on the wire; otherwise the result is
// whatever SendRaw reports. HandleRPCPacket on the receiving peer takes apart the same layout, so
// the two must change together.
bool Peer::RPC(const char* name, const BitStream& parameters, PacketPriority, PacketReliability reliability,
               int orderingChannel, const SystemAddress& target, bool broadcast, const int64_t* timestamp)
{
    size_t nameLength = name == nullptr ? 0 : std::strlen(name);
    // The length goes out as a single byte and the receiver refuses a zero length, so both ends of
    // the range are stopped before anything is built.
    if (nameLength == 0 || nameLength > kMaxRPCNameLength)
        return false;
    BitStream call;
    call.WriteUInt8(kIdRemoteProcedureCall);
    call.WriteUInt8(static_cast<uint8_t>(nameLength));
    call.WriteBytes(name, nameLength);
    call.WriteUInt8(timestamp != nullptr ? 1 : 0);
    if (timestamp != nullptr)
        call.WriteInt64(*timestamp);
    // The count is in bits, so the receiver learns the exact size: 33 bits travel as 5 bytes and
    // still read as 33.
    call.WriteUInt32(parameters.GetNumberOfBitsUsed());
    call.WriteBytes(parameters.GetData(), parameters.GetNumberOfBytesUsed());
    // The packet is built before the lock is taken, so the mutex is held just for the send.
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->SendRaw(call.GetData(), call.GetNumberOfBytesUsed(), reliability, orderingChannel, target,
                            broadcast);
}

// Returns nullptr once a handler has run. On failure it returns text owned by
// m_State->lastRPCError, which stays valid until a later failure overwrites it.
const char* Peer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender)
{
    std::string& error = m_State->lastRPCError;
    if (data == nullptr || length < 2 || data[0] != kIdRemoteProcedureCall)
        return (error = "Malformed remote procedure call", error.c_str());
    size_t nameLength = data[1];
    size_t at = 2 + nameLength;
    // The shortest rest is the time flag and the 32-bit count. For a 5-letter name `at` is 7, so
    // at least 12 bytes are needed; this is tested before data[at] is read.
    if (nameLength == 0 || length < at + 1 + 4 || (data[at] != 0 && data[at] != 1))
        return (error = "Malformed remote procedure call", error.c_str());
    std::string name(reinterpret_cast<const char*>(data + 2), nameLength);
    RPCParameters parameters;
    bool timed = data[at++] == 1;
    if (timed)
    {
        // The first length check didn't allow for a time, so a timed call must prove room for its
        // 8 bytes and the count after them.
        if (length < at + 8 + 4)
            return (error = "Malformed remote procedure call", error.c_str());
        parameters.remoteTimestamp = static_cast<int64_t>(ReadBigEndian64(data + at));
        at += 8;
    }
    uint32_t bits =
        (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
    at += 4;
    // The sum is widened to 64 bits because a count of 0xFFFFFFFF plus 7 would wrap to 6 in 32
    // bits and pass as 0 bytes. The earlier checks keep `at` within `length`, so the subtraction
    // can't go below zero.
    if ((static_cast<uint64_t>(bits) + 7) / 8 > length - at)
        return (error = "Remote procedure call '" + name + "' is shorter than its parameters", error.c_str());
    auto handler = m_State->rpcs.find(name);
    if (handler == m_State->rpcs.end() && !m_State->unknownRPC)
        return (error = "Unknown remote procedure '" + name + "'", error.c_str());
    // `input` points into the caller's packet and functionName into the local `name`, so a handler
    // that needs either after it returns must copy it.
    parameters.input = data + at;
    parameters.numberOfBitsOfData = bits;
    parameters.sender = sender;
    parameters.functionName = name.c_str();
    // A handler may register or unregister names: run a copy.
    RPCHandler call = handler != m_State->rpcs.end() ? handler->second : m_State->unknownRPC;
    call(parameters);
    return nullptr;
}
} // namespace NetKit
