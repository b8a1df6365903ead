/*
 * Runs one network session at a time, as server or client, over a single peer that lives as long
 * as the manager. The ways of starting a session begin by ending the old one through Disconnect,
 * except when several addresses are pinged. NetworkUpdate then drives everything from the frame
 * loop: it times out pending pings, starts queued ping measurements, hands received packets to the
 * master server code or the dispatcher, and sends state at the configured rate. Ping measurements
 * run on a separate thread, one at a time, and the player list answers questions about IDs,
 * addresses and ports.
 */
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"

#include <chrono>
#include <thread>

namespace
{
// View IDs in one batch, given to the allocator when a server starts.
const int kBatchSize = 50;
} // namespace

// Orders by the first word that differs, so {1, 9, 0, 0} comes before {2, 0, 0, 0}. The asset
// table looks prefabs up by this key, which needs a strict order: equal GUIDs must give false both
// ways.
bool NetworkAssetGUID::operator<(const NetworkAssetGUID& other) const
{
    for (int i = 0; i < 4; ++i)
        if (data[i] != other.data[i])
            return data[i] < other.data[i];
    return false;
}

bool NetworkAssetGUID::operator==(const NetworkAssetGUID& other) const { return !(*this < other) && !(other < *this); }

template<class TransferFunction> void NetworkAssetGUID::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(data[0], "data[0]");
    transfer.Transfer(data[1], "data[1]");
    transfer.Transfer(data[2], "data[2]");
    transfer.Transfer(data[3], "data[3]");
}
INSTANTIATE_TEMPLATE_TRANSFER(NetworkAssetGUID)

int GetNetworkDebugLevel()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetDebugLevel() : 0;
}

// Fractions are dropped, so the difference between two readings can be almost a second off the
// real time passed.
int64_t GetWallClockSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

NetworkManager* GetNetworkManagerPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kNetworkManager);
    // The slot holds a plain Object, so the class ID is checked before the cast; callers get null
    // for an empty slot or another class.
    return object != nullptr && object->GetClassID() == ClassID(NetworkManager) ? static_cast<NetworkManager*>(object)
                                                                                : nullptr;
}

// Ends in the same idle state that a finished session leaves, because Disconnect sets the session
// fields; the start time is the zero point for the state timer in NetworkUpdate.
NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Peer(new NetKit::Peer), m_StartTime(NetKit::GetTime())
{
    RegisterInternalRPCs();
    Disconnect(0, true);
    ResetEndpoints();
}

void NetworkManager::MainThreadCleanup()
{
    if (m_Peer)
        m_Peer->Shutdown(0);
    // The ping thread uses this object, so it must have ended before the members go. Only then are
    // the waiting pings released.
    JoinPingThread();
    DropQueuedPings();
    ForgetViews();
    Super::MainThreadCleanup();
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Only the GUID-to-prefab table is serialized. The reverse one, which Instantiate searches by
    // instance ID, is rebuilt after each load; if two GUIDs name one prefab, the later entry wins.
    m_PrefabToAsset.clear();
    for (const auto& entry : m_AssetToPrefab)
        m_PrefabToAsset[entry.second.GetInstanceID()] = entry.first;
}

template<class TransferFunction> void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kMetaInnerField);
}

void NetworkManager::SendScriptMessage(const MessageIdentifier& message, int value, bool hasValue)
{
    MessageData data;
    if (hasValue)
        data.SetInt(value);
    SendMessageToEveryActiveGameObject(message, data);
}

// Returns kConnectionOk once the socket is open, even when the facilitator cannot be reached,
// which is only logged.
int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    // Passing false keeps the incoming password and the security layer, which a game sets up
    // before it starts the server.
    Disconnect(200, false);
    m_MaxConnections = connections;
    if (useNat != m_UseNat)
        m_UseNat = useNat;
    // Two slots more than the players need leave room for connections the server opens itself,
    // such as the one to the facilitator. With 32 connections the peer gets 34 slots, while
    // incoming ones are capped at 32 below.
    if (connections < 0 || listenPort < 0 || listenPort > 65535 ||
        !m_Peer->Startup(unsigned(connections) + 2, uint16_t(listenPort)))
    {
        NetworkError(this, "Failed to initialize network interface. Is the listen port already in use?");
        return kCreateSocketOrThreadFailure;
    }
    m_Peer->SetMaximumIncomingConnections(unsigned(connections));
    m_PlayerID = 0;
    m_LastPlayerID = 0;
    m_SendingEnabledGroups = 0xFFFFFFFFu;
    // The allocator starts empty, and the first batch goes to player 0, the server itself, so it
    // can allocate view IDs at once.
    m_Allocator.Reset(kBatchSize, m_MinimumAllocatableViewIDs, 0, -1);
    m_Allocator.AddServerBatch(m_Allocator.AddBatchOwner(0));
    NetworkInfo(this, "Running as server. Player ID is 0.");
    m_PeerType = kServer;
    if (m_UseNat && !m_Peer->IsConnected(m_FacilitatorAddress))
    {
        // No default host is configured: an unset address must be set by the game.
        if (m_FacilitatorAddress.address == 0)
            NetworkError(this, "Cannot resolve facilitator address, make sure you are connected to the internet "
                               "before connecting to a server with NAT punchthrough enabled");
        else if (!m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0))
            NetworkError(this, "Failed to connect to NAT facilitator\n");
    }
    SendScriptMessage(kServerInitialized, 0);
    return kConnectionOk;
}

