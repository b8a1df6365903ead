/*
 * Draws many billboards through shared materials: assets whose materials have equal checksums join
 * a group, each in a numbered slot. AddBillboard and RemoveBillboard count the users of an asset;
 * before a camera renders, PrepareForCamera brings the entries in line with their assets and
 * stores the camera's values. Batch materials are rebuilt on request when their dirty flag is set.
 * A batch runs from BeginBatch through AddInstance calls to FlushBatch, which expands the
 * instances into vertices for the graphics device. The slot number links both sides: it names an
 * asset's material values and travels in the vertex colour.
 */
#include "Runtime/Renderers/BillboardBatchManager.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// 0x1D is 1 + 4 + 8 + 16, one bit for each of the four channels laid out by
// GetBillboardBatchVertexFormat. FlushBatch passes the mask together with that format, so the two
// have to change together.
const uint32_t kBillboardChannelMask = 0x1D; // position, colour, texture coordinates 0 and 1
const float kBillboardManagerTwoPi = 6.28318530717958647692f;
const char kBatchMaterialName[] = "BillboardBatchManager Material";
const char kFaceCameraKeyword[] = "BILLBOARD_FACE_CAMERA_POS";
const int kHiddenObjectFlags = 61;

BillboardBatchManager* gBillboardBatchManager = nullptr;

// The interned names of the batch values.
struct BillboardPropertyNames
{
    Tintral::FastPropertyName instanceData{"_InstanceData"};
    Tintral::FastPropertyName treeInfo[kMaxBillboardGroupSlots];
    Tintral::FastPropertyName treeSize[kMaxBillboardGroupSlots];
    Tintral::FastPropertyName imageTexCoords[kMaxBillboardViews];
    Tintral::FastPropertyName tangent{"_BillboardTangent"};
    Tintral::FastPropertyName normal{"_BillboardNormal"};
    Tintral::FastPropertyName cameraAngle{"_CameraXZAngle"};

    // Builds the numbered names, such as _TreeInfo0 and _TreeInfo1, once per slot or view, so that
    // later writes index an array instead of formatting text. The loops follow the two limits, so
    // a raised limit brings its own names.
    BillboardPropertyNames()
    {
        char text[32];
        for (int i = 0; i < kMaxBillboardGroupSlots; ++i)
        {
            std::snprintf(text, sizeof(text), "_TreeInfo%d", i);
            treeInfo[i].Init(text);
            std::snprintf(text, sizeof(text), "_TreeSize%d", i);
            treeSize[i].Init(text);
        }
        for (int i = 0; i < kMaxBillboardViews; ++i)
        {
            std::snprintf(text, sizeof(text), "_ImageTexCoords%d", i);
            imageTexCoords[i].Init(text);
        }
    }
};

const BillboardPropertyNames& PropertyNames()
{
    // Constructed on the first call, which keeps the interning of names out of static
    // initialization.
    static const BillboardPropertyNames names;
    return names;
}

bool FaceCameraPositionSetting()
{
    // The pointer and the count are tested before GetCurrent is reached, so missing settings or an
    // empty list of levels read as false.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetQualitySettingsCount() > 0 &&
           quality->GetCurrent().billboardsFaceCameraPosition;
}

// Entries hold an asset by instance ID instead of by pointer, so it is looked up at each use and
// callers must handle null when the ID no longer leads to a BillboardAsset.
BillboardAsset* ResolveAsset(int assetID) { return dynamic_pptr_cast<BillboardAsset>(Object::IDToPointer(assetID)); }

// The tree and view values of an asset in slot `slot`, its views numbered from `firstView`.
void WriteSlotValues(KavriPropertySheet& sheet, const BillboardData& data, int slot, int firstView)
{
    const BillboardPropertyNames& names = PropertyNames();
    const int views = data.GetViewCount();
    // The second value converts radians to a view position: 8 views give 8 / 6.283 = 1.273, and an
    // angle of 1.571 (a quarter turn) times 1.273 is 2. The third value is where this asset's
    // views begin among those of the whole group.
    sheet.m_Colors[names.treeInfo[slot]] =
        ColorRGBAf(float(views), float(views) / kBillboardManagerTwoPi, float(firstView), 0.0f);
    sheet.m_Colors[names.treeSize[slot]] = ColorRGBAf(data.width, data.height, data.bottom, 0.0f);
    // The second condition keeps firstView + view inside the name array; views past the limit are
    // not written.
    for (int view = 0; view < views && firstView + view < kMaxBillboardViews; ++view)
    {
        Vector4f rect = data.imageTexCoords[size_t(view)];
        // A rotated rectangle is marked by negating its width and height parts, which leaves their
        // magnitudes intact and needs no extra value. The rotated array may be shorter than the
        // list of views; a view without a flag counts as not rotated.
        if (size_t(view) < data.rotated.size() && data.rotated[size_t(view)] != 0)
        {
            rect.z = -rect.z;
            rect.w = -rect.w;
        }
        sheet.m_Colors[names.imageTexCoords[firstView + view]] = ColorRGBAf(rect.x, rect.y, rect.z, rect.w);
    }
}

