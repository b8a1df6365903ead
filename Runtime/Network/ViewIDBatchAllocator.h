#pragma once
// ViewIDBatchAllocator: the batches of allocated view-ID numbers. Batch b covers the numbers
// b * batch size to (b + 1) * batch size - 1. A server records the owner of every batch it hands
// out and allocates from its own; a client keeps the batches it received. Number 0 is never
// handed out, so the all-zero ID stays unassigned.
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <utility>
#include <vector>

class ViewIDBatchAllocator
{
public:
    ViewIDBatchAllocator() { Reset(50, 100, 0, -1); }

    void Reset(int batchSize, int minimumAvailable, int serverPlayer, int ownPlayer);
    // Server: records `player` as the owner of a new batch and returns its number.
    uint32_t AddBatchOwner(int player);
    // Server: makes the batch's numbers available here (batch 0 without number 0).
    void AddServerBatch(uint32_t batch);
    // Client: a batch the server gave us.
    void ReceiveBatch(uint32_t batch);
    // The next number, or the unassigned ID when none is left.
    NetworkViewID AllocateViewID();
    // Batches to ask for so that the stock (with the pending batches) reaches the minimum.
    int BatchesToRequest() const;
    // The player owning an ID (-1 on a server for a batch never handed out).
    int FindOwner(const NetworkViewID& id) const;

    int GetBatchSize() const { return m_BatchSize; }
    void SetMinimumAvailable(int count) { m_MinimumAvailable = count; }
    int GetPendingBatches() const { return m_PendingBatches; }
    void AddPendingBatches(int count) { m_PendingBatches += count; }

private:
    std::vector<int32_t> m_BatchOwners;
    std::vector<uint32_t> m_OwnBatches;
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges; // (next number, remaining count)
    int32_t m_BatchSize = 50;
    int32_t m_MinimumAvailable = 100;
    int32_t m_PendingBatches = 0;
    int32_t m_OwnPlayer = -1;
    int32_t m_ServerPlayer = 0;
};
