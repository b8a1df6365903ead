// The dispatcher of every packet the peer hands the manager, and the join handshake that turns
// a connection into a numbered player with view-ID batches. Every read is checked: a packet too
// short for what its ID promises is dropped with one line naming its sender.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

using NetKit::BitStream;
using NetKit::Packet;

namespace
{
// Turns each packet into one action, chosen by its ID byte, and carries a connection through to a
// joined player. On a client, OnConnectionAccepted records the server's address and sends a join
// request. The server's AcceptClient answers with a welcome that carries the IDs and view-ID
// batches, and ReceiveWelcome then makes the peer a client. The handlers share m_ServerAddress,
// which decides whose welcome and state a client accepts, m_Players, which maps addresses to
// player IDs, and m_BitStream, the scratch buffer for the join request and the welcome.
const int kProtocolVersion = 1;
// More batches than this in a welcome is a hostile packet, not a server's.
const int32_t kMaxWelcomeBatches = 4096;

// Only writes the log line; the packet is dropped because the caller returns. It returns void so
// that a handler can log and leave in one return statement.
void DropMalformed(const Packet& packet, const char* what)
{
    NetworkError(nullptr, "Dropped a malformed %s message from %s", what, packet.systemAddress.ToString().c_str());
}
} // namespace

// Picks the handler by message ID. Failed connection attempts end in kConnectionAttemptFailed with
// the packet's ID as the value, so scripts can tell the reasons apart.
void NetworkManager::DispatchPacket(const Packet& packet)
{
    if (packet.length == 0 || packet.data == nullptr)
        return;
    uint8_t id = packet.data[0];
    // A timestamped packet holds the timestamp ID in byte 0, eight bytes of time in bytes 1 to 8
    // and the real ID in byte 9, so it needs at least 10 bytes. A shorter one keeps the timestamp
    // ID and ends in the default case as unhandled.
    if (id == NetKit::kIdTimestamp && packet.length > 9)
        id = packet.data[9];
    const std::string sender = packet.systemAddress.ToString();
    switch (id)
    {
        case NetKit::kIdInternalPing: break;
        case NetKit::kIdRemoteProcedureCall: HandleRPCPacket(packet); break;
        case NetKit::kIdConnectionRequestAccepted: OnConnectionAccepted(packet); break;
        case NetKit::kIdConnectionAttemptFailed:
            NetworkError(this, "The connection request to %s failed. Are you sure the server can be connected to?",
                         sender.c_str());
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdAlreadyConnected:
            NetworkError(
                this,
                "Failed to connect to %s because this system is already connected. This can occur when the "
                "network connection is disconnected too quickly for the remote system to receive the disconnect "
                "notification, for example when using Network.Disconnect(0).",
                sender.c_str());
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdNewIncomingConnection:
            // A connection from the tester's address shows that this peer can be reached from
            // outside. The role check below still applies to it, so a peer that is not a server
            // closes this connection too.
            if (m_ConnectionTester && packet.systemAddress == m_ConnectionTester->GetAddress())
            {
                m_ConnectionTestResult = 2;
                m_ConnectionTester->ReportPublicAddressReachable();
            }
            if (m_PeerType == kServer)
                NetworkInfo(this, "New connection established (%s)", sender.c_str());
            else
            {
                m_Peer->CloseConnection(packet.systemAddress, true);
                NetworkError(this, "New incoming connection but not a server.");
            }
            break;
        case NetKit::kIdNoFreeIncomingConnections:
            NetworkError(this, "The system we attempted to connect to is not accepting new connections.");
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdDisconnectionNotification:
        case NetKit::kIdConnectionLost: OnConnectionClosed(packet, id); break;
        case NetKit::kIdRsaPublicKeyMismatch:
            NetworkError(this,
                         "We preset an RSA public key which does not match what the system we connected to is using.");
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdConnectionBanned:
            NetworkError(this, "We are banned from the system we attempted to connect to.");
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdInvalidPassword:
            NetworkError(this,
                         "The remote system is using a password and has refused our connection because we did not "
                         "set the correct password.");
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        case NetKit::kIdModifiedPacket: NetworkError(this, "A packet has been tampered with in transit."); break;
        case NetKit::kIdPong:
            NetworkLogLine(this, "Received pong from %s", sender.c_str());
            // Only the first pong leads to a connection. The flag is cleared before connecting, so
            // later pongs are logged and nothing more.
            if (m_PingConnectPending)
            {
                m_PingConnectPending = false;
                ClientConnectCore(packet.systemAddress.ToString(false), packet.systemAddress.port, m_ConnectPassword);
            }
            break;
        case NetKit::kIdNatTargetNotConnected:
        case NetKit::kIdNatTargetUnresponsive:
        {
            // The target's 64-bit GUID follows the ID byte; both NAT target messages have this
            // layout.
            BitStream stream(packet.data, packet.length);
            stream.IgnoreBytes(1);
            NetKit::Guid target;
            if (!stream.ReadUInt64(target.value))
                return DropMalformed(packet, "NAT target");
            if (id == NetKit::kIdNatTargetNotConnected)
                NetworkError(this, "NAT target %s not connected to NAT facilitator %s\n", target.ToString().c_str(),
                             sender.c_str());
            else
                NetworkError(this, "Connection to target %s lost\n", target.ToString().c_str());
            SendScriptMessage(kConnectionAttemptFailed, id);
            break;
        }
        case NetKit::kIdNatPunchthroughFailed:
            // The top bit of byte 1 marks the side that started the punchthrough. Only that side
            // was trying to connect, so only there do scripts hear of a failure; a one-byte packet
            // counts as the receiving side.
            if (packet.length >= 2 && (packet.data[1] & 0x80) != 0)
            {
                NetworkError(this, "Initiating NAT punchthrough attempt to target %s failed\n",
                             packet.guid.ToString().c_str());
                SendScriptMessage(kConnectionAttemptFailed, id);
            }
            else
                NetworkError(this, "Receiving NAT punchthrough attempt from target %s failed\n",
                             packet.guid.ToString().c_str());
            break;
        case NetKit::kIdNatPunchthroughSucceeded:
            // A nonzero byte 1 means this side started the punchthrough and must now open the real
            // connection. The other side only logs and waits for it to come in.
            if (packet.length >= 2 && packet.data[1] != 0)
            {
                NetworkInfo(this, "Successfully performed NAT punchthrough to %s\n", sender.c_str());
                m_ServerAddress = packet.systemAddress;
                if (!m_Peer->Connect(packet.systemAddress.ToString(false).c_str(), packet.systemAddress.port,
                                     m_ConnectPassword.data(), m_ConnectPassword.size()))
                    NetworkError(this, "Failed to connect. This is caused by an incorrect parameters, internal error "
                                       "or too many existing connections.");
            }
            else
                NetworkInfo(this, "Successfully accepted NAT punchthrough connection from %s\n", sender.c_str());
            break;
        // Both kinds share one handler, which reads the ID again and hands it to the view so that
        // it can tell them apart.
        case kMsgStateUpdate:
        case kMsgStateUpdateInitial: ReceiveState(packet); break;
        case kMsgWelcome: ReceiveWelcome(packet); break;
        case kMsgRemoveRPCs: ReceiveRemoveRPCs(packet); break;
        case kMsgJoinRequest: AcceptClient(packet); break;
        default: NetworkError(this, "Unhandled message %d from %s", int(id), sender.c_str()); break;
    }
}