// The material's checksum with the batch values zeroed, so that they never enter it.
uint32_t ComputeBillboardMaterialChecksum(Kavri::Material& material)
{
    // The zeros are written into the material passed in, not into a copy, so batch values saved
    // there are lost. Materials that differ only in these values get the same checksum and can
    // therefore share a group.
    const BillboardPropertyNames& names = PropertyNames();
    KavriPropertySheet::ColorMap& colors = material.GetSavedProperties().m_Colors;
    auto zero = [&colors](Tintral::FastPropertyName name) {
        auto found = colors.find(name);
        // Looked up with find because the [] operator would add the name to a material that never
        // had it.
        if (found != colors.end())
            found->second = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    };
    zero(names.instanceData);
    for (int i = 0; i < kMaxBillboardGroupSlots; ++i)
    {
        zero(names.treeInfo[i]);
        zero(names.treeSize[i]);
    }
    for (int i = 0; i < kMaxBillboardViews; ++i)
        zero(names.imageTexCoords[i]);
    return material.ComputeCRC();
}

Kavri::Material* CreateBatchMaterial()
{
    Kavri::Material* material = static_cast<Kavri::Material*>(Object::Produce(ClassID(Material)));
    material->Reset();
    material->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    material->SetHideFlags(kHiddenObjectFlags);
    material->SetName(kBatchMaterialName);
    return material;
}

// The hidden objects the manager made, with their instance IDs: one destroyed by other code
// (the engine's shutdown destroys every object before the manager's clean-up) is not
// destroyed again.
std::map<const Object*, int32_t>& OwnedObjects()
{
    static std::map<const Object*, int32_t> owned;
    return owned;
}

template<class T> T* Owned(T* object)
{
    // The ID is recorded while the object is certainly alive, so that DestroyObjectIfAny can later
    // check on it without touching memory that may have been freed.
    OwnedObjects()[object] = object->GetInstanceID();
    return object;
}

// Takes the pointer by reference and always leaves it null, so a second call does nothing. An
// object that was never passed through Owned is only forgotten, not destroyed.
void DestroyObjectIfAny(Object*& object)
{
    if (object != nullptr)
    {
        auto found = OwnedObjects().find(object);
        // The object is not dereferenced here, since it may be gone already. Its address finds the
        // recorded ID, and it counts as alive only if that ID still leads to the same address.
        const bool alive = found != OwnedObjects().end() && Object::IDToPointer(found->second) == object;
        // The record goes even when the object is dead; otherwise a new object at the same address
        // could be matched with the old ID.
        if (found != OwnedObjects().end())
            OwnedObjects().erase(found);
        if (alive)
            DestroySingleObject(object);
    }
    object = nullptr;
}

// Per camera, before it draws.
void PrepareBillboardsForCamera(const Camera& camera)
{
    // The camera callback is a plain function, so it reaches the manager through the global and
    // tolerates its absence.
    if (gBillboardBatchManager != nullptr)
        gBillboardBatchManager->PrepareForCamera(camera);
}

void InitializeBillboardBatchManager()
{
    // May be called repeatedly: it runs at engine start and again from each
    // GetBillboardBatchManager call, and the test keeps the first manager.
    if (gBillboardBatchManager == nullptr)
        gBillboardBatchManager = KAVRI_NEW(BillboardBatchManager, kMemTerrain)();
}

void CleanupBillboardBatchManager()
{
    KAVRI_DELETE(gBillboardBatchManager, kMemTerrain);
    gBillboardBatchManager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_BillboardBatchManagerCallbacks(InitializeBillboardBatchManager,
                                                                     CleanupBillboardBatchManager, 0);
} // namespace

// --- Groups ---

int BillboardGroup::GetOccupiedSlotCount() const
{
    // Slots freed by UnregisterEntry stay in the vector as null, so the vector's size is not the
    // number of occupants.
    return int(std::count_if(slots.begin(), slots.end(), [](const BillboardEntry* entry) { return entry != nullptr; }));
}

int BillboardGroup::GetViewCount() const
{
    int views = 0;
    // Uses the manager's copies of the data, not the live assets, so the total stays the one the
    // group was last accounted with until Update refreshes an entry.
    for (const BillboardEntry* entry : slots)
        if (entry != nullptr)
            views += entry->data.GetViewCount();
    return views;
}

