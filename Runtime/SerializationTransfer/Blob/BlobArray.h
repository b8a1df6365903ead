#pragma once
// BlobArray<T>: the variable-length list of compiled constant data, an unsigned 32-bit count
// followed by an offset pointer to that many contiguous elements in the same blob (or in the
// allocator the blob was read into). Count 0 goes with a null pointer.
//
// Records transfer it with TransferBlobArray (BlobTransfer.h); two arrays that share one count
// transfer through BlobArrayRef (BlobArrayRef.h) instead.
#include <cstdint>
#include "Runtime/SerializationTransfer/Blob/OffsetPtr.h"

template<class T> struct BlobArray
{
    typedef T value_type;

    uint32_t count = 0;
    OffsetPtr<T> data;

    T& operator[](uint32_t index) const { return data[index]; }
    T* begin() const { return data.Get(); }
    T* end() const { return data.Get() + count; }
};
