/*
 * Moves file reads off the calling thread: Request puts a pointer to the caller's command in
 * m_Queue and raises m_Signal, and the reader thread copies the queue into a batch and serves it
 * against a small cache of open files. Complete publishes each result, waking a sleeping waiter
 * through its event or just storing the status. Close requests travel the same queue, so they take
 * effect after the reads queued before them. The constructor starts the thread, and the destructor
 * must join it before it touches the leftover queue or the cache.
 */
#include "Runtime/SerializationTransfer/FileSystem/AsyncReadManager.h"

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
const size_t kReservedCommands = 16;
AsyncReadManager* s_Manager = nullptr;
}

AsyncReadManager::AsyncReadManager()
    : m_Queue(kMemDynamicArray), m_ThreadStarted(false), m_Signal(0, kMaxPendingSignals), m_FileStamps(),
      m_UseCounter(0)
{
    m_Queue.reserve(kReservedCommands);
    m_Thread.SetName("AsyncReadManager");
    // Started last, because the new thread may look at the queue and the semaphore at once.
    m_ThreadStarted = m_Thread.Run(&ThreadEntry, this);
}

AsyncReadManager::~AsyncReadManager()
{
    if (m_ThreadStarted)
    {
        // The quit flag must be up before the semaphore is raised. The other way round, the thread
        // could wake, find no quit request and go back to sleep, and WaitForExit would hang.
        m_Thread.SignalQuit();
        m_Signal.Signal();
        m_Thread.WaitForExit();
    }

    // Commands queued after the thread took its last batch are never served: fail them, so
    // that nobody waits for them forever.
    {
        EngineMutex::AutoLock lock(m_Lock);
        // Complete takes m_Lock again on this same thread, as it does when called from Request, so
        // the mutex has to allow nested locking.
        for (AsyncReadCommand* command : m_Queue)
            Complete(*command, false);
        m_Queue.clear();
    }
    for (int slot = 0; slot < kCachedFileCount; ++slot)
        CloseSlot(slot);
}

// --- The completion event ------------------------------------------------------------------

void AsyncReadEvent::SignalStatus(std::atomic<int32_t>& status, int32_t finalStatus)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    status.store(finalStatus, std::memory_order_release);
    m_Signaled = true;
    m_Condition.notify_one();
}

void AsyncReadEvent::WaitForStatus(const std::atomic<int32_t>& status)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // A wake-up consumes the flag before the status is checked. If m_Signaled was already true
    // while the status is still 1 (in progress), the first pass clears it and the second sleeps
    // until the next signal.
    for (;;)
    {
        m_Condition.wait(lock, [this] { return m_Signaled; });
        m_Signaled = false;
        if (status.load(std::memory_order_acquire) != kReadInProgress)
            return;
    }
}

// --- Queueing and waiting ------------------------------------------------------------------

void AsyncReadManager::Request(AsyncReadCommand& command)
{
    {
        EngineMutex::AutoLock lock(m_Lock);
        command.status.store(kReadInProgress, std::memory_order_release);
        if (!m_ThreadStarted)
        {
            Complete(command, false); // nobody would ever serve it
            return;
        }
        m_Queue.push_back(&command);
    }
    // At the maximum the release fails; the thread drains the whole queue per wake-up, so no
    // command is lost.
    m_Signal.Signal();
}

// Returns at once for a command that is finished or was never queued, since only kReadInProgress
// leads to a wait.
void AsyncReadManager::WaitDone(AsyncReadCommand& command)
{
    if (command.status.load(std::memory_order_acquire) != kReadInProgress)
        return;
    AsyncReadEvent ownEvent;
    AsyncReadEvent* event;
    bool usesOwnEvent = false;
    {
        EngineMutex::AutoLock lock(m_Lock);
        // Checked again because the command may have finished since the first look. Complete holds
        // the same lock, so either the final status is seen here or Complete sees `waiting` set
        // and signals the event.
        if (command.status.load(std::memory_order_acquire) != kReadInProgress)
            return;
        if (command.doneEvent == nullptr)
        {
            command.doneEvent = &ownEvent;
            usesOwnEvent = true;
        }
        event = command.doneEvent;
        command.waiting = true;
    }
    // Once the status is final the reader thread is done with the command (and the event), so
    // nothing below needs the manager any more.
    event->WaitForStatus(command.status);
    command.waiting = false;
    // ownEvent dies with this call, so the command must not carry its address into a later
    // request.
    if (usesOwnEvent)
        command.doneEvent = nullptr;
}

// The command and its event live on this stack frame, which works only because WaitDone does not
// return before the reader has published the result.
void AsyncReadManager::QueueAndWait(AsyncReadCommandKind kind, std::string_view path)
{
    AsyncReadEvent event;
    AsyncReadCommand command;
    command.filePath.assign(path.data(), path.size());
    command.kind = kind;
    command.doneEvent = &event;
    Request(command);
    WaitDone(command);
}

void AsyncReadManager::ForceCloseFile(std::string_view path) { QueueAndWait(kReadCommandCloseFile, path); }

void AsyncReadManager::ForceCloseAllFiles() { QueueAndWait(kReadCommandCloseAll, std::string_view()); }

// --- The reader thread ---------------------------------------------------------------------

