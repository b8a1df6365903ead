#pragma once
// The 128 KiB buffers that carry a content stream's bytes from its producer to its decompression
// thread. One process-wide pool keeps up to 4 spare buffers; a stream holds at most 9 buffers
// (queued or being processed), so a producer that runs ahead waits, at most 0.05 s at a time and
// woken as soon as the stream gives a buffer back, and gives up (returning no buffer) once the
// stream has failed.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct WebStreamChunk
{
    static const uint32_t kCapacity = 131072;
    uint8_t* bytes;
    uint32_t filled;
};

// What the pool needs of a stream: its held-buffer count, whether it failed, and what a waiting
// producer sleeps on (signalled when a buffer comes back or the stream fails).
struct WebStreamChunkAccount
{
    std::atomic<int> heldBuffers{0};
    std::atomic<bool> failed{false};
    std::mutex waitMutex;
    std::condition_variable bufferReturned;

    void WakeProducer()
    {
        std::lock_guard<std::mutex> lock(waitMutex);
        bufferReturned.notify_all();
    }
};

namespace WebStreamChunkPool
{
// A buffer for the stream, or null once the stream has failed (or memory ran out).
uint8_t* Acquire(WebStreamChunkAccount& account);
void ReleaseChunk(WebStreamChunkAccount& account, uint8_t* buffer);
// Frees the spare buffers (the shutdown's clean-up).
void FreeSpares();
}
