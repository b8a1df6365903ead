#pragma once
// A growable vector of bits stored in 32-bit words under a memory label. Bits past the size in
// the last word are always 0, so whole-word operations (count, comparison) need no masking.
#include <cstddef>
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"

class dynamic_bitset
{
public:
    typedef uint32_t block_type;
    enum
    {
        kBitsPerBlock = 32
    };

    explicit dynamic_bitset(MemLabelId label = kMemDefault);
    dynamic_bitset(size_t bits, bool value, MemLabelId label = kMemDefault);
    dynamic_bitset(const dynamic_bitset& other);
    dynamic_bitset(dynamic_bitset&& other) noexcept;
    ~dynamic_bitset();
    // The destination keeps its own label.
    dynamic_bitset& operator=(const dynamic_bitset& other);
    dynamic_bitset& operator=(dynamic_bitset&& other) noexcept;

    // New bits take value; existing bits keep theirs. Resizing to 0 frees the words.
    void resize(size_t bits, bool value = false);
    void clear() { resize(0); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t num_blocks() const { return m_NumBlocks; }
    const block_type* blocks() const { return m_Blocks; }
    MemLabelId get_memory_label() const { return m_Label; }

    // Index must be below size().
    bool test(size_t index) const { return (m_Blocks[index / kBitsPerBlock] >> (index % kBitsPerBlock)) & 1u; }
    bool operator[](size_t index) const { return test(index); }
    void set(size_t index, bool value = true)
    {
        const block_type mask = block_type(1) << (index % kBitsPerBlock);
        if (value)
            m_Blocks[index / kBitsPerBlock] |= mask;
        else
            m_Blocks[index / kBitsPerBlock] &= ~mask;
    }
    void reset(size_t index) { set(index, false); }
    void flip(size_t index) { m_Blocks[index / kBitsPerBlock] ^= block_type(1) << (index % kBitsPerBlock); }
    // Bits first to last - 1 (last at most size()), a word at a time; an empty range does nothing.
    void set_range(size_t first, size_t last);
    void flip_range(size_t first, size_t last);

    // Every bit at once.
    void set_all();
    void reset_all();
    // Number of set bits.
    size_t count() const;
    bool any() const;
    bool none() const { return !any(); }

    bool operator==(const dynamic_bitset& other) const;
    bool operator!=(const dynamic_bitset& other) const { return !(*this == other); }

    void swap(dynamic_bitset& other) noexcept;

private:
    static size_t BlocksFor(size_t bits) { return (bits + kBitsPerBlock - 1) / kBitsPerBlock; }
    void ClearUnusedBits();

    MemLabelId m_Label;
    block_type* m_Blocks; // null while the size is 0
    size_t m_Size;        // bits
    size_t m_NumBlocks;   // (size + 31) / 32
};
