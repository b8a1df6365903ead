/*
 * Runs procedural material generation on a worker thread and brings the results back to the caller
 * of Update. A material without a kit handle goes through the link queue first; then a job
 * carrying its new input values moves from pending edits to the queue, becomes the current job,
 * and ends in the finished list, where Update uploads its textures. Each of these stages has its
 * own lock. Update also wakes the worker, so queued work stands still unless it is called.
 * Releasing a material or archive removes it from the queues and waits for the current job before
 * its data may go.
 */
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

#include <algorithm>
#include <cstring>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/Serialization/Preload/LoadBatchHooks.h"

namespace
{
SubstanceSystem* s_System = nullptr;
// Upper limit of jobs per wake. With 100 jobs queued, the worker runs 40, 40 and 20 over three
// wakes, each started by a call of Update.
constexpr int kPassesPerWake = 40;
// Limits how many finished jobs one Update uploads, which spreads a large load over several calls:
// 100 finished jobs take three.
constexpr int kUploadsPerUpdate = 41;

// Returns the first job of the material or null. It takes no lock, so the caller must hold the
// list's own lock, and keep holding it while using the job.
template<class List> SubstanceJob* FindJob(List& jobs, ProceduralMaterial* material)
{
    for (SubstanceJob* job : jobs)
        if (job->material == material)
            return job;
    return nullptr;
}

// Materials linked in one batch share one handle, so a job of any of them can be using the data of
// the one being released. Two materials without linked data do not count as sharing.
bool SharesLinkedData(ProceduralMaterial* current, void* material)
{
    auto* released = static_cast<ProceduralMaterial*>(material);
    return current == released || (current->LinkedData() != nullptr && current->LinkedData() == released->LinkedData());
}

bool BelongsToArchive(ProceduralMaterial* current, void* archive) { return current->GetArchive() == archive; }

// Asynchronous loads: each begins a batch, keeps the system moving while the batch's materials
// are linked, generated and uploaded, and completes only once they are.
void BeginBatch()
{
    // Raising the number starts a new batch; IsBatchDone then looks only at materials that carry
    // the new number.
    if (s_System != nullptr)
        ++s_System->m_BatchNumber;
}

void UpdateWhileLoading(bool stopping)
{
    if (s_System != nullptr)
        s_System->Update(stopping);
}

bool IsBatchDone() { return s_System == nullptr || s_System->IsBatchDone(); }

const LoadBatchHooks kLoadBatchHooks = {&BeginBatch, &UpdateWhileLoading, &IsBatchDone};
} // namespace

SubstanceSystem* GetSubstanceSystem() { return s_System; }

void CreateSubstanceSystem()
{
    // Calling this again while the system exists does nothing, so the hooks and the reload
    // callback are registered once.
    if (s_System != nullptr)
        return;
    s_System = KAVRI_NEW(SubstanceSystem, kMemSubstance)();
    SetLoadBatchHooks(&kLoadBatchHooks);
    // The class-wide texture reloads leave procedural textures to their materials.
    GlobalCallbacks::Get().ownedTexturesReload.Register(&ProceduralMaterial::ReloadAllProceduralMaterials);
}

void DestroySubstanceSystem()
{
    if (s_System == nullptr)
        return;
    // The hooks and the callback are removed and the global pointer cleared before the destructor
    // runs, so that calls arriving through them find no system instead of one being torn down.
    SetLoadBatchHooks(nullptr);
    GlobalCallbacks::Get().ownedTexturesReload.Unregister(&ProceduralMaterial::ReloadAllProceduralMaterials);
    SubstanceSystem* system = s_System;
    s_System = nullptr;
    system->~SubstanceSystem();
    KAVRI_FREE(kMemSubstance, system);
}

// Maps a level to the number passed to the kit as its budget. Levels 0 to 2 double each time,
// level 3 gives 0, and any other level gives 1, which SetMemoryBudget replaces while generating.
uint32_t SubstanceBudgetForLevel(int level)
{
    switch (level)
    {
        case 0: return 0x8000000;
        case 1: return 0x10000000;
        case 2: return 0x20000000;
        case 3: return 0;
        default: return 1;
    }
}

