#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"

#include <algorithm>
#include <cstdint>
#include "Runtime/ObjectModel/BaseObject/InstanceIDMap.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"

AwakeFromLoadQueue::AwakeFromLoadQueue(MemLabelId label)
{
    for (ItemArray& items : m_ItemArrays)
        items.set_memory_label(label);
}

int AwakeFromLoadQueue::QueueIndexForClass(int classID)
{
    // Exact tests first: a class derived from Rigidbody or Animator is an ordinary component.
    if (classID == ClassID(MonoBehaviour))
        return kMonoBehaviourQueue;
    if (classID == ClassID(TerrainData))
        return kTerrainsQueue;
    if (classID == ClassID(Animator))
        return kAnimatorQueue;
    if (classID == ClassID(Rigidbody) || classID == ClassID(Rigidbody2D))
        return kRigidbodyQueue;
    if (Object::IsDerivedFromClassID(classID, ClassID(Collider2D)))
        return kCollider2DQueue;
    if (classID == ClassID(Canvas))
        return kCanvasQueue;
    if (classID == ClassID(GameObject) || Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return kGameObjectAndComponentQueue;
    if (Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
        return kManagersQueue;
    return kAssetQueue;
}

void AwakeFromLoadQueue::Add(Object& object) { AddToQueue(object, QueueIndexForClass(object.GetClassID())); }

void AwakeFromLoadQueue::AddToQueue(Object& object, int queueIndex)
{
    Item item;
    item.object = &object;
    item.instanceID = object.GetInstanceID();
    item.classID = object.GetClassID();
    m_ItemArrays[queueIndex].push_back(item);
}

void AwakeFromLoadQueue::Reserve(size_t size)
{
    for (int i = 1; i < kMaxQueues; i++)
        m_ItemArrays[i].reserve(size);
}

bool AwakeFromLoadQueue::IsInQueue(const Object& object) const
{
    const ItemArray& items = m_ItemArrays[QueueIndexForClass(object.GetClassID())];
    for (const Item& item : items)
    {
        if (item.object == &object)
            return true;
    }
    return false;
}

size_t AwakeFromLoadQueue::GetTotalCount() const
{
    size_t count = 0;
    for (const ItemArray& items : m_ItemArrays)
        count += items.size();
    return count;
}

void AwakeFromLoadQueue::RegisterInstanceIDs()
{
    AutoLockObjectCreation lock;
    // One growth of the instance-ID table up front instead of a rehash in the middle of a batch.
    if (InstanceIdToObjectPtrHashMap* table = Object::GetInstanceIDTable())
        table->Reserve(GetTotalCount());
    for (ItemArray& items : m_ItemArrays)
    {
        for (const Item& item : items)
            Object::RegisterInstanceIDNoLock(item.object);
    }
}

void AwakeFromLoadQueue::SortByInstanceID(ItemArray& items)
{
    const auto byID = [](const Item& a, const Item& b) { return a.instanceID < b.instanceID; };
    if (std::is_sorted(items.begin(), items.end(), byID))
        return;
    // Batches moved from the activation map hold a file's IDs: a dense range, walked in the
    // order of the map's buckets rather than by ID. Such a batch is put in order by placing
    // every item at its offset in the range (linear time, where a comparison sort of a level's
    // tens of thousands of objects is not). The IDs of a queue are distinct, which makes the
    // result the same as the comparison sort's; a repeated ID falls back to that sort.
    const size_t count = items.size();
    int32_t smallest = items[0].instanceID;
    int32_t largest = smallest;
    for (const Item& item : items)
    {
        smallest = std::min(smallest, item.instanceID);
        largest = std::max(largest, item.instanceID);
    }
    const uint64_t range = uint64_t(int64_t(largest) - int64_t(smallest)) + 1;
    if (range <= uint64_t(count) * 4 && count < size_t(UINT32_MAX))
    {
        const uint32_t kNoItem = UINT32_MAX;
        dynamic_array<uint32_t> itemAtOffset(kMemTempAlloc);
        itemAtOffset.resize(size_t(range), kNoItem);
        bool distinct = true;
        for (size_t i = 0; i < count && distinct; i++)
        {
            uint32_t& slot = itemAtOffset[size_t(int64_t(items[i].instanceID) - int64_t(smallest))];
            distinct = slot == kNoItem;
            slot = uint32_t(i);
        }
        if (distinct)
        {
            ItemArray ordered(kMemTempAlloc);
            ordered.reserve(count);
            for (uint32_t index : itemAtOffset)
            {
                if (index != kNoItem)
                    ordered.push_back(items[index]);
            }
            std::copy(ordered.begin(), ordered.end(), items.begin());
            return;
        }
    }
    std::sort(items.begin(), items.end(), byID);
}

void AwakeFromLoadQueue::SortByExecutionOrder(ItemArray& items)
{
    // The order of each behaviour is looked up once, not in every comparison.
    struct Keyed
    {
        int order;
        Item item;
    };
    dynamic_array<Keyed> keyed(kMemTempAlloc);
    keyed.reserve(items.size());
    ScriptingHost& host = GetScriptingHost();
    for (const Item& item : items)
    {
        const int order =
            item.object != nullptr && item.classID == ClassID(MonoBehaviour) ? host.GetExecutionOrder(*item.object) : 0;
        keyed.push_back(Keyed{order, item});
    }
    // Equal orders wake in descending instance ID order.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.item.instanceID > b.item.instanceID;
    });
    for (size_t i = 0; i < keyed.size(); i++)
        items[i] = keyed[i].item;
}

