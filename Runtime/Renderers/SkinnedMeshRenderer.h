#pragma once
// SkinnedMeshRenderer (class 137): draws a mesh deformed by bones and blend shapes from a vertex
// buffer of its own. Bones are the transforms of `m_Bones` (one per bind pose); the skinning
// matrices are expressed in the space of the root bone (the renderer's own transform when no root
// bone resolves), and so are the bounds in `m_AABB`.
//
// Only renderers that a camera sees are skinned: a renderer is in the visible skinned-mesh queue
// exactly while a camera sees it and its game object is active, and UpdateAllSkinnedMeshes
// skins the whole queue once per frame, on the device's GPU path or in the device's skinning
// jobs (SkinnedMeshSkinning.cpp). A renderer that became visible after that pass is skinned at
// its first draw.
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/ObjectModel/UserList.h"
#include "Runtime/Renderers/Renderer.h"

class Cloth;
class GfxDevice;
class GpuSkinningBuffer;
class VertexBuffer;
struct SkinMeshDescription;
struct CalculateSkinMatricesTask;

class SkinnedMeshRenderer : public Renderer
{
    REGISTER_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(SkinnedMeshRenderer)

public:
    // Flags of PrepareSkinCommon.
    enum PrepareFlags
    {
        kPrepareNoVertexBuffer = 1, // the device buffer is neither created nor resized
        kPrepareClothVertices = 2,  // the skinned stream goes to the cloth copy
        kPrepareAllowGPU = 8        // the description may choose the GPU
    };
    enum UpdateType
    {
        kUpdateCloth = 0,
        kUpdateNonCloth = 1
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    // Registers the visibility and mesh-deletion handlers.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;
    void Deactivate(DeactivateOperation operation) override;

    // Draws sub-mesh subsetIndex from the skinned vertex buffer, skinning first when the
    // renderer became visible since the last pass or the buffer is missing or lost.
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // --- Mesh ---
    Mesh* GetMesh() const { return m_Mesh; }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void SetMesh(Mesh* mesh);
    // Stores the mesh and (unless it is m_Bones itself) a copy of the bones.
    void Setup(Mesh* mesh, const dynamic_array<PPtr<Transform>>& bones);
    void UpdateCachedMesh();
    void DidDeleteMesh();

    // --- Bones ---
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    size_t GetBoneCount() const { return m_Bones.size(); }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    Transform* GetRootBone() const { return m_RootBone; }
    // A root bone set joins the update list, whose pass makes the bounds follow the bones.
    void SetRootBone(Transform* root);
    // The root bone when its reference resolves without loading, else the renderer's transform.
    Transform* GetActualRootBone() const { return GetActualRootBoneFromAnyThread(); }
    Transform* GetActualRootBoneFromAnyThread() const;
    size_t GetBindposeCount() const { return m_CachedMesh != nullptr ? m_CachedMesh->GetBindposeCount() : 0; }
    // Bones are "optimized" (bound to an animator's skeleton) when the list is empty while the
    // mesh has bind poses.
    bool IsOptimized() const { return m_Bones.empty() && GetBindposeCount() > 0; }

    // --- Optimized bones (SkinnedMeshAnimatorBinding.cpp) ---
    // The mesh's bones as indices into the skeleton of the Animator on or above the renderer.
    struct OptBones
    {
        dynamic_array<uint16_t> skeletonIndices; // one per bind pose; empty: not bound
        uint16_t rootSkeletonIndex = 0;
    };
    // The binding, made first when it is empty.
    const OptBones& GetOptBones();
    // The Animator component the binding refers to (made first when none is cached); null
    // without one.
    Kavri::Component* GetAnimator();
    // Binds the mesh's bone name hashes to the skeleton of the Animator found on the renderer's
    // game object or its nearest ancestor. "Bones do not match bindpose." when the mesh's hash
    // count is not its bind-pose count; without an Animator or the animation module nothing is
    // bound, and the renderer draws its mesh unskinned.
    void CreateCachedAnimatorBinding();
    // Waits for the matrix job, then drops the skeleton indices and the Animator.
    void ClearCachedAnimatorBinding();
    // The Animator's event list: its bindings cleared (event 3) or the Animator destroyed (event 2)
    // drop this renderer's binding.
    static void AnimatorModifiedCallback(void* userData, Object* sender, int eventCode);
    // The job data of the animation module's skin-matrix function for the optimized bones:
    // boneCount matrices into outMatrices, with the mesh's bind poses (and a reference to its data)
    // when withMeshData. Null without a binding or without the module's function.
    CalculateSkinMatricesTask* CreateSkinMatricesTask(Matrix4x4f* outMatrices, int boneCount, bool withMeshData);
    // Schedules the skin-matrix job of the optimized bones; job receives its group. False when no
    // task could be made.
    bool ScheduleAnimatorSkinMatrices(Matrix4x4f* matrices, int boneCount, JobGroupID& job);

    // --- Settings ---
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    // The quality when set, else the current quality level's bones per vertex; always 1, 2 or 4
    // (other values skin with the next larger supported count, at most 4).
    int GetBonesPerVertexCount() const;
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool ShouldRecalculateBoundingVolumeEveryFrame() const
    {
        return m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0;
    }

