/*
 * Runs up to three network services, each on its own peer: the host list, the connection tester
 * and the NAT facilitator. Poll takes packets from the peers and passes them to HandlePacket,
 * which cleans up after closed connections, applies the rate limit and calls the service's
 * handler; answers leave through Reply on a peer named by the same Service value. The host tables,
 * the pending tests and the GUID map belong to one service each, while the rate limiter is shared
 * by the three. Start has to succeed before Poll has anything to deliver, and no locks are taken
 * here, so calls belong on one thread.
 */
#include "Tools/MasterServer/MasterServerService.h"

#include "External/NetKit/NetKitDatabase.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool IsLoopback(uint32_t address) { return (address >> 24) == 127; }
} // namespace

// The limiter has room for a full set of connections on each of the three services: 256
// connections make 768 buckets. The peers are created here but opened in Start, so Stop and
// GetPort have objects to work on even if Start was not called. Log lines go to standard output by
// default.
MasterServerService::MasterServerService(const MasterServerOptions& options)
    : m_Options(options), m_Database(options.limits),
      m_RateLimiter(options.requestsPerSecond, options.requestBurst, size_t(options.maxConnections) * 3),
      m_StartTime(NetKit::GetTime()), m_Log([](const std::string& line) { std::printf("%s\n", line.c_str()); })
{
    for (auto& peer : m_Peers)
        peer.reset(new NetKit::Peer);
}

MasterServerService::~MasterServerService() { Stop(); }

bool MasterServerService::Start(std::string& error)
{
    // Both arrays follow the order of the Service values, since the same index picks the peer here
    // and in the handlers.
    const int ports[3] = {m_Options.masterPort, m_Options.testerPort, m_Options.facilitatorPort};
    const char* names[3] = {"master server", "connection tester", "NAT facilitator"};
    for (int i = 0; i < 3; ++i)
    {
        // A negative port is how the options say "off"; the peer stays closed and GetPort reports
        // 0 for it.
        if (ports[i] < 0)
            continue;
        if (!m_Peers[i]->Startup(m_Options.maxConnections, uint16_t(ports[i])))
        {
            error = std::string("Cannot open the ") + names[i] + " port " + std::to_string(ports[i]) +
                    ": is it in use by another program?";
            // Closes the services opened in earlier rounds, so a failed start does not leave some
            // of the ports in use.
            Stop();
            return false;
        }
        m_Peers[i]->SetMaximumIncomingConnections(m_Options.maxConnections);
    }
    return true;
}

void MasterServerService::Stop()
{
    for (auto& peer : m_Peers)
        peer->Shutdown(100);
}

// Asks the peer instead of the options, because with port 0 the system chooses the number. A
// service that is not running gives 0.
uint16_t MasterServerService::GetPort(Service service) const
{
    return m_Peers[service]->IsActive() ? m_Peers[service]->GetInternalID().port : 0;
}

// Empties one service's queue before going on to the next and tells the caller whether there was
// work, so that it can wait when there was none. A packet goes back to its peer right after
// handling; handlers must copy what they want to keep.
bool MasterServerService::Poll()
{
    bool any = false;
    for (int service = kMaster; service <= kFacilitator; ++service)
        while (NetKit::Packet* packet = m_Peers[service]->Receive())
        {
            any = true;
            HandlePacket(Service(service), *packet);
            m_Peers[service]->DeallocatePacket(packet);
        }
    return any;
}

void MasterServerService::Log(const std::string& line) const { m_Log(line); }

// Counts the refusal in m_Dropped whether or not it is logged. The sender gets no answer.
void MasterServerService::Drop(const char* why, const NetKit::SystemAddress& sender)
{
    ++m_Dropped;
    if (m_Options.verbose)
        Log(std::string("Dropped a request from ") + sender.ToString() + ": " + why);
}

void MasterServerService::Reply(Service service, const NetKit::BitStream& stream, const NetKit::SystemAddress& target)
{
    m_Peers[service]->Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, target, false);
}

