// The manager's lists of network views, view lookup by ID, scene view-ID repair and the scope
// slots of connected players.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

#include <algorithm>

void NetworkManager::AddAwakeView(NetworkView& view)
{
    // Keeps one entry per view, so a repeated awakening does not make the loops below visit it
    // twice.
    if (std::find(m_AwakeViews.begin(), m_AwakeViews.end(), &view) == m_AwakeViews.end())
        m_AwakeViews.push_back(&view);
}

void NetworkManager::RemoveAwakeView(NetworkView& view)
{
    m_AwakeViews.remove(&view);
    // A view that leaves the awake list must leave the enabled lists too, or lookups and state
    // sends would still reach it.
    RemoveEnabledView(view);
}

void NetworkManager::AddEnabledView(NetworkView& view, bool synchronised)
{
    // Removing first keeps a view on at most one of the two lists, so calling this again with the
    // other flag moves it.
    RemoveEnabledView(view);
    (synchronised ? m_SyncedViews : m_UnsyncedViews).push_back(&view);
}

void NetworkManager::RemoveEnabledView(NetworkView& view)
{
    m_SyncedViews.remove(&view);
    m_UnsyncedViews.remove(&view);
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id, bool logMissing)
{
    // A linear search of the enabled views; one that is awake but disabled is not found.
    for (const std::list<NetworkView*>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (NetworkView* view : *list)
            if (view->GetViewID() == id)
                return view;
    if (logMissing)
        NetworkError(this, "View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str());
    return nullptr;
}

NetworkViewID NetworkManager::NextFreeSceneViewID() const
{
    // Starts at 0 so that the first number handed out is 1, as 0 counts as invalid below. Gaps are
    // not filled: with 1, 2 and 5 in use the result is 6. Disabled views count too, because the
    // awake list is searched.
    uint32_t highest = 0;
    for (const NetworkView* view : m_AwakeViews)
        if (view->GetViewID().IsSceneID())
            highest = std::max(highest, view->GetViewID().m_ID);
    return NetworkViewID::Scene(highest + 1, 0);
}

NetworkViewID NetworkManager::ValidateSceneViewID(const NetworkView& view, const NetworkViewID& id) const
{
    bool valid = id.IsSceneID() && id.m_ID != 0;
    // The clash test compares numbers alone and ignores the level prefix. The view itself is
    // skipped, or an enabled view would clash with its own ID.
    for (const std::list<NetworkView*>* list : {&m_SyncedViews, &m_UnsyncedViews})
        for (const NetworkView* other : *list)
            if (other != &view && other->GetViewID().IsSceneID() && other->GetViewID().m_ID == id.m_ID)
                valid = false;
    if (valid)
        return id;
    NetworkLogLine(this, "Fixing invalid scene view ID %s", id.ToString().c_str());
    return NextFreeSceneViewID();
}

int NetworkManager::AllocateScopeSlot()
{
    auto free = std::find(m_UsedScopeSlots.begin(), m_UsedScopeSlots.end(), false);
    // Taken before push_back, which invalidates the iterator. With slots used, free, used this
    // gives 1; with none free it gives the old size, the index of the entry about to be added.
    int slot = int(free - m_UsedScopeSlots.begin());
    if (free == m_UsedScopeSlots.end())
        m_UsedScopeSlots.push_back(true);
    else
        *free = true;
    // A reused slot may still hold the bits of its former player. Clearing the initial-state bit
    // makes the newcomer due a first full state, and every view starts in scope.
    for (NetworkView* view : m_AwakeViews)
    {
        view->SetInitialState(unsigned(slot), false);
        view->SetScope(unsigned(slot), true);
    }
    return slot;
}

void NetworkManager::ForgetViews()
{
    // The views can outlive the manager, so their back pointers are cleared while the list still
    // names them.
    for (NetworkView* view : m_AwakeViews)
        view->ForgetManager();
    m_SyncedViews.clear();
    m_UnsyncedViews.clear();
    m_AwakeViews.clear();
}

void NetworkManager::ClearViewConnectionStates()
{
    for (NetworkView* view : m_AwakeViews)
        view->ClearConnectionState();
}

void NetworkManager::SendStates()
{
    NetKit::SystemAddress own = m_Peer->GetInternalID();
    // Sending can run a script's serializer, which may enable or disable views; looping over a
    // copy keeps such a change from invalidating the iterator.
    std::vector<NetworkView*> views(m_SyncedViews.begin(), m_SyncedViews.end());
    for (NetworkView* view : views)
    {
        if (!GetSendingGlobal(view->GetGroup()))
            continue;
        // The server sends for every synchronised view, whoever owns it; a client sends just the
        // views it owns, and to the server alone.
        if (m_PeerType == kServer)
            view->SendState(view->GetOwnerAddress(), true);
        else if (m_PeerType == kClient && view->GetOwnerAddress() == own)
            view->SendState(m_ServerAddress, false);
    }
}
