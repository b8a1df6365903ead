#pragma once
// SubstanceSystem: the one object through which procedural materials reach the kit. It owns the
// generator thread "KavriSubstanceThread", the queues that carry work between the main thread and
// that thread, and the memory budget and core allowance the kit may use.
//
// A material moves through the structures like this: unlinked materials wait on the link queue;
// the generator thread links them in one batch and queues jobs for those to be generated; an
// idle linked material's edits wait in the pending edits until a generation request turns the
// record into a queued job (the next Update drops them otherwise); a queued job becomes the
// current job, then goes to the finished list (outputs produced) or is destroyed; the main
// thread uploads finished jobs, at most 41 per Update.
//
// Locks: one for each of the queued, finished, current, link queue and pending structures, the
// budget lock, the animated list's lock and the link lock held for a whole linking pass. Nesting
// orders: pending then queued; animated then link then link queue; link then link queue.
#include <atomic>
#include <list>
#include <map>
#include <set>
#include <vector>
#include "Runtime/Foundation/Threads/EngineMutex.h"
#include "Runtime/Foundation/Threads/Semaphore.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"

class SubstanceArchive;

// One record per material and request: a pending edit (inputs only), a queued, current or
// finished job.
struct SubstanceJob
{
    ProceduralMaterial* material = nullptr;
    std::map<KavriStr, SubstanceValue> inputs;
    SubstanceOutputs outputs;
};

// Memory budget by level: 128, 256, 512 MiB, then none; 1 for any other level.
uint32_t SubstanceBudgetForLevel(int level);
// The hard-resources block the kit takes: per-core bytes (9 on, 1 off) at 4 to 35 from the
// processor usage and the processor count, the budget at 68.
void BuildHardResources(int processorUsage, int processorCount, uint32_t budget, uint8_t block[88]);

class SubstanceSystem
{
public:
    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // The frame's step (main thread); `stopping` only while loading shuts down.
    void Update(bool stopping);
    bool IsBatchDone();
    std::atomic<int32_t> m_BatchNumber{0};

    void QueueInputChange(ProceduralMaterial* material, const KavriStr& name, const SubstanceValue& value);
    void QueueForGeneration(ProceduralMaterial* material);
    void QueueForLinking(ProceduralMaterial* material);
    void QueueClearCache(ProceduralMaterial* material);
    void RegisterAnimated(ProceduralMaterial* material);
    void ReleaseMaterial(ProceduralMaterial* material);
    void ReleaseTextureMaterial(ProceduralTexture* texture);
    void ReleaseArchive(SubstanceArchive* archive);
    void CancelQueued();
    void WaitForAll();
    bool WaitForMaterial(ProceduralMaterial* material);
    bool IsMaterialBusy(ProceduralMaterial* material);
    void SetProcessorUsage(int usage);
    int GetProcessorUsage() const { return m_ProcessorUsage; }

    void SetMemoryBudget(ProceduralMaterial* material, bool generating, bool raise);
    void ApplyGenerationBudget();
    void SetJobOutputs(const SubstanceOutputs& results);
    void RegisterTextureInputUser(ProceduralKit::Handle* handle, ProceduralMaterial* material);
    void ReleaseTextureInputImages(ProceduralKit::Handle* handle);

    // Read and filled by linking and generation on the generator thread.
    std::map<uint32_t, ProceduralTexture*> m_OutputTextures;
    SubstanceJob* CurrentJob() { return m_CurrentJob; }
    EngineMutex& LinkLock() { return m_LinkLock; }

    // The kit's callbacks (generator thread).
    static void* OnMalloc(void* user, size_t size, size_t alignment);
    static void OnFree(void* user, void* pointer);
    static void OnOutputCompleted(void* user, ProceduralKit::Handle* handle, uint32_t outputIndex);
    static void OnTextureInput(void* user, ProceduralKit::Handle* handle, uint32_t inputIndex,
                               ProceduralKit::ImageDescriptor* descriptor);

private:
    static void* ThreadMain(void* system);
    void ProcessNextJob();
    void LinkPendingMaterials();
    void UploadFinishedJobs();
    bool HasWork();
    static void DestroyJob(SubstanceJob* job);
    static void FreeJobResults(SubstanceJob* job);
    void WaitWhileCurrent(bool (*matches)(ProceduralMaterial* current, void* what), void* what);

    std::list<SubstanceJob*> m_PendingEdits;
    std::list<SubstanceJob*> m_QueuedJobs;
    std::list<SubstanceJob*> m_FinishedJobs;
    std::vector<ProceduralMaterial*> m_LinkQueue;
    Thread m_Thread;
    EngineMutex m_QueuedJobsLock, m_FinishedJobsLock, m_CurrentJobLock, m_LinkQueueLock, m_PendingEditsLock;
    SubstanceJob* m_CurrentJob = nullptr;
    ProceduralMaterial* m_BudgetMaterial = nullptr;
    EngineMutex m_BudgetLock;
    std::vector<ProceduralMaterial*> m_AnimatedMaterials;
    EngineMutex m_AnimatedLock;
    int32_t m_ProcessorUsage = 1;
    EngineMutex m_LinkLock;
    std::atomic<bool> m_Waiting{false};
    Semaphore m_Semaphore{0, 256};
    std::atomic<int32_t> m_WakePending{0};
    std::map<ProceduralKit::Handle*, std::set<ProceduralMaterial*>> m_TextureInputUsers;
};

// Null before the SubstanceArchive class is initialised and after its clean-up.
SubstanceSystem* GetSubstanceSystem();
void CreateSubstanceSystem();
void DestroySubstanceSystem();