// The text goes out as a 32-bit length followed by its bytes, without a terminating zero.
void MasterServerService::SendText(const std::string& text, const NetKit::SystemAddress& target)
{
    NetKit::BitStream stream;
    stream.WriteUInt8(kMasterServerText);
    stream.WriteUInt32(uint32_t(text.size()));
    stream.WriteBytes(text.data(), text.size());
    Reply(kMaster, stream, target);
}

// Common entry for the three services. A closed connection is not stopped here after its cleanup:
// it goes on to the service's handler, because the facilitator has its own entry to remove.
void MasterServerService::HandlePacket(Service service, const NetKit::Packet& packet)
{
    if (packet.length == 0 || packet.data == nullptr)
        return;
    uint8_t id = packet.data[0];
    // Tested ahead of the limiter, so a connection that has used up its tokens still gets cleaned
    // up when it closes. Hosts are removed just when the connection to the master service closes,
    // not one to the tester or facilitator.
    if (id == NetKit::kIdDisconnectionNotification || id == NetKit::kIdConnectionLost)
    {
        m_RateLimiter.Forget(packet.systemAddress);
        if (service == kMaster)
            m_Database.RemoveOwner(packet.systemAddress);
    }
    else if (id >= NetKit::kIdDatabaseQuery && !m_RateLimiter.Allow(packet.systemAddress, NetKit::GetTime()))
    {
        Drop("too many requests", packet.systemAddress);
        return;
    }
    switch (service)
    {
        case kMaster: HandleMaster(packet); break;
        case kTester: HandleTester(packet); break;
        case kFacilitator: HandleFacilitator(packet); break;
    }
}

void MasterServerService::HandleMaster(const NetKit::Packet& packet)
{
    NetKit::BitStream stream(packet.data, packet.length);
    // Skips the identifier byte, which the switch reads straight from the packet.
    stream.IgnoreBytes(1);
    const NetKit::SystemAddress& sender = packet.systemAddress;
    switch (packet.data[0])
    {
        case NetKit::kIdDatabaseQuery:
        {
            NetKit::DatabaseQuery query;
            if (!ReadDatabaseQuery(stream, query))
                return Drop("malformed host list query", sender);
            NetKit::BitStream reply;
            // An empty game type gets the unknown-table answer, whereas a named type nobody has
            // registered gets a normal result with no rows.
            if (query.table.empty())
                reply.WriteUInt8(NetKit::kIdDatabaseUnknownTable);
            else
            {
                reply.WriteUInt8(NetKit::kIdDatabaseQueryResult);
                WriteDatabaseTable(reply, m_Database.Query(query.table));
            }
            if (m_Options.verbose)
                Log("Host list of '" + query.table + "' sent to " + sender.ToString());
            return Reply(kMaster, reply, sender);
        }
        case NetKit::kIdDatabaseUpdateRow:
        {
            NetKit::DatabaseRowUpdate update;
            if (!ReadDatabaseRowUpdate(stream, update))
                return Drop("malformed host registration", sender);
            uint32_t rowID = 0;
            // Update times are seconds since the service was constructed, not wall-clock time:
            // 90500 ms after the start is stored as 90.5.
            double now = double(NetKit::GetTime() - m_StartTime) / 1000.0;
            uint64_t guid = m_Peers[kMaster]->GetGuidFromSystemAddress(sender).value;
            switch (m_Database.UpdateRow(sender, guid, update, now, rowID))
            {
                case MasterServerDatabase::UpdateResult::Added:
                {
                    if (m_Options.verbose)
                        Log("Registered host " + std::to_string(rowID) + " of '" + update.table + "' from " +
                            sender.ToString());
                    NetKit::BitStream reply;
                    // The host needs this ID to update or remove its row later. It is sent just
                    // for a new row; a plain update is not answered.
                    reply.WriteUInt8(kMasterServerRowIdentifier);
                    reply.WriteUInt32(rowID);
                    return Reply(kMaster, reply, sender);
                }
                case MasterServerDatabase::UpdateResult::Updated: return;
                case MasterServerDatabase::UpdateResult::NoGameType:
                    return Drop("registration without game type", sender);
                case MasterServerDatabase::UpdateResult::TooManyGameTypes:
                    return SendText("The master server lists no more game types.", sender);
                case MasterServerDatabase::UpdateResult::GameTypeFull:
                    return SendText("The master server lists no more hosts of this game type.", sender);
                case MasterServerDatabase::UpdateResult::OwnerLimitReached:
                    return SendText("The master server lists no more hosts from this connection.", sender);
            }
            return;
        }
        case NetKit::kIdDatabaseRemoveRow:
        {
            NetKit::DatabaseRowRemoval removal;
            if (!ReadDatabaseRowRemoval(stream, removal))
                return Drop("malformed host removal", sender);
            // The removal stands on the left of &&, so it takes place whether or not logging is
            // on. A removal that matches no row of the sender passes in silence.
            if (m_Database.RemoveRow(sender, removal.table, removal.rowID) && m_Options.verbose)
                Log("Removed host " + std::to_string(removal.rowID) + " of '" + removal.table + "'");
            return;
        }
        default: return;
    }
}

