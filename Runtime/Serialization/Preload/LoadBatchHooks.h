#pragma once
// The door through which asynchronous loads wait for work that awaking their objects starts on
// another thread (the procedural materials generate their textures on a thread of their own). A
// load's threaded work begins a new batch, so objects created by that load belong to it; the
// integration step keeps that work moving while the batch is not done; and a load reports
// completion only once its batch is done. The library that does the work installs the table when
// it starts, before any load runs, and removes it when it stops; without a table every batch is
// done at once.

struct LoadBatchHooks
{
    // A load's threaded work starts (loading thread).
    void (*beginBatch)();
    // One step of the batch's work (main thread); `stopping` while the loading thread stops.
    void (*updateWhileLoading)(bool stopping);
    // Whether the current batch's work is finished.
    bool (*isBatchDone)();
};

// Installs the table (copied); null removes it.
void SetLoadBatchHooks(const LoadBatchHooks* hooks);

// What the load operations and the preload manager call; each does nothing (or answers done)
// while no table is installed.
void BeginLoadBatch();
void UpdateLoadBatchWhileNotDone(bool stopping);
bool IsLoadBatchDone();
