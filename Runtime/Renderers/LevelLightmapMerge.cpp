/*
 * Folds the lightmap settings of an additively loaded scene into the ones in use.
 * MergeLevelLightmaps finds the loaded settings in the queue and either makes them current or
 * shifts the loaded renderers' indices, appends the lightmaps and destroys the loaded object.
 * Shift and append belong together: a loaded index is right only once both are done.
 */
#include "Runtime/Renderers/LevelLightmapMerge.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
// The first lightmap settings object of the queue, loaded from its file when it is not in memory.
LightmapSettings* FindLoadedLightmapSettings(AwakeFromLoadQueue& queue)
{
    for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
        for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(q))
        {
            if (!Object::IsDerivedFromClassID(item.classID, ClassID(LightmapSettings)))
                continue;
            Object* object = item.object != nullptr ? item.object : static_cast<Object*>(PPtr<Object>(item.instanceID));
            if (LightmapSettings* settings = dynamic_pptr_cast<LightmapSettings>(object))
                return settings;
        }
    return nullptr;
}
} // namespace

void OffsetLoadedLightmapIndices(AwakeFromLoadQueue& queue, int offset)
{
    if (offset == 0)
        return;
    for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kGameObjectAndComponentQueue))
    {
        if (item.object == nullptr || !item.object->IsDerivedFrom<Renderer>())
            continue;
        Renderer& renderer = *static_cast<Renderer*>(item.object);
        for (int type = 0; type < kLightmapTypeCount; ++type)
        {
            const int index = renderer.GetLightmapIndices().indices[type];
            // Values from 0xFFFE up are markers, not list positions, so adding to them would break
            // them. With offset 3, index 2 becomes 5 and 0xFFFF stays.
            if (index < 0xFFFE)
                renderer.SetLightmapIndexInt(index + offset, LightmapType(type));
        }
    }
}

void MergeLevelLightmaps(AwakeFromLoadQueue& queue)
{
    LightmapSettings* loaded = FindLoadedLightmapSettings(queue);
    if (loaded == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    // Going on would append the current lightmaps to themselves and then destroy the object in
    // use.
    if (current == loaded)
        return;
    if (current == nullptr)
    {
        SetManagerPtrInContext(ManagerContext::kLightmapSettings, loaded);
        return;
    }
    if (!loaded->GetLightmaps().empty())
    {
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
            WarningStringObject(Format("The loaded level has a different lightmaps mode than the current one. "
                                       "Current: %d. Loaded: %d. Will use: %d.",
                                       current->GetLightmapsMode(), loaded->GetLightmapsMode(),
                                       current->GetLightmapsMode())
                                    .c_str(),
                                current->GetInstanceID());
        // Must run before the append, as the offset is the list's old length. With 3 current and 2
        // loaded lightmaps, loaded indices 0 and 1 become 3 and 4; taken afterwards, the offset
        // would be 5 and point past the end.
        OffsetLoadedLightmapIndices(queue, int(current->GetLightmaps().size()));
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    DestroySingleObject(loaded);
}
