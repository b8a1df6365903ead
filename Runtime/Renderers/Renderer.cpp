/*
 * Keeps each renderer's place in the renderer scene in step with its state: enabled, visible, and
 * on an active game object. Changes seldom touch the scene at once. SetVisible and AwakeFromLoad
 * link the renderer into one global list, and UpdateAllRenderersInternal empties that list,
 * letting UpdateRenderer add or remove the scene node and push bounds, layer and message needs.
 * Once in the scene, transform and bounds changes mark the node dirty through m_SceneHandle, where
 * -1 means not in the scene. Materials, the subset map, sorting keys, the property block and the
 * stored form are handled here too.
 */
#include "Runtime/Renderers/Renderer.h"
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// The global list of renderers waiting for their scene update.
List<ListNode<Renderer>>& GetRendererUpdateList()
{
    static List<ListNode<Renderer>> list;
    return list;
}

// The hidden transform that places statically batched renderers whose root is gone; made on
// first use, remembered by instance ID.
int gFallbackTransformID = 0;

// The transform is remembered by instance ID rather than by pointer, so if the object has been
// destroyed the lookup gives null and a new pair is built instead of a dangling pointer being
// returned.
Transform* GetFallbackTransform()
{
    if (Transform* existing = dynamic_pptr_cast<Transform>(Object::IDToPointer(gFallbackTransformID)))
        return existing;
    Kavri::GameObject* gameObject = static_cast<Kavri::GameObject*>(Object::Produce(ClassID(GameObject)));
    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    // Both objects are reset and awakened before they are joined, since Produce is followed here
    // by no loading step that would fill in their fields.
    gameObject->Reset();
    transform->Reset();
    gameObject->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    transform->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    Kavri::GameObject::AddComponentInternal(*gameObject, *transform);
    gameObject->SetHideFlags(61);
    gFallbackTransformID = transform->GetInstanceID();
    return transform;
}

// The lightmap fields carry this meta flag in stored type trees.
const TransferMetaFlags kLightmapFieldMetaFlags = TransferMetaFlags(0x800001);

void OnRendererTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->TransformChanged();
}

void OnRendererLayerChanged(Object* receiver, int, MessageData&) { static_cast<Renderer*>(receiver)->LayerChanged(); }
} // namespace

// The update node is given this renderer as its payload, which is how the list walk gets from a
// node back to its renderer.
Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), BaseRenderer(type), m_Materials(label), m_SubsetIndices(label), m_UpdateNode(this)
{
    m_LightProbeMode = kLightProbeModeBlend;
    m_ReflectionProbeUsage = kReflectionProbesBlend;
}

Renderer::~Renderer()
{
    // The property block belongs to this renderer alone. The node is unlinked as well, because the
    // global list would otherwise keep pointing into freed memory.
    ClearPropertyBlock();
    m_UpdateNode.RemoveFromList();
}

// --- Class hooks ---

void Renderer::InitializeClass()
{
    // Handlers are registered on the game object's message system, so a moved transform or changed
    // layer reaches the renderer without polling.
    Kavri::GameObject::RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &OnRendererTransformChanged,
                                              kIntMessageParameter);
    Kavri::GameObject::RegisterMessageHandler(ClassID(Renderer), kLayerChanged, &OnRendererLayerChanged, 0);
    RegisterRendererAnimationBindings();
}

void Renderer::CleanupClass()
{
    // Only the ID is forgotten, so a later GetFallbackTransform builds a new transform rather than
    // looking up an ID from before the cleanup.
    gFallbackTransformID = 0;
    CleanupRendererAnimationBindings();
}

void Renderer::UpdateAllRenderersInternal()
{
    // The renderers linked when the walk starts: one that links itself again during its update
    // (a skinned renderer whose bounds follow its bones) waits for the next frame, so two of them
    // cannot hand the walk back and forth for ever.
    List<ListNode<Renderer>> pending;
    pending.swap(GetRendererUpdateList());
    while (!pending.empty())
    {
        Renderer& renderer = *pending.front();
        // Unlinked before its update runs: UpdateManagerState tests IsInList, so a renderer still
        // linked in pending could not queue itself for the next frame. It also makes the loop
        // advance by one renderer each time.
        renderer.m_UpdateNode.RemoveFromList();
        renderer.UpdateRenderer();
    }
}

