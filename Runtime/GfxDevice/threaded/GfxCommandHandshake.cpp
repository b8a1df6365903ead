/*
 * Carries the signals between the thread that writes commands and the one that runs them. A
 * present is written as a command, a record and an optional argument, then read back in that same
 * order and finished by FinishPresent. Completion and present each have a semaphore, whereas
 * fences are polled.
 */
#include "Runtime/GfxDevice/threaded/GfxCommandHandshake.h"

#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"

GfxCommandHandshake::GfxCommandHandshake()
    : m_Completion(0, kGfxHandshakeSemaphoreMaximum), m_Present(0, kGfxHandshakeSemaphoreMaximum), m_FenceCount(0),
      m_LastPresentedFrame(0)
{
}

void GfxCommandHandshake::SubmitAndWaitForCompletion(ThreadedStreamBuffer& stream)
{
    // Submitting comes first: the reader could not finish commands it has not been given, and the
    // wait would not end.
    stream.WriteSubmitData();
    WaitForCompletion();
}

void GfxCommandHandshake::WritePresent(ThreadedStreamBuffer& stream, bool signalPresent, uint32_t presentCount,
                                       const void* argument)
{
    WriteGfxCommand(stream, kGfxCmd_PresentFrame);
    GfxPresentRecord record = {};
    record.signalPresent = signalPresent ? 1 : 0;
    record.hasArgument = argument != nullptr ? 1 : 0;
    record.presentCount = presentCount;
    WriteGfxValue(stream, record);
    if (argument != nullptr)
        WriteGfxItem(stream, argument, kGfxPresentArgumentSize);
    stream.WriteSubmitData();
}

GfxPresentRecord GfxCommandHandshake::ReadPresent(ThreadedStreamBuffer& stream, const void*& argument)
{
    const GfxPresentRecord record = ReadGfxValue<GfxPresentRecord>(stream);
    argument = record.hasArgument != 0 ? ReadGfxItem(stream, kGfxPresentArgumentSize) : nullptr;
    return record;
}

void GfxCommandHandshake::FinishPresent(ThreadedStreamBuffer& stream, const GfxPresentRecord& record)
{
    // Signalling a present nobody waits for would leave a count on the semaphore and let a later
    // wait through too early.
    if (record.signalPresent != 0)
        m_Present.Signal();
    m_LastPresentedFrame.store(record.presentCount, std::memory_order_release);
    stream.ReadReleaseData();
}

void GfxCommandHandshake::WaitForFence(uint32_t fence) const
{
    while (!HasPassedFence(fence))
        Thread::Sleep(0.001);
}
