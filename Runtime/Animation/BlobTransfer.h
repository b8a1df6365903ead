#pragma once
// How every transfer kind reads, writes and describes the members of compiled animation data
// (OffsetPtr.h): the records' Transfer bodies call these instead of transferring the members
// directly.
//
// - An offset pointer is stored as its target alone: a node ("OffsetPtr") whose one child
//   "data" is the target. A reader gives a null pointer a default target first (a present
//   target is read in place); a writer writes a default target for a null pointer, so the
//   stored form always holds one.
// - A blob array is stored as a "vector" of its elements; a reader gives it a new block (the
//   earlier one stays until the memory list is freed) and a count of 0 leaves it null.
// - A fixed-capacity array of N elements is stored as a "staticvector" holding all N; a reader
//   keeps the first N stored elements, and elements beyond a shorter stored array keep their
//   values.
//
// Readers take memory from the AnimationMemoryList that the transfer's user data points at (the
// owner of the data sets it before transferring). Stored counts are bounded by the stored bytes
// (the readers' array rule), never trusted beyond them.
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>
#include "Runtime/Animation/AnimationMemoryList.h"
#include "Runtime/Animation/OffsetPtr.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// The memory list readers allocate from.
template<class TransferFunction> AnimationMemoryList& BlobMemoryOf(TransferFunction& transfer)
{
    return *static_cast<AnimationMemoryList*>(transfer.GetUserData());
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
        if (pointer.IsNull() && transfer.IsReading())
            pointer.Set(AnimationMemoryListNew<T>(BlobMemoryOf(transfer)));
        if (pointer.IsNull())
        {
            T empty;
            transfer.Transfer(empty, "data");
            return;
        }
        transfer.Transfer(*pointer, "data");
    }
};

template<class T, int N, class TransferFunction>
void TransferStaticVector(T (&values)[N], const char* name, TransferFunction& transfer)
{
    BlobStaticVector<T> stored;
    stored.assign(values, values + N);
    transfer.Transfer(stored, name);
    if (transfer.IsReading())
        std::copy(stored.begin(), stored.begin() + std::min<size_t>(stored.size(), N), values);
}

template<class T, class TransferFunction>
void TransferBlobArray(BlobArray<T>& blob, const char* name, TransferFunction& transfer)
{
    // Booleans go through dynamic_array: std::vector<bool> packs bits and is not transferable.
    std::conditional_t<std::is_same_v<T, bool>, dynamic_array<bool>, std::vector<T>> stored;
    stored.assign(blob.begin(), blob.end());
    transfer.Transfer(stored, name);
    if (!transfer.IsReading())
        return;
    blob.count = uint32_t(stored.size());
    if (stored.empty())
        return blob.data.Set(nullptr);
    T* items = AnimationMemoryListNew<T>(BlobMemoryOf(transfer), stored.size());
    std::copy(stored.begin(), stored.end(), items);
    blob.data.Set(items);
}

template<class T, class TransferFunction>
void TransferOffsetPtr(OffsetPtr<T>& pointer, const char* name, TransferFunction& transfer)
{
    transfer.Transfer(pointer, name);
}
