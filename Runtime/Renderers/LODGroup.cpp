/*
 * Ties a group of renderers to a record in the global LOD manager and stamps each claimed
 * renderer's scene node with the record index and a bit mask of its levels. m_LODGroupIndex drives
 * the flow: -1 means not registered, 0 means renderers are claimed without a record because the
 * group is disabled, and a positive value names a record. Loading, enabling and the setters all
 * pass through UnregisterFromManager and RegisterWithManager, so old claims are released before
 * new ones are made. m_CachedRenderers remembers what was claimed, independently of the level
 * list. The Renderer methods at the end are the other half: they refresh a node from the group and
 * withdraw a renderer from it.
 */
#include "Runtime/Renderers/LODGroup.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// The message's int is the mask of what changed on the transform; OnTransformChanged tests its
// scale bit.
void OnLODGroupTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(data.GetInt());
}

// Null for a renderer outside the scene. Callers then skip the node but still keep the claim, and
// Renderer::UpdateLODGroup can write the index and mask once the renderer has a node.
SceneNode* SceneNodeOf(Renderer& renderer)
{
    return renderer.IsInScene() ? &GetRendererScene().GetNode(renderer.GetSceneHandle()) : nullptr;
}
} // namespace

template<class TransferFunction> void LODRenderer::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
}
INSTANTIATE_TEMPLATE_TRANSFER(LODRenderer)

template<class TransferFunction> void LOD::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
    transfer.Transfer(fadeMode, "fadeMode");
    transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
    transfer.Transfer(renderers, "renderers");
}
INSTANTIATE_TEMPLATE_TRANSFER(LOD)

LODGroup::LODGroup(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_CachedRenderers(kMemDynamicArray)
{
}

// A group destroyed while registered gives its record and its renderers back.
LODGroup::~LODGroup() { UnregisterFromManager(); }

void LODGroup::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(LODGroup), kTransformChanged, &OnLODGroupTransformChanged,
                                              kIntMessageParameter);
}

// Loaded data may have replaced the levels of a group that is already registered, so the old
// claims go first. On a first load the index is still -1 and the unregister does nothing.
void LODGroup::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnregisterFromManager();
    if (IsActive())
        RegisterWithManager();
}

void LODGroup::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UnregisterFromManager();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Surplus levels are cut from the end of the list. The settings arrays handed to the manager
    // have room for kMaximumLODLevels entries.
    if (m_LODs.size() > kMaximumLODLevels)
        m_LODs.resize(kMaximumLODLevels);
    // The level distances divide the size by each height: stored numbers that are not finite,
    // and heights and fade widths outside 0 .. 1, are replaced with a warning naming the group
    // (a height by its nearest bound, 0 when it is not a number).
    const float anyFinite = std::numeric_limits<float>::max();
    m_Size = CheckLoadedFloat(*this, "size", m_Size, -anyFinite, anyFinite, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        m_LocalReferencePoint[axis] =
            CheckLoadedFloat(*this, "local reference point", m_LocalReferencePoint[axis], -anyFinite, anyFinite, 0.0f);
    for (size_t i = 0; i < m_LODs.size(); ++i)
    {
        LOD& lod = m_LODs[i];
        const std::string level = "LOD " + std::to_string(i);
        const float height = lod.screenRelativeHeight;
        lod.screenRelativeHeight = CheckLoadedFloat(*this, (level + " screen relative height").c_str(), height, 0.0f,
                                                    1.0f, height > 1.0f ? 1.0f : 0.0f);
        lod.fadeTransitionWidth = CheckLoadedFloat(*this, (level + " fade transition width").c_str(),
                                                   lod.fadeTransitionWidth, 0.0f, 1.0f, 0.0f);
    }
}

void LODGroup::Reset()
{
    Super::Reset();
    m_LocalReferencePoint = Vector3f(0, 0, 0);
    m_Size = 1.0f;
    m_LODs.clear();
}

