#pragma once
// Tasks and their dispatch. A scene's step is a small graph of tasks: the kit submits each task
// to the host's CPU dispatcher when its references are gone, the host runs it (run, then
// release) on any thread, and a task's release lets its continuation go. The host's completion
// task is the last of the graph.
#include <atomic>
#include <cstdint>

namespace PhysicsKit
{
class TaskManager;

class BaseTask
{
public:
    virtual ~BaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    // Called by the dispatcher after run.
    virtual void release() = 0;
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    // Takes the task; runs it (run, then release) on whatever thread the host chooses.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// Hands the tasks whose references are gone to the dispatcher of its scene.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void submit(BaseTask& task);

private:
    CpuDispatcher* m_Dispatcher;
};

// A task with a reference count and an optional continuation: it is submitted when its count
// drops to 0, and its release drops one reference of its continuation.
class LightCpuTask : public BaseTask
{
public:
    // Count 1, owned by the caller, who drops it with removeReference.
    void setContinuation(TaskManager& manager, LightCpuTask* continuation);
    void addReference() { m_References.fetch_add(1, std::memory_order_relaxed); }
    void removeReference();
    int32_t getReference() const { return m_References.load(); }
    TaskManager* getTaskManager() const { return m_TaskManager; }
    void release() override;

protected:
    TaskManager* m_TaskManager = nullptr;
    LightCpuTask* m_Continuation = nullptr;
    std::atomic<int32_t> m_References{0};
};
} // namespace PhysicsKit
