/*
 * Keeps one entry per light instance ID in a map until ReleaseAll empties it, which also ends the
 * life of pointers from GetEntryForLight.
 */
#include "Runtime/Rendering/Camera/ShadowMapCache.h"

#include "Runtime/Textures/TempRenderTexturePool.h"

ShadowMapCacheEntry* ShadowMapCache::GetEntryForLight(int lightInstanceID)
{
    // With keys 3 and 8, looking for 5 lands on 8, so the key must be compared too.
    EntryMap::iterator found = m_Entries.lower_bound(lightInstanceID);
    return found != m_Entries.end() && found->first == lightInstanceID ? &found->second : nullptr;
}

bool ShadowMapCache::AddEntry(int lightInstanceID, const ShadowMapCacheEntry& entry)
{
    return m_Entries.insert(EntryMap::value_type(lightInstanceID, entry)).second;
}

void ShadowMapCache::ReleaseAll()
{
    TempRenderTexturePool* pool = GetTempRenderTexturePool();
    for (EntryMap::value_type& item : m_Entries)
        if (item.second.shadowTexture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(item.second.shadowTexture);
    m_Entries.clear();
}