// The levels are appended, so exactly three result only when the list starts empty, as Reset
// leaves it.
void LODGroup::SmartReset()
{
    Super::SmartReset();
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

// Index 0 goes through the full cycle too, because a disabled group still holds claims on its
// renderers. Only -1 has nothing to renew.
void LODGroup::ReRegister()
{
    if (m_LODGroupIndex == -1)
        return;
    UnregisterFromManager();
    RegisterWithManager();
}

void LODGroup::SetLocalReferencePoint(const Vector3f& point)
{
    m_LocalReferencePoint = point;
    ReRegister();
}

void LODGroup::SetSize(float size)
{
    m_Size = size;
    ReRegister();
}

// The list is replaced while the old renderers are still claimed. That works because the release
// walks m_CachedRenderers and not m_LODs, so renderers absent from the new list are let go as
// well.
void LODGroup::SetLODs(const std::vector<LOD>& lods)
{
    m_LODs = lods;
    ReRegister();
}

// The flag has to change before registering, since RegisterWithManager reads it to choose between
// a real record and index 0. An inactive group just stores the flag and uses it at its next
// registration.
void LODGroup::SetEnabled(bool enabled)
{
    if (enabled == m_Enabled)
        return;
    m_Enabled = enabled;
    UnregisterFromManager();
    if (IsActive())
        RegisterWithManager();
}

void LODGroup::ForceLOD(int level)
{
    if (level >= GetLODCount() || m_LODGroupIndex < 0)
    {
        WarningStringObject("SetLODs: Attempting to force a LOD outside the number available LODs", GetInstanceID());
        return;
    }
    // The mask has one bit per level: level 2 gives 1 << 2 = 4, and a negative level gives 0,
    // which clears the force. Index 0 stands for no record, so there is nothing to set.
    if (m_LODGroupIndex > 0)
        GetLODGroupManager().SetForceLODMask(m_LODGroupIndex, level < 0 ? 0u : 1u << level);
}

// With a scale of (1, -3, 2) and a size of 2 the result is 3 * 2 = 6; the absolute values keep a
// mirrored object from yielding a negative size. Without a transform the size is returned
// unscaled.
float LODGroup::GetWorldSpaceSize() const
{
    const Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->GetWorldScaleLossy();
    return std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z))) * m_Size;
}

void LODGroup::RecalculateBounds()
{
    const Transform* group =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    const Matrix4x4f worldToGroup = group != nullptr ? group->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    MinMaxAABB bounds;
    for (const LOD& level : m_LODs)
        for (const LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer.IsNull() ? nullptr : static_cast<Renderer*>(entry.renderer);
            AABB local;
            // Entries that are empty, have no game object or yield no local box are passed over
            // and do not affect the fit.
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr ||
                !CalculateLocalAABB(*renderer->GetGameObjectPtr(), local))
                continue;
            const Transform* transform = renderer->GetTransform();
            // The product takes the box straight from the renderer's space into the group's space,
            // so the fit does not depend on where the group stands in the world.
            Matrix4x4f toGroup = worldToGroup;
            if (transform != nullptr)
                MultiplyMatrices4x4(worldToGroup, transform->GetLocalToWorldMatrix(), toGroup);
            AABB inGroup;
            TransformAABBSlow(local, toGroup, inGroup);
            bounds.Encapsulate(inGroup.GetMin());
            bounds.Encapsulate(inGroup.GetMax());
        }
    // The box is still invalid when no entry contributed to it.
    if (!bounds.IsValid())
    {
        SetLocalReferencePoint(Vector3f::zero);
        SetSize(1.0f);
        return;
    }
    // Sides of 2, 5 and 3 give a size of 5. Each setter re-registers a registered group, so the
    // record is complete after the second call.
    const Vector3f sides = bounds.GetMax() - bounds.GetMin();
    SetLocalReferencePoint(bounds.GetCenter());
    SetSize(std::max(sides.x, std::max(sides.y, sides.z)));
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    const Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

// The caller's array must have room for kMaximumLODLevels entries. Entries beyond the group's own
// levels are left as the caller made them, which is why the level count is passed to the manager
// separately.
void LODGroup::CollectLevelSettings(LODLevelSettings* levels) const
{
    for (size_t i = 0; i < m_LODs.size() && i < kMaximumLODLevels; ++i)
    {
        levels[i].screenRelativeHeight = m_LODs[i].screenRelativeHeight;
        levels[i].fadeMode = m_LODs[i].fadeMode;
        levels[i].fadeTransitionWidth = m_LODs[i].fadeTransitionWidth;
    }
}

// The index must be settled before RegisterCachedRenderers, which copies it into the scene nodes.
// Callers make sure that the group is unregistered first; otherwise the previous record's index
// would be overwritten and could no longer be removed.
void LODGroup::RegisterWithManager()
{
    if (m_Enabled)
    {
        LODLevelSettings levels[kMaximumLODLevels];
        CollectLevelSettings(levels);
        m_LODGroupIndex = GetLODGroupManager().AddLODGroup(this, GetWorldReferencePoint(), GetWorldSpaceSize(), levels,
                                                           std::min(GetLODCount(), int(kMaximumLODLevels)));
    }
    else
    {
        m_LODGroupIndex = 0;
    }
    RegisterCachedRenderers();
}

