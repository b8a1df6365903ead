// Hostile and unexpected packets handed straight to the dispatcher: each is dropped with one log
// line naming its sender, and nothing changes.
#include "External/NetKit/NetKitPeer.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NetworkTests::ScopedNetworkManager;

namespace
{
// Builds a packet by hand and gives it to the dispatcher in the same call, so no socket or
// connection is involved. The packet only points into the by-value vector, which lives until this
// function returns. The address is packed with its first number in the top byte, so 0x0A000009
// appears in the log as 10.0.0.9.
void Dispatch(NetworkManager& manager, std::vector<uint8_t> bytes)
{
    NetKit::Packet packet;
    packet.data = bytes.data();
    packet.length = uint32_t(bytes.size());
    packet.systemAddress = NetKit::SystemAddress{0x0A000009u, 4242};
    manager.DispatchPacket(packet);
}

struct HostileCase
{
    const char* what;
    std::vector<uint8_t> bytes;
    // Text that must appear somewhere in the log captured for this case, not the whole line.
    const char* logged;
};
} // namespace

// One manager that never connects takes every packet in turn, so a state change caused by one row
// would also fail the rows after it.
TEST(NetworkDispatch, DropsHostilePacketsWithTheSendersAddress)
{
    const HostileCase cases[] = {
        {"join request without its version", {131, 0, 0}, "10.0.0.9:4242"},
        {"welcome from a stranger", {129, 0, 0, 0, 1}, "10.0.0.9:4242"},
        {"state without a view ID", {127, 0x40}, "10.0.0.9:4242"},
        {"time stamp cut short", {27, 0, 0, 0, 0, 0, 0, 0, 0, 127}, "10.0.0.9:4242"},
        {"state for a view nobody has", {127, 0x40, 0x40, 1, 2}, "doesn't exist"},
        {"remote procedure call too short", {11, 9, 'x'}, "10.0.0.9:4242"},
        {"remote procedure call of a view nobody has",
         {11, 3, 'A', 'b', 'c', 0, 0, 0, 0, 19, 0x40, 0x40, 0x40},
         "doesn't exist"},
        {"remove request to a non-server", {130, 0, 0, 0, 1}, "10.0.0.9:4242"},
        {"unknown message", {200, 1, 2}, "Unhandled message 200 from 10.0.0.9:4242"},
        {"time stamp of 9 bytes is dispatched on its own ID", {27, 0, 0, 0, 0, 0, 0, 0, 0}, "Unhandled message 27"},
    };
    ScopedNetworkManager client;
    for (const HostileCase& c : cases)
    {
        // A fresh capture for each row keeps an earlier row's line, often with the same address,
        // from satisfying this check.
        KavriTestSupport::LogCapture log;
        Dispatch(*client, c.bytes);
        EXPECT_TRUE(log.Contains(c.logged)) << c.what << ": " << log.Text();
        EXPECT_EQ(client->GetPeerType(), NetworkManager::kDisconnected) << c.what;
        EXPECT_TRUE(client->GetPlayers().empty()) << c.what;
    }
}

TEST(NetworkDispatch, AServerDropsMalformedAndRepeatedJoins)
{
    ScopedNetworkManager server;
    ASSERT_EQ(server->InitializeServer(2, 0, false), 0);
    KavriTestSupport::LogCapture log;
    // One byte after the ID is too short for a join, so no player may be added.
    Dispatch(*server, {131, 0});
    EXPECT_TRUE(server->GetPlayers().empty());
    // With four bytes after the ID the join is complete, and the server lists the player although
    // no real connection stands behind the address.
    Dispatch(*server, {131, 0, 0, 0, 1});
    EXPECT_EQ(server->GetPlayers().size(), 1u);
    Dispatch(*server, {131, 0, 0, 0, 1});
    EXPECT_EQ(server->GetPlayers().size(), 1u);
    EXPECT_TRUE(log.Contains("Dropped a second join request from 10.0.0.9:4242"));
    // A remove request too short for its fields changes nothing.
    server->AddRPCToBuffer("Kept", 1, NetworkViewID::Allocated(3), 0, NetKit::BitStream());
    // The first four bytes read as -1, which RemoveRPCs takes as any player. Acting on the
    // half-read message could therefore empty the buffer.
    Dispatch(*server, {130, 0xFF, 0xFF, 0xFF, 0xFF, 0x40});
    EXPECT_EQ(server->GetBufferedRPCCount(), 1u);
}

// The three filters must all match for a call to be removed. Player -1 and the unassigned view ID
// match everything, and bit n of the mask selects group n. The last row names B's player and view
// but group 0, while B is in group 3, so all three calls stay.
TEST(NetworkDispatch, RemovesBufferedCallsByPlayerViewAndGroup)
{
    struct Case
    {
        int player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
    };
    const Case cases[] = {
        {-1, NetworkViewID(), 0xFFFFFFFFu, 0},
        {1, NetworkViewID(), 0xFFFFFFFFu, 2},
        {-1, NetworkViewID::Allocated(60), 0xFFFFFFFFu, 2},
        {-1, NetworkViewID(), 1u << 3, 2},
        {2, NetworkViewID::Allocated(60), 1u << 3, 2},
        {2, NetworkViewID::Allocated(60), 1u << 0, 3},
    };
    for (const Case& c : cases)
    {
        // Removal empties the buffer for good, so each row starts with a new server and the same
        // three calls.
        ScopedNetworkManager server;
        ASSERT_EQ(server->InitializeServer(2, 0, false), 0);
        server->AddRPCToBuffer("A", 1, NetworkViewID::Allocated(50), 0, NetKit::BitStream());
        server->AddRPCToBuffer("B", 2, NetworkViewID::Allocated(60), 3, NetKit::BitStream());
        server->AddRPCToBuffer("C", 0, NetworkViewID::Allocated(1), 0, NetKit::BitStream());
        server->RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(server->GetBufferedRPCCount(), c.left) << c.player << " " << c.view.ToString() << " " << c.mask;
    }
}

TEST(NetworkDispatch, GroupSwitchesOfPlayersAndTheGlobalMask)
{
    ScopedNetworkManager server;
    ASSERT_EQ(server->InitializeServer(2, 0, false), 0);
    Dispatch(*server, {131, 0, 0, 0, 1});
    // Must equal the address Dispatch puts in its packets, because the queries look the player up
    // by address while the setters take the player ID, here 1.
    NetKit::SystemAddress player{0x0A000009u, 4242};
    EXPECT_TRUE(server->IsReceivingEnabled(player, 5));
    server->SetReceivingEnabled(1, 5, false);
    EXPECT_FALSE(server->IsReceivingEnabled(player, 5));
    EXPECT_TRUE(server->IsReceivingEnabled(player, 4));
    server->SetSendingEnabled(1, 37, false); // group 37 is group 5
    EXPECT_FALSE(server->IsSendingEnabled(player, 5));
    // Group numbers wrap at 32, so 33 switches group 1 and must leave its neighbour 2 on.
    server->SetSendingGlobal(33, false);
    EXPECT_FALSE(server->GetSendingGlobal(1));
    EXPECT_TRUE(server->GetSendingGlobal(2));
    KavriTestSupport::LogCapture log;
    server->SetReceivingEnabled(9, 1, false);
    EXPECT_TRUE(log.Contains("SetReceivingEnabled failed because the player is not connected."));
    // An address that never joined reads as disabled, even for a group nobody switched off.
    EXPECT_FALSE(server->IsReceivingEnabled(NetKit::SystemAddress{1, 1}, 0));
}
