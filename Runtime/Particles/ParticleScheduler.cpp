/*
 * Drives the frame's particle updates in two steps with jobs running in between.
 * ScheduleFrameUpdate drops inactive systems, prepares the rest on the main thread, deals out ray
 * budgets and starts one job per system. SyncUpdateJobs waits for the jobs, finishes each system
 * and then sends the collision messages; CompleteFrameUpdate calls it and afterwards retires the
 * systems that have run out. One Scheduler instance holds the list, the two job groups and the
 * needSync flag that ties the steps together. Operations that change particles call SyncUpdateJobs
 * first, so that no job is still working on them.
 */
#include "Runtime/Particles/ParticleScheduler.h"
#include <algorithm>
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
#include "Runtime/Rendering/Settings/QualitySettings.h"

namespace Particles
{
namespace
{
struct Scheduler
{
    // The pointers are not owned: a system takes itself out in MainThreadCleanup before it is
    // destroyed. Removal moves the last entry into the gap, so the order is not stable.
    std::vector<ParticleSystem*> activeSystems;
    JobGroupID worldCollisionJobGroup; // systems with collisions: waited for before the frame goes on
    // Systems without collisions. Their jobs may still be running when ScheduleFrameUpdate
    // returns, until SyncUpdateJobs waits for them.
    JobGroupID jobGroup;
    // Set before the jobs are scheduled and cleared once the listed systems are finished, so a
    // further sync in the same frame returns at once.
    bool needSync = false;
};

Scheduler& GetScheduler()
{
    static Scheduler s_Scheduler;
    return s_Scheduler;
}

// Without a time manager the result is 0, which is below kSmallestFrameTime, so nothing is
// scheduled or finished.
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

// Must run after the system's job has ended, because it changes the storage the job works on. The
// event swap also happens with collisions switched off while finished events remain from before.
// The hook comes last, so it finds the particles merged and the events swapped.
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

// "OnParticleCollision" for the finished updates' events: for each collided component, once per
// update, the system's game object hears of the component's game object and then that game
// object of the system's (two colliders of one game object make two pairs). Collected first and
// delivered by instance ID afterwards, so a handler that stops, clears or destroys a system (or
// the hit object) never changes a list being walked or frees an event buffer in use.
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
    // The events are sorted by component; one that no longer resolves is not remembered, so a
    // later event of the same ID tries again.
    int32_t previous = -1;
    // Example: a system on game object 7 has events for components 20, 20 and 31, all on game
    // object 9. The second 20 is skipped, which leaves (7, 9), (9, 7) for component 20 and the
    // same pair again for 31.
    for (const ParticleCollisionEvent& event : core.particles.collisionEvents.Finished())
    {
        if (event.componentInstanceID == previous)
            continue;
        const Kavri::Component* component =
            dynamic_cast<const Kavri::Component*>(Object::IDToPointer(event.componentInstanceID));
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            continue;
        previous = event.componentInstanceID;
        const int32_t hit = component->GetGameObjectPtr()->GetInstanceID();
        out.push_back({self, hit});
        out.push_back({hit, self});
    }
}

void DeliverCollisionMessages(const std::vector<CollisionMessage>& messages)
{
    for (const CollisionMessage& message : messages)
    {
        // Both IDs are resolved anew for each message, since an earlier handler may have destroyed
        // either object or deactivated the receiver; such a message is dropped.
        auto* receiver = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.receiver));
        auto* other = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.other));
        if (receiver == nullptr || other == nullptr || !receiver->IsActive())
            continue;
        MessageData data;
        data.SetObject(other, ClassID(GameObject));
        receiver->SendMessageAny(kParticleCollisionEvent, data);
    }
}

// Uses the budget of a default-constructed QualitySetting when there is no settings object or it
// holds no quality levels.
int32_t CurrentRaycastBudget()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 ? quality->GetCurrent().particleRaycastBudget
                                                                        : QualitySetting().particleRaycastBudget;
}
} // namespace

