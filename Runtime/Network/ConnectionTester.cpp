/*
 * Runs one reachability test at a time against a remote service, over a peer separate from the
 * game's own. Run picks the kind of test and starts connecting; the request leaves later, when
 * Update drains the peer and HandlePacket learns that the link stands. m_TestMode tells whether a
 * test is going on and m_Status holds the latest result; Finish sets both and shuts the peer down.
 * Update has to be called repeatedly, since it receives the packets and applies the time limit.
 */
#include "Runtime/Network/ConnectionTester.h"

#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkAddresses.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"

#include <arpa/inet.h>

namespace
{
// Serves twice: as the longest a test may run and as the wait after a failed one, both counted
// from the start of the test.
const int64_t kTestTimeoutSeconds = 60;
enum TestMode
{
    kNoTest = 0,
    kNatTest = 1,
    kPublicAddressTest = 2
};

// The kit's NAT types (0 none, 1 full cone, 2 address-restricted, 3 port-restricted, 4
// symmetric) as result codes; -2 for anything else.
int NatTypeResult(uint8_t type)
{
    // Indexed by NAT type, so type 3 gives 5 and type 4 gives 6. No entry is 0, because
    // HandlePacket takes 0 to mean that the test goes on.
    const int results[5] = {2, 7, 8, 5, 6};
    return type < 5 ? results[type] : -2;
}
} // namespace

ConnectionTester::ConnectionTester(NetworkManager& manager, const NetKit::SystemAddress& address)
    : m_Manager(manager), m_TesterPeer(new NetKit::Peer), m_TesterAddress(address)
{
}

// Defined here because the header only forward-declares the peer, and unique_ptr needs the
// complete type to delete it.
ConnectionTester::~ConnectionTester() { m_TesterPeer->Shutdown(0); }

// A result belongs to the address it came from, so a change drops the status and any running test.
// Run starts the peer again when it finds it inactive.
void ConnectionTester::SetAddress(const NetKit::SystemAddress& address)
{
    m_TesterAddress = address;
    m_Status = -1;
    m_TestMode = kNoTest;
    m_TesterPeer->Shutdown(200);
}

// Leaves m_TestStartTime as it is, since Run measures the wait after a failure from it.
void ConnectionTester::Finish(int status)
{
    m_Status = status;
    m_TestMode = kNoTest;
    m_TesterPeer->Shutdown(200);
}

// True does not mean connected: the outcome of an attempt arrives later as a packet. An address of
// 0 counts as unset and fails without an attempt.
bool ConnectionTester::ConnectToTester(const char* failure)
{
    if (m_TesterPeer->IsConnected(m_TesterAddress))
        return true;
    const std::string host = m_TesterAddress.ToString(false);
    NetworkInfo(nullptr, "Connecting to connection tester at %s", m_TesterAddress.ToString().c_str());
    if (m_TesterAddress.address != 0 && m_TesterPeer->Connect(host.c_str(), m_TesterAddress.port, "", 0))
        return true;
    NetworkError(nullptr, "%s", failure);
    return false;
}

int ConnectionTester::Run(bool forceNatTest)
{
    // A test started at second 100 that failed at 110 keeps answering -2 through second 160; a
    // call at 161 clears the failure and starts anew. A test that timed out has used up this wait
    // already.
    if (m_Status == -2)
    {
        if (GetWallClockSeconds() - m_TestStartTime <= kTestTimeoutSeconds)
            return -2;
        m_TestStartTime = GetWallClockSeconds();
        m_Status = -1;
    }
    else if (m_Status < -1)
        return m_Status;
    // A second call during a test must not connect again or restart its clock.
    if (m_TestMode != kNoTest)
        return -1;
    if (!m_TesterPeer->IsActive() && !m_TesterPeer->Startup(2, 0))
    {
        NetworkError(nullptr, "Failed to initialize network connection before NAT test.");
        return -2;
    }
    m_TestStartTime = GetWallClockSeconds();
    if (!HasPublicIPv4Address() || forceNatTest)
    {
        if (!ConnectToTester("Failed to connect to connection tester during NAT test."))
            return -2;
        m_TestMode = kNatTest;
        m_Status = -1;
        return -1;
    }
    NetworkInfo(nullptr, "Starting public address connection test.");
    // The service connects back to the game port, which takes a running server; the NAT test above
    // does not.
    if (m_Manager.GetPeerType() != NetworkManager::kServer)
    {
        Finish(4);
        return 4;
    }
    if (!ConnectToTester("Failed to connect the connection tester."))
        return -2;
    m_TestMode = kPublicAddressTest;
    m_Status = -1;
    return -1;
}

