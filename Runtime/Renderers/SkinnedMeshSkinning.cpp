// Skin preparation and the skinning passes of SkinnedMeshRenderer: one description per renderer
// and skinning (matrices, active blend-shape weights, the streams), handed to the device's GPU
// path or to a skinning job of the device that writes straight into the renderer's buffer.
#include <cstring>
#include <algorithm>
#include <new>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/IPhysics.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/PlayerSettings.h"
#include "Runtime/Renderers/SkinMeshDescription.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
size_t DescriptionHeaderBytes() { return (sizeof(SkinMeshDescription) + 63) & ~size_t(63); }
} // namespace

SkinMeshDescription* AllocateSkinMeshDescription(int boneCount, int weightCount)
{
    const size_t matrixCount = boneCount > 0 ? size_t(boneCount) : 1;
    const size_t bytes =
        DescriptionHeaderBytes() + matrixCount * sizeof(Matrix4x4f) + size_t(weightCount > 0 ? weightCount : 0) * 4;
    uint8_t* block = static_cast<uint8_t*>(KAVRI_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 64));
    SkinMeshDescription* description = new (block) SkinMeshDescription();
    description->cpu.boneCount = boneCount;
    description->cpu.matrices = reinterpret_cast<Matrix4x4f*>(block + DescriptionHeaderBytes());
    description->cpu.blendShapeWeightCount = weightCount;
    description->cpu.blendShapeWeights =
        weightCount > 0 ? reinterpret_cast<float*>(block + DescriptionHeaderBytes() + matrixCount * sizeof(Matrix4x4f))
                        : nullptr;
    return description;
}

void FreeSkinMeshDescription(SkinMeshDescription* description)
{
    if (description == nullptr)
        return;
    SyncJobGroup(description->cpu.job);
    if (description->sharedMesh != nullptr && description->sharedMesh->DropReference())
        delete description->sharedMesh;
    description->~SkinMeshDescription();
    KAVRI_FREE(kMemTempJobAlloc, description);
}

void SkinMeshDescriptionJob(void* data)
{
    SkinMeshDescription* description = static_cast<SkinMeshDescription*>(data);
    // The device mapped the renderer's buffer for this job: that memory is the output. A buffer
    // that could not be mapped leaves no output, and the driver writes nothing.
    description->cpu.outVertices = description->destination;
    SkinMeshDriver(description->cpu);
    FreeSkinMeshDescription(description);
}

