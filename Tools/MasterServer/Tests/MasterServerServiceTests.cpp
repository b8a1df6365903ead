// The services on 127.0.0.1, spoken to by plain networking-kit peers: registration, host lists
// and removal, requests beyond the rate, hostile requests, connection tests of a listening and
// of a closed port, and the NAT type of a peer that nothing translates.
#include "External/NetKit/NetKitDatabase.h"
#include "Tools/MasterServer/MasterServerService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
// Port 0 lets the system choose free ports, so the tests do not collide with a running server; the
// chosen ones are read back through GetPort.
MasterServerOptions LocalOptions()
{
    MasterServerOptions options;
    options.masterPort = 0;
    options.testerPort = 0;
    options.facilitatorPort = 0;
    options.maxConnections = 8;
    return options;
}

// A peer of the kit connected to one of the service's ports.
struct Client
{
    NetKit::Peer peer;
    NetKit::SystemAddress server;

    // Returns true only once the service has accepted the connection. The service must be started
    // before, since its port is asked for here, and WaitFor polls it so that it can answer.
    bool Connect(MasterServerService& service, MasterServerService::Service which, uint16_t listenPort = 0)
    {
        server = NetKit::SystemAddress{0x7F000001, service.GetPort(which)};
        return peer.Startup(4, listenPort) && peer.Connect("127.0.0.1", server.port, "", 0) &&
               WaitFor(service, NetKit::kIdConnectionRequestAccepted) != nullptr;
    }
    void Send(const NetKit::BitStream& stream)
    {
        // Ordered delivery on one channel matters to the tests: a query sent after a removal by
        // the same client reaches the service after it.
        peer.Send(stream, NetKit::kHighPriority, NetKit::kReliableOrdered, 0, server, false);
    }
    // Runs the service until a packet with `id` arrives here; its bytes, or null.
    std::unique_ptr<NetKit::BitStream> WaitFor(MasterServerService& service, uint8_t id)
    {
        // The steady clock does not jump when the system time is set, so the limit stays 15
        // seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline)
        {
            service.Poll();
            // Packets with another id are thrown away, so a test has to wait for replies in the
            // order they come: one that arrives during a wait for something else is lost to later
            // waits.
            while (NetKit::Packet* packet = peer.Receive())
            {
                std::unique_ptr<NetKit::BitStream> stream;
                if (packet->data[0] == id)
                    stream.reset(new NetKit::BitStream(packet->data, packet->length));
                peer.DeallocatePacket(packet);
                if (stream)
                    return stream;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return nullptr;
    }
};

// Gives up silently after 15 seconds. The caller has to check the condition afterwards, or go on
// to something that fails without it.
void PollUntil(MasterServerService& service, const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        service.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

NetKit::BitStream Registration(const std::string& name)
{
    NetKit::DatabaseRowUpdate update;
    update.version[0] = 2;
    update.table = "race";
    update.cells = {{"Game name", NetKit::Cell::Text(name)}, {"Port", NetKit::Cell::Number(1)}};
    NetKit::BitStream stream;
    WriteDatabaseRowUpdate(stream, update);
    return stream;
}

// Sends the query and reads the table from the reply. If no reply comes, the failure is recorded
// and the table returned is empty, so an empty result means "no rows" only when no expectation
// failed here.
NetKit::DatabaseTable QueryRace(Client& client, MasterServerService& service)
{
    NetKit::DatabaseQuery query;
    query.table = "race";
    NetKit::BitStream stream;
    WriteDatabaseQuery(stream, query);
    client.Send(stream);
    NetKit::DatabaseTable table;
    std::unique_ptr<NetKit::BitStream> reply = client.WaitFor(service, NetKit::kIdDatabaseQueryResult);
    // An ASSERT would not compile here, because it returns without a value and this function
    // returns a table.
    EXPECT_TRUE(reply != nullptr);
    if (reply)
    {
        // The message id is still at the front of the stream, and the table reader starts behind
        // it.
        reply->IgnoreBytes(1);
        EXPECT_TRUE(ReadDatabaseTable(*reply, table));
    }
    return table;
}
} // namespace

TEST(MasterServerService, HostsRegisterAreListedAndGoWithTheirConnection)
{
    MasterServerService service(LocalOptions());
    service.SetLog([](const std::string&) {});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    Client host, player;
    ASSERT_TRUE(host.Connect(service, MasterServerService::kMaster));
    ASSERT_TRUE(player.Connect(service, MasterServerService::kMaster));

    host.Send(Registration("Arena"));
    std::unique_ptr<NetKit::BitStream> identifier = host.WaitFor(service, kMasterServerRowIdentifier);
    ASSERT_TRUE(identifier != nullptr);
    uint32_t rowID = 0;
    identifier->IgnoreBytes(1);
    // The reply is the id byte followed by the row's 32-bit identifier, which has to match the one
    // that the player's query lists below.
    ASSERT_TRUE(identifier->ReadUInt32(rowID));

    NetKit::DatabaseTable table = QueryRace(player, service);
    ASSERT_EQ(table.rows.size(), 1u);
    EXPECT_EQ(table.rows[0].rowID, rowID);
    EXPECT_EQ(table.rows[0].cells[5], NetKit::Cell::Text("Arena"));
    // Asked about the unassigned address, a peer gives its own GUID, so the last column must hold
    // the GUID of the connection that registered.
    EXPECT_EQ(table.rows[0].cells[12].text,
              host.peer.GetGuidFromSystemAddress(NetKit::kUnassignedSystemAddress).ToString());

    // A removal by another connection changes nothing; the host's own does.
    NetKit::BitStream removal;
    WriteDatabaseRowRemoval(removal, NetKit::DatabaseRowRemoval{"race", "", rowID});
    player.Send(removal);
    // The removal and this query travel in order on the player's connection, so the answer already
    // shows what the removal did.
    EXPECT_EQ(QueryRace(player, service).rows.size(), 1u);
    host.Send(removal);
    // The host's removal and the player's query use different connections, which have no order
    // between them, so the row has to be seen gone before the player asks again.
    PollUntil(service, [&] { return service.GetDatabase().GetRowCount() == 0; });
    EXPECT_TRUE(QueryRace(player, service).rows.empty());

    host.Send(Registration("Again"));
    ASSERT_TRUE(host.WaitFor(service, kMasterServerRowIdentifier) != nullptr);
    // No removal is sent this time: the row can go only because the service notices the end of the
    // connection.
    host.peer.Shutdown(100);
    PollUntil(service, [&] { return service.GetDatabase().GetRowCount() == 0; });
    EXPECT_EQ(service.GetDatabase().GetRowCount(), 0u);
}

TEST(MasterServerService, HostileAndTooFrequentRequestsAreDropped)
{
    MasterServerOptions options = LocalOptions();
    // At 0.01 requests a second a new one takes 100 seconds to refill, so within this test the
    // sender has exactly its burst of 2.
    options.requestsPerSecond = 0.01;
    options.requestBurst = 2;
    // The service is not started: HandlePacket is given the packets directly, so no socket or
    // connection is involved and the sender's address can be made up.
    MasterServerService service(options);
    service.SetLog([](const std::string&) {});
    const NetKit::SystemAddress sender{0x0A000001, 7};
    // Each packet starts with a genuine database message id but ends before its request is whole,
    // so the handlers get past the id and fail in their reads.
    const std::vector<std::vector<uint8_t>> hostile = {
        {NetKit::kIdDatabaseQuery},
        {NetKit::kIdDatabaseUpdateRow, 2, 0, 0, 0, 4, 'r'},
        {NetKit::kIdDatabaseRemoveRow, 0xFF, 0xFF},
    };
    for (std::vector<uint8_t> bytes : hostile)
    {
        NetKit::Packet packet;
        // The packet only points at the bytes, so the loop's own copy has to live until
        // HandlePacket returns.
        packet.data = bytes.data();
        packet.length = uint32_t(bytes.size());
        packet.systemAddress = sender;
        service.HandlePacket(MasterServerService::kMaster, packet);
    }
    // Two malformed requests used the burst; the third was refused for its rate.
    EXPECT_EQ(service.GetDroppedCount(), 3u);
    EXPECT_EQ(service.GetDatabase().GetRowCount(), 0u);
}

TEST(MasterServerService, ConnectionTestsReachOrReportAndNatTypeOnLoopback)
{
    MasterServerService service(LocalOptions());
    service.SetLog([](const std::string&) {});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;

    // A listening game: the tester's connection arrives from the tester's own port.
    NetKit::Peer game;
    ASSERT_TRUE(game.Startup(4, 0));
    game.SetMaximumIncomingConnections(4);
    Client tested;
    ASSERT_TRUE(tested.Connect(service, MasterServerService::kTester));
    NetKit::BitStream request;
    request.WriteUInt8(kConnectionTesterRequest);
    // The request takes the port as 32 bits, although a port fits in 16. The game was started on
    // port 0, so its real port is asked from the peer.
    request.WriteUInt32(game.GetInternalID().port);
    tested.Send(request);
    NetKit::SystemAddress arrivedFrom;
    // Each pass takes at most one packet from the game and gives it back at once; only the sender
    // of a new incoming connection is kept, and it ends the wait.
    PollUntil(service, [&] {
        NetKit::Packet* packet = game.Receive();
        if (packet != nullptr && packet->data[0] == NetKit::kIdNewIncomingConnection)
            arrivedFrom = packet->systemAddress;
        if (packet != nullptr)
            game.DeallocatePacket(packet);
        return !arrivedFrom.IsUnassigned();
    });
    EXPECT_EQ(arrivedFrom.port, service.GetPort(MasterServerService::kTester));

    // A port nobody listens on: the tester says so with 254.
    NetKit::Peer closed;
    // Opening a peer and shutting it down again yields a port number that was free a moment ago,
    // so nobody should answer when the tester tries it.
    ASSERT_TRUE(closed.Startup(1, 0));
    uint16_t closedPort = closed.GetInternalID().port;
    closed.Shutdown(0);
    NetKit::BitStream unreachable;
    unreachable.WriteUInt8(kConnectionTesterRequest);
    unreachable.WriteUInt32(closedPort);
    tested.Send(unreachable);
    EXPECT_TRUE(tested.WaitFor(service, kConnectionTesterUnreachable) != nullptr);
    // One test was answered and the other timed out or was refused; neither may leave an entry
    // behind, since pending tests are bounded and leftovers would use up the room.
    EXPECT_EQ(service.GetPendingTestCount(), 0u);

    NetKit::BitStream natRequest;
    natRequest.WriteUInt8(NetKit::kIdNatTypeDetectionRequest);
    // The peer states the port it is bound to. On the loopback its packets also arrive from that
    // port, so the service has no translation to find.
    natRequest.WriteUInt16(tested.peer.GetInternalID().port);
    natRequest.WriteUInt8(0);
    tested.Send(natRequest);
    std::unique_ptr<NetKit::BitStream> natType = tested.WaitFor(service, NetKit::kIdNatTypeDetectionResult);
    ASSERT_TRUE(natType != nullptr);
    // Byte 0 is the message id and byte 1 the NAT type.
    EXPECT_EQ(natType->GetData()[1], 0) << "nothing translates a peer on the loopback";
}

TEST(MasterServerService, TheFacilitatorIntroducesPeersByGuid)
{
    MasterServerService service(LocalOptions());
    service.SetLog([](const std::string&) {});
    std::string error;
    ASSERT_TRUE(service.Start(error)) << error;
    Client asking, target;
    ASSERT_TRUE(asking.Connect(service, MasterServerService::kFacilitator));
    ASSERT_TRUE(target.Connect(service, MasterServerService::kFacilitator));
    // A client's Connect returns when that client hears of its acceptance, which does not prove
    // that the service has stored its GUID. Without this wait the target could still be unknown
    // when it is asked for.
    PollUntil(service, [&] { return service.GetFacilitatedPeerCount() == 2; });

    NetKit::Guid unknown{12345, -1};
    ASSERT_TRUE(asking.peer.OpenNAT(unknown, asking.server));
    std::unique_ptr<NetKit::BitStream> notConnected = asking.WaitFor(service, NetKit::kIdNatTargetNotConnected);
    ASSERT_TRUE(notConnected != nullptr);
    uint64_t named = 0;
    notConnected->IgnoreBytes(1);
    // The refusal repeats the 64-bit GUID that was asked for, which lets a peer with several
    // requests open tell which one failed.
    ASSERT_TRUE(notConnected->ReadUInt64(named));
    EXPECT_EQ(named, unknown.value);

    ASSERT_TRUE(
        asking.peer.OpenNAT(target.peer.GetGuidFromSystemAddress(NetKit::kUnassignedSystemAddress), asking.server));
    // This wait takes packets from the asking peer only, so the target's own success message is
    // left for the target's wait below.
    std::unique_ptr<NetKit::BitStream> punched = asking.WaitFor(service, NetKit::kIdNatPunchthroughSucceeded);
    ASSERT_TRUE(punched != nullptr);
    EXPECT_EQ(punched->GetData()[1], 1) << "the asking side initiated";
    std::unique_ptr<NetKit::BitStream> accepted = target.WaitFor(service, NetKit::kIdNatPunchthroughSucceeded);
    ASSERT_TRUE(accepted != nullptr);
    // The same message reaches both sides, and the byte after the id tells them apart: 1 for the
    // peer that asked, 0 for the one that was asked for.
    EXPECT_EQ(accepted->GetData()[1], 0);
}
