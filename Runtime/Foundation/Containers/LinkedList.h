#pragma once
// Intrusive doubly linked lists: objects embed their node (derive from ListElement, or hold a
// ListNode<T> that points back at them), so linking and unlinking never allocate. A list is
// circular through its root node, whose links point at itself while the list is empty.
//
// An element is in at most one list at a time; linking it elsewhere unlinks it first. An element
// or list that is destroyed unlinks itself (and, for a list, every element), so no list is left
// pointing at freed memory.
#include <cstddef>
#include <iterator>

class ListElement
{
public:
    ListElement() : m_Prev(nullptr), m_Next(nullptr) {}
    // A copy is a new, unlinked element: the links belong to the original's position.
    ListElement(const ListElement&) : m_Prev(nullptr), m_Next(nullptr) {}
    ListElement& operator=(const ListElement&) { return *this; }
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Prev != nullptr; }

    // Unlinks the element when it is in a list and clears both links; answers whether it was.
    bool RemoveFromList()
    {
        if (!IsInList())
            return false;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
        return true;
    }

    // Links the element just before position (unlinking it from any list first). Inserting an
    // element before itself does nothing.
    void InsertInList(ListElement* position)
    {
        if (position == this)
            return;
        RemoveFromList();
        m_Next = position;
        m_Prev = position->m_Prev;
        m_Prev->m_Next = this;
        position->m_Prev = this;
    }

    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

private:
    template<class T> friend class List;

    ListElement* m_Prev; // null while in no list
    ListElement* m_Next; // null while in no list
};

// A node that an object holds as a member, pointing back at its owner.
template<class T> class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}

    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    T& operator*() const { return *m_Data; }
    T* operator->() const { return m_Data; }

    ListNode* GetPrev() const { return static_cast<ListNode*>(ListElement::GetPrev()); }
    ListNode* GetNext() const { return static_cast<ListNode*>(ListElement::GetNext()); }

private:
    T* m_Data;
};

// A list of T, where T derives from ListElement (typically ListNode<Owner>).
template<class T> class List
{
public:
    template<class Value> class Iterator
    {
    public:
        typedef std::bidirectional_iterator_tag iterator_category;
        typedef Value value_type;
        typedef ptrdiff_t difference_type;
        typedef Value* pointer;
        typedef Value& reference;

        Iterator() : m_Node(nullptr) {}
        explicit Iterator(ListElement* node) : m_Node(node) {}
        template<class Other> Iterator(const Iterator<Other>& other) : m_Node(other.m_Node) {}

        Value& operator*() const { return static_cast<Value&>(*m_Node); }
        Value* operator->() const { return static_cast<Value*>(m_Node); }
        Iterator& operator++()
        {
            m_Node = m_Node->GetNext();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        Iterator& operator--()
        {
            m_Node = m_Node->GetPrev();
            return *this;
        }
        Iterator operator--(int)
        {
            Iterator old = *this;
            --*this;
            return old;
        }
        bool operator==(const Iterator& other) const { return m_Node == other.m_Node; }
        bool operator!=(const Iterator& other) const { return m_Node != other.m_Node; }

    private:
        template<class> friend class Iterator;
        friend class List;
        ListElement* m_Node;
    };

    typedef Iterator<T> iterator;
    typedef Iterator<const T> const_iterator;

    List() { m_Root.m_Prev = m_Root.m_Next = &m_Root; }
    ~List() { clear(); }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool empty() const { return m_Root.m_Next == &m_Root; }
    // Counts the elements (walks the list).
    size_t size_slow() const
    {
        size_t count = 0;
        for (const ListElement* node = m_Root.m_Next; node != &m_Root; node = node->m_Next)
            ++count;
        return count;
    }

    iterator begin() { return iterator(m_Root.m_Next); }
    iterator end() { return iterator(&m_Root); }
    const_iterator begin() const { return const_iterator(m_Root.m_Next); }
    const_iterator end() const { return const_iterator(const_cast<ListElement*>(&m_Root)); }

    T& front() { return static_cast<T&>(*m_Root.m_Next); }
    T& back() { return static_cast<T&>(*m_Root.m_Prev); }
    const T& front() const { return static_cast<const T&>(*m_Root.m_Next); }
    const T& back() const { return static_cast<const T&>(*m_Root.m_Prev); }

    // Unlinks the element from any list it is in, then links it at the end / the front.
    void push_back(T& element) { element.InsertInList(&m_Root); }
    void push_front(T& element) { element.InsertInList(m_Root.m_Next); }
    // Links element just before position.
    void insert(iterator position, T& element) { element.InsertInList(position.m_Node); }

    // Unlinks the element at position; returns the element after it.
    iterator erase(iterator position)
    {
        ListElement* next = position.m_Node->m_Next;
        position.m_Node->RemoveFromList();
        return iterator(next);
    }
    // Unlinks the element; a null element is ignored.
    static void remove(T* element)
    {
        if (element != nullptr)
            element->RemoveFromList();
    }

    // Unlinks every element (each ends with cleared links).
    void clear()
    {
        ListElement* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListElement* next = node->m_Next;
            node->m_Prev = nullptr;
            node->m_Next = nullptr;
            node = next;
        }
        m_Root.m_Prev = m_Root.m_Next = &m_Root;
    }

    // Moves every element of other to the end of this list, keeping their order.
    void append(List& other)
    {
        if (&other == this || other.empty())
            return;
        ListElement* first = other.m_Root.m_Next;
        ListElement* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = other.m_Root.m_Next = &other.m_Root;
    }

    // Exchanges the elements of two lists.
    void swap(List& other)
    {
        if (&other == this)
            return;
        List temporary;
        temporary.append(other);
        other.append(*this);
        append(temporary);
    }

private:
    ListElement m_Root; // links point at itself while the list is empty
};
