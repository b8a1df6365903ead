/*
 * Runs a terrain component: it holds the drawing settings, keeps a set of renderers for each
 * camera and carries changes of the asset, the transform and the settings to them.
 * GetCameraRenderers makes a camera's renderers on first request, and they are dropped when unused
 * or when the asset or position changes. Asset changes arrive as flags in OnTerrainChanged and
 * mostly wait in m_DirtyFlags until ApplyDelayedChanges hands them on. AddToManager creates the
 * splat materials from the stored settings and RemoveFromManager frees them, so setters store
 * first and forward only while the materials exist.
 */
#include "Runtime/Terrain/Terrain.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Modules/ITerrainManager.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// The stored material type when a version before the type existed is read: the custom
// template when one is set, else the legacy diffuse set.
constexpr int kMaterialTypeLegacyDiffuse = 1;
constexpr int kMaterialTypeCustom = 3;
// The meta flags the lightmap fields are stored with.
constexpr TransferMetaFlags kLightmapFieldFlags = TransferMetaFlags(0x800001);

// Without a time manager the frame reads 0.
int CurrentFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The cast relies on InitializeClass registering this handler for the Terrain class alone. The
// integer of the message carries the change flags.
void HandleTerrainChanged(Object* receiver, int, MessageData& data)
{
    static_cast<Terrain*>(receiver)->OnTerrainChanged(static_cast<TerrainChangedFlags>(data.GetInt()));
}

bool DrawsLayer(const Camera& camera, const Kavri::GameObject& gameObject)
{
    return (camera.GetCullingMask() & gameObject.GetLayerMask()) != 0;
}
} // namespace

Terrain::Terrain(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    SetEnabledInternal(true);
    Reset();
}

Terrain::~Terrain() = default;

void Terrain::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Terrain), kTerrainChanged, &HandleTerrainChanged,
                                              kIntMessageParameter);
}

// Sets the fields directly, not through the setters, which is enough in the constructor, where no
// materials or renderers exist yet. The asset and template references are left as they are.
void Terrain::Reset()
{
    Super::Reset();
    m_HeightmapPixelError = 5;
    m_HeightmapMaximumLOD = 0;
    m_SplatMapDistance = 1000;
    m_TreeDistance = 5000;
    m_TreeBillboardDistance = 50;
    m_TreeCrossFadeLength = 5;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80;
    m_DetailObjectDensity = 1;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = 0;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_UseDefaultSmoothness = true;
    m_DefaultSmoothness = 0;
    // Scale is in x and y, offset in z and w, so (1, 1, 0, 0) leaves coordinates unchanged.
    m_LightmapTilingOffset = m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_LightmapIndex = m_LightmapIndexDynamic = kNoLightmap;
    m_DynamicUVST = m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    std::fill(std::begin(m_NeighborIDs), std::end(m_NeighborIDs), 0);
    m_EditorRenderFlags = kTerrainDrawAll;
    m_CollectDetailPatches = true;
}

TerrainData* Terrain::GetTerrainData() const { return m_TerrainData; }

// Only the position of the transform counts, not its rotation or scale. Without a game object or
// transform the terrain sits at the origin.
Vector3f Terrain::GetPosition() const
{
    const Kavri::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// The asset knows its users by game object ID. Either side may be null, which turns the move into
// a plain add or remove.
void Terrain::MoveUser(TerrainData* from, TerrainData* to) const
{
    const int user = GetGameObjectInstanceID();
    if (from != nullptr)
        from->RemoveUser(user);
    if (to != nullptr)
        to->AddUser(user);
}

void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(*this);
    // Set even when there is no manager, because it also tells SetTerrainData that this terrain is
    // registered as a user of its asset.
    m_AddedToManager = true;
    MoveUser(nullptr, GetTerrainData());
    CreateSplatMaterials();
}

void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(*this);
    m_AddedToManager = false;
    // Undoes the registration made by AddToManager or by a later SetTerrainData, so it must use
    // the asset held now.
    MoveUser(GetTerrainData(), nullptr);
    CleanupRenderers();
    m_SplatMaterials.reset();
}

