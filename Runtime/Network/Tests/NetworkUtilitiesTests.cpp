// The machine's addresses, host-name lookup and pings measured on the manager's ping thread.
#include "Runtime/Network/NetworkAddresses.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using NetworkTests::PumpUntil;
using NetworkTests::ScopedNetworkManager;

TEST(NetworkAddresses, LocalAddressesSkipLoopbackAndKeepTheFirstTen)
{
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.push_back(i == 3 ? "127.0.0.1" : "10.0.0." + std::to_string(i));
    std::vector<std::string> kept = SelectLocalAddresses(twelve);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_EQ(kept.front(), "10.0.0.1");
    EXPECT_EQ(kept[2], "10.0.0.4");
    EXPECT_EQ(kept.back(), "10.0.0.11");
    EXPECT_TRUE(SelectLocalAddresses({"127.0.0.1"}).empty());
    // This machine may have no other address, so the loop checks whatever is found and expects no
    // particular number.
    for (const std::string& address : GetLocalIPv4Addresses())
        EXPECT_NE(address, "127.0.0.1");
}

TEST(NetworkAddresses, PublicAddressIsOneOutsideThePrivateRanges)
{
    struct Case
    {
        std::vector<std::string> addresses;
        bool expectPublic;
    } cases[] = {
        {{}, false},
        {{"10.1.2.3", "192.168.0.7", "172.16.4.4", "172.31.255.1", "169.254.9.9", "127.0.0.2"}, false},
        {{"172.32.0.1"}, true},
        {{"8.8.4.4", "10.0.0.1"}, true},
        {{"10.0.0.1", "11.0.0.1"}, true},
        {{"not an address"}, false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(HasPublicIPv4Address(test.addresses), test.expectPublic) << test.addresses.size();
}

TEST(NetworkAddresses, DNSLookupAnswersDottedTextOrLogsTheFailure)
{
    EXPECT_EQ(DNSLookup("localhost"), "127.0.0.1");
    EXPECT_EQ(DNSLookup("127.0.0.5"), "127.0.0.5");
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(DNSLookup(""), "");
    EXPECT_TRUE(log.Contains("DNSLookup: Error looking up  ("));
}

TEST(NetworkPings, TwoPingsRunOneAfterTheOtherOnThePingThread)
{
    ScopedNetworkManager manager;
    KavriTestSupport::LogCapture log;
    // Pings are reference counted. The test keeps its own reference to each until it calls
    // Release, so both can still be read after the ping thread is done with them.
    NetworkPing* first = new NetworkPing("127.0.0.1");
    NetworkPing* second = new NetworkPing("127.0.0.1");
    manager->StartPing(*first);
    // The second waits in the queue unless the first has already finished.
    manager->StartPing(*second);
    EXPECT_LE(manager->GetQueuedPingCount(), 1u);
    // An empty queue isn't enough, because the last ping leaves it before it has been measured.
    // The thread must have stopped too.
    bool finished =
        PumpUntil({&*manager}, [&] { return manager->GetQueuedPingCount() == 0 && !manager->IsPingThreadRunning(); });
    EXPECT_TRUE(finished);
    // Whether an ICMP socket may be opened depends on the system. Both pings are released first
    // because GTEST_SKIP returns from the test at once.
    if (log.Contains("Ping: Error creating icmp handle"))
    {
        EXPECT_FALSE(second->IsDone());
        first->Release();
        second->Release();
        GTEST_SKIP() << "this system opens no ICMP socket for us";
    }
    EXPECT_TRUE(first->IsDone());
    // Zero is valid for a fast loopback answer; -1 means not measured.
    EXPECT_GE(first->GetTime(), 0);
    EXPECT_TRUE(second->IsDone());
    EXPECT_GE(second->GetTime(), 0);
    first->Release();
    second->Release();
}

TEST(NetworkPings, AnAddressThatIsNoIPv4TextStaysNotDone)
{
    KavriTestSupport::LogCapture log;
    NetworkPing* ping = new NetworkPing("no.such.address");
    // Called directly, so the measurement runs on this thread and its result can be checked at
    // once.
    MeasurePing(*ping, 10);
    EXPECT_FALSE(ping->IsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    EXPECT_TRUE(log.Contains("Ping: Error performing ICMP transmission. Possibly because of a timeout"));
    ping->Release();
}
