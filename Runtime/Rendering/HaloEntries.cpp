/*
 * Keeps the halos in an array with ascending handles: a new entry takes the last handle plus one,
 * and removal keeps the order. Updates and removals search it linearly, and an unknown handle
 * changes nothing.
 */
#include "Runtime/Rendering/HaloEntries.h"

HaloEntries& GetHaloEntries()
{
    static HaloEntries* entries = new HaloEntries(); // lives until the process ends
    return *entries;
}

int HaloEntries::AddHalo()
{
    HaloEntry entry;
    // After 1, 2 and 3, removing 2 makes the next handle 4; an emptied array starts again at 1.
    entry.handle = m_Entries.empty() ? 1 : m_Entries.back().handle + 1;
    m_Entries.push_back(entry);
    return entry.handle;
}

void HaloEntries::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size,
                             uint32_t layerMask)
{
    for (HaloEntry& entry : m_Entries)
        if (entry.handle == handle)
        {
            entry.position = position;
            entry.color = color;
            entry.size = size;
            entry.layerMask = layerMask;
            return;
        }
}

void HaloEntries::RemoveHalo(int handle)
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].handle == handle)
        {
            m_Entries.erase(m_Entries.begin() + i);
            return;
        }
}