void Terrain::SetTerrainData(PPtr<TerrainData> data)
{
    if (data.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    // Has to run before the member is overwritten, while GetTerrainData still returns the old
    // asset. A terrain not yet added has no registration to move; AddToManager makes it later.
    if (m_AddedToManager)
        MoveUser(GetTerrainData(), data);
    m_TerrainData = data;
    // The renderers were constructed with the old asset's ID, so they are dropped and made again
    // on request. The splat materials can switch assets and are kept.
    CleanupRenderers();
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetTerrainData(data);
}

void Terrain::CreateSplatMaterials()
{
    // The template is passed on only for the custom type. For other types it stays stored, so
    // going back to custom finds it again.
    const PPtr<Kavri::Material> materialTemplate =
        m_MaterialType == kMaterialTypeCustom ? m_MaterialTemplate : PPtr<Kavri::Material>();
    m_SplatMaterials =
        std::make_unique<SplatMaterials>(m_TerrainData, materialTemplate, GetTerrainShaderNames(m_MaterialType),
                                         m_LegacySpecular, m_LegacyShininess, SmoothnessForMaterials());
}

// Passes on both the template and the name table, since a change of type can alter either.
// SplatMaterials compares them with what it has and does nothing when both are the same.
void Terrain::ForwardMaterialTemplate()
{
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetMaterialTemplate(m_MaterialType == kMaterialTypeCustom ? m_MaterialTemplate
                                                                                    : PPtr<Kavri::Material>(),
                                              GetTerrainShaderNames(m_MaterialType));
}

void Terrain::SetMaterialType(int type)
{
    m_MaterialType = type;
    ForwardMaterialTemplate();
}

void Terrain::SetMaterialTemplate(PPtr<Kavri::Material> material)
{
    m_MaterialTemplate = material;
    ForwardMaterialTemplate();
}

void Terrain::SetLegacySpecular(ColorRGBA32 specular)
{
    m_LegacySpecular = specular;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetLegacySpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetLegacyShininess(float shininess)
{
    m_LegacyShininess = shininess;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetLegacySpecular(m_LegacySpecular, m_LegacyShininess);
}

void Terrain::SetUseDefaultSmoothness(bool use)
{
    m_UseDefaultSmoothness = use;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetDefaultSmoothness(SmoothnessForMaterials());
}

void Terrain::SetDefaultSmoothness(float smoothness)
{
    // Written so that not-a-number becomes 0.
    m_DefaultSmoothness = smoothness >= 0 ? std::min(smoothness, 1.0f) : 0.0f;
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetDefaultSmoothness(SmoothnessForMaterials());
}

void Terrain::SetDetailObjectDensity(float density)
{
    // Written so that not-a-number becomes 0.
    const float clamped = density >= 0 ? std::min(density, 1.0f) : 0.0f;
    // An unchanged value must not cost a reload for every camera: 3 after 1 is no change, as both
    // clamp to 1.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    for (CameraRenderers& record : m_CameraRenderers)
        record.detailRenderer->ReloadAllDetails();
}

Kavri::Material* Terrain::GetBaseMapMaterial() const
{
    return m_SplatMaterials != nullptr ? m_SplatMaterials->GetBaseMapMaterial() : nullptr;
}

// An index of -1 means no lightmap and is stored as kNoLightmap. The unsigned comparison also
// rejects other negative values, since -2 becomes a huge number. A rejected index does not keep
// the old one: the terrain ends up without a lightmap. Zero for which selects the baked half,
// anything else the realtime half.
void Terrain::SetLightmapIndex(int index, int which)
{
    uint16_t stored = kNoLightmap;
    if (index != -1 && static_cast<unsigned>(index) > static_cast<unsigned>(kNoLightmap))
        ErrorStringObject(Format("Lightmap index must be less than %d", kNoLightmap).c_str(), GetInstanceID());
    else if (index != -1)
        stored = static_cast<uint16_t>(index);
    uint16_t& half = which == 0 ? m_LightmapIndex : m_LightmapIndexDynamic;
    if (half == stored)
        return;
    half = stored;
    ForwardLightmaps();
}

// Turns the stored marker back into the -1 that SetLightmapIndex accepts.
int Terrain::GetLightmapIndex() const { return m_LightmapIndex == kNoLightmap ? -1 : m_LightmapIndex; }

int Terrain::GetRealtimeLightmapIndex() const
{
    return m_LightmapIndexDynamic == kNoLightmap ? -1 : m_LightmapIndexDynamic;
}

// Moves the baked index only; the realtime one stays. With an offset of 3, index 2 becomes 5,
// still subject to the range check of SetLightmapIndex.
void Terrain::ShiftLightmapIndex(int offset)
{
    // A terrain without a lightmap has none in the merged scene either: shifting -1 would hand
    // it another scene's lightmap.
    if (GetLightmapIndex() != -1)
        SetLightmapIndex(GetLightmapIndex() + offset, 0);
}

void Terrain::SetLightmapTilingOffset(const Vector4f& tilingOffset, int which)
{
    Vector4f& stored = which == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored == tilingOffset)
        return;
    stored = tilingOffset;
    ForwardLightmaps();
}

// Joins two transforms into one, U applied first and T to its result, which is why U's offset is
// multiplied by T's scale. With T = (0.5, 0.5, 0.25, 0) and U = (0.5, 0.5, 0.5, 0) the result is
// (0.25, 0.25, 0.5, 0): coordinate 1 goes to 1 under U and to 0.75 under T, the same as 0.25 +
// 0.5.
Vector4f Terrain::GetRealtimeLightmapST() const
{
    const Vector4f& T = m_LightmapTilingOffsetDynamic;
    const Vector4f& U = m_DynamicUVST;
    return Vector4f(T.x * U.x, T.y * U.y, U.z * T.x + T.z, U.w * T.y + T.w);
}

// Slot 0 is the baked lightmap and slot 1 the realtime one, whose scale and offset are the joined
// ones. The indices keep kNoLightmap here rather than -1.
TerrainLightmaps Terrain::GetRendererLightmaps() const
{
    TerrainLightmaps lightmaps;
    lightmaps.indices[0] = m_LightmapIndex;
    lightmaps.indices[1] = m_LightmapIndexDynamic;
    lightmaps.scaleOffsets[0] = m_LightmapTilingOffset;
    lightmaps.scaleOffsets[1] = GetRealtimeLightmapST();
    return lightmaps;
}

void Terrain::ForwardLightmaps(CameraRenderers& record) const
{
    const TerrainLightmaps lightmaps = GetRendererLightmaps();
    record.terrainRenderer->SetLightmaps(lightmaps);
    record.detailRenderer->SetLightmaps(lightmaps);
}

void Terrain::ForwardLightmaps()
{
    for (CameraRenderers& record : m_CameraRenderers)
        ForwardLightmaps(record);
}

// A plain lookup: it makes nothing, does not test the layer and does not count as a use for
// CollectUnusedRenderers.
DetailRenderer* Terrain::GetDetailRendererForCamera(const Camera& camera)
{
    for (CameraRenderers& record : m_CameraRenderers)
        if (record.cameraID == camera.GetInstanceID())
            return record.detailRenderer.get();
    return nullptr;
}

// Stores instance IDs in the order left, top, right, bottom, so a neighbour destroyed later leaves
// no dangling pointer. The link is one-way: the neighbours themselves are not changed.
void Terrain::SetNeighbors(const Terrain* left, const Terrain* top, const Terrain* right, const Terrain* bottom)
{
    const Terrain* neighbors[4] = {left, top, right, bottom};
    for (int side = 0; side < 4; ++side)
        m_NeighborIDs[side] = neighbors[side] != nullptr ? neighbors[side]->GetInstanceID() : 0;
}

float Terrain::SampleHeight(const Vector3f& worldPosition) const
{
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
    {
        ErrorStringObject("Terrain has no valid TerrainData!", GetInstanceID());
        return 0;
    }
    const Heightmap& heightmap = data->GetHeightmap();
    const Vector3f local = worldPosition - GetPosition();
    const Vector3f size = heightmap.GetSize();
    // The heightmap takes fractions of its size: for a terrain at x = 100 that is 500 wide, world
    // x 350 gives 250 / 500 = 0.5. The terrain's own y is not added to the result.
    return heightmap.GetInterpolatedHeight(local.x / size.x, local.z / size.z);
}

AABB Terrain::GetWorldBounds() const
{
    const TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return AABB(GetPosition(), Vector3f(0, 0, 0));
    const AABB local = data->GetHeightmap().GetBounds();
    // Only the centre moves; the extent stays, as rotation and scale play no part.
    return AABB(local.GetCenter() + GetPosition(), local.GetExtent());
}

// Returns the camera's record, made if needed, and marks it as used in this frame. The pointer
// goes into the vector, so it must not be kept across a call that adds or removes records. Null
// means the camera does not draw this layer, or there is neither a record nor an asset to make one
// from.
Terrain::CameraRenderers* Terrain::GetCameraRenderers(const Camera& camera)
{
    if (GetGameObjectPtr() == nullptr || !DrawsLayer(camera, GetGameObject()))
        return nullptr;
    const int frame = CurrentFrame();
    for (CameraRenderers& record : m_CameraRenderers)
        if (record.cameraID == camera.GetInstanceID())
        {
            record.lastUsedFrame = frame;
            return &record;
        }
    if (GetTerrainData() == nullptr)
        return nullptr;
    // The tree renderer starts null, so users of the record must test it, as ApplyDelayedChanges
    // does.
    m_CameraRenderers.push_back({camera.GetInstanceID(),
                                 std::make_shared<TerrainRenderer>(GetTerrainDataID(), GetPosition()),
                                 std::make_shared<DetailRenderer>(GetTerrainDataID(), GetPosition()), frame, nullptr});
    // The lightmap setters reach only records that exist, so a new one has to be given the current
    // values here.
    ForwardLightmaps(m_CameraRenderers.back());
    return &m_CameraRenderers.back();
}

// Applies the same layer test as GetCameraRenderers but neither creates a record nor refreshes its
// last used frame.
TerrainRenderer* Terrain::GetTerrainRendererForCamera(const Camera& camera)
{
    if (GetGameObjectPtr() == nullptr || !DrawsLayer(camera, GetGameObject()))
        return nullptr;
    for (CameraRenderers& record : m_CameraRenderers)
        if (record.cameraID == camera.GetInstanceID())
            return record.terrainRenderer.get();
    return nullptr;
}

void Terrain::CollectUnusedRenderers()
{
    const unsigned frame = static_cast<unsigned>(CurrentFrame());
    // The unsigned difference stays right when the frame counter wraps. If the counter was set
    // back, say to 2 with a last use at 5, the difference is huge and the record goes. Records
    // whose camera is no longer in memory go too, and the lookup does not load it again.
    std::erase_if(m_CameraRenderers, [frame](const CameraRenderers& record) {
        return frame - static_cast<unsigned>(record.lastUsedFrame) > kUnusedRendererFrames ||
               PPtrToObjectDontLoad(record.cameraID) == nullptr;
    });
}

void Terrain::FollowTransformPosition()
{
    const Vector3f position = GetPosition();
    // Written so that a NaN component counts as a move.
    if (position.x == m_LastPosition.x && position.y == m_LastPosition.y && position.z == m_LastPosition.z)
        return;
    m_LastPosition = position;
    // Renderers take the position when constructed, so a move drops them and the next request
    // makes them at the new place.
    CleanupRenderers();
}

void Terrain::CleanupRenderers()
{
    m_CameraRenderers.clear();
    // Clearing alone keeps the vector's storage; this asks for it to be released as well.
    m_CameraRenderers.shrink_to_fit();
}

void Terrain::OnTerrainChanged(TerrainChangedFlags flags)
{
    // The written patches are marked dirty only until the write returns: drop them now.
    if ((flags & kTerrainChangedDropDirtyDetails) != 0)
        for (CameraRenderers& record : m_CameraRenderers)
            record.detailRenderer->ReloadDirtyDetails();
    // With no renderers left there is nothing to reload, so the flags are not stored.
    if ((flags & kTerrainChangedFlushAll) != 0)
    {
        CleanupRenderers();
        return;
    }
    // Flags add up until ApplyDelayedChanges, so several edits of the same kind cost one reload.
    m_DirtyFlags = static_cast<TerrainChangedFlags>(m_DirtyFlags | flags);
}

void Terrain::ApplyDelayedChanges()
{
    // Without an asset the loop below finds no records, and the flags are still cleared.
    if (GetTerrainData() == nullptr)
        CleanupRenderers();
    // A rebuild reads the errors too: it comes first and makes the error reload needless.
    for (CameraRenderers& record : m_CameraRenderers)
    {
        if ((m_DirtyFlags & kTerrainChangedHeights) != 0)
            record.detailRenderer->ReloadAllDetails();
        if ((m_DirtyFlags & kTerrainChangedHeights) != 0)
            record.terrainRenderer->ReloadAll();
        else if ((m_DirtyFlags & kTerrainChangedHeightsDelayLOD) != 0)
            record.terrainRenderer->ReloadPrecomputedError();
        if ((m_DirtyFlags & kTerrainChangedTrees) != 0 && record.treeRenderer != nullptr)
            record.treeRenderer->ReloadTrees();
    }
    // Cleared only after the loop, since every camera's renderers have to see the same flags.
    m_DirtyFlags = kTerrainChangedNone;
}

void Terrain::ApplyDelayedHeightmapModification()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    std::vector<int> recomputed;
    // Only whether the list is empty matters here: one recomputed entry is enough to reload
    // errors, bounds and details for each camera.
    data->GetHeightmap().RecomputeInvalidPrecomputedError(recomputed);
    if (recomputed.empty())
        return;
    for (CameraRenderers& record : m_CameraRenderers)
    {
        record.terrainRenderer->ReloadPrecomputedError();
        record.terrainRenderer->ReloadBounds();
        record.detailRenderer->ReloadAllDetails();
    }
}

