/*
 * Holds which GI instance the debug view shows and the preview texture that goes with it. Every
 * step rebuilds the instance list from the scene mapping, moves the index within it, and stores
 * the chosen object's ID and system hash; UpdatePreviewTexture later turns that hash into a
 * texture. Objects are remembered by ID and not by pointer, so they may disappear between steps.
 * The single object must be created before the accessor's result is used.
 */
#include "Runtime/GI/GIDebugVisualisation.h"
#include <algorithm>
#include "Runtime/Foundation/Threads/TimeSinceStartup.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIMetaPass.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{

GIDebugVisualisation* s_GIDebugVisualisation = nullptr;
} // namespace

std::vector<GIDebugInstance> CollectGIDebugInstances()
{
    std::vector<GIDebugInstance> instances;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return instances;
    const GISceneMapping& mapping = settings->GetSceneMapping();
    for (size_t i = 0; i < mapping.m_Renderers.size(); ++i)
    {
        const GIRendererInformation& record = mapping.m_Renderers[i];
        const int id = record.renderer.GetInstanceID();
        Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
        int first = 0, chunksX = 0, chunksY = 0;
        // Of a split terrain's records, only the one that its first chunk system points to is
        // kept. If that system's rendererIndex is 7, record 7 is listed and the terrain's records
        // 8 and 9 are skipped.
        if (object != nullptr && object->GetClassID() == kGITerrainClassID &&
            mapping.FindTerrainChunks(id, first, chunksX, chunksY) && first >= 0 &&
            size_t(first) < mapping.m_Systems.size() && i != mapping.m_Systems[size_t(first)].rendererIndex)
            continue;
        GIDebugInstance item;
        item.object = object;
        if (record.systemId >= 0 && size_t(record.systemId) < mapping.m_Systems.size())
            item.systemHash = mapping.m_Systems[size_t(record.systemId)].inputSystemHash;
        instances.push_back(item);
    }
    return instances;
}

void GIDebugVisualisation::ResetRuntimeInputTextures()
{
    // The hash is cleared together with the texture, so that it does not go on describing a
    // texture that is gone.
    m_PreviewHash.Reset();
    if (m_PreviewTextureID != 0)
        if (Texture2D* texture = dynamic_pptr_cast<Texture2D>(Object::IDToPointer(m_PreviewTextureID)))
            DestroySingleObject(texture);
    m_PreviewTextureID = 0;
}

void GIDebugVisualisation::SetCycleMode(bool on)
{
    // Turning the mode on again while it is on keeps the selection and only restarts the timer.
    if (on != m_CycleMode)
    {
        m_CurrentIndex = 0;
        m_CurrentInstance = 0;
        ResetRuntimeInputTextures();
        m_CurrentSystemHash.Reset();
    }
    m_CycleMode = on;
    if (on)
    {
        m_NextCycleTime = GetTimeSinceStartup() + kCycleInterval;
        // A step of 0 selects the item at the current index without moving.
        CycleInstance(0);
    }
}

void GIDebugVisualisation::CycleInstance(int n)
{
    const std::vector<GIDebugInstance> instances = CollectGIDebugInstances();
    if (instances.empty())
        return;
    const int count = int(instances.size());
    // The remainder keeps n's sign and is smaller than count, so one correction wraps it. With 5
    // items, index 1 and n = -8: -3 + 1 = -2, then 3.
    int index = n % count + m_CurrentIndex;
    if (index >= count)
        index -= count;
    if (index < 0)
        index += count;
    // Catches an old index left over from a longer list: index 9 with 3 items and n = 0 becomes 6,
    // then 2.
    index = std::clamp(index, 0, count - 1);
    // Stored even for an item without an object, so the next step moves past it.
    m_CurrentIndex = index;
    const GIDebugInstance& item = instances[size_t(index)];
    if (item.object != nullptr)
    {
        m_CurrentInstance = item.object->GetInstanceID();
        m_CurrentSystemHash = item.systemHash;
    }
}

void GIDebugVisualisation::CycleSystem(int n)
{
    const std::vector<GIDebugInstance> instances = CollectGIDebugInstances();
    if (instances.empty() || n == 0)
        return;
    const int count = int(instances.size());
    const int direction = n < 0 ? -1 : 1;
    const int start = std::clamp(m_CurrentIndex, 0, count - 1);
    int position = start;
    while (n != 0)
    {
        position += direction;
        if (position >= count)
            position = 0;
        if (position < 0)
            position = count - 1;
        const GIDebugInstance& item = instances[size_t(position)];
        // The current hash changes with each counted step, so a run of items in one system counts
        // once. For systems A A B B C, starting at the first A with n = 2, it stops at C.
        if (item.systemHash != m_CurrentSystemHash)
        {
            m_CurrentIndex = position;
            m_CurrentInstance = item.object != nullptr ? item.object->GetInstanceID() : 0;
            m_CurrentSystemHash = item.systemHash;
            n -= direction;
        }
        else if (position == start)
            break;
    }
}

void GIDebugVisualisation::UpdateCycle(double now)
{
    if (!m_CycleMode || m_Paused || !(now > m_NextCycleTime))
        return;
    // Counted from now and not from the missed time, so a long pause gives one step, not a burst.
    m_NextCycleTime = now + kCycleInterval;
    CycleInstance(1);
}

Texture2D* GIDebugVisualisation::UpdatePreviewTexture()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (manager == nullptr)
        return nullptr;
    const Hash128 hash = manager->GetDebugTextureHash(m_CurrentSystemHash, m_TextureType);
    if (hash != m_PreviewHash)
    {
        ResetRuntimeInputTextures();
        if (Texture2D* texture = manager->CreateDebugTexture(m_CurrentSystemHash, m_TextureType))
            m_PreviewTextureID = texture->GetInstanceID();
        // Must follow the reset, which clears the hash. It is stored even if no texture was made,
        // so creation is not retried until the hash changes.
        m_PreviewHash = hash;
    }
    return m_PreviewTextureID != 0 ? dynamic_pptr_cast<Texture2D>(Object::IDToPointer(m_PreviewTextureID)) : nullptr;
}

bool HasGIDebugVisualisation() { return s_GIDebugVisualisation != nullptr; }

GIDebugVisualisation* GetGIDebugVisualisation() { return s_GIDebugVisualisation; }

void CreateGIDebugVisualisation()
{
    if (s_GIDebugVisualisation == nullptr)
        s_GIDebugVisualisation = new GIDebugVisualisation();
}

void DestroyGIDebugVisualisation()
{
    // Deleting the object does not destroy its texture, so that is done first.
    if (s_GIDebugVisualisation != nullptr)
        s_GIDebugVisualisation->ResetRuntimeInputTextures();
    delete s_GIDebugVisualisation;
    s_GIDebugVisualisation = nullptr;
}
