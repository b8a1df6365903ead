#pragma once
// The stacks of SafeBinaryRead's open entries (one per open node, one per open array).
//
// Entries never move while the stack grows: the reader keeps pointers to the entries of outer
// nodes while inner ones are pushed. The first kSegmentSize entries lie inside the stack
// itself, so reading an object allocates nothing unless its fields nest deeper than that (a
// reader lives for one object, and most objects nest a few levels). Segments allocated for
// deeper nesting are kept until the stack is destroyed, so a depth that goes back and forth
// across a segment boundary does not allocate on every step.
#include <cstddef>
#include <new>
#include <type_traits>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

template<class T, size_t kSegmentSize> class SafeBinaryReadStack
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "entries are copied in and dropped without destruction");

public:
    SafeBinaryReadStack() : m_Current(&m_First), m_CountInSegment(0), m_Size(0) {}
    ~SafeBinaryReadStack()
    {
        Segment* segment = m_First.next;
        while (segment != nullptr)
        {
            Segment* next = segment->next;
            KAVRI_DELETE(segment, kMemSerialization);
            segment = next;
        }
    }
    SafeBinaryReadStack(const SafeBinaryReadStack&) = delete;
    SafeBinaryReadStack& operator=(const SafeBinaryReadStack&) = delete;

    bool empty() const { return m_Size == 0; }
    size_t size() const { return m_Size; }

    // The top entry, null when empty.
    T* top() { return m_Size != 0 ? std::launder(m_Current->At(m_CountInSegment - 1)) : nullptr; }

    // Pushes a copy of value; returns the new top entry.
    T* push(const T& value)
    {
        if (m_CountInSegment == kSegmentSize)
            EnterNextSegment();
        T* entry = new (m_Current->At(m_CountInSegment)) T(value);
        ++m_CountInSegment;
        ++m_Size;
        return entry;
    }

    // Drops the top entry (nothing when empty); returns the new top entry, null when empty.
    T* pop()
    {
        if (m_Size == 0)
            return nullptr;
        --m_Size;
        if (--m_CountInSegment == 0 && m_Current->previous != nullptr)
        {
            m_Current = m_Current->previous;
            m_CountInSegment = kSegmentSize;
        }
        return top();
    }

    // Drops every entry, keeping the segments.
    void clear()
    {
        m_Current = &m_First;
        m_CountInSegment = 0;
        m_Size = 0;
    }

private:
    struct Segment
    {
        alignas(T) unsigned char storage[sizeof(T) * kSegmentSize];
        Segment* previous = nullptr;
        Segment* next = nullptr;

        T* At(size_t index) { return reinterpret_cast<T*>(storage + index * sizeof(T)); }
    };

    void EnterNextSegment()
    {
        if (m_Current->next == nullptr)
        {
            Segment* segment = KAVRI_NEW(Segment, kMemSerialization)();
            segment->previous = m_Current;
            m_Current->next = segment;
        }
        m_Current = m_Current->next;
        m_CountInSegment = 0;
    }

    Segment m_First;
    Segment* m_Current;
    size_t m_CountInSegment; // entries in m_Current
    size_t m_Size;
};