// The peer decodes the call and returns an error text, or null when there is nothing to report.
// The sender's address is added here.
void NetworkManager::HandleRPCPacket(const Packet& packet)
{
    if (const char* error = m_Peer->HandleRPCPacket(packet.data, packet.length, packet.systemAddress))
        NetworkError(this, "%s (from %s)", error, packet.systemAddress.ToString().c_str());
}

// Sorts an accepted outgoing connection by who answered: the facilitator, another helper of a
// server, or the game server this client wants to join.
void NetworkManager::OnConnectionAccepted(const Packet& packet)
{
    // Must come before the join below, or the facilitator would be taken for the game server and
    // sent a join request.
    if (packet.systemAddress == m_FacilitatorAddress)
    {
        NetworkInfo(this, "Connected to facilitator at %s\n", packet.systemAddress.ToString().c_str());
        // A client using NAT reaches the facilitator only as a step towards its real target. The
        // join starts later, when the punched connection is itself accepted.
        if (m_PeerType != kServer && m_UseNat)
        {
            NetworkInfo(this, "Doing NAT punch through to %s using %s\n", std::to_string(m_NATTargetGUID).c_str(),
                        m_FacilitatorAddress.ToString().c_str());
            m_Peer->OpenNAT(NetKit::Guid{m_NATTargetGUID, -1}, m_FacilitatorAddress);
        }
        return;
    }
    if (m_PeerType == kServer)
    {
        // A server connects out only to helpers (facilitator, proxy), none of which this player uses.
        NetworkInfo(this, "Connected to %s\n", packet.systemAddress.ToString().c_str());
        return;
    }
    // ReceiveWelcome accepts a welcome only from this address, so it is set before the request
    // goes out. The peer type stays unchanged until that welcome arrives.
    m_ServerAddress = packet.systemAddress;
    m_BitStream.Reset();
    m_BitStream.WriteUInt8(kMsgJoinRequest);
    m_BitStream.WriteInt32(kProtocolVersion);
    if (!m_Peer->Send(m_BitStream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ServerAddress, false))
        NetworkError(this, "Failed to send client init to server.");
    NetworkInfo(this, "Connected to %s\n", packet.systemAddress.ToString().c_str());
}

