#pragma once
// Helpers of the 2D physics tests: the object model brought up once with the 2D physics classes
// (and the persistence tests' classes), and objects produced for a test that destroy themselves.
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace Physics2DTests
{
inline void EnsurePhysics2DClassesRegistered()
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterPhysics2DClasses();
    RegisterPlayerManagerClasses();
    EnsurePersistentTestClasses();
    Object::CallInitializeClass();
}

// An object of class T, reset to its defaults, destroyed with the holder.
template<class T> class Scoped
{
public:
    Scoped() : m_Object((EnsurePhysics2DClassesRegistered(), static_cast<T*>(Object::Produce(T::GetClassIDStatic()))))
    {
        m_Object->Reset();
    }
    ~Scoped() { DestroySingleObject(m_Object); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};
} // namespace Physics2DTests