// --- Object and component operations ---

void Renderer::MainThreadCleanup()
{
    // A renderer destroyed without deactivation must not stay behind in the scene.
    RemoveFromScene();
    // The scene and list links go before the base class cleanup, while the game object can still
    // be told that the renderer became invisible.
    m_UpdateNode.RemoveFromList();
    LeaveLODGroup();
    Super::MainThreadCleanup();
}

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Outside a load from disk the object may already be in the scene, so its membership is
    // checked again against the current flags.
    if ((mode & kDidLoadFromDisk) == 0)
        SetVisible(m_Visible);
    // The stored value is the layer's unique ID, while sorting needs the value the tag manager
    // gives it now. Without a tag manager the value is 0.
    if ((mode & 0x0D) != 0)
        m_SortingLayer = int16_t(GetTagManagerPtr() != nullptr
                                     ? GetTagManagerPtr()->GetSortingLayerValueFromUniqueID(uint32_t(m_SortingLayerID))
                                     : 0);
    // Only the game object's active state is asked here. A disabled or hidden renderer may be
    // queued too, and UpdateRenderer then keeps it out of the scene through ShouldBeInScene.
    UpdateManagerState(m_GameObject != nullptr && m_GameObject->IsActive());
    SetupSortingOverride();
    WarnDamagedTexture();
}

