#pragma once
// A reference-counted base for objects shared between threads. The count starts at 1 (the
// creator's reference); the Release that brings it to 0 destroys the object and frees it under
// the label it was allocated with. Create objects with KAVRI_NEW under the same label that is
// passed to the constructor, or with ThreadSharedObject::Create.
#include <atomic>
#include <cstdint>
#include <utility>
#include "Runtime/Foundation/Memory/MemoryMacros.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelId label) : m_RefCount(1), m_Label(label) {}

    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys and frees the object.
    void Release() const;

    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Allocates a T (derived from this class) under label and constructs it with
    // (label, args...).
    template<class T, class... Args> static T* Create(MemLabelId label, Args&&... args)
    {
        return KAVRI_NEW(T, label)(label, std::forward<Args>(args)...);
    }

protected:
    // Only Release destroys; the destructor is virtual so it reaches the derived class.
    virtual ~ThreadSharedObject();

private:
    mutable std::atomic<int32_t> m_RefCount;
    MemLabelId m_Label; // the object's own storage was allocated under it
};

// Holds one reference to a ThreadSharedObject (or a class derived from it). Destroying or
// releasing the holder releases the reference and clears the holder.
template<class T> class ThreadSharedObjectPtr
{
public:
    ThreadSharedObjectPtr() : m_Object(nullptr) {}
    // Takes over a reference the caller already holds (such as the one Create returns).
    explicit ThreadSharedObjectPtr(T* object) : m_Object(object) {}
    ThreadSharedObjectPtr(const ThreadSharedObjectPtr& other) : m_Object(other.m_Object)
    {
        if (m_Object != nullptr)
            m_Object->AddRef();
    }
    ThreadSharedObjectPtr(ThreadSharedObjectPtr&& other) noexcept : m_Object(other.m_Object)
    {
        other.m_Object = nullptr;
    }
    ~ThreadSharedObjectPtr() { Release(); }

    ThreadSharedObjectPtr& operator=(const ThreadSharedObjectPtr& other)
    {
        ThreadSharedObjectPtr copy(other);
        std::swap(m_Object, copy.m_Object);
        return *this;
    }
    ThreadSharedObjectPtr& operator=(ThreadSharedObjectPtr&& other) noexcept
    {
        if (this != &other)
        {
            Release();
            m_Object = other.m_Object;
            other.m_Object = nullptr;
        }
        return *this;
    }

    // Releases the held reference (if any) and takes over the given one.
    void Reset(T* object = nullptr)
    {
        T* old = m_Object;
        m_Object = object;
        if (old != nullptr)
            old->Release();
    }
    void Release() { Reset(nullptr); }
    // Gives the held reference to the caller; the holder becomes empty.
    T* Detach()
    {
        T* object = m_Object;
        m_Object = nullptr;
        return object;
    }

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

private:
    T* m_Object;
};
