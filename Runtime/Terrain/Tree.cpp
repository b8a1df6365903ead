/*
 * Keeps the wind properties of a tree's renderer up to date just before it is drawn. The
 * registered message handler leads to OnWillRenderObject, which either hands over to
 * UpdateTreeWind when a wind asset is set or writes the wind zones' force itself. Within a
 * level-of-detail group the trees agree on a master, whose m_LastWindTime and m_WindTimes are the
 * shared state: the first call at a new time fills the master's block and later calls reuse it.
 * The outcome is passed to mesh renderers as their tree-wind flag.
 */
#include "Runtime/Terrain/Tree.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/WindZone.h"

using Kavri::GameObject;
using Kavri::Material;

namespace
{
// The supported-messages bit that makes renderers send "OnWillRenderObject".
constexpr uint32_t kTreeWantsWillRenderObject = 16;

void HandleTreeWillRenderObject(Object* receiver, int, MessageData&)
{
    // The cast needs no check because the handler is registered for this class alone.
    static_cast<Tree*>(receiver)->OnWillRenderObject();
}

Tree* TreeOf(const Renderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Tree>() : nullptr;
}

bool SharesAsset(const Renderer& renderer, const SpeedTreeWindAsset& asset)
{
    const Tree* tree = TreeOf(renderer);
    // Compares instance IDs; a renderer without a game object or without a tree never matches.
    return tree != nullptr && tree->GetSpeedTreeWindAsset().GetInstanceID() == asset.GetInstanceID();
}

// The renderers of every level, in level order.
template<class Visit> void ForEachGroupRenderer(const LODGroup& group, Visit visit)
{
    // Empty entries and references that resolve to nothing are skipped. The visitor cannot end the
    // walk, so a caller that wants the first match has to keep its own flag.
    for (const LOD& level : group.GetLODs())
        for (const LODRenderer& entry : level.renderers)
            if (Renderer* renderer = entry.renderer.IsNull() ? nullptr : static_cast<Renderer*>(entry.renderer))
                visit(*renderer);
}

bool UsesTreeWind(const Renderer& renderer)
{
    static const Tintral::FastPropertyName kWindQuality("_WindQuality");
    if (renderer.GetMaterialCount() == 0)
        return false;
    // The first material alone decides for the whole renderer. A missing property counts the same
    // as a quality of 0: no tree wind.
    const PPtr<Material> first = renderer.GetMaterial(0);
    Material* material = first.IsNull() ? nullptr : static_cast<Material*>(first);
    return material != nullptr && material->HasProperty(kWindQuality) && material->GetFloat(kWindQuality) != 0;
}
} // namespace

