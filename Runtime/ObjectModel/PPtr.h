#pragma once
// Persistent pointers. Objects refer to one another by instance ID wherever the reference is
// stored or serialized: PPtr<T> holds only the ID, and dereferencing finds the live object in the
// instance-ID table or, for an object of a serialized file that is not in memory, asks the
// persistent manager to load it. ImmediatePtr<T> holds the object pointer itself (for objects
// that always live together, such as a game object and its components) and is serialized like a
// PPtr ("m_FileID" and "m_PathID", see PPtrTransfer.h).
#include <cstdint>
#include <type_traits>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/PersistentObjectHooks.h"
#include "Runtime/SerializationTransfer/Transfer/PPtrTransfer.h"

// The one dereference behind every PPtr: null for 0; the live object of the table (no lock);
// else ReadObjectFromPersistentManager. Main thread.
Object* PPtrToObject(int instanceID);
// The table only: never loads.
Object* PPtrToObjectDontLoad(int instanceID);
// Null for 0 and negative IDs; for a positive ID the persistent manager loads, registers and
// awakes the object (null when it cannot, or when no persistent manager is installed).
Object* ReadObjectFromPersistentManager(int instanceID);
// For the loading thread (threaded set): the table under the object-creation lock, else a
// completed activation entry of the persistent manager, else null; never starts a load. Without
// threaded an ordinary dereference.
Object* InstanceIDToObjectPartiallyLoadedThreadSafe(int instanceID, bool threaded);
// With threaded, the persistent manager's thread-safe find (which may load without awakening);
// without, an ordinary dereference.
Object* ResolveInstanceID(int instanceID, bool threaded);

// The object when it is of the class (or derived from it), else null with an error in the log.
// A file may pair any stored ID with any pointer, and a pointer's users cast what it yields to
// its class without looking; an object of another class would be used as one of that class.
Object* ReportPointerClassMismatch(Object* object, int classID);
inline Object* CheckPointerClass(Object* object, int classID)
{
    return object == nullptr || object->IsDerivedFrom(classID) ? object : ReportPointerClassMismatch(object, classID);
}

// The type-tree name of a pointer to T: T's own ("PPtr<" + class name + ">"). A layer that
// stores pointers to a class defined above it, knowing the class only by its declaration,
// specializes this next to that declaration (see the renderer base).
template<class T> struct PPtrTypeName
{
    static const char* Get() { return T::GetPPtrTypeString(); }
};

template<class T> class PPtr
{
public:
    typedef T value_type;

    PPtr() : m_InstanceID(0) {}
    PPtr(int instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}
    // A pointer to a derived class converts to a pointer to its base.
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    PPtr(const PPtr<U>& other) : m_InstanceID(other.GetInstanceID())
    {
    }

    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The object, or null (also when the ID names an object of another class).
    operator T*() const { return Resolve(PPtrToObject(m_InstanceID)); }
    T* operator->() const { return Resolve(PPtrToObject(m_InstanceID)); }
    T& operator*() const { return *Resolve(PPtrToObject(m_InstanceID)); }
    // The object only when it is in memory.
    T* GetIfLoaded() const { return Resolve(PPtrToObjectDontLoad(m_InstanceID)); }

    // The type name in type trees: "PPtr<" + class name + ">".
    static const char* GetTypeString() { return PPtrTypeName<T>::Get(); }

    template<class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(m_InstanceID, transfer); }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator!=(const PPtr& a, const PPtr& b) { return a.m_InstanceID != b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }

private:
    static T* Resolve(Object* object) { return static_cast<T*>(CheckPointerClass(object, T::GetClassIDStatic())); }

    int32_t m_InstanceID;
};

template<class T> class ImmediatePtr
{
public:
    typedef T value_type;

    ImmediatePtr() : m_Target(nullptr) {}
    ImmediatePtr(T* target) : m_Target(target) {}

    operator T*() const { return m_Target; }
    T* operator->() const { return m_Target; }
    T& operator*() const { return *m_Target; }
    T* GetTarget() const { return m_Target; }
    void SetTarget(T* target) { m_Target = target; }

    // The target's instance ID, 0 for null.
    int GetInstanceID() const { return m_Target != nullptr ? m_Target->GetInstanceID() : 0; }
    // Points at the object of an ID at once (ResolveInstanceID; threaded while loading on the
    // loading thread); null when it is not of class T.
    void SetInstanceID(int instanceID, bool threaded = false)
    {
        m_Target = static_cast<T*>(CheckPointerClass(ResolveInstanceID(instanceID, threaded), T::GetClassIDStatic()));
    }

    static const char* GetTypeString() { return PPtrTypeName<T>::Get(); }

    // Stored like a PPtr. A reader resolves the stored ID at once (on the loading thread through
    // the persistent manager's thread-safe lookup); the pointer remapping maps the ID through its
    // functor and, when it writes the result back, points at the new ID's object.
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int32_t instanceID = GetInstanceID();
        TransferPPtr(instanceID, transfer);
        if (transfer.IsRemapPPtrTransfer())
        {
            if (transfer.IsReadingPPtr())
                SetInstanceID(instanceID, false);
        }
        else if (transfer.IsReading())
        {
            SetInstanceID(instanceID, transfer.IsFlagSet(kThreadedLoadMode));
        }
    }

private:
    T* m_Target;
};
