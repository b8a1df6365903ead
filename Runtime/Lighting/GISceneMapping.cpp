// The realtime-GI scene mapping's lookups (declared with the mapping in LightmapSettings.h).
#include <algorithm>
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/BaseRenderer.h"

// Builds pairs of instance ID and record index, sorted by ID for the binary search in
// FindRenderer. It must run again whenever m_Renderers changes, or lookups use old indices.
void GISceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.emplace_back(m_Renderers[i].renderer.GetInstanceID(), int32_t(i));
    // The stable sort keeps records with equal IDs in list order, so unique keeps the first one:
    // IDs 7, 3, 7 end as (3, 1), (7, 0).
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_RendererLookup.erase(std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                                       [](const auto& a, const auto& b) { return a.first == b.first; }),
                           m_RendererLookup.end());
}

// The result points into m_Systems, so it does not outlive a change of that list; null means no
// system has the hash.
const GISystemInformation* GISceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[size_t(index)] : nullptr;
}

// Searches from the front, so the first of several systems with the same hash wins; -1 means none.
int GISceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int(i);
    return -1;
}

bool GISceneMapping::HasRadiositySystem(const Hash128& radiositySystemHash) const
{
    return std::any_of(m_Systems.begin(), m_Systems.end(), [&](const GISystemInformation& system) {
        return system.radiositySystemHash == radiositySystemHash;
    });
}

