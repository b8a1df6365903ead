/*
 * Keeps the global list of light probe groups through a node that each group carries as a member.
 */
#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace
{
LightProbeGroupList& GroupList()
{
    // A function-local static is built on first use, so the list exists whatever the order of
    // static initialisation.
    static LightProbeGroupList groups;
    return groups;
}
} // namespace

const LightProbeGroupList& GetLightProbeGroups() { return GroupList(); }

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_ListNode(this) {}

void LightProbeGroup::AddToManager() { GroupList().push_front(m_ListNode); }

void LightProbeGroup::RemoveFromManager() { m_ListNode.RemoveFromList(); }

template<class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_REGISTER_CLASS(LightProbeGroup)
IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)
