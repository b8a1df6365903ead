#include "External/GIKit/GIKitCommandQueue.h"
#include <chrono>
#include <system_error>

namespace GIKit
{
namespace
{
// A thread about to sleep on the queue first watches for what it waits for this long: the owner
// enqueues the update's solve right after a flush and waits for it at once, and a thread put to
// sleep can take a scheduler tick to wake on a busy machine.
constexpr std::chrono::microseconds kWatchBeforeSleeping{50};

template<class Ready> bool WatchFor(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleeping;
    while (!ready())
    {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

CommandQueue::CommandQueue(bool threaded)
{
    if (!threaded)
        return;
    try
    {
        m_Thread = std::thread(&CommandQueue::Run, this);
    }
    catch (const std::system_error&)
    {
        // No thread to be had: every command then runs on the enqueuing thread.
    }
}

CommandQueue::~CommandQueue()
{
    if (!m_Thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void CommandQueue::Enqueue(std::unique_ptr<Command> command)
{
    if (command == nullptr)
        return;
    if (!m_Thread.joinable())
    {
        command->Execute();
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Enqueued;
        ++m_Executed;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Pending.push_back(std::move(command));
        ++m_Enqueued;
        m_EnqueuedSeen.store(m_Enqueued, std::memory_order_release);
    }
    m_Wake.notify_one();
}

void CommandQueue::Flush()
{
    // Only this thread enqueues, so the count it waits for is its own.
    const uint64_t enqueued = m_EnqueuedSeen.load(std::memory_order_relaxed);
    if (m_Thread.joinable() && WatchFor([&] { return m_ExecutedSeen.load(std::memory_order_acquire) == enqueued; }))
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Drained.wait(lock, [this] { return m_Executed == m_Enqueued; });
}

void CommandQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
        if (m_Pending.empty() && !m_Quit)
        {
            const uint64_t executed = m_Executed;
            lock.unlock();
            WatchFor([&] { return m_EnqueuedSeen.load(std::memory_order_acquire) != executed; });
            lock.lock();
        }
        m_Wake.wait(lock, [this] { return m_Quit || !m_Pending.empty(); });
        // Quitting executes what is still queued first: nothing enqueued is lost.
        if (m_Pending.empty())
            return;
        std::unique_ptr<Command> command = std::move(m_Pending.front());
        m_Pending.pop_front();
        lock.unlock();
        command->Execute();
        command.reset(); // what the command owned goes on this thread, before the flush returns
        lock.lock();
        ++m_Executed;
        m_ExecutedSeen.store(m_Executed, std::memory_order_release);
        if (m_Executed == m_Enqueued)
            m_Drained.notify_all();
    }
}
} // namespace GIKit
