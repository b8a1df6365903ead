#pragma once
// The behaviour managers: per-frame call lists of behaviours, ordered by an integer queue index
// (lower indices run first; within a queue, registration order holds).
//
// Each queue has two circular lists: the update list, walked by the update pass, and the pending
// list, where registrations wait until the next pass integrates them. A behaviour owns one list
// node per manager it uses; a node is in at most one list at a time, so removing is a plain
// unlink. The update pass moves the update list aside and puts each node back before calling its
// behaviour, so the called code may add, remove, enable, disable or destroy behaviours freely:
// a node unlinked before its turn is skipped, and anything added during the pass waits in a
// pending list until the next pass.
#include <map>
#include <utility>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Containers/stl_allocator.h"

class Behaviour;

typedef ListNode<Behaviour> BehaviourListNode;

// The behaviour operation a manager's pass calls (Update, FixedUpdate or LateUpdate).
typedef void (*BehaviourPassOperation)(Behaviour& behaviour);

// One manager: the queues of the behaviours registered with it and the operation its pass calls
// on each of them.
class BaseBehaviourManager
{
public:
    typedef List<BehaviourListNode> BehaviourList;

    explicit BaseBehaviourManager(BehaviourPassOperation operation);
    ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // The pass: integrate, then per queue call the operation on each node's behaviour in turn.
    void Update();

    // Registers the node in the queue of the index (created on first use); it is first called
    // in the next pass. A node that is linked anywhere is unlinked first.
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Unlinks the node from whichever list holds it.
    void RemoveBehaviour(BehaviourListNode& node);
    // Moves every pending node to the end of its queue's update list (ascending queue order).
    void IntegrateLists();

    // The number of queues created so far, and whether no behaviour is registered at all.
    size_t GetQueueCount() const { return m_Lists.size(); }
    bool IsEmpty() const;

private:
    // (update list, pending list) of one queue; both allocated when the queue is first used.
    typedef std::pair<BehaviourList*, BehaviourList*> Lists;
    typedef std::map<int, Lists, std::less<int>, stl_allocator<std::pair<const int, Lists>, kMemBaseObjectId>> Queues;
    BehaviourPassOperation m_Operation;
    Queues m_Lists;
};

// The four managers (made by Behaviour::InitializeClass, gone after Behaviour::CleanupClass):
// the behaviour manager (Update), the fixed (FixedUpdate) and late (LateUpdate) managers, and the
// update manager (Update, run by the frame as a pass of its own, apart from the script
// behaviours' one).
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
BaseBehaviourManager& GetUpdateManager();
// Whether the managers exist.
bool AreBehaviourManagersCreated();
