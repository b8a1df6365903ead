// Script remote procedure calls: building a call around its parameters, sending it to the
// server, every player or one player, relaying calls that reach a server, the buffer late
// joiners receive, and the group switches.
//
// A call's payload: the view ID (packed), the 3-bit mode (target in bits 0-1: 0 server, 1 others,
// 2 all, 3 one player; bit 2 buffered), for mode 3 a relay bit and, when set, the int32 final
// target; then the parameters.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPCInvoke.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

using NetKit::BitStream;

namespace
{
// The low two bits hold one target value and kModeBuffered is a separate flag, so code masks with
// 3 before comparing targets. For example, mode 6 is a buffered call to all: 6 & 3 = 2 and 6 & 4 =
// 4.
const int kModeServer = 0, kModeOthers = 1, kModeAll = 2, kModeTarget = 3, kModeBuffered = 4;

// Keeps only the three bits that go on the wire. ReadMode must read the same width, or everything
// after the mode is misaligned.
void WriteMode(BitStream& stream, int mode)
{
    uint8_t bits = uint8_t(mode & 7);
    stream.WriteBits(&bits, 3);
}

bool ReadMode(BitStream& stream, int& mode)
{
    // Zeroed first because the read fills just three bits and the whole byte is then copied into
    // the mode.
    uint8_t bits = 0;
    if (!stream.ReadBits(&bits, 3))
        return false;
    mode = bits;
    return true;
}
} // namespace

// The gate both send paths pass first. It returns null after logging when there is no running
// connection or when sending is switched off for this view's group. The callers then stop at once,
// so a blocked call to all does not run locally either.
NetworkManager* NetworkView::ManagerForRPC(const std::string& name)
{
    if (m_Manager == nullptr || m_Manager->GetPeerType() == NetworkManager::kDisconnected)
    {
        NetworkError(this, "Can't send RPC function since no connection was started.");
        return nullptr;
    }
    if (!m_Manager->GetSendingGlobal(m_Group))
    {
        NetworkInfo(this, "RPC %s is ignored since the group of its network view is disabled.", name.c_str());
        return nullptr;
    }
    return m_Manager;
}

// One stream serves both the local run and the send. It is written in the order OnScriptRPC reads
// it: view ID, mode, parameters.
void NetworkView::RPCCall(const std::string& name, int mode, void* managedArguments)
{
    NetworkManager* manager = ManagerForRPC(name);
    if (manager == nullptr)
        return;
    BitStream stream;
    m_ViewID.Pack(stream);
    WriteMode(stream, mode);
    // The bit position of the first parameter, kept so that the local run can skip the view ID and
    // the mode.
    uint32_t parametersStart = stream.GetNumberOfBitsUsed();
    // A failed pack ends the call before anything has run or been sent, so no peer sees a
    // half-written call.
    if (GetGameObjectPtr() == nullptr || !PackRPCParameters(GetGameObject(), name, stream, managedArguments, *this))
        return;
    // A call to all runs on the caller here, because the network never brings it back: RelayRPC
    // excludes the sender when the server forwards it.
    if ((mode & 3) == kModeAll)
    {
        stream.SetReadOffset(parametersStart);
        InvokeRPC(GetGameObject(), name, stream, manager->GetInternalAddress(), manager->GetKitTime(), m_ViewID, *this);
    }
    manager->SendRPC(name, mode, stream, m_ViewID, m_Group);
}

