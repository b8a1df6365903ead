// The master-server client's host list read from hostile and well-formed tables, its registered
// row, its refusals; the connection tester's answers, against a stand-in tester service on
// 127.0.0.1 made of a plain kit peer.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>

using NetKit::Cell;
using NetworkTests::PumpUntil;
using NetworkTests::ScopedNetworkManager;

namespace
{
// Builds one row in the column order ReadHostList expects. Cells 0 to 3 keep their default, and an
// empty guid leaves cell 12 unset, which stands for a host without one.
std::vector<Cell> HostRow(std::vector<uint8_t> addresses, const std::string& guid)
{
    std::vector<Cell> cells(13);
    cells[4] = Cell::Number(1);
    cells[5] = Cell::Text("Arena");
    cells[6] = Cell::Number(3);
    cells[7] = Cell::Number(1e300);
    // Far outside the range of an int, to exercise the clamping of the player limit.
    cells[8] = Cell::Number(1);
    cells[9] = Cell::Binary(std::move(addresses));
    cells[10] = Cell::Number(25000);
    cells[11] = Cell::Text("come");
    if (!guid.empty())
        cells[12] = Cell::Text(guid);
    return cells;
}

// Lays out addresses as the host list carries them, 16 bytes each and padded with zeros. An
// address must fit its 16 bytes, as nothing here checks its length. An empty string gives an
// all-zero slot, and extraBytes appends zeros that can break the multiple of 16.
std::vector<uint8_t> Slots(std::initializer_list<const char*> addresses, size_t extraBytes = 0)
{
    std::vector<uint8_t> bytes;
    for (const char* address : addresses)
    {
        size_t at = bytes.size();
        bytes.resize(at + 16, 0);
        std::memcpy(bytes.data() + at, address, std::strlen(address));
    }
    bytes.resize(bytes.size() + extraBytes, 0);
    return bytes;
}

// Sends the rows through WriteDatabaseTable and back, so the tests read real table bytes. The
// column types must match the cells HostRow fills: 9 is binary, 5, 11 and 12 are text. Reading is
// expected to succeed even when single rows are bad.
std::vector<HostData> ReadRows(const std::vector<std::vector<Cell>>& rows)
{
    NetKit::DatabaseTable table;
    for (int i = 0; i < 13; ++i)
        table.columns.push_back({"c" + std::to_string(i), i == 9                         ? NetKit::CellType::Binary
                                                          : i == 5 || i == 11 || i == 12 ? NetKit::CellType::Text
                                                                                         : NetKit::CellType::Numeric});
    for (size_t i = 0; i < rows.size(); ++i)
        table.rows.push_back({uint32_t(i + 1), rows[i]});
    NetKit::BitStream stream;
    NetKit::WriteDatabaseTable(stream, table);
    std::vector<HostData> hosts;
    EXPECT_TRUE(ReadHostList(stream, "race", hosts));
    return hosts;
}

// The interface in slot 14 and the manager in slot 13 while the test runs.
struct ScopedMasterServer
{
    // Declared first, so it is still alive while the destructor body below destroys the interface.
    ScopedNetworkManager manager;
    MasterServerInterface* master;
    ScopedMasterServer()
    {
        master = static_cast<MasterServerInterface*>(Object::Produce(ClassID(MasterServerInterface)));
        SetManagerPtrInContext(ManagerContext::kNetworkManager, &*manager);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, master);
    }
    ~ScopedMasterServer()
    {
        // Both context slots are emptied before the objects go, so no lookup can return a dying
        // one.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kMasterServerInterface, nullptr);
        DestroySingleObject(master);
    }
};
} // namespace

