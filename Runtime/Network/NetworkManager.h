#pragma once
// NetworkManager (class 149, manager-context slot 13): the legacy peer-to-peer networking of a
// running game. It owns one peer of the networking kit, the role of this process (0 disconnected,
// 1 server, 2 client), the connected players, the network views, the buffer of remote procedure
// calls late joiners receive and the view-ID batches.
//
// Once per frame, while the game plays, the frame calls NetworkUpdate: the peer's packets go
// through the dispatcher (NetworkMessageDispatch.cpp), and the states of synchronised views are
// sent at the send rate. Everything runs on the main thread; the kit has its own thread.
//
// Invariants:
// - Every packet is checked before it is believed: a short or malformed one is dropped with one
//   log line naming the sender's address; no handler reads past a packet.
// - A client never creates players; a server answers a join only from a connection it accepted.
// - Passwords (incoming, connect, proxy) are never written to the log.
#include "External/NetKit/NetKitAddress.h"
#include "External/NetKit/NetKitBitStream.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/ViewIDBatchAllocator.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace NetKit
{
class Peer;
struct Packet;
struct RPCParameters;
} // namespace NetKit
class NetworkView;
class NetworkPing;
class ConnectionTester;
namespace Kavri
{
class GameObject;
}

// The manager's record of one connected peer (on a client: one record, the server).
struct ConnectedPlayer
{
    int playerID = -1;
    int scopeSlot = -1;
    NetKit::SystemAddress address;
    uint32_t receivingGroups = 0xFFFFFFFFu;
    uint32_t sendingGroups = 0xFFFFFFFFu;
    bool disconnecting = false;
    bool relayed = false;
    std::string guid;
};

// A call kept for players who join later: the whole call payload, as it was sent.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int playerID = -1;
    int group = 0;
    NetKit::BitStream stream;
};

// A prefab's asset GUID: four 32-bit words, ordered word by word.
struct NetworkAssetGUID
{
    uint32_t data[4] = {0, 0, 0, 0};
    bool operator<(const NetworkAssetGUID& other) const;
    bool operator==(const NetworkAssetGUID& other) const;

    // Stored as "GUID": four "unsigned int" words "data[0]" to "data[3]".
    static const char* GetTypeString() { return "GUID"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The engine's own message IDs.
enum NetworkMessage : uint8_t
{
    kMsgStateUpdate = 127,
    kMsgStateUpdateInitial = 128,
    kMsgWelcome = 129,
    kMsgRemoveRPCs = 130,
    kMsgJoinRequest = 131,
    kMsgProxiedJoinRequest = 132,
    kMsgProxiedToServer = 133,
    kMsgProxiedToClient = 134,
    kMsgRelayedFromProxy = 135,
    kMsgProxyServerInit = 136
};

// Results of the connect family and failure codes of "OnFailedToConnect".
enum NetworkConnectionError
{
    kConnectionOk = 0,
    kCreateSocketOrThreadFailure = -2,
    kIncorrectParameters = -3,
    kEmptyConnectTarget = -4,
    kInternalDirectConnectFailed = -5
};

class NetworkManager : public GlobalGameManager
{
    REGISTER_CLASS(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(NetworkManager)

public:
    enum PeerType
    {
        kDisconnected = 0,
        kServer = 1,
        kClient = 2
    };

    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Connections (results are NetworkConnectionError codes).
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& host, int remotePort, int listenPort, const std::string& password);
    int ConnectToAddressList(const std::vector<std::string>& hosts, int remotePort, int listenPort,
                             const std::string& password);
    int ConnectThroughNAT(uint64_t targetGuid, const std::string& password);
    void Disconnect(uint32_t timeoutMilliseconds, bool resetSettings);
    void CloseConnection(int playerID, bool sendNotice);
    void InitializeSecurity();
    std::string GetIncomingPassword() const;
    void SetIncomingPassword(const std::string& password);
    bool IsPasswordProtected() const;

    // Settings.
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool running) { m_MessageQueueRunning = running; }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumAllocatableViewIDs; }
    void SetMinimumAllocatableViewIDs(int count);
    int GetPeerType() const { return m_PeerType; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetLevelPrefix() const { return m_LevelPrefix; }
    void SetLevelPrefix(int prefix) { m_LevelPrefix = prefix; }
    bool GetUseNat() const { return m_UseNat; }
    void SetUseNat(bool use) { m_UseNat = use; }
    int GetMaxConnections() const { return m_MaxConnections; }
    void SetMaxConnections(int count);
    double GetTime() const;
    int64_t GetKitTime() const;
    NetKit::SystemAddress& FacilitatorAddress() { return m_FacilitatorAddress; }
    NetKit::SystemAddress& ConnectionTesterAddress() { return m_ConnectionTesterAddress; }
    NetKit::SystemAddress& ProxyAddress() { return m_ProxyAddress; }
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool use) { m_UseProxy = use; }
    const std::string& GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // Runs the connection tester (created on first use) unless a result is kept and no new test
    // is forced; the result code (ConnectionTester.h).
    int TestConnection(bool natTest, bool forceNewTest);
    void SetConnectionTesterAddress(const NetKit::SystemAddress& address);
    ConnectionTester* GetConnectionTester() { return m_ConnectionTester.get(); }
    // The master server moved the facilitator (and itself, from `oldMasterServer`).
    void MoveFacilitator(const NetKit::SystemAddress& facilitator, const NetKit::SystemAddress& oldMasterServer);
    // Measures the ping on the manager's ping thread, one ping at a time (the manager holds a
    // reference until it is measured); queued pings start from NetworkUpdate.
    void StartPing(NetworkPing& ping);
    bool IsPingThreadRunning() const { return m_PingThreadRunning.load(); }
    size_t GetQueuedPingCount() const { return m_PingQueue.size(); }

