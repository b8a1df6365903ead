/*
 * Keeps the stored state of portals, areas and baked occlusion data in step with the running
 * culling. Portals push their effective state to the RendererScene on load, on SetOpen and on
 * deactivation, and send nothing while their index is -1. SceneSettings owns the handle that
 * IUmbra builds from the stored bytes, and copies its image back into bytes when writing. The
 * RendererScene may hold the same handle, so it has to let go before the handle is freed.
 */
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"

#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

// --- OcclusionPortal ---

OcclusionPortal::OcclusionPortal(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Center(0, 0, 0), m_Size(1, 1, 1), m_PortalIndex(-1), m_Open(true)
{
}

// Without an active game object the answer is open, so a door that is not there does not hide what
// lies behind it.
bool OcclusionPortal::CalculatePortalEnabled() const
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return true;
    return m_Open;
}

void OcclusionPortal::SetOpen(bool open)
{
    // The request is kept even when it cannot take effect yet: SetOpen(false) on an inactive
    // portal stores false but sends true, and a later AwakeFromLoad with the object active sends
    // false.
    m_Open = open;
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalOpen(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalOpen(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Sends true outright and leaves m_Open alone, so the requested state survives for the next
    // AwakeFromLoad.
    if (m_PortalIndex != -1)
        if (RendererScene* scene = GetRendererScenePtr())
            scene->SetPortalOpen(m_PortalIndex, true);
}

template<class TransferFunction> void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of these calls is the stored layout, with padding after the bool before the
    // vectors. The portal index is left out because it is assigned from the loaded data.
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_REGISTER_CLASS(OcclusionPortal)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)

// --- OcclusionArea ---

OcclusionArea::OcclusionArea(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Size(0, 0, 0), m_Center(0, 0, 0), m_IsViewVolume(true)
{
}

void OcclusionArea::Reset()
{
    Super::Reset();
    // A reset area is a unit cube, whereas a newly constructed one has size zero until it is set
    // or read.
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
}

template<class TransferFunction> void OcclusionArea::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Center, "m_Center");
    transfer.Transfer(m_IsViewVolume, "m_IsViewVolume");
    transfer.Align();
}

IMPLEMENT_REGISTER_CLASS(OcclusionArea)
IMPLEMENT_OBJECT_SERIALIZE(OcclusionArea)

// --- SceneSettings ---

SceneSettings::SceneSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_OcclusionData(nullptr)
{
}

void SceneSettings::UnloadOcclusionData()
{
    if (m_OcclusionData != nullptr)
        if (IUmbra* umbra = GetIUmbra())
            umbra->UnloadOcclusionData(m_OcclusionData);
    // With the handle cleared, a second call does nothing.
    m_OcclusionData = nullptr;
}

void SceneSettings::SetOcclusionBytes(const uint8_t* bytes, size_t count)
{
    // The old data goes first, so empty, oversized or rejected bytes leave no data rather than the
    // previous set. The size limit is the largest int32_t, the type the loader takes.
    UnloadOcclusionData();
    IUmbra* umbra = GetIUmbra();
    if (umbra != nullptr && count > 0 && count <= 0x7FFFFFFFu)
        m_OcclusionData = umbra->LoadOcclusionData(bytes, int32_t(count));
}

void SceneSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A read may have replaced the handle by now, so the scene must not go on with what it built
    // from the earlier one.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->ClearAndRequestRebuild();
}

void SceneSettings::MainThreadCleanup()
{
    RendererScene* scene = GetRendererScenePtr();
    // The comparison spares a scene built from other data. Moving this below the unload would
    // leave the scene pointing at freed memory.
    if (scene != nullptr && m_OcclusionData != nullptr && scene->GetOcclusionData() == m_OcclusionData)
        scene->ClearAndRequestRebuild();
    UnloadOcclusionData();
    Super::MainThreadCleanup();
}

template<class TransferFunction> void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::vector<uint8_t> bytes;
    // Without data or module the array stays empty and is written that way. On a read, a field
    // missing from the stream leaves the current data alone, while one that is present but empty
    // drops it.
    if (transfer.IsWriting() && m_OcclusionData != nullptr)
        if (IUmbra* umbra = GetIUmbra())
        {
            const uint8_t* image = umbra->GetOcclusionDataImage(m_OcclusionData);
            bytes.assign(image, image + umbra->GetOcclusionDataSize(m_OcclusionData));
        }
    transfer.Transfer(bytes, "m_PVSData");
    transfer.Align();
    // The checked reader says whether the stream held the field; the plain readers always do.
    if (transfer.IsReading() && (!transfer.IsReadingBackwardsCompatible() || transfer.DidReadLastProperty()))
        SetOcclusionBytes(bytes.data(), bytes.size());
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

IMPLEMENT_REGISTER_CLASS(SceneSettings)
IMPLEMENT_OBJECT_SERIALIZE(SceneSettings)

SceneSettings* GetSceneSettingsPtr()
{
    // The class check guards the cast: an object of another class in the slot gives null.
    Object* object = GetManagerPtrFromContext(ManagerContext::kSceneSettings);
    return object != nullptr && object->GetClassID() == ClassID(SceneSettings) ? static_cast<SceneSettings*>(object)
                                                                               : nullptr;
}

void RegisterOcclusionModule()
{
    // Pairs each class ID with its registration function; a class added above needs its own row
    // here.
    SetClassRegistrations({
        {ClassID(OcclusionPortal), &RegisterClass_OcclusionPortal},
        {ClassID(OcclusionArea), &RegisterClass_OcclusionArea},
        {ClassID(SceneSettings), &RegisterClass_SceneSettings},
    });
    SetModuleLifetime({PlayerModule::Umbra, &SetupOcclusionModule, &CleanupOcclusionModule});
}
