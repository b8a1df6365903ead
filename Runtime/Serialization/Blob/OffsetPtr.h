#pragma once
// OffsetPtr: a pointer inside a relocatable blob, stored as the signed distance from the
// pointer's own address to its target (0 for null), so the blob works wherever it is copied.
//
// Layout for the running player (12 bytes, 4-byte aligned): the 32-bit offset, then an 8-byte
// slot that the blob writer leaves zero and in which readers may keep the resolved address.
// Blobs built for other targets store the offset in their own width (BlobWrite).
#include <cstddef>
#include <cstdint>
#include <cstring>

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Offset(0), m_DebugPtr{0, 0} {}
    // A copy would point elsewhere; blobs are built by the writer, not by copying pointers.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const
    {
        if (m_Offset == 0)
            return nullptr;
        return reinterpret_cast<T*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + m_Offset);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t index) const { return Get()[index]; }

    // Points at the target (null clears); the target must lie within 2 GB of the pointer, as
    // everything in one blob does. False, with the pointer cleared, when it does not.
    bool Set(T* target)
    {
        m_DebugPtr[0] = m_DebugPtr[1] = 0;
        if (target == nullptr)
        {
            m_Offset = 0;
            return true;
        }
        const intptr_t distance = reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
        if (distance == 0 || distance < INT32_MIN || distance > INT32_MAX)
        {
            m_Offset = 0;
            return false;
        }
        m_Offset = int32_t(distance);
        return true;
    }

    int32_t GetOffset() const { return m_Offset; }

    // Readers may note the resolved address here (it does not move with the blob).
    void StoreResolvedAddress()
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(Get());
        memcpy(m_DebugPtr, &address, sizeof(address));
    }

private:
    int32_t m_Offset;
    uint32_t m_DebugPtr[2];
};

static_assert(sizeof(OffsetPtr<int>) == 12, "an offset pointer of the running player is 4 + 8 bytes");
