/*
 * Lists a running game as a row in a master server's database and fetches the rows of other games.
 * Registration travels over the network manager's own peer, host list queries over m_QueryPeer,
 * and both use m_GameType and the one master server address. A request made before its connection
 * stands is remembered in a pending flag and sent when ProcessPacket sees the connection accepted.
 * NetworkUpdate drives the rest: it refreshes the registered row, closes an idle query peer and
 * drains that peer's packets. Outcomes reach scripts as events through SendEvent.
 */
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/SerializationTransfer/Transfer/TransferInstantiation.h"

#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/NetworkAddresses.h"
#include "Runtime/Network/NetworkLog.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using NetKit::BitStream;
using NetKit::Cell;
using NetKit::CellType;
using NetKit::Packet;

namespace
{
// Paired with address 0, which stands for an address not set yet.
const uint16_t kDefaultMasterServerPort = 23466;
const int64_t kQueryPeerIdleSeconds = 20;
// The least time between an update sent to the server and the next RegisterHost call that is acted
// on.
const int64_t kRegistrationIntervalSeconds = 2;
// More hosts than this in one answer are not taken.
const uint32_t kMaxHosts = 4096;
const size_t kAddressSlotBytes = 16;
// The order is shared with the types in the constructor and the values in RefreshHostCells, which
// are matched by index; a column added or moved here must change there too.
const char* const kRegisteredColumns[8] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"};

// A numeric cell as an int, whatever the server put there.
int CellInt(const Cell& cell)
{
    // Missing, non-numeric, infinite and NaN cells all read as 0. NaN has to be caught here,
    // because it would pass both range checks below and reach the cast.
    if (!cell.hasValue || cell.type != CellType::Numeric || !std::isfinite(cell.number))
        return 0;
    // Converting a double outside the int range is undefined, so it is clamped first: 3000000000
    // becomes 2147483647, while 2.9 is cut to 2.
    return cell.number < -2147483648.0 ? INT32_MIN : cell.number > 2147483647.0 ? INT32_MAX : int(cell.number);
}

// An empty text counts as missing, which lets ReadHostList refuse rows with a blank name or GUID.
bool HasText(const Cell& cell) { return cell.hasValue && cell.type == CellType::Text && !cell.text.empty(); }

std::string CellText(const Cell& cell)
{
    return cell.hasValue && cell.type == CellType::Text ? cell.text : std::string();
}

// Dereferences without a check, so callers must know that the manager exists, either from their
// own test or from HostPeerConnected returning true.
NetworkManager& Manager() { return *GetNetworkManagerPtr(); }
} // namespace

MasterServerInterface* GetMasterServerInterfacePtr()
{
    // The class is compared before the cast, so an object of another class in this slot gives
    // null.
    Object* object = GetManagerPtrFromContext(ManagerContext::kMasterServerInterface);
    return object != nullptr && object->GetClassID() == ClassID(MasterServerInterface)
               ? static_cast<MasterServerInterface*>(object)
               : nullptr;
}

