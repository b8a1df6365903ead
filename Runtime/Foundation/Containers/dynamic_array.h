#pragma once
// The engine's growable array. It carries the memory label its storage is allocated and freed
// under, and an alignment for that storage; it can also wrap memory it does not own (the top
// bit of the capacity word), which it never frees and copies into owned storage on growth.
//
// Growth policy: reserve and resize make the capacity exactly what was asked; push_back doubles
// it (1 from empty). clear() frees the storage (capacity 0); resize(0) keeps it.
//
// Elements: constructors and destructors run as for std::vector. Storage of trivially copyable
// elements grows with realloc_internal (bytes move, nothing else runs). Other element types
// (engine strings, nested arrays) are move-constructed into new storage and destroyed in the
// old one, so types that point into themselves stay valid.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

// Reports a count beyond the 31-bit capacity of a dynamic_array and stops the program: no
// storage can be made for it, and going on would write past the array.
[[noreturn]] void DynamicArrayCountOverflow(size_t count);

template<class T, size_t Align = alignof(T)> class dynamic_array
{
    static_assert((Align & (Align - 1)) == 0, "dynamic_array alignment must be a power of two");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef std::reverse_iterator<iterator> reverse_iterator;
    typedef std::reverse_iterator<const_iterator> const_reverse_iterator;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    enum : uint32_t
    {
        kNotOwnedBit = 0x80000000u, // capacity bit 31: the storage is external
        kCapacityMask = 0x7fffffffu,
        kMaxSize = 0x7fffffffu
    };
    static constexpr size_t kAlignment = Align;

    dynamic_array() : m_Data(nullptr), m_Label(kMemDynamicArray), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(MemLabelId label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    dynamic_array(size_t count, MemLabelId label) : dynamic_array(label) { resize(count); }
    dynamic_array(size_t count, const T& value, MemLabelId label) : dynamic_array(label) { resize(count, value); }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray) : dynamic_array(label)
    {
        assign(values.begin(), values.end());
    }

    // Same label; storage reserved to exactly the source's size.
    dynamic_array(const dynamic_array& other) : dynamic_array(other.m_Label) { assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, MemLabelId label) : dynamic_array(label)
    {
        assign(other.begin(), other.end());
    }
    // Takes the storage, its ownership and the label.
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }

    ~dynamic_array()
    {
        destroy_range(m_Data, m_Data + m_Size);
        deallocate();
    }

    // The destination keeps its own label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    // Element access.
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }

    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }
    const_iterator cbegin() const { return m_Data; }
    const_iterator cend() const { return m_Data + m_Size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return m_Capacity & kCapacityMask; }
    bool owns_data() const { return (m_Capacity & kNotOwnedBit) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    // Storage allocated later uses this label; owned storage is moved under it now, so it is
    // always freed under the label it was allocated with.
    void set_memory_label(MemLabelId label)
    {
        if (label == m_Label)
            return;
        if (m_Data == nullptr || !owns_data())
        {
            m_Label = label;
            return;
        }
        T* storage = allocate_storage(capacity(), label);
        relocate(storage, m_Data, m_Size);
        free_alloc_internal(m_Data, m_Label);
        m_Data = storage;
        m_Label = label;
    }

    // Grows the storage to exactly count elements; never shrinks.
    void reserve(size_t count)
    {
        if (count <= capacity())
            return;
        if (count > kMaxSize)
            DynamicArrayCountOverflow(count); // beyond what the 31-bit capacity can express
        if (!owns_data())
        {
            // Copy out of the external memory into owned storage; the external memory itself
            // is left to its owner.
            T* storage = allocate_storage(count, m_Label);
            relocate(storage, m_Data, m_Size);
            m_Data = storage;
        }
        else if constexpr (std::is_trivially_copyable_v<T>)
        {
            m_Data = static_cast<T*>(realloc_internal(m_Data, count * sizeof(T), storage_alignment(), m_Label,
                                                      kAllocateOptionNone, __FILE__, __LINE__));
        }
        else
        {
            T* storage = allocate_storage(count, m_Label);
            relocate(storage, m_Data, m_Size);
            free_alloc_internal(m_Data, m_Label);
            m_Data = storage;
        }
        m_Capacity = uint32_t(count);
    }

    // New elements are value-initialised (zero for arithmetic types).
    void resize(size_t count)
    {
        resize_with(count, [](T* p) { new (p) T(); });
    }
    void resize(size_t count, const T& value)
    {
        if (count > m_Size && is_own_element(&value))
        {
            T copy(value);
            resize_with(count, [&copy](T* p) { new (p) T(copy); });
            return;
        }
        resize_with(count, [&value](T* p) { new (p) T(value); });
    }
    // New elements are default-initialised: trivial types keep whatever the memory holds.
    void resize_uninitialized(size_t count)
    {
        resize_with(count, [](T* p) { new (p) T; });
    }

    void push_back(const T& value)
    {
        if (m_Size == capacity())
        {
            T copy(value); // value may live in this array's storage, which growth moves
            grow_for_one();
            new (m_Data + m_Size) T(std::move(copy));
        }
        else
        {
            new (m_Data + m_Size) T(value);
        }
        ++m_Size;
    }
    void push_back(T&& value)
    {
        if (m_Size == capacity())
        {
            T moved(std::move(value));
            grow_for_one();
            new (m_Data + m_Size) T(std::move(moved));
        }
        else
        {
            new (m_Data + m_Size) T(std::move(value));
        }
        ++m_Size;
    }
    template<class... Args> T& emplace_back(Args&&... args)
    {
        if (m_Size == capacity())
        {
            T made(std::forward<Args>(args)...);
            grow_for_one();
            new (m_Data + m_Size) T(std::move(made));
        }
        else
        {
            new (m_Data + m_Size) T(std::forward<Args>(args)...);
        }
        return m_Data[m_Size++];
    }
    void pop_back()
    {
        --m_Size;
        m_Data[m_Size].~T();
    }

    iterator insert(const_iterator position, const T& value) { return insert(position, size_t(1), value); }
    iterator insert(const_iterator position, size_t count, const T& value)
    {
        const size_t index = size_t(position - m_Data);
        if (count == 0)
            return m_Data + index;
        T copy(value);
        T* gap = open_gap(index, count);
        for (size_t i = 0; i < count; ++i)
            new (gap + i) T(copy);
        return gap;
    }
    template<class InputIt, class = std::enable_if_t<!std::is_integral_v<InputIt>>>
    iterator insert(const_iterator position, InputIt first, InputIt last)
    {
        const size_t index = size_t(position - m_Data);
        // Copy the source first: it may be a range of this very array.
        dynamic_array source(m_Label);
        source.assign(first, last);
        if (source.empty())
            return m_Data + index;
        T* gap = open_gap(index, source.size());
        for (size_t i = 0; i < source.size(); ++i)
            new (gap + i) T(std::move(source[i]));
        return gap;
    }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        T* from = const_cast<T*>(first);
        T* to = const_cast<T*>(last);
        if (from == to)
            return from;
        T* out = std::move(to, m_Data + m_Size, from);
        destroy_range(out, m_Data + m_Size);
        m_Size = uint32_t(out - m_Data);
        return from;
    }

    template<class InputIt, class = std::enable_if_t<!std::is_integral_v<InputIt>>>
    void assign(InputIt first, InputIt last)
    {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<InputIt>::iterator_category>)
        {
            const size_t count = size_t(std::distance(first, last));
            if constexpr (std::is_convertible_v<InputIt, const T*>)
            {
                if (count != 0 && is_own_element(first))
                {
                    // Assigning a part of this array to itself: build the copy aside.
                    dynamic_array copy(first, last, m_Label);
                    swap(copy);
                    return;
                }
            }
            resize_with(0, nullptr);
            reserve(count);
            for (; first != last; ++first)
                new (m_Data + m_Size++) T(*first);
        }
        else
        {
            resize_with(0, nullptr);
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    void assign(size_t count, const T& value)
    {
        T copy(value);
        resize_with(0, nullptr);
        resize(count, copy);
    }

    // Destroys the elements and frees owned storage; size and capacity become 0.
    void clear()
    {
        destroy_range(m_Data, m_Data + m_Size);
        deallocate();
        m_Size = 0;
        m_Capacity = 0;
    }

    // Shrinks owned storage to the size (frees it when empty).
    void shrink_to_fit()
    {
        if (capacity() == m_Size || !owns_data())
            return;
        if (m_Size == 0)
        {
            clear();
            return;
        }
        dynamic_array copy(m_Label);
        copy.reserve(m_Size);
        relocate(copy.m_Data, m_Data, m_Size);
        copy.m_Size = m_Size;
        m_Size = 0;
        swap(copy);
    }

    // Wraps external memory: size elements in use of capacity, never freed by this array.
    // The current contents are released first.
    void assign_external(T* data, size_t size, size_t capacity)
    {
        clear();
        m_Data = data;
        m_Size = uint32_t(size);
        m_Capacity = uint32_t(capacity & kCapacityMask) | kNotOwnedBit;
    }
    void assign_external(T* data, size_t size) { assign_external(data, size, size); }
    void assign_external(T* begin, T* end) { assign_external(begin, size_t(end - begin)); }

    // Exchanges everything, labels included.
    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_Data, other.m_Data);
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

