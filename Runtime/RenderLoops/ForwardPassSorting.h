#pragma once
// How a forward loop run orders its (object, pass) entries. Each entry gets a 128-bit key (two
// words, compared high word first) and one stable radix sort orders them, so that equal keys keep
// the entries' order (object, then pass):
// - opaque: layer/order and queue, first passes first, the draw state (lightmaps, static batch
//   descending, shader, material, pass), then front to back and priority descending;
// - transparent: layer/order and queue, back to front, priority, material slot, first passes
//   first, then the draw state.
// The layer/order-and-queue values and the draw states are replaced by their rank among the
// values met this run (ValueRanks), which keeps their order and fits them in 32 bits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ForwardLoopImpl
{
struct PassSortItem
{
    uint64_t low;
    uint64_t high;
    uint32_t entry;
};

// The draw state an entry is grouped by, in comparison order: the lightmaps and the static batch
// (already turned for the loop's direction), the shader and material instance IDs (in unsigned
// order), the pass; each pair packed in one word, so that it is written and compared whole. The
// pass takes a whole word too: the state is copied as three words, and a narrower pass followed
// by padding would be stored in part and read back whole, which stalls every copy.
struct PassState
{
    uint64_t lightmapAndBatch;
    uint64_t shaderAndMaterial;
    uint64_t pass;

    bool operator==(const PassState& o) const
    {
        return lightmapAndBatch == o.lightmapAndBatch && shaderAndMaterial == o.shaderAndMaterial && pass == o.pass;
    }
    bool operator<(const PassState& o) const
    {
        if (lightmapAndBatch != o.lightmapAndBatch)
            return lightmapAndBatch < o.lightmapAndBatch;
        if (shaderAndMaterial != o.shaderAndMaterial)
            return shaderAndMaterial < o.shaderAndMaterial;
        return pass < o.pass;
    }
    uint32_t Hash() const
    {
        const uint64_t h = (lightmapAndBatch * 0x9E3779B97F4A7C15ull ^ shaderAndMaterial) * 0xC2B2AE3D27D4EB4Full;
        return uint32_t(h >> 32) ^ uint32_t(pass) * 0x165667B1u;
    }
};

// The distinct values of one run with their order: Insert hands out an index per distinct
// value (in the order met), Finish turns indices into ranks in value order.
template<class Value> class ValueRanks
{
public:
    void Reset(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_Values.clear();
        m_Slots.assign(capacity, -1);
        m_HaveLast = false;
    }

    uint32_t Insert(const Value& value, uint32_t hash)
    {
        if (m_HaveLast && m_LastValue == value)
            return m_LastIndex;
        const size_t mask = m_Slots.size() - 1;
        size_t slot = hash & mask;
        while (m_Slots[slot] >= 0)
        {
            if (m_Values[size_t(m_Slots[slot])] == value)
                return Remember(value, uint32_t(m_Slots[slot]));
            slot = (slot + 1) & mask;
        }
        m_Slots[slot] = int32_t(m_Values.size());
        m_Values.push_back(value);
        return Remember(value, uint32_t(m_Values.size() - 1));
    }

    void Finish()
    {
        m_Order.resize(m_Values.size());
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Order[i] = uint32_t(i);
        std::sort(m_Order.begin(), m_Order.end(), [this](uint32_t a, uint32_t b) { return m_Values[a] < m_Values[b]; });
        m_Ranks.resize(m_Values.size());
        for (size_t i = 0; i < m_Order.size(); ++i)
            m_Ranks[m_Order[i]] = uint32_t(i);
    }

    uint32_t Rank(uint32_t index) const { return m_Ranks[index]; }

private:
    uint32_t Remember(const Value& value, uint32_t index)
    {
        m_HaveLast = true;
        m_LastValue = value;
        m_LastIndex = index;
        return index;
    }

    std::vector<Value> m_Values;
    std::vector<int32_t> m_Slots;
    std::vector<uint32_t> m_Order;
    std::vector<uint32_t> m_Ranks;
    Value m_LastValue{};
    uint32_t m_LastIndex = 0;
    bool m_HaveLast = false;
};

// Signed instance IDs in unsigned order (inline: every entry of a run takes a few).
inline uint32_t OrderedID(int32_t id) { return uint32_t(id) ^ 0x80000000u; }

// A float's order as an unsigned word (both zeros alike).
inline uint32_t OrderedFloat(float value)
{
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// An item's key narrowed to the bits in which a run's keys differ, with the item's position.
struct PassSortKey
{
    uint64_t key;
    uint32_t position;
};

// Stable least-significant-byte-first radix sort by (high, low), skipping the bytes that every
// key shares; scratch and keys are working storage (scratch may be swapped with items). Where the
// differing bits fit in one word the sort moves narrowed keys and gathers the items after.
void RadixSortPassItems(std::vector<PassSortItem>& items, std::vector<PassSortItem>& scratch,
                        std::vector<PassSortKey>& keys);
} // namespace ForwardLoopImpl
