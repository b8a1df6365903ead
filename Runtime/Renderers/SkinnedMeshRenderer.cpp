/*
 * Keeps a skinned renderer's state between load and draw: mesh, bones, blend-shape weights, bounds
 * and its links in the visible and cloth lists. Loading or setting a mesh leads to
 * UpdateCachedMesh, which refreshes m_CachedMesh, the pointer that the bounds code reads, and
 * drops the Animator binding made before. Visibility messages and activation changes meet in
 * UpdateVisibleSkinnedMeshQueue, which links or unlinks the renderer. UpdateTransformInfo turns
 * the root bone and either live poses or the stored m_AABB into a world matrix and boxes, with
 * m_DirtyAABB telling whether the stored box must be worked out again.
 */
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Meshes/SkinnedBonesAccess.h"
#include <algorithm>
#include "Runtime/Foundation/Jobs/JobScheduling.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

namespace
{
typedef List<ListNode<SkinnedMeshRenderer>> SkinnedMeshQueue;

SkinnedMeshQueue& VisibleSkinnedMeshQueue()
{
    // A function-local static is built on first use, so the list exists whichever code asks for it
    // first.
    static SkinnedMeshQueue queue;
    return queue;
}

// The renderers that carry a cloth, whether a camera sees them or not.
SkinnedMeshQueue& ClothRendererList()
{
    static SkinnedMeshQueue list;
    return list;
}

// Pose matrices of small bone counts live on the stack; larger ones come from kMemTempAlloc.
class PoseScratch
{
public:
    explicit PoseScratch(size_t count)
    {
        // A matrix is 16 floats, or 64 bytes: 31 of them take 1984 bytes and fit m_Local, while 32
        // take 2048 and go to the allocator. The limit and the array size must change together, or
        // a count could pass this test and overrun the array.
        if (count * sizeof(Matrix4x4f) < 2000)
            m_Matrices = m_Local;
        else
        {
            m_Matrices = static_cast<Matrix4x4f*>(KAVRI_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(Matrix4x4f), 16));
            m_Owned = true;
        }
    }
    ~PoseScratch()
    {
        if (m_Owned)
            KAVRI_FREE(kMemTempAlloc, m_Matrices);
    }
    // A copied object would point into the other one's m_Local, or free the same block a second
    // time.
    PoseScratch(const PoseScratch&) = delete;
    PoseScratch& operator=(const PoseScratch&) = delete;
    Matrix4x4f* Get() { return m_Matrices; }

private:
    alignas(16) Matrix4x4f m_Local[31];
    Matrix4x4f* m_Matrices = nullptr;
    bool m_Owned = false;
};

// A component without a game object counts as inactive, so callers need no null test of their own.
bool IsGameObjectActive(const Kavri::Component& component)
{
    const Kavri::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// The unchecked cast in these handlers holds because InitializeClass registers them under the
// class ID of SkinnedMeshRenderer.
void OnSkinnedMeshBecameVisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameVisible();
}

void OnSkinnedMeshBecameInvisible(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->BecameInvisible();
}

void OnSkinnedMeshDidDeleteMesh(Object* receiver, int, MessageData&)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->DidDeleteMesh();
}

void OnSkinnedMeshDidModifyMesh(Object*, int, MessageData&) {}
} // namespace

// Each list node is given this renderer, so that code walking a list can get from the node back to
// its owner.
SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSkinnedMesh, label, mode), m_Bones(kMemDynamicArray), m_BlendShapeWeights(label), m_MeshNode(this),
      m_VisibleNode(this), m_ClothVertices(label), m_ClothNode(this)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // The matrix job reads the bones' pose array; it must be done before the memory goes.
    SyncJobGroup(m_SkinMatricesJob);
}

namespace
{
// The renderers' answers to the animator's hierarchy optimisation (SkinnedBonesAccess.h).
SkinnedMeshRenderer& AsSkinnedRenderer(Kavri::Component& renderer)
{
    return static_cast<SkinnedMeshRenderer&>(renderer);
}
// Callers hold a plain Component and the cast is unchecked, so the component passed in must be a
// SkinnedMeshRenderer.
class RendererSkinnedBones final : public SkinnedBonesAccess
{
public:
    Mesh* GetMesh(Kavri::Component& renderer) override { return AsSkinnedRenderer(renderer).GetMesh(); }
    Transform* GetRootBone(Kavri::Component& renderer) override { return AsSkinnedRenderer(renderer).GetRootBone(); }
    void SetRootBone(Kavri::Component& renderer, Transform* root) override
    {
        AsSkinnedRenderer(renderer).SetRootBone(root);
    }
    void SetBones(Kavri::Component& renderer, const std::vector<Transform*>& bones) override
    {
        // The list can be temporary because SetBones copies its elements into m_Bones and keeps no
        // reference to it.
        dynamic_array<PPtr<Transform>> list(kMemTempAlloc);
        for (Transform* bone : bones)
            list.push_back(PPtr<Transform>(bone));
        AsSkinnedRenderer(renderer).SetBones(list);
    }
};
RendererSkinnedBones s_RendererSkinnedBones;
} // namespace