private:
    template<class InputIt> dynamic_array(InputIt first, InputIt last, MemLabelId label) : dynamic_array(label)
    {
        reserve(size_t(std::distance(first, last)));
        for (; first != last; ++first)
            new (m_Data + m_Size++) T(*first);
    }

    static constexpr size_t storage_alignment() { return Align < 16 ? 16 : Align; }

    static T* allocate_storage(size_t count, MemLabelId label)
    {
        return static_cast<T*>(
            malloc_internal(count * sizeof(T), storage_alignment(), label, kAllocateOptionNone, __FILE__, __LINE__));
    }

    void deallocate()
    {
        if (m_Data != nullptr && owns_data())
            free_alloc_internal(m_Data, m_Label);
        m_Data = nullptr;
    }

    bool is_own_element(const T* p) const { return p >= m_Data && p < m_Data + m_Size; }

    static void destroy_range(T* first, T* last)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            for (; first != last; ++first)
                first->~T();
    }

    // Moves count elements into uninitialised memory and ends their lives at the source.
    static void relocate(T* destination, T* source, size_t count)
    {
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (count != 0)
                memcpy(static_cast<void*>(destination), source, count * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < count; ++i)
            {
                new (destination + i) T(std::move(source[i]));
                source[i].~T();
            }
        }
    }

    void grow_for_one()
    {
        const size_t current = capacity();
        if (current == 0)
            reserve(1);
        else if (current >= kMaxSize)
            DynamicArrayCountOverflow(current + 1);
        else
            reserve(current <= kMaxSize / 2 ? current * 2 : size_t(kMaxSize));
    }

    template<class Construct> void resize_with(size_t count, Construct construct)
    {
        if (count > kMaxSize)
            DynamicArrayCountOverflow(count);
        if (count < m_Size)
        {
            destroy_range(m_Data + count, m_Data + m_Size);
            m_Size = uint32_t(count);
            return;
        }
        if constexpr (!std::is_same_v<Construct, std::nullptr_t>)
        {
            reserve(count);
            for (size_t i = m_Size; i < count; ++i)
                construct(m_Data + i);
            m_Size = uint32_t(count);
        }
    }

    // Makes room for count elements at index; the returned slots are uninitialised.
    T* open_gap(size_t index, size_t count)
    {
        const size_t newSize = m_Size + count;
        if (newSize > capacity())
        {
            size_t target = capacity() * 2 > newSize ? capacity() * 2 : newSize;
            if (target > kMaxSize && newSize <= kMaxSize)
                target = kMaxSize;
            reserve(target);
        }
        T* gap = m_Data + index;
        T* oldEnd = m_Data + m_Size;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            memmove(static_cast<void*>(gap + count), gap, size_t(oldEnd - gap) * sizeof(T));
        }
        else
        {
            // Back to front: move each element count places up, into raw memory past the old
            // end or into a moved-from slot, then end the life of the slots in the gap.
            for (T* p = oldEnd; p != gap;)
            {
                --p;
                new (p + count) T(std::move(*p));
                p->~T();
            }
        }
        m_Size = uint32_t(newSize);
        return gap;
    }

    T* m_Data;           // first element; null when never allocated
    MemLabelId m_Label;  // storage is allocated and freed under it
    uint32_t m_Size;     // element count, at most the capacity's count
    uint32_t m_Capacity; // bits 0-30: elements the storage holds; bit 31: not owned
};

template<class T, size_t Align> inline void swap(dynamic_array<T, Align>& a, dynamic_array<T, Align>& b) noexcept
{
    a.swap(b);
}

template<class T, size_t Align>
inline bool operator==(const dynamic_array<T, Align>& a, const dynamic_array<T, Align>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}