// Tests whether a host can be reached by connecting back to it. m_PendingTests maps the address
// under test to the one that asked, so the outcome, which arrives later as a packet from the
// tested address, can be traced to its requester.
void MasterServerService::HandleTester(const NetKit::Packet& packet)
{
    NetKit::BitStream stream(packet.data, packet.length);
    stream.IgnoreBytes(1);
    const NetKit::SystemAddress& sender = packet.systemAddress;
    // Looked up under the sender because, in the outcome cases below, the sender is the tested
    // address.
    auto pending = m_PendingTests.find(sender);
    switch (packet.data[0])
    {
        case kConnectionTesterRequest:
        {
            uint32_t port = 0;
            // The port travels as 32 bits, so it is checked to fit before being narrowed to 16.
            if (!stream.ReadUInt32(port) || port == 0 || port > 65535)
                return Drop("malformed connection test request", sender);
            // The test goes to the address the request came from, with just the port chosen by the
            // sender, so a client cannot aim it at another machine.
            NetKit::SystemAddress target{sender.address, uint16_t(port)};
            // A test of this target is already running; its result goes to whoever asked first.
            if (m_PendingTests.count(target) != 0)
                return;
            if (m_PendingTests.size() >= m_Options.maxPendingTests)
                return Drop("too many connection tests at once", sender);
            bool started = m_Peers[kTester]->Connect(target.ToString(false).c_str(), target.port, "", 0);
            if (m_Options.verbose)
                Log("Connection test of " + target.ToString() + " for " + sender.ToString());
            // An attempt that could not even start brings no outcome packet, so the requester is
            // told at once and nothing is recorded.
            if (!started)
            {
                NetKit::BitStream reply;
                reply.WriteUInt8(kConnectionTesterUnreachable);
                return Reply(kTester, reply, sender);
            }
            m_PendingTests[target] = sender;
            return;
        }
        case NetKit::kIdNatTypeDetectionRequest:
        {
            // The sender's own port and addresses: when the service sees it at one of them, nothing
            // translates its traffic; otherwise a NAT does, and it is reported as port-restricted,
            // the kind that needs punch-through.
            uint16_t boundPort = 0;
            uint8_t count = 0;
            // The count is limited to 16 before the loop reads that many addresses.
            if (!stream.ReadUInt16(boundPort) || !stream.ReadUInt8(count) || count > 16)
                return Drop("malformed NAT type request", sender);
            // A loopback sender is on the same machine, so it passes the address test whatever its
            // list says. The port still has to match.
            bool seenAsItself = IsLoopback(sender.address);
            for (uint8_t i = 0; i < count; ++i)
            {
                uint32_t address = 0;
                if (!stream.ReadUInt32(address))
                    return Drop("malformed NAT type request", sender);
                seenAsItself = seenAsItself || address == sender.address;
            }
            NetKit::BitStream reply;
            reply.WriteUInt8(NetKit::kIdNatTypeDetectionResult);
            // Both conditions must hold. A sender bound to port 25000 but seen at 40000 gets 3
            // even if its address is in the list.
            reply.WriteUInt8(seenAsItself && boundPort == sender.port ? 0 : 3);
            return Reply(kTester, reply, sender);
        }
        case NetKit::kIdConnectionRequestAccepted:
        // A refusal for a wrong password or a full game counts as an answer too, since the packets
        // got through both ways.
        case NetKit::kIdInvalidPassword:
        case NetKit::kIdNoFreeIncomingConnections:
            // The tested game answered: it is reachable. (The game sees the connection arrive.)
            if (pending != m_PendingTests.end())
            {
                // The requester is sent nothing on success. The entry goes first, so that the
                // address can be tested again, and then the connection, which has served its
                // purpose.
                m_PendingTests.erase(pending);
                m_Peers[kTester]->CloseConnection(sender, true);
            }
            return;
        case NetKit::kIdConnectionAttemptFailed:
            if (pending != m_PendingTests.end())
            {
                NetKit::BitStream reply;
                reply.WriteUInt8(kConnectionTesterUnreachable);
                // The answer is sent before the erase, because `pending->second` lives in the
                // entry being removed.
                Reply(kTester, reply, pending->second);
                m_PendingTests.erase(pending);
            }
            return;
        default: return;
    }
}