// Appends to hosts without clearing it. False means that the table itself could not be read; a bad
// row is only logged and skipped, and the rows after it are still taken.
bool ReadHostList(BitStream& stream, const std::string& gameType, std::vector<HostData>& hosts)
{
    NetKit::DatabaseTable table;
    if (!NetKit::ReadDatabaseTable(stream, table, kMaxHosts))
        return false;
    for (const NetKit::DatabaseRow& row : table.rows)
    {
        const std::vector<Cell>& cells = row.cells;
        // The size test comes first because cells up to index 12 are read below. Name, addresses,
        // a nonzero port and the GUID are required; the other cells fall back to 0 or an empty
        // text.
        if (cells.size() < 13 || !HasText(cells[5]) || cells[9].type != CellType::Binary || cells[9].bytes.empty() ||
            CellInt(cells[10]) == 0 || !HasText(cells[12]))
        {
            NetworkError(nullptr, "Received malformed data in the host list from the master server\n");
            continue;
        }
        HostData host;
        host.useNat = CellInt(cells[4]);
        host.gameType = gameType;
        host.gameName = cells[5].text;
        host.connectedPlayers = CellInt(cells[6]);
        host.playerLimit = CellInt(cells[7]);
        host.passwordProtected = CellInt(cells[8]) != 0;
        host.port = CellInt(cells[10]);
        host.comment = CellText(cells[11]);
        host.guid = cells[12].text;
        const std::vector<uint8_t>& slots = cells[9].bytes;
        // The addresses are slots of 16 bytes, so 48 bytes hold up to three. A size such as 20
        // can't be split that way: the host is still listed, but with no IP.
        if (slots.size() % kAddressSlotBytes == 0)
        {
            // A slot that starts with a zero byte ends the list, even if more slots follow.
            for (size_t at = 0; at < slots.size() && slots[at] != 0; at += kAddressSlotBytes)
            {
                const char* slot = reinterpret_cast<const char*>(slots.data() + at);
                // strnlen keeps the read inside the slot when all 16 bytes are filled and no
                // terminator is present.
                host.ip.emplace_back(slot, strnlen(slot, kAddressSlotBytes));
            }
        }
        else
            NetworkError(nullptr, "Malformed data inside IP information packet. Size was %f", double(slots.size()));
        hosts.push_back(std::move(host));
    }
    return true;
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_QueryPeer(new NetKit::Peer),
      m_MasterServerAddress(NetKit::SystemAddress{0, kDefaultMasterServerPort})
{
    // Same order as kRegisteredColumns. Only names and types are set here; the values come with
    // the first RefreshHostCells.
    const CellType types[8] = {CellType::Numeric, CellType::Text,   CellType::Numeric, CellType::Numeric,
                               CellType::Numeric, CellType::Binary, CellType::Numeric, CellType::Text};
    for (int i = 0; i < 8; ++i)
    {
        NetKit::CellUpdate cell;
        // Cut to the longest column name the kit's format takes.
        cell.columnName = std::string(kRegisteredColumns[i]).substr(0, NetKit::kMaxColumnNameLength);
        cell.cell.type = types[i];
        m_HostCells.push_back(cell);
    }
}

// Passes on the base class data alone; addresses, names and the row identifier are not serialized.
template<class TransferFunction> void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void MasterServerInterface::MainThreadCleanup()
{
    if (m_QueryPeer)
        m_QueryPeer->Shutdown(0);
    Super::MainThreadCleanup();
}

// Without a network manager the event is dropped silently.
void MasterServerInterface::SendEvent(const MessageIdentifier& message, int value)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->SendScriptMessage(message, value);
}

// Checks rather than looks up: it succeeds as soon as an address is set, and otherwise logs what
// the game has to do.
bool MasterServerInterface::ResolveAddress()
{
    // No default host is configured: an unset address must be set by the game.
    if (m_MasterServerAddress.address != 0)
        return true;
    NetworkError(nullptr, "Cannot resolve master server address, you must be connected to the internet before using "
                          "it or set the address to something accessible to you.");
    return false;
}

// Clears the two flags only. Game type, names and row identifier survive, so a reconnect can
// register the same game again; ForgetRegistration drops those as well.
void MasterServerInterface::ResetRegistration()
{
    m_PendingRegistration = false;
    m_Registered = false;
}

// Asks about the manager's peer, not m_QueryPeer, so a connection made for queries does not count.
bool MasterServerInterface::HostPeerConnected() const
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && manager->GetPeer().IsActive() && manager->GetPeer().IsConnected(m_MasterServerAddress);
}