// The position is the slot number stored in the entry's mesh and used in the material value names.
// Slots are therefore never compacted when an entry leaves. Gives -1 for an entry outside the
// group.
int BillboardGroup::GetSlotOf(const BillboardEntry* entry) const
{
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == entry)
            return int(i);
    return -1;
}

// --- Checksums and the render mesh ---

uint32_t ComputeBillboardShapeChecksum(const BillboardData& data)
{
    // Covers just what WriteSlotValues puts into a material. A change here calls for new material
    // values but leaves the render mesh alone.
    uint32_t crc = kCRC32Start;
    crc = CRC32Update(crc, &data.width, sizeof(float));
    crc = CRC32Update(crc, &data.height, sizeof(float));
    crc = CRC32Update(crc, &data.bottom, sizeof(float));
    crc = CRC32Update(crc, data.imageTexCoords.data(), data.imageTexCoords.size() * sizeof(Vector4f));
    crc = CRC32Update(crc, data.rotated.data(), data.rotated.size());
    return CRC32Finish(crc);
}

uint32_t ComputeBillboardMeshChecksum(const BillboardData& data)
{
    // Covers the outline, which is kept apart from the shape checksum so that an edited outline
    // rebuilds the mesh without dirtying the group's two materials.
    uint32_t crc = kCRC32Start;
    crc = CRC32Update(crc, data.vertices.data(), data.vertices.size() * sizeof(Vector2f));
    crc = CRC32Update(crc, data.indices.data(), data.indices.size() * sizeof(uint16_t));
    return CRC32Finish(crc);
}

Mesh* CreateBillboardRenderMesh(const BillboardData& data, int slotIndex)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    mesh->SetHideFlags(kHiddenObjectFlags);
    const size_t count = data.vertices.size();
    // Every position is zero: the mesh carries the outline in texture coordinate 0 and the slot
    // number in the colour's alpha, and the shader has to place the corners. Texture coordinate 1
    // is zero-filled with four components so that the mesh has the same channels as a batch
    // vertex.
    std::vector<Vector3f> positions(count, Vector3f(0, 0, 0));
    std::vector<ColorRGBA32> colors(count, ColorRGBA32(0, 0, 0, uint8_t(slotIndex)));
    std::vector<float> second(count * 4, 0.0f);
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors(colors.data(), count);
    mesh->SetUv(0, data.vertices.data(), count);
    mesh->SetUv(1, second.data(), 4, count);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(data.indices.data(), data.indices.size(), 0, kPrimitiveTriangles);
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), true);
    return mesh;
}

// --- The manager ---

BillboardBatchManager::BillboardBatchManager() : m_InstanceData(kMemTempAlloc), m_CameraProperties(kMemTerrain)
{
    // The destructor must unregister this same function. Until then, each camera about to render
    // passes through PrepareForCamera.
    GlobalCallbacks::Get().beforeCameraRender.Register(&PrepareBillboardsForCamera);
}

BillboardBatchManager::~BillboardBatchManager()
{
    GlobalCallbacks::Get().beforeCameraRender.Unregister(&PrepareBillboardsForCamera);
    // The device may still be reading m_BatchVertices and m_BatchIndices, which are freed along
    // with this object, so the wait comes before any teardown.
    WaitForBatchRead();
    // Unregistering the last entry of a group also deletes the group and takes it out of m_Groups,
    // so the loop further down handles just those that remain. The entries stay in the map until
    // the loop is over, which keeps the iteration valid.
    for (auto& item : m_Entries)
        UnregisterEntry(item.second);
    m_Entries.clear();
    for (BillboardGroup* group : m_Groups)
    {
        DestroyObjectIfAny(reinterpret_cast<Object*&>(group->rendererMaterial));
        DestroyObjectIfAny(reinterpret_cast<Object*&>(group->treeMaterial));
        KAVRI_DELETE(group, kMemTerrain);
    }
    m_Groups.clear();
}

void BillboardBatchManager::WaitForBatchRead()
{
    // Only the device that took the batch knows its fence (a device without a render thread
    // answers 0: it has read the batch already).
    if (m_BatchFence != 0 && IsGfxDevice() && &GetGfxDevice() == m_BatchDevice)
        m_BatchDevice->WaitOnCPUFence(m_BatchFence);
    // Reset even when no wait took place, so a fence is waited for at most once and never on a
    // different device.
    m_BatchDevice = nullptr;
    m_BatchFence = 0;
}

const BillboardEntry* BillboardBatchManager::FindEntry(int assetID) const
{
    auto found = m_Entries.find(assetID);
    return found != m_Entries.end() ? &found->second : nullptr;
}

