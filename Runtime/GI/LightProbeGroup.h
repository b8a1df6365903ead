#pragma once
// LightProbeGroup (class 220): the scene component that marks where light probes were placed when
// the scene was authored. The probes that light objects at run time come from the light-probe
// asset of the lightmap settings, so the group stores nothing beyond Behaviour's fields (its
// stored form is Behaviour's).
//
// Invariant: a group is in the global list of light probe groups exactly while it is enabled and
// its game object is active (Behaviour drives AddToManager and RemoveFromManager); new members go
// to the front, and a group added again moves to the front.
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    REGISTER_CLASS(LightProbeGroup, Behaviour)
    DECLARE_OBJECT_SERIALIZE(LightProbeGroup)

public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode);

    void AddToManager() override;
    void RemoveFromManager() override;

    bool IsInGroupList() const { return m_ListNode.IsInList(); }

private:
    ListNode<LightProbeGroup> m_ListNode;
};

// The enabled groups of active game objects, the most recently added first.
using LightProbeGroupList = List<ListNode<LightProbeGroup>>;
const LightProbeGroupList& GetLightProbeGroups();
