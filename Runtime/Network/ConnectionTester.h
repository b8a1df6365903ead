#pragma once
// The connection tester: asks a remote tester service how reachable this machine is, through a
// networking-kit peer of its own. A server with a public address asks the service to connect
// back to its game port (253 with the port; 254 back when the service could not reach it, or
// the game's own peer sees the service's connection arrive); otherwise the kit's NAT type
// detection runs against the service. The network manager creates it on first use, runs it
// from TestConnection and polls it once a frame.
//
// Result codes: -2 error or timeout, -1 undetermined (running or none finished), 2 reachable or
// no NAT, 3 not reachable, 4 public-address test asked while not a server, 5 port-restricted
// cone NAT, 6 symmetric NAT, 7 full-cone NAT, 8 address-restricted cone NAT.
#include "External/NetKit/NetKitAddress.h"

#include <cstdint>
#include <memory>

namespace NetKit
{
class Peer;
struct Packet;
} // namespace NetKit
class NetworkManager;

enum ConnectionTesterMessage : uint8_t
{
    kMsgConnectionTestRequest = 253,
    kMsgConnectionTestUnreachable = 254
};

class ConnectionTester
{
public:
    ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& address);
    ~ConnectionTester();

    // Starts a test unless one runs or a failed one is less than 60 seconds old; the status.
    int Run(bool forceNatTest);
    // Handles what arrived and ends a test that ran too long; the status.
    int Update();
    void Finish(int status);
    // The manager's peer saw the service connect: this server is reachable.
    void ReportPublicAddressReachable() { Finish(2); }
    void SetAddress(const NetKit::SystemAddress& address);
    const NetKit::SystemAddress& GetAddress() const { return m_TesterAddress; }
    int GetStatus() const { return m_Status; }
    int GetTestMode() const { return m_TestMode; }
    // Handles one packet from the service (public for the fuzz target).
    void HandlePacket(const NetKit::Packet& packet);

private:
    void SendTestRequest();
    bool ConnectToTester(const char* failure);

    NetworkManager& m_Manager;
    int m_Status = -1;
    int m_TestMode = 0;
    std::unique_ptr<NetKit::Peer> m_TesterPeer;
    NetKit::SystemAddress m_TesterAddress;
    int64_t m_TestStartTime = 0;
};
