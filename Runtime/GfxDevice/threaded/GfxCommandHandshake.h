#pragma once
// How the writer and the reader of the command queue wait for each other beyond the stream's
// own flow control: synchronous commands (the writer waits for completion), presents (the
// writer waits for the previous frame's present) and CPU fences (the writer polls the count of
// fences the reader has passed). The device worker owns one; the client waits on it.
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/ThreadedStreamBuffer.h"

// Fence numbers wrap at 32 bits: a fence is ahead of a count when the signed difference is
// positive, so a fence 2^31 + 1 ahead reads as passed.
inline bool IsGfxFenceAhead(uint32_t fence, uint32_t count) { return static_cast<int32_t>(fence - count) > 0; }

// The payload of a present command before its optional 36-byte argument.
struct GfxPresentRecord
{
    uint8_t signalPresent; // signal the present semaphore once the present is performed
    uint8_t hasArgument;   // a 36-byte argument follows (a frame present rather than a back-buffer one)
    uint8_t unused[2];
    uint32_t presentCount; // becomes the last presented frame
};
static_assert(sizeof(GfxPresentRecord) == 8, "the present record is two words on the stream");

enum
{
    kGfxPresentArgumentSize = 36,
    kGfxHandshakeSemaphoreMaximum = 256
};

class GfxCommandHandshake
{
public:
    GfxCommandHandshake();
    GfxCommandHandshake(const GfxCommandHandshake&) = delete;
    GfxCommandHandshake& operator=(const GfxCommandHandshake&) = delete;

    // Synchronous commands. The writer publishes the command (whose payload holds the address of
    // its result variable) and waits; the reader stores the result, then signals.
    void SubmitAndWaitForCompletion(ThreadedStreamBuffer& stream);
    void WaitForCompletion() { m_Completion.WaitForSignal(); }
    void SignalCompletion() { m_Completion.Signal(); }

    // Presents. Writer: the present command (argument null for a back-buffer present), published.
    static void WritePresent(ThreadedStreamBuffer& stream, bool signalPresent, uint32_t presentCount,
                             const void* argument);
    // Reader: the record, and the argument's address in argument (null without one).
    static GfxPresentRecord ReadPresent(ThreadedStreamBuffer& stream, const void*& argument);
    // Reader, after performing the present: signals when the record asks for it (once per
    // present), stores the present count as the last presented frame and releases.
    void FinishPresent(ThreadedStreamBuffer& stream, const GfxPresentRecord& record);
    // Writer: waits until a signalled present has been performed.
    void WaitForPresent() { m_Present.WaitForSignal(); }
    bool TryWaitForPresent() { return m_Present.TryWaitForSignal(); }
    uint32_t GetLastPresentedFrame() const { return m_LastPresentedFrame.load(std::memory_order_acquire); }

    // CPU fences. Reader: after the fence command's release, counts it.
    void PassFence() { m_FenceCount.fetch_add(1, std::memory_order_acq_rel); }
    uint32_t GetFenceCount() const { return m_FenceCount.load(std::memory_order_acquire); }
    bool HasPassedFence(uint32_t fence) const { return !IsGfxFenceAhead(fence, GetFenceCount()); }
    // Writer: polls every millisecond until the reader has passed the fence.
    void WaitForFence(uint32_t fence) const;
    // For a count that starts elsewhere than 0 (a long-running session); before the reader runs.
    void SetFenceCount(uint32_t count) { m_FenceCount.store(count, std::memory_order_release); }

private:
    Semaphore m_Completion;
    Semaphore m_Present;
    std::atomic<uint32_t> m_FenceCount;
    std::atomic<uint32_t> m_LastPresentedFrame;
};