void BuildHardResources(int processorUsage, int processorCount, uint32_t budget, uint8_t block[88])
{
    std::memset(block, 0, 88);
    // Half the processors, but at least one: 8 give cores 0 to 3, while 1, or a count of 0, gives
    // core 0 alone. Usage 0 and 3 turn on all 32 entries whatever the real count.
    int half = std::max(1, std::max(1, processorCount) / 2);
    for (int core = 0; core < 32; ++core)
    {
        bool on = processorUsage == 0 || processorUsage == 3 || (processorUsage == 1 && core == 0) ||
                  (processorUsage == 2 && core < half);
        block[4 + core] = on ? 9 : 1;
    }
    std::memcpy(block + 68, &budget, 4);
}

SubstanceSystem::SubstanceSystem()
{
    m_Thread.SetName("KavriSubstanceThread");
    m_Thread.Run(&SubstanceSystem::ThreadMain, this, 0, -1);
    m_ProcessorUsage = 1;
    m_Thread.SetPriority(kLowPriority);
}

SubstanceSystem::~SubstanceSystem()
{
    // The quit signal must come before the semaphore, so that the woken thread sees it and leaves.
    // The lists are emptied only after the thread has exited, as it takes jobs from them until
    // then.
    m_Thread.SignalQuit();
    m_Semaphore.Signal();
    m_Thread.WaitForExit();
    for (auto* list : {&m_PendingEdits, &m_QueuedJobs, &m_FinishedJobs})
        for (SubstanceJob* job : *list)
        {
            FreeJobResults(job);
            DestroyJob(job);
        }
}

void* SubstanceSystem::ThreadMain(void* self)
{
    auto* system = static_cast<SubstanceSystem*>(self);
    while (!system->m_Thread.IsQuitSignaled())
    {
        system->m_Semaphore.WaitForSignal();
        // Checked again after the wait because the destructor signals the semaphore just to end
        // the thread. The passes below do not look at the quit signal, so shutdown can wait for a
        // whole round.
        if (system->m_Thread.IsQuitSignaled())
            break;
        for (int pass = 0; pass < kPassesPerWake; ++pass)
            system->ProcessNextJob();
        // Cleared only after the whole round, so Update signals at most once per round however
        // often it is called.
        system->m_WakePending.exchange(0);
    }
    return nullptr;
}

void SubstanceSystem::DestroyJob(SubstanceJob* job) { delete job; }

void SubstanceSystem::FreeJobResults(SubstanceJob* job)
{
    for (auto& [texture, result] : job->outputs)
        if (result.data != nullptr)
            KAVRI_FREE(kMemSubstance, result.data);
    job->outputs.clear();
}

void SubstanceSystem::ProcessNextJob()
{
    // Linking comes first because it queues its materials for generation, so a material linked in
    // this pass can be picked up right away.
    LinkPendingMaterials();
    SubstanceJob* job = nullptr;
    {
        EngineMutex::AutoLock queued(m_QueuedJobsLock);
        if (m_QueuedJobs.empty())
            return;
        // Taken while the queue is still locked, so a job leaving the queue is already the current
        // one when another thread can look at the queue again.
        EngineMutex::AutoLock current(m_CurrentJobLock);
        job = m_CurrentJob = m_QueuedJobs.front();
        m_QueuedJobs.pop_front();
    }
    ProceduralMaterial* material = job->material;
    // Input values were held in the job until now so that they change on the worker, just before
    // generation, and not while an earlier job of the same material is running.
    for (const auto& [name, value] : job->inputs)
        material->ApplyInputValue(name, value);
    // Outputs are matched to textures through this map, so entries of the previous job must be
    // gone before generation starts.
    m_OutputTextures.clear();
    bool produced = material->Generate(job->outputs);
    // After the marked job the kit goes back from the generation budget to the one given by the
    // material's cache size, and the input images held for this handle are released. The flag is
    // cleared so that this happens once per request.
    if ((material->GetFlags() & kSubstanceResetBudgetAfterGeneration) != 0)
    {
        SetMemoryBudget(material, false, false);
        ReleaseTextureInputImages(material->GetKitHandle());
        material->Flags() &= ~kSubstanceResetBudgetAfterGeneration;
    }
    if (produced)
    {
        EngineMutex::AutoLock finished(m_FinishedJobsLock);
        m_FinishedJobs.push_back(job);
    }
    EngineMutex::AutoLock current(m_CurrentJobLock);
    if (!produced)
    {
        FreeJobResults(job);
        DestroyJob(job);
    }
    m_CurrentJob = nullptr;
}