// Puts an entry into a group and builds its mesh. On false the entry stays without a group, and
// Update tries again on its next run, so an asset that gains a material or views later is picked
// up then.
bool BillboardBatchManager::RegisterEntry(BillboardEntry& entry)
{
    if (entry.group != nullptr)
        return true;
    BillboardAsset* asset = ResolveAsset(entry.assetID);
    if (asset == nullptr)
        return false;
    const BillboardData& data = asset->GetData();
    Kavri::Material* material = data.material;
    if (material == nullptr || data.GetViewCount() == 0)
        return false;
    if (data.GetViewCount() > kMaxBillboardViews)
    {
        ErrorString(Format("Tree '%s' have too many billboard images (max %d).", asset->GetName(), kMaxBillboardViews));
        return false;
    }
    const uint32_t checksum = ComputeBillboardMaterialChecksum(*material);
    BillboardGroup* group = nullptr;
    // Takes the first group with an equal checksum, a free slot and room for the views. With a
    // limit of 32 views, a group that holds 24 accepts an asset with 8 but not one with 9.
    for (BillboardGroup* candidate : m_Groups)
    {
        if (candidate->materialChecksum == checksum && candidate->GetOccupiedSlotCount() < kMaxBillboardGroupSlots &&
            candidate->GetViewCount() + data.GetViewCount() <= kMaxBillboardViews)
        {
            group = candidate;
            break;
        }
    }
    if (group == nullptr)
    {
        group = KAVRI_NEW(BillboardGroup, kMemTerrain)();
        group->materialChecksum = checksum;
        m_Groups.push_back(group);
    }
    // A new occupant adds values to both materials and can shift the first view of the slots after
    // it, so both must be rebuilt.
    group->rendererMaterialDirty = true;
    group->treeMaterialDirty = true;
    // The lowest free slot is reused before the vector grows. The slot keeps the entry's address,
    // so the entry must not move or be erased while it is in a group.
    auto freeSlot = std::find(group->slots.begin(), group->slots.end(), nullptr);
    if (freeSlot != group->slots.end())
        *freeSlot = &entry;
    else
        group->slots.push_back(&entry);
    entry.group = group;
    // The copy is what later material rebuilds and batches read, and the checksums taken from the
    // same data let Update notice when the asset departs from it.
    entry.data = data;
    entry.shapeChecksum = ComputeBillboardShapeChecksum(data);
    entry.meshChecksum = ComputeBillboardMeshChecksum(data);
    // Made last because the mesh stores the slot number, which GetSlotOf can give only after the
    // entry has been placed.
    entry.renderMesh = Owned(CreateBillboardRenderMesh(data, group->GetSlotOf(&entry)));
    return true;
}

void BillboardBatchManager::UnregisterEntry(BillboardEntry& entry)
{
    if (BillboardGroup* group = entry.group)
    {
        const int slot = group->GetSlotOf(&entry);
        // The slot is emptied, not erased, so the other entries keep the numbers already written
        // into their meshes.
        if (slot >= 0)
            group->slots[size_t(slot)] = nullptr;
        if (group->GetOccupiedSlotCount() > 0)
        {
            group->rendererMaterialDirty = true;
            group->treeMaterialDirty = true;
        }
        else
        {
            // The last occupant has left and the group is about to be deleted. An open batch on it
            // is cancelled, and further AddInstance calls then do nothing.
            if (m_CurrentGroup == group)
                m_CurrentGroup = nullptr;
            DestroyObjectIfAny(reinterpret_cast<Object*&>(group->rendererMaterial));
            DestroyObjectIfAny(reinterpret_cast<Object*&>(group->treeMaterial));
            m_Groups.erase(std::find(m_Groups.begin(), m_Groups.end(), group));
            KAVRI_DELETE(group, kMemTerrain);
        }
    }
    DestroyObjectIfAny(reinterpret_cast<Object*&>(entry.renderMesh));
    // Back to the ungrouped state, which RegisterEntry and Update recognise by the null group. The
    // reference count is kept, so a registered user does not have to add the asset again.
    entry.group = nullptr;
    entry.shapeChecksum = 0;
    entry.meshChecksum = 0;
}

void BillboardBatchManager::AddBillboard(int assetID)
{
    if (assetID == 0)
        return;
    // Creates the entry on first use. The count rises even if registration fails, so the asset
    // still has a user when Update retries it.
    BillboardEntry& entry = m_Entries[assetID];
    entry.assetID = assetID;
    ++entry.referenceCount;
    RegisterEntry(entry);
}

void BillboardBatchManager::RemoveBillboard(int assetID)
{
    auto found = m_Entries.find(assetID);
    if (found == m_Entries.end())
        return;
    // Two AddBillboard calls need two RemoveBillboard calls; the entry goes with the second one.
    if (--found->second.referenceCount <= 0)
    {
        // Has to precede the erase, because the group's slot holds the address of this entry.
        UnregisterEntry(found->second);
        m_Entries.erase(found);
    }
}