// Unlike the server's start, this also resets the password and security settings. On return the
// peer type is still kDisconnected, so a result of kConnectionOk means the attempt has begun, not
// that the client has joined.
int NetworkManager::Connect(const std::string& host, int remotePort, int listenPort, const std::string& password)
{
    Disconnect(200, true);
    if (listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(2, uint16_t(listenPort)))
    {
        NetworkError(this, "Failed to initialize network connection before connecting.");
        return kCreateSocketOrThreadFailure;
    }
    return ClientConnectCore(host, remotePort, password);
}

int NetworkManager::ClientConnectCore(const std::string& host, int remotePort, const std::string& password)
{
    m_UseNat = false;
    // The range is checked before the cast, which would otherwise wrap: 65536 would become port 0.
    if (remotePort < 0 || remotePort > 65535 ||
        !m_Peer->Connect(host.c_str(), uint16_t(remotePort), password.data(), password.size()))
    {
        NetworkError(this, "Failed to connect. This is caused by an incorrect parameters, internal error or too many "
                           "existing connections.");
        return kIncorrectParameters;
    }
    NetworkInfo(this, "Running as client. No player ID set yet.");
    return kConnectionOk;
}

// With several candidates it only pings each of them, and NetworkUpdate reports a failure if the
// wait runs out. A single host needs no choice and goes directly through Connect.
int NetworkManager::ConnectToAddressList(const std::vector<std::string>& hosts, int remotePort, int listenPort,
                                         const std::string& password)
{
    if (hosts.empty())
    {
        NetworkError(this, "Empty host IP list given in Connect\n");
        return kEmptyConnectTarget;
    }
    if (hosts.size() == 1)
        return Connect(hosts[0], remotePort, listenPort, password);
    // No connection is opened in this function, so the password has to be kept until one is.
    m_ConnectPassword = password;
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        // Starts the peer at the first host that is not empty; later hosts find it active and
        // share its socket.
        if (!m_Peer->IsActive() && (listenPort < 0 || listenPort > 65535 || !m_Peer->Startup(2, uint16_t(listenPort))))
        {
            NetworkError(this, "Failed to initialize network connection before connecting.");
            return kCreateSocketOrThreadFailure;
        }
        m_Peer->Ping(host.c_str(), uint16_t(remotePort));
        m_PingConnectPending = true;
        m_PingConnectStart = GetWallClockSeconds();
    }
    return kConnectionOk;
}

