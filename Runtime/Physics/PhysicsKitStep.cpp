#include "Runtime/Physics/PhysicsKitStep.h"
#include <atomic>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Threads/Thread.h"

namespace
{
// The task that ends a step; whoever runs it sets the flag the main thread polls.
class StepCompletionTask : public PhysicsKit::LightCpuTask
{
public:
    explicit StepCompletionTask(const char* name) : m_Name(name) {}
    void run() override { m_Done.store(true, std::memory_order_release); }
    // It has no continuation, and once done the main thread may prepare it for the next step:
    // its release leaves its members alone.
    void release() override {}
    const char* getName() const override { return m_Name; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    void Prepare(PhysicsKit::TaskManager& manager)
    {
        m_Done.store(false);
        setContinuation(manager, nullptr);
    }

private:
    const char* m_Name;
    std::atomic<bool> m_Done{false};
};

StepCompletionTask s_SceneCompletion("Completion Task");
StepCompletionTask s_ClothCompletion("Cloth Completion Task");

template<class KitScene> bool RunStepWith(KitScene& scene, float dt, StepCompletionTask& completion)
{
    completion.Prepare(scene.getTaskManager());
    if (!scene.simulate(dt, &completion))
        return false;
    completion.removeReference();
    // The main thread helps the workers until the step's last task has run.
    while (!completion.IsDone())
        if (!ExecuteOneJobQueueJob())
            Thread::Sleep(0);
    return true;
}
} // namespace

bool RunKitStep(PhysicsKit::Scene& scene, float dt) { return RunStepWith(scene, dt, s_SceneCompletion); }

bool RunKitStep(PhysicsKit::ClothScene& scene, float dt) { return RunStepWith(scene, dt, s_ClothCompletion); }
