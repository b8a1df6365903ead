/*
 * Keeps the two records of a link in step as links are added, moved and dropped. Single removals
 * go through RemoveIndex, which fills the hole with the last entry, so entry order is not stable
 * and an index holds only until the next removal. Clear undoes the far side of its links before
 * emptying its own array.
 */
#include "Runtime/ObjectModel/UserList.h"
#include <algorithm>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"

void UserListNode::Clear()
{
    if (m_List != nullptr)
        m_List->RemoveIndex(m_Index);
    // RemoveIndex leaves the removed partner's own fields alone, so the node resets them here,
    // after m_Index was used.
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node)
{
    if (node.m_List != nullptr)
        node.m_List->RemoveIndex(node.m_Index);
    node.m_List = this;
    // Read after the removal above: a node added again to its own list of 3 gets index 2, not 3.
    node.m_Index = static_cast<int>(m_Entries.size());
    m_Entries.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    // Linking a list with itself takes two entries of the same array; record the indices
    // before either append so each entry points at the other one.
    const int thisIndex = static_cast<int>(m_Entries.size());
    // With 3 entries, a self-link stores 4 in entry 3 and 3 in entry 4.
    const int otherIndex = static_cast<int>(other.m_Entries.size()) + (&other == this ? 1 : 0);
    m_Entries.push_back(Entry{&other, otherIndex});
    other.m_Entries.push_back(Entry{this, thisIndex});
}

UserListNode* UserList::GetPartnerNode(size_t index) const
{
    const Entry& entry = m_Entries[index];
    return entry.partnerIndex == -1 ? static_cast<UserListNode*>(entry.partner) : nullptr;
}

UserList* UserList::GetPartnerList(size_t index) const
{
    const Entry& entry = m_Entries[index];
    return entry.partnerIndex != -1 ? static_cast<UserList*>(entry.partner) : nullptr;
}

void UserList::RemoveIndex(int index)
{
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index != last)
    {
        Entry& moved = m_Entries[index];
        moved = m_Entries[last];
        // Removing 1 of 5 entries puts entry 4 in slot 1, so its partner must now record 1 instead
        // of 4.
        if (moved.partnerIndex == -1)
            static_cast<UserListNode*>(moved.partner)->m_Index = index;
        else
            static_cast<UserList*>(moved.partner)->m_Entries[moved.partnerIndex].partnerIndex = index;
    }
    m_Entries.pop_back();
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // If the receiver at index 4 leaves only 3 entries, the next index is min(4, 3) - 1 = 2.
    int i = static_cast<int>(m_Entries.size()) - 1;
    while (i >= 0)
    {
        Object* target = m_Entries[i].partner->GetTarget();
        if (target != nullptr)
            SendMessageToObject(*target, message, data);
        // A receiver may have removed entries (or cleared the list): never step past the end.
        i = std::min(i, static_cast<int>(m_Entries.size())) - 1;
    }
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageData empty;
    SendMessage(message, empty);
}

void UserList::Clear()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        Entry& entry = m_Entries[i];
        if (entry.partnerIndex == -1)
        {
            UserListNode* node = static_cast<UserListNode*>(entry.partner);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            UserList* partner = static_cast<UserList*>(entry.partner);
            if (partner == this)
                continue; // a link with itself goes with this array
            // This shrinks the partner's array, not this one, so the loop and the reference stay
            // valid. If the entry moved there links back here, RemoveIndex corrects its
            // partnerIndex in this array.
            partner->RemoveIndex(entry.partnerIndex);
        }
    }
    m_Entries.clear();
}
