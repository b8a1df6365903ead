#pragma once
// A plain byte buffer that grows in large steps: the storage of recorded rendering command
// streams. Writers append records at a position they keep themselves (usually GetSize());
// the buffer only guarantees room. Storage is labelled kMemUtility and 64-byte aligned.
//
//     size_t start = buffer.GetSize(), end = start + sizeof(record);
//     buffer.EnsureRoom(start, end);
//     memcpy(buffer.GetData() + start, &record, sizeof(record));
//     buffer.SetSize(end);
#include <cstddef>
#include <cstdint>

class GrowableBuffer
{
public:
    static constexpr size_t kAlignment = 64;

    // Command buffers use an initial capacity of 256 bytes and a growth step of 8192.
    GrowableBuffer(size_t initialCapacity, size_t growthStep);
    ~GrowableBuffer();

    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // Called by a writer whose record [start, end) would end beyond the capacity: the capacity
    // grows by the larger of the growth step and the record's size (end - start), and by more
    // if that still would not reach `end`. The contents are kept.
    void Resize(size_t start, size_t end);

    // Resizes only when [start, end) does not fit.
    void EnsureRoom(size_t start, size_t end)
    {
        if (end > m_Capacity)
            Resize(start, end);
    }

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetGrowthStep() const { return m_GrowthStep; }

    // The writers' end position; the buffer does not interpret it.
    size_t GetSize() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size; }

private:
    uint8_t* m_Data;     // kMemUtility, 64-byte aligned
    size_t m_Capacity;   // bytes allocated
    size_t m_Size;       // 0 when created
    size_t m_GrowthStep; // least number of bytes added per growth
};
