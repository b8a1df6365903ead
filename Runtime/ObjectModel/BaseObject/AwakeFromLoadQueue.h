#pragma once
// AwakeFromLoadQueue: a batch of loaded objects sorted by class into nine queues, so that they
// are registered under one lock and awoken in a fixed order: game managers (0), other assets (1),
// rigid bodies (2), 2D colliders (3), canvases (4), game objects and components (5), animators
// (6), terrain data (7) and script components last (8), the latter in script execution order.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

class AwakeFromLoadQueue
{
public:
    enum
    {
        kMaxQueues = 9
    };
    enum
    {
        kManagersQueue = 0,
        kAssetQueue = 1,
        kRigidbodyQueue = 2,
        kCollider2DQueue = 3,
        kCanvasQueue = 4,
        kGameObjectAndComponentQueue = 5,
        kAnimatorQueue = 6,
        kTerrainsQueue = 7,
        kMonoBehaviourQueue = 8
    };

    struct Item // 16 bytes
    {
        Object* object;
        int32_t instanceID;
        int32_t classID;
    };
    typedef dynamic_array<Item> ItemArray;

    explicit AwakeFromLoadQueue(MemLabelId label);
    AwakeFromLoadQueue(const AwakeFromLoadQueue&) = delete;
    AwakeFromLoadQueue& operator=(const AwakeFromLoadQueue&) = delete;

    // The queue a class is awoken in (exact tests for the script, terrain, animator and rigid
    // body classes; derivation tests for 2D colliders, components and game managers).
    static int QueueIndexForClass(int classID);

    // Appends the object (never null) to the queue of its class.
    void Add(Object& object);
    // Appends the object to the given queue, which must be QueueIndexForClass of its class (for
    // callers that have already worked it out).
    void AddToQueue(Object& object, int queueIndex);
    // Grows queues 1 to 8 to room for at least `size` items each.
    void Reserve(size_t size);
    bool IsInQueue(const Object& object) const;

    // Enters every queued object in the instance-ID table under one object-creation lock.
    void RegisterInstanceIDs();
    // Awakes queues 0 to 8 with the mode: queue 8 sorted by script execution order first (equal
    // orders by descending instance ID), the others in insertion order. With the
    // consistency-check flag, CheckConsistency runs on a queue's objects just before it wakes.
    void AwakeAll(AwakeFromLoadMode mode, bool checkConsistency = false);
    // Sorts one queue by ascending instance ID and awakes it with the mode.
    void AwakeQueue(int queueIndex, AwakeFromLoadMode mode);
    // Every queue sorted by ascending instance ID and awoken with kLoadedFromFileAwakeFromLoad,
    // after RepairLoadedLinks has run on every queued object (AwakeQueue repairs its queue's); each
    // queue's objects check their consistency first.
    void AwakeAllLoadedFromFile();
    void ClearQueue(int queueIndex);
    void Clear();

    ItemArray& GetItemArray(int queueIndex) { return m_ItemArrays[queueIndex]; }
    const ItemArray& GetItemArray(int queueIndex) const { return m_ItemArrays[queueIndex]; }
    size_t GetTotalCount() const;

private:
    static void SortByInstanceID(ItemArray& items);
    static void SortByExecutionOrder(ItemArray& items);
    static void AwakeItems(ItemArray& items, AwakeFromLoadMode mode, bool checkConsistency);
    static void RepairLoadedLinks(const ItemArray& items);

    ItemArray m_ItemArrays[kMaxQueues];
};