// Passes over the list in turn: count the systems that share the budget, deal out even shares,
// hand on the rest, advance the skip countdowns. The countdowns move only in the last pass, so
// counting and sharing select the same systems. It has to run before the jobs start, because they
// read m_RayBudget.
void AssignRayBudgets()
{
    const std::vector<ParticleSystem*>& list = GetScheduler().activeSystems;
    int64_t limited = 0;
    for (ParticleSystem* system : list)
    {
        const CollisionModule& collision = system->GetCore().collisionModule;
        const int32_t quality = collision.quality;
        // A change of quality restarts the skip cycle. With quality 2 the countdown runs 4, 3, 2,
        // 1, 0, so the first cast comes on the fifth frame; other qualities skip no frames and
        // stay at 0.
        if (quality != system->m_LastCollisionQuality)
        {
            system->m_CollisionSkipFrames = quality == 2 ? 4 : 0;
            system->m_CollisionSkipCountdown = system->m_CollisionSkipFrames;
            system->m_LastCollisionQuality = quality;
        }
        // Cleared first, so a system that casts nothing this frame does not keep the previous
        // frame's budget.
        system->m_RayBudget = 0;
        if (IsActiveInHierarchy(*system) && collision.enabled && collision.type != kCollisionPlanes &&
            system->m_CollisionSkipCountdown == 0)
        {
            if (quality == 0)
                system->m_RayBudget = int32_t(system->GetCore().particles.GetCount());
            else
                ++limited;
        }
    }
    // Has to match the condition under which the loop above counts a system; otherwise the shares
    // would be divided by the wrong number.
    auto isLimited = [](const ParticleSystem& system) {
        const CollisionModule& collision = system.GetCore().collisionModule;
        return IsActiveInHierarchy(system) && collision.enabled && collision.type != kCollisionPlanes &&
               collision.quality != 0 && system.m_CollisionSkipCountdown == 0;
    };
    if (limited > 0)
    {
        int64_t budget = std::max<int64_t>(CurrentRaycastBudget(), 0);
        // Example: a budget of 100 and three systems with 10, 50 and 80 particles give a share of
        // 33. They take 10, 33 and 33, which leaves 24; the next pass gives 17 to the second and
        // the last 7 to the third, ending at 10, 50 and 40.
        const int64_t share = budget / limited;
        for (ParticleSystem* system : list)
        {
            if (!isLimited(*system))
                continue;
            const int64_t rays = std::min<int64_t>(share, int64_t(system->GetCore().particles.GetCount()));
            system->m_RayBudget = int32_t(rays);
            budget = std::max<int64_t>(budget - rays, 0);
        }
        // What the even shares left goes to the systems with more particles, in list order.
        for (ParticleSystem* system : list)
        {
            if (!isLimited(*system))
                continue;
            const int64_t rays =
                std::min<int64_t>(int64_t(system->GetCore().particles.GetCount()) - system->m_RayBudget, budget);
            system->m_RayBudget += int32_t(std::max<int64_t>(rays, 0));
            budget -= std::max<int64_t>(rays, 0);
        }
    }
    for (ParticleSystem* system : list)
    {
        if (system->m_CollisionSkipCountdown > 0)
            --system->m_CollisionSkipCountdown;
        else
            system->m_CollisionSkipCountdown = system->m_CollisionSkipFrames;
    }
}

void SetUpdateFinishedHook(UpdateFinishedHook hook) { s_UpdateFinishedHook = hook; }

namespace
{
RendererStateHook s_RendererStateHook = nullptr;
}

void SetRendererStateHook(RendererStateHook hook) { s_RendererStateHook = hook; }

ParticleRendererState GetRendererState(const ParticleSystem& system)
{
    return s_RendererStateHook != nullptr ? s_RendererStateHook(system) : ParticleRendererState();
}

// Unlike the finish in SyncUpdateJobs, this collects and sends no collision messages.
void FinishSystemUpdate(ParticleSystem& system) { FinishUpdate(system); }

