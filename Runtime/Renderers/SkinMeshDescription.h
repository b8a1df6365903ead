#pragma once
// The description of one skinning of one SkinnedMeshRenderer, made on the main thread and
// consumed by a skinning job, the device's GPU path or the caller. One 64-byte aligned block
// from kMemTempJobAlloc: this record, then the bone matrices (room for at least one), then the
// blend-shape weights. While a job reads the mesh the record holds a reference to the mesh's
// shared geometry, dropped when the record is freed.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/SkinningKernels.h"

class SharedMeshData;
class VertexBuffer;

struct SkinMeshDescription
{
    // First member: the device's skinning job receives the address of this record. The device
    // stores the mapped buffer memory in `destination` before the job runs.
    SkinMeshInfo deviceJob;
    void* destination = nullptr;
    CpuSkinningInfo cpu;
    bool gpu = false;
    uint32_t channelMask = 0;          // the channels of the mesh's first stream
    VertexBuffer* gpuSource = nullptr; // the mesh's influence buffer (Mesh::QueryGpuSkinSourceBuffer; GPU path)
    SharedMeshData* sharedMesh = nullptr;
};

// Room for max(boneCount, 1) matrices and weightCount weights behind the record.
SkinMeshDescription* AllocateSkinMeshDescription(int boneCount, int weightCount);
// Waits for the record's matrix job, drops its mesh reference and frees it (null: nothing).
void FreeSkinMeshDescription(SkinMeshDescription* description);
// The job body: skins into the mapped destination (or the description's output) and frees the
// description.
void SkinMeshDescriptionJob(void* description);