void MasterServerInterface::ConnectHostPeer()
{
    if (GetNetworkManagerPtr() == nullptr || !ResolveAddress())
        return;
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!Manager().GetPeer().Connect(host.c_str(), m_MasterServerAddress.port, "", 0))
    {
        NetworkError(nullptr, "Internal error while attempting to connect to master server\n");
        SendEvent(kMasterServerConnectionAttemptFailed, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d", host.c_str(), m_MasterServerAddress.port);
    // Makes ProcessPacket repeat the registration from the stored names once the connection is
    // accepted. Until then it holds back further RegisterHost calls and the periodic updates.
    m_PendingRegistration = true;
}

// Rebuilds the row from the manager's present state and tells whether it differs from the stored
// one. The manager must exist.
bool MasterServerInterface::RefreshHostCells()
{
    NetworkManager& manager = Manager();
    // A server that is not dedicated has a player of its own, who is missing from the manager's
    // counts. With 3 connections of at most 7 the row shows 4 of 8, on a dedicated server 3 of 7.
    int extra = m_IsDedicatedServer ? 0 : 1;
    std::vector<std::string> local = GetLocalIPv4Addresses();
    // A machine with the loopback alone still lists a reachable address (for games on one machine).
    if (local.empty())
        local.push_back("127.0.0.1");
    std::vector<uint8_t> addresses;
    for (const std::string& address : local)
    {
        size_t at = addresses.size();
        addresses.resize(at + kAddressSlotBytes, 0);
        std::memcpy(addresses.data() + at, address.data(), std::min(address.size(), kAddressSlotBytes - 1));
    }
    const Cell values[8] = {Cell::Number(manager.GetUseNat() ? 1 : 0),
                            Cell::Text(m_GameName),
                            Cell::Number(double(manager.GetPlayers().size()) + extra),
                            Cell::Number(double(manager.GetMaxConnections()) + extra),
                            Cell::Number(manager.IsPasswordProtected() ? 1 : 0),
                            Cell::Binary(addresses),
                            Cell::Number(manager.GetLocalPort()),
                            Cell::Text(m_Comment)};
    bool changed = false;
    for (int i = 0; i < 8; ++i)
    {
        Cell& cell = m_HostCells[i].cell;
        // An empty stored text always counts as different. With an empty comment each refresh
        // therefore reports a change, and SendHostUpdate sends the row even if nothing else moved.
        bool differs = cell.type == CellType::Text
                           ? (!cell.hasValue || cell.text.empty() || cell.text != values[i].text)
                           : !(cell == values[i]);
        if (differs)
            changed = true;
    }
    // One difference replaces the whole row, so the stored cells always come from a single
    // refresh.
    if (changed)
        for (int i = 0; i < 8; ++i)
            m_HostCells[i].cell = values[i];
    return changed;
}

// Sends all eight cells, not just the changed ones, so RefreshHostCells must have run before.
// Without a row ID the update names no existing row; the server's identifier arrives later in
// ProcessPacket and is used from then on.
void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    NetKit::DatabaseRowUpdate update;
    std::memcpy(update.version, m_ProtocolVersion, 3);
    update.table = m_GameType;
    update.updateMode = 1;
    update.hasRowID = withRowID;
    update.rowID = withRowID ? uint32_t(m_RowID) : 0;
    update.cells = m_HostCells;
    BitStream stream;
    NetKit::WriteDatabaseRowUpdate(stream, update);
    Manager().GetPeer().Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_MasterServerAddress, false);
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // A call that comes too early is ignored with neither a log line nor an event. ProcessPacket
    // clears both conditions before it repeats a registration, since otherwise it would be turned
    // away here.
    if (m_PendingRegistration || GetWallClockSeconds() - m_LastHostUpdateTime < kRegistrationIntervalSeconds)
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        NetworkError(nullptr, "Empty game type given during host registration, aborting");
        return SendEvent(kMasterServerEvent, kRegistrationFailedGameType);
    }
    if (gameName.empty())
    {
        NetworkError(nullptr, "Empty game name given during host registration, aborting");
        return SendEvent(kMasterServerEvent, kRegistrationFailedGameName);
    }
    // A local port of 0 means that no server is running, so there would be nothing to list.
    if (manager == nullptr || manager->GetLocalPort() == 0)
    {
        NetworkError(nullptr, "It's not possible to register a host until it is running.");
        return SendEvent(kMasterServerEvent, kRegistrationFailedNoServer);
    }
    // Stored before the connection is checked, because a registration that has to wait is repeated
    // from these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    if (!HostPeerConnected())
        return ConnectHostPeer();
    // The result is ignored on purpose: a registration is sent even when no cell has changed.
    RefreshHostCells();
    m_LastHostUpdateTime = GetWallClockSeconds();
    SendRowUpdate(false);
    NetworkFull(nullptr,
                "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
                "\"%s\"",
                manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), CellInt(m_HostCells[2].cell),
                CellInt(m_HostCells[3].cell),
                manager->IsPasswordProtected() ? "password protected" : "not password protected", m_Comment.c_str());
    // Set on sending, without waiting for the server's identifier. From here on NetworkUpdate
    // keeps the row up to date.
    m_Registered = true;
}