    // --- Bounds ---
    void GetSkinnedMeshLocalAABB(AABB& result);
    // Sets m_AABB (in the root bone's space) and marks it computed; signals nothing.
    void SetLocalAABB(const AABB& bounds);
    const AABB& GetStoredAABB() const { return m_AABB; }
    bool IsAABBDirty() const { return m_DirtyAABB; }
    bool CalculateBoneBasedBounds(const Matrix4x4f* poses, size_t count, MinMaxAABB& result);
    bool CalculateRootLocalSpaceBounds(MinMaxAABB& result);

    // --- Blend shapes ---
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    // One past the last weight above 0.0001 among the first min(weights, channels).
    int GetValidBlendShapeWeightCount() const;
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }

    // --- Skinning (SkinnedMeshSkinning.cpp) ---
    // The description of one skinning of this renderer, or null when it cannot be skinned now.
    SkinMeshDescription* PrepareSkinCommon(uint32_t flags);
    // Hands the description to the device: the GPU path at once, or a skinning job for the
    // CPU path (recorded in m_CurrentSkinningInstance). Takes the description over.
    // last: the description is the last GPU one of the batch, whose request runs the device's
    // queued skinning.
    void SkinMesh(SkinMeshDescription* description, GfxDevice& device, bool last);
    // Prepares and skins at once (a draw that cannot wait for the frame's pass).
    bool SkinMeshImmediate();
    // The bones' world matrices (identity for a bone that does not resolve); false when the
    // list is shorter than count or no bone resolves.
    bool CalculateAnimatedPoses(Matrix4x4f* poses, size_t count);
    bool CalculateAnimatedPosesWithRoot(const Matrix4x4f& root, Matrix4x4f* poses, size_t count);
    // root x pose x bind pose for each bone.
    bool CalculateSkinningMatrices(const Matrix4x4f& root, Matrix4x4f* matrices, size_t count);
    bool DoesQualifyForGPUSkinning() const;
    // Writes the current pose, skinned on the CPU in the renderer's own space, into `target`
    // (SkinnedMeshBaking.cpp): the source's channels, indices and sub-meshes with the skinned
    // positions, normals and tangents, no bone weights, and the bounds of the posed bones.
    void BakeMesh(Mesh& target);
    // Waits for the device's skinning job that writes this renderer's vertices.
    void EndCurrentSkinningInstance();
    // Skins every renderer of the visible queue of the given kind once; `skinned` (optional)
    // receives the renderers that got a description.
    static void UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* skinned = nullptr);
    // The number of renderers in the visible queue.
    static size_t GetVisibleSkinnedMeshCount();
    bool IsInVisibleSkinnedMeshQueue() const { return m_VisibleNode.IsInList(); }
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertexBuffer; }
    bool GetSkinBeforeDraw() const { return m_SkinBeforeDraw; }

    // --- Cloth ---
    // The cloth that simulates this renderer's vertices (set and cleared by the cloth). While
    // one is set the renderer is skinned by the cloth pass on the processor into a copy the
    // cloth overwrites, and that copy is what it draws (UploadCloths).
    Cloth* GetCloth() const { return m_Cloth; }
    void SetCloth(Cloth* cloth);
    // The cloth's bounds in the root bone's frame without scale.
    void SetClothBounds(const AABB& bounds);
    // Hands every cloth renderer's copy to its device buffer.
    static void UploadCloths();
    const dynamic_array<uint8_t>& GetClothVertices() const { return m_ClothVertices; }

    // Visibility: a camera began or stopped seeing the renderer.
    void BecameVisible();
    void BecameInvisible();
    void UpdateVisibleSkinnedMeshQueue(bool active);

    // Device resources.
    void ReloadToGfxDevice();
    void UnloadFromGfxDevice();

    // The frame's update pass: a renderer whose bounds follow its bones (update when off-screen,
    // or a root bone) stays in the update list and has its bounds recomputed every frame, as no
    // transform message tells it that its bones moved; then the visible queue and the scene.
    void UpdateRenderer() override;

protected:
    void UpdateTransformInfo() override;

private:
    static List<ListNode<SkinnedMeshRenderer>>& VisibleQueue();
    static List<ListNode<SkinnedMeshRenderer>>& ClothRenderers();
    void SkinForCloth();
    bool HasSkinWeights() const;

    JobGroupID m_SkinMatricesJob;
    OptBones m_OptBones;
    Kavri::Component* m_CachedAnimator = nullptr;
    uint32_t m_CurrentSkinningInstance = 0;
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
    dynamic_array<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    uint32_t m_BlendShapeChannelCount = 0;
    dynamic_array<float> m_BlendShapeWeights;
    AABB m_AABB = AABB::zero;
    int m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    bool m_DirtyAABB = true;
    bool m_CameraVisible = false;
    VertexBuffer* m_SkinnedVertexBuffer = nullptr;
    uint32_t m_SourceChannels = 0;
    bool m_SkinBeforeDraw = false;
    GpuSkinningBuffer* m_GPUSkinPoseBuffer = nullptr;
    UserListNode m_MeshNode;
    ListNode<SkinnedMeshRenderer> m_VisibleNode;
    Cloth* m_Cloth = nullptr;
    dynamic_array<uint8_t> m_ClothVertices;
    uint32_t m_ClothStride = 0;
    ListNode<SkinnedMeshRenderer> m_ClothNode;
};
