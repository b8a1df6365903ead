#pragma once
// Reads of bulk data that do not block the reading thread: callers queue AsyncReadCommands and
// one thread, "AsyncReadManager", serves them in queue order. It keeps up to five files open
// between commands, so a reader walking through one file in blocks does not reopen it for
// every block; AsyncReadForceCloseFile closes a cached file so that it may be deleted, moved or
// rewritten.
//
// Any thread may queue commands and wait for them. The manager's lock covers the queue and the
// `status` and `waiting` fields of queued commands; the file cache and the reads run only on
// the reader thread, so reads of one file happen in queue order.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/SerializationTransfer/FileSystem/File.h"

enum AsyncReadStatus : int32_t
{
    kReadDone = 0,
    kReadInProgress = 1,
    kReadFailed = 2,
    kReadNotQueued = 3
};

enum AsyncReadCommandKind : int32_t
{
    kReadCommandRead = 0,
    kReadCommandCloseFile = 1, // close the cached file of filePath
    kReadCommandCloseAll = 2   // close every cached file
};

// The auto-reset event a waiter sleeps on while its command is served. The manager sets the
// command's final status and signals under the event's own lock, and the waiter checks the
// status under that lock too: so a waiter that has returned may destroy the event at once, and
// a signal left over from an earlier use cannot end a wait early.
class AsyncReadEvent
{
public:
    AsyncReadEvent() : m_Signaled(false) {}
    AsyncReadEvent(const AsyncReadEvent&) = delete;
    AsyncReadEvent& operator=(const AsyncReadEvent&) = delete;

    // Stores the final status and wakes the waiter.
    void SignalStatus(std::atomic<int32_t>& status, int32_t finalStatus);
    // Blocks until a signal arrives while the status is no longer kReadInProgress.
    void WaitForStatus(const std::atomic<int32_t>& status);

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Signaled;
};

// One request. The caller owns it and keeps it alive (and its buffer) until it has finished;
// a finished command may be queued again.
struct AsyncReadCommand
{
    KavriStr filePath;
    void* buffer = nullptr; // receives `size` bytes
    uint32_t size = 0;      // bytes to read
    int32_t offset = 0;     // file position
    // Set by the owner before first use (kReadNotQueued or kReadDone); kReadInProgress once
    // queued; kReadDone or kReadFailed when served. Safe to poll from any thread.
    std::atomic<int32_t> status{kReadNotQueued};
    int32_t kind = kReadCommandRead; // AsyncReadCommandKind
    bool waiting = false;            // a thread waits for doneEvent (under the manager's lock)
    // Signalled at completion while a thread waits. May be null: a waiter then uses an event
    // of its own for the wait.
    AsyncReadEvent* doneEvent = nullptr;
};

class AsyncReadManager
{
public:
    enum
    {
        kCachedFileCount = 5,
        kMaxPendingSignals = 256
    };

    // Starts the reader thread.
    AsyncReadManager();
    // Stops the reader thread and closes the cached files. The batch the thread has taken is
    // served to its end; commands still queued after it fail (their waiters are woken).
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    // Marks the command in progress and queues it (or fails it, when the reader thread could
    // not be started).
    void Request(AsyncReadCommand& command);
    // Returns once the command is no longer in progress.
    void WaitDone(AsyncReadCommand& command);
    // Queues a close of the cached file of the path and waits for it: afterwards no cached
    // handle of the path is open.
    void ForceCloseFile(std::string_view path);
    // The same for every cached file.
    void ForceCloseAllFiles();

private:
    static void* ThreadEntry(void* manager);
    void ServeCommands();
    void Serve(AsyncReadCommand& command);
    void Complete(AsyncReadCommand& command, bool succeeded);
    File* GetCachedFile(const KavriStr& path);
    void CloseSlot(int slot);
    void QueueAndWait(AsyncReadCommandKind kind, std::string_view path);

    dynamic_array<AsyncReadCommand*> m_Queue; // label kMemDynamicArray
    EngineMutex m_Lock;                       // guards m_Queue and the queued commands' status and waiting
    Thread m_Thread;
    bool m_ThreadStarted; // false: every command fails at once
    Semaphore m_Signal;   // released once per queued command

    // The file cache; only the reader thread touches it.
    File m_Files[kCachedFileCount];
    KavriStr m_FilePaths[kCachedFileCount];  // empty when the slot is closed
    uint32_t m_FileStamps[kCachedFileCount]; // use counter at the slot's last use
    uint32_t m_UseCounter;
};

// The engine's one manager: created during engine start (without graphics) and deleted at
// shutdown right after the persistent manager.
void CreateAsyncReadManager();
void ReleaseAsyncReadManager();
// Null before CreateAsyncReadManager and after ReleaseAsyncReadManager.
AsyncReadManager* GetAsyncReadManagerPtr();

// Shorthands for the one manager (which must exist).
void AsyncReadRequest(AsyncReadCommand* command);
void AsyncReadWaitDone(AsyncReadCommand* command);
void AsyncReadForceCloseFile(std::string_view path);