// Introduces two connected players to each other. m_Guids maps the GUID of each recorded
// connection to the address the facilitator sees it at, which is the address the other side is
// given.
void MasterServerService::HandleFacilitator(const NetKit::Packet& packet)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    switch (packet.data[0])
    {
        case NetKit::kIdNewIncomingConnection:
            // Once the map is full, further connections are not recorded, and requests from or for
            // them are answered as not connected.
            if (m_Guids.size() < size_t(m_Options.maxConnections))
                m_Guids[packet.guid.value] = sender;
            return;
        case NetKit::kIdDisconnectionNotification:
        case NetKit::kIdConnectionLost:
            // The map is keyed by GUID but a closing connection is matched by address, hence the
            // search. The break is needed, as erasing invalidates `entry`.
            for (auto entry = m_Guids.begin(); entry != m_Guids.end(); ++entry)
                if (entry->second == sender)
                {
                    m_Guids.erase(entry);
                    break;
                }
            return;
        case NetKit::kIdNatPunchthroughRequest:
        {
            NetKit::BitStream stream(packet.data, packet.length);
            stream.IgnoreBytes(1);
            uint64_t target = 0;
            if (!stream.ReadUInt64(target))
                return Drop("malformed punch-through request", sender);
            auto found = m_Guids.find(target);
            auto asking =
                std::find_if(m_Guids.begin(), m_Guids.end(), [&](const auto& entry) { return entry.second == sender; });
            // Both sides must be recorded: the target for its address, the asker for the GUID
            // passed to the target. Asking for oneself gets the same answer as an unknown target.
            if (found == m_Guids.end() || asking == m_Guids.end() || found->second == sender)
            {
                NetKit::BitStream reply;
                reply.WriteUInt8(NetKit::kIdNatTargetNotConnected);
                reply.WriteUInt64(target);
                return Reply(kFacilitator, reply, sender);
            }
            if (m_Options.verbose)
                Log("Introducing " + sender.ToString() + " to " + found->second.ToString());
            // Each side receives the other's GUID and address. The messages differ in their last
            // byte, 1 for the side that asked and 0 for the target, which lets the receivers tell
            // their roles apart.
            NetKit::BitStream toAsking, toTarget;
            toAsking.WriteUInt8(NetKit::kIdNatIntroduction);
            toAsking.WriteUInt64(target);
            toAsking.WriteAddress(found->second);
            toAsking.WriteUInt8(1);
            toTarget.WriteUInt8(NetKit::kIdNatIntroduction);
            toTarget.WriteUInt64(asking->first);
            toTarget.WriteAddress(sender);
            toTarget.WriteUInt8(0);
            Reply(kFacilitator, toAsking, sender);
            return Reply(kFacilitator, toTarget, found->second);
        }
        default: return;
    }
}
