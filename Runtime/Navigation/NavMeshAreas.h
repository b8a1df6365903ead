#pragma once
// NavMeshAreas (class 126, manager-context slot 15): the names and project-wide traversal costs
// of the 32 navigation areas. Script paths take their costs from here.
//
// Invariants:
// - There are always exactly 32 areas; reading stored data changes only the stored ones (at most
//   32) and an area 0 stored as "Default" is called "Walkable".
// - An index of 32 or more is refused with "Index out of bounds" and changes nothing.
#include <string>
#include "External/NavigationKit/NavMeshTileFormat.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

struct NavMeshAreaData
{
    KavriStr name;
    float cost = 1.0f;

    DECLARE_SERIALIZE_NO_PPTR(NavMeshAreaData)
};

class NavMeshAreas : public GlobalGameManager
{
    REGISTER_CLASS(NavMeshAreas, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(NavMeshAreas)

public:
    NavMeshAreas(MemLabelId label, ObjectCreationMode mode);
    // Area 0 "Walkable", 1 "Not Walkable", 2 "Jump" (cost 2), the others unnamed; costs 1.
    void Reset() override;

    float GetAreaCost(unsigned index) const;
    void SetAreaCost(unsigned index, float cost);
    // The first area of exactly that name; "Default" (the old name of area 0) gives 0 with a
    // warning; otherwise -1.
    int GetAreaFromName(const std::string& name) const;
    const NavMeshAreaData& GetArea(unsigned index) const { return m_Areas[index < kMaxAreas ? index : 0]; }

private:
    NavMeshAreaData m_Areas[kMaxAreas];
};

// The areas in manager-context slot 15 (null before the global managers are loaded).
NavMeshAreas* GetNavMeshAreasPtr();
// The 32 costs a script path uses: the project's, or 1 for every area without them.
void CopyNavMeshAreaCosts(float (&costs)[kMaxAreas]);
