/*
 * Owns a heap array of 32-bit words. Growth, shrinking and the filled constructor go through
 * resize, which builds a new array, while copy assignment manages its own and moves only pass the
 * pointer on. Code that writes whole words of ones ends in ClearUnusedBits, because count, any and
 * operator== read whole words and would otherwise see padding. Range edits share one helper that
 * turns a bit range into word masks.
 */
#include "Runtime/Foundation/Containers/dynamic_bitset.h"
#include <cstring>
#include <utility>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
const size_t kBlockAlignment = 4;
}

dynamic_bitset::dynamic_bitset(MemLabelId label) : m_Label(label), m_Blocks(nullptr), m_Size(0), m_NumBlocks(0) {}

// Delegating first gives resize an empty set, so every word counts as new and takes value.
dynamic_bitset::dynamic_bitset(size_t bits, bool value, MemLabelId label) : dynamic_bitset(label)
{
    resize(bits, value);
}

dynamic_bitset::dynamic_bitset(const dynamic_bitset& other) : dynamic_bitset(other.m_Label) { *this = other; }

dynamic_bitset::dynamic_bitset(dynamic_bitset&& other) noexcept
    : m_Label(other.m_Label), m_Blocks(other.m_Blocks), m_Size(other.m_Size), m_NumBlocks(other.m_NumBlocks)
{
    // The source must forget the words, or both destructors would free them. It stays usable as an
    // empty set.
    other.m_Blocks = nullptr;
    other.m_Size = 0;
    other.m_NumBlocks = 0;
}

dynamic_bitset::~dynamic_bitset() { free_alloc_internal(m_Blocks, m_Label); }

dynamic_bitset& dynamic_bitset::operator=(const dynamic_bitset& other)
{
    if (this == &other)
        return *this;
    // Equal word counts reuse the array: 40 and 60 bits both need two words. Otherwise the old
    // contents are dropped before allocating, since nothing of them is kept.
    if (other.m_NumBlocks != m_NumBlocks)
    {
        free_alloc_internal(m_Blocks, m_Label);
        m_Blocks = nullptr;
        if (other.m_NumBlocks != 0)
            m_Blocks = static_cast<block_type*>(
                KAVRI_MALLOC_ALIGNED(m_Label, other.m_NumBlocks * sizeof(block_type), kBlockAlignment));
        m_NumBlocks = other.m_NumBlocks;
    }
    if (m_NumBlocks != 0)
        memcpy(m_Blocks, other.m_Blocks, m_NumBlocks * sizeof(block_type));
    m_Size = other.m_Size;
    return *this;
}

// The temporary takes the source's words and leaves it empty; after the swap it frees this set's
// old words on scope exit.
dynamic_bitset& dynamic_bitset::operator=(dynamic_bitset&& other) noexcept
{
    if (this != &other)
    {
        dynamic_bitset taken(std::move(other));
        swap(taken);
    }
    return *this;
}

void dynamic_bitset::swap(dynamic_bitset& other) noexcept
{
    // The label travels with the words, because they must be freed under the label they were
    // allocated with.
    std::swap(m_Label, other.m_Label);
    std::swap(m_Blocks, other.m_Blocks);
    std::swap(m_Size, other.m_Size);
    std::swap(m_NumBlocks, other.m_NumBlocks);
}

void dynamic_bitset::resize(size_t bits, bool value)
{
    if (bits == m_Size)
        return;
    if (bits == 0)
    {
        free_alloc_internal(m_Blocks, m_Label);
        m_Blocks = nullptr;
        m_Size = 0;
        m_NumBlocks = 0;
        return;
    }

    const size_t numBlocks = BlocksFor(bits);
    block_type* blocks =
        static_cast<block_type*>(KAVRI_MALLOC_ALIGNED(m_Label, numBlocks * sizeof(block_type), kBlockAlignment));
    const block_type fill = value ? ~block_type(0) : block_type(0);
    if (bits < m_Size)
    {
        // Copies only the words that remain; bits beyond the new size in the last one are cut by
        // ClearUnusedBits below.
        memcpy(blocks, m_Blocks, numBlocks * sizeof(block_type));
    }
    else
    {
        if (m_NumBlocks != 0)
            memcpy(blocks, m_Blocks, m_NumBlocks * sizeof(block_type));
        for (size_t i = m_NumBlocks; i < numBlocks; ++i)
            blocks[i] = fill;
        // The bits between the old size and the end of the old last word were 0; give them
        // the new value as well.
        const size_t usedInLast = m_Size % kBitsPerBlock;
        // Growing 5 bits to 40 with true ORs 0xFFFFFFE0 into word 0 and fills word 1; the final
        // trim then leaves 0xFF in word 1.
        if (m_NumBlocks != 0 && usedInLast != 0 && value)
            blocks[m_NumBlocks - 1] |= ~block_type(0) << usedInLast;
    }
    // The old words can go only now, after their bits have been copied.
    free_alloc_internal(m_Blocks, m_Label);
    m_Blocks = blocks;
    m_Size = bits;
    m_NumBlocks = numBlocks;
    ClearUnusedBits();
}