// Handles both an orderly disconnect and a lost connection; the ID is passed to scripts as the
// reason.
void NetworkManager::OnConnectionClosed(const Packet& packet, uint8_t id)
{
    const NetKit::SystemAddress& sender = packet.systemAddress;
    // Losing these helper connections does not affect the game, so they are ignored before the
    // checks that would treat the sender as a player or as the server.
    if (sender == m_ConnectionTesterAddress ||
        (m_PeerType == kServer && (sender == m_MasterServerAddressCopy || sender == m_ReplacedFacilitatorAddress)))
        return;
    if (sender == m_FacilitatorAddress)
    {
        if (m_PeerType == kServer)
        {
            // A true result means only that the attempt was started; its outcome arrives as a
            // later packet.
            if (m_Peer->Connect(sender.ToString(false).c_str(), sender.port, "", 0))
                NetworkLogLine(this, "Connection lost to NAT facilitator, reconnecting.\n");
            else
                NetworkError(this, "Failed to reconnect to NAT facilitator at %s\n", sender.ToString().c_str());
        }
        return;
    }
    if (m_PeerType == kServer)
    {
        // Logged before RemovePlayer, because the ID is looked up in the list that call removes
        // the player from.
        NetworkInfo(this, "A client has disconnected from this server. Player ID %d, IP %s",
                    FindPlayerID(packet.systemAddress), packet.systemAddress.ToString().c_str());
        RemovePlayer(packet.systemAddress);
        return;
    }
    // The address test also covers a server that goes away before its welcome, while this peer is
    // not yet a client.
    if (m_PeerType == kClient || packet.systemAddress == m_ServerAddress)
    {
        NetworkLogLine(this, "The server has disconnected from the client. Most likely the server has shut down.");
        // The role and the list are reset first, so scripts handling the message already see a
        // disconnected peer.
        m_PeerType = kDisconnected;
        m_Players.clear();
        SendScriptMessage(kDisconnectedFromServer, id);
    }
}