    // Players.
    const std::vector<ConnectedPlayer>& GetPlayers() const { return m_Players; }
    ConnectedPlayer* FindPlayer(int playerID);
    int FindPlayerID(const NetKit::SystemAddress& address) const;
    NetKit::SystemAddress FindPlayerAddress(int playerID) const;
    int GetLastPing(int playerID) const;
    std::string GetPlayerAddressText(int playerID) const;
    int GetPlayerPort(int playerID) const;
    std::string GetPlayerGUID(int playerID) const;
    std::string GetLocalGUID() const;
    int GetExternalPort() const;
    int GetLocalPort() const;
    NetKit::SystemAddress GetInternalAddress() const;
    const NetKit::SystemAddress& GetServerAddress() const { return m_ServerAddress; }

    // Groups (NetworkRPCRouting.cpp).
    void SetReceivingEnabled(int playerID, int group, bool enabled);
    void SetSendingEnabled(int playerID, int group, bool enabled);
    void SetSendingGlobal(int group, bool enabled);
    bool GetSendingGlobal(int group) const { return (m_SendingEnabledGroups >> (group & 31)) & 1; }
    bool IsReceivingEnabled(const NetKit::SystemAddress& address, int group) const;
    bool IsSendingEnabled(const NetKit::SystemAddress& address, int group) const;
    int AllocateScopeSlot();
    int GetScopeSlotCount() const { return int(m_UsedScopeSlots.size()); }

    // Remote procedure calls (NetworkRPCRouting.cpp).
    void SendRPC(const std::string& name, int mode, NetKit::BitStream& stream, const NetworkViewID& viewID, int group);
    void SendRPCToAll(const std::string& name, NetKit::BitStream& stream, const NetKit::SystemAddress& excluded,
                      const int64_t* time, int group);
    void SendRPCToPlayer(const std::string& name, const ConnectedPlayer& player, NetKit::BitStream& stream, int group);
    void RelayRPCToPlayer(const std::string& name, NetKit::BitStream& stream, int playerID);
    void AddRPCToBuffer(const std::string& name, int playerID, const NetworkViewID& viewID, int group,
                        const NetKit::BitStream& stream);
    void SendBufferedRPCs(const ConnectedPlayer& player);
    void RemoveRPCs(int playerID, const NetworkViewID& viewID, uint32_t groupMask);
    size_t GetBufferedRPCCount() const { return m_RPCBuffer.size(); }

    // Views and view IDs (NetworkInternalRPCs.cpp, NetworkViewRegistry.cpp).
    NetworkViewID AllocateViewID();
    NetworkView* ViewIDToNetworkView(const NetworkViewID& id, bool logMissing = true);
    Kavri::GameObject* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, int group);
    void Destroy(const NetworkViewID& id);
    void DestroyPlayerObjects(int playerID);
    ViewIDBatchAllocator& GetAllocator() { return m_Allocator; }
    NetworkViewID NextFreeSceneViewID() const;
    NetworkViewID ValidateSceneViewID(const NetworkView& view, const NetworkViewID& id) const;
    void AddAwakeView(NetworkView& view);
    void RemoveAwakeView(NetworkView& view);
    void AddEnabledView(NetworkView& view, bool synchronised);
    void RemoveEnabledView(NetworkView& view);
    const std::list<NetworkView*>& GetSyncedViews() const { return m_SyncedViews; }
    std::map<NetworkAssetGUID, PPtr<Kavri::GameObject>>& GetAssetToPrefab() { return m_AssetToPrefab; }

    // The kit's peer (the view's state sends go through it).
    NetKit::Peer& GetPeer() { return *m_Peer; }

    // The packet dispatcher (NetworkMessageDispatch.cpp); public for the fuzz target.
    void DispatchPacket(const NetKit::Packet& packet);
    // Sends a script message to every active game object, with an int value when asked.
    void SendScriptMessage(const struct MessageIdentifier& message, int value, bool hasValue = true);

