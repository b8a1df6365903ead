#pragma once
// OffMeshLink (class 191): joins two places of the navigation mesh that no walkable path joins (a
// gap to jump, a ladder) with an off-mesh connection between the world positions of two
// transforms, made through the navigation manager with the component's instance ID as the
// connection's user id. While the world plays the connection is remade when asked for (area,
// transforms with automatic updates, "UpdatePositions"); otherwise every frame.
//
// Invariants:
// - The connection reference is 0 while the link has no connection: either transform missing, the
//   "Not Walkable" area (1), no navigation mesh, or no polygon near an end.
// - Each rebuild makes a new connection reference; the manager moves agents crossing the old one.
// - A loaded cost override is a finite number (otherwise -1, the area's cost, with a warning).
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/PolyRef.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

class Transform;

class OffMeshLink : public Behaviour
{
    REGISTER_CLASS(OffMeshLink, Behaviour)
    DECLARE_OBJECT_SERIALIZE(OffMeshLink)

public:
    OffMeshLink(MemLabelId label, ObjectCreationMode mode);

    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    bool GetActivated() const { return m_Activated; }
    void SetActivated(bool activated);
    bool GetOccupied() const;
    float GetCostOverride() const { return m_CostOverride; }
    void SetCostOverride(float cost);
    bool GetBiDirectional() const { return m_BiDirectional; }
    void SetBiDirectional(bool value) { m_BiDirectional = value; }
    uint32_t GetArea() const { return m_AreaIndex; }
    void SetArea(uint32_t area);
    bool GetAutoUpdatePositions() const { return m_AutoUpdatePositions; }
    void SetAutoUpdatePositions(bool value) { m_AutoUpdatePositions = value; }
    PPtr<Transform> GetStartTransform() const { return m_Start; }
    void SetStartTransform(PPtr<Transform> transform);
    PPtr<Transform> GetEndTransform() const { return m_End; }
    void SetEndTransform(PPtr<Transform> transform);
    bool GetNeedsUpdate() const { return m_NeedsUpdate; }
    PolyRef GetConnectionRef() const { return m_ConnectionRef; }
    int& ManagerIndex() { return m_ManagerIndex; }

    // Remakes the connection from the transforms' positions now.
    void UpdatePositions();
    // Per frame while the world plays: rebuild when asked for or when an end moved past the radius.
    void UpdateAuto();
    void RemoveConnection();

private:
    void Rebuild();
    void MakeConnection();
    bool EndpointsMoved() const;

    PolyRef m_ConnectionRef;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_EndSnapshot;
    Vector3f m_StartSnapshot;
    float m_SnapRadius;
    float m_CostOverride;
    uint32_t m_AreaIndex;
    int m_ManagerIndex;
    bool m_AutoUpdatePositions;
    bool m_NeedsUpdate;
    bool m_BiDirectional;
    bool m_Activated;
};
