#pragma once
// CachedReader: reads a byte range of a source block by block through an exchangeable cacher
// (a file read on the asynchronous read thread, or bytes in memory).
//
// Reading n bytes that lie in the current block is a comparison and a copy (inline); anything
// else takes the out-of-line path, which checks the range, changes blocks and reads whole blocks
// past the cache with one direct read. The readable range is [minimum, maximum) as given to
// BeginReading. The first read outside it (or past the source's length) logs the corruption
// message once per failed test and sets the out-of-bounds flag; from then on the reader no
// longer changes blocks or positions and every read that needs another block yields zeros.
// The caller's final position check (EndReading's result against the expected size) reports
// the damage.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/SerializationTransfer/Transfer/TransferBase.h"

class ResourceImage;

// The source side of a CachedReader.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();
    // Copies size bytes at position without going through the block cache.
    virtual void ReadBypassingCache(void* destination, size_t position, size_t size) = 0;
    // Makes block `block`'s bytes available in [*start, *end) until ReleaseBlock; a block past
    // the end of the source yields null pointers.
    virtual void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0; // a multiple of 4
    virtual const char* GetSourceName() const = 0;
    virtual size_t GetTotalLength() const = 0;
    // Base address of the whole data when it lies in memory; the base logs and returns null.
    virtual void* GetAddressOfMemory();
    // Copies [position, position + size) into destination; false (destination untouched beyond
    // what was copied) when the range passes the source's end or a block cannot be read. The
    // base copies block by block through the cache.
    virtual bool ReadRange(void* destination, size_t position, size_t size);
};

class CachedReader
{
public:
    static constexpr size_t kNoBlock = size_t(-1);

    CachedReader();

    // Attaches to the cacher, acquires the block holding position (its end clipped to
    // position + size) and moves to position.
    void BeginReading(CacheReaderBase* cacher, size_t position, size_t size);
    // Returns the position reached (range-checked), releases the block and detaches.
    size_t EndReading();
    // Between BeginReading and EndReading: moves on to another range of the same source, as
    // EndReading and BeginReading would, but keeps the locked block when the range starts in it
    // (objects read one after another mostly share blocks).
    void MoveToRange(size_t position, size_t size)
    {
        // Unsigned: a position before the block wraps to beyond its length.
        const size_t offset = position - m_Block * m_CacheSize;
        if (m_CacheStart != nullptr && offset < size_t(m_BlockEnd - m_CacheStart))
            EnterRange(position, size);
        else
            MoveToRangeInOtherBlock(position, size);
    }
    // The position reached (range-checked), keeping the block for the next MoveToRange.
    size_t FinishRange()
    {
        const size_t position = GetPosition();
        RangeCheck(position, 0);
        return position;
    }

    void SetPosition(size_t position)
    {
        // Inside the locked block and the readable range only the read pointer moves (checked
        // readers position themselves before every value).
        const size_t offset = position - m_Block * m_CacheSize;
        if (m_CacheStart != nullptr && offset < size_t(m_CacheEnd - m_CacheStart) && position >= m_MinimumPosition &&
            position <= m_ReadableEnd && !m_OutOfBoundsRead)
            m_Cache = m_CacheStart + offset;
        else
            SetPositionSlow(position);
    }
    size_t GetPosition() const { return m_Block * m_CacheSize + size_t(m_Cache - m_CacheStart); }

    void Read(void* destination, size_t size)
    {
        if (m_CacheEnd - m_Cache >= ptrdiff_t(size))
        {
            if (size != 0) // empty containers hand over null
                memcpy(destination, m_Cache, size);
            m_Cache += size;
        }
        else
        {
            ReadSlow(destination, size);
        }
    }
    // A value of plain type (arrays and pointers go through Read(destination, size)).
    template<class T>
    requires(!std::is_array_v<T> && !std::is_pointer_v<T>) void Read(T& data) { Read(&data, sizeof(T)); }
    // Moves to position first (used by readers that position themselves).
    template<class T>
    requires(!std::is_array_v<T> && !std::is_pointer_v<T>) void Read(T& data, size_t position)
    {
        SetPosition(position);
        Read(&data, sizeof(T));
    }