private:
    // The helper services (NetworkServices.cpp).
    void ResetEndpoints();
    void UpdateConnectionTester();
    bool RouteToMasterServer(const NetKit::Packet& packet);
    void ForgetMasterServerRegistration();
    void RunPingThread(NetworkPing& ping);
    void JoinPingThread();
    void DropQueuedPings();
    int ClientConnectCore(const std::string& host, int remotePort, const std::string& password);
    void RegisterInternalRPCs();
    void SendStates();
    void ForgetViews();
    void ClearViewConnectionStates();
    // Dispatch (NetworkMessageDispatch.cpp).
    void OnConnectionAccepted(const NetKit::Packet& packet);
    void OnConnectionClosed(const NetKit::Packet& packet, uint8_t id);
    void AcceptClient(const NetKit::Packet& packet);
    void ReceiveWelcome(const NetKit::Packet& packet);
    void RemovePlayer(const NetKit::SystemAddress& address);
    void ReceiveState(const NetKit::Packet& packet);
    void ReceiveRemoveRPCs(const NetKit::Packet& packet);
    void HandleRPCPacket(const NetKit::Packet& packet);
    // Remote procedure handlers.
    void OnScriptRPC(const NetKit::RPCParameters& call);
    void OnRequestViewIDBatch(const NetKit::RPCParameters& call);
    void OnReceiveViewIDBatch(const NetKit::RPCParameters& call);
    void OnNetworkInstantiate(const NetKit::RPCParameters& call);
    void OnNetworkDestroy(const NetKit::RPCParameters& call);
    Kavri::GameObject* ReceiveInstantiate(NetKit::BitStream& stream, const NetKit::SystemAddress& sender, int64_t time);
    void DeliverNetworkInstantiate(Kavri::GameObject& object, const NetKit::SystemAddress& sender, int64_t time);
    void RelayRPC(const std::string& name, int mode, const NetworkViewID& viewID, int group, int64_t time,
                  const NetKit::SystemAddress& sender, NetKit::BitStream& stream);

    bool m_MessageQueueRunning = true;
    float m_Sendrate = 15.0f;
    double m_LastStateSendTime = -1.0;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_LastPlayerID = 0;
    int m_MinimumAllocatableViewIDs = 100;
    std::unique_ptr<NetKit::Peer> m_Peer;
    int m_LevelPrefix = 0;
    NetKit::BitStream m_BitStream;
    NetKit::SystemAddress m_ServerAddress;
    std::string m_ConnectPassword;
    uint64_t m_NATTargetGUID = 0;
    std::list<BufferedRPC> m_RPCBuffer;
    std::list<NetworkView*> m_SyncedViews;
    std::list<NetworkView*> m_UnsyncedViews;
    std::list<NetworkView*> m_AwakeViews;
    std::vector<ConnectedPlayer> m_Players;
    int m_DebugLevel = 0;
    ViewIDBatchAllocator m_Allocator;
    uint32_t m_SendingEnabledGroups = 0;
    bool m_UseNat = false;
    NetKit::SystemAddress m_FacilitatorAddress;
    bool m_PingConnectPending = false;
    int64_t m_PingConnectStart = 0;
    std::vector<bool> m_UsedScopeSlots;
    NetKit::SystemAddress m_MasterServerAddressCopy;
    NetKit::SystemAddress m_ReplacedFacilitatorAddress;
    std::unique_ptr<ConnectionTester> m_ConnectionTester;
    int m_ConnectionTestResult = -1;
    NetKit::SystemAddress m_ConnectionTesterAddress;
    int m_MaxConnections = 0;
    NetKit::SystemAddress m_ProxyAddress;
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    std::map<NetworkAssetGUID, PPtr<Kavri::GameObject>> m_AssetToPrefab;
    std::map<int, NetworkAssetGUID> m_PrefabToAsset;
    int64_t m_StartTime = 0;
    std::deque<NetworkPing*> m_PingQueue;
    std::thread m_PingThread;
    std::atomic<bool> m_PingThreadRunning{false};
};

// Wall-clock seconds since 1970, for the networking's waits counted in whole seconds.
int64_t GetWallClockSeconds();

// The manager in slot 13 (null before the global managers exist).
NetworkManager* GetNetworkManagerPtr();