// Takes back the pointer that InitializeClass handed out, so that the accessor is no longer
// reached once the class is shut down.
void SkinnedMeshRenderer::CleanupClass() { SetSkinnedBonesAccess(nullptr); }

void SkinnedMeshRenderer::InitializeClass()
{
    using Kavri::GameObject;
    SetSkinnedBonesAccess(&s_RendererSkinnedBones);
    GameObject::RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kBecameVisible, &OnSkinnedMeshBecameVisible,
                                       kNoMessageParameter);
    GameObject::RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kBecameInvisible, &OnSkinnedMeshBecameInvisible,
                                       kNoMessageParameter);
    GameObject::RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kDidDeleteMesh, &OnSkinnedMeshDidDeleteMesh,
                                       kNoMessageParameter);
    GameObject::RegisterMessageHandler(ClassID(SkinnedMeshRenderer), kDidModifyMesh, &OnSkinnedMeshDidModifyMesh,
                                       kNoMessageParameter);
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    // Zero leaves the number of bones per vertex to the quality settings; see
    // GetBonesPerVertexCount.
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

// Rebuilds the state that Transfer does not store. The transform and bounds are marked dirty even
// if the mesh is the same as before, since other loaded fields, such as the root bone, affect them
// too.
void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ReloadToGfxDevice();
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
    SetTransformDirty();
    SetBoundsDirty();
}

void SkinnedMeshRenderer::MainThreadCleanup()
{
    // The Animator must not call back into a renderer that is gone.
    ClearCachedAnimatorBinding();
    // The nodes must leave their lists while the renderer still exists, or the mesh's user list
    // and the two shared lists would lead to freed memory.
    m_MeshNode.Clear();
    m_VisibleNode.RemoveFromList();
    m_ClothNode.RemoveFromList();
    m_Cloth = nullptr;
    UnloadFromGfxDevice();
    Super::MainThreadCleanup();
}

void SkinnedMeshRenderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateVisibleSkinnedMeshQueue(false);
    // The binding is not lost for good: GetOptBones and GetAnimator make it again on demand.
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::ReloadToGfxDevice()
{
    // The null test keeps a buffer that is already held, so repeated loads do not create a second
    // one and lose the first.
    if (m_GPUSkinPoseBuffer == nullptr && IsGfxDevice())
        m_GPUSkinPoseBuffer = GetGfxDevice().CreateGpuSkinningBuffer();
}

void SkinnedMeshRenderer::UnloadFromGfxDevice()
{
    // A skinning instance still open on the device may be using the buffers deleted below, so it
    // is ended first.
    EndCurrentSkinningInstance();
    if (!IsGfxDevice())
    {
        m_SkinnedVertexBuffer = nullptr;
        m_GPUSkinPoseBuffer = nullptr;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (m_SkinnedVertexBuffer != nullptr)
        device.DeleteVertexBuffer(m_SkinnedVertexBuffer);
    if (m_GPUSkinPoseBuffer != nullptr)
        device.DeleteGpuSkinningBuffer(m_GPUSkinPoseBuffer);
    m_SkinnedVertexBuffer = nullptr;
    m_GPUSkinPoseBuffer = nullptr;
}

void SkinnedMeshRenderer::EndCurrentSkinningInstance()
{
    // Zero means that no instance is open, which makes repeated calls do nothing.
    if (m_CurrentSkinningInstance == 0)
        return;
    if (IsGfxDevice())
        GetGfxDevice().EndSkinningJob(m_CurrentSkinningInstance);
    m_CurrentSkinningInstance = 0;
}

// --- Mesh ---

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::Setup(Mesh* mesh, const dynamic_array<PPtr<Transform>>& bones)
{
    // The caller may pass the renderer's own list; assigning a list from its own range could
    // destroy elements before they are read.
    if (&bones != &m_Bones)
        m_Bones.assign(bones.begin(), bones.end());
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    // Only a different mesh moves the user link and invalidates the stored box. The old link must
    // go first, as the renderer has a single node for the mesh it uses.
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        SetBoundsDirty();
        SetTransformDirty();
        m_DirtyAABB = true;
        m_MeshNode.Clear();
        if (mesh != nullptr)
            mesh->AddObjectUser(m_MeshNode);
    }
    // Read again even for an unchanged mesh, whose blend-shape channels may have changed.
    m_BlendShapeChannelCount = mesh != nullptr ? uint32_t(mesh->GetBlendShapeChannelCount()) : 0;
    // Another mesh may name other bones.
    ClearCachedAnimatorBinding();
}

