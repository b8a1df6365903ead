/*
 * Finds the lightmap settings that came with an additively loaded scene and passes each loaded
 * terrain the current settings' lightmap count as an offset. The settings come from the managers
 * queue, terrains from any queue, and both go through ItemObject. With 3 lightmaps in the current
 * settings, each loaded terrain is shifted by 3. Nothing moves when either settings object is
 * missing, the loaded one holds no lightmaps, or the current one has none to move past.
 */
#include "Runtime/Terrain/TerrainLightmapShift.h"

#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Terrain/Terrain.h"

namespace
{
// The loading modes of an additive load (the level operation's values 1 and 5).
bool IsAdditiveLoad(LoadLevelLoadingMode mode) { return int32_t(mode) == 1 || int32_t(mode) == 5; }

Object* ItemObject(const AwakeFromLoadQueue::Item& item)
{
    // An item may carry only an instance ID, so the object is looked up by that ID when the
    // pointer is null.
    return item.object != nullptr ? item.object : static_cast<Object*>(PPtr<Object>(item.instanceID));
}

LightmapSettings* FindLoadedLightmapSettings(AwakeFromLoadQueue& queue)
{
    for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue))
        if (Object::IsDerivedFromClassID(item.classID, ClassID(LightmapSettings)))
            if (LightmapSettings* settings = dynamic_pptr_cast<LightmapSettings>(ItemObject(item)))
                return settings;
    return nullptr;
}
} // namespace

void ShiftLoadedTerrainLightmaps(const KavriStr& path, AwakeFromLoadQueue& queue, LoadLevelLoadingMode mode)
{
    (void)path;
    if (!IsAdditiveLoad(mode))
        return;
    const LightmapSettings* loaded = FindLoadedLightmapSettings(queue);
    const LightmapSettings* current = GetLightmapSettingsPtr();
    // When the loaded settings are already the current ones, their own count would be used as the
    // offset, so that case leaves too.
    if (loaded == nullptr || loaded->GetLightmaps().empty() || current == nullptr || current == loaded)
        return;
    const int offset = int(current->GetLightmaps().size());
    if (offset == 0)
        return;
    // Terrains wait in a queue of their own; any queue is searched so none is missed.
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
        for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(q))
            if (Object::IsDerivedFromClassID(item.classID, ClassID(Terrain)))
                if (Terrain* terrain = dynamic_pptr_cast<Terrain>(ItemObject(item)))
                    terrain->ShiftLightmapIndex(offset);
}
