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
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<intptr_t>(&m_Offset) + m_Offset);
    }
    // Null for no target.
    void Set(T* target)
    {
        m_Offset =
            target == nullptr ? 0 : int32_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(&m_Offset));
        m_DebugPtr = uint32_t(reinterpret_cast<uintptr_t>(target));
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](uint32_t index) const { return Get()[index]; }

private:
    int32_t m_Offset = 0;    // bytes from &m_Offset to the target; 0 is null
    uint32_t m_DebugPtr = 0; // the target's address as last set, for debuggers only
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
