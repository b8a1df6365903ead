/*
 * Hands out in-memory bytes as fixed-size blocks, each a start and end pointer straight into the
 * storage. The readers answer a block past the data with a null pair and zero-fill direct reads
 * beyond it. The writer grows its array to cover the requested block, so the array can run past
 * the written bytes until FinishWriting cuts it.
 */
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"

#include <algorithm>
#include <cstring>

void ArrayCacheReader::ReadBypassingCache(void* destination, size_t position, size_t size)
{
    // Only bytes that exist are copied; the rest of the destination is zeroed.
    const size_t length = m_Data.size();
    // Testing position first keeps length - position from wrapping around.
    const size_t available = position < length ? std::min(size, length - position) : 0;
    if (available != 0)
        memcpy(destination, m_Data.data() + position, available);
    if (available < size)
        memset(static_cast<uint8_t*>(destination) + available, 0, size - available);
}

void ArrayCacheReader::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    ++m_AcquireCount;
    ++m_LockCount;
    const size_t length = m_Data.size();
    const size_t offset = block * kBlockSize;
    // The first test rejects a huge block whose multiplication could wrap to a small offset. With
    // 600 bytes, block 2 spans 88 bytes and block 3 gives nulls.
    if (block < length / kBlockSize + 1 && offset < length)
    {
        *start = const_cast<uint8_t*>(m_Data.data()) + offset;
        *end = *start + std::min(kBlockSize, length - offset);
    }
    else
    {
        *start = nullptr;
        *end = nullptr;
    }
}

void ArrayCacheReader::ReleaseBlock(size_t /*block*/) { --m_LockCount; }

bool ArrayCacheWriter::FinishWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    m_Data.shrink_to_fit();
    return true;
}

void ArrayCacheWriter::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const size_t needed = (block + 1) * kBlockSize;
    if (m_Data.size() < needed)
    {
        // Growing may move the storage and invalidate pointers handed out earlier; doubling keeps
        // such moves infrequent.
        if (m_Data.capacity() < needed)
            m_Data.reserve(std::max(needed, m_Data.capacity() * 2));
        m_Data.resize_uninitialized(needed);
    }
    *start = m_Data.data() + block * kBlockSize;
    *end = *start + kBlockSize;
}

void ArrayCacheWriter::ReleaseBlock(size_t /*block*/) {}

void BlockListReader::ReadBypassingCache(void* destination, size_t position, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (size != 0)
    {
        const size_t block = position / m_BlockSize;
        const size_t offset = position % m_BlockSize;
        if (block >= m_BlockCount || position >= m_Length)
        {
            memset(out, 0, size);
            return;
        }
        // With three 100-byte blocks and length 250, reading 100 bytes at 180 copies 20, then 50,
        // and zeroes the last 30.
        const size_t piece = std::min({size, m_BlockSize - offset, m_Length - position});
        memcpy(out, m_Blocks[block] + offset, piece);
        out += piece;
        position += piece;
        size -= piece;
    }
}

void BlockListReader::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    const size_t offset = block * m_BlockSize;
    if (block < m_BlockCount && offset < m_Length)
    {
        *start = const_cast<uint8_t*>(m_Blocks[block]);
        *end = *start + std::min(m_BlockSize, m_Length - offset);
    }
    else
    {
        *start = nullptr;
        *end = nullptr;
    }
}
