// The content streams' chunk pool.
#include "Runtime/AssetBundles/WebStreamChunkPool.h"

#include <mutex>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include <chrono>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
// At 128 KiB a buffer, 9 buffers cap one stream at 1152 KiB of unprocessed input, and the 4 spares
// keep at most 512 KiB between uses.
const int kMostBuffersPerStream = 9;
const size_t kMostSpareBuffers = 4;

std::mutex g_PoolMutex;
std::vector<uint8_t*> g_SpareBuffers;

RegisterRuntimeInitializeAndCleanup s_ChunkPoolCallbacks(nullptr, WebStreamChunkPool::FreeSpares,
                                                         kRuntimeInitializeOrderStorage);
}

uint8_t* WebStreamChunkPool::Acquire(WebStreamChunkAccount& account)
{
    // The slot is reserved before it is checked, so two callers cannot both take the last one:
    // with 8 held the count becomes 9 and passes, with 9 held it becomes 10 and is undone below.
    while (account.heldBuffers.fetch_add(1) + 1 > kMostBuffersPerStream)
    {
        account.heldBuffers.fetch_sub(1);
        if (account.failed.load(std::memory_order_acquire))
            return nullptr;
        std::unique_lock<std::mutex> lock(account.waitMutex);
        // Waking up hands over nothing by itself; the loop must still win a slot through the
        // counter.
        account.bufferReturned.wait_for(lock, std::chrono::milliseconds(50), [&account] {
            return account.heldBuffers.load() < kMostBuffersPerStream || account.failed.load();
        });
    }
    {
        std::lock_guard<std::mutex> lock(g_PoolMutex);
        if (!g_SpareBuffers.empty())
        {
            uint8_t* buffer = g_SpareBuffers.back();
            g_SpareBuffers.pop_back();
            return buffer;
        }
    }
    uint8_t* buffer = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED_NULL(kMemFile, WebStreamChunk::kCapacity, 16));
    // The slot reserved above got no buffer, so it is given back, or the stream's limit would
    // shrink for good.
    if (buffer == nullptr)
        account.heldBuffers.fetch_sub(1);
    return buffer;
}

void WebStreamChunkPool::ReleaseChunk(WebStreamChunkAccount& account, uint8_t* buffer)
{
    // The count drops before the wake-up, since a woken producer tests it at once.
    account.heldBuffers.fetch_sub(1);
    account.WakeProducer();
    {
        std::lock_guard<std::mutex> lock(g_PoolMutex);
        if (g_SpareBuffers.size() < kMostSpareBuffers)
        {
            g_SpareBuffers.push_back(buffer);
            return;
        }
    }
    KAVRI_FREE(kMemFile, buffer);
}

void WebStreamChunkPool::FreeSpares()
{
    std::lock_guard<std::mutex> lock(g_PoolMutex);
    for (uint8_t* buffer : g_SpareBuffers)
        KAVRI_FREE(kMemFile, buffer);
    g_SpareBuffers.clear();
    g_SpareBuffers.shrink_to_fit();
}