void SubstanceSystem::LinkPendingMaterials()
{
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        if (m_LinkQueue.empty())
            return;
    }
    // Held for the whole link and the queueing after it. ReleaseMaterial and ReleaseArchive take
    // the same lock, so they wait here until no material of theirs is being linked.
    EngineMutex::AutoLock link(m_LinkLock);
    std::vector<ProceduralMaterial*> copy;
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        // Works on a copy so that other threads can go on adding materials during the link; what
        // they add stays in the queue for the next pass.
        copy = m_LinkQueue;
    }
    PackSubstances(copy);
    for (ProceduralMaterial* material : copy)
    {
        // With these two loading behaviours a material is linked but not generated during play,
        // unless QueueForGeneration marked it as asked for. Outside play it is generated in any
        // case.
        bool loadBehaviourOnRequest = material->GetLoadingBehavior() == kSubstanceDoNothing ||
                                      material->GetLoadingBehavior() == kSubstanceDoNothingAndCache;
        if ((material->GetFlags() & kSubstanceUnusable) == 0 &&
            ((material->GetFlags() & kSubstanceGenerateWhilePlaying) != 0 || !Kavri::IsWorldPlaying ||
             !loadBehaviourOnRequest))
            QueueForGeneration(material);
        // The material leaves the link queue only after it has been queued for generation, so
        // IsMaterialBusy does not see it as idle in between. The lock is taken after that call
        // because QueueForLinking, which the call can reach, takes it too.
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
    }
    // Only the last material of the batch gets the mark, so the generation budget stays in place
    // while the others are generated and is given back once.
    if (!copy.empty())
        copy.back()->Flags() |= kSubstanceResetBudgetAfterGeneration;
}

// Decides where a new value waits. Without a kit handle it is stored at once, since the link marks
// every input to be pushed again. Otherwise it joins the material's queued job or pending edit,
// where a later value for the same name replaces the earlier one: setting 1 and then 2 before the
// job runs applies only 2. A new edit does not run by itself; QueueForGeneration turns it into a
// job.
void SubstanceSystem::QueueInputChange(ProceduralMaterial* material, const KavriStr& name, const SubstanceValue& value)
{
    if ((material->GetFlags() & kSubstanceUnusable) != 0)
        return;
    if (material->GetKitHandle() == nullptr)
        return material->ApplyInputValue(name, value);
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        if (SubstanceJob* job = FindJob(m_QueuedJobs, material))
            return void(job->inputs[name] = value);
    }
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        if (SubstanceJob* job = FindJob(m_PendingEdits, material))
            return void(job->inputs[name] = value);
    }
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) != m_LinkQueue.end())
            return material->ApplyInputValue(name, value);
    }
    auto* job = new SubstanceJob;
    job->material = material;
    job->inputs[name] = value;
    EngineMutex::AutoLock lock(m_PendingEditsLock);
    m_PendingEdits.push_back(job);
}

void SubstanceSystem::QueueForGeneration(ProceduralMaterial* material)
{
    if ((material->GetFlags() & kSubstanceUnusable) != 0)
        return;
    if (material->GetKitHandle() == nullptr)
    {
        // Remembers that generation was asked for, because the link happens later on the worker
        // and LinkPendingMaterials would otherwise stop after linking such a material.
        bool onRequest = material->GetLoadingBehavior() == kSubstanceDoNothing ||
                         material->GetLoadingBehavior() == kSubstanceDoNothingAndCache;
        if (Kavri::IsWorldPlaying && onRequest)
            material->Flags() |= kSubstanceGenerateWhilePlaying;
        return QueueForLinking(material);
    }
    // Both locks are needed to move an edit into the queue in one step. They are taken in the
    // order pending edits, then queued jobs; code that needs both must keep this order to avoid a
    // deadlock.
    EngineMutex::AutoLock pending(m_PendingEditsLock);
    EngineMutex::AutoLock queued(m_QueuedJobsLock);
    // One queued job per material is enough, as later input changes are merged into it.
    if (FindJob(m_QueuedJobs, material) != nullptr)
        return;
    if (SubstanceJob* edit = FindJob(m_PendingEdits, material))
    {
        m_PendingEdits.remove(edit);
        m_QueuedJobs.push_back(edit);
        return;
    }
    auto* job = new SubstanceJob;
    job->material = material;
    m_QueuedJobs.push_back(job);
}

