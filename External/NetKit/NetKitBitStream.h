#pragma once
// The kit's bit stream: a growable run of bits written and read front to back.
//
// Wire conventions (everything above the kit relies on them):
// - bits fill each byte from its most significant bit down;
// - the typed 16-, 32- and 64-bit writes put numbers in network byte order (most significant
//   byte first); a float goes as the 32-bit pattern of its bits;
// - a right-aligned write of n bits from a little-endian integer writes each whole byte in turn,
//   most significant bit first, then the low n mod 8 bits of the next byte;
// - a byte run of n bytes is n * 8 bits, whatever the bit position.
// Every read reports whether the stream held enough unread bits; a failed read leaves its
// destination and the read position unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace NetKit
{
struct SystemAddress;

class BitStream
{
public:
    BitStream() = default;
    // A stream holding a copy of `byteCount` bytes, read from the start.
    BitStream(const uint8_t* data, size_t byteCount);

    // Empties the stream and rewinds reading.
    void Reset();
    void ResetReadPointer() { m_ReadOffset = 0; }
    void SetReadOffset(uint32_t bit) { m_ReadOffset = bit > m_BitsUsed ? m_BitsUsed : bit; }
    // Skips up to `bits` unread bits.
    void IgnoreBits(uint32_t bits) { SetReadOffset(m_ReadOffset + bits); }
    void IgnoreBytes(uint32_t bytes) { IgnoreBits(bytes * 8); }

    void WriteBit(bool value);
    void WriteBits(const uint8_t* source, uint32_t bitCount, bool rightAligned = true);
    void WriteBytes(const void* source, size_t byteCount);
    void WriteUInt8(uint8_t value) { WriteBytes(&value, 1); }
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteUInt64(uint64_t value);
    void WriteInt32(int32_t value) { WriteUInt32(static_cast<uint32_t>(value)); }
    void WriteInt64(int64_t value) { WriteUInt64(static_cast<uint64_t>(value)); }
    void WriteFloat(float value);
    void WriteAddress(const SystemAddress& address);
    // Appends the unread bits of `source` (up to `bitCount`), advancing its read position.
    void WriteFromStream(BitStream& source, uint32_t bitCount);

    bool ReadBit(bool& value);
    bool ReadBits(uint8_t* destination, uint32_t bitCount, bool rightAligned = true);
    bool ReadBytes(void* destination, size_t byteCount);
    bool ReadUInt8(uint8_t& value) { return ReadBytes(&value, 1); }
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadFloat(float& value);
    bool ReadAddress(SystemAddress& address);

    const uint8_t* GetData() const { return m_Data.data(); }
    uint32_t GetNumberOfBitsUsed() const { return m_BitsUsed; }
    uint32_t GetNumberOfBytesUsed() const { return (m_BitsUsed + 7) / 8; }
    uint32_t GetReadOffset() const { return m_ReadOffset; }
    uint32_t GetNumberOfUnreadBits() const { return m_BitsUsed - m_ReadOffset; }

private:
    bool ReadBitAt(uint32_t bit) const { return (m_Data[bit >> 3] & (0x80u >> (bit & 7))) != 0; }
    void Reserve(uint32_t moreBits);

    std::vector<uint8_t> m_Data;
    uint32_t m_BitsUsed = 0;
    uint32_t m_ReadOffset = 0;
};
} // namespace NetKit
