/*
 * Keeps one off-mesh connection in the navigation manager in step with two transforms. A change of
 * area or a request to update positions ends in a rebuild, which drops the old connection, makes a
 * new one and clears the update flag; cost and activation are instead pushed to the live
 * connection. The positions last used are kept as snapshots, and the per-frame update compares the
 * transforms with them to decide on a rebuild. A connection reference of zero stands for no
 * connection throughout.
 */
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
constexpr uint32_t kNotWalkableArea = 1;

Transform* Resolve(const PPtr<Transform>& transform)
{
    Object* object = Object::IDToPointer(transform.GetInstanceID());
    return object != nullptr && object->IsDerivedFrom(ClassID(Transform)) ? static_cast<Transform*>(object) : nullptr;
}
} // namespace

// The infinite snapshots make the first distance test succeed: infinity minus a finite position,
// squared, exceeds 0.5 * 0.5 = 0.25. The end snapshot is declared before the start one in the
// class, so it is already set when the start copies it.
OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ConnectionRef(0),
      m_EndSnapshot(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                    std::numeric_limits<float>::infinity()),
      m_StartSnapshot(m_EndSnapshot), m_SnapRadius(0.5f), m_CostOverride(-1.0f), m_AreaIndex(0), m_ManagerIndex(-1),
      m_AutoUpdatePositions(false), m_NeedsUpdate(false), m_BiDirectional(true), m_Activated(true)
{
}

void OffMeshLink::CheckConsistency()
{
    Super::CheckConsistency();
    // A cost that is no number would reach every path search through the link; -1 is the area's.
    m_CostOverride = CheckLoadedFinite(*this, "costOverride", m_CostOverride, -1.0f);
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        Rebuild();
}

void OffMeshLink::AddToManager()
{
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr || m_ManagerIndex != -1)
        return;
    manager->RegisterOffMeshLink(*this, m_ManagerIndex);
    // No connection is made here; the flag leaves it to the next per-frame update.
    m_NeedsUpdate = true;
}

void OffMeshLink::RemoveFromManager()
{
    RemoveConnection();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterOffMeshLink(m_ManagerIndex);
}

void OffMeshLink::SetActivated(bool activated)
{
    if (activated == m_Activated)
        return;
    m_Activated = activated;
    // Without a live connection the new value is only stored, and the next connection made
    // receives it.
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ConnectionRef != 0)
        manager->SetOffMeshLinkActivated(m_ConnectionRef, activated);
}

bool OffMeshLink::GetOccupied() const
{
    const NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr && manager->IsOffMeshLinkOccupied(m_ConnectionRef);
}

void OffMeshLink::SetCostOverride(float cost)
{
    if (cost == m_CostOverride)
        return;
    m_CostOverride = cost;
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ConnectionRef != 0)
        manager->SetOffMeshLinkCost(m_ConnectionRef, cost);
}

void OffMeshLink::SetArea(uint32_t area)
{
    if (area == m_AreaIndex)
        return;
    m_AreaIndex = area;
    // The area is given to the manager only when a connection is added, so a change needs a new
    // one.
    if (IsActive())
        Rebuild();
}

void OffMeshLink::SetStartTransform(PPtr<Transform> transform)
{
    if (transform.GetInstanceID() == m_Start.GetInstanceID())
        return;
    m_Start = transform;
    m_NeedsUpdate = m_AutoUpdatePositions;
}

void OffMeshLink::SetEndTransform(PPtr<Transform> transform)
{
    if (transform.GetInstanceID() == m_End.GetInstanceID())
        return;
    m_End = transform;
    m_NeedsUpdate = m_AutoUpdatePositions;
}

void OffMeshLink::UpdatePositions() { Rebuild(); }

void OffMeshLink::UpdateAuto()
{
    if (m_NeedsUpdate || (m_AutoUpdatePositions && EndpointsMoved()))
        Rebuild();
}

void OffMeshLink::RemoveConnection()
{
    if (m_ConnectionRef == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveOffMeshLink(m_ConnectionRef);
    // Cleared even without a manager, so a stale reference is never handed to a later one.
    m_ConnectionRef = 0;
}

void OffMeshLink::Rebuild()
{
    if (GetGameObjectPtr() == nullptr || !IsActive())
        return;
    // The old connection must go first, because making the new one overwrites the only reference
    // to it.
    RemoveConnection();
    MakeConnection();
    m_NeedsUpdate = false;
}

void OffMeshLink::MakeConnection()
{
    const Transform* start = Resolve(m_Start);
    const Transform* end = Resolve(m_End);
    NavMeshManager* manager = GetNavMeshManager();
    if (start == nullptr || end == nullptr || m_AreaIndex == kNotWalkableArea || manager == nullptr)
        return;
    const Vector3f s = start->GetPosition();
    const Vector3f e = end->GetPosition();
    m_ConnectionRef = manager->AddOffMeshLink(s, e, GetInstanceID(), m_BiDirectional, int(m_AreaIndex));
    // The manager made no connection. Remembering the positions tried keeps the automatic update
    // from repeating the attempt each frame; it tries again once an end has moved farther than the
    // snap radius.
    if (m_ConnectionRef == 0)
    {
        m_StartSnapshot = s;
        m_EndSnapshot = e;
        return;
    }
    manager->SetOffMeshLinkCost(m_ConnectionRef, m_CostOverride);
    manager->SetOffMeshLinkActivated(m_ConnectionRef, m_Activated);
    // The snapshots and the radius come from the manager here, so later moves are measured from
    // the connection's own end points.
    manager->GetOffMeshLinkEndPoints(m_ConnectionRef, m_StartSnapshot, m_EndSnapshot, m_SnapRadius);
}

bool OffMeshLink::EndpointsMoved() const
{
    const Transform* start = Resolve(m_Start);
    const Transform* end = Resolve(m_End);
    // A missing transform counts as not moved, since a rebuild could not connect it.
    if (start == nullptr || end == nullptr)
        return false;
    const float radiusSqr = m_SnapRadius * m_SnapRadius;
    return SqrMagnitude(start->GetPosition() - m_StartSnapshot) > radiusSqr ||
           SqrMagnitude(end->GetPosition() - m_EndSnapshot) > radiusSqr;
}

template<class TransferFunction> void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // Up to version 2 the area was stored under another field name; the value is read unchanged.
    if (transfer.IsVersionSmallerOrEqual(2))
        transfer.Transfer(m_AreaIndex, "m_NavMeshLayer");
    else
        transfer.Transfer(m_AreaIndex, "m_AreaIndex");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Align();
    transfer.Transfer(m_BiDirectional, "m_BiDirectional");
    transfer.Transfer(m_Activated, "m_Activated");
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
}

IMPLEMENT_REGISTER_CLASS(OffMeshLink)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLink)