void SubstanceSystem::QueueForLinking(ProceduralMaterial* material)
{
    if ((material->GetFlags() & kSubstanceUnusable) != 0 || material->GetKitHandle() != nullptr)
        return;
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        if (SubstanceJob* edit = FindJob(m_PendingEdits, material))
        {
            // A material that still has to be linked gets no job yet, so its waiting values are
            // stored directly and the edit is dropped.
            for (const auto& [name, value] : edit->inputs)
                material->ApplyInputValue(name, value);
            m_PendingEdits.remove(edit);
            DestroyJob(edit);
        }
    }
    EngineMutex::AutoLock lock(m_LinkQueueLock);
    if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) == m_LinkQueue.end())
        m_LinkQueue.push_back(material);
}

void SubstanceSystem::QueueClearCache(ProceduralMaterial* material)
{
    // Set before queueing, because the worker may take the job as soon as it is in the queue and
    // looks at the flag right after generating.
    material->Flags() |= kSubstanceResetBudgetAfterGeneration;
    QueueForGeneration(material);
}

void SubstanceSystem::RegisterAnimated(ProceduralMaterial* material)
{
    EngineMutex::AutoLock lock(m_AnimatedLock);
    if ((material->GetFlags() & kSubstanceAnimated) != 0 &&
        std::find(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material) == m_AnimatedMaterials.end())
        m_AnimatedMaterials.push_back(material);
}

void SubstanceSystem::Update(bool stopping)
{
    int32_t idle = 0;
    // Only the call that changes the flag from 0 to 1 signals; the worker sets it back to 0 after
    // its round. This keeps signals from piling up while it is busy.
    if (HasWork() && m_WakePending.compare_exchange_strong(idle, 1))
        m_Semaphore.Signal();
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        // An edit that QueueForGeneration has not moved to the queue by now is discarded along
        // with its values, so both calls belong between the same two updates.
        for (SubstanceJob* job : m_PendingEdits)
            DestroyJob(job);
        m_PendingEdits.clear();
    }
    // Animation is skipped during a blocking wait, since animated materials could keep queueing
    // new work while the wait is trying to finish.
    if (!m_Waiting && !stopping)
    {
        EngineMutex::AutoLock lock(m_AnimatedLock);
        TimeManager* time = GetTimeManagerPtr();
        float now = time != nullptr ? float(time->GetCurTime()) : 0.0f;
        for (ProceduralMaterial* material : m_AnimatedMaterials)
            material->UpdateAnimation(now);
    }
    UploadFinishedJobs();
    if (stopping)
    {
        // When stopping, jobs not yet started are dropped. They have no results to free, as
        // outputs are filled only while a job is current.
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        for (SubstanceJob* job : m_QueuedJobs)
            DestroyJob(job);
        m_QueuedJobs.clear();
    }
}

// Each structure is looked at under its own lock, never two at once.
bool SubstanceSystem::HasWork()
{
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        if (!m_LinkQueue.empty())
            return true;
    }
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        if (!m_PendingEdits.empty())
            return true;
    }
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        if (!m_QueuedJobs.empty())
            return true;
    }
    {
        EngineMutex::AutoLock lock(m_FinishedJobsLock);
        if (!m_FinishedJobs.empty())
            return true;
    }
    EngineMutex::AutoLock lock(m_CurrentJobLock);
    return m_CurrentJob != nullptr;
}

void SubstanceSystem::UploadFinishedJobs()
{
    for (int uploaded = 0; uploaded < kUploadsPerUpdate; ++uploaded)
    {
        SubstanceJob* job;
        {
            // The lock covers only taking the job out, so the worker can add finished jobs during
            // the upload.
            EngineMutex::AutoLock lock(m_FinishedJobsLock);
            if (m_FinishedJobs.empty())
                return;
            job = m_FinishedJobs.front();
            m_FinishedJobs.pop_front();
        }
        for (auto& [texture, result] : job->outputs)
            texture->UploadGeneratedData(result);
        FreeJobResults(job);
        DestroyJob(job);
    }
}

