// Two peers on 127.0.0.1. Waits are bounded by a generous deadline only so that a broken build
// fails instead of hanging; nothing measures time.
#include "External/NetKit/NetKitPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace NetKit;

namespace
{
// The next packet of `peer`, or a packet with no data when none came within the deadline.
struct Arrived
{
    // Holds its own copy of the bytes, so it stays usable after the peer has taken its packet
    // back.
    std::vector<uint8_t> data;
    SystemAddress sender;
    Guid guid;
    // An arrival without data gives 0, so a wait that timed out can be compared with an expected
    // ID without reading an empty vector.
    uint8_t Id() const { return data.empty() ? 0 : data[0]; }
};

// Polls every 2 milliseconds for up to 20 seconds. Packets come out in the order Receive hands
// them over, and none is skipped, so a test has to wait for the earlier ones before it can see a
// later one.
Arrived WaitForPacket(Peer& peer)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (Packet* packet = peer.Receive())
        {
            // The copy must come before DeallocatePacket, since the packet belongs to the peer
            // again afterwards.
            Arrived arrived{std::vector<uint8_t>(packet->data, packet->data + packet->length), packet->systemAddress,
                            packet->guid};
            peer.DeallocatePacket(packet);
            return arrived;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return {};
}

// The tests start their peers on port 0, which lets the system choose a free port, so the real
// number has to be asked for. This keeps tests that run side by side from colliding.
uint16_t PortOf(const Peer& peer) { return peer.GetInternalID().port; }

// Starts a server and a client and begins a connection. The connection isn't complete when the
// constructor returns: Connect succeeding means the attempt started, even with a password that
// will be refused. Tests learn the outcome from the client's first packet.
struct ConnectedPair
{
    Peer server, client;
    ConnectedPair(const char* password = "", const char* presented = "")
    {
        EXPECT_TRUE(server.Startup(4, 0));
        server.SetMaximumIncomingConnections(4);
        server.SetIncomingPassword(password, std::string(password).size());
        EXPECT_TRUE(client.Startup(2, 0));
        // Must come after the server's Startup, because the port is known only then.
        EXPECT_TRUE(client.Connect("127.0.0.1", PortOf(server), presented, std::string(presented).size()));
    }
};
} // namespace

TEST(NetKitPeer, ConnectsAndBothSidesHearOfIt)
{
    ConnectedPair pair;
    Arrived accepted = WaitForPacket(pair.client);
    EXPECT_EQ(accepted.Id(), kIdConnectionRequestAccepted);
    EXPECT_EQ(accepted.sender.port, PortOf(pair.server));
    // Asking for the GUID of the unassigned address yields the peer's own GUID, which the other
    // side must see on its packet.
    EXPECT_EQ(accepted.guid, pair.server.GetGuidFromSystemAddress(kUnassignedSystemAddress));
    Arrived incoming = WaitForPacket(pair.server);
    EXPECT_EQ(incoming.Id(), kIdNewIncomingConnection);
    EXPECT_EQ(incoming.guid, pair.client.GetGuidFromSystemAddress(kUnassignedSystemAddress));
    EXPECT_TRUE(pair.server.IsConnected(incoming.sender));
    EXPECT_GE(pair.server.GetLastPing(incoming.sender), 0);
}

TEST(NetKitPeer, RefusesAWrongPasswordAndAFullServer)
{
    ConnectedPair wrong("secret", "guess");
    EXPECT_EQ(WaitForPacket(wrong.client).Id(), kIdInvalidPassword);

    ConnectedPair right("secret", "secret");
    EXPECT_EQ(WaitForPacket(right.client).Id(), kIdConnectionRequestAccepted);

    ConnectedPair full;
    full.server.SetMaximumIncomingConnections(0);
    EXPECT_EQ(WaitForPacket(full.client).Id(), kIdNoFreeIncomingConnections);
    // A refused attempt concerns the client alone; the server's application gets no packet about
    // it.
    EXPECT_EQ(full.server.Receive(), nullptr);
}

TEST(NetKitPeer, AConnectNobodyAnswersFails)
{
    Peer client, silent;
    // Starting and stopping this peer yields a port number that was free a moment ago and on which
    // nobody answers now.
    ASSERT_TRUE(silent.Startup(1, 0));
    uint16_t port = PortOf(silent);
    silent.Shutdown(0);
    ASSERT_TRUE(client.Startup(2, 0));
    ASSERT_TRUE(client.Connect("127.0.0.1", port, "", 0));
    EXPECT_EQ(WaitForPacket(client).Id(), kIdConnectionAttemptFailed);
}