// Server side of the join: checks the request, records the player, then sends the welcome and the
// buffered calls before telling scripts.
void NetworkManager::AcceptClient(const Packet& packet)
{
    if (m_PeerType != kServer)
    {
        NetworkError(this, "Dropped a join request from %s: this peer is not a server",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    // FindPlayerID gives -1 for an unknown address. Without this check a repeated request would
    // add a second record for the same address and use up another ID, scope slot and set of
    // batches.
    if (FindPlayerID(packet.systemAddress) != -1)
    {
        NetworkError(this, "Dropped a second join request from %s", packet.systemAddress.ToString().c_str());
        return;
    }
    BitStream request(packet.data, packet.length);
    request.IgnoreBytes(1);
    int32_t version = 0;
    // Read before anything is allocated, so a short request leaves no half-made player behind.
    if (!request.ReadInt32(version))
        return DropMalformed(packet, "join request");
    NetworkFull(this, "Network protocol version %d connected", version);

    ConnectedPlayer player;
    player.playerID = ++m_LastPlayerID;
    player.scopeSlot = AllocateScopeSlot();
    player.address = packet.systemAddress;
    player.guid = packet.guid.ToString();
    // The list gets a copy. The code below keeps using the local record, which stays valid
    // whatever happens to the list.
    m_Players.push_back(player);

    int batchSize = m_Allocator.GetBatchSize();
    // Division rounded up, so the player gets at least the minimum number of view IDs. With a
    // minimum of 100, a batch size of 50 gives 99 / 50 + 1 = 2 batches, and a size of 40 gives 99
    // / 40 + 1 = 3.
    int batches = (m_MinimumAllocatableViewIDs - 1) / batchSize + 1;
    // ReceiveWelcome reads these fields in the same order, so both must change together: ID byte,
    // the constant 1, server ID, new player ID, batch size, batch count, then one 32-bit number
    // per batch.
    m_BitStream.Reset();
    m_BitStream.WriteUInt8(kMsgWelcome);
    m_BitStream.WriteInt32(1);
    m_BitStream.WriteInt32(m_PlayerID);
    m_BitStream.WriteInt32(player.playerID);
    m_BitStream.WriteInt32(batchSize);
    m_BitStream.WriteInt32(batches);
    for (int i = 0; i < batches; ++i)
        m_BitStream.WriteInt32(int32_t(m_Allocator.AddBatchOwner(player.playerID)));
    NetworkFull(this, "Allocated %d batches of size %d for player %d", batches, batchSize, player.playerID);
    if (m_Peer->Send(m_BitStream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, packet.systemAddress, false))
        NetworkInfo(this, "Sent initalization to player %d", player.playerID);
    else
        NetworkError(this, "Failed to send initialization message to new client");
    // Follows the welcome, which gives the client its ID and view-ID batches before the calls that
    // may refer to views.
    SendBufferedRPCs(player);
    SendScriptMessage(kPlayerConnected, player.playerID);
}

// Client side of the join: checks the whole packet first, then takes over the IDs and batches and
// becomes a client.
void NetworkManager::ReceiveWelcome(const Packet& packet)
{
    if (m_PeerType == kServer || packet.systemAddress != m_ServerAddress)
    {
        NetworkError(this, "Dropped a welcome from %s, which is not our server",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    BitStream welcome(packet.data, packet.length);
    welcome.IgnoreBytes(1);
    int32_t one = 0, serverID = 0, ownID = 0, batchSize = 0, batchCount = 0;
    // The count is checked against the bits really left: 3 batches need 96. Negative counts are
    // rejected before the cast, and the 64-bit product cannot overflow.
    if (!welcome.ReadInt32(one) || !welcome.ReadInt32(serverID) || !welcome.ReadInt32(ownID) ||
        !welcome.ReadInt32(batchSize) || !welcome.ReadInt32(batchCount) || batchSize <= 0 || batchCount < 0 ||
        batchCount > kMaxWelcomeBatches || uint64_t(batchCount) * 32 > welcome.GetNumberOfUnreadBits())
        return DropMalformed(packet, "welcome");
    m_PlayerID = ownID;
    // The allocator is reset before the loop, so the batches received below belong to this
    // session's IDs.
    m_Allocator.Reset(batchSize, m_MinimumAllocatableViewIDs, serverID, ownID);
    for (int32_t i = 0; i < batchCount; ++i)
    {
        int32_t batch = 0;
        // The result needs no check, since the size test above guarantees 32 bits for each batch.
        welcome.ReadInt32(batch);
        m_Allocator.ReceiveBatch(uint32_t(batch));
    }
    ConnectedPlayer server;
    server.playerID = serverID;
    server.scopeSlot = 0;
    server.address = packet.systemAddress;
    m_Players.clear();
    m_Players.push_back(server);
    // Role, server record and sending groups are in place before scripts hear of the connection,
    // so they can use the network from that message on.
    m_PeerType = kClient;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    SendScriptMessage(kConnectedToServer, 0, false);
    NetworkInfo(this, "Set player ID to %d\n", m_PlayerID);
}

// Tells scripts first and erases afterwards, so they can still look up the leaving player while
// handling the message.
void NetworkManager::RemovePlayer(const NetKit::SystemAddress& address)
{
    auto found = std::find_if(m_Players.begin(), m_Players.end(),
                              [&](const ConnectedPlayer& player) { return player.address == address; });
    if (found == m_Players.end())
    {
        NetworkError(this, "A client which was not in the connected player list disconnected. ???");
        return;
    }
    found->disconnecting = true;
    // Copied out because scripts may change the list during the message, which would make the
    // iterator invalid.
    int playerID = found->playerID, slot = found->scopeSlot;
    SendScriptMessage(kPlayerDisconnected, playerID);
    if (slot >= 0 && size_t(slot) < m_UsedScopeSlots.size())
        m_UsedScopeSlots[size_t(slot)] = false;
    // Scripts may have changed the list while they heard of the leave.
    found = std::find_if(m_Players.begin(), m_Players.end(),
                         [&](const ConnectedPlayer& player) { return player.playerID == playerID; });
    if (found != m_Players.end())
        m_Players.erase(found);
}

// Checks a state update step by step (layout, view, group, right to send it) and only then lets
// the view read the rest of the stream.
void NetworkManager::ReceiveState(const Packet& packet)
{
    BitStream stream(packet.data, packet.length);
    uint8_t id = 0;
    stream.ReadUInt8(id);
    NetworkMessageInfo info;
    if (id == NetKit::kIdTimestamp)
    {
        int64_t time = 0;
        if (!stream.ReadInt64(time) || !stream.ReadUInt8(id))
            return DropMalformed(packet, "state");
        // Milliseconds to seconds: 12500 becomes 12.5. Without a timestamp prefix the field keeps
        // its default.
        info.timeStamp = double(time) / 1000.0;
    }
    NetworkViewID viewID;
    if (!viewID.Unpack(stream))
        return DropMalformed(packet, "state");
    info.viewID = viewID;
    info.sender = FindPlayerID(packet.systemAddress);
    // The lookup's own log is switched off because the warning below names the view.
    NetworkView* view = ViewIDToNetworkView(viewID, false);
    if (view == nullptr)
    {
        NetworkWarning(this, "Received state update for view id' %s' but the NetworkView doesn't exist",
                       viewID.ToString().c_str());
        return;
    }
    if (!IsReceivingEnabled(packet.systemAddress, view->GetGroup()))
    {
        NetworkInfo(this, "Received state update for view '%s' and ignored it because the channel %d is disabled.\n",
                    viewID.ToString().c_str(), view->GetGroup());
        return;
    }
    if (m_PeerType == kClient)
    {
        // The owner's own state is the authority, so an update sent back to it must not overwrite
        // it.
        if (view->GetOwnerAddress() == m_Peer->GetInternalID())
        {
            NetworkError(this, "State update for an object this players owns has been received. Packet was ignored.");
            return;
        }
        if (packet.systemAddress != m_ServerAddress)
        {
            NetworkError(this,
                         "State update was received from someone else than the server. Packet was ignored. Sender "
                         "was %s",
                         packet.systemAddress.ToString().c_str());
            return;
        }
    }
    else if (m_PeerType == kServer && m_Allocator.FindOwner(viewID) != info.sender)
    {
        // A client may only update the views it owns.
        NetworkError(this, "Dropped a state update for view '%s' from %s, which does not own it",
                     viewID.ToString().c_str(), packet.systemAddress.ToString().c_str());
        return;
    }
    // The stream now stands just after the view ID, where the view's own data begins.
    view->UnpackState(stream, info, id);
}

// Reads a player ID, a view ID and a group mask, and passes them to RemoveRPCs to take matching
// calls out of the buffer.
void NetworkManager::ReceiveRemoveRPCs(const Packet& packet)
{
    // Only a server acts on this message; other peers refuse it with the same log line as a
    // malformed packet.
    if (m_PeerType != kServer)
        return DropMalformed(packet, "remove-RPCs");
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBytes(1);
    int32_t playerID = 0, mask = 0;
    NetworkViewID viewID;
    if (!stream.ReadInt32(playerID) || !viewID.Unpack(stream) || !stream.ReadInt32(mask))
        return DropMalformed(packet, "remove-RPCs");
    // The mask travels as a signed number but is used as 32 group bits, so -1 becomes 0xFFFFFFFF
    // and selects all groups.
    RemoveRPCs(playerID, viewID, uint32_t(mask));
}
