#pragma once
// The in-memory cachers of CachedReader and CachedWriter.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/CachedReader.h"
#include "Runtime/SerializationTransfer/Transfer/CachedWriter.h"

// Reads a byte array (not owned; it must outlive the reader) in 256-byte blocks.
class ArrayCacheReader : public CacheReaderBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit ArrayCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data), m_LockCount(0), m_AcquireCount(0) {}

    void ReadBypassingCache(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    const char* GetSourceName() const override { return "MemoryStream"; }
    size_t GetTotalLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }

    // Blocks acquired so far and blocks held right now.
    int GetAcquireCount() const { return m_AcquireCount; }
    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int m_LockCount;
    int m_AcquireCount;
};

// Writes into a byte array (not owned), growing it block by block; FinishWriting trims it to
// the written size.
class ArrayCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit ArrayCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool FinishWriting(size_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t block) override;
    size_t GetBlockSize() const override { return kBlockSize; }
    const char* GetSourceName() const override { return "MemoryStream"; }
    size_t GetTotalLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return m_Data.data(); }

private:
    dynamic_array<uint8_t>& m_Data;
};

// Reads a list of equally sized memory blocks (not owned) holding `length` bytes in all; the
// last block may be partly used.
class BlockListReader : public CacheReaderBase
{
public:
    BlockListReader(const uint8_t* const* blocks, size_t blockCount, size_t blockSize, size_t length)
        : m_Blocks(blocks), m_BlockCount(blockCount), m_BlockSize(blockSize), m_Length(length)
    {
    }

    void ReadBypassingCache(void* destination, size_t position, size_t size) override;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override;
    void ReleaseBlock(size_t /*block*/) override {}
    size_t GetBlockSize() const override { return m_BlockSize; }
    const char* GetSourceName() const override { return "none"; }
    size_t GetTotalLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_BlockCount != 0 ? const_cast<uint8_t*>(m_Blocks[0]) : nullptr; }

private:
    const uint8_t* const* m_Blocks;
    size_t m_BlockCount;
    size_t m_BlockSize;
    size_t m_Length;
};
