#pragma once
// User lists link objects that depend on one another (an animation controller and the
// animators and bindings that use it), so that a message can be sent to every user of an object
// and either side can drop a link in constant time. Every link is recorded on both sides: a list
// entry knows where its partner records the link, so removing it never searches.
//
// A UserListNode sits in at most one list (a one-way use); two UserLists can be linked with each
// other any number of times (a mutual link, one entry on each side per link). Destroying either
// side removes its links first. Main thread only.
#include <cstddef>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class Object;
class UserList;
struct MessageIdentifier;
struct MessageData;

class UserListBase
{
public:
    explicit UserListBase(Object* target) : m_Target(target) {}
    UserListBase(const UserListBase&) = delete;
    UserListBase& operator=(const UserListBase&) = delete;

    // The object whose users or uses are listed (messages are sent to it).
    Object* GetTarget() const { return m_Target; }

protected:
    ~UserListBase() = default;

    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target), m_List(nullptr), m_Index(-1) {}
    ~UserListNode() { Clear(); }

    // Takes the node out of its list.
    void Clear();

    bool IsInList() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    // The node's index in its list, -1 when in none.
    int GetIndex() const { return m_Index; }

private:
    friend class UserList;

    UserList* m_List; // null when in no list
    int m_Index;      // -1 when in no list
};

class UserList : public UserListBase
{
public:
    explicit UserList(Object* target) : UserListBase(target), m_Entries(kMemDynamicArray) {}
    ~UserList() { Clear(); }

    // Moves a node into this list (out of the list it was in).
    void AddUser(UserListNode& node);
    // Links two lists with one entry on each side.
    void AddUser(UserList& other);

    // Sends the message to the target of every partner, from the last entry to the first.
    // Receivers may remove entries (or clear the list); removed entries are skipped.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message);

    // Removes every link, on both sides, and frees the entries.
    void Clear();
    void Reserve(size_t count) { m_Entries.reserve(count); }

    size_t GetSize() const { return m_Entries.size(); }
    // The partner of an entry: a node (GetPartnerNode) or a list (GetPartnerList), the other null.
    UserListNode* GetPartnerNode(size_t index) const;
    UserList* GetPartnerList(size_t index) const;
    // Where a partner list records the link back to this list; -1 for a node partner.
    int GetPartnerIndex(size_t index) const { return m_Entries[index].partnerIndex; }

private:
    friend class UserListNode;

    struct Entry // 16 bytes
    {
        UserListBase* partner; // a UserListNode when partnerIndex is -1, else a UserList
        int partnerIndex;      // index of the partner's entry that records this link, or -1
    };

    // Removes the entry at the index; the last entry moves into its slot and its partner
    // learns the new index.
    void RemoveIndex(int index);

    dynamic_array<Entry> m_Entries;
};
