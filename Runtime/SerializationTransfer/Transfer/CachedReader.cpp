/*
 * Serves a byte range of a source out of one locked block at a time. BeginReading locks the block
 * holding the start and EnterRange sets the limits; reads that do not fit the block reach
 * ReadSlow, and EndReading releases the block. The position is not stored but derived from
 * m_Block, m_CacheStart and m_Cache, so these must change together. A failed range check sets
 * m_OutOfBoundsRead, which stays set until the next EnterRange.
 */
#include "Runtime/SerializationTransfer/Transfer/CachedReader.h"

#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/SerializationTransfer/Transfer/ResourceImage.h"

CacheReaderBase::~CacheReaderBase() {}

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

// Copies the overlap of each block with the range. With 16-byte blocks, position 10 and size 30,
// end is 40 and blocks 0 to 2 give 6, 16 and 8 bytes.
bool CacheReaderBase::ReadRange(void* destination, size_t position, size_t size)
{
    // Returning here also keeps end - 1 below from wrapping when position and size are both 0.
    if (size == 0)
        return true;
    const size_t total = GetTotalLength();
    if (position > total || total - position < size)
        return false;
    const size_t blockSize = GetBlockSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t end = position + size;
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        uint8_t* start = nullptr;
        uint8_t* blockEnd = nullptr;
        AcquireBlock(block, &start, &blockEnd);
        const size_t blockBegin = block * blockSize;
        const size_t from = std::max(position, blockBegin);
        const size_t to = std::min(end, blockBegin + blockSize);
        // A short last block is accepted as long as it reaches the bytes needed from it. The
        // failure path releases the block too, so that acquires and releases stay paired.
        if (start == nullptr || size_t(blockEnd - start) < to - blockBegin)
        {
            ReleaseBlock(block);
            return false;
        }
        memcpy(out + (from - position), start + (from - blockBegin), to - from);
        ReleaseBlock(block);
    }
    return true;
}

CachedReader::CachedReader()
    : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_BlockEnd(nullptr), m_Cacher(nullptr),
      m_Block(kNoBlock), m_CacheSize(0), m_MinimumPosition(0), m_MaximumPosition(0), m_ReadableEnd(0),
      m_SourceLength(0), m_OutOfBoundsRead(false),
      m_ActiveResourceImageKind(kResourceImageNotActive), m_ResourceImageGroup{nullptr, nullptr, nullptr}
{
}

void CachedReader::LockBlock(size_t block)
{
    m_Block = block;
    m_Cacher->AcquireBlock(block, &m_CacheStart, &m_BlockEnd);
    m_CacheEnd = m_BlockEnd;
    m_Cache = m_CacheStart;
}

void CachedReader::UnlockBlock()
{
    if (m_Block != kNoBlock)
        m_Cacher->ReleaseBlock(m_Block);
    m_Block = kNoBlock;
}

// A block still locked from earlier reading is not released here, so EndReading has to come first.
// The source length is fetched before EnterRange because m_ReadableEnd is derived from it.
void CachedReader::BeginReading(CacheReaderBase* cacher, size_t position, size_t size)
{
    m_Cacher = cacher;
    m_CacheSize = cacher->GetBlockSize();
    m_SourceLength = cacher->GetTotalLength();
    LockBlock(position / m_CacheSize);
    EnterRange(position, size);
}

void CachedReader::MoveToRangeInOtherBlock(size_t position, size_t size)
{
    // Also taken for a block that could not be served, which is asked for again (a failed read
    // is retried).
    UnlockBlock();
    LockBlock(position / m_CacheSize);
    EnterRange(position, size);
}

void CachedReader::EnterRange(size_t position, size_t size)
{
    m_MinimumPosition = position;
    m_MaximumPosition = position + size;
    m_ReadableEnd = std::min(m_MaximumPosition, m_SourceLength);
    m_OutOfBoundsRead = false;
    m_ActiveResourceImageKind = kResourceImageNotActive;

    // Only this first block is clipped to the readable range.
    const size_t blockStart = m_Block * m_CacheSize;
    // MoveToRange can reuse a block that was clipped for the previous range, so the full end is
    // restored first. With 16-byte blocks, a range of 6 bytes at 18 clips block 1 to position 24,
    // 8 bytes in, and m_Cache starts 2 bytes in.
    m_CacheEnd = m_BlockEnd;
    m_Cache = m_CacheStart;
    if (m_CacheStart != nullptr && blockStart + size_t(m_BlockEnd - m_CacheStart) > m_MaximumPosition)
        m_CacheEnd = m_CacheStart + (m_MaximumPosition - blockStart);
    // The position lies in the block just locked.
    RangeCheck(position, 0);
    if (!m_OutOfBoundsRead)
        m_Cache = m_CacheStart + (position - blockStart);
}

size_t CachedReader::EndReading()
{
    // Must come before UnlockBlock, which resets the m_Block that the position is computed from.
    const size_t position = FinishRange();
    UnlockBlock();
    return position;
}

void CachedReader::RangeCheckSlow(size_t position, size_t size)
{
    if (m_OutOfBoundsRead)
        return;

    auto fail = [this]() {
        KavriStr message = "The file '";
        message += m_Cacher->GetSourceName();
        message += "' is corrupted! Remove it and launch kavri again!\n[Position out of bounds!]";
        if (m_ReadingClassName != nullptr)
            message += Format("\n[While reading the %s of path ID %lld]", m_ReadingClassName,
                              static_cast<long long>(m_ReadingPathID));
        ErrorString(message);
        m_OutOfBoundsRead = true;
    };
    // position + size without wrapping around: a size beyond every limit fails the first two.
    const bool endOverflows = size > size_t(-1) - position;
    const size_t end = endOverflows ? size_t(-1) : position + size;
    // The inline check used the smaller of both limits; here they are tested apart, and a failure
    // does not stop the later tests, so a read past both logs twice.
    if (endOverflows || m_Cacher->GetTotalLength() < end)
        fail();
    if (endOverflows || m_MaximumPosition < end)
        fail();
    if (position < m_MinimumPosition)
        fail();
}