void SkinnedMeshRenderer::DidDeleteMesh()
{
    // Only the cached pointer is dropped; m_Mesh keeps its reference, and a later UpdateCachedMesh
    // resolves it again. With the channel count at zero, GetBlendShapeWeight answers 0 and
    // SetBlendShapeWeight rejects the index.
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
}

bool SkinnedMeshRenderer::HasSkinWeights() const
{
    return m_CachedMesh != nullptr && m_CachedMesh->GetBoneWeights() != nullptr;
}

// --- Bones ---

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    if (&bones != &m_Bones)
        m_Bones.assign(bones.begin(), bones.end());
    // Bone transforms replace the skeleton binding.
    if (!bones.empty())
        ClearCachedAnimatorBinding();
}

Transform* SkinnedMeshRenderer::GetActualRootBoneFromAnyThread() const
{
    // The instance-ID table alone: nothing is loaded, so any thread may ask.
    const int rootID = m_RootBone.GetInstanceID();
    // An unset root bone, one that is not loaded and an ID that belongs to something other than a
    // Transform all fall through to the game object's own transform. The result can still be null,
    // so callers test it.
    if (rootID != 0)
    {
        Object* root = Object::IDToPointerThreadSafe(rootID);
        if (root != nullptr && root->IsDerivedFrom(ClassID(Transform)))
            return static_cast<Transform*>(root);
    }
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// --- Settings ---

int SkinnedMeshRenderer::GetBonesPerVertexCount() const
{
    // Zero defers to the current quality level, or to 4 bones when there are no settings. A count
    // of 3 from either source ends up as 4 below.
    int bones = m_Quality;
    if (bones == 0)
    {
        const QualitySettings* settings = GetQualitySettingsPtr();
        bones = settings != nullptr ? settings->GetCurrent().blendWeights : 4;
    }
    // The mesh has influences and the kernels have loops for 1, 2 and 4 bones only: other
    // counts take the next larger one (and anything above 4 takes 4).
    if (bones <= 1)
        return 1;
    if (bones == 2)
        return 2;
    return 4;
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    UpdateManagerState(IsGameObjectActive(*this));
    SetBoundsDirty();
}

void SkinnedMeshRenderer::SetRootBone(Transform* root)
{
    m_RootBone = root;
    UpdateManagerState(IsGameObjectActive(*this));
}

void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsGameObjectActive(*this);
    // Bones can move while the root stays still, so a renderer whose box follows them is treated
    // as moved on each call.
    if (GetEnabled() && active && ShouldRecalculateBoundingVolumeEveryFrame())
    {
        UpdateManagerState(true);
        TransformChanged();
    }
    UpdateVisibleSkinnedMeshQueue(active);
    Renderer::UpdateRenderer();
}

// --- Bounds ---

