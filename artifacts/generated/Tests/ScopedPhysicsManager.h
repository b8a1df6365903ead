#pragma once
// A physics manager in the manager context for the length of a binding test, as a player loads
// it with its global managers (the scripts' physics steps need it).
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"

class ScopedPhysicsManager
{
public:
    ScopedPhysicsManager()
    {
        m_Manager = static_cast<PhysicsManager*>(Object::Produce(ClassID(PhysicsManager)));
        m_Manager->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Manager);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    ~ScopedPhysicsManager()
    {
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    ScopedPhysicsManager(const ScopedPhysicsManager&) = delete;
    ScopedPhysicsManager& operator=(const ScopedPhysicsManager&) = delete;

private:
    PhysicsManager* m_Manager;
};
