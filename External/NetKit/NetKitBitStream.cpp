/*
 * Implements a bit queue over a byte vector: writes append at m_BitsUsed, reads advance
 * m_ReadOffset, and the two positions move independently. The typed writes turn numbers into
 * bytes, most significant first, and go through WriteBytes, which copies whole bytes when the
 * position is byte-aligned and otherwise falls back to single bits. The typed reads mirror this
 * through ReadBytes. The vector may be longer than the bits in use, so the length of the content
 * is m_BitsUsed and not the vector's size.
 */
#include "NetKitBitStream.h"

#include "NetKitAddress.h"

#include <cstring>

namespace NetKit
{
BitStream::BitStream(const uint8_t* data, size_t byteCount) : m_Data(data, data + byteCount)
{
    m_BitsUsed = static_cast<uint32_t>(byteCount * 8);
}

void BitStream::Reset()
{
    // Dropping the bytes as well as the counters means later growth starts from zeroed bytes
    // again.
    m_Data.clear();
    m_BitsUsed = 0;
    m_ReadOffset = 0;
}

// Grows the vector to hold moreBits more, without moving m_BitsUsed. The size at least doubles
// when it grows, so single-bit appends stay cheap: with 2 full bytes, one more bit needs 3 bytes
// and gets 4.
void BitStream::Reserve(uint32_t moreBits)
{
    size_t bytes = (static_cast<size_t>(m_BitsUsed) + moreBits + 7) / 8;
    if (bytes > m_Data.size())
        m_Data.resize(bytes < 2 * m_Data.size() ? 2 * m_Data.size() : bytes, 0);
}

void BitStream::WriteBit(bool value)
{
    Reserve(1);
    uint8_t& byte = m_Data[m_BitsUsed >> 3];
    // Bit 10, for example, is in byte 1 under mask 0x20.
    uint8_t mask = static_cast<uint8_t>(0x80u >> (m_BitsUsed & 7));
    byte = static_cast<uint8_t>(value ? (byte | mask) : (byte & ~mask));
    ++m_BitsUsed;
}

void BitStream::WriteBits(const uint8_t* source, uint32_t bitCount, bool rightAligned)
{
    Reserve(bitCount);
    uint32_t whole = bitCount / 8, rest = bitCount % 8;
    for (uint32_t i = 0; i < whole; ++i)
        for (int b = 7; b >= 0; --b)
            WriteBit((source[i] >> b) & 1);
    // Returning here also keeps source[whole] from being read past the end of a source of exactly
    // whole bytes.
    if (rest == 0)
        return;
    uint8_t last = source[whole];
    // For 3 bits, a right-aligned source gives bits 2 to 0 of its last byte, a left-aligned one
    // bits 7 to 5.
    for (int b = static_cast<int>(rest) - 1; b >= 0; --b)
        WriteBit(rightAligned ? ((last >> b) & 1) : ((last >> (b + 8 - rest)) & 1));
}

void BitStream::WriteBytes(const void* source, size_t byteCount)
{
    // An empty run may come with a null source, and on an empty stream there is no byte to take
    // the address of below.
    if (byteCount == 0)
        return;
    if ((m_BitsUsed & 7) == 0)
    {
        Reserve(static_cast<uint32_t>(byteCount * 8));
        std::memcpy(&m_Data[m_BitsUsed >> 3], source, byteCount);
        m_BitsUsed += static_cast<uint32_t>(byteCount * 8);
        return;
    }
    WriteBits(static_cast<const uint8_t*>(source), static_cast<uint32_t>(byteCount * 8));
}

void BitStream::WriteUInt16(uint16_t value)
{
    uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    WriteBytes(bytes, 2);
}

void BitStream::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    WriteBytes(bytes, 4);
}

void BitStream::WriteUInt64(uint64_t value)
{
    WriteUInt32(static_cast<uint32_t>(value >> 32));
    WriteUInt32(static_cast<uint32_t>(value));
}

