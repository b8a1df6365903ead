// A server and clients, each a network manager of its own, on 127.0.0.1.
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include "External/NetKit/NetKitPeer.h"

#include <gtest/gtest.h>

using NetworkTests::PumpUntil;
using NetworkTests::ScopedNetworkManager;

namespace
{
// The peer type stays kDisconnected after Connect returns and turns to kClient only once the join
// has gone through, so this is the condition to pump for.
bool Joined(NetworkManager& client) { return client.GetPeerType() == NetworkManager::kClient; }
} // namespace

TEST(NetworkHandshake, AClientJoinsAndReceivesItsPlayerIDAndBatches)
{
    ScopedNetworkManager server, client;
    // Port 0 lets the system choose a free port, which the client then learns from GetLocalPort,
    // so runs side by side don't collide.
    ASSERT_EQ(server->InitializeServer(4, 0, false), 0);
    EXPECT_EQ(server->GetPeerType(), NetworkManager::kServer);
    EXPECT_EQ(server->GetPlayerID(), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), 0, ""), 0);
    EXPECT_EQ(client->GetPeerType(), NetworkManager::kDisconnected);
    // Both sides are checked because each changes in its own update, and one may be finished while
    // the other is not.
    ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return Joined(*client) && server->GetPlayers().size() == 1; }));

    EXPECT_EQ(client->GetPlayerID(), 1);
    // The client's list holds just the server, whose player ID is 0.
    ASSERT_EQ(client->GetPlayers().size(), 1u);
    EXPECT_EQ(client->GetPlayers()[0].playerID, 0);
    EXPECT_EQ(server->GetPlayers()[0].playerID, 1);
    EXPECT_EQ(server->GetPlayers()[0].scopeSlot, 0);
    EXPECT_EQ(server->GetPlayerGUID(1), client->GetLocalGUID());

    // Two welcome batches (1 and 2): the client's first ID is 50; taking one more than its
    // minimum asks the server for batch 3.
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(50));
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID::Allocated(51));
    EXPECT_EQ(client->GetAllocator().GetPendingBatches(), 1);
    ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return client->GetAllocator().GetPendingBatches() == 0; }));
    // A batch is 50 IDs, so batch 3 covers 150 to 199 and 170 lies inside it. Both sides must
    // record the client as owner, while 20 is in batch 0, the server's own.
    EXPECT_EQ(client->GetAllocator().FindOwner(NetworkViewID::Allocated(170)), 1);
    EXPECT_EQ(server->GetAllocator().FindOwner(NetworkViewID::Allocated(170)), 1);
    EXPECT_EQ(server->GetAllocator().FindOwner(NetworkViewID::Allocated(20)), 0);

    client->Disconnect(200, true);
    EXPECT_EQ(client->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_EQ(client->GetPlayerID(), -1);
    // Only the server is pumped, since the client has already dropped its state and the server has
    // yet to notice the loss.
    ASSERT_TRUE(PumpUntil({&*server}, [&] { return server->GetPlayers().empty(); }));
}

// The server's minimum is rounded up to whole batches of 50. A minimum of 100 gives the client
// batches 1 and 2, so batch 3 is free next; 101 needs a third batch, so batch 4 is.
TEST(NetworkHandshake, WelcomeBatchesFollowTheMinimum)
{
    for (int minimum : {100, 101})
    {
        ScopedNetworkManager server, client;
        server->SetMinimumAllocatableViewIDs(minimum);
        ASSERT_EQ(server->InitializeServer(2, 0, false), 0);
        ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), 0, ""), 0);
        ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return Joined(*client); }));
        // The server's next own batch shows how many the client took.
        server->SetMinimumAllocatableViewIDs(1000);
        // The raised minimum is more than the server holds, so this call claims the next free
        // batch. For a minimum of 100 that makes 150 the server's, while 149 remains the client's.
        server->AllocateViewID();
        uint32_t nextFree = minimum == 100 ? 3 : 4;
        EXPECT_EQ(server->GetAllocator().FindOwner(NetworkViewID::Allocated(nextFree * 50)), 0) << minimum;
        EXPECT_EQ(server->GetAllocator().FindOwner(NetworkViewID::Allocated(nextFree * 50 - 1)), 1) << minimum;
    }
}

