#pragma once
// BlobArrayRef<T>: how every transfer kind sees a blob array (BlobArray.h): a 32-bit element
// count and an offset pointer to the elements, wherever the record holds them (adjacent
// members in either order, or a count shared by two arrays). A record's Transfer body wraps
// the two, with the allocator the blob takes storage from when read, and transfers the wrapper
// like any container (TransferBlobArray does this for a BlobArray member):
//
//     BlobArrayRef<float> times(m_Times, m_TimeCount, allocator);
//     transfer.Transfer(times, "m_Times");
//
// Every kind sees a "vector" of elements: the streamed kinds store the count and then the
// elements; type trees describe "vector" > "Array" > "size", "data"; the checked reader reads
// it by the array rule; the pointer-remapping kind skips it; BlobWrite writes the count and the
// offset pointer in place and the elements in a block of their own.
//
// Reading gives the array fresh storage of default elements from the allocator (its earlier
// elements stay where they were: blob memory is freed with the blob). An allocator without room, or none, leaves
// the array empty with an error; the readers then skip the stored elements.
#include <cstddef>
#include <cstdint>
#include <new>
#include "Runtime/SerializationTransfer/Blob/BlobAllocator.h"
#include "Runtime/SerializationTransfer/Blob/OffsetPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// Logs that count elements of elementSize bytes could not be allocated for a blob array.
void ReportBlobArrayAllocationFailure(size_t count, size_t elementSize, bool hasAllocator);

template<class T> class BlobArrayRef
{
public:
    typedef T value_type;

    BlobArrayRef(OffsetPtr<T>& data, uint32_t& count, BlobAllocator* allocator)
        : m_Data(data), m_Count(count), m_Allocator(allocator)
    {
    }

    // A null pointer holds no elements whatever the count says.
    size_t size() const { return m_Data.IsNull() ? 0 : m_Count; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return data(); }
    T* end() const { return data() + size(); }

    OffsetPtr<T>& GetOffsetPtr() const { return m_Data; }
    uint32_t& GetCount() const { return m_Count; }
    // Whether the count lies before the offset pointer in the record (BlobWrite writes both in
    // place, in memory order).
    bool CountComesFirst() const
    {
        return reinterpret_cast<uintptr_t>(&m_Count) < reinterpret_cast<uintptr_t>(&m_Data);
    }

    // count default elements from the allocator (none for 0). False, with the array left empty,
    // when the allocator has no room.
    bool resize(size_t count)
    {
        m_Data.Set(nullptr);
        m_Count = 0;
        if (count == 0)
            return true;
        void* storage = nullptr;
        if (m_Allocator != nullptr && count <= UINT32_MAX / sizeof(T))
            storage = m_Allocator->Allocate(count * sizeof(T), alignof(T));
        if (storage == nullptr)
        {
            ReportBlobArrayAllocationFailure(count, sizeof(T), m_Allocator != nullptr);
            return false;
        }
        T* elements = static_cast<T*>(storage);
        for (size_t i = 0; i < count; ++i)
            new (elements + i) T();
        m_Data.Set(elements);
        m_Count = uint32_t(count);
        return true;
    }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Count;
    BlobAllocator* m_Allocator;
};

template<class T> struct SerializeTraits<BlobArrayRef<T>>
{
    typedef T value_type;

    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    static constexpr bool IsContinousMemoryArray() { return true; }

    static void ResizeSTLStyleArray(BlobArrayRef<T>& data, size_t count, MemLabelId /*label*/) { data.resize(count); }

    template<class TransferFunction> static void Transfer(BlobArrayRef<T>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
};
