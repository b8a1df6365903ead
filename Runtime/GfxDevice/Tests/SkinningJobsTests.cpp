// Skinning jobs write straight into vertex memory the device mapped for them; ending a job
// waits for it and unmaps, once.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"

namespace
{
// Counts unmapping so that a double end shows.
class SkinningDevice : public RecordingGfxDevice
{
public:
    // Counts without forwarding to the base class. The test can still read what the jobs wrote,
    // because they write straight into the buffer's memory.
    void EndWriteVertices(VertexBuffer&, size_t writtenBytes) override
    {
        unmaps++;
        unmappedBytes += writtenBytes;
    }
    int unmaps = 0;
    size_t unmappedBytes = 0;
};

// Atomic because jobs may run on several threads at once. The tests share it, so each sets it to
// zero before it begins its jobs.
std::atomic<int> s_JobsRun{0};

// The job gets one SkinMeshInfo. outVertices points at the caller's pointer, so the mapped address
// is read when the job runs, not when the info was filled in. A null address skips the write but
// the run is still counted.
void FillSkinnedVertices(void* data)
{
    const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(data);
    if (*info.outVertices)
        std::memset(*info.outVertices, 0xAB, info.byteSize);
    s_JobsRun++;
}

// The queue has to exist before a test begins skinning jobs, so every test gets a new one and
// destroys it afterwards.
class SkinningJobs : public testing::Test
{
protected:
    void SetUp() override { CreateJobQueue(2); }
    void TearDown() override { DestroyJobQueue(); }
};

TEST_F(SkinningJobs, JobsWriteIntoMappedRangesAndEndOnce)
{
    SkinningDevice device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    const uint8_t zeros[256] = {};
    // Starts from zeros, so a byte of 0xAB can only have come from a job.
    device.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 256, zeros);
    void* mapped[2] = {};
    SkinMeshInfo infos[2];
    // The ranges are bytes 0 to 63 and 128 to 191, which leaves a gap from 64 to 127 to check for
    // stray writes.
    for (int i = 0; i < 2; ++i)
    {
        infos[i].skinHandle = device.AllocateSkinHandle();
        // The device stores the mapped address here, so the array must outlive the jobs.
        infos[i].outVertices = &mapped[i];
        infos[i].vertexBuffer = buffer;
        infos[i].byteOffset = size_t(i) * 128;
        infos[i].byteSize = 64;
    }
    s_JobsRun = 0;
    device.BeginSkinningJobs(&FillSkinnedVertices, infos, 2);
    device.EndSkinningJob(infos[0].skinHandle);
    EXPECT_EQ(device.unmaps, 1);
    device.EndSkinningJob(infos[0].skinHandle); // already ended: nothing happens
    EXPECT_EQ(device.unmaps, 1);
    // The first job has already ended, so this unmaps just the second one and the count goes from
    // 1 to 2.
    device.EndAllSkinningJobs();
    EXPECT_EQ(device.unmaps, 2);
    EXPECT_EQ(device.unmappedBytes, 128u);
    EXPECT_EQ(s_JobsRun.load(), 2);
    const uint8_t* data = static_cast<MemoryVertexBuffer*>(buffer)->GetData();
    // The first and last bytes of the second range show that its offset of 128 and its size of 64
    // were both honoured.
    EXPECT_EQ(data[128], 0xAB);
    EXPECT_EQ(data[191], 0xAB);
    EXPECT_NE(data[64], 0xAB) << "between the ranges: untouched by the jobs";
    device.DeleteVertexBuffer(buffer);
}

TEST_F(SkinningJobs, AJobWhoseBufferCannotBeMappedGetsNullAndStillRuns)
{
    SkinningDevice device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateVertexBuffer(*buffer, kGfxBufferModeDynamic, 64, nullptr);
    // A non-null start value, so the null seen at the end must have been stored by the device.
    void* mapped = reinterpret_cast<void*>(1);
    SkinMeshInfo info;
    info.skinHandle = device.AllocateSkinHandle();
    info.outVertices = &mapped;
    info.vertexBuffer = buffer;
    info.byteSize = 64;
    device.failMapping = true;
    s_JobsRun = 0;
    device.BeginSkinningJobs(&FillSkinnedVertices, &info, 1);
    device.EndAllSkinningJobs();
    EXPECT_EQ(mapped, nullptr);
    EXPECT_EQ(s_JobsRun.load(), 1);
    // Nothing was mapped, so there is nothing to unmap.
    EXPECT_EQ(device.unmaps, 0);
    device.DeleteVertexBuffer(buffer);
}
}