void ConnectionTester::SendTestRequest()
{
    NetKit::BitStream stream;
    if (m_TestMode == kNatTest)
    {
        NetworkInfo(nullptr, "Starting NAT connection test.");
        // The kit's NAT type request: this peer's own port and addresses.
        std::vector<std::string> addresses = GetLocalIPv4Addresses();
        stream.WriteUInt8(NetKit::kIdNatTypeDetectionRequest);
        stream.WriteUInt16(m_TesterPeer->GetInternalID().port);
        stream.WriteUInt8(uint8_t(addresses.size()));
        for (const std::string& text : addresses)
        {
            // Zeroed so that text inet_pton can't parse goes out as 0 and the number of addresses
            // still matches the count written before them.
            in_addr address{};
            inet_pton(AF_INET, text.c_str(), &address);
            stream.WriteUInt32(ntohl(address.s_addr));
        }
    }
    else
    {
        // The game's port, not the tester peer's, as it is the one to be reached from outside.
        int port = m_Manager.GetLocalPort();
        stream.WriteUInt8(kMsgConnectionTestRequest);
        stream.WriteUInt32(uint32_t(port));
        NetworkInfo(nullptr, "Connection Tester requesting test on external IP and port %d", port);
    }
    m_TesterPeer->Send(stream, NetKit::kHighPriority, NetKit::kReliable, 0, m_TesterAddress, false);
}

void ConnectionTester::HandlePacket(const NetKit::Packet& packet)
{
    if (packet.length == 0 || packet.data == nullptr)
        return;
    const std::string sender = packet.systemAddress.ToString();
    int ended = 0; // the status that ends the test, 0 while it goes on
    switch (packet.data[0])
    {
        case NetKit::kIdConnectionRequestAccepted: SendTestRequest(); break;
        case NetKit::kIdConnectionAttemptFailed:
            NetworkInfo(nullptr, "Failed to connect to connection tester at %s", sender.c_str());
            ended = -2;
            break;
        case NetKit::kIdAlreadyConnected:
            NetworkInfo(nullptr, "Already connected to connection tester, attempting to trigger new test.");
            SendTestRequest();
            break;
        case NetKit::kIdNoFreeIncomingConnections:
            NetworkError(nullptr, "The connection tester is not accepting new connections, test finished.");
            ended = -2;
            break;
        case NetKit::kIdDisconnectionNotification:
            NetworkInfo(nullptr, "Disconnected from connection tester.");
            ended = -2;
            break;
        case NetKit::kIdConnectionLost:
            NetworkError(nullptr, "Lost connection to connection tester.");
            ended = -2;
            break;
        case NetKit::kIdConnectionBanned:
            NetworkInfo(nullptr, "The connection tester has banned this connection.");
            ended = -2;
            break;
        // The type is the second byte, so a packet of one byte ends the test with -2 just as an
        // unknown type does.
        case NetKit::kIdNatTypeDetectionResult:
            ended = packet.length >= 2 ? NatTypeResult(packet.data[1]) : -2;
            if (ended == -2)
                NetworkError(nullptr, "Connection Tester returned invalid NAT type.");
            break;
        case kMsgConnectionTestUnreachable: ended = 3; break;
        // An unknown message leaves the test running; if nothing else comes, the time limit in
        // Update ends it.
        default:
            NetworkInfo(nullptr, "Received invalid message type %d from connection tester at %s", int(packet.data[0]),
                        sender.c_str());
            break;
    }
    if (ended != 0)
        Finish(ended);
}

int ConnectionTester::Update()
{
    if (m_TestMode != kNoTest && GetWallClockSeconds() - m_TestStartTime > kTestTimeoutSeconds)
    {
        NetworkLogLine(nullptr, "Timeout during connection test");
        Finish(-2);
        return -2;
    }
    if (!m_TesterPeer->IsActive() || m_TestMode == kNoTest)
        return m_Status;
    // The mode is checked before each packet because HandlePacket can end the test, and packets
    // still queued must not overwrite its result.
    while (m_TestMode != kNoTest)
    {
        NetKit::Packet* packet = m_TesterPeer->Receive();
        if (packet == nullptr)
            break;
        HandlePacket(*packet);
        m_TesterPeer->DeallocatePacket(packet);
    }
    return m_Status;
}
