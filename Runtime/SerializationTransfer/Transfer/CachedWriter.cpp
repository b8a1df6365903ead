/*
 * Writes a stream block by block into a sink, holding one block from BeginWriting to
 * FinishWriting. Writes that would reach the block's end go to WriteSlow, which cuts them into
 * pieces and lets WriteAcrossBlocks change blocks. A block that is just full is exchanged at once,
 * so the next write starts with room, and the position follows from m_Block and m_Cache.
 */
#include "Runtime/SerializationTransfer/Transfer/CachedWriter.h"

#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"

CacheWriterBase::~CacheWriterBase() {}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

CachedWriter::CachedWriter()
    : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_Block(0), m_CacheSize(0), m_Cacher(nullptr)
{
}

void CachedWriter::BeginWriting(CacheWriterBase* cacher)
{
    m_Cacher = cacher;
    m_CacheSize = cacher->GetBlockSize();
    m_Block = 0;
    m_Cacher->AcquireBlock(0, &m_CacheStart, &m_CacheEnd);
    m_Cache = m_CacheStart;
}

bool CachedWriter::FinishWriting()
{
    const size_t position = GetPosition();
    m_Cacher->ReleaseBlock(m_Block);
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return m_Cacher->FinishWriting(position);
}

// With 16-byte blocks, 8 bytes at 12 put 4 into block 0 and 4 into block 1; 4 bytes at 12 just
// fill block 0, and block 1 is acquired with rest 0.
void CachedWriter::WriteAcrossBlocks(const void* source, size_t size)
{
    if (size > m_CacheSize)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t position = GetPosition();
    const size_t inBlock = std::min(size, size_t(m_CacheEnd - m_Cache));
    memcpy(m_Cache, in, inBlock);

    m_Cacher->ReleaseBlock(m_Block);
    m_Block = (position + size) / m_CacheSize;
    m_Cacher->AcquireBlock(m_Block, &m_CacheStart, &m_CacheEnd);
    const size_t rest = size - inBlock;
    memcpy(m_CacheStart, in + inBlock, rest);
    m_Cache = m_CacheStart + rest;
}

void CachedWriter::WriteSlow(const void* source, size_t size)
{
    // Pieces of at most one block; each either fits before the block's end or crosses into
    // the next block.
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size != 0)
    {
        const size_t piece = std::min(size, m_CacheSize);
        if (m_CacheEnd - m_Cache > ptrdiff_t(piece))
        {
            memcpy(m_Cache, in, piece);
            m_Cache += piece;
        }
        else
        {
            WriteAcrossBlocks(in, piece);
        }
        in += piece;
        size -= piece;
    }
}

void CachedWriter::Align()
{
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    const size_t offset = size_t(m_Cache - m_CacheStart);
    // Offset 6 gives 2 bytes and offset 8 gives 0. The offset within the block is enough because
    // block sizes are multiples of 4.
    const size_t padding = (4 - (offset & 3)) & 3;
    if (padding != 0)
        Write(kZeros, padding);
}