Tree::Tree(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void Tree::InitializeClass()
{
    GameObject::RegisterMessageHandler(ClassID(Tree), kOnWillRenderObject, &HandleTreeWillRenderObject,
                                       kNoMessageParameter);
}

uint32_t Tree::CalculateSupportedMessages() { return kTreeWantsWillRenderObject; }

void Tree::WillDestroyComponent()
{
    Super::WillDestroyComponent();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // The block and the flag live on the renderer and would outlast this component, so they are
    // reset here. The game object may already be gone, hence the check above.
    if (MeshRenderer* renderer = gameObject->QueryComponentExactType<MeshRenderer>())
    {
        renderer->ClearPropertyBlock();
        renderer->SetTreeWindActive(false);
    }
}

void Tree::OnWillRenderObject()
{
    GameObject* gameObject = GetGameObjectPtr();
    Renderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
        return;
    // Stays false on the wind zone path, so a renderer whose tree has lost its wind asset gets its
    // flag cleared below.
    bool active = false;
    SpeedTreeWindAsset* asset =
        m_SpeedTreeWindAsset.IsNull() ? nullptr : static_cast<SpeedTreeWindAsset*>(m_SpeedTreeWindAsset);
    if (asset != nullptr)
        active = UpdateTreeWind(*asset);
    else
    {
        AABB bounds;
        renderer->GetWorldAABB(bounds);
        Vector4f wind = ComputeTotalWindForce(bounds);
        MaterialPropertyBlock& block = renderer->GetPropertyBlockRememberToUpdateHash();
        block.Clear();
        // A zero force needs no turning, but it is still written below, so the block then holds a
        // zero wind.
        if (wind.x != 0 || wind.y != 0 || wind.z != 0 || wind.w != 0)
            if (const Transform* transform = gameObject->QueryComponent<Transform>())
            {
                // Only x, y and z form a direction; w is a strength and must stay out of the
                // rotation.
                const Vector3f local = transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
                wind = Vector4f(local.x, local.y, local.z, wind.w);
            }
        static const Tintral::FastPropertyName kWind("_Wind");
        block.AddPropertyVector(kWind, wind);
        // The block is edited in place, so its hash has to be computed after the last change.
        block.ComputeHash();
    }
    if (renderer->IsDerivedFrom<MeshRenderer>())
        static_cast<MeshRenderer*>(renderer)->SetTreeWindActive(active);
}

bool Tree::UpdateTreeWind(SpeedTreeWindAsset& asset)
{
    GameObject* gameObject = GetGameObjectPtr();
    Renderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
    if (renderer == nullptr)
        return false;
    const bool billboard = renderer->GetClassID() == ClassID(BillboardRenderer);
    if (!UsesTreeWind(*renderer))
    {
        // The block is emptied here. Resetting the time makes the next fill happen even at the
        // same frame time, which would otherwise pass for already done.
        m_LastWindTime = -1;
        renderer->ClearPropertyBlock();
        return false;
    }

    Tree* master = this;
    Renderer* masterRenderer = renderer;
    const LODGroup* group = renderer->GetLODGroup();
    if (group != nullptr)
    {
        bool found = false;
        // The first plain mesh renderer in level order whose tree has the same asset supplies the
        // master. Each member runs the same search and so arrives at the same one; if there is
        // none, this tree is its own master.
        ForEachGroupRenderer(*group, [&](Renderer& member) {
            if (found || member.GetClassID() != ClassID(MeshRenderer) || !SharesAsset(member, asset))
                return;
            found = true;
            master = TreeOf(member);
            masterRenderer = &member;
        });
    }
    if (master != this)
    {
        GameObject* masterObject = master->GetGameObjectPtr();
        // Uses the same lookup as the master's own call, so both work on one and the same block.
        if (Renderer* own = masterObject != nullptr ? masterObject->QueryComponent<Renderer>() : nullptr)
            masterRenderer = own;
    }

    MaterialPropertyBlock& block = masterRenderer->GetPropertyBlockRememberToUpdateHash();
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetCurTime()) : 0.0f;
    // With three levels drawn at time 12.5, the first call fills the block and stores 12.5, and
    // the other two skip this part and only copy. Without a time manager the time is 0.
    if (master->m_LastWindTime != time)
    {
        AABB bounds;
        if (group != nullptr)
        {
            MinMaxAABB box;
            // The box covers all members that share the asset, so the wind does not depend on
            // which level happens to ask first.
            ForEachGroupRenderer(*group, [&](Renderer& member) {
                if (!SharesAsset(member, asset))
                    return;
                AABB memberBounds;
                member.GetWorldAABB(memberBounds);
                box.Encapsulate(memberBounds.GetMin());
                box.Encapsulate(memberBounds.GetMax());
            });
            if (box.IsValid())
                bounds = AABB(box);
            else
                renderer->GetWorldAABB(bounds);
        }
        else
            renderer->GetWorldAABB(bounds);
        SpeedTreeWindManager* manager = GetSpeedTreeWindManager();
        SpeedTreeWindManager::WindData* record =
            manager != nullptr ? manager->GetWindDataForTree(master->m_WindTimes, bounds, asset) : nullptr;
        // The billboard flag is set only when the master itself is the billboard. Without a
        // manager or a record the wind pointer is null.
        FillWindPropertyBlock(block, false, master == this && billboard, record != nullptr ? &record->wind : nullptr,
                              master->m_WindTimes);
        master->m_LastWindTime = time;
    }

    if (master != this)
    {
        // A mesh renderer takes the master's block whole. A billboard keeps its own block,
        // receives the wind properties in it and therefore needs its own hash renewed.
        if (renderer->GetClassID() == ClassID(MeshRenderer))
            renderer->SetPropertyBlock(block);
        else if (billboard)
        {
            MaterialPropertyBlock& own = renderer->GetPropertyBlockRememberToUpdateHash();
            CopyBillboardWindProperties(own, block);
            own.ComputeHash();
        }
        else
            return block.GetBufferBegin() != block.GetBufferEnd() && block.GetBufferBegin()[0] == 1.0f;
    }
    if (billboard)
        static_cast<BillboardRenderer*>(renderer)->SetInstanceExtra(master->m_WindTimes.times[0]);
    // The first float of the block tells whether the wind is active. Comparing begin with end
    // first keeps an empty block from being read.
    return block.GetBufferBegin() != block.GetBufferEnd() && block.GetBufferBegin()[0] == 1.0f;
}

template<class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Tree)
IMPLEMENT_OBJECT_SERIALIZE(Tree)
