#pragma once
// What the reader (SerializedFile) and the writer of the tools share of the serialized file
// format: the 20-byte header, where header, metadata and object data lie for a version, and a
// bounds-checked reader of metadata values in either byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Utility/Hash128.h"
#include "Runtime/SerializationTransfer/Transfer/SwapEndianBytes.h"

// The header's four 32-bit values, always big-endian in the file, and the endianness byte.
struct SerializedFileHeader
{
    uint32_t metadataSize = 0;
    uint32_t fileSize = 0;
    int32_t version = 0;
    uint32_t dataOffset = 0; // versions 9 and later
    uint8_t endianess = 0;   // versions 9 and later; 0 little, 1 big
};

inline void ReadSerializedFileHeader(const uint8_t (&bytes)[20], SerializedFileHeader& header)
{
    auto big32 = [&bytes](size_t at) {
        uint32_t value;
        memcpy(&value, bytes + at, 4);
        return SwapEndianBytes32(value);
    };
    header.metadataSize = big32(0);
    header.fileSize = big32(4);
    header.version = int32_t(big32(8));
    header.dataOffset = big32(12);
    header.endianess = bytes[16];
}

inline void WriteSerializedFileHeader(const SerializedFileHeader& header, uint8_t (&bytes)[20])
{
    auto big32 = [&bytes](size_t at, uint32_t value) {
        value = SwapEndianBytes32(value);
        memcpy(bytes + at, &value, 4);
    };
    memset(bytes, 0, sizeof(bytes));
    big32(0, header.metadataSize);
    big32(4, header.fileSize);
    big32(8, uint32_t(header.version));
    if (header.version >= 9)
    {
        big32(12, header.dataOffset);
        bytes[16] = header.endianess;
    }
}

// Where the parts of a file lie, relative to the file's start.
struct SerializedFileLayout
{
    size_t metadataOffset = 0;  // first byte of the metadata proper
    size_t metadataSize = 0;    // bytes of metadata proper
    size_t endianessOffset = 0; // the byte that holds the endianness (16 for versions 9+)
    size_t dataOffset = 0;      // what object byte starts count from
    size_t objectsEnd = 0;      // every object must end by here
};

// Checks the header's sizes against each other and against the bytes available from the
// file's start, and fills the layout. False with the reason when the header cannot describe a
// file of that many bytes.
inline bool ComputeSerializedFileLayout(const SerializedFileHeader& header, size_t available,
                                        SerializedFileLayout& layout, const char** error)
{
    auto fail = [error](const char* reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (header.fileSize > available)
        return fail("the file is shorter than its header says");
    if (header.version < 9)
    {
        if (header.metadataSize == 0)
            return fail("its metadata size is 0");
        if (header.metadataSize > header.fileSize)
            return fail("its metadata is larger than the file");
        layout.endianessOffset = size_t(header.fileSize) - header.metadataSize;
        layout.metadataOffset = layout.endianessOffset + 1;
        layout.metadataSize = size_t(header.metadataSize) - 1;
        layout.dataOffset = 0;
        layout.objectsEnd = layout.endianessOffset;
    }
    else
    {
        if (header.fileSize < 20 || header.fileSize - 20 < header.metadataSize)
            return fail("its metadata runs past the end of the file");
        if (header.dataOffset > header.fileSize)
            return fail("its data offset lies past the end of the file");
        layout.endianessOffset = 16;
        layout.metadataOffset = 20;
        layout.metadataSize = header.metadataSize;
        layout.dataOffset = header.dataOffset;
        layout.objectsEnd = header.fileSize;
    }
    return true;
}

// Reads metadata values from [begin, end); every read checks what remains and fails (leaving
// the position) when the value does not lie wholly inside.
class MetadataReader
{
public:
    MetadataReader(const uint8_t* data, size_t size, bool swap)
        : m_Begin(data), m_Position(data), m_End(data + size), m_Swap(swap)
    {
    }

    size_t Remaining() const { return size_t(m_End - m_Position); }
    const uint8_t* Position() const { return m_Position; }
    const uint8_t* End() const { return m_End; }
    void SetPosition(const uint8_t* position) { m_Position = position; }
    size_t Offset() const { return size_t(m_Position - m_Begin); }

    template<class T> bool Read(T& value)
    {
        if (Remaining() < sizeof(T))
            return false;
        memcpy(&value, m_Position, sizeof(T));
        if (m_Swap)
            SwapEndianBytes(value);
        m_Position += sizeof(T);
        return true;
    }
    // Four 32-bit words in the file's byte order.
    bool ReadHash(Hash128& hash)
    {
        for (uint32_t& word : hash.hashData.u32)
        {
            if (!Read(word))
                return false;
        }
        return true;
    }
    // A NUL-terminated string; fails when no NUL follows.
    bool ReadString(KavriStr& text)
    {
        if (Remaining() == 0)
            return false;
        const void* nul = memchr(m_Position, 0, Remaining());
        if (nul == nullptr)
            return false;
        const uint8_t* end = static_cast<const uint8_t*>(nul);
        text.assign(reinterpret_cast<const char*>(m_Position), size_t(end - m_Position));
        m_Position = end + 1;
        return true;
    }
    bool SkipString()
    {
        if (Remaining() == 0)
            return false;
        const void* nul = memchr(m_Position, 0, Remaining());
        if (nul == nullptr)
            return false;
        m_Position = static_cast<const uint8_t*>(nul) + 1;
        return true;
    }
    // A string that runs to its NUL or to the end of the data.
    void ReadStringToEnd(KavriStr& text)
    {
        if (!ReadString(text))
        {
            text.assign(Remaining() != 0 ? reinterpret_cast<const char*>(m_Position) : "", Remaining());
            m_Position = m_End;
        }
    }
    // An identifier of an object in a file (path ID): version 14 pads to a multiple of 4 from
    // the metadata's start and stores 64 bits; earlier versions store 32 bits, sign-extended.
    bool ReadLocalIdentifier(int version, int64_t& identifier)
    {
        if (version >= 14)
            return AlignFromStart(4) && Read(identifier);
        int32_t narrow;
        if (!Read(narrow))
            return false;
        identifier = narrow;
        return true;
    }
    // Moves to the next multiple of `alignment` counted from the metadata's first byte.
    bool AlignFromStart(size_t alignment)
    {
        const size_t offset = Offset();
        const size_t padding = (alignment - offset % alignment) % alignment;
        if (Remaining() < padding)
            return false;
        m_Position += padding;
        return true;
    }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_Position;
    const uint8_t* m_End;
    bool m_Swap;
};
