#include "Runtime/ObjectModel/Behaviour/BehaviourManager.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

BaseBehaviourManager::BaseBehaviourManager(BehaviourPassOperation operation) : m_Operation(operation) {}

BaseBehaviourManager::~BaseBehaviourManager()
{
    // Destroying a list unlinks its nodes, so behaviours still registered are left unlinked
    // rather than pointing into freed lists.
    for (Queues::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        KAVRI_DELETE(it->second.first, kMemBaseObject);
        KAVRI_DELETE(it->second.second, kMemBaseObject);
    }
    m_Lists.clear();
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex)
{
    Queues::iterator queue = m_Lists.find(queueIndex);
    if (queue == m_Lists.end())
    {
        Lists lists(KAVRI_NEW(BehaviourList, kMemBaseObject), KAVRI_NEW(BehaviourList, kMemBaseObject));
        queue = m_Lists.insert(std::make_pair(queueIndex, lists)).first;
    }
    node.RemoveFromList();
    queue->second.second->push_back(node);
}

void BaseBehaviourManager::RemoveBehaviour(BehaviourListNode& node) { node.RemoveFromList(); }

void BaseBehaviourManager::IntegrateLists()
{
    for (Queues::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        if (!it->second.second->empty())
            it->second.first->append(*it->second.second);
    }
}

bool BaseBehaviourManager::IsEmpty() const
{
    for (Queues::const_iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        if (!it->second.first->empty() || !it->second.second->empty())
            return false;
    }
    return true;
}

void BaseBehaviourManager::Update()
{
    IntegrateLists();

    // Queues may be created by the called code; std::map iterators stay valid across inserts,
    // and a new queue after the current one is visited with its nodes still pending.
    for (Queues::iterator it = m_Lists.begin(); it != m_Lists.end(); ++it)
    {
        BehaviourList& updateList = *it->second.first;
        BehaviourList pass;
        pass.append(updateList);
        while (!pass.empty())
        {
            BehaviourListNode& node = pass.front();
            // Back into the update list before the call: a behaviour that removes itself, or is
            // removed by someone else, simply unlinks the node from there.
            updateList.push_back(node);
            m_Operation(*node.GetData());
        }
    }
}
