#include "Runtime/Particles/ParticleScheduler.h"
#include <vector>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/IParticleSystem.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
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
    ParticleSystemCore& core = system.GetCore();
    core.MergeStagingParticles();
    CarryOutSubEmitterEvents(system);
    // The update's collision events become the ones scripts and messages read.
    if (core.collisionModule.enabled || core.particles.collisionEvents.GetFinishedCount() > 0)
        core.particles.collisionEvents.SwapBuffers();
    if (s_UpdateFinishedHook != nullptr)
        s_UpdateFinishedHook(system);
}

// "OnParticleCollision" for the finished updates' events: the system's game object hears of each
// game object its particles hit, and each hit game object of the system's, once per update.
// Collected first and delivered by instance ID afterwards, so a handler that stops, clears or
// destroys a system (or the hit object) never changes a list being walked or frees an event buffer
// in use.
struct CollisionMessage
{
    int32_t receiver;
    int32_t other;
};

void CollectCollisionMessages(const ParticleSystem& system, std::vector<CollisionMessage>& out)
{
    const ParticleSystemCore& core = system.GetCore();
    if (!core.collisionModule.enabled || !core.collisionModule.collisionMessages ||
        system.GetGameObjectPtr() == nullptr)
        return;
    const int32_t self = system.GetGameObjectPtr()->GetInstanceID();
    int32_t previous = 0;
    for (const ParticleCollisionEvent& event : core.particles.collisionEvents.Finished())
    {
        const Kavri::Component* component =
            dynamic_cast<const Kavri::Component*>(Object::IDToPointer(event.componentInstanceID));
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            continue;
        const int32_t hit = component->GetGameObjectPtr()->GetInstanceID();
        if (hit == previous)
            continue; // the events are sorted by component: one message per object and update
        previous = hit;
        out.push_back({self, hit});
        if (hit != self)
            out.push_back({hit, self});
    }
}

void DeliverCollisionMessages(const std::vector<CollisionMessage>& messages)
{
    for (const CollisionMessage& message : messages)
    {
        auto* receiver = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.receiver));
        auto* other = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.other));
        if (receiver == nullptr || other == nullptr || !receiver->IsActive())
            continue;
        MessageData data;
        data.SetObject(other, ClassID(GameObject));
        receiver->SendMessageAny(kParticleCollisionEvent, data);
    }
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
    std::vector<CollisionMessage> messages;
    for (ParticleSystem* system : scheduler.activeSystems)
    {
        FinishUpdate(*system);
        CollectCollisionMessages(*system, messages);
    }
    scheduler.needSync = false;
    DeliverCollisionMessages(messages);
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
