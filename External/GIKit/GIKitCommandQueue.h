#pragma once
// The GI kit's command queue: one producer (the thread that owns the runtime, the engine's main
// thread) enqueues commands; one consumer executes them in the order they were enqueued. Threaded,
// the consumer is a thread of the queue's own, woken by each enqueue; otherwise each command runs
// at once on the enqueuing thread, so both ways execute the same commands in the same order.
//
// Flush returns once every command enqueued before it has been executed: after it, and until the
// next enqueue, the consumer touches nothing, so the producer may read what the commands wrote.
// Destroying the queue executes what is still queued, then stops its thread. A thread with
// nothing to do sleeps at once (the consumer with nothing queued, the producer in Flush): on a
// loaded machine a thread that watches for work instead takes the processor from the ones that
// have it, the owner's among them.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace GIKit
{
class Command
{
public:
    virtual ~Command() = default;
    virtual void Execute() = 0;
};

// A command that calls f (moved in; it may own what it needs, e.g. a unique_ptr).
template<class F> std::unique_ptr<Command> MakeCommand(F f)
{
    class FunctionCommand final : public Command
    {
    public:
        explicit FunctionCommand(F function) : m_Function(std::move(function)) {}
        void Execute() override { m_Function(); }

    private:
        F m_Function;
    };
    return std::make_unique<FunctionCommand>(std::move(f));
}

class CommandQueue
{
public:
    // threaded: execute on a thread of the queue's own (when it cannot be started, the queue runs
    // each command on the enqueuing thread instead).
    explicit CommandQueue(bool threaded);
    ~CommandQueue();
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    bool IsThreaded() const { return m_Thread.joinable(); }
    void Enqueue(std::unique_ptr<Command> command);
    void Flush();

private:
    void Run();

    std::mutex m_Mutex;
    std::condition_variable m_Wake;    // a command came, or the queue goes
    std::condition_variable m_Drained; // the last queued command was executed
    std::deque<std::unique_ptr<Command>> m_Pending;
    uint64_t m_Enqueued = 0, m_Executed = 0;
    bool m_Quit = false;
    std::thread m_Thread;
};
} // namespace GIKit