// Polls until no current job matches, dropping the lock between looks so the worker can finish.
// Callers remove matching queued jobs first; otherwise the next one could become current and
// prolong the wait.
void SubstanceSystem::WaitWhileCurrent(bool (*matches)(ProceduralMaterial*, void*), void* what)
{
    for (;;)
    {
        {
            EngineMutex::AutoLock lock(m_CurrentJobLock);
            if (m_CurrentJob == nullptr || !matches(m_CurrentJob->material, what))
                return;
        }
        Thread::Sleep(0.001);
    }
}

void SubstanceSystem::ReleaseMaterial(ProceduralMaterial* material)
{
    if ((material->GetFlags() & kSubstanceReleased) != 0)
        return;
    if ((material->GetFlags() & kSubstanceAnimated) != 0)
    {
        EngineMutex::AutoLock lock(m_AnimatedLock);
        m_AnimatedMaterials.erase(std::remove(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), material),
                                  m_AnimatedMaterials.end());
    }
    {
        // Taking the link lock waits for a running link, which works on a copy of the queue that
        // may hold this material. Where several of these locks are needed, the order is animated,
        // link, link queue.
        EngineMutex::AutoLock a(m_AnimatedLock), b(m_LinkLock), c(m_LinkQueueLock);
        m_LinkQueue.erase(std::remove(m_LinkQueue.begin(), m_LinkQueue.end(), material), m_LinkQueue.end());
    }
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        m_QueuedJobs.remove_if(
            [&](SubstanceJob* job) { return job->material == material ? (DestroyJob(job), true) : false; });
    }
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        m_PendingEdits.remove_if(
            [&](SubstanceJob* job) { return job->material == material ? (DestroyJob(job), true) : false; });
    }
    WaitWhileCurrent(&SharesLinkedData, material);
    {
        // Searched after the wait, because the job that was current may have landed in this list
        // in the meantime. These jobs can hold output buffers, which DestroyJob alone does not
        // free.
        EngineMutex::AutoLock lock(m_FinishedJobsLock);
        m_FinishedJobs.remove_if([&](SubstanceJob* job) {
            if (job->material != material)
                return false;
            FreeJobResults(job);
            DestroyJob(job);
            return true;
        });
    }
    {
        EngineMutex::AutoLock lock(m_BudgetLock);
        // Cleared so that ApplyGenerationBudget does not later restore the budget of a material
        // that is gone.
        if (m_BudgetMaterial == material)
            m_BudgetMaterial = nullptr;
    }
    for (auto& [handle, users] : m_TextureInputUsers)
        users.erase(material);
    material->Flags() |= kSubstanceReleased;
}

void SubstanceSystem::ReleaseTextureMaterial(ProceduralTexture* texture)
{
    if (ProceduralMaterial* material = texture->GetSubstanceMaterial())
        ReleaseMaterial(material);
}

void SubstanceSystem::ReleaseArchive(SubstanceArchive* archive)
{
    auto ofArchive = [&](SubstanceJob* job) { return job->material->GetArchive() == archive; };
    {
        EngineMutex::AutoLock a(m_AnimatedLock), b(m_LinkLock), c(m_LinkQueueLock);
        auto inArchive = [&](ProceduralMaterial* m) { return m->GetArchive() == archive; };
        m_AnimatedMaterials.erase(std::remove_if(m_AnimatedMaterials.begin(), m_AnimatedMaterials.end(), inArchive),
                                  m_AnimatedMaterials.end());
        m_LinkQueue.erase(std::remove_if(m_LinkQueue.begin(), m_LinkQueue.end(), inArchive), m_LinkQueue.end());
    }
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        m_QueuedJobs.remove_if([&](SubstanceJob* job) { return ofArchive(job) ? (DestroyJob(job), true) : false; });
    }
    // The same order as in ReleaseMaterial: queued jobs go first, then the current one is waited
    // for, then the finished list is searched for what it left.
    WaitWhileCurrent(&BelongsToArchive, archive);
    {
        EngineMutex::AutoLock lock(m_FinishedJobsLock);
        m_FinishedJobs.remove_if([&](SubstanceJob* job) {
            if (!ofArchive(job))
                return false;
            FreeJobResults(job);
            DestroyJob(job);
            return true;
        });
    }
    EngineMutex::AutoLock lock(m_BudgetLock);
    if (m_BudgetMaterial != nullptr && m_BudgetMaterial->GetArchive() == archive)
        m_BudgetMaterial = nullptr;
}

