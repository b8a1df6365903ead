#pragma once
// BlobAllocator: where a blob being read takes the storage of its arrays. The animation data
// that holds blobs provides one per blob (it owns the memory and frees it with the blob);
// readers of blob arrays (BlobArray.h) take count x element bytes from it.
#include <cstddef>

class BlobAllocator
{
public:
    // size bytes aligned to alignment (a power of two) inside the blob being built, or null
    // when it has no room.
    virtual void* Allocate(size_t size, size_t alignment) = 0;

protected:
    ~BlobAllocator() = default;
};
