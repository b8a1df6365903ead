#pragma once
// How every transfer kind reads, writes and describes the members of compiled constant data
// (OffsetPtr.h, BlobArray.h): the records' Transfer bodies call these instead of transferring
// the members directly.
//
// - An offset pointer is stored as its target alone: a node ("OffsetPtr") whose one child
//   "data" is the target. A reader gives a null pointer a default target first (a present
//   target is read in place); a writer writes a default target for a null pointer, so the
//   stored form always holds one. The blob writer writes the pointer slot and its target in a
//   block of its own (BlobWrite.h).
// - A blob array is stored as a "vector" of its elements (BlobArrayRef.h); a reader gives it a
//   new block (the earlier one stays until the allocator is freed) and a count of 0 leaves it
//   null.
// - A fixed-capacity array of N elements is stored as a "staticvector" holding all N; a reader
//   keeps the first N stored elements, and elements beyond a shorter stored array keep their
//   values. The blob writer writes the N elements in place.
//
// Readers take memory from the BlobAllocator that the transfer's user data points at (the
// owner of the data sets it before transferring). Stored counts are bounded by the stored bytes
// (the readers' array rule), never trusted beyond them. An allocator without room leaves a
// pointer null and an array empty, and the stored data is skipped.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>
#include "Runtime/SerializationTransfer/Blob/BlobAllocator.h"
#include "Runtime/SerializationTransfer/Blob/BlobArray.h"
#include "Runtime/SerializationTransfer/Blob/BlobArrayRef.h"
#include "Runtime/SerializationTransfer/Blob/BlobWrite.h"
#include "Runtime/SerializationTransfer/Blob/OffsetPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// The allocator readers take memory from (null when the owner set none).
template<class TransferFunction> BlobAllocator* BlobAllocatorOf(TransferFunction& transfer)
{
    return static_cast<BlobAllocator*>(transfer.GetUserData());
}

// count default-constructed elements of T from the allocator, aligned to at least 4; null when
// it has no room.
template<class T> T* BlobNew(BlobAllocator& allocator, size_t count = 1)
{
    if (count > SIZE_MAX / sizeof(T))
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, alignof(T) < 4 ? 4 : alignof(T)));
    if (items == nullptr)
        return nullptr;
    for (size_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}

// A fixed-capacity array's stored form.
template<class T> struct BlobStaticVector : std::vector<T>
{
};

template<class T> struct SerializeTraits<BlobStaticVector<T>> : SerializeTraits<std::vector<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
};

template<class T> struct SerializeTraits<OffsetPtr<T>>
{
    typedef OffsetPtr<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    // The target is always stored: an array of pointers is checked against the stored bytes as
    // an array of targets (a bound of 0 would let a damaged count allocate without limit).
    static constexpr size_t MinimumStoredSize() { return std::max<size_t>(SerializeTraits<T>::MinimumStoredSize(), 1); }
    template<class TransferFunction> static void Transfer(value_type& pointer, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
        {
            transfer.Transfer(pointer, "data");
        }
        else
        {
            if (pointer.IsNull() && transfer.IsReading())
            {
                BlobAllocator* allocator = BlobAllocatorOf(transfer);
                if (allocator != nullptr)
                    pointer.Set(BlobNew<T>(*allocator));
            }
            if (pointer.IsNull())
            {
                // Nothing to read into (no room), or a null pointer written: a default target.
                T empty;
                transfer.Transfer(empty, "data");
                return;
            }
            transfer.Transfer(*pointer, "data");
        }
    }
};

template<class T, int N, class TransferFunction>
void TransferStaticVector(T (&values)[N], const char* name, TransferFunction& transfer)
{
    if constexpr (std::is_same_v<TransferFunction, BlobWrite>)
    {
        for (T& value : values)
            transfer.Transfer(value, name);
    }
    else
    {
        BlobStaticVector<T> stored;
        stored.assign(values, values + N);
        transfer.Transfer(stored, name);
        if (transfer.IsReading())
            std::copy(stored.begin(), stored.begin() + std::min<size_t>(stored.size(), N), values);
    }
}

template<class T, class TransferFunction>
void TransferBlobArray(BlobArray<T>& blob, const char* name, TransferFunction& transfer)
{
    BlobArrayRef<T> array(blob.data, blob.count, BlobAllocatorOf(transfer));
    transfer.Transfer(array, name);
}

template<class T, class TransferFunction>
void TransferOffsetPtr(OffsetPtr<T>& pointer, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(pointer, name);
}
