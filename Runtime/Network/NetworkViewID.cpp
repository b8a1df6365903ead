/*
 * Turns a view ID into log text and into the packed bits that peers exchange, and back. Pack
 * checks the ranges before it writes a bit, so a refused ID leaves the stream as it was; Unpack
 * reads the leading bits to learn which form follows and how many more bits it needs. The two must
 * change together, since a reader relies on exactly the field order and widths written here.
 */
#include "Runtime/Network/NetworkViewID.h"

#include "External/NetKit/NetKitBitStream.h"

#include <cstdio>

namespace
{
// Shifts cut the value into bytes, low byte first, so the order on the wire does not depend on the
// machine. In 14 bits the number 1 goes out as 00000001, then 000000.
void WriteNumber(NetKit::BitStream& stream, uint32_t value, uint32_t bits)
{
    uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    stream.WriteBits(bytes, bits);
}

bool ReadNumber(NetKit::BitStream& stream, uint32_t& value, uint32_t bits)
{
    // Zeroed because a short field fills just some of the bytes: a 10-bit number leaves the upper
    // two at zero.
    uint8_t bytes[4] = {};
    if (!stream.ReadBits(bytes, bits))
        return false;
    value = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
    return true;
}
} // namespace

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (IsSceneID())
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", m_ID);
    return text;
}

bool NetworkViewID::Pack(NetKit::BitStream& stream) const
{
    if (IsSceneID())
    {
        if (m_ID < 1024 && m_LevelPrefix <= 15)
        {
            stream.WriteBit(false), stream.WriteBit(false);
            WriteNumber(stream, m_LevelPrefix, 4);
            WriteNumber(stream, m_ID, 10);
            return true;
        }
        // These are the largest values 14 and 15 bits hold; a bigger number would lose its high
        // bits and name another view.
        if (m_ID > 16383 || m_LevelPrefix > 32767)
            return false;
        stream.WriteBit(true), stream.WriteBit(false), stream.WriteBit(false);
        WriteNumber(stream, m_LevelPrefix, 15);
        WriteNumber(stream, m_ID, 14);
        return true;
    }
    if (m_ID <= 16383)
    {
        stream.WriteBit(false), stream.WriteBit(true);
        WriteNumber(stream, m_ID, 14);
        return true;
    }
    if (m_ID > 536870911)
        return false;
    stream.WriteBit(true), stream.WriteBit(false), stream.WriteBit(true);
    WriteNumber(stream, m_ID, 29);
    return true;
}

bool NetworkViewID::Unpack(NetKit::BitStream& stream)
{
    *this = NetworkViewID();
    // The shortest form has 16 bits, so past this check the two flag bits and the 14 bits of a
    // short form cannot run out.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool longForm = false, second = false;
    stream.ReadBit(longForm);
    stream.ReadBit(second);
    if (!longForm)
    {
        // 16 bits: the second bit is the kind.
        if (second)
        {
            m_Type = kAllocated;
            return ReadNumber(stream, m_ID, 14);
        }
        m_Type = kScene;
        return ReadNumber(stream, m_LevelPrefix, 4) && ReadNumber(stream, m_ID, 10);
    }
    if (second)
    {
        // A 64-bit form no writer produces: only its kind is read.
        bool allocated = false;
        if (!stream.ReadBit(allocated))
            return false;
        m_Type = allocated ? kAllocated : kScene;
        return true;
    }
    // Both long forms need 30 more bits: the kind, then 29 for an allocated number or 15 + 14 for
    // a scene ID.
    if (stream.GetNumberOfUnreadBits() < 30)
        return false;
    bool allocated = false;
    stream.ReadBit(allocated);
    if (allocated)
    {
        m_Type = kAllocated;
        return ReadNumber(stream, m_ID, 29);
    }
    m_Type = kScene;
    return ReadNumber(stream, m_LevelPrefix, 15) && ReadNumber(stream, m_ID, 14);
}
