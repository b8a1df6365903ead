/*
 * Replays the queued additions and removals into the ID set, so the last change queued for an ID
 * decides.
 */
#include "Runtime/Rendering/GUILayer/GUIElementRegistry.h"

void GUIElementRegistry::ApplyPendingChanges()
{
    for (const std::pair<bool, int>& change : m_Pending)
    {
        // Adding an ID already present or erasing an absent one changes nothing.
        if (change.first)
            m_Elements.insert(change.second);
        else
            m_Elements.erase(change.second);
    }
    m_Pending.clear();
}

GUIElementRegistry& GetGUIElementRegistry()
{
    static GUIElementRegistry s_Registry;
    return s_Registry;
}
