#include "External/GIKit/GIKitCommandQueue.h"
#include <system_error>

namespace GIKit
{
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
    }
    m_Wake.notify_one();
}

void CommandQueue::Flush()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Drained.wait(lock, [this] { return m_Executed == m_Enqueued; });
}

void CommandQueue::Run()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;)
    {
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
        if (m_Executed == m_Enqueued)
            m_Drained.notify_all();
    }
}
} // namespace GIKit
