#pragma once
// Helpers of the object-model tests: the object model brought up once (start-up registry,
// every class registered, derived-from matrix built), objects that destroy themselves, and a
// capture of logged messages. A program that uses them links the stand-ins of the classes of the
// libraries it lacks (Tests/StandInClasses).
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Tests/StandInClasses/StandInClasses.h"
#include "Tests/Support/LogCapture.h"

namespace ObjectModelTests
{
inline void EnsureObjectModelInitialized()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        FillEmptyClassRowsWithStandIns();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// An object registered in the instance-ID table for the duration of a test, taken out again
// before it goes away.
template<class T> class RegisteredObject
{
public:
    template<class... Args> explicit RegisteredObject(Args&&... args) : m_Object(std::forward<Args>(args)...)
    {
        Object::AllocateAndAssignInstanceID(&m_Object);
    }
    ~RegisteredObject() { DetachObjectBeforeDelete(&m_Object); }
    RegisteredObject(const RegisteredObject&) = delete;
    RegisteredObject& operator=(const RegisteredObject&) = delete;

    T& operator*() { return m_Object; }
    T* operator->() { return &m_Object; }
    T* get() { return &m_Object; }
    int GetInstanceID() const { return m_Object.GetInstanceID(); }

private:
    T m_Object;
};
// An object produced for a test (with a new run-time ID) and destroyed with the holder, unless
// the test destroyed it already (then Release first).
template<class T> class ScopedObject
{
public:
    explicit ScopedObject(int classID = T::GetClassIDStatic()) : m_Object(static_cast<T*>(Object::Produce(classID))) {}
    ~ScopedObject() { DestroySingleObject(m_Object); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;

    T* Get() const { return m_Object; }
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }
    int GetInstanceID() const { return m_Object->GetInstanceID(); }
    T* Release()
    {
        T* object = m_Object;
        m_Object = nullptr;
        return object;
    }

private:
    T* m_Object;
};

using KavriTestSupport::LogCapture;
} // namespace ObjectModelTests