void* AsyncReadManager::ThreadEntry(void* manager)
{
    static_cast<AsyncReadManager*>(manager)->ServeCommands();
    return nullptr;
}

void AsyncReadManager::ServeCommands()
{
    dynamic_array<AsyncReadCommand*> batch(kMemFile);
    batch.reserve(kReservedCommands);
    while (!m_Thread.IsQuitSignaled())
    {
        // One wake-up may serve several commands. If three are queued before the thread wakes, the
        // first pass takes all three and the two remaining signals lead to passes with an empty
        // batch.
        m_Signal.WaitForSignal();
        {
            // Copied out so that queueing never waits for the disk.
            EngineMutex::AutoLock lock(m_Lock);
            batch.assign(m_Queue.begin(), m_Queue.end());
            // Emptied under the same lock as the copy; a command queued between the two steps
            // would otherwise be dropped unserved.
            m_Queue.resize_uninitialized(0);
        }
        for (AsyncReadCommand* command : batch)
            Serve(*command);
        batch.resize_uninitialized(0);
    }
}

void AsyncReadManager::Serve(AsyncReadCommand& command)
{
    switch (command.kind)
    {
        case kReadCommandRead:
        {
            File* file = GetCachedFile(command.filePath);
            // A short read is a failure: asking for 4096 bytes where 1000 remain ends as
            // kReadFailed. A size of 0 succeeds as soon as the file opens.
            const bool read =
                file != nullptr && file->ReadAt(command.offset, command.buffer, command.size) == command.size;
            Complete(command, read);
            break;
        }
        case kReadCommandCloseFile:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
            {
                if (!m_FilePaths[slot].empty() && m_FilePaths[slot] == command.filePath)
                    CloseSlot(slot);
            }
            // Succeeds even when no slot held the path, since the file is then not cached anyway.
            Complete(command, true);
            break;
        case kReadCommandCloseAll:
            for (int slot = 0; slot < kCachedFileCount; ++slot)
                CloseSlot(slot);
            Complete(command, true);
            break;
        // An unknown kind still has to be completed, or its waiter would sleep forever.
        default: Complete(command, false); break;
    }
}

void AsyncReadManager::Complete(AsyncReadCommand& command, bool succeeded)
{
    EngineMutex::AutoLock lock(m_Lock);
    const int32_t status = succeeded ? kReadDone : kReadFailed;
    // Once the status is out, an owner that polls may let go of the command: nothing of it is
    // touched afterwards.
    if (command.waiting && command.doneEvent != nullptr)
        command.doneEvent->SignalStatus(command.status, status);
    else
        command.status.store(status, std::memory_order_release);
}

// --- The file cache ------------------------------------------------------------------------

File* AsyncReadManager::GetCachedFile(const KavriStr& path)
{
    // Raised before use, so the first stamp is 1 and a closed slot's 0 counts as older.
    ++m_UseCounter;
    for (int slot = 0; slot < kCachedFileCount; ++slot)
    {
        if (!m_FilePaths[slot].empty() && m_FilePaths[slot] == path)
        {
            m_FileStamps[slot] = m_UseCounter;
            return &m_Files[slot];
        }
    }

    // The slot used longest ago (the lowest index among equals).
    int oldest = 0;
    // With stamps 7, 3, 9, 0, 0 the choice goes from slot 0 to 1 and then to 3; slot 4 is equal,
    // not lower, so slot 3 is taken. Closed slots are thus filled before an open file is evicted.
    for (int slot = 1; slot < kCachedFileCount; ++slot)
    {
        if (m_FileStamps[slot] < m_FileStamps[oldest])
            oldest = slot;
    }
    // Clears the path as well as the handle. If the open below fails, the slot stays empty and
    // cannot match its former path.
    CloseSlot(oldest);
    if (!m_Files[oldest].Open(path, kReadPermission, kFileOpenNoFlags))
    {
        DebugStringToFile(Format("Could not open file %s for read", path.c_str()), 0, __FILE__, __LINE__, kError);
        return nullptr;
    }
    m_FilePaths[oldest] = path;
    m_FileStamps[oldest] = m_UseCounter;
    return &m_Files[oldest];
}

void AsyncReadManager::CloseSlot(int slot)
{
    if (m_Files[slot].IsOpen())
        m_Files[slot].Close();
    m_FilePaths[slot].clear();
    m_FileStamps[slot] = 0;
}

// --- The one manager -----------------------------------------------------------------------

void CreateAsyncReadManager()
{
    if (s_Manager == nullptr)
        s_Manager = KAVRI_NEW(AsyncReadManager, kMemFile)();
}

void ReleaseAsyncReadManager()
{
    if (s_Manager == nullptr)
        return;
    // The destructor joins the reader thread, so this call lasts until the batch in hand has been
    // served.
    KAVRI_DELETE(s_Manager, kMemFile);
    s_Manager = nullptr;
}

AsyncReadManager* GetAsyncReadManagerPtr() { return s_Manager; }

void AsyncReadRequest(AsyncReadCommand* command) { s_Manager->Request(*command); }

void AsyncReadWaitDone(AsyncReadCommand* command) { s_Manager->WaitDone(*command); }

void AsyncReadForceCloseFile(std::string_view path) { s_Manager->ForceCloseFile(path); }
