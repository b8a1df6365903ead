#pragma once
// The process-wide map from TextureID to the API's texture object. Written by the thread that
// owns the real device (uploads, deletions), read by the main thread for native-pointer
// queries; it has no lock.
#include <cstddef>
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Open addressing over a power-of-two bucket array (at least 32): Jenkins' 32-bit integer hash,
// triangular probing (the i-th further probe moves i places), key 0xFFFFFFFF marks an empty
// bucket and 0xFFFFFFFE a deleted one. The table grows past half full; after a removal the next
// insert shrinks it when fewer than a fifth of the buckets are used.
class TextureIdHashMap
{
public:
    TextureIdHashMap();
    ~TextureIdHashMap();
    TextureIdHashMap(const TextureIdHashMap&) = delete;
    TextureIdHashMap& operator=(const TextureIdHashMap&) = delete;

    // Inserts, or replaces the value of a present key.
    void Update(TextureID key, void* value);
    // Leaves a tombstone; nothing when absent.
    void Remove(TextureID key);
    void* Find(TextureID key) const;

    size_t GetBucketCount() const { return m_BucketCount; }
    size_t GetElementCount() const { return m_Elements; }
    size_t GetTombstoneCount() const { return m_Tombstones; }

private:
    struct Entry
    {
        uint32_t key;
        void* value;
    };
    // Bucket of the key, or of the empty bucket where it would go.
    size_t FindBucket(TextureID key) const;
    void Rebuild(size_t bucketCount);
    void ApplyPendingShrink();

    Entry* m_Buckets;
    size_t m_BucketCount;
    size_t m_Elements;
    size_t m_Tombstones;
    bool m_ShrinkPending;
};

// The global map, set up when the first device is constructed.
namespace TextureIdMap
{
void Initialize();
void Update(TextureID texture, void* nativeTexture);
void Remove(TextureID texture);
// Null when absent.
void* Find(TextureID texture);
}

inline void* FindTextureIdInMap(TextureID texture) { return TextureIdMap::Find(texture); }