void AwakeFromLoadQueue::AwakeItems(ItemArray& items, AwakeFromLoadMode mode, bool checkConsistency)
{
    // Awake code may destroy queued objects or load others, so every object is found again by
    // its instance ID rather than trusted through the stored pointer.
    if (checkConsistency)
    {
        for (const Item& item : items)
        {
            Object* object = item.instanceID != 0 ? PPtrToObject(item.instanceID) : nullptr;
            if (object != nullptr)
                object->CheckConsistency();
        }
    }
    for (const Item& item : items)
    {
        if (item.instanceID == 0)
            continue;
        Object* object = PPtrToObject(item.instanceID);
        if (object != nullptr)
            object->AwakeFromLoad(mode);
    }
}

void AwakeFromLoadQueue::AwakeAll(AwakeFromLoadMode mode, bool checkConsistency)
{
    for (int i = 0; i < kMaxQueues; i++)
    {
        if (i == kMonoBehaviourQueue)
            SortByExecutionOrder(m_ItemArrays[i]);
        AwakeItems(m_ItemArrays[i], mode, checkConsistency);
    }
}

void AwakeFromLoadQueue::RepairLoadedLinks(const ItemArray& items)
{
    for (const Item& item : items)
    {
        Object* object = item.instanceID != 0 ? Object::IDToPointer(item.instanceID) : nullptr;
        if (object != nullptr)
            object->RepairLoadedLinks();
    }
}

void AwakeFromLoadQueue::AwakeQueue(int queueIndex, AwakeFromLoadMode mode)
{
    SortByInstanceID(m_ItemArrays[queueIndex]);
    RepairLoadedLinks(m_ItemArrays[queueIndex]);
    AwakeItems(m_ItemArrays[queueIndex], mode, false);
}

void AwakeFromLoadQueue::AwakeAllLoadedFromFile()
{
    // Awakening walks hierarchies and component lists across queues (a canvas wakes before the
    // transforms it lays out), so every queue is repaired before the first one wakes. Each loaded
    // object checks its own rules (ranges, required components) before it wakes: a file's values
    // are not trusted.
    for (const ItemArray& items : m_ItemArrays)
        RepairLoadedLinks(items);
    for (int i = 0; i < kMaxQueues; i++)
    {
        SortByInstanceID(m_ItemArrays[i]);
        AwakeItems(m_ItemArrays[i], kLoadedFromFileAwakeFromLoad, true);
    }
}

void AwakeFromLoadQueue::ClearQueue(int queueIndex) { m_ItemArrays[queueIndex].clear(); }

void AwakeFromLoadQueue::Clear()
{
    for (ItemArray& items : m_ItemArrays)
        items.clear();
}
