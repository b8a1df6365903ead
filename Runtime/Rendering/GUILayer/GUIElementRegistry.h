#pragma once
// The process-wide set of enabled GUI elements, by instance ID in ascending order. Elements
// queue their arrival and departure (enabling, disabling, destruction); the queue is applied in
// order before each use, so an element disabled earlier in the frame is gone before the layers
// draw. Main thread only.
#include <set>
#include <utility>
#include <vector>

class GUIElementRegistry
{
public:
    // Appends (add, instance ID) to the pending changes.
    void QueueChange(bool add, int instanceID) { m_Pending.emplace_back(add, instanceID); }
    // Applies the pending changes in order (add inserts, remove erases) and clears them.
    void ApplyPendingChanges();
    // The registered IDs after applying the pending changes.
    const std::set<int>& GetElements()
    {
        ApplyPendingChanges();
        return m_Elements;
    }
    void Clear()
    {
        m_Pending.clear();
        m_Elements.clear();
    }

private:
    std::set<int> m_Elements;
    std::vector<std::pair<bool, int>> m_Pending;
};

// The one registry (lives from the GUILayer class's initialisation to its clean-up; a static
// otherwise empty until then).
GUIElementRegistry& GetGUIElementRegistry();