void BitStream::WriteFloat(float value)
{
    uint32_t bits;
    // Copying the pattern, not converting the value, brings back the same float, NaNs and negative
    // zero included.
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

void BitStream::WriteAddress(const SystemAddress& address)
{
    WriteUInt32(~address.address);
    WriteUInt16(address.port);
}

void BitStream::WriteFromStream(BitStream& source, uint32_t bitCount)
{
    uint32_t available = source.GetNumberOfUnreadBits();
    if (bitCount > available)
        bitCount = available;
    Reserve(bitCount);
    // The two streams may stand at different bit positions within a byte, so the copy goes bit by
    // bit.
    for (uint32_t i = 0; i < bitCount; ++i)
        WriteBit(source.ReadBitAt(source.m_ReadOffset + i));
    source.m_ReadOffset += bitCount;
}

bool BitStream::ReadBit(bool& value)
{
    if (m_ReadOffset >= m_BitsUsed)
        return false;
    value = ReadBitAt(m_ReadOffset++);
    return true;
}

bool BitStream::ReadBits(uint8_t* destination, uint32_t bitCount, bool rightAligned)
{
    // Checking the whole length first lets the loops below use the unchecked ReadBitAt, and keeps
    // a short stream from being partly consumed.
    if (bitCount > GetNumberOfUnreadBits())
        return false;
    uint32_t whole = bitCount / 8, rest = bitCount % 8;
    for (uint32_t i = 0; i < whole; ++i)
    {
        uint8_t byte = 0;
        for (int b = 0; b < 8; ++b)
            byte = static_cast<uint8_t>((byte << 1) | (ReadBitAt(m_ReadOffset++) ? 1 : 0));
        destination[i] = byte;
    }
    if (rest != 0)
    {
        uint8_t byte = 0;
        for (uint32_t b = 0; b < rest; ++b)
            byte = static_cast<uint8_t>((byte << 1) | (ReadBitAt(m_ReadOffset++) ? 1 : 0));
        // Three last bits 101 give 0x05 right-aligned and 0xA0 left-aligned; the unused bits are
        // zero.
        destination[whole] = rightAligned ? byte : static_cast<uint8_t>(byte << (8 - rest));
    }
    return true;
}

bool BitStream::ReadBytes(void* destination, size_t byteCount)
{
    if (byteCount * 8 > GetNumberOfUnreadBits())
        return false;
    if ((m_ReadOffset & 7) == 0)
    {
        if (byteCount != 0)
            std::memcpy(destination, &m_Data[m_ReadOffset >> 3], byteCount);
        m_ReadOffset += static_cast<uint32_t>(byteCount * 8);
        return true;
    }
    return ReadBits(static_cast<uint8_t*>(destination), static_cast<uint32_t>(byteCount * 8));
}

bool BitStream::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, 2))
        return false;
    value = static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, 4))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool BitStream::ReadUInt64(uint64_t& value)
{
    // Tested for both halves at once: otherwise a stream with 32 to 63 bits left would lose its
    // high half before failing. It is also why the two results below can be ignored.
    if (GetNumberOfUnreadBits() < 64)
        return false;
    uint32_t high = 0, low = 0;
    ReadUInt32(high);
    ReadUInt32(low);
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool BitStream::ReadInt32(int32_t& value)
{
    uint32_t bits;
    if (!ReadUInt32(bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

bool BitStream::ReadInt64(int64_t& value)
{
    uint64_t bits;
    if (!ReadUInt64(bits))
        return false;
    value = static_cast<int64_t>(bits);
    return true;
}

bool BitStream::ReadFloat(float& value)
{
    uint32_t bits;
    if (!ReadUInt32(bits))
        return false;
    std::memcpy(&value, &bits, 4);
    return true;
}

bool BitStream::ReadAddress(SystemAddress& address)
{
    // 32 address bits and 16 port bits, checked together so that the two reads below cannot fail.
    if (GetNumberOfUnreadBits() < 48)
        return false;
    uint32_t inverted = 0;
    uint16_t port = 0;
    ReadUInt32(inverted);
    ReadUInt16(port);
    address.address = ~inverted;
    address.port = port;
    return true;
}
} // namespace NetKit