size_t CachedReader::GetRemainingBytes() const
{
    if (m_OutOfBoundsRead || m_Cacher == nullptr)
        return 0;
    const size_t end = std::min(m_MaximumPosition, m_Cacher->GetTotalLength());
    const size_t position = GetPosition();
    return position < end ? end - position : 0;
}

void CachedReader::SetPositionSlow(size_t position)
{
    // Size 0 makes the readable end itself a valid position. In a 32-byte source with 16-byte
    // blocks, position 32 selects block 2 at offset 0.
    RangeCheck(position, 0);
    if (m_OutOfBoundsRead)
        return;
    const size_t block = position / m_CacheSize;
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block);
    }
    m_Cache = m_CacheStart + (position - block * m_CacheSize);
}

// Needs size to be at most one block, so that the bytes touch no more than two blocks; ReadSlow
// cuts its requests to fit. With 16-byte blocks, 8 bytes at 12 take 4 from block 0 and 4 from
// block 1.
void CachedReader::ReadAcrossBlocks(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t position = GetPosition();
    RangeCheck(position, size);
    if (m_OutOfBoundsRead)
    {
        if (size != 0)
            memset(out, 0, size);
        return;
    }

    // A read that ended exactly at the block's end left m_Cache there with the old block locked;
    // this moves on to the block that holds position.
    SetPosition(position);
    const size_t inBlock = std::min(size, size_t(std::max<ptrdiff_t>(m_CacheEnd - m_Cache, 0)));
    if (inBlock != 0)
        memcpy(out, m_Cache, inBlock);
    if (inBlock == size)
    {
        m_Cache += size;
        return;
    }
    // The rest lies at the start of the next block.
    SetPosition(position + size);
    const size_t rest = size - inBlock;
    memcpy(out + inBlock, m_CacheStart, rest);
}

// With 16-byte blocks and a long enough source, 40 bytes at 10 are read as 6 through the cache up
// to position 16, 32 directly as two whole blocks, and the last 2 through the cache again.
void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t position = GetPosition();
    RangeCheck(position, size);
    if (m_OutOfBoundsRead)
    {
        if (size != 0)
            memset(out, 0, size);
        return;
    }

    // Up to the next block boundary through the cache.
    if (position % m_CacheSize != 0)
    {
        const size_t head = std::min(size, m_CacheSize - position % m_CacheSize);
        ReadAcrossBlocks(out, head);
        out += head;
        size -= head;
        position += head;
    }

    // Whole blocks past the cache with one direct read.
    const size_t end = std::min(m_Cacher->GetTotalLength(), position + size);
    const size_t wholeBlocks = end > position ? (end - position) / m_CacheSize : 0;
    if (wholeBlocks != 0)
    {
        const size_t bytes = wholeBlocks * m_CacheSize;
        m_Cacher->ReadBypassingCache(out, position, bytes);
        out += bytes;
        size -= bytes;
        position += bytes;
        // The direct read does not move m_Cache, so the position is brought up to date before
        // ReadAcrossBlocks derives its own from it.
        SetPosition(position);
    }

    // The rest, a block at a time.
    while (size != 0)
    {
        const size_t piece = std::min(size, m_CacheSize);
        ReadAcrossBlocks(out, piece);
        out += piece;
        size -= piece;
    }
}

void CachedReader::SkipSlow(size_t size)
{
    // Checked before moving, so that a huge size cannot wrap the position around.
    const size_t position = GetPosition();
    RangeCheck(position, size);
    if (!m_OutOfBoundsRead)
        SetPosition(position + size);
}

void CachedReader::SetResourceImage(ActiveResourceImage kind, ResourceImage* image)
{
    if (kind >= 0 && kind < kResourceImageCount)
        m_ResourceImageGroup[kind] = image;
}

ResourceImage* CachedReader::GetResourceImage(ActiveResourceImage kind) const
{
    return kind >= 0 && kind < kResourceImageCount ? m_ResourceImageGroup[kind] : nullptr;
}

void CachedReader::SetActiveResourceImage(ActiveResourceImage kind)
{
    // Kinds without a slot count as none, so a kind that is made active here can be looked up in
    // the group.
    m_ActiveResourceImageKind = kind >= 0 && kind < kResourceImageCount ? kind : kResourceImageNotActive;
}

void* CachedReader::GetResourceImageBytes(size_t offset, size_t size)
{
    ResourceImage* image = GetActiveResourceImage();
    if (image == nullptr || image->GetData() == nullptr)
    {
        KavriStr message = "Resource image for '";
        message += m_Cacher != nullptr ? m_Cacher->GetSourceName() : "";
        message += "' couldn't be loaded!";
        ErrorString(message);
        return nullptr;
    }
    const size_t imageSize = image->GetSize();
    // The offset is tested first so that imageSize - offset cannot wrap: 20 bytes at 90 of a
    // 100-byte image fail because 20 exceeds 10.
    if (offset > imageSize || size > imageSize - offset)
    {
        KavriStr message = "Resource image for '";
        message += m_Cacher != nullptr ? m_Cacher->GetSourceName() : "";
        message += "' is too small for the data it should hold!";
        ErrorString(message);
        return nullptr;
    }
    return image->GetData() + offset;
}
