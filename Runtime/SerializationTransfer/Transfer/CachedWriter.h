#pragma once
// CachedWriter: writes a byte stream block by block into an exchangeable sink. Exactly one block
// is held between BeginWriting and FinishWriting. A write that fits strictly before the block's
// end is an inline copy; the last byte of a block is always written through the slow path,
// which moves on to the next block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The sink side of a CachedWriter.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();
    // Ends writing with the final size in bytes; false when the sink could not take it.
    virtual bool FinishWriting(size_t size) = 0;
    // Writes still in flight; every sink here writes synchronously and answers 0.
    virtual int GetPendingWriteCount() const { return 0; }
    // Makes block `block` writable in [*start, *end) until ReleaseBlock.
    virtual void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t block) = 0;
    virtual size_t GetBlockSize() const = 0; // a multiple of 4
    virtual const char* GetSourceName() const = 0;
    virtual size_t GetTotalLength() const = 0;
    // Base address of the whole data when it lies in memory; the base logs and returns null.
    virtual void* GetAddressOfMemory();
};

class CachedWriter
{
public:
    CachedWriter();

    // Acquires block 0 and starts writing at its start.
    void BeginWriting(CacheWriterBase* cacher);
    // Releases the block and hands the written size to the sink's FinishWriting.
    bool FinishWriting();

    void Write(const void* source, size_t size)
    {
        if (m_CacheEnd - m_Cache > ptrdiff_t(size))
        {
            if (size != 0) // empty containers hand over null
                memcpy(m_Cache, source, size);
            m_Cache += size;
        }
        else
        {
            WriteSlow(source, size);
        }
    }
    template<class T>
    requires(!std::is_array_v<T> && !std::is_pointer_v<T>) void Write(const T& data) { Write(&data, sizeof(T)); }
    // Writes zero bytes up to the next multiple of 4 of the position.
    void Align();

    size_t GetPosition() const { return m_Block * m_CacheSize + size_t(m_Cache - m_CacheStart); }
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    void WriteSlow(const void* source, size_t size);
    void WriteAcrossBlocks(const void* source, size_t size);

    uint8_t* m_Cache;      // current write pointer
    uint8_t* m_CacheStart; // start of the current block
    uint8_t* m_CacheEnd;   // end of the current block
    size_t m_Block;        // index of the held block
    size_t m_CacheSize;    // block size in bytes
    CacheWriterBase* m_Cacher;
};