void BillboardBatchManager::PurgeUnused()
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (it->second.referenceCount == 0)
        {
            UnregisterEntry(it->second);
            it = m_Entries.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// Compares each entry with its live asset and does the least work that fits the change: new
// material values, a new mesh or a move to another group. A mesh can be destroyed here, so
// pointers from GetRenderMesh should not be kept across a call.
void BillboardBatchManager::Update()
{
    const bool faceCamera = FaceCameraPositionSetting();
    for (auto& item : m_Entries)
    {
        BillboardEntry& entry = item.second;
        // Retries entries whose earlier registration failed or whose asset was gone. Neither
        // RegisterEntry nor UnregisterEntry changes m_Entries, so calling them inside this loop is
        // allowed.
        if (entry.group == nullptr)
        {
            RegisterEntry(entry);
            continue;
        }
        BillboardAsset* asset = ResolveAsset(entry.assetID);
        if (asset == nullptr)
        {
            UnregisterEntry(entry);
            continue;
        }
        const BillboardData& data = asset->GetData();
        Kavri::Material* material = data.material;
        const uint32_t checksum = material != nullptr ? ComputeBillboardMaterialChecksum(*material) : 0;
        BillboardGroup* group = entry.group;
        if (checksum != group->materialChecksum || faceCamera != m_FaceCameraPosition)
        {
            // Other occupants still depend on the group's checksum, so this entry leaves and looks
            // for a group that matches. An entry alone in its group lets the group take the new
            // checksum in place, which saves new material objects.
            if (group->GetOccupiedSlotCount() > 1)
            {
                UnregisterEntry(entry);
                RegisterEntry(entry);
                continue;
            }
            group->materialChecksum = checksum;
            group->rendererMaterialDirty = true;
            group->treeMaterialDirty = true;
        }
        // The old count is taken out and the new one added. With a limit of 32, a total of 30 and
        // an asset growing from 8 to 12 views, 30 - 8 + 12 = 34 no longer fits, so the entry has
        // to move.
        if (data.GetViewCount() != entry.data.GetViewCount() &&
            group->GetViewCount() - entry.data.GetViewCount() + data.GetViewCount() > kMaxBillboardViews)
        {
            UnregisterEntry(entry);
            RegisterEntry(entry);
            continue;
        }
        const uint32_t shape = ComputeBillboardShapeChecksum(data);
        const uint32_t outline = ComputeBillboardMeshChecksum(data);
        const bool shapeChanged = shape != entry.shapeChecksum;
        const bool meshChanged = outline != entry.meshChecksum;
        if (shapeChanged)
        {
            group->rendererMaterialDirty = true;
            group->treeMaterialDirty = true;
            entry.shapeChecksum = shape;
        }
        if (meshChanged)
        {
            DestroyObjectIfAny(reinterpret_cast<Object*&>(entry.renderMesh));
            entry.renderMesh = Owned(CreateBillboardRenderMesh(data, group->GetSlotOf(&entry)));
            entry.meshChecksum = outline;
        }
        // Refreshed only after the view count test above, which needs the old copy to work out the
        // group's new total.
        if (shapeChanged || meshChanged)
            entry.data = data;
    }
    // Stored after the loop so that all entries, not just the first, are compared with the
    // previous setting.
    m_FaceCameraPosition = faceCamera;
}

// Refills an existing material instead of replacing it, so pointers already handed out stay valid
// and BeginBatch can still match them.
void BillboardBatchManager::RebuildBatchMaterial(BillboardGroup& group, Kavri::Material*& material)
{
    if (material == nullptr)
        material = Owned(CreateBatchMaterial());
    const BillboardEntry* source = nullptr;
    // Ends with the last occupied slot. Which occupant serves as source matters little, since the
    // members of a group were matched by material checksum.
    for (const BillboardEntry* entry : group.slots)
        if (entry != nullptr)
            source = entry;
    Kavri::Material* sourceMaterial =
        source != nullptr ? static_cast<Kavri::Material*>(source->data.material) : nullptr;
    if (sourceMaterial == nullptr)
        return;
    KavriPropertySheet& sheet = material->GetSavedProperties();
    // Copying the whole sheet discards the values of earlier occupants; the batch values are then
    // written on top, so this order matters.
    sheet = sourceMaterial->GetSavedProperties();
    sheet.m_Colors[PropertyNames().instanceData] = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    // Views are numbered through the group in slot order and empty slots take none: occupants with
    // 8 and 12 views start at 0 and 8.
    int firstView = 0;
    for (size_t slot = 0; slot < group.slots.size(); ++slot)
    {
        if (const BillboardEntry* entry = group.slots[slot])
        {
            WriteSlotValues(sheet, entry->data, int(slot), firstView);
            firstView += entry->data.GetViewCount();
        }
    }
    material->SetShader(sourceMaterial->GetShader());
    material->SetShaderKeywords(sourceMaterial->GetShaderKeywordSet());
    // Applied after the source's keywords are copied, since that copy would overwrite the choice
    // made from the quality settings.
    if (FaceCameraPositionSetting())
        material->EnableKeyword(kFaceCameraKeyword);
    else
        material->DisableKeyword(kFaceCameraKeyword);
    material->ClearProperties();
}

// Rebuilding is delayed until a material is asked for, so several changes cost one rebuild. Gives
// null for an asset that was never added or has no group.
Kavri::Material* BillboardBatchManager::GetBatchMaterial(int assetID, bool trees)
{
    auto found = m_Entries.find(assetID);
    if (found == m_Entries.end() || found->second.group == nullptr)
        return nullptr;
    BillboardGroup& group = *found->second.group;
    // Both are references into the group, so a newly created material and the cleared flag are
    // stored there. The two materials have separate flags because each is rebuilt only when
    // requested.
    Kavri::Material*& material = trees ? group.treeMaterial : group.rendererMaterial;
    bool& dirty = trees ? group.treeMaterialDirty : group.rendererMaterialDirty;
    if (dirty || material == nullptr)
    {
        RebuildBatchMaterial(group, material);
        dirty = false;
    }
    return material;
}

Kavri::Material* BillboardBatchManager::GetRendererMaterial(int assetID) { return GetBatchMaterial(assetID, false); }

Kavri::Material* BillboardBatchManager::GetTreeMaterial(int assetID) { return GetBatchMaterial(assetID, true); }

Mesh* BillboardBatchManager::GetRenderMesh(int assetID) const
{
    const BillboardEntry* entry = FindEntry(assetID);
    return entry != nullptr ? entry->renderMesh : nullptr;
}

void BillboardBatchManager::SetCameraProperties(const Camera& camera, MaterialPropertyBlock& block)
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const Vector3f forward = cameraToWorld.GetAxisZ();
    // Derives a horizontal basis from the camera matrix. A Z axis of (0, 0, 1) gives the tangent
    // (-1, 0, 0) and the normal (0, 0, 1), so any tilt of the camera drops out.
    Vector3f tangent = Cross(forward, Vector3f::yAxis);
    // With the Z axis nearly vertical the cross product almost vanishes and cannot be normalized,
    // so the camera's own X axis is used.
    if (SqrMagnitude(tangent) <= 0.000001f)
        tangent = cameraToWorld.GetAxisX();
    else
        tangent = Normalize(tangent);
    const Vector3f normal = Normalize(Cross(Vector3f::yAxis, tangent));
    // Shifts the result from -pi..pi to a range starting at 0. The tangent (-1, 0, 0) gives 1.571,
    // while (1, 0, 0) gives -1.571, which becomes 4.712.
    float angle = std::atan2(-tangent.x, tangent.z);
    if (angle < 0.0f)
        angle += kBillboardManagerTwoPi;
    const BillboardPropertyNames& names = PropertyNames();
    block.AddPropertyVector(names.tangent, Vector4f(tangent.x, tangent.y, tangent.z, 0.0f));
    block.AddPropertyVector(names.normal, Vector4f(normal.x, normal.y, normal.z, 0.0f));
    block.AddPropertyFloat(names.cameraAngle, angle);
}