TEST(MasterServerClient, HostListRowsAreCheckedAndBounded)
{
    KavriTestSupport::LogCapture log;
    // Four rows go in: a good one, one with 16 + 4 = 20 address bytes, one without a GUID, and one
    // of 48 bytes whose second slot is empty. Dropping the third moves the fourth to index 2.
    std::vector<HostData> hosts = ReadRows({
        HostRow(Slots({"10.0.0.2", "192.168.1.4"}), "123"),
        HostRow(Slots({"10.0.0.3"}, 4), "124"),
        HostRow(Slots({"10.0.0.4"}), ""),
        HostRow(Slots({"10.0.0.5", ""}, 16), "125"),
    });
    ASSERT_EQ(hosts.size(), 3u) << "the row without GUID is dropped";
    EXPECT_EQ(hosts[0].gameType, "race");
    EXPECT_EQ(hosts[0].gameName, "Arena");
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].connectedPlayers, 3);
    EXPECT_EQ(hosts[0].playerLimit, INT32_MAX) << "a number beyond an int is clamped";
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].port, 25000);
    EXPECT_EQ(hosts[0].comment, "come");
    EXPECT_EQ(hosts[0].guid, "123");
    EXPECT_EQ(hosts[0].ip, (std::vector<std::string>{"10.0.0.2", "192.168.1.4"}));
    // Bad address data costs the row its addresses, not its place in the list.
    EXPECT_TRUE(hosts[1].ip.empty()) << "20 bytes are no whole slots";
    EXPECT_TRUE(log.Contains("Malformed data inside IP information packet. Size was 20.000000"));
    EXPECT_TRUE(log.Contains("Received malformed data in the host list from the master server"));
    EXPECT_EQ(hosts[2].ip, std::vector<std::string>{"10.0.0.5"}) << "the list stops at the first empty slot";
}

TEST(MasterServerClient, RegisteredRowFollowsTheServerAndRefusalsAreLogged)
{
    ScopedMasterServer scoped;
    KavriTestSupport::LogCapture log;
    // The texts are fine here; it is the missing server that causes the refusal.
    scoped.master->RegisterHost("race", "Arena", "");
    EXPECT_TRUE(log.Contains("It's not possible to register a host until it is running."));
    // No server runs yet, but the log names the empty text, so the texts are checked before the
    // server state.
    scoped.master->RegisterHost("", "Arena", "");
    EXPECT_TRUE(log.Contains("Empty game type given during host registration, aborting"));
    scoped.master->RegisterHost("race", "", "");
    EXPECT_TRUE(log.Contains("Empty game name given during host registration, aborting"));
    scoped.master->QueryHostList("");
    EXPECT_TRUE(log.Contains("Empty game type given in QueryHostList(), aborting query."));
    scoped.master->QueryHostList("race");
    EXPECT_TRUE(log.Contains("Cannot resolve master server address"));

    // Port 0 lets the system choose, which is why the port cell is compared with GetLocalPort
    // below.
    ASSERT_EQ(scoped.manager->InitializeServer(8, 0, false), 0);
    // Registering keeps the texts even when the master server cannot be reached.
    scoped.master->RegisterHost("race", "Arena", "Come");
    // A server that is not dedicated counts itself as a player: 1 of 8 + 1 = 9. A dedicated one
    // shows 0 of 8.
    struct Case
    {
        bool dedicated;
        int players;
        int limit;
    } cases[] = {{false, 1, 9}, {true, 0, 8}};
    for (const Case& test : cases)
    {
        scoped.master->SetDedicatedServer(test.dedicated);
        // The result tells whether a cell changed. Switching to dedicated alters the player count
        // and the limit, so the first call of the second round is true again.
        EXPECT_TRUE(scoped.master->RefreshHostCells());
        EXPECT_FALSE(scoped.master->RefreshHostCells()) << "nothing changed";
        const std::vector<NetKit::CellUpdate>& cells = scoped.master->GetHostCells();
        // An assertion that stops the test, since the lines below index into the cells.
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[2].columnName, "Connected players");
        EXPECT_EQ(cells[2].cell.number, test.players);
        EXPECT_EQ(cells[3].cell.number, test.limit);
        // The addresses are written in the same 16-byte slots that the host list is read in.
        EXPECT_EQ(cells[5].cell.bytes.size() % 16, 0u);
        EXPECT_EQ(cells[6].cell.number, scoped.manager->GetLocalPort());
    }
}

