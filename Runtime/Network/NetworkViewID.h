#pragma once
// NetworkViewID: the ID every peer agrees on for one network view. Scene IDs (type 1) belong to
// views stored in a scene, stamped with the level prefix of the load; allocated IDs (type 0)
// come from the server's batches. All zeros is the unassigned ID.
//
// Packed on the wire in the smallest of four forms (bits in stream order):
//   scene, number < 1024, prefix <= 15:        0 0 prefix(4) number(10)        16 bits
//   scene, number <= 16383, prefix <= 32767:   1 0 0 prefix(15) number(14)     32 bits
//   allocated, number <= 16383:                0 1 number(14)                  16 bits
//   allocated, number <= 536870911:            1 0 1 number(29)                32 bits
// An ID outside every form cannot be sent: Pack refuses it and writes nothing.
#include <cstdint>
#include <string>

namespace NetKit
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = 0; // 1 scene, 0 allocated

    enum
    {
        kAllocated = 0,
        kScene = 1
    };

    static NetworkViewID Unassigned() { return NetworkViewID(); }
    static NetworkViewID Scene(uint32_t number, uint32_t levelPrefix) { return {levelPrefix, number, kScene}; }
    static NetworkViewID Allocated(uint32_t number) { return {0, number, kAllocated}; }

    bool IsUnassigned() const { return m_LevelPrefix == 0 && m_ID == 0 && m_Type == 0; }
    bool IsSceneID() const { return m_Type == kScene; }
    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;
    // False, writing nothing, for an ID no packed form holds.
    bool Pack(NetKit::BitStream& stream) const;
    // Clears the ID first; false when the stream holds no whole packed ID.
    bool Unpack(NetKit::BitStream& stream);

    // Stored as "m_ID" then "m_Type"; the level prefix is not stored.
    static const char* GetTypeString() { return "NetworkViewID"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};
static_assert(sizeof(NetworkViewID) == 12, "scripts see a view ID as 12 bytes");