// Connects to the facilitator first and remembers which server is wanted; the server itself is not
// contacted here.
int NetworkManager::ConnectThroughNAT(uint64_t targetGuid, const std::string& password)
{
    m_UseNat = true;
    Disconnect(200, true);
    if (!m_Peer->Startup(2, 0))
    {
        NetworkError(this, "Failed to initialize network connection before connecting.");
        return kCreateSocketOrThreadFailure;
    }
    // The facilitator has no default host here: an unset one cannot be reached.
    if (m_FacilitatorAddress.address == 0 ||
        !m_Peer->Connect(m_FacilitatorAddress.ToString(false).c_str(), m_FacilitatorAddress.port, "", 0))
    {
        NetworkError(this, "Failed to connect to NAT facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
        return kCreateSocketOrThreadFailure;
    }
    NetworkInfo(this, "Sent connect request to facilitator at %s\n", m_FacilitatorAddress.ToString().c_str());
    // Stored only now because Disconnect above clears the password.
    m_ConnectPassword = password;
    m_NATTargetGUID = targetGuid;
    return kConnectionOk;
}

// Brings the manager back to the idle state and can be called when no session runs. The NAT
// setting, the endpoints and the minimum view ID count are left alone. resetSettings also drops
// the security layer and the incoming password.
void NetworkManager::Disconnect(uint32_t timeoutMilliseconds, bool resetSettings)
{
    ForgetMasterServerRegistration();
    m_Peer->Shutdown(timeoutMilliseconds);
    // Scripts are told before the fields below are cleared: the peer is already shut down, but the
    // player list and player ID still describe the old session. An idle manager sends no message.
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendScriptMessage(kDisconnectedFromServer, NetKit::kIdDisconnectionNotification);
    if (resetSettings)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword("", 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    // A queue that was paused in the old session would otherwise keep the next one from receiving
    // packets.
    m_MessageQueueRunning = true;
    m_SendingEnabledGroups = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_ServerAddress = NetKit::kUnassignedSystemAddress;
    m_ConnectPassword.clear();
    m_PingConnectPending = false;
    m_LastPlayerID = 0;
    m_PlayerID = -1;
    // Lets the first state update go out without waiting: at a rate of 15 the test in
    // NetworkUpdate becomes now > 0.067 - 1.
    m_LastStateSendTime = -1.0;
    m_UsedScopeSlots.clear();
    ClearViewConnectionStates();
}

void NetworkManager::CloseConnection(int playerID, bool sendNotice)
{
    NetKit::SystemAddress address = FindPlayerAddress(playerID);
    if (address.IsUnassigned())
    {
        NetworkError(this, "Couldn't close connection because the player is not connected.");
        return;
    }
    // Only the peer is told; the entry in the player list is not removed here.
    m_Peer->CloseConnection(address, sendNotice);
}

void NetworkManager::InitializeSecurity()
{
    // Security has to be set up while the peer is idle. It then lasts through InitializeServer,
    // but Connect switches it off again.
    if (m_Peer->IsActive())
    {
        NetworkError(this, "You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity();
}

std::string NetworkManager::GetIncomingPassword() const { return m_Peer->GetIncomingPassword(); }

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    m_Peer->SetIncomingPassword(password.data(), password.size());
}

bool NetworkManager::IsPasswordProtected() const { return !m_Peer->GetIncomingPassword().empty(); }

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    // Kept here as well because InitializeServer resets the allocator and passes this value in
    // again.
    m_MinimumAllocatableViewIDs = count;
    m_Allocator.SetMinimumAvailable(count);
}

void NetworkManager::SetMaxConnections(int count)
{
    // -1 closes the door to newcomers by setting the limit to the present number of players: with
    // 5 listed it becomes 5. Other negative values are ignored.
    if (count == -1)
        count = int(m_Players.size());
    if (count < 0)
        return;
    m_Peer->SetMaximumIncomingConnections(unsigned(count));
    m_MaxConnections = count;
}

int64_t NetworkManager::GetKitTime() const { return NetKit::GetTime(); }

double NetworkManager::GetTime() const { return double(NetKit::GetTime()) / 1000.0; }

void NetworkManager::MoveFacilitator(const NetKit::SystemAddress& facilitator,
                                     const NetKit::SystemAddress& oldMasterServer)
{
    m_Peer->CloseConnection(m_FacilitatorAddress, true);
    m_ReplacedFacilitatorAddress = m_FacilitatorAddress;
    bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_FacilitatorAddress = facilitator;
    if (wasConnected && !m_Peer->Connect(facilitator.ToString(false).c_str(), facilitator.port, "", 0))
        NetworkError(this, "Internal problem connecting to new facilitator address");
    m_MasterServerAddressCopy = oldMasterServer;
}

void NetworkManager::StartPing(NetworkPing& ping)
{
    // Keeps the ping alive while it waits or is measured. The matching Release comes from the ping
    // thread, or from DropQueuedPings if its turn does not come.
    ping.Retain();
    if (m_PingThreadRunning.load())
        m_PingQueue.push_back(&ping);
    else
        RunPingThread(ping);
}

void NetworkManager::RunPingThread(NetworkPing& ping)
{
    // The previous thread may have finished but still be joinable, and assigning over a joinable
    // std::thread ends the program.
    JoinPingThread();
    // Set before the thread starts; set inside it, a second StartPing could still read false and
    // start another measurement.
    m_PingThreadRunning.store(true);
    m_PingThread = std::thread([this, &ping] {
        MeasurePing(ping);
        ping.Release();
        // The last step, so whoever reads false knows that the ping has been released and that a
        // join will be short.
        m_PingThreadRunning.store(false);
    });
}

void NetworkManager::JoinPingThread()
{
    if (m_PingThread.joinable())
        m_PingThread.join();
}

void NetworkManager::DropQueuedPings()
{
    for (NetworkPing* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
}

void NetworkManager::NetworkUpdate()
{
    NetKit::Packet* packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    if (m_PingConnectPending)
    {
        int64_t now = GetWallClockSeconds();
        // Both readings are whole seconds: a wait begun at 100 is given up when the clock reads
        // 106.
        if (now - m_PingConnectStart > 5)
        {
            m_PingConnectPending = false;
            NetworkWarning(this, "Unable to connect internally to NAT target(s), no response.");
            SendScriptMessage(kConnectionAttemptFailed, kInternalDirectConnectFailed);
        }
    }
    UpdateConnectionTester();
    // One queued ping is started at most per update, and only when no measurement is running.
    if (!m_PingQueue.empty() && !m_PingThreadRunning.load())
    {
        NetworkPing* next = m_PingQueue.front();
        m_PingQueue.pop_front();
        RunPingThread(*next);
    }
    while (packet != nullptr)
    {
        // The master server code sees each packet first, and only what it does not take is
        // dispatched. The packet is freed either way.
        if (!RouteToMasterServer(*packet))
            DispatchPacket(*packet);
        m_Peer->DeallocatePacket(packet);
        // The flag is read again each time because handling a packet can pause the queue; what is
        // left then stays with the peer.
        packet = m_MessageQueueRunning ? m_Peer->Receive() : nullptr;
    }
    double now = double(NetKit::GetTime() - m_StartTime) / 1000.0;
    // At a rate of 15, a send at 2.000 allows the next one after 2.067. Testing the rate first
    // avoids a division by zero, and a rate of 0 turns state updates off.
    if (m_Peer->IsActive() && m_Sendrate > 0 && now > 1.0 / m_Sendrate + m_LastStateSendTime && !m_Players.empty())
    {
        SendStates();
        // Takes the present time, not the time the update was due, so a long frame is not followed
        // by a burst of catch-up sends.
        m_LastStateSendTime = now;
    }
    std::this_thread::yield();
}

void NetworkManager::NetworkOnApplicationQuit()
{
    Disconnect(100, true);
    // Disconnect leaves these settings in place between sessions, so they are put back here.
    m_MinimumAllocatableViewIDs = 100;
    m_UseNat = false;
    ResetEndpoints();
    m_MaxConnections = 0;
    JoinPingThread();
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// The result points into the player list, so it must not be used after something that can change
// the list. Null means that no such player is listed.
ConnectedPlayer* NetworkManager::FindPlayer(int playerID)
{
    for (ConnectedPlayer& player : m_Players)
        if (player.playerID == playerID)
            return &player;
    return nullptr;
}

int NetworkManager::FindPlayerID(const NetKit::SystemAddress& address) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.address == address)
            return player.playerID;
    return -1;
}

NetKit::SystemAddress NetworkManager::FindPlayerAddress(int playerID) const
{
    for (const ConnectedPlayer& player : m_Players)
        if (player.playerID == playerID)
            return player.address;
    return NetKit::kUnassignedSystemAddress;
}

int NetworkManager::GetLastPing(int playerID) const { return m_Peer->GetLastPing(FindPlayerAddress(playerID)); }

std::string NetworkManager::GetPlayerAddressText(int playerID) const
{
    // This peer's own address comes from the kit instead of the list. The second test matters when
    // idle: m_PlayerID is then -1, and a question about player -1 must not match it.
    if (playerID == m_PlayerID && m_PlayerID >= 0)
        return m_Peer->GetInternalID().ToString(false);
    NetKit::SystemAddress address = FindPlayerAddress(playerID);
    return address.IsUnassigned() ? std::string() : address.ToString(false);
}

int NetworkManager::GetPlayerPort(int playerID) const
{
    if (playerID == m_PlayerID && m_PlayerID >= 0)
        return GetLocalPort();
    NetKit::SystemAddress address = FindPlayerAddress(playerID);
    return address.IsUnassigned() ? 0 : address.port;
}

std::string NetworkManager::GetPlayerGUID(int playerID) const
{
    if (playerID == m_PlayerID && m_PlayerID >= 0)
        return GetLocalGUID();
    NetKit::SystemAddress address = FindPlayerAddress(playerID);
    // An unknown player gives "0" here, where the address text is empty and the port is 0.
    return address.IsUnassigned() ? std::string("0") : m_Peer->GetGuidFromSystemAddress(address).ToString();
}

std::string NetworkManager::GetLocalGUID() const
{
    // The unassigned address stands for this peer itself.
    return m_Peer->GetGuidFromSystemAddress(NetKit::kUnassignedSystemAddress).ToString();
}

int NetworkManager::GetExternalPort() const
{
    // An inactive peer has no port, so 0 is returned without asking it.
    return m_Peer->IsActive() ? m_Peer->GetExternalID(NetKit::kUnassignedSystemAddress).port : 0;
}

int NetworkManager::GetLocalPort() const { return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0; }

NetKit::SystemAddress NetworkManager::GetInternalAddress() const { return m_Peer->GetInternalID(); }

IMPLEMENT_REGISTER_CLASS(NetworkManager)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
