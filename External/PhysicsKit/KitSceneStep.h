#pragma once
// A scene's step in flight, shared by the rigid-body and the cloth scene: Start checks the time
// step and hands the step's task to the host's dispatcher (the completion task, when given, runs
// after it); Finish waits for the task, or answers false at once while it runs and the caller does
// not block. Between the two the scene is simulating and nothing of it may change.
#include <atomic>
#include "External/PhysicsKit/KitTasks.h"

namespace PhysicsKit
{
class SceneStep
{
public:
    // run(owner) is the step's work, on the dispatcher's thread; taskName names its task.
    SceneStep(CpuDispatcher* dispatcher, const char* taskName, void (*run)(void* owner), void* owner);
    SceneStep(const SceneStep&) = delete;
    SceneStep& operator=(const SceneStep&) = delete;

    // caller names the scene's simulate call in the messages; false (reported) for a time step
    // that is not a positive number or a step not yet fetched.
    bool Start(const char* caller, float dt, LightCpuTask* completion);
    // True once the step has ended (at once when none is in flight).
    bool Finish(bool block);
    bool IsRunning() const { return m_Running; }
    float GetDt() const { return m_Dt; }
    TaskManager& GetTaskManager() { return m_TaskManager; }

private:
    class Task : public LightCpuTask
    {
    public:
        explicit Task(SceneStep& step) : m_Step(step) {}
        void run() override { m_Step.m_Run(m_Step.m_Owner); }
        void release() override;
        const char* getName() const override { return m_Step.m_TaskName; }

    private:
        SceneStep& m_Step;
    };

    TaskManager m_TaskManager;
    Task m_Task;
    const char* m_TaskName;
    void (*m_Run)(void* owner);
    void* m_Owner;
    float m_Dt = 0;
    bool m_Running = false;
    std::atomic<bool> m_Done{false};
};
} // namespace PhysicsKit