void dynamic_bitset::ClearUnusedBits()
{
    // A remainder of 0 means the last word is full. It must be skipped, as a shift by 0 would
    // produce a mask that clears the whole word. For 40 bits the mask is 0xFF.
    const size_t usedInLast = m_Size % kBitsPerBlock;
    if (m_NumBlocks != 0 && usedInLast != 0)
        m_Blocks[m_NumBlocks - 1] &= ~(~block_type(0) << usedInLast);
}

void dynamic_bitset::set_all()
{
    for (size_t i = 0; i < m_NumBlocks; ++i)
        m_Blocks[i] = ~block_type(0);
    ClearUnusedBits();
}

void dynamic_bitset::reset_all()
{
    for (size_t i = 0; i < m_NumBlocks; ++i)
        m_Blocks[i] = 0;
}

size_t dynamic_bitset::count() const
{
    size_t total = 0;
    for (size_t i = 0; i < m_NumBlocks; ++i)
        total += size_t(__builtin_popcount(m_Blocks[i]));
    return total;
}

bool dynamic_bitset::any() const
{
    for (size_t i = 0; i < m_NumBlocks; ++i)
        if (m_Blocks[i] != 0)
            return true;
    return false;
}

bool dynamic_bitset::operator==(const dynamic_bitset& other) const
{
    // Equal sizes imply equal word counts, so one length serves both arrays. Labels take no part
    // in the comparison.
    return m_Size == other.m_Size &&
           (m_NumBlocks == 0 || memcmp(m_Blocks, other.m_Blocks, m_NumBlocks * sizeof(block_type)) == 0);
}

namespace
{
// Applies op(word, mask) to every word the range [first, last) touches, with the mask of its bits.
template<class Op> void ForEachRangeWord(dynamic_bitset::block_type* blocks, size_t first, size_t last, Op op)
{
    typedef dynamic_bitset::block_type block_type;
    const size_t bits = dynamic_bitset::kBitsPerBlock;
    // Also keeps last - 1 from wrapping when last is 0.
    if (first >= last)
        return;
    size_t block = first / bits;
    const size_t lastBlock = (last - 1) / bits;
    const block_type all = ~block_type(0);
    // For [5, 40) head is 0xFFFFFFE0 in word 0 and tail is 0xFF in word 1. Using last - 1 keeps a
    // range ending at 64 out of word 2.
    const block_type head = all << (first % bits);
    const block_type tail = all >> (bits - 1 - (last - 1) % bits);
    if (block == lastBlock)
    {
        // Both ends fall in one word: [5, 10) gives 0xFFFFFFE0 & 0x3FF = 0x3E0.
        op(blocks[block], block_type(head & tail));
        return;
    }
    op(blocks[block], head);
    for (++block; block < lastBlock; ++block)
        op(blocks[block], all);
    op(blocks[lastBlock], tail);
}
} // namespace

void dynamic_bitset::set_range(size_t first, size_t last)
{
    // No trim follows, so last must not exceed the size, or padding bits would be set.
    ForEachRangeWord(m_Blocks, first, last, [](block_type& word, block_type mask) { word |= mask; });
}

void dynamic_bitset::flip_range(size_t first, size_t last)
{
    ForEachRangeWord(m_Blocks, first, last, [](block_type& word, block_type mask) { word ^= mask; });
}