SkinMeshDescription* SkinnedMeshRenderer::PrepareSkinCommon(uint32_t flags)
{
    m_SkinBeforeDraw = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || !mesh->HasVertexData())
        return nullptr;

    int boneCount = int(mesh->GetBindposeCount());
    const int weightCount = GetValidBlendShapeWeightCount();
    bool skin = false;
    bool blend = false;
    bool gpu = false;
    if (boneCount > 0)
    {
        if (!mesh->VerifyBoneIndices(boneCount))
        {
            ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
            return nullptr;
        }
        // Optimized bones skin only once bound to the animator's skeleton: without the binding
        // the mesh is drawn unskinned.
        skin = HasSkinWeights() && (!IsOptimized() || !GetOptBones().skeletonIndices.empty());
    }
    VertexBuffer* gpuSource = nullptr;
    if (skin)
    {
        blend = weightCount > 0;
        gpu = weightCount == 0 && (flags & kPrepareAllowGPU) != 0 && DoesQualifyForGPUSkinning();
        // The device reads the influences from the mesh's own buffer; a mesh that has none on the
        // device (it is not drawable there, or the device made no buffer) skins on the CPU.
        if (gpu)
            gpuSource = mesh->QueryGpuSkinSourceBuffer(GetBonesPerVertexCount());
        gpu = gpuSource != nullptr;
    }
    else
    {
        boneCount = 0;
        blend = m_BlendShapeChannelCount > 0;
    }

    m_SourceChannels = mesh->GetAvailableChannels();
    SkinMeshDescription* description = AllocateSkinMeshDescription(boneCount, blend ? weightCount : 0);
    CpuSkinningInfo& cpu = description->cpu;
    cpu.vertexCount = mesh->GetVertexCount();
    description->gpu = gpu;
    description->gpuSource = gpuSource;

    if (skin)
    {
        cpu.bonesPerVertex = GetBonesPerVertexCount();
        cpu.influences = mesh->GetSkinInfluence(cpu.bonesPerVertex);
        Transform* root = GetActualRootBoneFromAnyThread();
        const Matrix4x4f rootMatrix = root != nullptr ? root->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
        if (IsOptimized())
        {
            if (!ScheduleAnimatorSkinMatrices(const_cast<Matrix4x4f*>(cpu.matrices), boneCount, description->cpu.job))
            {
                FreeSkinMeshDescription(description);
                return nullptr;
            }
        }
        else if (!CalculateSkinningMatrices(rootMatrix, const_cast<Matrix4x4f*>(cpu.matrices), size_t(boneCount)))
        {
            FreeSkinMeshDescription(description);
            return nullptr;
        }
    }
    else
    {
        cpu.matrices = nullptr;
        cpu.influences = nullptr;
    }

    if (blend && weightCount > 0)
    {
        std::memcpy(const_cast<float*>(cpu.blendShapeWeights), m_BlendShapeWeights.data(), size_t(weightCount) * 4);
        cpu.blendShapes = &mesh->GetBlendShapeData();
    }

    const VertexData& vertexData = mesh->GetVertexData();
    const StreamInfo& stream = vertexData.GetStream(0);
    cpu.inVertices = vertexData.GetDataPtr() + stream.offset;
    cpu.inStride = stream.stride;
    cpu.outStride = stream.stride;
    description->channelMask = stream.channelMask;

    if ((flags & kPrepareNoVertexBuffer) == 0 && IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinnedVertexBuffer == nullptr)
            m_SkinnedVertexBuffer = device.CreateVertexBuffer();
        if (m_SkinnedVertexBuffer != nullptr)
        {
            const int mode =
                gpu ? int(GfxDevice::kGpuSkinnedBufferMode)
                    : (device.GetRenderer() == kGfxRendererOpenGL ? kGfxBufferModeStreaming : kGfxBufferModeDynamic);
            const size_t bytes = size_t(stream.stride) * cpu.vertexCount;
            if (m_SkinnedVertexBuffer->GetMode() != mode || m_SkinnedVertexBuffer->IsStorageLost() ||
                m_SkinnedVertexBuffer->GetCapacity() != bytes)
                device.UpdateVertexBuffer(*m_SkinnedVertexBuffer, mode, bytes, nullptr);
        }
    }

    if (!gpu)
    {
        const VertexChannelsLayout& layout = vertexData.GetChannelsLayout();
        const VertexChannelsLayout::Channel& normal = layout.channels[kShaderChannelNormal];
        const VertexChannelsLayout::Channel& tangent = layout.channels[kShaderChannelTangent];
        cpu.hasNormals = normal.dimension != 0 && normal.stream == 0;
        cpu.normalOffset = normal.offset;
        cpu.hasTangents = tangent.dimension != 0 && tangent.stream == 0;
        cpu.tangentOffset = tangent.offset;
    }
    return description;
}

bool SkinnedMeshRenderer::DoesQualifyForGPUSkinning() const
{
    // A device client hands out a pose buffer whatever its device does, so the device's own
    // answer decides, and the game must also have asked for GPU skinning (off unless its player
    // settings turn it on).
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return m_GPUSkinPoseBuffer != nullptr && settings != nullptr && settings->gpuSkinning &&
           GetGraphicsCaps().hasGPUSkinning;
}

void SkinnedMeshRenderer::SkinMesh(SkinMeshDescription* description, GfxDevice& device, bool last)
{
    EndCurrentSkinningInstance();
    CpuSkinningInfo& cpu = description->cpu;
    if (description->gpu)
    {
        SyncJobGroup(cpu.job);
        device.UpdateGpuSkinningPose(m_GPUSkinPoseBuffer, cpu.matrices, cpu.boneCount);
        const MeshBuffers buffers = m_CachedMesh->GetMeshBuffers(description->channelMask);
        device.SkinOnGpu(buffers.streams[0].buffer, description->gpuSource, int(cpu.vertexCount),
                         description->channelMask, cpu.bonesPerVertex, m_SkinnedVertexBuffer, m_GPUSkinPoseBuffer,
                         last ? uint32_t(GfxDevice::kGpuSkinFlush) : 0u);
        FreeSkinMeshDescription(description);
        return;
    }
    // The job reads the mesh's geometry: it holds a reference until the description goes.
    MeshGeometry& geometry = m_CachedMesh->GetGeometry();
    geometry.AddReference();
    description->sharedMesh = &geometry;
    const VersionedHandle handle = device.AllocateSkinHandle();
    m_CurrentSkinningInstance = handle;
    SkinMeshInfo& job = description->deviceJob;
    job.skinHandle = handle;
    job.outVertices = &description->destination;
    job.vertexBuffer = m_SkinnedVertexBuffer;
    job.byteOffset = 0;
    job.byteSize = m_SkinnedVertexBuffer != nullptr ? m_SkinnedVertexBuffer->GetCapacity() : 0;
    device.BeginSkinningJobs(&SkinMeshDescriptionJob, &job, 1);
}

