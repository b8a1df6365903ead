/*
 * Maps texture IDs to native texture pointers in an open-addressed hash table and keeps one
 * process-wide instance behind free functions. Probing ends only at the key or at an empty bucket,
 * so every insert leaves at least half of the buckets empty, tombstones counted as used. Removal
 * just marks the bucket and requests a shrink. Resizing happens when a new key is inserted: a
 * pending shrink first, then growth or a clean-up of tombstones, then the search for a place.
 */
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
const uint32_t kEmptyKey = 0xFFFFFFFFu;
const uint32_t kDeletedKey = 0xFFFFFFFEu;
const size_t kMinBuckets = 32;

// Spreads neighbouring IDs over the table, which uses only the low bits of the result. The
// unsigned sums are meant to wrap.
uint32_t JenkinsHash(uint32_t a)
{
    a = (a + 0x7ed55d16) + (a << 12);
    a = (a ^ 0xc761c23c) ^ (a >> 19);
    a = (a + 0x165667b1) + (a << 5);
    a = (a + 0xd3a2646c) ^ (a << 9);
    a = (a + 0xfd7046c5) + (a << 3);
    a = (a ^ 0xb55a4f09) ^ (a >> 16);
    return a;
}
}

TextureIdHashMap::TextureIdHashMap()
    : m_Buckets(nullptr), m_BucketCount(0), m_Elements(0), m_Tombstones(0), m_ShrinkPending(false)
{
    Rebuild(kMinBuckets);
}

TextureIdHashMap::~TextureIdHashMap() { KAVRI_FREE(kMemGfxDevice, m_Buckets); }

size_t TextureIdHashMap::FindBucket(TextureID key) const
{
    const size_t mask = m_BucketCount - 1;
    size_t bucket = JenkinsHash(key) & mask;
    // Tombstones are stepped over, because the key may lie beyond them. From bucket 5 the probe
    // visits 6, 8 and 11; with a power-of-two size these growing steps reach every bucket, so one
    // empty bucket is enough to end the loop.
    for (size_t probe = 1; m_Buckets[bucket].key != key && m_Buckets[bucket].key != kEmptyKey; ++probe)
        bucket = (bucket + probe) & mask;
    return bucket;
}

void* TextureIdHashMap::Find(TextureID key) const
{
    if (key == kEmptyKey || key == kDeletedKey)
        return nullptr;
    const Entry& entry = m_Buckets[FindBucket(key)];
    return entry.key == key ? entry.value : nullptr;
}

// The new count must be a power of two with room for the live elements and an empty bucket.
// Tombstones are not copied, so a rebuild at the same size cleans the table.
void TextureIdHashMap::Rebuild(size_t bucketCount)
{
    Entry* old = m_Buckets;
    const size_t oldCount = m_BucketCount;
    m_Buckets = static_cast<Entry*>(KAVRI_MALLOC(kMemGfxDevice, bucketCount * sizeof(Entry)));
    m_BucketCount = bucketCount;
    for (size_t i = 0; i < bucketCount; ++i)
        m_Buckets[i] = Entry{kEmptyKey, nullptr};
    m_Tombstones = 0;
    for (size_t i = 0; i < oldCount; ++i)
        if (old[i].key != kEmptyKey && old[i].key != kDeletedKey)
            m_Buckets[FindBucket(old[i].key)] = old[i];
    KAVRI_FREE(kMemGfxDevice, old);
}

void TextureIdHashMap::ApplyPendingShrink()
{
    if (!m_ShrinkPending)
        return;
    m_ShrinkPending = false;
    if (m_BucketCount <= kMinBuckets || double(m_Elements) >= 0.2 * double(m_BucketCount))
        return;
    size_t candidate = m_BucketCount;
    // With 100 elements, 2048 is halved to 256, where 100 is no longer below a fifth (51.2). The
    // result is under 40% full, so the growth check that follows does not undo the shrink.
    while (candidate > 65 && double(m_Elements) < 0.2 * double(candidate))
        candidate /= 2;
    Rebuild(candidate < kMinBuckets ? kMinBuckets : candidate);
}

void TextureIdHashMap::Update(TextureID key, void* value)
{
    if (key == kEmptyKey || key == kDeletedKey)
        return; // the two marker keys cannot be stored
    // Replacing a value returns before any resizing, so it moves no entries and leaves a pending
    // shrink waiting.
    size_t bucket = FindBucket(key);
    if (m_Buckets[bucket].key == key)
    {
        m_Buckets[bucket].value = value;
        return;
    }
    ApplyPendingShrink();
    // Tombstones count against the grow threshold too: a table full of them would leave no
    // empty bucket to end a probe.
    if (m_Elements + m_Tombstones + 1 > m_BucketCount / 2)
    {
        size_t size = kMinBuckets;
        // Sized by live elements alone: 10 of them with 6 tombstones in 32 buckets trigger a
        // rebuild, but again at 32.
        while (m_Elements + 1 > size / 2)
            size *= 2;
        Rebuild(size);
    }
    const size_t mask = m_BucketCount - 1;
    // Probes afresh, since a rebuild makes the bucket found above stale. The key is known to be
    // absent, so the first tombstone on the path can take it.
    bucket = JenkinsHash(key) & mask;
    size_t tombstone = SIZE_MAX;
    for (size_t probe = 1; m_Buckets[bucket].key != kEmptyKey; ++probe)
    {
        if (m_Buckets[bucket].key == kDeletedKey && tombstone == SIZE_MAX)
            tombstone = bucket;
        bucket = (bucket + probe) & mask;
    }
    if (tombstone != SIZE_MAX)
    {
        bucket = tombstone;
        --m_Tombstones;
    }
    m_Buckets[bucket] = Entry{key, value};
    ++m_Elements;
}

void TextureIdHashMap::Remove(TextureID key)
{
    // A marker key would match an empty or deleted bucket and lower the element count with nothing
    // removed.
    if (key == kEmptyKey || key == kDeletedKey)
        return;
    const size_t bucket = FindBucket(key);
    if (m_Buckets[bucket].key != key)
        return;
    // Marking the bucket empty instead would cut off keys whose probe path runs through it.
    m_Buckets[bucket] = Entry{kDeletedKey, nullptr};
    --m_Elements;
    ++m_Tombstones;
    m_ShrinkPending = true;
}

namespace
{
TextureIdHashMap* s_Map = nullptr;
}

namespace TextureIdMap
{
void Initialize()
{
    // Lives for the whole process, like the textures it names.
    if (!s_Map)
        s_Map = KAVRI_NEW(TextureIdHashMap, kMemGfxDevice)();
}

void Update(TextureID texture, void* nativeTexture)
{
    Initialize();
    s_Map->Update(texture, nativeTexture);
}

void Remove(TextureID texture)
{
    if (s_Map)
        s_Map->Remove(texture);
}

void* Find(TextureID texture) { return s_Map ? s_Map->Find(texture) : nullptr; }
}