void BillboardBatchManager::PrepareForCamera(const Camera& camera)
{
    // A camera whose mask holds only the top layer bit skips the upkeep of entries but still gets
    // its own values below.
    if (camera.GetCullingMask() != 0x80000000u)
    {
        PurgeUnused();
        Update();
    }
    m_CameraProperties.Clear();
    SetCameraProperties(camera, m_CameraProperties);
    // The hash is taken last so that it covers the values just added.
    m_CameraProperties.ComputeHash();
}

void BillboardBatchManager::MakeMaterialProperties(MaterialPropertyBlock& block, const Camera& camera, int assetID,
                                                   float widthScale, float heightScale, float rotation, float extra)
{
    block.Clear();
    if (BillboardAsset* asset = ResolveAsset(assetID))
    {
        KavriPropertySheet sheet;
        // Describes the asset as if it were alone in a group: slot 0, with views from 0. The
        // temporary sheet lets this share WriteSlotValues with the batch materials. If the asset
        // cannot be resolved, the block holds only the instance and camera values.
        WriteSlotValues(sheet, asset->GetData(), 0, 0);
        for (const auto& color : sheet.m_Colors)
            block.AddPropertyVector(color.first,
                                    Vector4f(color.second.r, color.second.g, color.second.b, color.second.a));
    }
    block.AddPropertyVector(PropertyNames().instanceData, Vector4f(widthScale, heightScale, rotation, extra));
    SetCameraProperties(camera, block);
    block.ComputeHash();
}

