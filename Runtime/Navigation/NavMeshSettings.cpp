#include "Runtime/Navigation/NavMeshSettings.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
int& LiveSettingsCount()
{
    static int s_Count = 0;
    return s_Count;
}
} // namespace

NavMeshSettings* GetNavMeshSettingsPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kNavMeshSettings);
    return object != nullptr && object->GetClassID() == ClassID(NavMeshSettings) ? static_cast<NavMeshSettings*>(object)
                                                                                 : nullptr;
}

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    ++LiveSettingsCount();
    m_Counted = true;
}

void NavMeshSettings::InitializeClass() { InitializeNavMeshManager(); }

void NavMeshSettings::CleanupClass() { CleanupNavMeshManager(); }

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (LiveSettingsCount() != 1)
        return;
    if (NavMeshData* data = m_NavMeshData)
        LoadData(std::string(), *data);
    else if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupNavMesh();
}

void NavMeshSettings::LoadData(const std::string& key, NavMeshData& data)
{
    NavMeshManager* manager = GetNavMeshManager();
    if (!manager || m_LoadedData.count(key))
        return;
    if (const int32_t id = manager->LoadData(data))
        m_LoadedData[key] = id;
}

void NavMeshSettings::MainThreadCleanup()
{
    if (NavMeshManager* manager = GetNavMeshManager())
    {
        for (const auto& [key, id] : m_LoadedData)
            manager->UnloadData(id);
    }
    m_LoadedData.clear();
    m_NavMeshData = PPtr<NavMeshData>();
    if (m_Counted)
    {
        --LiveSettingsCount();
        m_Counted = false;
    }
    Super::MainThreadCleanup();
}

template<class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(NavMeshSettings)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshSettings)