// Walks the levels in order and builds each node's mask bit by bit. A renderer listed in levels 0
// and 2 is claimed at level 0 with mask 1, then gains 4, ending at 5.
void LODGroup::RegisterCachedRenderers()
{
    for (size_t level = 0; level < m_LODs.size(); ++level)
    {
        for (const LODRenderer& entry : m_LODs[level].renderers)
        {
            if (entry.renderer.IsNull())
                continue;
            Renderer* renderer = entry.renderer;
            if (renderer == nullptr)
                continue;
            SceneNode* node = SceneNodeOf(*renderer);
            // The first sighting claims the renderer and caches it. Later sightings find this
            // group already set, so the renderer enters the cache once however many levels list
            // it.
            if (renderer->GetLODGroup() == nullptr)
            {
                renderer->SetLODGroup(this);
                // A renderer outside the scene is claimed all the same, so it is released with the
                // others later.
                if (node != nullptr)
                {
                    node->lodArrayIndex = 0;
                    node->lodGroupIndex = uint16_t(m_LODGroupIndex);
                    node->lodMask = 1u << level;
                }
                m_CachedRenderers.push_back(renderer);
            }
            else if (renderer->GetLODGroup() != this)
            {
                WarningStringObject(KavriStr("Renderer '") + renderer->GetName() +
                                        "' is registered with more than one LODGroup ('" + GetName() + "' and '" +
                                        renderer->GetLODGroup()->GetName() + "').",
                                    renderer->GetInstanceID());
            }
            else if (node != nullptr)
            {
                node->lodMask |= 1u << level;
            }
        }
    }
}

// The cache holds plain pointers, so a renderer must leave through RemoveFromCachedRenderers
// before it is destroyed, or this loop would touch freed memory. Zeroing the index and mask
// detaches the node from the record.
void LODGroup::ClearCachedRenderers()
{
    for (Renderer* renderer : m_CachedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodArrayIndex = 0;
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_CachedRenderers.clear();
}

// Safe to repeat, as the index -1 set at the end turns later calls into no-ops. The nodes are
// cleared before the record goes, so none is left naming a removed record.
void LODGroup::UnregisterFromManager()
{
    if (m_LODGroupIndex == -1)
        return;
    ClearCachedRenderers();
    if (m_LODGroupIndex != 0)
        GetLODGroupManager().RemoveLODGroup(m_LODGroupIndex);
    m_LODGroupIndex = -1;
}

// Moves the group to another record index and passes it on to the claimed nodes. The masks stay,
// since they depend on the levels and not on the record.
void LODGroup::SetLODGroupIndex(int index)
{
    m_LODGroupIndex = index;
    for (Renderer* renderer : m_CachedRenderers)
    {
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodArrayIndex = 0;
            node->lodGroupIndex = uint16_t(index);
        }
    }
}

void LODGroup::OnTransformChanged(int changeMask)
{
    // Neither an unregistered nor a disabled group has a record to update. Both compute their
    // world values afresh when they next register.
    if (m_LODGroupIndex <= 0)
        return;
    // The world size follows the scale, so a scale change sends all the settings again. Moving or
    // turning leaves the size alone and needs just the new point.
    if ((changeMask & kChangeScale) != 0)
    {
        LODLevelSettings levels[kMaximumLODLevels];
        CollectLevelSettings(levels);
        GetLODGroupManager().UpdateLODGroup(m_LODGroupIndex, this, GetWorldReferencePoint(), GetWorldSpaceSize(),
                                            levels, std::min(GetLODCount(), int(kMaximumLODLevels)));
    }
    else
    {
        GetLODGroupManager().SetWorldReferencePoint(m_LODGroupIndex, GetWorldReferencePoint());
    }
}

// Entries are matched by instance ID, so the references need not be resolved to objects. A
// renderer that no level lists gets mask 0 but still receives the group's index.
void LODGroup::GetLODGroupIndexAndMask(const Renderer& renderer, int& index, uint32_t& mask) const
{
    mask = 0;
    const int id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size(); ++level)
        for (const LODRenderer& entry : m_LODs[level].renderers)
            if (entry.renderer.GetInstanceID() == id)
                mask |= 1u << level;
    index = m_LODGroupIndex;
}

void LODGroup::RemoveFromCachedRenderers(Renderer& renderer)
{
    for (size_t i = 0; i < m_CachedRenderers.size(); ++i)
    {
        if (m_CachedRenderers[i] == &renderer)
        {
            // The last entry fills the gap, so removal does not shift the rest and the order of
            // the cache is not kept. The scene node is left as it is.
            m_CachedRenderers[i] = m_CachedRenderers.back();
            m_CachedRenderers.pop_back();
            return;
        }
    }
}

template<class TransferFunction> void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaInnerField);
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(LODGroup)
IMPLEMENT_OBJECT_SERIALIZE(LODGroup)

// --- A renderer's membership ---

void Renderer::UpdateLODGroup()
{
    if (!IsInScene())
        return;
    // Zeros are what a renderer without a group writes, which also wipes values left by an earlier
    // group.
    int index = 0;
    uint32_t mask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODGroupIndexAndMask(*this, index, mask);
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.lodArrayIndex = 0;
    node.lodGroupIndex = uint16_t(index);
    node.lodMask = mask;
}

// The group drops its pointer while m_LODGroup still says which group to ask. The scene node is
// not changed here; UpdateLODGroup does that.
void Renderer::LeaveLODGroup()
{
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveFromCachedRenderers(*this);
    m_LODGroup = nullptr;
}