// Warns at most once per renderer: the first damaged texture found sets the flag and ends the
// search, so further damaged textures are not named. While none is found the flag stays clear and
// the next awakening searches again.
void Renderer::WarnDamagedTexture()
{
    if (m_ReportedDamagedTexture)
        return;
    for (const PPtr<Kavri::Material>& pointer : m_Materials)
    {
        const Kavri::Material* material = pointer;
        if (material == nullptr)
            continue;
        for (const auto& entry : material->GetSavedProperties().m_TexEnvs)
        {
            const Texture* texture = ResolveSavedTexture(entry.second.m_Texture.instanceID);
            if (texture == nullptr || !texture->IsDataDamaged())
                continue;
            m_ReportedDamagedTexture = true;
            WarningStringObject(
                Format("Renderer on '%s' cannot show texture '%s' of material '%s': its data is damaged",
                       m_GameObject != nullptr ? m_GameObject->GetName() : "", texture->GetName(), material->GetName()),
                GetInstanceID());
            return;
        }
    }
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Runs after loading has replaced both arrays, whose stored lengths need not agree.
    HealSubsetIndices();
    // Stored modes the shadow and probe code do not know, and lightmap scales and offsets that
    // are not finite, go back to the defaults with a warning naming the renderer.
    m_CastShadows = uint8_t(CheckLoadedInt(*this, "shadow casting mode", m_CastShadows, kShadowCastingOff,
                                           kShadowCastingShadowsOnly, kShadowCastingOn));
    m_ReflectionProbeUsage = CheckLoadedInt(*this, "reflection probe usage", m_ReflectionProbeUsage,
                                            kReflectionProbesOff, kReflectionProbesSimple, kReflectionProbesOff);
    const char* const lightmapNames[] = {"lightmap scale and offset", "realtime lightmap scale and offset"};
    for (int type = 0; type < 2; ++type)
    {
        Vector4f& scaleOffset = m_LightmapTilingOffset[type];
        // One bad component discards all four: a stored (2, NaN, 0, 0) becomes (1, 1, 0, 0), not
        // (2, 1, 0, 0).
        if (std::isfinite(scaleOffset.x) && std::isfinite(scaleOffset.y) && std::isfinite(scaleOffset.z) &&
            std::isfinite(scaleOffset.w))
            continue;
        WarningStringObject(Format("%s '%s': the stored %s is not a finite number; using (1, 1, 0, 0).",
                                   GetClassName().c_str(), GetName(), lightmapNames[type]),
                            GetInstanceID());
        scaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(int)
{
    // Outside the scene there is no node to write to, and nothing is lost: UpdateSceneHandle reads
    // the same message bit when the renderer enters.
    if (IsInScene() && m_GameObject != nullptr)
        GetRendererScene().GetNode(m_SceneHandle).needsWillRenderObject =
            (m_GameObject->GetSupportedMessages() & 16u) != 0;
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    m_UpdateNode.RemoveFromList();
}

// --- Visibility ---

int Renderer::GetLayer() const { return m_GameObject != nullptr ? int(m_GameObject->GetLayer()) : 0; }

// The event comes before the message here and after it in RendererBecameInvisible, so the two
// notifications nest. Keep that order if either method changes.
void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(0);
    if (m_GameObject != nullptr)
        SendMessage(kBecameVisible);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (m_GameObject != nullptr)
        SendMessage(kBecameInvisible);
    InvokeEvent(1);
}

// --- Materials and sub-sets ---

void Renderer::SetMaterialCount(int count)
{
    // A negative count is ignored. Growing adds empty material references, and shrinking drops
    // those at the end.
    if (count < 0 || size_t(count) == m_Materials.size())
        return;
    m_Materials.resize(size_t(count), PPtr<Kavri::Material>());
    HealSubsetIndices();
    BoundsChanged();
}

void Renderer::SetMaterialArray(const dynamic_array<PPtr<Kavri::Material>>& materials,
                                const dynamic_array<uint32_t>& subsetIndices)
{
    // The address tests allow a caller to pass the renderer's own array back for one argument
    // while replacing the other, without copying an array onto itself.
    if (&materials != &m_Materials)
        m_Materials = materials;
    if (&subsetIndices != &m_SubsetIndices)
        m_SubsetIndices = subsetIndices;
}

// Makes the subset map as long as the material list, keeping the entries that fit and giving new
// ones their own position: {5, 6} with four materials becomes {5, 6, 2, 3}. An empty map means no
// remapping and is left empty. If there are no materials the map becomes empty, which also makes
// GetTransform return to the game object's transform.
void Renderer::HealSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t before = m_SubsetIndices.size();
    m_SubsetIndices.resize_uninitialized(m_Materials.size());
    for (size_t i = before; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = uint32_t(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    m_SubsetIndices.clear();
    BoundsChanged();
}

void Renderer::SetSubsetIndex(int subset, int index)
{
    // The first call builds an identity map so that the other subsets keep their meaning: with
    // three materials, SetSubsetIndex(1, 7) gives {0, 7, 2}. This happens even if subset is out of
    // range, in which case no entry is changed. A non-empty map also switches GetTransform to the
    // static batch root.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize_uninitialized(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = uint32_t(i);
    }
    if (subset >= 0 && size_t(subset) < m_SubsetIndices.size())
        m_SubsetIndices[size_t(subset)] = uint32_t(index);
    BoundsChanged();
}

// --- Placement ---

Transform* Renderer::GetTransform() const
{
    // A non-empty subset map marks the renderer as statically batched, so it is placed by the
    // batch root, not by its own game object. If the root is gone the hidden fallback transform
    // stands in, and null is returned only for an unbatched renderer without a transform.
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot)
            return root;
        return GetFallbackTransform();
    }
    return m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
}

Matrix4x4f Renderer::GetLocalToWorldMatrix() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

Matrix4x4f Renderer::GetWorldToLocalMatrix() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

void Renderer::MarkSceneNodeDirty()
{
    // A renderer outside the scene needs no mark, as UpdateSceneHandle sets its bounds when it is
    // added.
    if (IsInScene())
        GetRendererScene().MarkBoundsDirty(m_SceneHandle);
}

void Renderer::TransformChanged()
{
    // A move invalidates the matrix and the bounds. BoundsChanged sets only the second flag, so
    // the world matrix already computed is reused.
    m_TransformDirty = true;
    m_BoundsDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    MarkSceneNodeDirty();
}

void Renderer::SetLocalAABB(const AABB& bounds)
{
    // This value lasts only as long as UpdateLocalAABB agrees: BoundsChanged raises the flag that
    // makes UpdateTransformInfo call that virtual method, and an override may write its own box
    // over this one.
    m_TransformInfo.localAABB = bounds;
    BoundsChanged();
}