TEST(NetKitPeer, DeliversDataTimeStampsAndRemoteProcedureCalls)
{
    ConnectedPair pair;
    Arrived accepted = WaitForPacket(pair.client);
    ASSERT_EQ(accepted.Id(), kIdConnectionRequestAccepted);
    // The server learns the client's address from this packet and needs it as the target of the
    // sends below.
    Arrived incoming = WaitForPacket(pair.server);
    const PacketReliability kinds[] = {kReliableOrdered, kReliable, kUnreliableSequenced};
    for (PacketReliability reliability : kinds)
    {
        // One ID byte and a 4-byte number make the 5 bytes compared below. The number differs for
        // each reliability, so a message left over from an earlier round can't pass for the
        // current one.
        BitStream message;
        message.WriteUInt8(kIdUserPacketEnum + 3);
        message.WriteInt32(static_cast<int32_t>(reliability));
        ASSERT_TRUE(pair.server.Send(message, kHighPriority, reliability, 5, incoming.sender, false));
        Arrived got = WaitForPacket(pair.client);
        EXPECT_EQ(got.data, std::vector<uint8_t>(message.GetData(), message.GetData() + 5));
    }

    BitStream stamped;
    // The timestamp ID comes first, then the 8-byte time, then the message's real ID: 1 + 8 + 1
    // gives the 10 bytes expected on arrival.
    stamped.WriteUInt8(kIdTimestamp);
    int64_t sent = GetTime();
    stamped.WriteInt64(sent);
    stamped.WriteUInt8(kIdUserPacketEnum);
    // With broadcast set, the unassigned address excludes nobody, so the one connected peer
    // receives it.
    ASSERT_TRUE(pair.client.Send(stamped, kHighPriority, kReliableOrdered, 0, kUnassignedSystemAddress, true));
    Arrived got = WaitForPacket(pair.server);
    ASSERT_EQ(got.data.size(), 10u);
    BitStream read(got.data.data(), got.data.size());
    read.IgnoreBytes(1);
    int64_t local = 0;
    read.ReadInt64(local);
    // One clock on one machine: the converted stamp stays within a second of the sent one.
    EXPECT_LT(std::llabs(local - sent), 1000);

    std::vector<int32_t> seen;
    // The handler runs inside HandleRPCPacket on the test's own thread, so `seen` needs no lock,
    // and the locals captured by reference are still alive.
    pair.server.RegisterRPC("Echo", [&](const RPCParameters& call) {
        // The bit count is rounded up to whole bytes: 33 bits take (33 + 7) / 8 = 5.
        BitStream parameters(call.input, (call.numberOfBitsOfData + 7) / 8);
        int32_t value = 0;
        parameters.ReadInt32(value);
        seen.push_back(value);
        EXPECT_EQ(call.numberOfBitsOfData, 33u);
        EXPECT_STREQ(call.functionName, "Echo");
        EXPECT_NE(call.remoteTimestamp, 0);
    });
    BitStream parameters;
    parameters.WriteInt32(42);
    // The extra bit makes 33, which isn't a whole number of bytes, so a count kept in bytes would
    // be noticed.
    parameters.WriteBit(true);
    int64_t now = GetTime();
    ASSERT_TRUE(pair.client.RPC("Echo", parameters, kHighPriority, kReliableOrdered, 0, accepted.sender, false, &now));
    // The call arrives as an ordinary packet. The handler doesn't run until the application passes
    // the bytes to HandleRPCPacket.
    Arrived call = WaitForPacket(pair.server);
    ASSERT_EQ(call.Id(), kIdRemoteProcedureCall);
    EXPECT_EQ(pair.server.HandleRPCPacket(call.data.data(), call.data.size(), call.sender), nullptr);
    EXPECT_EQ(seen, std::vector<int32_t>{42});
}