// --- Batches ---

bool BillboardBatchManager::BeginBatch(Kavri::Material* material, const ChannelAssigns& channels)
{
    m_CurrentGroup = nullptr;
    for (BillboardGroup* group : m_Groups)
    {
        if (material != nullptr && (group->rendererMaterial == material || group->treeMaterial == material))
        {
            m_CurrentGroup = group;
            break;
        }
    }
    if (m_CurrentGroup == nullptr)
        return false;
    // Only the address is kept, so the channels must outlive the matching FlushBatch.
    m_CurrentChannels = &channels;
    m_InstanceData.clear();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
    return true;
}

void BillboardBatchManager::AddInstance(int assetID, const Vector3f& position, float widthScale, float heightScale,
                                        float rotation, float extra)
{
    // Written as a negated test so that a NaN scale is rejected along with zero and negative ones.
    if (m_CurrentGroup == nullptr || !(widthScale > 0.0f && heightScale > 0.0f))
        return;
    const BillboardEntry* entry = FindEntry(assetID);
    const int found = entry != nullptr ? m_CurrentGroup->GetSlotOf(entry) : -1;
    // The number 255 stands for an asset without a slot in the current group.
    const uint32_t slot = found >= 0 ? uint32_t(found) : 255u;
    // Copies the bits of the float unchanged; converting with a cast would round the value to an
    // integer.
    auto bits = [](float value) {
        uint32_t word;
        std::memcpy(&word, &value, sizeof(word));
        return word;
    };
    // Words 0 to 2 hold the position, word 3 the slot in its top byte, and words 4 to 7 the
    // scales, rotation and extra value. Slot 2 is stored as 0x02000000. WriteBillboardBatch
    // depends on this order.
    const uint32_t words[kBillboardInstanceWords] = {bits(position.x), bits(position.y), bits(position.z),
                                                     slot << 24,       bits(widthScale), bits(heightScale),
                                                     bits(rotation),   bits(extra)};
    m_InstanceData.insert(m_InstanceData.end(), words, words + kBillboardInstanceWords);
    if (found >= 0 && entry->renderMesh != nullptr)
    {
        // These totals size the buffers in FlushBatch, so they must cover every vertex and index
        // that WriteBillboardBatch will write.
        m_VertexTotal += int(entry->data.vertices.size());
        m_IndexTotal += int(entry->data.indices.size());
    }
}

void BillboardBatchManager::FlushBatch()
{
    const int instanceCount = int(m_InstanceData.size() / kBillboardInstanceWords);
    if (m_CurrentGroup != nullptr && m_CurrentChannels != nullptr && instanceCount > 0 && m_VertexTotal > 0)
    {
        const BillboardEntry* slots[kMaxBillboardGroupSlots] = {};
        for (size_t i = 0; i < m_CurrentGroup->slots.size() && i < size_t(kMaxBillboardGroupSlots); ++i)
        {
            const BillboardEntry* entry = m_CurrentGroup->slots[i];
            // Entries without users are left out, and instances that refer to them are then
            // skipped while writing.
            slots[i] = entry != nullptr && entry->referenceCount > 0 ? entry : nullptr;
        }
        MeshVertexFormat* format = GetBillboardBatchVertexFormat();
        GfxDevice& device = GetGfxDevice();
        // The previous batch used the same two buffers, and resizing or overwriting them while the
        // device still reads would corrupt it.
        WaitForBatchRead();
        m_BatchVertices.resize(static_cast<size_t>(m_VertexTotal));
        m_BatchIndices.resize(static_cast<size_t>(m_IndexTotal));
        int vertexCount = 0;
        int indexCount = 0;
        WriteBillboardBatch(m_BatchVertices.data(), m_BatchIndices.data(), 0, slots, m_InstanceData.data(),
                            instanceCount, vertexCount, indexCount);
        device.BeginDynamicBatching(*m_CurrentChannels, kBillboardChannelMask, sizeof(BillboardBatchVertex),
                                    format->GetVertexDecl(m_CurrentChannels->GetSourceMap(), nullptr), vertexCount,
                                    indexCount, kPrimitiveTriangles);
        // The identity matrix fits because each vertex already carries the position of its own
        // instance.
        device.DynamicBatchVertices(Matrix4x4f::identity, m_BatchVertices.data(), vertexCount, m_BatchIndices.data(),
                                    indexCount, 0);
        device.EndDynamicBatching(0);
        m_BatchDevice = &device;
        // Inserted after the batch has been submitted, so that waiting on it means the device has
        // finished with the buffers. The next flush or the destructor does the waiting.
        m_BatchFence = device.InsertCPUFence();
    }
    // Runs whether or not anything was drawn, so a new batch always needs its own BeginBatch.
    m_CurrentGroup = nullptr;
    m_CurrentChannels = nullptr;
    m_InstanceData.clear();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
}

