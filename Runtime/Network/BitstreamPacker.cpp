/*
 * Moves values between variables and a bit stream, in the direction fixed when the packer is
 * built, so one sequence of Serialize calls serves both sender and receiver. In delta mode a field
 * is compared with the previous state, and typically a change bit goes out, followed by the value
 * only if it changed. Meanwhile the new state is built up to serve as a later baseline. Neither
 * state carries field tags, so both ends must serialize the same fields in the same order. Failed
 * stream reads clear m_NoError on most paths, and m_Written records that something worth sending
 * was written.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include "External/NetKit/NetKitBitStream.h"
#include "External/NetKit/NetKitStringCompressor.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cmath>
#include <cstring>

using NetKit::BitStream;

namespace
{
// Compares bit patterns. The unused float gives it the signature SerializeDelta expects of its
// comparison callback.
template<class T> bool Differs(const T& a, const T& b, float) { return std::memcmp(&a, &b, sizeof(T)) != 0; }

// A difference equal to maxDelta does not count as a change; it has to exceed it.
bool FloatDiffers(const float& a, const float& b, float maxDelta)
{
    return float(std::fabs(double(a) - double(b))) > maxDelta;
}

void WriteChar(BitStream& s, const char& v) { s.WriteUInt8(uint8_t(v)); }
bool ReadChar(BitStream& s, char& v)
{
    uint8_t byte;
    if (!s.ReadUInt8(byte))
        return false;
    v = char(byte);
    return true;
}
void WriteShort(BitStream& s, const short& v) { s.WriteUInt16(uint16_t(v)); }
bool ReadShort(BitStream& s, short& v)
{
    uint16_t bits;
    if (!s.ReadUInt16(bits))
        return false;
    v = short(bits);
    return true;
}
void WriteInt(BitStream& s, const int& v) { s.WriteInt32(v); }
bool ReadInt(BitStream& s, int& v) { return s.ReadInt32(v); }
void WriteFloat(BitStream& s, const float& v) { s.WriteFloat(v); }
bool ReadFloat(BitStream& s, float& v) { return s.ReadFloat(v); }
void WriteViewID(BitStream& s, const NetworkViewID& v) { v.Pack(s); }
// Unpacks into a local so that a failed read leaves the caller's ID as it was.
bool ReadViewID(BitStream& s, NetworkViewID& v)
{
    NetworkViewID read;
    if (!read.Unpack(s))
        return false;
    v = read;
    return true;
}
} // namespace

// The stream, the previous bytes and the new state vector are borrowed, not copied, so they must
// outlive the packer.
BitstreamPacker::BitstreamPacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                                 int previousSize, bool reading)
    : m_BitStream(&stream), m_PreviousData(previous), m_PreviousSize(previousSize), m_NewState(newState),
      m_IsReading(reading)
{
}

BitstreamPacker::BitstreamPacker(BitStream& stream, bool reading) : m_BitStream(&stream), m_IsReading(reading) {}

// A field that does not fit in the previous state reads as zeros. With 6 previous bytes, an int at
// offset 4 would need 8, so it is zeroed. The position advances either way, keeping later fields
// at their offsets.
void BitstreamPacker::ReadPrevious(void* out, int size)
{
    if (m_PreviousData != nullptr && m_ReadPosition + size <= m_PreviousSize)
        std::memcpy(out, m_PreviousData + m_ReadPosition, size_t(size));
    else
        std::memset(out, 0, size_t(size));
    m_ReadPosition += size;
}

// Overwrites bytes already in the vector and grows it only when the write runs past its end.
void BitstreamPacker::AppendNew(const void* bytes, int size)
{
    if (m_WritePosition + size > int(m_NewState->size()))
        m_NewState->resize(size_t(m_WritePosition + size));
    std::memcpy(m_NewState->data() + m_WritePosition, bytes, size_t(size));
    m_WritePosition += size;
}

template<class T>
void BitstreamPacker::SerializeDelta(T& value, bool (*changed)(const T&, const T&, float), float maxDelta,
                                     void (*write)(BitStream&, const T&), bool (*read)(BitStream&, T&))
{
    if (!IsDelta())
    {
        if (m_IsReading)
            m_NoError &= read(*m_BitStream, value);
        else
        {
            write(*m_BitStream, value);
            m_Written = true;
        }
        return;
    }
    T previous;
    ReadPrevious(&previous, int(sizeof(T)));
    if (m_IsReading)
    {
        bool isChanged = false;
        if (!m_BitStream->ReadBit(isChanged))
            m_NoError = false;
        // Starting from the previous value means a clear change bit needs no further data.
        T result = previous;
        if (isChanged && !read(*m_BitStream, result))
        {
            m_NoError = false;
            result = previous;
        }
        value = result;
        AppendNew(&value, int(sizeof(T)));
        return;
    }
    if (changed(value, previous, maxDelta))
    {
        m_BitStream->WriteBit(true);
        write(*m_BitStream, value);
        AppendNew(&value, int(sizeof(T)));
        m_Written = true;
    }
    else
    {
        m_BitStream->WriteBit(false);
        // Stores the old value, not the current one, because that is what the receiver keeps.
        // Small steps therefore add up: with maxDelta 0.5 and 1.0 stored, 1.25 and 1.5 are held
        // back, and 1.75 is sent.
        AppendNew(&previous, int(sizeof(T)));
    }
}

// A bool is its own single bit, so delta mode sends it without a change bit. The previous byte is
// still consumed to keep the read position in step, and it decides whether m_Written is set.
void BitstreamPacker::Serialize(bool& value)
{
    if (IsDelta())
    {
        bool previous;
        ReadPrevious(&previous, 1);
        if (!m_IsReading && value != previous)
            m_Written = true;
    }
    if (m_IsReading)
    {
        bool read = value;
        m_NoError &= m_BitStream->ReadBit(read);
        value = read;
    }
    else
    {
        m_BitStream->WriteBit(value);
        if (!IsDelta())
            m_Written = true;
    }
    if (IsDelta())
    {
        uint8_t byte = value ? 1 : 0;
        AppendNew(&byte, 1);
    }
}

void BitstreamPacker::Serialize(char& value) { SerializeDelta<char>(value, &Differs<char>, 0, &WriteChar, &ReadChar); }
void BitstreamPacker::Serialize(short& value)
{
    SerializeDelta<short>(value, &Differs<short>, 0, &WriteShort, &ReadShort);
}
void BitstreamPacker::Serialize(int& value) { SerializeDelta<int>(value, &Differs<int>, 0, &WriteInt, &ReadInt); }
void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    SerializeDelta<float>(value, &FloatDiffers, maxDelta, &WriteFloat, &ReadFloat);
}
// Each component has its own delta, so a move along y alone costs three change bits and one float.
void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}
void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}
void BitstreamPacker::Serialize(NetworkViewID& value)
{
    SerializeDelta<NetworkViewID>(value, &Differs<NetworkViewID>, 0, &WriteViewID, &ReadViewID);
}

// In the state a string is a 4-byte length followed by its bytes without a terminator, so "abc"
// takes 7 bytes and an empty string 4.
void BitstreamPacker::Serialize(std::string& value)
{
    char decoded[kStringLimit];
    if (!IsDelta())
    {
        if (m_IsReading)
            value = NetKit::DecodeString(decoded, kStringLimit, *m_BitStream) ? decoded : "";
        else
        {
            NetKit::EncodeString(value.c_str(), kStringLimit, *m_BitStream);
            m_Written = true;
        }
        return;
    }
    // The previous string: its length word, then its bytes (a missing length leaves the position).
    std::string previous;
    if (m_PreviousData != nullptr && m_ReadPosition + 4 <= m_PreviousSize)
    {
        uint32_t length;
        std::memcpy(&length, m_PreviousData + m_ReadPosition, 4);
        m_ReadPosition += 4;
        // The sum is formed in 64 bits so that a huge length cannot wrap around and pass the
        // check.
        if (uint64_t(m_ReadPosition) + length <= uint64_t(m_PreviousSize))
            previous.assign(reinterpret_cast<const char*>(m_PreviousData + m_ReadPosition), length);
        // The skip is capped at the previous size, which keeps the conversion to int in range.
        m_ReadPosition += int(length > uint32_t(m_PreviousSize) ? uint32_t(m_PreviousSize) : length);
    }
    if (m_IsReading)
    {
        bool changed = false;
        if (!m_BitStream->ReadBit(changed))
            changed = false;
        // An unchanged string, or one that fails to decode, keeps the previous text.
        value = changed && NetKit::DecodeString(decoded, kStringLimit, *m_BitStream) ? std::string(decoded) : previous;
    }
    else if (value != previous)
    {
        m_BitStream->WriteBit(true);
        NetKit::EncodeString(value.c_str(), kStringLimit, *m_BitStream);
        m_Written = true;
    }
    else
        m_BitStream->WriteBit(false);
    uint32_t length = uint32_t(value.size());
    AppendNew(&length, 4);
    if (length != 0)
        AppendNew(value.data(), int(length));
}

// Raw bytes are sent whole even in delta mode and neither consume the previous state nor add to
// the new one.
void BitstreamPacker::Serialize(uint8_t* bytes, uint32_t length)
{
    if (m_IsReading)
        m_NoError &= m_BitStream->ReadBytes(bytes, length);
    else
    {
        m_BitStream->WriteBytes(bytes, length);
        m_Written = true;
    }
}