void MasterServerInterface::SendHostUpdate()
{
    // A lost link turns the update into a full registration, sent once the connection is accepted.
    if (!HostPeerConnected())
        return ConnectHostPeer();
    // Nothing is sent and m_LastHostUpdateTime stays, so once the interval has passed
    // NetworkUpdate compares again on each call until something changes.
    if (!RefreshHostCells())
        return;
    m_LastHostUpdateTime = GetWallClockSeconds();
    // -1 means that no identifier has come yet; the row is then sent without one.
    if (m_RowID == -1)
        NetworkInfo(nullptr, "Sent new host update to master server");
    else
        NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_RowID);
    SendRowUpdate(m_RowID != -1);
    m_Registered = true;
}

// The removal is sent only over a live connection and with a known row identifier. The local state
// is dropped in either case, so the call is harmless for a game that never registered.
void MasterServerInterface::UnregisterHost()
{
    if (HostPeerConnected() && m_RowID != -1)
    {
        BitStream stream;
        // Needs m_GameType and m_RowID, so it has to come before they are cleared below.
        NetKit::WriteDatabaseRowRemoval(stream, NetKit::DatabaseRowRemoval{m_GameType, "", uint32_t(m_RowID)});
        Manager().GetPeer().Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_MasterServerAddress,
                                 false);
    }
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

// Goes further than UnregisterHost: it also cancels a waiting registration, and the zero time lets
// the next RegisterHost through at once.
void MasterServerInterface::ForgetRegistration()
{
    UnregisterHost();
    m_PendingRegistration = false;
    m_LastHostUpdateTime = 0;
    // A cell without a value no longer matches in a text column, so the next refresh reports a
    // change even for the same game.
    for (NetKit::CellUpdate& cell : m_HostCells)
        cell.cell.hasValue = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // Taken before any check, so even a call that sends nothing postpones the idle shutdown in
    // NetworkUpdate.
    m_LastQueryTime = GetWallClockSeconds();
    // A query is already waiting for its connection and will be sent when that is accepted.
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        NetworkError(nullptr, "Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    if (!ResolveAddress())
        return;
    if (m_QueryPeer->IsActive() && m_QueryPeer->IsConnected(m_MasterServerAddress))
        SendQuery();
    else
    {
        ConnectQueryPeer();
        m_PendingQuery = true;
    }
}

// The event value tells which step failed: -2 for starting the peer, -3 for connecting.
// ConnectHostPeer uses -5 for its own connect.
void MasterServerInterface::ConnectQueryPeer()
{
    if (!m_QueryPeer->IsActive() && !m_QueryPeer->Startup(1, 0))
    {
        SendEvent(kMasterServerConnectionAttemptFailed, -2);
        return;
    }
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!m_QueryPeer->Connect(host.c_str(), m_MasterServerAddress.port, "", 0))
    {
        NetworkError(nullptr, "Internal error while attempting to connect to master server.");
        SendEvent(kMasterServerConnectionAttemptFailed, -3);
    }
}

// Needs an established connection. The answer comes back as a query result packet and goes to
// ReceiveHostList.
void MasterServerInterface::SendQuery()
{
    NetKit::DatabaseQuery query;
    std::memcpy(query.version, m_ProtocolVersion, 3);
    query.table = m_GameType;
    BitStream stream;
    NetKit::WriteDatabaseQuery(stream, query);
    m_QueryPeer->Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, m_MasterServerAddress, false);
}