template<class TransferFunction> void Terrain::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The two references go through their setters, and only when the stored data held them.
    const auto readField = [&transfer]() {
        // Asks about the property transferred last, so it must be called straight after the field
        // it is meant for.
        return transfer.IsReading() && (!transfer.IsReadingBackwardsCompatible() || transfer.DidReadLastProperty());
    };
    // Read into a local because SetTerrainData compares against the member. Reading into the
    // member itself would make the setter see no change, and it would neither move the user
    // registration nor drop the old renderers.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    if (readField())
        SetTerrainData(data);
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    // An Align closes each run of bools, so a bool added to a run belongs before it.
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    transfer.Transfer(m_UseDefaultSmoothness, "m_UseDefaultSmoothness");
    transfer.Align();
    transfer.Transfer(m_DefaultSmoothness, "m_DefaultSmoothness");
    PPtr<Kavri::Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    if (readField())
    {
        // Forwards m_MaterialType together with the template, which is why the type is transferred
        // earlier.
        SetMaterialTemplate(materialTemplate);
        // Older data with a template becomes type 3 and without one type 1. Otherwise the type
        // would keep its earlier value, which after Reset is 0 and selects the standard shaders.
        if (transfer.IsVersionSmallerOrEqual(2))
            m_MaterialType = m_MaterialTemplate.IsNull() ? kMaterialTypeLegacyDiffuse : kMaterialTypeCustom;
    }
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapFieldFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapFieldFlags);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapFieldFlags);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapFieldFlags);
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(Terrain)
IMPLEMENT_OBJECT_SERIALIZE(Terrain)
