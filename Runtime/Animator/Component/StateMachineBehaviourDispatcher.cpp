/*
 * Delivers state and state machine messages to the behaviours attached to them. Init captures the
 * owner's list, description and generation; each send builds a key and a set of arguments, and
 * Dispatch looks up the key's index range and invokes the behaviours in it. As an invoked script
 * can change the Animator, the owner is checked again before each entry.
 */
#include "Runtime/Animator/Component/StateMachineBehaviourDispatcher.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

namespace
{
// Not owned here; while it is null, Dispatch returns false before any lookup.
StateMachineBehaviourScripting* s_Scripting = nullptr;
} // namespace

// Compares whole values, so 3, which is enter and exit together, is rejected.
bool IsKnownStateMachineBehaviourMessage(uint32_t message)
{
    switch (message)
    {
        case kStateMessageEnter:
        case kStateMessageExit:
        case kStateMessageUpdate:
        case kStateMessageMove:
        case kStateMessageIK:
        case kStateMachineMessageEnter:
        case kStateMachineMessageExit: return true;
        default: return false;
    }
}

void SetStateMachineBehaviourScripting(StateMachineBehaviourScripting* scripting) { s_Scripting = scripting; }
StateMachineBehaviourScripting* GetStateMachineBehaviourScripting() { return s_Scripting; }

// The list and description are borrowed from the owner and match only the generation read here, so
// a rebound owner needs a new Init.
void StateMachineBehaviourDispatcher::Init(StateMachineBehaviourOwner& owner)
{
    m_Owner = &owner;
    m_Behaviours = &owner.GetBehaviours();
    m_Description = owner.GetDescription();
    m_Generation = owner.GetGeneration();
}

bool StateMachineBehaviourDispatcher::IsOwnerValid() const
{
    // IsValid alone would be true again after a rebind. If the generation was 4 at Init and is 5
    // now, the captured pointers are stale even though the owner holds records.
    return m_Owner != nullptr && m_Owner->IsValid() && m_Owner->GetGeneration() == m_Generation;
}

bool StateMachineBehaviourDispatcher::SendStateMessage(const AnimatorStateInfo& info, uint32_t stateID,
                                                       int32_t layerIndex, uint32_t message)
{
    if (m_Owner == nullptr)
        return false;
    StateMachineBehaviourCall call;
    call.animator = &m_Owner->GetAnimator();
    call.stateInfo = &info;
    call.layerIndex = layerIndex;
    StateKey key;
    key.m_StateID = stateID;
    key.m_LayerIndex = layerIndex;
    return Dispatch(key, call, message);
}

bool StateMachineBehaviourDispatcher::SendStateMachineMessageTo(uint32_t pathID, uint32_t message)
{
    if (m_Owner == nullptr)
        return false;
    StateMachineBehaviourCall call;
    call.animator = &m_Owner->GetAnimator();
    // The call carries the ID's bits as a signed number while the key keeps it unsigned:
    // 0xFFFFFFFE arrives as -2.
    call.pathID = int32_t(pathID);
    StateKey key;
    key.m_StateID = pathID;
    key.m_LayerIndex = 0;
    return Dispatch(key, call, message);
}

StateRange StateMachineBehaviourDispatcher::FindRange(const StateMachineBehaviourVectorDescription& description,
                                                      const StateKey& key)
{
    // The map orders its keys by (unsigned state ID, signed layer), the order lookups bisect.
    const auto found = description.m_StateMachineBehaviourRanges.lower_bound(key);
    // lower_bound gives the first key not below the wanted one, which may be a neighbour. Looking
    // for state 7, layer 1 among layers 0 and 2 lands on layer 2, which the layer test rejects.
    if (found == description.m_StateMachineBehaviourRanges.end() || found->first.m_StateID != key.m_StateID ||
        found->first.m_LayerIndex != key.m_LayerIndex)
        return StateRange();
    return found->second;
}

bool StateMachineBehaviourDispatcher::Dispatch(const StateKey& key, const StateMachineBehaviourCall& call,
                                               uint32_t message)
{
    if (m_Description == nullptr || m_Behaviours == nullptr || s_Scripting == nullptr)
        return false;
    const StateRange range = FindRange(*m_Description, key);
    bool result = false;
    // The sum is formed in 64 bits so that a start near the 32-bit limit cannot wrap round and end
    // the loop early.
    for (uint64_t p = range.m_StartIndex; p < uint64_t(range.m_StartIndex) + range.m_Count; ++p)
    {
        // Has to precede the reads of m_Description and m_Behaviours below, since the previous
        // Invoke may have freed them.
        if (!IsOwnerValid())
            break;
        // A range past the index list is damaged data: the rest of it names nothing.
        if (p >= m_Description->m_StateMachineBehaviourIndices.size())
            break;
        const uint32_t i = m_Description->m_StateMachineBehaviourIndices[size_t(p)];
        // A bad index skips only its own entry; the rest of the range is still served.
        if (i >= m_Behaviours->size())
            continue;
        Object* object = PPtr<Object>((*m_Behaviours)[i]);
        Behaviour* behaviour = dynamic_pptr_cast<Behaviour>(object);
        if (behaviour == nullptr || !s_Scripting->HasInstance(*behaviour) || !behaviour->GetEnabled())
            continue;
        // Tested per behaviour, so the warning appears once for each one that could have received
        // the message, and not at all for an empty range.
        if (!IsKnownStateMachineBehaviourMessage(message))
        {
            char text[64];
            std::snprintf(text, sizeof(text), "Unknow Message ID: %x", message);
            WarningStringObject(text, m_Owner->GetAnimatorInstanceID());
            continue;
        }
        // A missing or throwing method neither stops the loop nor resets an earlier true.
        if (s_Scripting->Invoke(*behaviour, message, call) == kBehaviourMethodRan)
            result = true;
    }
    return result;
}
