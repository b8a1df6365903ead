/*
 * Keeps the table of area names and costs and hands the costs out. Path code copies the whole cost
 * table through CopyNavMeshAreaCosts, which also works without a NavMeshAreas object. SetAreaCost
 * stores a cost and then passes it on to the navigation manager if there is one, while Reset and
 * loading change only the table.
 */
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

template<class TransferFunction> void NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cost, "cost");
}
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshAreaData)

NavMeshAreas* GetNavMeshAreasPtr()
{
    // The slot yields a plain Object, so the class ID is checked before the static_cast; an empty
    // slot or an object of another class gives null.
    Object* object = GetManagerPtrFromContext(ManagerContext::kNavMeshAreas);
    return object != nullptr && object->GetClassID() == ClassID(NavMeshAreas) ? static_cast<NavMeshAreas*>(object)
                                                                              : nullptr;
}

void CopyNavMeshAreaCosts(float (&costs)[kMaxAreas])
{
    const NavMeshAreas* areas = GetNavMeshAreasPtr();
    for (unsigned i = 0; i < unsigned(kMaxAreas); ++i)
        costs[i] = areas ? areas->GetAreaCost(i) : 1.0f;
}

NavMeshAreas::NavMeshAreas(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) { Reset(); }

void NavMeshAreas::Reset()
{
    Super::Reset();
    // Clearing every entry first keeps earlier names and costs from surviving in the areas not set
    // below.
    for (NavMeshAreaData& area : m_Areas)
        area = NavMeshAreaData();
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
}

float NavMeshAreas::GetAreaCost(unsigned index) const
{
    if (index >= unsigned(kMaxAreas))
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[index].cost;
}

void NavMeshAreas::SetAreaCost(unsigned index, float cost)
{
    // The index is unsigned, so a script's -1 arrives as a huge number and fails this same test.
    if (index >= unsigned(kMaxAreas))
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Areas[index].cost = cost;
    // The crowd's agents plan with the project's costs too.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->SetAreaCost(int(index), cost);
}

int NavMeshAreas::GetAreaFromName(const std::string& name) const
{
    for (int i = 0; i < kMaxAreas; ++i)
    {
        if (name == m_Areas[i].name.c_str())
            return i;
    }
    // Tried only after the table, so an area that really is named "Default" wins and gives no
    // warning.
    if (name == "Default")
    {
        WarningString("The area name 'Default' is obsolete, please use 'Walkable' instead.");
        return 0;
    }
    return -1;
}

template<class TransferFunction> void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    std::vector<NavMeshAreaData> areas(m_Areas, m_Areas + kMaxAreas);
    transfer.Transfer(areas, "areas", kMetaStoredHint);
    if (transfer.IsReading())
    {
        // Both bounds matter: 5 stored areas replace entries 0 to 4 and leave 5 to 31 as they
        // were, while 40 stored areas lose the last 8.
        for (size_t i = 0; i < areas.size() && i < size_t(kMaxAreas); ++i)
            m_Areas[i] = areas[i];
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}

IMPLEMENT_REGISTER_CLASS(NavMeshAreas)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAreas)