// Refreshes the matrix first, then the local box, then the world box that depends on both. The
// dirty flags are read here but not cleared, and the world box is recomputed on each call,
// whatever the flags say.
void Renderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        const Transform* transform = GetTransform();
        if (transform != nullptr)
        {
            m_TransformInfo.transformType = transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        }
        else
        {
            m_TransformInfo.worldMatrix = Matrix4x4f::identity;
            m_TransformInfo.transformType = kScaleNone;
        }
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

// --- Switches and the renderer scene ---

bool Renderer::ShouldBeInScene() const
{
    // All four conditions must hold. SetVisible and UpdateRenderer both decide by this test, so a
    // new condition belongs here.
    return m_Enabled && m_Visible && m_GameObject != nullptr && m_GameObject->IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passing the current visibility back leaves it as it is and re-evaluates scene membership
    // with the new enabled flag.
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    // Compares with actual membership, not with the queue. A renderer queued but not yet added,
    // then hidden, returns here still queued, and UpdateRenderer drops it because ShouldBeInScene
    // is then false.
    if (shouldBeInScene == IsInScene())
        return;
    if (shouldBeInScene)
    {
        // Entering is deferred to the next list walk, whereas leaving takes effect at once below.
        UpdateManagerState(true);
        return;
    }
    RemoveFromScene();
    m_UpdateNode.RemoveFromList();
    InvokeEvent(1);
}

void Renderer::UpdateManagerState(bool needsUpdate)
{
    // Does nothing if the node is already in the wanted state, so repeated calls cannot link it
    // twice.
    if (needsUpdate == m_UpdateNode.IsInList())
        return;
    if (needsUpdate)
        GetRendererUpdateList().push_back(m_UpdateNode);
    else
        m_UpdateNode.RemoveFromList();
}

void Renderer::UpdateRenderer()
{
    // The list walk has already unlinked this renderer, so it is not visited again until something
    // queues it. Adding must come first, since UpdateSceneHandle needs a valid handle.
    if (ShouldBeInScene())
    {
        AddToScene();
        UpdateSceneHandle();
    }
    else
    {
        RemoveFromScene();
    }
}

void Renderer::AddToScene()
{
    if (m_SceneHandle != -1)
        return;
    // Without a scene the handle stays -1, and UpdateSceneHandle then returns without touching
    // anything.
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        m_SceneHandle = scene->AddRenderer(this);
}

void Renderer::RemoveFromScene()
{
    if (m_SceneHandle == -1)
        return;
    // Visibility is read before the scene lets go of the renderer. The handle is cleared before
    // the notification, so a handler that leads back here returns at once instead of removing the
    // same node twice.
    const bool wasVisible = m_IsVisibleInScene;
    if (RendererScene* scene = GetRendererScenePtr())
        scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    if (wasVisible)
        RendererBecameInvisible();
}

void Renderer::UpdateSceneHandle()
{
    if (!IsInScene())
        return;
    RendererScene& scene = GetRendererScene();
    AABB bounds;
    GetWorldAABB(bounds);
    scene.SetBounds(m_SceneHandle, bounds);
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // The bounds were just set, so the node need not have them recomputed until the next change
    // marks it dirty.
    node.boundsDirty = false;
    node.needsWillRenderObject = m_GameObject != nullptr && (m_GameObject->GetSupportedMessages() & 16u) != 0;
    node.layer = GetLayer();
    UpdateLODGroup();
}

void Renderer::LayerChanged()
{
    if (IsInScene())
        GetRendererScene().GetNode(m_SceneHandle).layer = GetLayer();
}

// --- Lightmaps and probes ---

void Renderer::SetLightmapST(const Vector4f& scaleOffset, LightmapType type)
{
    const Vector4f& current = m_LightmapTilingOffset[type];
    if (current.x != scaleOffset.x || current.y != scaleOffset.y || current.z != scaleOffset.z ||
        current.w != scaleOffset.w)
        m_LightmapTilingOffset[type] = scaleOffset;
}