MeshVertexFormat* GetBillboardBatchVertexFormat()
{
    // The offsets follow the sizes: three floats end at 12, the colour at 16, two floats at 24 and
    // four floats at 40. They must match BillboardBatchVertex, whose size FlushBatch passes as the
    // stride. The format is fetched once and then reused.
    static MeshVertexFormat* format = [] {
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        layout.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
        layout.channels[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 2};
        layout.channels[kShaderChannelTexCoord1] = {0, 24, kChannelFormatFloat, 4};
        return GetMeshVertexFormatCache().GetMeshVertexFormat(layout);
    }();
    return format;
}

int WriteBillboardBatch(BillboardBatchVertex* vertices, uint16_t* indices, int baseVertex,
                        const BillboardEntry* const slots[kMaxBillboardGroupSlots], const uint32_t* instanceWords,
                        int instanceCount, int& outVertexCount, int& outIndexCount)
{
    // Reads the slot back from the top byte of word 3. Both passes below use it, so they skip the
    // same instances and the indices stay in step with the vertices.
    auto card = [slots](const uint32_t* words) -> const BillboardEntry* {
        const uint32_t slot = words[3] >> 24;
        return slot < uint32_t(kMaxBillboardGroupSlots) ? slots[slot] : nullptr;
    };
    int written = 0;
    int indexCount = 0;
    for (int i = 0; i < instanceCount; ++i)
    {
        const BillboardEntry* entry = card(instanceWords + i * kBillboardInstanceWords);
        if (entry == nullptr)
            continue;
        // Shifts the card's own indices past the vertices written before it. For two cards of 4
        // vertices and a baseVertex of 0, the triangle 0, 1, 2 of the second becomes 4, 5, 6. The
        // sums have to fit in 16 bits.
        for (uint16_t index : entry->data.indices)
            indices[indexCount++] = uint16_t(index + baseVertex + written);
        written += int(entry->data.vertices.size());
    }
    int vertexCount = 0;
    for (int i = 0; i < instanceCount; ++i)
    {
        const uint32_t* words = instanceWords + i * kBillboardInstanceWords;
        const BillboardEntry* entry = card(words);
        if (entry == nullptr)
            continue;
        // The packed word with its first and third bytes swapped.
        const uint32_t packed = words[3];
        // The top byte, which holds the slot, keeps its place: 0x02112233 becomes 0x02332211, and
        // 0x02000000 stays as it is.
        const uint32_t color = (packed & 0xFF00FF00u) | ((packed & 0xFFu) << 16) | ((packed >> 16) & 0xFFu);
        for (const Vector2f& corner : entry->data.vertices)
        {
            BillboardBatchVertex& vertex = vertices[vertexCount++];
            // Copies three words at once into x, y and z, which therefore must lie next to each
            // other in the vertex. All corners of a card get the same position and differ only in
            // u and v.
            std::memcpy(&vertex.x, words, 3 * sizeof(float));
            vertex.color = color;
            vertex.u = corner.x;
            vertex.v = corner.y;
            std::memcpy(vertex.instance, words + 4, 4 * sizeof(float));
        }
    }
    outVertexCount = vertexCount;
    outIndexCount = indexCount;
    // Counts skipped instances too; the amounts really written are in the two output parameters.
    return instanceCount;
}

// Unlike GetBillboardBatchManager, this never creates the manager, so the result can be null
// before start-up and after clean-up.
BillboardBatchManager* GetBillboardBatchManagerPtr() { return gBillboardBatchManager; }

MaterialPropertyBlock MakeBillboardDrawProperties(const MaterialPropertyBlock* custom, const Vector4f* instance)
{
    MaterialPropertyBlock block(kMemTempAlloc);
    if (const BillboardBatchManager* manager = GetBillboardBatchManagerPtr())
        block.Append(manager->GetCameraProperties());
    if (custom != nullptr && !custom->IsEmpty())
        block.Append(*custom);
    static const Tintral::FastPropertyName kInstanceData("_InstanceData");
    // Replaced, not added, because the custom block appended before it may already contain the
    // same name.
    if (instance != nullptr)
        block.ReplacePropertyVector(kInstanceData, *instance);
    block.ComputeHash();
    return block;
}

BillboardBatchManager& GetBillboardBatchManager()
{
    InitializeBillboardBatchManager();
    return *gBillboardBatchManager;
}