int GetActiveSystemCount() { return static_cast<int>(GetScheduler().activeSystems.size()); }

// The index must be in the range from 0 to GetActiveSystemCount() - 1. A removal can put another
// system at the same index.
ParticleSystem* GetActiveSystem(int index) { return GetScheduler().activeSystems[static_cast<size_t>(index)]; }

void ScheduleFrameUpdate()
{
    Scheduler& scheduler = GetScheduler();
    const float deltaTime = FrameDeltaTime();
    // Written as a negation so that a NaN delta time is rejected too.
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
    AssignRayBudgets();
    // Systems with collisions query the physics scene: they run first, at high priority, and are
    // finished before the frame goes on and may change the scene.
    std::vector<JobFuncAndData> collisionJobs, jobs;
    jobs.reserve(scheduler.activeSystems.size());
    for (ParticleSystem* system : scheduler.activeSystems)
    {
        // A job receives only the system's pointer, so its time step travels in a member.
        system->m_DeltaTime = deltaTime;
        (system->GetCore().collisionModule.enabled ? collisionJobs : jobs)
            .push_back({&ParticleSystem::UpdateJob, system});
    }
    if (!collisionJobs.empty())
        ScheduleJobGroupNoDependency(scheduler.worldCollisionJobGroup, collisionJobs.data(),
                                     static_cast<int>(collisionJobs.size()), kJobScheduleHighPriority);
    if (!jobs.empty())
        ScheduleJobGroupNoDependency(scheduler.jobGroup, jobs.data(), static_cast<int>(jobs.size()));
    if (!collisionJobs.empty())
        SyncJobGroup(scheduler.worldCollisionJobGroup);
}

} // namespace Particles

// Does nothing for a system already in the list, so none is entered twice.
void ParticleSystem::AddToActiveList()
{
    if (m_ActiveIndex >= 0)
        return;
    std::vector<ParticleSystem*>& list = Particles::GetScheduler().activeSystems;
    m_ActiveIndex = static_cast<int32_t>(list.size());
    list.push_back(this);
}

// Removes in constant time by moving the last entry into the gap: taking B out of A, B, C, D
// leaves A, D, C with D's index set to 1. A loop that removes while walking must therefore look at
// the same index again.
void ParticleSystem::RemoveFromActiveList()
{
    if (m_ActiveIndex < 0)
        return;
    std::vector<ParticleSystem*>& list = Particles::GetScheduler().activeSystems;
    const size_t index = static_cast<size_t>(m_ActiveIndex);
    m_ActiveIndex = -1;
    ParticleSystem* last = list.back();
    list.pop_back();
    // If this system was the last entry, the pop has already removed it and its index now lies
    // past the end.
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
    SyncJobGroup(scheduler.worldCollisionJobGroup);
    SyncJobGroup(scheduler.jobGroup);
    // The jobs have ended by now, so particles can be accessed either way. On too short a frame
    // needSync stays set, and a later call does the finishing.
    if (!(FrameDeltaTime() >= kSmallestFrameTime))
        return;
    std::vector<CollisionMessage> messages;
    for (ParticleSystem* system : scheduler.activeSystems)
    {
        FinishUpdate(*system);
        CollectCollisionMessages(*system, messages);
    }
    // Cleared before delivery because a handler may call Play, Stop or the like, which sync again;
    // with the flag still set the systems would be finished a second time.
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
    // Stop leaves a system playing so that its living particles go on; here it ends once they are
    // gone. The index advances only when nothing was removed, as removal brings another system to
    // position j.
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

// Withdrawn before it is deleted, so GetIParticleSystem does not hand out a deleted module.
void CleanupParticleSystemModule()
{
    IParticleSystem* module = GetIParticleSystem();
    SetIParticleSystem(nullptr);
    if (module != nullptr)
        KAVRI_DELETE(module, kMemParticles);
}
} // namespace Particles
