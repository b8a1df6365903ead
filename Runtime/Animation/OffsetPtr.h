#pragma once
// The relative pointer and the variable-length list of compiled animation data. Every reference
// inside a compiled block is the distance from the pointer's own address to its target, so the
// block is filled in place by one reading pass and can move without pointer fixing.
#include <cstdint>

template<class T> class OffsetPtr
{
public:
    OffsetPtr() = default;
    // A copy points at the same target from its own address.
    OffsetPtr(const OffsetPtr& other) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    T* Get() const
    {
        if (m_Offset == 0 && m_High == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(&m_Offset) + Distance());
    }
    // Null for no target.
    void Set(T* target)
    {
        // The distance's high word goes into the second word: blocks of one compiled clip can lie
        // further apart than 32 bits reach (a large array gets memory of its own).
        const int64_t distance =
            target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&m_Offset));
        m_Offset = int32_t(uint32_t(uint64_t(distance)));
        m_High = uint32_t(uint64_t(distance) >> 32);
    }
    bool IsNull() const { return m_Offset == 0 && m_High == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](uint32_t index) const { return Get()[index]; }

private:
    int64_t Distance() const { return int64_t((uint64_t(m_High) << 32) | uint32_t(m_Offset)); }

    int32_t m_Offset = 0; // low word of the bytes from &m_Offset to the target; 0 with m_High 0 is null
    uint32_t m_High = 0;  // high word of that distance
};
static_assert(sizeof(OffsetPtr<float>) == 8);

// A count and the first of that many elements, contiguous in the same block; count 0 and a null
// pointer when empty.
template<class T> struct BlobArray
{
    uint32_t count = 0;
    OffsetPtr<T> data;

    T& operator[](uint32_t index) const { return data[index]; }
    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
};
