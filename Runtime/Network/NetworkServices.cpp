// The network manager's links to its helper services: the connection tester it creates on first
// use and polls, and the master-server interface (slot 14) that receives the packets its master
// server sends to this peer and forgets its registration when this peer disconnects. (Kept
// apart from NetworkManager.cpp so that the manager's own file needs neither helper.)
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"

namespace
{
const uint16_t kDefaultFacilitatorPort = 50005;
const uint16_t kDefaultConnectionTesterPort = 10737;
const uint16_t kDefaultProxyPort = 10746;

// An endpoint "address unset" with its default port.
NetKit::SystemAddress UnsetEndpoint(uint16_t port) { return NetKit::SystemAddress{0, port}; }
} // namespace

NetworkManager::~NetworkManager() = default;

void NetworkManager::ResetEndpoints()
{
    m_FacilitatorAddress = UnsetEndpoint(kDefaultFacilitatorPort);
    m_ConnectionTesterAddress = UnsetEndpoint(kDefaultConnectionTesterPort);
    m_ProxyAddress = UnsetEndpoint(kDefaultProxyPort);
    m_ConnectionTester.reset();
    m_ConnectionTestResult = -1;
}

int NetworkManager::TestConnection(bool natTest, bool forceNewTest)
{
    if (!m_ConnectionTester)
    {
        // No default host is configured: an unset address must be set by the game.
        if (m_ConnectionTesterAddress.address == 0)
        {
            NetworkError(this, "Cannot resolve connection tester address, you must be connected to the internet "
                               "before performing this or set the address to something accessible to you.");
            return -2;
        }
        m_ConnectionTester.reset(new ConnectionTester(*this, m_ConnectionTesterAddress));
    }
    if (m_ConnectionTestResult == -1 || forceNewTest)
        m_ConnectionTestResult = m_ConnectionTester->Run(natTest);
    return m_ConnectionTestResult;
}

void NetworkManager::SetConnectionTesterAddress(const NetKit::SystemAddress& address)
{
    m_ConnectionTesterAddress = address;
    if (!m_ConnectionTester)
    {
        if (address.address != 0)
            m_ConnectionTester.reset(new ConnectionTester(*this, address));
    }
    else
        m_ConnectionTester->SetAddress(address);
    m_ConnectionTestResult = -1;
}

void NetworkManager::UpdateConnectionTester()
{
    if (m_ConnectionTester)
        m_ConnectionTestResult = m_ConnectionTester->Update();
}

bool NetworkManager::RouteToMasterServer(const NetKit::Packet& packet)
{
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer == nullptr || packet.systemAddress != masterServer->MasterServerAddress())
        return false;
    masterServer->ProcessPacket(packet);
    return true;
}

void NetworkManager::ForgetMasterServerRegistration()
{
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
        masterServer->ForgetRegistration();
}
