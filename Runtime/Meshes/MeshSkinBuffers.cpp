// The mesh's bone influences as device vertex buffers, the input of skinning on the GPU.
#include "Runtime/GfxDevice/GfxBuffers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// The slot and record size of each kind: four bones (BoneInfluence), two bones
// (BoneInfluence2), and one bone index; any other count shares the one-bone slot, as the
// influences it gets are none.
int SkinSourceSlot(int bonesPerVertex) { return bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : 2; }
size_t SkinSourceRecordBytes(int bonesPerVertex)
{
    return bonesPerVertex == 4 ? sizeof(BoneInfluence) : bonesPerVertex == 2 ? sizeof(BoneInfluence2) : 4;
}
} // namespace

VertexBuffer* Mesh::QueryGpuSkinSourceBuffer(int bonesPerVertex)
{
    const void* influences = GetSkinInfluence(bonesPerVertex);
    if (influences == nullptr || !IsGfxDevice())
        return nullptr;
    // Asked at every GPU skin: a kept buffer is handed out at once.
    VertexBuffer*& buffer = m_SkinSourceBuffers[SkinSourceSlot(bonesPerVertex)];
    if (buffer != nullptr)
        return buffer;
    // A mesh the device cannot draw is not skinned there either.
    if (GetMeshBuffers(GetAvailableChannels()).indexBuffer == nullptr)
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    buffer = device.CreateVertexBuffer();
    if (buffer != nullptr)
        device.UpdateVertexBuffer(*buffer, kGfxBufferModeStatic,
                                  SkinSourceRecordBytes(bonesPerVertex) * m_Shared->skin.size(), influences);
    return buffer;
}

void Mesh::InvalidateGpuSkinSourceBuffers()
{
    for (VertexBuffer*& buffer : m_SkinSourceBuffers)
    {
        if (buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteVertexBuffer(buffer);
        buffer = nullptr;
    }
}