    void Skip(size_t size)
    {
        if (m_CacheEnd - m_Cache >= ptrdiff_t(size) && ptrdiff_t(size) >= 0)
            m_Cache += size;
        else
            SkipSlow(size);
    }
    // Moves to the next 4-byte boundary of the position (blocks are multiples of 4 long).
    void Align()
    {
        const size_t aligned = (size_t(m_Cache - m_CacheStart) + 3) & ~size_t(3);
        if (aligned <= size_t(m_CacheEnd - m_CacheStart))
            m_Cache = m_CacheStart + aligned;
        else
            SetPosition(m_Block * m_CacheSize + aligned);
    }
    // The next size bytes where they lie in the current block (they stay valid until the next
    // read, skip or position change); null when they do not all lie in it.
    const uint8_t* PeekInBlock(size_t size) const
    {
        return m_CacheEnd - m_Cache >= ptrdiff_t(size) && ptrdiff_t(size) >= 0 ? m_Cache : nullptr;
    }

    // Runs the range check for the next size bytes (logging and setting the out-of-bounds flag
    // when they are not all readable) and tells whether they are.
    bool CheckReadable(size_t size)
    {
        RangeCheck(GetPosition(), size);
        return !m_OutOfBoundsRead;
    }
    // Bytes left before the readable range or the source ends (0 once out of bounds).
    size_t GetRemainingBytes() const;
    bool IsOutOfBounds() const { return m_OutOfBoundsRead; }

    CacheReaderBase* GetCacher() const { return m_Cacher; }
    // The object whose data is read, named in the message on damaged data (className must stay
    // valid while it is set; null names none).
    void SetReadingObject(const char* className, int64_t pathID)
    {
        m_ReadingClassName = className;
        m_ReadingPathID = pathID;
    }
    size_t GetMinimumPosition() const { return m_MinimumPosition; }
    size_t GetMaximumPosition() const { return m_MaximumPosition; }

    // Resource images: the group of side files of the source, and the one the next array is
    // taken from (set by EnableResourceImage, cleared after that array).
    void SetResourceImage(ActiveResourceImage kind, ResourceImage* image);
    ResourceImage* GetResourceImage(ActiveResourceImage kind) const;
    // The next array is taken from this image of the group, even when the group lacks it (the
    // array's bytes are not in the stream then, and the array reads as empty).
    void SetActiveResourceImage(ActiveResourceImage kind);
    void ClearActiveResourceImage() { m_ActiveResourceImageKind = kResourceImageNotActive; }
    bool IsResourceImageActive() const { return m_ActiveResourceImageKind != kResourceImageNotActive; }
    ResourceImage* GetActiveResourceImage() const { return GetResourceImage(m_ActiveResourceImageKind); }
    // The active image's bytes at offset; logs and returns null without an active image or
    // when [offset, offset + size) lies outside the image.
    void* GetResourceImageBytes(size_t offset, size_t size);

private:
    void SetPositionSlow(size_t position);
    void ReadSlow(void* destination, size_t size);
    void ReadAcrossBlocks(void* destination, size_t size);
    // Logs and sets the out-of-bounds flag unless [position, position + size) is readable.
    void RangeCheck(size_t position, size_t size)
    {
        if (position < m_MinimumPosition || position > m_ReadableEnd || size > m_ReadableEnd - position)
            RangeCheckSlow(position, size);
    }
    void RangeCheckSlow(size_t position, size_t size);
    void SkipSlow(size_t size);
    void LockBlock(size_t block);
    void UnlockBlock();
    // Sets the readable range and moves to its start in the locked block (the caller has
    // locked the block holding position), clipping the block to the range's end.
    void EnterRange(size_t position, size_t size);
    void MoveToRangeInOtherBlock(size_t position, size_t size);

    uint8_t* m_Cache;      // current read pointer
    uint8_t* m_CacheStart; // start of the current block
    uint8_t* m_CacheEnd;   // end of the current block (the first block clipped to the maximum)
    uint8_t* m_BlockEnd;   // end of the current block as the cacher served it
    CacheReaderBase* m_Cacher;
    size_t m_Block;     // index of the locked block, kNoBlock when none
    size_t m_CacheSize; // block size in bytes
    size_t m_MinimumPosition;
    size_t m_MaximumPosition;
    size_t m_ReadableEnd;  // the smaller of the maximum and the source's length
    size_t m_SourceLength; // the source's length at BeginReading
    bool m_OutOfBoundsRead;
    const char* m_ReadingClassName = nullptr;
    int64_t m_ReadingPathID = 0;
    ActiveResourceImage m_ActiveResourceImageKind;
    ResourceImage* m_ResourceImageGroup[kResourceImageCount];
};
