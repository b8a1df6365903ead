#include "Runtime/Particles/ParticleScheduler.h"
#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/IParticleSystem.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace Particles
{
namespace
{
struct Scheduler
{
    std::vector<ParticleSystem*> activeSystems;
    JobGroupID jobGroup;
    bool needSync = false;
};

Scheduler& GetScheduler()
{
    static Scheduler s_Scheduler;
    return s_Scheduler;
}

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

bool IsActiveInHierarchy(const ParticleSystem& system)
{
    return system.GetGameObjectPtr() != nullptr && system.IsActive();
}

class ParticleSystemModule : public IParticleSystem
{
public:
    void SyncJobs() override { ParticleSystem::SyncUpdateJobs(); }
};

UpdateFinishedHook s_UpdateFinishedHook = nullptr;

void FinishUpdate(ParticleSystem& system)
{
    system.GetCore().MergeStagingParticles();
    if (s_UpdateFinishedHook != nullptr)
        s_UpdateFinishedHook(system);
}
} // namespace

void SetUpdateFinishedHook(UpdateFinishedHook hook) { s_UpdateFinishedHook = hook; }

void FinishSystemUpdate(ParticleSystem& system) { FinishUpdate(system); }

int GetActiveSystemCount() { return static_cast<int>(GetScheduler().activeSystems.size()); }

ParticleSystem* GetActiveSystem(int index) { return GetScheduler().activeSystems[static_cast<size_t>(index)]; }

void ScheduleFrameUpdate()
{
    Scheduler& scheduler = GetScheduler();
    const float deltaTime = FrameDeltaTime();
    if (!(deltaTime >= kSmallestFrameTime))
        return;
    // Systems that lost their game object or went inactive leave the list; the one moved into
    // the freed position is visited next.
    for (size_t i = 0; i < scheduler.activeSystems.size();)
    {
        ParticleSystem& system = *scheduler.activeSystems[i];
        if (!IsActiveInHierarchy(system))
        {
            system.RemoveFromActiveList();
            continue;
        }
        system.PrepareUpdate(deltaTime);
        ++i;
    }
    scheduler.needSync = true;
    std::vector<JobFuncAndData> jobs;
    jobs.reserve(scheduler.activeSystems.size());
    for (ParticleSystem* system : scheduler.activeSystems)
    {
        system->m_DeltaTime = deltaTime;
        jobs.push_back({&ParticleSystem::UpdateJob, system});
    }
    ScheduleJobGroupNoDependency(scheduler.jobGroup, jobs.data(), static_cast<int>(jobs.size()));
}

} // namespace Particles

void ParticleSystem::AddToActiveList()
{
    if (m_ActiveIndex >= 0)
        return;
    std::vector<ParticleSystem*>& list = Particles::GetScheduler().activeSystems;
    m_ActiveIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    std::vector<ParticleSystem*>& list = Particles::GetScheduler().activeSystems;
    const size_t index = static_cast<size_t>(m_ActiveIndex);
    m_ActiveIndex = -1;
    ParticleSystem* last = list.back();
    list.pop_back();
    if (last != this)
    {
        list[index] = last;
        last->m_ActiveIndex = static_cast<int32_t>(index);
    }
}

void ParticleSystem::SyncUpdateJobs()
{
    using namespace Particles;
    Scheduler& scheduler = GetScheduler();
    if (!scheduler.needSync)
        return;
    SyncJobGroup(scheduler.jobGroup);
    if (!(FrameDeltaTime() >= kSmallestFrameTime))
        return;
    for (ParticleSystem* system : scheduler.activeSystems)
        FinishUpdate(*system);
    scheduler.needSync = false;
}

namespace Particles
{
bool NeedsSync() { return GetScheduler().needSync; }

void CompleteFrameUpdate()
{
    ParticleSystem::SyncUpdateJobs();
    // Systems whose emission is over and whose last particle died are finished.
    std::vector<ParticleSystem*>& list = GetScheduler().activeSystems;
    for (size_t j = 0; j < list.size();)
    {
        ParticleSystem& system = *list[j];
        ParticleSystemRuntime& runtime = system.GetCore().runtime;
        if (system.GetCore().particles.GetCount() == 0 && runtime.playing && runtime.emissionStopped)
        {
            runtime.playing = false;
            system.RemoveFromActiveList();
        }
        else
            ++j;
    }
}

void SetupParticleSystemModule()
{
    if (GetIParticleSystem() == nullptr)
        SetIParticleSystem(KAVRI_NEW(ParticleSystemModule, kMemParticles)());
}

void CleanupParticleSystemModule()
{
    IParticleSystem* module = GetIParticleSystem();
    SetIParticleSystem(nullptr);
    if (module != nullptr)
        KAVRI_DELETE(module, kMemParticles);
}
} // namespace Particles