void SubstanceSystem::CancelQueued()
{
    EngineMutex::AutoLock lock(m_QueuedJobsLock);
    for (SubstanceJob* job : m_QueuedJobs)
        DestroyJob(job);
    m_QueuedJobs.clear();
}

// Looks at the stages in the order a material passes through them, so one that moves on during the
// check is met again at a later stage. Pending edits do not count, as nothing has been asked to
// generate them yet.
bool SubstanceSystem::IsMaterialBusy(ProceduralMaterial* material)
{
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        if (std::find(m_LinkQueue.begin(), m_LinkQueue.end(), material) != m_LinkQueue.end())
            return true;
    }
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        if (FindJob(m_QueuedJobs, material) != nullptr)
            return true;
    }
    {
        EngineMutex::AutoLock lock(m_CurrentJobLock);
        if (m_CurrentJob != nullptr && m_CurrentJob->material == material)
            return true;
    }
    EngineMutex::AutoLock lock(m_FinishedJobsLock);
    return FindJob(m_FinishedJobs, material) != nullptr;
}

bool SubstanceSystem::IsBatchDone()
{
    // Read once, so that all stages are compared with the same batch even if a new one begins
    // meanwhile. Work of other batches is ignored.
    int32_t batch = m_BatchNumber.load();
    auto inBatch = [&](ProceduralMaterial* m) { return m->GetBatchNumber() == batch; };
    auto jobInBatch = [&](SubstanceJob* job) { return inBatch(job->material); };
    {
        EngineMutex::AutoLock lock(m_LinkQueueLock);
        if (std::any_of(m_LinkQueue.begin(), m_LinkQueue.end(), inBatch))
            return false;
    }
    {
        EngineMutex::AutoLock lock(m_PendingEditsLock);
        if (std::any_of(m_PendingEdits.begin(), m_PendingEdits.end(), jobInBatch))
            return false;
    }
    {
        EngineMutex::AutoLock lock(m_QueuedJobsLock);
        if (std::any_of(m_QueuedJobs.begin(), m_QueuedJobs.end(), jobInBatch))
            return false;
    }
    {
        EngineMutex::AutoLock lock(m_CurrentJobLock);
        if (m_CurrentJob != nullptr && jobInBatch(m_CurrentJob))
            return false;
    }
    EngineMutex::AutoLock lock(m_FinishedJobsLock);
    return std::none_of(m_FinishedJobs.begin(), m_FinishedJobs.end(), jobInBatch);
}