// The first byte selects the message, and the stream is moved past it so that the cases read the
// content directly.
void MasterServerInterface::ProcessPacket(const Packet& packet)
{
    if (packet.length == 0 || packet.data == nullptr)
        return;
    const std::string sender = packet.systemAddress.ToString();
    NetworkManager* manager = GetNetworkManagerPtr();
    bool isServer = manager != nullptr && manager->GetPeerType() == NetworkManager::kServer;
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBytes(1);
    switch (packet.data[0])
    {
        case NetKit::kIdConnectionRequestAccepted:
            NetworkInfo(nullptr, "Connected to master server at %s", sender.c_str());
            if (m_PendingRegistration)
            {
                // Both members are reset before the call, because RegisterHost returns early while
                // a registration is pending or an update is less than two seconds old.
                m_PendingRegistration = false;
                m_LastHostUpdateTime = 0;
                RegisterHost(std::string(m_GameType), std::string(m_GameName), std::string(m_Comment));
            }
            if (m_PendingQuery)
            {
                m_PendingQuery = false;
                SendQuery();
            }
            break;
        // Neither waiting request can go out any more, so both flags are cleared; a left-over
        // query flag would block later calls of QueryHostList.
        case NetKit::kIdConnectionAttemptFailed:
            NetworkError(nullptr, "Failed to connect to master server at %s", sender.c_str());
            SendEvent(kMasterServerConnectionAttemptFailed, NetKit::kIdConnectionAttemptFailed);
            ResetRegistration();
            m_PendingQuery = false;
            break;
        case NetKit::kIdAlreadyConnected:
            NetworkError(nullptr,
                         "Already connected to the master server, the server probably hasn't cleaned up because "
                         "of an abrupt disconnection.");
            SendEvent(kMasterServerConnectionAttemptFailed, NetKit::kIdAlreadyConnected);
            m_PendingQuery = false;
            break;
        case NetKit::kIdDisconnectionNotification:
            NetworkInfo(nullptr, "Disconnected from master server");
            SendEvent(kDisconnectedFromMasterServer, NetKit::kIdDisconnectionNotification);
            m_PendingQuery = false;
            break;
        case NetKit::kIdConnectionLost:
            // A server restores its listing by itself: SendHostUpdate finds no connection, starts
            // one and leaves the registration pending. Others are only told by an event and have
            // to query again.
            if (isServer)
            {
                NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
                ResetRegistration();
                SendHostUpdate();
            }
            else
            {
                NetworkError(nullptr, "Connection with master server lost");
                SendEvent(kDisconnectedFromMasterServer, NetKit::kIdConnectionLost);
                m_PendingQuery = false;
            }
            break;
        case NetKit::kIdConnectionBanned:
            NetworkError(nullptr, "Temporarily banned from the master server");
            SendEvent(kMasterServerConnectionAttemptFailed, NetKit::kIdConnectionBanned);
            break;
        case NetKit::kIdDatabaseQueryResult: ReceiveHostList(packet); break;
        case NetKit::kIdDatabaseUnknownTable: NetworkError(nullptr, "Unkown game type"); break;
        case NetKit::kIdDatabaseIncorrectPassword: NetworkError(nullptr, "Incorrect master server password"); break;
        case kMsgMasterServerRowIdentifier:
        {
            // Stays 0 if the packet is too short, in which case the identifier held so far is
            // kept.
            uint32_t rowID = 0;
            if (!stream.ReadUInt32(rowID))
            {
                NetworkError(nullptr, "Dropped a malformed row identifier from master server %s", sender.c_str());
                break;
            }
            NetworkInfo(nullptr, "Received identifier %u from master server", rowID);
            SendEvent(kMasterServerEvent, kRegistrationSucceeded);
            m_RowID = int32_t(rowID);
            break;
        }
        case kMsgMasterServerRedirect: ReceiveRedirect(packet); break;
        case kMsgMasterServerText:
        {
            uint32_t length = 0;
            // The length is checked against what the packet holds before any memory is reserved
            // for it. The product is made in 64 bits: a length of 536870912 times 8 would wrap to
            // 0 in 32 bits and pass.
            if (!stream.ReadUInt32(length) || length * 8ull > stream.GetNumberOfUnreadBits())
            {
                NetworkError(nullptr, "Dropped a malformed text from master server %s", sender.c_str());
                break;
            }
            if (length > 0)
            {
                std::string text(length, '\0');
                // The result needs no check, as the test above has shown that this many bytes are
                // there.
                stream.ReadBytes(text.data(), length);
                NetworkLogLine(nullptr, "Message from master server: %s", text.c_str());
            }
            break;
        }
        default:
            NetworkError(nullptr, "Unknown message from master server (%s) %d", sender.c_str(), int(packet.data[0]));
            break;
    }
}