bool SkinnedMeshRenderer::SkinMeshImmediate()
{
    if (!IsGfxDevice())
        return false;
    SkinMeshDescription* description = PrepareSkinCommon(0);
    if (description == nullptr)
        return false;
    // Drawn right after: were it a GPU request, it must run at once rather than wait for a batch
    // that may not come this frame (the preparation above allows only the CPU, as the vertices
    // are wanted now).
    SkinMesh(description, GetGfxDevice(), true);
    return true;
}

// The optimized bones' matrices, computed by the animation module from the Animator's skeleton
// pose in a job after the Animator's own (its evaluation, earlier skinning of its pose); the
// Animator's job group then stands for this job, so that the Animator waits for it before it
// changes the pose.
bool SkinnedMeshRenderer::ScheduleAnimatorSkinMatrices(Matrix4x4f* matrices, int boneCount, JobGroupID& job)
{
    CalculateSkinMatricesTask* task = CreateSkinMatricesTask(matrices, boneCount, true);
    if (task == nullptr)
        return false;
    IAnimation* animation = GetIAnimation();
    JobGroupID* animatorJobs = animation != nullptr ? animation->GetAnimatorJobGroup(*task->animator) : nullptr;
    ScheduleJobDepends(m_SkinMatricesJob, gCalculateAnimatorSkinMatricesFunc, task,
                       animatorJobs != nullptr ? *animatorJobs : JobGroupID());
    if (animatorJobs != nullptr)
        *animatorJobs = m_SkinMatricesJob;
    job = m_SkinMatricesJob;
    return true;
}

bool SkinnedMeshRenderer::CalculateAnimatedPoses(Matrix4x4f* poses, size_t count)
{
    // Optimized bones: the Animator's pose, at once.
    if (m_Bones.empty() && GetBindposeCount() > 0)
    {
        CalculateSkinMatricesTask* task = CreateSkinMatricesTask(poses, int(count), false);
        if (task == nullptr)
            return false;
        SyncJobGroup(m_SkinMatricesJob);
        gCalculateAnimatorSkinMatricesFunc(task);
        return true;
    }
    if (m_Bones.size() < count)
        return false;
    bool anyResolved = false;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[i];
        if (bone != nullptr)
        {
            poses[i] = bone->GetLocalToWorldMatrix();
            anyResolved = true;
        }
        else
            poses[i] = Matrix4x4f::identity;
    }
    return anyResolved;
}

bool SkinnedMeshRenderer::CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* poses, size_t count)
{
    if (!CalculateAnimatedPoses(poses, count))
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        const Matrix4x4f pose = poses[i];
        MultiplyMatrices4x4(root, pose, poses[i]);
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* matrices, size_t count)
{
    if (!CalculateAnimatedPoses(matrices, count))
        return false;
    const Matrix4x4f* bindPoses = m_CachedMesh != nullptr ? m_CachedMesh->GetBindposes() : nullptr;
    if (bindPoses == nullptr)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const Matrix4x4f pose = matrices[i];
            MultiplyMatrices4x4(root, pose, matrices[i]);
        }
        return true;
    }
    MultiplyMatrixArrayWithBase4x4(root, matrices, bindPoses, matrices, count);
    return true;
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* skinned)
{
    if (skinned != nullptr)
        skinned->clear();
    if (type == kUpdateCloth)
    {
        // Every renderer with a cloth, on the processor: the cloth takes the pose at once.
        for (ListNode<SkinnedMeshRenderer>& node : ClothRenderers())
        {
            SkinnedMeshRenderer& renderer = *node.GetData();
            renderer.SkinForCloth();
            if (skinned != nullptr)
                skinned->push_back(&renderer);
        }
        return;
    }
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    List<ListNode<SkinnedMeshRenderer>>& queue = VisibleQueue();
    // Every description first, so that the last GPU one is known: its request runs the batch.
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    dynamic_array<SkinMeshDescription*> descriptions(kMemTempAlloc);
    SkinMeshDescription* lastGpu = nullptr;
    for (ListNode<SkinnedMeshRenderer>& node : queue)
    {
        SkinnedMeshRenderer& renderer = *node.GetData();
        // Cloth renderers draw what their cloth wrote.
        if (renderer.m_Cloth != nullptr)
            continue;
        SkinMeshDescription* description = renderer.PrepareSkinCommon(kPrepareAllowGPU);
        if (description == nullptr)
            continue;
        renderers.push_back(&renderer);
        descriptions.push_back(description);
        if (description->gpu)
            lastGpu = description;
    }
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        renderers[i]->SkinMesh(descriptions[i], device, descriptions[i] == lastGpu);
        if (skinned != nullptr)
            skinned->push_back(renderers[i]);
    }
}

