/*
 * Reads graphics commands one at a time and performs each on the real device. RunCommand serves
 * both the render thread, which loops over the command queue, and direct playback on the calling
 * thread. Playing a display list points m_CurrentStream at the list's bytes; when the list ends,
 * reading goes on where the call stood. Device ownership moves with the thread: it is released
 * before the thread starts, taken inside it, and taken back by the destructor after the join.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/DynamicBatchSources.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/threaded/GfxClientProxies.h"
#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/GfxDevice/threaded/GfxDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxWorkerPerform.h"

namespace
{
// Shared by all workers of the process. Relaxed access is enough, because the value only feeds a
// report and orders no other data.
std::atomic<uint32_t> s_LastCommand{0};

// How far the reader may get past its last release before it releases on its own: commands
// the table leaves unreleased would otherwise keep the writer from the ring's space.
size_t ReadDistance(const ThreadedStreamBuffer& stream, size_t from)
{
    // The second form covers a reader that has wrapped: in a ring of 1000 bytes with the last
    // release at 900 and the reader at 100, the distance is 100 + 1000 - 900 = 200.
    const size_t position = stream.GetReadPos();
    return position >= from ? position - from : position + stream.GetBufferSize() - from;
}
}

uint32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }

GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* commandQueue)
    : m_Temporary(kMemDynamicArray), m_CurrentStream(commandQueue), m_CommandQueue(commandQueue)
{
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_ThreadStarted)
    {
        // The join comes first, since the thread uses the device and the playback stack until its
        // loop ends.
        m_Thread.WaitForExit(true);
        m_ThreadStarted = false;
        if (m_OwnsDevice)
            SetRealGfxDeviceThreadOwner();
        if (m_Device)
            m_Device->AcquireThreadOwnership();
    }
    // Lists whose playback was cut short still hold a reference each, which popping gives back.
    while (m_PlaybackDepth > 0)
        PopDisplayList();
    if (m_OwnsDevice)
        DestroyRealGfxDevice();
}

GfxDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread, bool referenceDevice)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, referenceDevice);
    if (!device)
        return nullptr;
    SetRealGfxDevice(device);
    m_Device = device;
    // Set before the thread starts, because ThreadEntry reads it to decide whether to register
    // itself as the real device's owner thread.
    m_OwnsDevice = true;
    if (startThread)
        StartThread();
    return device;
}

GfxDevice* GfxDeviceWorker::StartupWithDevice(GfxDevice& device, bool startThread)
{
    m_Device = &device;
    m_OwnsDevice = false;
    if (startThread)
        StartThread();
    return m_Device;
}

void GfxDeviceWorker::StartThread()
{
    if (!m_CommandQueue)
        return;
    m_Thread.SetName("KavriGfxDeviceWorker");
    // Must precede Run: the new thread acquires the device as its first act.
    m_Device->ReleaseThreadOwnership();
    m_ThreadStarted = m_Thread.Run(&GfxDeviceWorker::ThreadEntry, this);
    // If the thread could not start, the calling thread takes the device back and HasThread stays
    // false.
    if (m_ThreadStarted)
        m_Thread.SetPriority(kNormalPriority);
    else
        m_Device->AcquireThreadOwnership();
}

void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker& worker = *static_cast<GfxDeviceWorker*>(data);
    worker.m_Device->AcquireThreadOwnership();
    if (worker.m_OwnsDevice)
        SetRealGfxDeviceThreadOwner();
    worker.RunLoop();
    return nullptr;
}

void GfxDeviceWorker::RunLoop()
{
    // The stream is looked up anew for each command, because starting or ending a list changes
    // m_CurrentStream in between.
    while (!m_Quit)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::GetStatistics(GfxDeviceStats& out)
{
    m_StatsLock.Lock();
    out.CopyDrawStatsFrom(m_StatsCopy);
    m_StatsLock.Unlock();
}

void GfxDeviceWorker::FreeTemporary()
{
    // Blocks held in the buffer go with it, so this may run only after the command has finished
    // with its data.
    m_Temporary.clear();
    m_Temporary.shrink_to_fit();
}

const void* GfxDeviceWorker::ReadData(ThreadedStreamBuffer& stream, size_t size, bool pointerForm, bool alwaysStreamed)
{
    // The form is not read from the stream but derived from the size, the buffer size and these
    // flags, so the writer must have chosen with the same inputs or the bytes are misread.
    GfxDataBlockRule rule;
    rule.pointerRequested = pointerForm;
    rule.alwaysStreamed = alwaysStreamed;
    rule.inlineOnly = m_PlaybackDepth > 0;
    return ReadGfxDataBlock(stream, size, SelectGfxDataBlockForm(size, stream.GetBufferSize(), rule), m_Temporary);
}

void GfxDeviceWorker::PushDisplayList(GfxDisplayList& list)
{
    // The caller's reference passes to this method: a skipped list is released here, a played one
    // in PopDisplayList. Depths 0 to 3 are accepted, so a fifth nested list is dropped.
    if (m_PlaybackDepth >= kPlaybackCapacity)
    {
        ErrorString("GfxDevice: display lists nest deeper than 4 levels; the innermost call is skipped");
        list.Release();
        return;
    }
    m_PlaybackLists[m_PlaybackDepth] = &list;
    ThreadedStreamBuffer& stream = m_PlaybackStreams[m_PlaybackDepth];
    stream.CreateReadOnly(list.GetData(), list.GetSize());
    m_CurrentStream = &stream;
    ++m_PlaybackDepth;
}

void GfxDeviceWorker::PopDisplayList()
{
    // Needs a depth of at least 1. Going from 2 to 1 ends list 1 and resumes stream 0 just after
    // its call; going from 1 to 0 resumes the command queue.
    --m_PlaybackDepth;
    GfxDisplayList* list = m_PlaybackLists[m_PlaybackDepth];
    m_PlaybackLists[m_PlaybackDepth] = nullptr;
    // The read-only stream is pointed at the next list's bytes when one is played at this depth.
    m_CurrentStream = m_PlaybackDepth > 0 ? &m_PlaybackStreams[m_PlaybackDepth - 1] : m_CommandQueue;
    if (list)
        list->Release();
}

void GfxDeviceWorker::PlayDisplayList(GfxDisplayList& list)
{
    // This reference is the one PushDisplayList takes over.
    list.AddRef();
    const int depth = m_PlaybackDepth;
    PushDisplayList(list);
    // Runs until this list and those it calls are popped. Started at depth 1, the list plays at 2
    // and the loop stops back at 1; if the push was skipped, the depth never rose and nothing
    // runs.
    while (m_PlaybackDepth > depth)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    // Applies to the command queue only, not to a list's read-only stream. With a ring of 8 MB the
    // space is handed back after at most about 1 MB of reading between commands.
    if (&stream == m_CommandQueue && ReadDistance(stream, m_LastRelease) >= stream.GetBufferSize() / 8)
    {
        stream.ReadReleaseData();
        m_LastRelease = stream.GetReadPos();
    }

    // One case per entry of the list: a listed identifier is always decoded; ReadGfxCommand
    // reports any other word and skips to the next listed one.
    GfxDevice& device = *m_Device;
    const GfxCommand command = ReadGfxCommand(stream, GetLastCommand());
    switch (command)
    {
        case kGfxCmdStreamEnded:
            // A list whose bytes ran out before its end command: its playback ends here.
            if (m_PlaybackDepth > 0 && &stream == m_CurrentStream)
                PopDisplayList();
            // Skips the store at the end, so the last command reported stays one that was
            // performed.
            return;
#define KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, ...) \
    case kGfxCmd_##Name: \
        KAVRI_GFX_PERFORM_##Worker(Name); \
        break;
#define KAVRI_GFX_COMMAND(Name, Id) \
    case kGfxCmd_##Name: \
        Perform##Name(stream, device); \
        break;
// These may follow their use above, because the case macros expand only where the list is included
// below.
#define KAVRI_GFX_PERFORM_Gen(Name) Perform<kGfxCmd_##Name>(stream, device)
#define KAVRI_GFX_PERFORM_Own(Name) Perform##Name(stream, device)
#include "Runtime/GfxDevice/GfxDeviceOperations.inc"
#undef KAVRI_GFX_PERFORM_Gen
#undef KAVRI_GFX_PERFORM_Own
    }
    // Stored after the command has run, so an undecodable word is reported together with the
    // command before it.
    s_LastCommand.store(command, std::memory_order_relaxed);
}
