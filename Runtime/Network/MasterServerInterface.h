#pragma once
// MasterServerInterface (class 155, manager-context slot 14): lists this game on a master server
// and fetches the games of one type. A server registers its row through the network manager's
// own peer (so the master server sees the game's address); queries go through a peer of the
// interface's own, started on demand and shut down after 20 seconds without a query. The
// master server's notices and answers become script messages and the host list scripts poll.
//
// Invariants:
// - The host list is rebuilt from each answer through checked reads: rows, texts and address
//   slots are bounded; a malformed row is dropped with one error and never read past.
// - A master server that stops answering never holds up a frame: every wait ends by the kit's
//   connection timeout, which arrives as a failure message.
#include "External/NetKit/NetKitAddress.h"
#include "External/NetKit/NetKitDatabase.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NetKit
{
class Peer;
struct Packet;
} // namespace NetKit

// One host of the host list.
struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> ip;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

// The master server's messages.
enum MasterServerMessage : uint8_t
{
    kMsgMasterServerRowIdentifier = 200,
    kMsgMasterServerRedirect = 201,
    kMsgMasterServerText = 202
};

// Values of "OnMasterServerEvent".
enum MasterServerEvent
{
    kRegistrationFailedGameType = 0,
    kRegistrationFailedGameName = 1,
    kRegistrationFailedNoServer = 2,
    kRegistrationSucceeded = 3,
    kHostListReceived = 4
};

class MasterServerInterface : public GlobalGameManager
{
    REGISTER_CLASS(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(MasterServerInterface)

public:
    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    void MainThreadCleanup() override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void SendHostUpdate();
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void ClearHostList() { m_HostList.clear(); }
    const std::vector<HostData>& PollHostList() const { return m_HostList; }
    // Handles one packet from the master server (the query peer's, or the network manager's
    // peer's when it comes from the master server's address).
    void ProcessPacket(const NetKit::Packet& packet);
    // Called by the network manager's disconnect: the registration is over.
    void ForgetRegistration();

    NetKit::SystemAddress& MasterServerAddress() { return m_MasterServerAddress; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    bool GetDedicatedServer() const { return m_IsDedicatedServer; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicatedServer = dedicated; }
    int GetRowID() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    // The eight registered cells as they would be sent now; true when they differ from the last
    // ones sent (which they then replace).
    bool RefreshHostCells();
    const std::vector<NetKit::CellUpdate>& GetHostCells() const { return m_HostCells; }

private:
    bool ResolveAddress();
    void ConnectQueryPeer();
    void SendQuery();
    void SendRowUpdate(bool withRowID);
    bool HostPeerConnected() const;
    void ConnectHostPeer();
    void ResetRegistration();
    void ReceiveHostList(const NetKit::Packet& packet);
    void ReceiveRedirect(const NetKit::Packet& packet);
    void SendEvent(const struct MessageIdentifier& message, int value);

    std::unique_ptr<NetKit::Peer> m_QueryPeer;
    bool m_PendingRegistration = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int32_t m_RowID = -1;
    bool m_Registered = false;
    int64_t m_LastHostUpdateTime = 0;
    NetKit::SystemAddress m_MasterServerAddress;
    uint8_t m_ProtocolVersion[3] = {2, 0, 0};
    int m_UpdateRate = 10;
    std::vector<NetKit::CellUpdate> m_HostCells;
    bool m_IsDedicatedServer = false;
    int64_t m_LastQueryTime = 0;
};

// The interface in slot 14 (null before the global managers exist).
MasterServerInterface* GetMasterServerInterfacePtr();
// Reads a host list (the kit's table, the stream after the message ID) into hosts of
// `gameType`; false when the table does not read whole. Malformed rows are logged and skipped.
bool ReadHostList(NetKit::BitStream& stream, const std::string& gameType, std::vector<HostData>& hosts);