TEST(NetKitPeer, RefusesMalformedRemoteProcedureCalls)
{
    // The peer is never started, because decoding a call needs the registered names but no socket.
    Peer peer;
    int runs = 0;
    peer.RegisterRPC("Known", [&](const RPCParameters&) { ++runs; });
    // In order: no data, an ID alone, a name length of 200 with one letter present, a timed call
    // that breaks off, a count of 256 bits with no bytes behind it, a time flag that is neither 0
    // nor 1, and a well-formed call to a name nobody registered.
    const std::vector<uint8_t> hostile[] = {
        {},
        {kIdRemoteProcedureCall},
        {kIdRemoteProcedureCall, 200, 'K'},
        {kIdRemoteProcedureCall, 5, 'K', 'n', 'o', 'w', 'n', 1, 0, 0},
        {kIdRemoteProcedureCall, 5, 'K', 'n', 'o', 'w', 'n', 0, 0, 0, 1, 0},
        {kIdRemoteProcedureCall, 5, 'K', 'n', 'o', 'w', 'n', 7, 0, 0, 0, 0},
        {kIdRemoteProcedureCall, 5, 'O', 't', 'h', 'e', 'r', 0, 0, 0, 0, 0},
    };
    for (const std::vector<uint8_t>& bytes : hostile)
        EXPECT_NE(peer.HandleRPCPacket(bytes.data(), bytes.size(), kUnassignedSystemAddress), nullptr) << bytes.size();
    // A handler must not run before its call has passed all checks, so a refusal alone isn't
    // enough.
    EXPECT_EQ(runs, 0);
    // The same name with 8 parameter bits and their one byte is accepted, which shows that the
    // cases above failed for their defects and not for the setup.
    const uint8_t good[] = {kIdRemoteProcedureCall, 5, 'K', 'n', 'o', 'w', 'n', 0, 0, 0, 0, 8, 0xAA};
    EXPECT_EQ(peer.HandleRPCPacket(good, sizeof(good), kUnassignedSystemAddress), nullptr);
    EXPECT_EQ(runs, 1);
}

TEST(NetKitPeer, ClosingAndShuttingDownReachTheOtherSide)
{
    ConnectedPair pair;
    ASSERT_EQ(WaitForPacket(pair.client).Id(), kIdConnectionRequestAccepted);
    Arrived incoming = WaitForPacket(pair.server);
    // The second argument asks for the other side to be told; the client's next packet is that
    // notice.
    pair.server.CloseConnection(incoming.sender, true);
    EXPECT_EQ(WaitForPacket(pair.client).Id(), kIdDisconnectionNotification);
    EXPECT_FALSE(pair.server.IsConnected(incoming.sender));

    ConnectedPair second;
    ASSERT_EQ(WaitForPacket(second.client).Id(), kIdConnectionRequestAccepted);
    ASSERT_EQ(WaitForPacket(second.server).Id(), kIdNewIncomingConnection);
    // Here the client leaves by shutting down altogether. The peer is inactive as soon as the call
    // returns, yet the server must still receive the notice.
    second.client.Shutdown(500);
    EXPECT_FALSE(second.client.IsActive());
    EXPECT_EQ(WaitForPacket(second.server).Id(), kIdDisconnectionNotification);
}

TEST(NetKitPeer, AnswersUnconnectedPings)
{
    Peer pinger, target;
    ASSERT_TRUE(pinger.Startup(1, 0));
    ASSERT_TRUE(target.Startup(1, 0));
    // No Connect comes before this: a ping needs only an address and a port, and the target has to
    // be started to answer.
    ASSERT_TRUE(pinger.Ping("127.0.0.1", PortOf(target)));
    Arrived pong = WaitForPacket(pinger);
    EXPECT_EQ(pong.Id(), kIdPong);
    EXPECT_EQ(pong.sender.port, PortOf(target));
    // The target answers by itself, so its application sees nothing of the ping.
    EXPECT_EQ(target.Receive(), nullptr);
}

TEST(NetKitPeer, RefusesWhatCannotWork)
{
    // Covers calls that must report failure at once through their return value, with no packet to
    // wait for. The order matters, as the first two checks need a peer that isn't started and the
    // later ones need a running peer.
    Peer peer;
    EXPECT_FALSE(peer.Connect("127.0.0.1", 1, "", 0)); // not started
    EXPECT_FALSE(peer.Startup(0, 0));
    ASSERT_TRUE(peer.Startup(1, 0));
    EXPECT_FALSE(peer.Startup(1, 0));
    Peer second;
    EXPECT_FALSE(second.Startup(1, PortOf(peer))); // the port is taken
    BitStream nothing;
    // The message is empty and the address belongs to no connected peer.
    EXPECT_FALSE(peer.Send(nothing, kHighPriority, kReliableOrdered, 0, SystemAddress{0x7F000001u, 1}, false));
    BitStream one;
    one.WriteUInt8(200);
    // Channels are numbered from 0, so kOrderingChannels is the first number out of range.
    EXPECT_FALSE(peer.Send(one, kHighPriority, kReliableOrdered, kOrderingChannels, kUnassignedSystemAddress, true));
    EXPECT_FALSE(peer.RPC(std::string(300, 'n').c_str(), one, kHighPriority, kReliableOrdered, 0,
                          kUnassignedSystemAddress, true, nullptr));
    // Unlike the overlong RPC name, an overlong password isn't refused but cut, from 300
    // characters to 255.
    peer.SetIncomingPassword(std::string(300, 'p').c_str(), 300);
    EXPECT_EQ(peer.GetIncomingPassword().size(), 255u);
}
