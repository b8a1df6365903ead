#pragma once
// The master server's three services, each on a networking-kit peer of its own:
// - the master server: host registrations (row updates and removals of the kit's database) and
//   host-list queries, answered with the row identifier (200), the table (the kit's 78) or a
//   text (202); a host's rows go when its connection closes;
// - the connection tester: on 253 (a 32-bit port) it connects back to the sender's address at
//   that port and, when nobody answers, tells the sender 254; NAT type requests are answered
//   with the kit's NAT type result;
// - the NAT facilitator: a peer asking to reach another by GUID gets both introduced (the kit's
//   punch-through), or hears that the target is not connected here.
//
// Every request is read through checked reads; one that does not read whole, or that comes
// faster than the sender's rate allows, is dropped (and counted). Tables, rows, senders and
// pending tests are bounded by the options.
#include "External/NetKit/NetKitPeer.h"
#include "Tools/MasterServer/MasterServerDatabase.h"
#include "Tools/MasterServer/MasterServerOptions.h"
#include "Tools/MasterServer/MasterServerRateLimiter.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

// The master server's own messages and the connection tester's.
enum MasterServerWireMessage : uint8_t
{
    kMasterServerRowIdentifier = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202,
    kConnectionTesterRequest = 253,
    kConnectionTesterUnreachable = 254
};

class MasterServerService
{
public:
    enum Service
    {
        kMaster,
        kTester,
        kFacilitator
    };

    explicit MasterServerService(const MasterServerOptions& options);
    ~MasterServerService();

    // Opens the services' sockets; false, with `error`, when one cannot be opened.
    bool Start(std::string& error);
    void Stop();
    // Handles every packet that arrived; true when there was one.
    bool Poll();
    // The port a service listens on (0 when it is off or not started).
    uint16_t GetPort(Service service) const;

    // Handles one packet as if it arrived at the service (public for the fuzz target).
    void HandlePacket(Service service, const NetKit::Packet& packet);

    const MasterServerDatabase& GetDatabase() const { return m_Database; }
    size_t GetDroppedCount() const { return m_Dropped; }
    size_t GetPendingTestCount() const { return m_PendingTests.size(); }
    size_t GetRateLimitedSenderCount() const { return m_RateLimiter.GetSenderCount(); }
    size_t GetFacilitatedPeerCount() const { return m_Guids.size(); }

    // Where log lines go (standard output by default).
    void SetLog(std::function<void(const std::string&)> log) { m_Log = std::move(log); }

private:
    void HandleMaster(const NetKit::Packet& packet);
    void HandleTester(const NetKit::Packet& packet);
    void HandleFacilitator(const NetKit::Packet& packet);
    void Reply(Service service, const NetKit::BitStream& stream, const NetKit::SystemAddress& target);
    void SendText(const std::string& text, const NetKit::SystemAddress& target);
    void Drop(const char* why, const NetKit::SystemAddress& sender);
    void Log(const std::string& line) const;

    MasterServerOptions m_Options;
    std::unique_ptr<NetKit::Peer> m_Peers[3];
    MasterServerDatabase m_Database;
    MasterServerRateLimiter m_RateLimiter;
    // Connect-back tests in flight: the tested game address and the tester connection that asked.
    std::map<NetKit::SystemAddress, NetKit::SystemAddress> m_PendingTests;
    // The facilitator's connections by GUID.
    std::map<uint64_t, NetKit::SystemAddress> m_Guids;
    size_t m_Dropped = 0;
    int64_t m_StartTime = 0;
    std::function<void(const std::string&)> m_Log;
};
