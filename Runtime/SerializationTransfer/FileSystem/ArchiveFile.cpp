/*
 * Turns reads within one archive node into reads of the shared reader by clamping the length to
 * the node and adding the node's offset; writes are refused with a count of zero.
 */
#include "Runtime/SerializationTransfer/FileSystem/ArchiveFile.h"

#include "Runtime/SerializationTransfer/FileSystem/ArchiveStorageReader.h"

ArchiveFile::ArchiveFile(ArchiveStorageReader& reader, const ArchiveNode& node)
    : m_Reader(reader), m_Node(node), m_Position(0)
{
}

bool ArchiveFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (position >= m_Node.size)
    {
        m_Position = position;
        return false;
    }
    // The check above keeps this subtraction from wrapping, whereas position + size could
    // overflow. For a 100-byte node, 20 bytes at 90 become 10.
    const uint64_t wanted = size < m_Node.size - position ? size : m_Node.size - position;
    uint64_t got = 0;
    if (!m_Reader.Read(m_Node.offset + position, wanted, buffer, &got))
    {
        m_Position = position;
        return false;
    }
    // Advances by the count the reader reported, not by the count requested.
    m_Position = position + got;
    if (bytesRead != nullptr)
        *bytesRead = got;
    return true;
}

bool ArchiveFile::WriteAt(uint64_t, uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ArchiveFile::Write(uint64_t, const void*, uint64_t* bytesWritten)
{
    if (bytesWritten != nullptr)
        *bytesWritten = 0;
    return false;
}

bool ArchiveFile::Seek(int64_t offset, FileOrigin origin)
{
    const int64_t size = static_cast<int64_t>(m_Node.size);
    int64_t target = 0;
    bool overflow = false;
    if (origin == kCurrent)
        overflow = __builtin_add_overflow(static_cast<int64_t>(m_Position), offset, &target);
    else if (origin == kEnd)
        overflow = __builtin_sub_overflow(size, offset, &target);
    else
        target = offset;
    // With size 100, kEnd with offset 0 gives 100 and fails, while offset 1 gives 99. An empty
    // node refuses every seek.
    if (overflow || target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

uint64_t ArchiveFile::Size() { return m_Node.size; }