void SubstanceSystem::WaitForAll()
{
    m_Waiting = true;
    while (!IsBatchDone())
    {
        // On the main thread this loop must call Update itself, as that wakes the worker and
        // empties the finished list; without it the wait would not end. Other threads rely on the
        // main thread for that.
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
}

bool SubstanceSystem::WaitForMaterial(ProceduralMaterial* material)
{
    m_Waiting = true;
    while (IsMaterialBusy(material))
    {
        if (Thread::CurrentThreadIsMainThread())
            Update(false);
        Thread::Sleep(0.001);
    }
    m_Waiting = false;
    return false;
}

void SubstanceSystem::SetProcessorUsage(int usage)
{
    m_ProcessorUsage = usage;
    m_Thread.SetPriority(usage == 2 || usage == 3 ? kNormalPriority : kLowPriority);
}

void SubstanceSystem::SetMemoryBudget(ProceduralMaterial* material, bool generating, bool raise)
{
    ProceduralKit::Handle* handle = material->GetKitHandle();
    if (handle == nullptr)
        return;
    if (raise)
        material->SetBudgetLevel(material->GetBudgetLevel() + 1);
    // Both the generation level and the cache size go through the same table. Raising from level 1
    // gives level 2, so 0x20000000. A result of 1 is accepted for the cache but replaced by the
    // level 0 amount while generating.
    uint32_t budget = SubstanceBudgetForLevel(generating ? material->GetBudgetLevel() : material->GetCacheSize());
    if (generating && budget == 1)
        budget = 0x8000000;
    uint8_t block[88];
    BuildHardResources(m_ProcessorUsage, GetPlatformServices().GetProcessorCount(), budget, block);
    if (handle->SetHardResources(block) != 0)
        ErrorStringObject("Failed to set substance memory budget", material->GetInstanceID());
}

void SubstanceSystem::ApplyGenerationBudget()
{
    EngineMutex::AutoLock lock(m_BudgetLock);
    ProceduralMaterial* current = m_CurrentJob != nullptr ? m_CurrentJob->material : nullptr;
    // When work moves to another handle, the previous one drops back to its cache budget, so two
    // handles do not keep a generation budget together. Within one handle this is skipped, as the
    // call below sets it anew.
    if (m_BudgetMaterial != nullptr && current != nullptr &&
        m_BudgetMaterial->GetKitHandle() != current->GetKitHandle())
        SetMemoryBudget(m_BudgetMaterial, false, false);
    m_BudgetMaterial = current;
    if (current != nullptr)
        SetMemoryBudget(current, true, false);
}

void SubstanceSystem::SetJobOutputs(const SubstanceOutputs& results)
{
    // Generate receives the job's own outputs, so the same object can come back here and needs no
    // copy.
    if (m_CurrentJob != nullptr && &m_CurrentJob->outputs != &results)
        m_CurrentJob->outputs = results;
}

void SubstanceSystem::RegisterTextureInputUser(ProceduralKit::Handle* handle, ProceduralMaterial* material)
{
    m_TextureInputUsers[handle].insert(material);
}

void SubstanceSystem::ReleaseTextureInputImages(ProceduralKit::Handle* handle)
{
    auto found = m_TextureInputUsers.find(handle);
    if (found == m_TextureInputUsers.end())
        return;
    for (ProceduralMaterial* material : found->second)
    {
        AutoLockObjectCreation lock;
        (void)lock;
        material->ReleaseTextureInputImages();
    }
    // The images are released, so the users are forgotten until they register again; the handle's
    // entry itself stays, empty.
    found->second.clear();
}

void* SubstanceSystem::OnMalloc(void*, size_t size, size_t alignment)
{
    // A request for 0 bytes becomes 1, so that null can only mean failure, and alignment is at
    // least 16: 4 becomes 16 while 64 stays.
    void* memory = KAVRI_MALLOC_ALIGNED_NULL(kMemSubstance, size == 0 ? 1 : size, alignment < 16 ? 16 : alignment);
    if (memory == nullptr)
        ErrorString("Could not allocate memory in OnMalloc (SubstanceSystem)");
    return memory;
}

void SubstanceSystem::OnFree(void*, void* pointer) { KAVRI_FREE(kMemSubstance, pointer); }

// The kit calls this for each completed output, with the system as user pointer. The output is
// traced by UID to a texture of the current job, and its data is fetched and kept there until
// UploadFinishedJobs. Outputs not in the map are passed over silently.
void SubstanceSystem::OnOutputCompleted(void* user, ProceduralKit::Handle* handle, uint32_t outputIndex)
{
    auto* system = static_cast<SubstanceSystem*>(user);
    ProceduralKit::OutputDescription description;
    if (system == nullptr || handle->GetOutputDescription(outputIndex, description) != 0)
        return;
    auto found = system->m_OutputTextures.find(description.uid);
    if (found == system->m_OutputTextures.end())
        return;
    ProceduralTexture* texture = found->second;
    SubstanceJob* job = system->m_CurrentJob;
    if (texture->GetOutputUID() != description.uid || job == nullptr)
    {
        WarningString(Format("Received Substance output %08x with no associated texture", description.uid).c_str());
        return;
    }
    ProceduralKit::OutputResult result;
    if (handle->GetOutput(ProceduralKit::kPushOutputUids, description.uid, result) != 0)
    {
        ErrorStringObject("Failed to retrieve substance texture data", job->material->GetInstanceID());
        return;
    }
    ProceduralKit::OutputResult& slot = job->outputs[texture];
    // An output can complete more than once in a job; the older buffer is freed first, or its only
    // pointer would be lost.
    if (slot.data != nullptr)
        KAVRI_FREE(kMemSubstance, slot.data);
    slot = result;
}

void SubstanceSystem::OnTextureInput(void* user, ProceduralKit::Handle*, uint32_t inputIndex,
                                     ProceduralKit::ImageDescriptor* descriptor)
{
    auto* system = static_cast<SubstanceSystem*>(user);
    // The input index alone does not say which material is meant, so the request goes to the
    // material of the current job.
    if (system != nullptr && system->m_CurrentJob != nullptr)
        system->m_CurrentJob->material->ApplyTextureInput(inputIndex, *descriptor);
}