// Accepts null so that the result of FindSystem can be passed straight in, as FindAtlas does. An
// atlas index outside the list also gives null.
const GISystemAtlasInformation* GISceneMapping::GetAtlas(const GISystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || size_t(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const GISystemAtlasInformation* GISceneMapping::FindAtlas(const Hash128& inputSystemHash) const
{
    return GetAtlas(FindSystem(inputSystemHash));
}

const GIRendererInformation* GISceneMapping::GetSystemRenderer(int systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return nullptr;
    // The index is unsigned, so the upper bound is the only one to check. This is the first record
    // of the system's run in m_Renderers.
    const uint32_t first = m_Systems[size_t(systemIndex)].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

int GISceneMapping::GetSystemRendererCount(int systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return 0;
    // The stored size is returned as it is, without comparing it to the length of m_Renderers.
    return int(m_Systems[size_t(systemIndex)].rendererSize);
}

void GISceneMapping::GetAllInputSystemHashes(std::vector<Hash128>& out) const
{
    out.resize(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].inputSystemHash;
}

const GIRendererInformation* GISceneMapping::FindRenderer(int instanceID) const
{
    const auto found = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), instanceID,
                                        [](const auto& entry, int id) { return entry.first < id; });
    // lower_bound stops at the first ID that is not smaller, which may be a different one, so
    // equality still has to be tested.
    if (found == m_RendererLookup.end() || found->first != instanceID)
        return nullptr;
    // Guards against a lookup built when m_Renderers was longer.
    return size_t(found->second) < m_Renderers.size() ? &m_Renderers[size_t(found->second)] : nullptr;
}

Hash128 GISceneMapping::GetInstanceHash(int instanceID) const
{
    const GIRendererInformation* record = FindRenderer(instanceID);
    return record != nullptr ? record->instanceHash : Hash128();
}

// Goes from renderer to record to system. An unknown renderer and a systemId outside the list both
// give a default Hash128.
Hash128 GISceneMapping::GetInputSystemHash(int instanceID) const
{
    const GIRendererInformation* record = FindRenderer(instanceID);
    if (record == nullptr || record->systemId < 0 || size_t(record->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[size_t(record->systemId)].inputSystemHash;
}

// A terrain is recognised by the first renderer record of its first chunk system. A true result
// also means that GetSystemRenderer returns a record for that system, which
// GetInstanceHashIncludingTerrain relies on.
bool GISceneMapping::IsTerrainListOf(const GITerrainChunksInformation& chunks, int instanceID) const
{
    const GIRendererInformation* first = GetSystemRenderer(chunks.firstSystemId);
    return first != nullptr && first->renderer.GetInstanceID() == instanceID;
}

Hash128 GISceneMapping::GetInstanceHashIncludingTerrain(int instanceID) const
{
    for (const GITerrainChunksInformation& chunks : m_TerrainChunks)
        if (IsTerrainListOf(chunks, instanceID))
            return GetSystemRenderer(chunks.firstSystemId)->instanceHash;
    return GetInstanceHash(instanceID);
}

// The three outputs are written only on success, so callers must look at the result first.
bool GISceneMapping::FindTerrainChunks(int terrainInstanceID, int& firstSystem, int& chunksX, int& chunksY) const
{
    for (const GITerrainChunksInformation& chunks : m_TerrainChunks)
        if (IsTerrainListOf(chunks, terrainInstanceID))
        {
            firstSystem = chunks.firstSystemId;
            chunksX = chunks.numChunksInX;
            chunksY = chunks.numChunksInY;
            return true;
        }
    return false;
}

bool GISceneMapping::GetTerrainChunkCounts(const Hash128& inputSystemHash, int& chunksX, int& chunksY) const
{
    // Only the first system of each terrain is compared; the hash of a later chunk gives false.
    for (const GITerrainChunksInformation& chunks : m_TerrainChunks)
        if (chunks.firstSystemId >= 0 && size_t(chunks.firstSystemId) < m_Systems.size() &&
            m_Systems[size_t(chunks.firstSystemId)].inputSystemHash == inputSystemHash)
        {
            chunksX = chunks.numChunksInX;
            chunksY = chunks.numChunksInY;
            return true;
        }
    return false;
}

bool GISceneMapping::GetTerrainChunkST(int terrainInstanceID, const Hash128& inputSystemHash, Vector4f& out) const
{
    for (const GITerrainChunksInformation& chunks : m_TerrainChunks)
    {
        // Counts of 0 or less are skipped before they are used as divisors below.
        if (chunks.numChunksInX <= 0 || chunks.numChunksInY <= 0 || !IsTerrainListOf(chunks, terrainInstanceID))
            continue;
        // The chunk counts are positive int32 values: their product fits 64 bits.
        const int64_t count = int64_t(chunks.numChunksInX) * int64_t(chunks.numChunksInY);
        for (int64_t j = 0; j < count; ++j)
        {
            const int64_t system = int64_t(chunks.firstSystemId) + j;
            // System indices rise with j, so once one is past the end no later chunk can match.
            if (system < 0 || system >= int64_t(m_Systems.size()))
                break;
            if (m_Systems[size_t(system)].inputSystemHash != inputSystemHash)
                continue;
            const float x = float(chunks.numChunksInX), y = float(chunks.numChunksInY);
            // Chunks lie row by row, X running fastest. With 4 x 2 chunks, j = 6 is column 2 of
            // row 1: scale (0.25, 0.5) and offset (2 / 4, 1 / 2) = (0.5, 0.5).
            out = Vector4f(1.0f / x, 1.0f / y, float(j % chunks.numChunksInX) / x, float(j / chunks.numChunksInX) / y);
            return true;
        }
    }
    return false;
}

// For a statically batched renderer, returns the transform that gives the record's ST when applied
// after the renderer's own one; otherwise the record's ST is used directly.
Vector4f GetRealtimeLightmapST(const BaseRenderer* renderer, const GIRendererInformation& record)
{
    const Vector4f& st = record.dynamicLightmapSTInSystem;
    if (renderer == nullptr || renderer->GetStaticBatchIndex() == 0)
        return st;
    const Vector4f& own = renderer->GetLightmapST(kDynamicLightmap);
    // With an own scale of 0.5 and offset of 0.25, and a record scale of 0.25 and offset of 0.5,
    // the result is scale 0.5 and offset 0.5 - 0.25 * 0.5 = 0.375. The renderer's own scales must
    // not be 0.
    const float scaleX = st.x / own.x, scaleY = st.y / own.y;
    return Vector4f(scaleX, scaleY, st.z - own.z * scaleX, st.w - own.w * scaleY);
}
