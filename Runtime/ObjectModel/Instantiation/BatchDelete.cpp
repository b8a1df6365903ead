// The batch-deletion thread: frees destroyed objects off the main thread.
#include "Runtime/ObjectModel/Instantiation/BatchDelete.h"
#include <vector>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"

namespace
{
const size_t kBatchDeleteBufferSize = 0x80000;

// The thread and its stream; both exist only between StartBatchDeleteThread and
// StopBatchDeleteThread, and only the main thread starts, stops and writes.
struct BatchDeleteThread
{
    Thread thread;
    ThreadedStreamBuffer buffer;
};
BatchDeleteThread* s_BatchDelete = nullptr;

std::atomic<int> s_CommittedBatches{0};
std::atomic<int> s_PublishedBatches{0}; // handed to the thread
std::atomic<int> s_DeletedBatches{0};   // finished by the thread

void* BatchDeleteThreadMain(void* userData)
{
    ThreadedStreamBuffer& buffer = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const uint32_t count = buffer.ReadValueType<uint32_t>();
        if (count == 0)
        {
            buffer.ReadReleaseData();
            break;
        }
        Object* const* objects =
            static_cast<Object* const*>(buffer.GetReadDataPointer(count * sizeof(Object*), alignof(Object*)));
        if (objects != nullptr)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                if (objects[i] != nullptr)
                    DeleteDetachedObject(objects[i]);
            }
        }
        buffer.ReadReleaseData();
        s_DeletedBatches.fetch_add(1, std::memory_order_release);
    }
    return nullptr;
}

// Unregisters the objects under one lock, then hands them to the thread (or deletes them here).
// An object listed twice is detached and deleted once: after its detachment its instance ID is
// 0, and such slots are emptied. A detachment may destroy other objects of the batch (a font
// destroys the atlas texture and material it made): an object the instance ID table holds when
// the batch starts is detached only while the table still holds it, and never touched once gone.
void CommitObjects(Object** objects, int count)
{
    if (count <= 0)
        return;
    {
        AutoLockObjectCreation lock;
        std::vector<int> registeredIDs(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i)
        {
            const int id = objects[i] != nullptr ? objects[i]->GetInstanceID() : 0;
            if (id != 0 && Object::IDToPointerNoThreadCheck(id) == objects[i])
                registeredIDs[static_cast<size_t>(i)] = id;
        }
        for (int i = 0; i < count; ++i)
        {
            if (objects[i] == nullptr)
                continue;
            const int registeredID = registeredIDs[static_cast<size_t>(i)];
            const bool gone = registeredID != 0 ? Object::IDToPointerNoThreadCheck(registeredID) != objects[i]
                                                : objects[i]->GetInstanceID() == 0;
            if (gone)
                objects[i] = nullptr;
            else
                DetachObjectBeforeDelete(objects[i]);
        }
    }
    s_CommittedBatches.fetch_add(1, std::memory_order_relaxed);

    if (s_BatchDelete == nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            if (objects[i] != nullptr)
                DeleteDetachedObject(objects[i]);
        }
        return;
    }
    ThreadedStreamBuffer& buffer = s_BatchDelete->buffer;
    buffer.WriteValueType<uint32_t>(static_cast<uint32_t>(count));
    void* slots = buffer.GetWriteDataPointer(count * sizeof(Object*), alignof(Object*));
    std::copy(objects, objects + count, static_cast<Object**>(slots));
    s_PublishedBatches.fetch_add(1, std::memory_order_relaxed);
    buffer.WriteSubmitData();
}
} // namespace

DeletionBatch::DeletionBatch(int expectedCount)
    : m_Capacity(std::clamp(expectedCount, 1, static_cast<int>(kMaxBatchSize))), m_Count(0)
{
}

void DeletionBatch::Add(Object* object)
{
    m_Slots[m_Count++] = object;
    if (m_Count == m_Capacity)
    {
        Commit();
        m_Capacity = kMaxBatchSize;
    }
}

void DeletionBatch::Commit()
{
    CommitObjects(m_Slots, m_Count);
    m_Count = 0;
}

void StartBatchDeleteThread()
{
    if (s_BatchDelete != nullptr)
        return;
    s_BatchDelete = KAVRI_NEW(BatchDeleteThread, kMemGarbageCollector);
    s_BatchDelete->buffer.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteBufferSize);
    s_BatchDelete->thread.SetName("BatchDeleteObjects");
    s_BatchDelete->thread.SetPriority(kBelowNormalPriority);
    if (!s_BatchDelete->thread.Run(&BatchDeleteThreadMain, &s_BatchDelete->buffer))
    {
        // Without the thread, batches are deleted on the main thread.
        KAVRI_DELETE(s_BatchDelete, kMemGarbageCollector);
        s_BatchDelete = nullptr;
    }
}

void StopBatchDeleteThread()
{
    if (s_BatchDelete == nullptr)
        return;
    ThreadedStreamBuffer& buffer = s_BatchDelete->buffer;
    buffer.WriteValueType<uint32_t>(0);
    buffer.WriteSubmitData();
    s_BatchDelete->thread.WaitForExit();
    KAVRI_DELETE(s_BatchDelete, kMemGarbageCollector);
    s_BatchDelete = nullptr;
}

bool IsBatchDeleteThreadRunning() { return s_BatchDelete != nullptr; }

void DeleteObjectsByInstanceID(const int* instanceIDs, int count)
{
    if (instanceIDs == nullptr)
        return;
    Object* slots[DeletionBatch::kMaxBatchSize];
    for (int start = 0; start < count; start += DeletionBatch::kMaxBatchSize)
    {
        const int size = std::min(count - start, static_cast<int>(DeletionBatch::kMaxBatchSize));
        for (int i = 0; i < size; ++i)
            slots[i] = Object::IDToPointer(instanceIDs[start + i]);
        CommitObjects(slots, size);
    }
}

int GetCommittedDeletionBatchCount() { return s_CommittedBatches.load(std::memory_order_relaxed); }

void WaitForBatchDeleteThreadIdle()
{
    if (s_BatchDelete == nullptr)
        return;
    while (s_DeletedBatches.load(std::memory_order_acquire) < s_PublishedBatches.load(std::memory_order_relaxed))
        Thread::Sleep(0.001);
}
