// The awakening queue puts its items in ascending instance-ID order whatever order they were
// queued in: dense runs of IDs (a file's objects) and scattered IDs alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/AwakeFromLoadQueue.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace
{
struct AwakeOrderCase
{
    const char* name;
    std::vector<int> ids;
};

// A deterministic shuffle (a fixed multiplier walks every index of a prime-sized range once).
std::vector<int> Shuffled(std::vector<int> ids)
{
    std::vector<int> out;
    const size_t n = ids.size();
    for (size_t i = 0; i < n; i++)
        out.push_back(ids[(i * 7919u) % n]);
    return out;
}

std::vector<int> Range(int first, int step, int count)
{
    std::vector<int> ids;
    for (int i = 0; i < count; i++)
        ids.push_back(first + i * step);
    return ids;
}

std::vector<int> Reversed(std::vector<int> ids)
{
    std::reverse(ids.begin(), ids.end());
    return ids;
}

TEST(PersistentManagerAwakeOrder, QueueIsOrderedByInstanceID)
{
    EnsurePersistentTestClasses();
    const AwakeOrderCase cases[] = {
        {"already ordered", Range(2, 2, 200)},
        {"dense, shuffled", Shuffled(Range(1000, 2, 997))},
        {"dense, reversed", Reversed(Range(5, 1, 300))},
        {"scattered, shuffled", Shuffled(Range(-50001, 1009, 101))},
        {"single", {42}},
    };
    for (const AwakeOrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Object*> objects;
        AwakeFromLoadQueue queue(kMemTempAlloc);
        int queueIndex = 0;
        for (int id : c.ids)
        {
            // Produced for loading, so never registered: awakening finds none of them.
            Object* object =
                Object::Produce(kClassIDPersistentTestAsset, id, kMemBaseObject, kCreationFromLoadingThread);
            ASSERT_NE(object, nullptr);
            objects.push_back(object);
            queueIndex = AwakeFromLoadQueue::QueueIndexForClass(object->GetClassID());
            queue.AddToQueue(*object, queueIndex);
        }
        queue.AwakeQueue(queueIndex, kLoadedFromFileAwakeFromLoad);

        std::vector<int> expected = c.ids;
        std::sort(expected.begin(), expected.end());
        std::vector<int> actual;
        for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(queueIndex))
        {
            actual.push_back(item.instanceID);
            EXPECT_EQ(item.object->GetInstanceID(), item.instanceID);
        }
        EXPECT_EQ(actual, expected);

        for (Object* object : objects)
        {
            DetachObjectBeforeDelete(object);
            DeleteDetachedObject(object);
        }
    }
}
} // namespace