void SkinnedMeshRenderer::UpdateTransformInfo()
{
    // The root bone sets the frame here, which need not be the renderer's own transform. With no
    // root at all the renderer sits unrotated at the world origin.
    Transform* root = GetActualRootBoneFromAnyThread();
    Vector3f position = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity();
    TransformType type = kScaleNone;
    Matrix4x4f full = Matrix4x4f::identity;
    if (root != nullptr)
    {
        type = root->GetPositionAndRotationWithTransformType(position, rotation);
        full = root->GetLocalToWorldMatrix();
    }

    // Cloth vertices are simulated in the root's frame without scale, like skinned ones.
    const bool skinned = m_CachedMesh == nullptr || HasSkinWeights() || m_Cloth != nullptr;
    // A mesh without skinning has no pose matrices to carry the scale, so its world matrix must
    // contain it.
    if (!skinned && type != kScaleNone)
    {
        m_TransformInfo.worldMatrix = full;
        // The scale's lengths do not show mirroring: the bit of the transform's own type stays, so
        // that a mirrored mesh still draws with flipped winding.
        type = ClassifyMatrixScale(full, 0.00001f) | (type & kScaleMirrored);
        m_TransformInfo.transformType = type;
    }
    else
    {
        // The local variable type keeps its scale bits in this branch, so the box code at the end
        // still applies the root's scale although the world matrix has none.
        m_TransformInfo.worldMatrix.SetTR(position, rotation);
        // Scale lives in the skinning matrices: only the mirroring bit stays.
        m_TransformInfo.transformType = type & kScaleMirrored;
    }

    // Live bounds: the box is built from the current poses in world space, then taken back into
    // the root's unscaled frame. m_AABB is left alone. Without bind poses, or when either
    // calculation fails, the stored box is used below instead.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const size_t count = m_CachedMesh->GetBindposeCount();
        PoseScratch poses(count);
        MinMaxAABB box;
        if (count > 0 && CalculateAnimatedPoses(poses.Get(), count) &&
            CalculateBoneBasedBounds(poses.Get(), count, box))
        {
            m_TransformInfo.worldAABB = AABB(box);
            InverseTransformAABBPositionRotation(m_TransformInfo.worldAABB, position, rotation,
                                                 m_TransformInfo.localAABB);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        // A mesh without weights brings its own box; otherwise the box comes from the bones. If
        // that fails the box is zero and m_DirtyAABB stays set, so the next refresh tries again.
        if (m_CachedMesh != nullptr && !HasSkinWeights())
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else
        {
            MinMaxAABB box;
            if (CalculateRootLocalSpaceBounds(box))
            {
                m_AABB = AABB(box);
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB::zero;
        }
    }

    // m_AABB is measured before the root's scale. The world box takes the full matrix, the local
    // box only what remains once position and rotation are removed. For a root at x = 5 with scale
    // 2 and a centred box of extent 1, the local box has extent 2 around 0 and the world box
    // extent 2 around x = 5.
    if (type != kScaleNone)
    {
        TransformAABB(m_AABB, full, m_TransformInfo.worldAABB);
        Matrix4x4f inverseTR;
        inverseTR.SetTRInverse(position, rotation);
        Matrix4x4f rootLocal;
        MultiplyMatrices4x4(inverseTR, full, rootLocal);
        TransformAABB(m_AABB, rootLocal, m_TransformInfo.localAABB);
    }
    else
    {
        m_TransformInfo.localAABB = m_AABB;
        TransformAABBPositionRotation(m_AABB, position, rotation, m_TransformInfo.worldAABB);
    }
}

void SkinnedMeshRenderer::GetSkinnedMeshLocalAABB(AABB& result)
{
    // The refresh comes first because it may recompute a dirty m_AABB. The two answers differ for
    // a scaled root: the box in m_TransformInfo has the scale applied, the stored one does not.
    RefreshTransformInfoIfDirty();
    result = m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalAABB(const AABB& bounds)
{
    m_AABB = bounds;
    // The cleared flag stops UpdateTransformInfo from replacing the caller's box. A change of mesh
    // or cloth sets it again, and the box is then recomputed.
    m_DirtyAABB = false;
}

// Joins the mesh's per-bone boxes after moving each by its pose. The result lies in whatever space
// the poses lead to: world space for live bounds, the root's own space for
// CalculateRootLocalSpaceBounds. The poses array must hold count matrices.
bool SkinnedMeshRenderer::CalculateBoneBasedBounds(const Matrix4x4f* poses, size_t count, MinMaxAABB& result)
{
    if (m_CachedMesh == nullptr || !m_CachedMesh->VerifyBoneIndices(int(count)))
        return false;
    const dynamic_array<MinMaxAABB>& bones = m_CachedMesh->GetCachedBonesBounds();
    if (bones.size() < count)
        return false;
    result.Init();
    for (size_t i = 0; i < count; ++i)
    {
        // A box that is not valid has no usable corners and would spoil the union.
        if (!bones[i].IsValid())
            continue;
        AABB moved;
        TransformAABB(AABB(bones[i]), poses[i], moved);
        result.Encapsulate(moved.GetMin());
        result.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootLocalSpaceBounds(MinMaxAABB& result)
{
    const size_t count = GetBindposeCount();
    Transform* root = GetActualRootBoneFromAnyThread();
    if (count == 0 || root == nullptr)
        return false;
    PoseScratch poses(count);
    // The inverse used here includes the root's scale, so the box is measured before that scale.
    // UpdateTransformInfo relies on this when it multiplies m_AABB by the full root matrix; an
    // inverse without scale would make the scale count twice.
    return CalculateAnimatedPosesWithRoot(root->GetWorldToLocalMatrix(), poses.Get(), count) &&
           CalculateBoneBasedBounds(poses.Get(), count, result);
}

// --- Blend shapes ---

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The stored array can be shorter than the mesh's channel list, or longer after a change to a
    // mesh with fewer channels. The smaller count bounds the read, and an index past it gives 0.
    const size_t count = std::min<size_t>(m_BlendShapeWeights.size(), m_BlendShapeChannelCount);
    return index < count ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= m_BlendShapeChannelCount)
    {
        ErrorStringObject(
            Format("Array index (%d) is out of bounds (size=%d)", int(index), int(m_BlendShapeWeights.size())),
            GetInstanceID());
        return;
    }
    // Storage grows straight to the channel count, filled with zeros. With 5 channels and an empty
    // array, setting index 2 makes five entries, and setting index 4 later needs no growth.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

int SkinnedMeshRenderer::GetValidBlendShapeWeightCount() const
{
    const int count = int(std::min<size_t>(m_BlendShapeWeights.size(), m_BlendShapeChannelCount));
    // The threshold is the float 0.0001 compared in double precision.
    const double threshold = double(0.0001f);
    // Scanning from the end cuts off trailing weights without effect, while zeros before the last
    // effective one keep their place. Weights of 0, 50, 0, 0 give 2, since index 1 is the last
    // above the threshold.
    for (int i = count - 1; i >= 0; --i)
        if (double(m_BlendShapeWeights[size_t(i)]) > threshold)
            return i + 1;
    return 0;
}

// --- Visibility ---

void SkinnedMeshRenderer::BecameVisible()
{
    m_CameraVisible = true;
    // A box that follows the bones may be out of date when the renderer comes into view, so it is
    // marked for a refresh.
    if (ShouldRecalculateBoundingVolumeEveryFrame())
        SetTransformDirty();
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
    m_SkinBeforeDraw = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_CameraVisible = false;
    UpdateVisibleSkinnedMeshQueue(IsGameObjectActive(*this));
}

void SkinnedMeshRenderer::UpdateVisibleSkinnedMeshQueue(bool active)
{
    // The renderer must be both seen by a camera and active. Comparing with the node's present
    // state makes repeated calls do nothing and keeps a linked node from being pushed twice.
    const bool wanted = m_CameraVisible && active;
    if (wanted == m_VisibleNode.IsInList())
        return;
    if (wanted)
        VisibleSkinnedMeshQueue().push_back(m_VisibleNode);
    else
        m_VisibleNode.RemoveFromList();
}

size_t SkinnedMeshRenderer::GetVisibleSkinnedMeshCount() { return VisibleSkinnedMeshQueue().size_slow(); }

// --- Serialization ---

template<class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order and names of these fields are the stored format, so changing either affects data
    // already saved. Align follows fields such as the bools, which can end off a boundary.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", kMetaStoredHint);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kMetaStoredHint);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kMetaInnerField);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", kMetaInnerField);
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(SkinnedMeshRenderer)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

List<ListNode<SkinnedMeshRenderer>>& SkinnedMeshRenderer::VisibleQueue() { return VisibleSkinnedMeshQueue(); }

List<ListNode<SkinnedMeshRenderer>>& SkinnedMeshRenderer::ClothRenderers() { return ClothRendererList(); }

void SkinnedMeshRenderer::SetCloth(Cloth* cloth)
{
    // Setting the same cloth again must not move the node within the list or throw away a box
    // given by SetClothBounds.
    if (cloth == m_Cloth)
        return;
    m_Cloth = cloth;
    // Unlinking first covers both removal and a swap of one cloth for another; the node is linked
    // again only if there is a cloth.
    m_ClothNode.RemoveFromList();
    // The copy stays: a cloth rebuilt during its skinned input releases and retakes the renderer
    // while it reads the copy.
    if (cloth != nullptr)
        ClothRendererList().push_back(m_ClothNode);
    // The stored box may have come from the previous cloth, so it has to be worked out again from
    // the mesh or the bones.
    m_DirtyAABB = true;
    SetBoundsDirty();
}

void SkinnedMeshRenderer::SetClothBounds(const AABB& bounds)
{
    // The box is read in the root's space, like any other m_AABB. It stands until the cloth or
    // mesh changes or another box is set, and dirtying the bounds lets the world box follow it.
    m_AABB = bounds;
    m_DirtyAABB = false;
    SetBoundsDirty();
}
