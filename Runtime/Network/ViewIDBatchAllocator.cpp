/*
 * Hands out view-ID numbers from a queue of ranges and maps a number back to its owner by dividing
 * it by the batch size. Batches enter through AddServerBatch or ReceiveBatch, AllocateViewID
 * drains them in order of arrival, and BatchesToRequest compares what remains with the minimum.
 * Reset must come before any batch is added, since it empties all lists.
 */
#include "Runtime/Network/ViewIDBatchAllocator.h"

#include <algorithm>

void ViewIDBatchAllocator::Reset(int batchSize, int minimumAvailable, int serverPlayer, int ownPlayer)
{
    m_BatchOwners.clear();
    m_OwnBatches.clear();
    m_AvailableRanges.clear();
    // FindOwner and BatchesToRequest divide by the size, so it is kept at 1 or more.
    m_BatchSize = batchSize > 0 ? batchSize : 1;
    m_MinimumAvailable = minimumAvailable;
    m_ServerPlayer = serverPlayer;
    m_OwnPlayer = ownPlayer;
    m_PendingBatches = 0;
}

uint32_t ViewIDBatchAllocator::AddBatchOwner(int player)
{
    m_BatchOwners.push_back(player);
    return uint32_t(m_BatchOwners.size() - 1);
}

void ViewIDBatchAllocator::AddServerBatch(uint32_t batch)
{
    // The 64-bit product keeps a large batch number from wrapping round to low numbers that belong
    // to another batch.
    uint64_t first = uint64_t(batch) * uint64_t(m_BatchSize);
    if (first > 0xFFFFFFFFull - uint64_t(m_BatchSize))
        return; // past the numbers a view ID holds
    if (batch == 0)
        m_AvailableRanges.push_back({1u, uint32_t(m_BatchSize - 1)});
    else
        m_AvailableRanges.push_back({uint32_t(first), uint32_t(m_BatchSize)});
    // With a batch size of 1, batch 0 has no numbers left; a zero count would wrap in
    // AllocateViewID's decrement.
    if (m_AvailableRanges.back().second == 0)
        m_AvailableRanges.pop_back();
}

void ViewIDBatchAllocator::ReceiveBatch(uint32_t batch)
{
    uint64_t first = uint64_t(batch) * uint64_t(m_BatchSize);
    if (first > 0xFFFFFFFFull - uint64_t(m_BatchSize) || first == 0)
        return; // a batch no server hands a client (batch 0 is the server's)
    m_OwnBatches.push_back(batch);
    m_AvailableRanges.push_back({uint32_t(first), uint32_t(m_BatchSize)});
}

NetworkViewID ViewIDBatchAllocator::AllocateViewID()
{
    if (m_AvailableRanges.empty())
        return NetworkViewID::Unassigned();
    std::pair<uint32_t, uint32_t>& range = m_AvailableRanges.front();
    NetworkViewID id = NetworkViewID::Allocated(range.first);
    ++range.first;
    if (--range.second == 0)
        m_AvailableRanges.erase(m_AvailableRanges.begin());
    return id;
}

int ViewIDBatchAllocator::BatchesToRequest() const
{
    int64_t stock = int64_t(m_BatchSize) * m_PendingBatches;
    for (const auto& range : m_AvailableRanges)
        stock += range.second;
    if (stock >= m_MinimumAvailable)
        return 0;
    // Rounds up: a stock of 60 against 100 gives 39 / 50 + 1 = 1, an empty stock 99 / 50 + 1 = 2.
    return int((m_MinimumAvailable - stock - 1) / m_BatchSize + 1);
}

int ViewIDBatchAllocator::FindOwner(const NetworkViewID& id) const
{
    if (id.IsSceneID())
        return m_ServerPlayer;
    uint32_t batch = id.m_ID / uint32_t(m_BatchSize);
    // Without received batches the server's list decides, where the batch number is the index.
    if (m_OwnBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_OwnPlayer
                                                                                            : m_ServerPlayer;
}