// A target in this peer's own player list is called directly with a relay bit of 0. Otherwise a
// client asks the server to forward: for an unknown player 5 it writes relay bit 1 and the int32
// 5, then sends to player 0. The server has nobody to ask, so there an unknown target is an error.
void NetworkView::RPCCallSpecificTarget(const std::string& name, int targetPlayer, void* managedArguments)
{
    NetworkManager* manager = ManagerForRPC(name);
    if (manager == nullptr)
        return;
    BitStream stream;
    m_ViewID.Pack(stream);
    WriteMode(stream, kModeTarget);
    ConnectedPlayer* target = manager->FindPlayer(targetPlayer);
    if (target != nullptr)
        stream.WriteBit(false);
    else if (manager->GetPeerType() == NetworkManager::kServer)
    {
        NetworkError(this, "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    else
    {
        stream.WriteBit(true);
        stream.WriteInt32(targetPlayer);
        target = manager->FindPlayer(0);
    }
    // The target is still null here when a client has no entry for player 0, so there is nobody to
    // forward the call.
    if (target == nullptr || GetGameObjectPtr() == nullptr ||
        !PackRPCParameters(GetGameObject(), name, stream, managedArguments, *this))
        return;
    ConnectedPlayer copy = *target;
    manager->SendRPCToPlayer(name, copy, stream, m_Group);
}

// A client sends only to the server, which reads the mode from the payload and does the forwarding
// and buffering in RelayRPC. A server reaches the players itself and stores the call when the
// buffered bit is set.
void NetworkManager::SendRPC(const std::string& name, int mode, BitStream& stream, const NetworkViewID& viewID,
                             int group)
{
    int64_t now = GetKitTime();
    if (m_PeerType == kClient)
    {
        if (!m_Peer->RPC(name.c_str(), stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ServerAddress,
                         false, &now))
            NetworkError(this, "Couldn't send RPC function '%s' to server\n", name.c_str());
    }
    else if (m_PeerType == kServer)
    {
        // The unassigned address matches no connected player, so nobody is left out of the send.
        SendRPCToAll(name, stream, NetKit::kUnassignedSystemAddress, &now, group);
        NetworkInfo(this, "Sent RPC call '%s' to all connected clients\n", name.c_str());
        // Stored under this peer's own player ID, which RemoveRPCs can later filter on.
        if (mode & kModeBuffered)
            AddRPCToBuffer(name, m_PlayerID, viewID, group, stream);
    }
}

void NetworkManager::SendRPCToAll(const std::string& name, BitStream& stream, const NetKit::SystemAddress& excluded,
                                  const int64_t* time, int group)
{
    // The loop walks a copy, so a change to m_Players while sending cannot invalidate the
    // iteration.
    std::vector<ConnectedPlayer> players = m_Players;
    for (const ConnectedPlayer& player : players)
    {
        // Bit n of sendingGroups stands for group n: with a mask of 0x9, groups 0 and 3 are sent.
        // The & 31 keeps the shift below the mask's 32 bits, as a larger shift is undefined.
        if (player.address == excluded || !((player.sendingGroups >> (group & 31)) & 1) || player.disconnecting)
            continue;
        if (!m_Peer->RPC(name.c_str(), stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, player.address,
                         false, time))
            NetworkError(this, "Couldn't send RPC function '%s'\n", name.c_str());
    }
}

void NetworkManager::SendRPCToPlayer(const std::string& name, const ConnectedPlayer& player, BitStream& stream,
                                     int group)
{
    // A group that is off for this player drops the call without a log line, unlike the global
    // switch tested in ManagerForRPC.
    if (!((player.sendingGroups >> (group & 31)) & 1))
        return;
    int64_t now = GetKitTime();
    if (!m_Peer->RPC(name.c_str(), stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, player.address, false,
                     &now))
        NetworkError(this, "Couldn't send RPC function '%s'\n", name.c_str());
}

void NetworkManager::RelayRPCToPlayer(const std::string& name, BitStream& stream, int playerID)
{
    ConnectedPlayer* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError(this, "Couldn't relay RPC call '%s' because the player %d is not connected", name.c_str(),
                     playerID);
        return;
    }
    // The forwarded call is stamped with this peer's current time, whereas RelayRPC passes on the
    // time stamp of the original call.
    int64_t now = GetKitTime();
    if (!m_Peer->RPC(name.c_str(), stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, player->address, false,
                     &now))
        NetworkError(this, "Couldn't relay RPC call '%s'", name.c_str());
}

// Forwards a call that reached the server, leaving out its sender, which has already run a call to
// all and must not run a call to others. The target and the buffer flag are tested separately:
// mode 5 is forwarded (5 & 3 = 1) and also stored (5 & 4 = 4).
void NetworkManager::RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group, int64_t time,
                              const NetKit::SystemAddress& sender, BitStream& stream)
{
    if (m_PeerType != kServer)
        return;
    NetworkFull(this, "Relay RPC - name: %s - mode %d - sender %s", name.c_str(), mode, sender.ToString().c_str());
    if ((mode & 3) == kModeOthers || (mode & 3) == kModeAll)
        SendRPCToAll(name, stream, sender, &time, group);
    // Stored under the player who made the call, not the server, so that RemoveRPCs for that
    // player finds it.
    if (mode & kModeBuffered)
        AddRPCToBuffer(name, FindPlayerID(sender), viewID, group, stream);
}

