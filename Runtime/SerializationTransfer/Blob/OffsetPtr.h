#pragma once
// OffsetPtr: a pointer inside a relocatable blob, stored as the signed distance from the
// pointer's own address to its target (0 for null), so a blob copied byte for byte to another
// address stays valid there. Every pointer of compiled constant data is one.
//
// Layout for the running player (8 bytes, 4-byte aligned): one signed 64-bit offset kept as two
// 32-bit words, low word first. Records that hold offset pointers keep the 4-byte packing blobs
// are laid out with, and a pointer can reach an allocation anywhere in the address space (arrays
// read from a file take their storage from an allocator, not necessarily next to the record).
// The blob writer stores a 32-bit offset followed by its sign word for the running player: the
// same bytes (BlobWrite).
//
// A copy points at the same target from its own address; a pointer copied without its target
// is meaningless.
#include <cstddef>
#include <cstdint>

template<class T> class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Words{0, 0} {}
    OffsetPtr(const OffsetPtr& other) : m_Words{0, 0} { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    bool IsNull() const { return m_Words[0] == 0 && m_Words[1] == 0; }
    T* Get() const
    {
        if (IsNull())
            return nullptr;
        const uintptr_t self = reinterpret_cast<uintptr_t>(this);
        return reinterpret_cast<T*>(self + uintptr_t(GetOffset()));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    // Points at the target (null clears). A target at the pointer's own address cannot be told
    // from null: refused (false, pointer cleared).
    bool Set(T* target)
    {
        if (target == nullptr)
        {
            SetOffset(0);
            return true;
        }
        const uintptr_t distance = reinterpret_cast<uintptr_t>(target) - reinterpret_cast<uintptr_t>(this);
        SetOffset(int64_t(distance));
        return distance != 0;
    }

    int64_t GetOffset() const { return int64_t((uint64_t(m_Words[1]) << 32) | uint64_t(m_Words[0])); }
    void SetOffset(int64_t offset)
    {
        m_Words[0] = uint32_t(uint64_t(offset));
        m_Words[1] = uint32_t(uint64_t(offset) >> 32);
    }

private:
    uint32_t m_Words[2]; // low, high: 4-byte alignment keeps records packed as blobs store them
};

static_assert(sizeof(OffsetPtr<int>) == 8, "an offset pointer of the running player is 8 bytes");
static_assert(alignof(OffsetPtr<int>) == 4, "an offset pointer keeps 4-byte record packing");