// The anchor's position wins if there is one, otherwise the centre of the world bounds. If any
// part of the centre or extent is infinite or NaN, the origin is used so that no such value
// reaches the probe lookup.
Vector3f Renderer::GetLightProbeInterpolationPosition()
{
    if (Transform* anchor = m_ProbeAnchor)
        return anchor->GetPosition();
    AABB bounds;
    GetWorldAABB(bounds);
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    if (std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) && std::isfinite(e.y) &&
        std::isfinite(e.z))
        return c;
    return Vector3f(0, 0, 0);
}

// --- Sorting ---

void Renderer::SetSortingLayerID(int id)
{
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    const TagManager* tags = GetTagManagerPtr();
    m_SortingLayer = int16_t(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(uint32_t(id)) : 0);
    // The packed sorting key is derived from layer and order, so it must be rebuilt after either
    // changes.
    SetupSortingOverride();
}

KavriStr Renderer::GetSortingLayerName() const
{
    const TagManager* tags = GetTagManagerPtr();
    if (tags != nullptr)
        return tags->GetSortingLayerNameFromUniqueID(uint32_t(m_SortingLayerID));
    return m_SortingLayerID == 0 ? KavriStr("Default") : KavriStr("<unknown layer>");
}

void Renderer::SetSortingLayerName(const KavriStr& name)
{
    const TagManager* tags = GetTagManagerPtr();
    // Without a tag manager any name selects ID 0, the one GetSortingLayerName reports as
    // "Default" in the same situation.
    SetSortingLayerID(tags != nullptr ? int(tags->GetSortingLayerUniqueIDFromName(name)) : 0);
}

void Renderer::SetSortingOrder(int16_t order)
{
    if (order == m_SortingOrder)
        return;
    m_SortingOrder = order;
    SetupSortingOverride();
}

void Renderer::SetupSortingOverride() { m_GlobalLayeringData = MakeGlobalLayeringData(m_SortingLayer, m_SortingOrder); }

// --- Property block ---

MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    // Created on first use, so a renderer without overrides carries only a null pointer. A caller
    // that edits the block must call ComputeHash afterwards, as SetPropertyBlock does.
    if (m_CustomProperties == nullptr)
        m_CustomProperties = KAVRI_NEW(MaterialPropertyBlock, GetMemoryLabel())(GetMemoryLabel());
    return *m_CustomProperties;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    MaterialPropertyBlock& own = GetPropertyBlockRememberToUpdateHash();
    own = block;
    own.ComputeHash();
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const
{
    if (m_CustomProperties != nullptr)
    {
        out = *m_CustomProperties;
        return;
    }
    // With no block of its own, the renderer hands back an emptied one with a fresh hash, so
    // nothing the caller had in it before remains.
    out.Clear();
    out.ComputeHash();
}

void Renderer::ClearPropertyBlock()
{
    if (m_CustomProperties == nullptr)
        return;
    // Freed under the same memory label it was allocated with. The null pointer afterwards makes a
    // second call harmless.
    KAVRI_DELETE(m_CustomProperties, GetMemoryLabel());
    m_CustomProperties = nullptr;
}

// --- Stored form ---

template<class TransferFunction> void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaInnerField);
    // The order of the fields and the Align calls is the stored layout. Moving either would make
    // existing data read back wrongly.
    transfer.Align();
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Align();
    transfer.Transfer(m_LightmapIndex.indices[kStaticLightmap], "m_LightmapIndex", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapIndex.indices[kDynamicLightmap], "m_LightmapIndexDynamic", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset[kStaticLightmap], "m_LightmapTilingOffset", kLightmapFieldMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset[kDynamicLightmap], "m_LightmapTilingOffsetDynamic",
                      kLightmapFieldMetaFlags);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", kMetaInnerField);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kMetaInnerField);
    // Only "blend" survives the stored form: any other mode reads back as off.
    bool useLightProbes = m_LightProbeMode == kLightProbeModeBlend;
    transfer.Transfer(useLightProbes, "m_UseLightProbes");
    // This assignment runs when writing as well as when reading, so the live object takes the same
    // blend-or-off value that is stored.
    m_LightProbeMode = useLightProbes ? kLightProbeModeBlend : kLightProbeModeOff;
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kMetaInnerField);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kMetaInnerField);
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