void NetworkManager::AddRPCToBuffer(const std::string& name, int playerID, const NetworkViewID& viewID, int group,
                                    const BitStream& stream)
{
    // The entry is created in the buffer and filled there, so the finished stream never has to be
    // copied or moved in.
    m_RPCBuffer.emplace_back();
    BufferedRPC& call = m_RPCBuffer.back();
    call.name = name;
    call.viewID = viewID;
    call.playerID = playerID;
    call.group = group;
    // Copies the whole payload, view ID and mode included, so that a late joiner can handle it in
    // OnScriptRPC like a live call. The buffer needs its own bits because the caller's stream is a
    // local that soon goes away.
    call.stream.WriteBits(stream.GetData(), stream.GetNumberOfBitsUsed(), false);
    NetworkInfo(this, "Added RPC '%s' to buffer.", name.c_str());
}

// Replays the buffer in the order the calls were added, on one reliable ordered channel, so the
// newcomer receives them in that order. They carry the current time, not the time of the original
// calls.
void NetworkManager::SendBufferedRPCs(const ConnectedPlayer& player)
{
    int64_t now = GetKitTime();
    for (const BufferedRPC& call : m_RPCBuffer)
        if (!m_Peer->RPC(call.name.c_str(), call.stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0,
                         player.address, false, &now))
            NetworkError(this, "Couldn't send buffered RPCs to client");
}

// A client only asks the server to remove, since the server is where calls are buffered. Elsewhere
// a call is erased when it passes all three filters, of which a player ID of -1 and an unassigned
// view ID accept everything. A groupMask of 0x5 selects groups 0 and 2, and a mask of 0 removes
// nothing.
void NetworkManager::RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (m_PeerType == kClient)
    {
        // The stream is a member that is reused, so it must be emptied or earlier contents would
        // go out with this message.
        m_BitStream.Reset();
        m_BitStream.WriteUInt8(kMsgRemoveRPCs);
        m_BitStream.WriteInt32(playerID);
        viewID.Pack(m_BitStream);
        m_BitStream.WriteInt32(int32_t(groupMask));
        if (m_Peer->Send(m_BitStream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_ServerAddress, false))
            NetworkInfo(this, "Sent remove RPCs player command to server");
        else
            NetworkError(this, "Failed to send remove RPCs command to network");
        return;
    }
    int removed = 0;
    // The loop header has no increment: a kept call advances the iterator, while erase already
    // returns the next one.
    for (auto call = m_RPCBuffer.begin(); call != m_RPCBuffer.end();)
    {
        bool matches = ((groupMask >> (call->group & 31)) & 1) && (viewID.IsUnassigned() || call->viewID == viewID) &&
                       (playerID == -1 || call->playerID == playerID);
        if (!matches)
        {
            ++call;
            continue;
        }
        NetworkInfo(this, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.", call->name.c_str(),
                    call->viewID.ToString().c_str(), call->playerID, call->group);
        call = m_RPCBuffer.erase(call);
        ++removed;
    }
    NetworkInfo(this, "%d RPC function were removed with RemoveRPC", removed);
}

