/*
 * Counts down references between tasks and runs a task once its last one is gone. Releasing a
 * finished task drops its continuation's reference, which may submit that one in turn.
 * setContinuation must come before removeReference, since it supplies the manager that submits.
 */
#include "External/PhysicsKit/KitTasks.h"
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
void TaskManager::submit(BaseTask& task)
{
    if (m_Dispatcher != nullptr)
    {
        m_Dispatcher->submitTask(task);
        return;
    }
    // No dispatcher: the task runs at once on the calling thread.
    task.run();
    task.release();
}

void LightCpuTask::setContinuation(TaskManager& manager, LightCpuTask* continuation)
{
    m_TaskManager = &manager;
    m_Continuation = continuation;
    if (continuation != nullptr)
        continuation->addReference();
    m_References.store(1);
}

void LightCpuTask::removeReference()
{
    // fetch_sub returns the count before the drop, so just the thread that saw 1 submits.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_TaskManager == nullptr)
    {
        KIT_REPORT(kErrorInvalidOperation, "LightCpuTask::removeReference: task %s has no task manager", getName());
        return;
    }
    m_TaskManager->submit(*this);
}

void LightCpuTask::release()
{
    LightCpuTask* continuation = m_Continuation;
    // Cleared first, because removeReference may run the continuation at once, and a repeated
    // release then drops nothing.
    m_Continuation = nullptr;
    if (continuation != nullptr)
        continuation->removeReference();
}
} // namespace PhysicsKit