void MasterServerInterface::ReceiveHostList(const Packet& packet)
{
    NetworkInfo(nullptr, "Incoming host list query response from master server.");
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBytes(1);
    // Emptied first because ReadHostList appends; otherwise hosts of the previous answer would
    // remain.
    m_HostList.clear();
    // The hosts are labelled with the present m_GameType, as no game type is taken from the rows.
    if (!ReadHostList(stream, m_GameType, m_HostList))
    {
        m_HostList.clear();
        NetworkError(nullptr, "Dropped a malformed host list from master server %s",
                     packet.systemAddress.ToString().c_str());
    }
    // Sent for a malformed answer too; scripts then find an empty list instead of waiting for an
    // event that never comes.
    SendEvent(kMasterServerEvent, kHostListReceived);
}

void MasterServerInterface::ReceiveRedirect(const Packet& packet)
{
    BitStream stream(packet.data, packet.length);
    stream.IgnoreBytes(1);
    NetKit::SystemAddress master, facilitator;
    // Both addresses are read before anything is changed, so a packet cut short leaves the current
    // master server and facilitator in place.
    if (!stream.ReadAddress(master) || !stream.ReadAddress(facilitator))
    {
        NetworkError(nullptr, "Dropped a malformed redirect from master server %s",
                     packet.systemAddress.ToString().c_str());
        return;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Kept because the member is overwritten below, while the manager and the closing of the
    // connection still need the former address.
    NetKit::SystemAddress old = m_MasterServerAddress;
    if (manager != nullptr)
        manager->MoveFacilitator(facilitator, old);
    m_MasterServerAddress = master;
    // The registration belonged to the former server. With the flags cleared, SendHostUpdate can
    // connect to the new one and register there.
    ResetRegistration();
    if (manager != nullptr && manager->GetPeerType() == NetworkManager::kServer)
    {
        manager->GetPeer().CloseConnection(old, true);
        NetworkInfo(nullptr, "Redirecting master server host updates to %s", master.ToString().c_str());
        NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
        SendHostUpdate();
    }
    else
    {
        NetworkInfo(nullptr, "Redirecting master server host list queries to %s", master.ToString().c_str());
        NetworkInfo(nullptr, "Changing facilitator location to %s", facilitator.ToString().c_str());
        // The connection leads to the former server. The pending flag must be cleared as well, or
        // QueryHostList would return before it connects to the new one.
        m_QueryPeer->Shutdown(200);
        m_PendingQuery = false;
        QueryHostList(std::string(m_GameType));
    }
}

void MasterServerInterface::NetworkUpdate()
{
    if (!m_QueryPeer)
        return;
    int64_t now = GetWallClockSeconds();
    // A rate of 0 or less turns periodic updates off, and so does a game name shorter than two
    // characters. With a rate of 10 and the last update at second 100, the first new one is due at
    // 111.
    if (m_UpdateRate > 0 && m_Registered && now - m_LastHostUpdateTime > m_UpdateRate && m_GameName.size() >= 2 &&
        !m_PendingRegistration && GetNetworkManagerPtr() != nullptr)
        SendHostUpdate();
    if (!m_QueryPeer->IsActive())
        return;
    // The query peer is closed when no query was asked for in more than 20 seconds and no
    // registration exists or is pending.
    if (!m_Registered && !m_PendingRegistration && now - m_LastQueryTime > kQueryPeerIdleSeconds)
        m_QueryPeer->Shutdown(50);
    while (Packet* packet = m_QueryPeer->Receive())
    {
        ProcessPacket(*packet);
        m_QueryPeer->DeallocatePacket(packet);
    }
}

// Puts the interface back to its unset state for the next run: with address 0, ResolveAddress
// refuses requests until the game sets an address again, and the update interval returns to 10
// seconds.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_QueryPeer->Shutdown(100);
    m_HostList.clear();
    m_MasterServerAddress = NetKit::SystemAddress{0, kDefaultMasterServerPort};
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingQuery = false;
    m_PendingRegistration = false;
    m_Registered = false;
    m_IsDedicatedServer = false;
    m_RowID = -1;
    m_UpdateRate = 10;
}

IMPLEMENT_REGISTER_CLASS(MasterServerInterface)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)