void SkinnedMeshRenderer::SkinForCloth()
{
    IPhysics* physics = GetIPhysics();
    SkinMeshDescription* description = PrepareSkinCommon(kPrepareNoVertexBuffer | kPrepareClothVertices);
    if (description == nullptr || physics == nullptr || m_Cloth == nullptr)
    {
        FreeSkinMeshDescription(description);
        return;
    }
    CpuSkinningInfo& cpu = description->cpu;
    // A mesh without bones is not moved by skinning: the root's scale still applies, as it does
    // to the cloth's particles.
    alignas(16) Matrix4x4f scale = Matrix4x4f::identity;
    if (cpu.boneCount == 0)
    {
        if (Transform* root = GetActualRootBoneFromAnyThread())
        {
            const Matrix3x3f worldScale = root->GetWorldScale();
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    scale.Get(row, column) = worldScale.Get(row, column);
        }
        cpu.matrices = &scale;
    }
    m_ClothStride = cpu.outStride;
    m_ClothVertices.resize_uninitialized(size_t(cpu.vertexCount) * cpu.outStride);
    cpu.outVertices = m_ClothVertices.data();
    SkinMeshDriver(cpu);
    uint8_t* vertices = m_ClothVertices.data();
    uint8_t* normals = cpu.hasNormals ? vertices + cpu.normalOffset : nullptr;
    FreeSkinMeshDescription(description);
    physics->UpdateClothSkinning(*m_Cloth, vertices, normals, nullptr, int(m_ClothStride), false);
}

void SkinnedMeshRenderer::UploadCloths()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (ListNode<SkinnedMeshRenderer>& node : ClothRenderers())
    {
        SkinnedMeshRenderer& renderer = *node.GetData();
        if (renderer.m_ClothVertices.empty())
            continue;
        if (renderer.m_SkinnedVertexBuffer == nullptr)
            renderer.m_SkinnedVertexBuffer = device.CreateVertexBuffer();
        if (renderer.m_SkinnedVertexBuffer == nullptr)
            continue;
        const int mode = device.GetRenderer() == kGfxRendererOpenGL ? kGfxBufferModeStreaming : kGfxBufferModeDynamic;
        device.UpdateVertexBuffer(*renderer.m_SkinnedVertexBuffer, mode, renderer.m_ClothVertices.size(),
                                  renderer.m_ClothVertices.data());
        renderer.m_SkinBeforeDraw = false;
    }
}

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || !IsGfxDevice())
        return;
    if (m_Cloth != nullptr)
    {
        // The cloth's vertices, uploaded after the cloth step; nothing before the first upload.
        if (m_SkinnedVertexBuffer == nullptr || m_SkinnedVertexBuffer->IsStorageLost() || m_ClothVertices.empty())
            return;
    }
    else if (m_SkinBeforeDraw || m_SkinnedVertexBuffer == nullptr || m_SkinnedVertexBuffer->IsStorageLost())
    {
        if (!SkinMeshImmediate() || m_SkinnedVertexBuffer == nullptr)
            return;
    }
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    // The vertices must be complete before the device reads them.
    EndCurrentSkinningInstance();

    const MeshBuffers buffers = mesh->GetMeshBuffers(channels.GetSourceMap());
    if (buffers.streamCount == 0)
        return;
    VertexStreamSource streams[MeshBuffers::kMaxStreams];
    std::copy(buffers.streams, buffers.streams + buffers.streamCount, streams);
    streams[0].buffer = m_SkinnedVertexBuffer;
    const size_t subMeshCount = mesh->GetSubMeshCount();
    size_t subMesh = subMeshCount > 0 ? subMeshCount - 1 : 0;
    if (subsetIndex >= 0 && size_t(subsetIndex) < subMesh)
        subMesh = size_t(subsetIndex);
    const DrawBuffersRange range = mesh->GetSubMeshDrawBuffersRange(subMesh, !GetGraphicsCaps().hasNativeQuad);
    device.DrawBuffers(buffers.indexBuffer, streams, buffers.streamCount, &range, 1, buffers.vertexDecl, channels);
}