// Receives a call in three possible ways: a server forwards it to one player, or the call is
// relayed and then run here, or it is dropped. The header is read first, because the mode decides
// whether a relay bit follows.
void NetworkManager::OnScriptRPC(const NetKit::RPCParameters& call)
{
    BitStream stream;
    stream.WriteBits(call.input, call.numberOfBitsOfData, false);
    std::string name = call.functionName;
    NetworkViewID viewID;
    int mode = 0;
    if (!viewID.Unpack(stream) || !ReadMode(stream, mode))
    {
        NetworkError(this, "Dropped a malformed RPC '%s' from %s", name.c_str(), call.sender.ToString().c_str());
        return;
    }
    NetworkFull(this, "Received RPC '%s'- mode %d - sender %s", name.c_str(), mode & 3, call.sender.ToString().c_str());
    bool relay = false;
    // Only mode 3 carries a relay bit. Reading it also moves past it, so when it is 0 the stream
    // already stands at the first parameter and the call goes on to run here.
    if ((mode & 3) == kModeTarget && stream.ReadBit(relay) && relay)
    {
        int32_t target = 0;
        // Only a server may forward, so a client that receives a set relay bit drops the call.
        if (m_PeerType != kServer || !stream.ReadInt32(target))
        {
            NetworkError(this, "Dropped a malformed RPC '%s' from %s", name.c_str(), call.sender.ToString().c_str());
            return;
        }
        // The header is rebuilt with the relay bit cleared and without the int32 target, so the
        // final player runs the call instead of trying to forward it again. What is still unread
        // in the incoming stream is exactly the parameters.
        BitStream relayed;
        viewID.Pack(relayed);
        WriteMode(relayed, mode);
        relayed.WriteBit(false);
        relayed.WriteFromStream(stream, stream.GetNumberOfUnreadBits());
        RelayRPCToPlayer(name, relayed, target);
        return;
    }
    NetworkView* view = ViewIDToNetworkView(viewID, false);
    if (view == nullptr)
    {
        NetworkWarning(this, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                       name.c_str(), viewID.ToString().c_str());
        return;
    }
    // Tested before the relay, so a group closed for this sender also stops the server from
    // forwarding or buffering the call. An address that belongs to no player counts as closed.
    if (!IsReceivingEnabled(call.sender, view->GetGroup()))
    {
        NetworkInfo(this, "RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    // Kept because the read pointer goes back to the start for the relay and must return to the
    // first parameter for the local run.
    uint32_t parameters = stream.GetReadOffset();
    // Relaying forwards the whole payload; the invocation reads the parameters after it.
    stream.ResetReadPointer();
    RelayRPC(name, mode, viewID, view->GetGroup(), call.remoteTimestamp, call.sender, stream);
    stream.SetReadOffset(parameters);
    // A view without a game object still has its calls relayed; only the local run is skipped.
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRPC(view->GetGameObject(), name, stream, call.sender, call.remoteTimestamp, viewID, *view);
}

void NetworkManager::SetReceivingEnabled(int playerID, int group, bool enabled)
{
    ConnectedPlayer* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError(this, "SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    // Group 3 gives the bit 0x8: enabling it turns a mask of 0x1 into 0x9, and disabling it turns
    // 0x9 back into 0x1. Repeating either call changes nothing.
    uint32_t bit = 1u << (group & 31);
    player->receivingGroups = enabled ? (player->receivingGroups | bit) : (player->receivingGroups & ~bit);
}

// Controls what this peer sends to one player. The mask is tested for each receiver in
// SendRPCToAll and SendRPCToPlayer, and through IsSendingEnabled when a view sends its state as a
// server.
void NetworkManager::SetSendingEnabled(int playerID, int group, bool enabled)
{
    ConnectedPlayer* player = FindPlayer(playerID);
    if (player == nullptr)
    {
        NetworkError(this, "SetSendingEnabled failed because the player is not connected.");
        return;
    }
    uint32_t bit = 1u << (group & 31);
    player->sendingGroups = enabled ? (player->sendingGroups | bit) : (player->sendingGroups & ~bit);
    NetworkInfo(this, enabled ? "Enabling sending group %d for player %d" : "Disabling sending group %d for player %d",
                group, playerID);
}

// Not tied to a player, so it needs no lookup and can be set while nobody is connected.
void NetworkManager::SetSendingGlobal(int group, bool enabled)
{
    uint32_t bit = 1u << (group & 31);
    m_SendingEnabledGroups = enabled ? (m_SendingEnabledGroups | bit) : (m_SendingEnabledGroups & ~bit);
}

// An unknown address gives false, so calls from a peer that is not in the player list are ignored.
bool NetworkManager::IsReceivingEnabled(const NetKit::SystemAddress& address, int group) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return (player.receivingGroups >> (group & 31)) & 1;
    return false;
}

bool NetworkManager::IsSendingEnabled(const NetKit::SystemAddress& address, int group) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return (player.sendingGroups >> (group & 31)) & 1;
    NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                address.ToString().c_str());
    return false;
}
