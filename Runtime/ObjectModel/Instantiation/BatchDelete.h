#pragma once
// The main thread's side of batch deletion: objects gathered into batches of at most 256, each
// committed by leaving the instance-ID table under one lock and then handed to the
// "BatchDeleteObjects" thread, which runs the destructors and frees the memory.
class Object;

class DeletionBatch
{
public:
    enum
    {
        kMaxBatchSize = 256
    };

    // The first batch has room for min(expectedCount, 256) objects, later ones for 256.
    explicit DeletionBatch(int expectedCount);
    // Commits what is left.
    ~DeletionBatch() { Commit(); }
    DeletionBatch(const DeletionBatch&) = delete;
    DeletionBatch& operator=(const DeletionBatch&) = delete;

    // Appends the object (null is kept as an empty slot); a full batch is committed at once.
    void Add(Object* object);
    // Unregisters the objects of the batch under the object-creation lock, then publishes them to
    // the thread (or deletes them here while the thread is not running). An empty batch is not
    // published.
    void Commit();

private:
    Object* m_Slots[kMaxBatchSize];
    int m_Capacity; // 1 to 256
    int m_Count;    // slots filled
};
