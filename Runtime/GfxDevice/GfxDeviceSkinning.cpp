// Skinning jobs: each job writes its skinned vertices straight into a range of a vertex buffer
// that the device mapped for it; the device's owner unmaps the range after waiting for the job.
// A job is found again by its handle, which need not come from this device's allocator: the
// device client issues the handles and hands the jobs to the real device.
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/VersionedHandle.h"
#include "Runtime/GfxDevice/GfxDevice.h"

struct SkinningJobEntry
{
    VersionedHandle handle; // 0: no job in this slot
    VertexBuffer* buffer;   // null: nothing mapped
    size_t mappedBytes;
    JobGroupID job;
};

namespace
{
void EndSkinningEntry(GfxDevice& device, SkinningJobEntry& entry)
{
    if (entry.job.IsValid())
        SyncJobGroup(entry.job);
    if (entry.buffer)
        device.EndWriteVertices(*entry.buffer, entry.mappedBytes);
    entry = SkinningJobEntry{0, nullptr, 0, JobGroupID()};
}
}

VersionedHandle GfxDevice::AllocateSkinHandle() { return m_SkinHandles->Allocate(); }

void GfxDevice::BeginSkinningJobs(JobFunc* function, SkinMeshInfo* infos, int count)
{
    for (int i = 0; i < count; ++i)
    {
        SkinMeshInfo& info = infos[i];
        const uint32_t slot = VersionedHandleAllocator::GetIndex(info.skinHandle);
        if (slot >= m_SkinJobCount)
        {
            m_SkinJobs = static_cast<SkinningJobEntry*>(
                KAVRI_REALLOC_(kMemGfxDevice, m_SkinJobs, (slot + 1) * sizeof(SkinningJobEntry)));
            for (size_t added = m_SkinJobCount; added <= slot; ++added)
                m_SkinJobs[added] = SkinningJobEntry{0, nullptr, 0, JobGroupID()};
            m_SkinJobCount = slot + 1;
        }
        SkinningJobEntry& entry = m_SkinJobs[slot];
        entry.handle = info.skinHandle;
        void* mapped =
            info.vertexBuffer ? BeginWriteVertices(*info.vertexBuffer, info.byteOffset, info.byteSize) : nullptr;
        if (mapped)
        {
            entry.buffer = info.vertexBuffer;
            entry.mappedBytes = info.byteSize;
        }
        if (info.outVertices)
            *info.outVertices = mapped;
        ScheduleJob(entry.job, function, &info);
    }
}

void GfxDevice::EndSkinningJob(VersionedHandle skinHandle)
{
    ReleaseSkinHandle(skinHandle);
    const uint32_t slot = VersionedHandleAllocator::GetIndex(skinHandle);
    if (skinHandle != 0 && slot < m_SkinJobCount && m_SkinJobs[slot].handle == skinHandle)
        EndSkinningEntry(*this, m_SkinJobs[slot]);
}

void GfxDevice::EndAllSkinningJobs()
{
    for (size_t slot = 0; slot < m_SkinJobCount; ++slot)
        EndSkinningEntry(*this, m_SkinJobs[slot]);
    ReleaseAllSkinHandles();
}

void GfxDevice::ReleaseSkinHandle(VersionedHandle skinHandle)
{
    if (m_SkinHandles->IsValid(skinHandle))
        m_SkinHandles->Free(skinHandle);
}

void GfxDevice::ReleaseAllSkinHandles() { m_SkinHandles->FreeAll(); }
