/*
 * Runs one step at a time as a task: Start arms and launches it, Task::release marks it done, and
 * Finish turns that mark into an ended step.
 */
#include "External/PhysicsKit/KitSceneStep.h"
#include <cmath>
#include <thread>
#include "External/PhysicsKit/KitFoundation.h"

namespace PhysicsKit
{
SceneStep::SceneStep(CpuDispatcher* dispatcher, const char* taskName, void (*run)(void* owner), void* owner)
    : m_TaskManager(dispatcher), m_Task(*this), m_TaskName(taskName), m_Run(run), m_Owner(owner)
{
}

bool SceneStep::Start(const char* caller, float dt, LightCpuTask* completion)
{
    // A NaN would pass dt <= 0 alone, hence isfinite.
    if (!std::isfinite(dt) || dt <= 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "%s: the time step %f is not positive", caller, dt);
        return false;
    }
    if (m_Running)
    {
        KIT_REPORT(kErrorInvalidOperation, "%s: the previous step has not been fetched", caller);
        return false;
    }
    m_Running = true;
    // Cleared before removeReference, after which the task may already be running on another
    // thread.
    m_Done.store(false);
    m_Dt = dt;
    m_Task.setContinuation(m_TaskManager, completion);
    m_Task.removeReference();
    return true;
}

bool SceneStep::Finish(bool block)
{
    if (!m_Running)
        return true;
    while (!m_Done.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    m_Running = false;
    return true;
}

void SceneStep::Task::release()
{
    // Set before the base release, so a completion task let go there can already fetch. The
    // release store pairs with the acquire load in Finish, making the step's writes visible.
    m_Step.m_Done.store(true, std::memory_order_release);
    LightCpuTask::release();
}
} // namespace PhysicsKit
