#pragma once
// The object model brought up once with the networking classes (the stand-ins fill the rest),
// network managers made and destroyed by the test, and a pump that runs their frame updates
// until something happened. The deadline only keeps a broken build from hanging; nothing is timed.
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

namespace NetworkTests
{
inline void EnsureNetworkClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterNetworkClasses();
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

class ScopedNetworkManager
{
public:
    ScopedNetworkManager()
    {
        EnsureNetworkClassesRegistered();
        m_Manager = static_cast<NetworkManager*>(Object::Produce(ClassID(NetworkManager)));
    }
    ~ScopedNetworkManager() { DestroySingleObject(m_Manager); }
    ScopedNetworkManager(const ScopedNetworkManager&) = delete;
    ScopedNetworkManager& operator=(const ScopedNetworkManager&) = delete;

    NetworkManager* operator->() const { return m_Manager; }
    NetworkManager& operator*() const { return *m_Manager; }

private:
    NetworkManager* m_Manager;
};

// Runs the managers' frame updates until `done` holds; false when it never did.
inline bool PumpUntil(std::initializer_list<NetworkManager*> managers, const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        for (NetworkManager* manager : managers)
            manager->NetworkUpdate();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}
} // namespace NetworkTests