TEST(NetworkHandshake, RefusalsReachTheClientAndPasswordsStayOutOfTheLog)
{
    // Captures from before the first connect to the end, so the password checks at the bottom
    // cover the refused, accepted and surplus attempts alike.
    KavriTestSupport::LogCapture log;
    ScopedNetworkManager server, client, second;
    server->SetIncomingPassword("hunter2-secret");
    // A limit of one connection lets the first successful client fill the server, which is what
    // gets the second one refused.
    ASSERT_EQ(server->InitializeServer(1, 0, false), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), 0, "guessed-wrong"), 0);
    ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return log.Contains("did not set the correct password"); }));
    EXPECT_FALSE(Joined(*client));
    EXPECT_TRUE(server->IsPasswordProtected());

    // The same manager connects again after its refusal, so a failed attempt must not leave it
    // stuck.
    ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), 0, "hunter2-secret"), 0);
    ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return Joined(*client); }));
    ASSERT_EQ(second->Connect("127.0.0.1", server->GetLocalPort(), 0, "hunter2-secret"), 0);
    ASSERT_TRUE(PumpUntil({&*server, &*second}, [&] { return log.Contains("not accepting new connections"); }));
    EXPECT_EQ(server->GetPlayers().size(), 1u);
    // Looks for a part of the password, so a shortened copy in the log would be caught as well.
    EXPECT_FALSE(log.Contains("hunter2"));
    EXPECT_FALSE(log.Contains("guessed-wrong"));
}

TEST(NetworkHandshake, ServerStartFailuresAndAnEmptyAddressList)
{
    KavriTestSupport::LogCapture log;
    ScopedNetworkManager first, second;
    ASSERT_EQ(first->InitializeServer(2, 0, false), 0);
    // The first server still holds this port, so the second cannot open it and must stay
    // disconnected.
    EXPECT_EQ(second->InitializeServer(2, first->GetLocalPort(), false), kCreateSocketOrThreadFailure);
    EXPECT_EQ(second->GetPeerType(), NetworkManager::kDisconnected);
    EXPECT_TRUE(log.Contains("Failed to initialize network interface. Is the listen port already in use?"));
    EXPECT_EQ(second->ConnectToAddressList({}, 1, 0, ""), kEmptyConnectTarget);
    EXPECT_TRUE(log.Contains("Empty host IP list given in Connect"));
    // Cleared so that the absence check below sees only what Disconnect logs. A manager that was
    // never connected must not report a lost server.
    log.Clear();
    second->Disconnect(0, true);
    EXPECT_FALSE(log.Contains("OnDisconnectedFromServer"));
    second->CloseConnection(7, true);
    EXPECT_TRUE(log.Contains("Couldn't close connection because the player is not connected."));
}

TEST(NetworkHandshake, TheServerClosesAConnection)
{
    ScopedNetworkManager server, client;
    ASSERT_EQ(server->InitializeServer(2, 0, false), 0);
    ASSERT_EQ(client->Connect("127.0.0.1", server->GetLocalPort(), 0, ""), 0);
    ASSERT_TRUE(PumpUntil({&*server, &*client}, [&] { return Joined(*client); }));
    // The first player to join gets ID 1. The client learns of the closing in a later update,
    // hence the pump that follows.
    server->CloseConnection(1, true);
    ASSERT_TRUE(
        PumpUntil({&*server, &*client}, [&] { return client->GetPeerType() == NetworkManager::kDisconnected; }));
    EXPECT_TRUE(client->GetPlayers().empty());
}