TEST(ConnectionTester, NatTypesAndVerdictsBecomeResultCodes)
{
    ScopedNetworkManager manager;
    KavriTestSupport::LogCapture log;
    // Packets are handed straight to HandlePacket, so no service has to answer at this address.
    ConnectionTester tester(*manager, NetKit::SystemAddress{0x7F000001, 1});
    struct Case
    {
        // The message ID, followed in a detection result by the NAT type. Types 0 to 4 map to 2,
        // 7, 8, 5 and 6; type 5 is out of range, and a result without its type byte or a lost
        // connection also gives -2.
        std::vector<uint8_t> bytes;
        int status;
    } cases[] = {
        {{NetKit::kIdNatTypeDetectionResult, 0}, 2}, {{NetKit::kIdNatTypeDetectionResult, 1}, 7},
        {{NetKit::kIdNatTypeDetectionResult, 2}, 8}, {{NetKit::kIdNatTypeDetectionResult, 3}, 5},
        {{NetKit::kIdNatTypeDetectionResult, 4}, 6}, {{NetKit::kIdNatTypeDetectionResult, 5}, -2},
        {{NetKit::kIdNatTypeDetectionResult}, -2},   {{kMsgConnectionTestUnreachable}, 3},
        {{NetKit::kIdConnectionLost}, -2},
    };
    for (Case& test : cases)
    {
        NetKit::Packet packet;
        // The packet borrows the bytes of the case, which is why the loop takes its cases by
        // non-const reference.
        packet.data = test.bytes.data();
        packet.length = uint32_t(test.bytes.size());
        tester.HandlePacket(packet);
        // One tester handles all cases, so each packet must replace the status left by the one
        // before.
        EXPECT_EQ(tester.GetStatus(), test.status) << int(test.bytes[0]);
        EXPECT_EQ(tester.GetTestMode(), 0);
    }
    EXPECT_TRUE(log.Contains("Connection Tester returned invalid NAT type."));
}

TEST(ConnectionTester, NatTestAgainstATesterServiceAndAddressChanges)
{
    ScopedNetworkManager manager;
    KavriTestSupport::LogCapture log;
    // The codes seen in this test are -2 for an error, -1 for a test still running and 7 for the
    // finished result.
    EXPECT_EQ(manager->TestConnection(true, true), -2) << "no tester address";
    EXPECT_TRUE(log.Contains("Cannot resolve connection tester address"));

    NetKit::Peer service;
    ASSERT_TRUE(service.Startup(4, 0));
    service.SetMaximumIncomingConnections(4);
    manager->SetConnectionTesterAddress(NetKit::SystemAddress{0x7F000001, service.GetInternalID().port});
    EXPECT_EQ(manager->TestConnection(true, true), -1);
    bool answered = false;
    ASSERT_TRUE(PumpUntil({&*manager}, [&] {
        while (NetKit::Packet* packet = service.Receive())
        {
            if (packet->data[0] == NetKit::kIdNatTypeDetectionRequest && packet->length >= 4)
            {
                NetKit::BitStream reply;
                reply.WriteUInt8(NetKit::kIdNatTypeDetectionResult);
                // NAT type 1, which the tester turns into result 7 as in the test above.
                reply.WriteUInt8(1);
                service.Send(reply, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, packet->systemAddress, false);
                answered = true;
            }
            // Each received packet is handed back to the peer that allocated it, whether or not it
            // was a request.
            service.DeallocatePacket(packet);
        }
        // Polls with false as the second argument, unlike the call that began the test; any status
        // but -1 ends the wait.
        return manager->TestConnection(true, false) != -1;
    }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(manager->TestConnection(true, false), 7) << "full-cone NAT, kept";
    // A result belongs to the service that gave it, so a new address discards the 7 and puts the
    // status back to -1.
    manager->SetConnectionTesterAddress(NetKit::SystemAddress{0x7F000001, 9});
    EXPECT_EQ(manager->GetConnectionTester()->GetStatus(), -1);
}

TEST(NetworkNatPunchthrough, AServerWithNatConnectsToItsFacilitator)
{
    ScopedNetworkManager server;
    NetKit::Peer facilitator;
    ASSERT_TRUE(facilitator.Startup(4, 0));
    facilitator.SetMaximumIncomingConnections(4);
    // Must be set before InitializeServer, whose last argument turns NAT on and makes it connect
    // to this address.
    server->FacilitatorAddress() = NetKit::SystemAddress{0x7F000001, facilitator.GetInternalID().port};
    KavriTestSupport::LogCapture log;
    ASSERT_EQ(server->InitializeServer(4, 0, true), 0);
    EXPECT_FALSE(log.Contains("Failed to connect to NAT facilitator")) << log.Text();
    bool arrived = false;
    // The result of the wait is not used; the check of arrived after it reports a timeout.
    PumpUntil({&*server}, [&] {
        while (NetKit::Packet* packet = facilitator.Receive())
        {
            // Once true it stays true, so later packets in the same pass cannot hide the
            // connection.
            arrived = arrived || packet->data[0] == NetKit::kIdNewIncomingConnection;
            facilitator.DeallocatePacket(packet);
        }
        return arrived;
    });
    EXPECT_TRUE(arrived);
}
