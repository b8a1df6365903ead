// The command line: defaults, each option, and refusals with a message.
#include "Tools/MasterServer/MasterServerOptions.h"
#include "Tools/MasterServer/MasterServerRateLimiter.h"

#include <gtest/gtest.h>

TEST(MasterServerOptions, OptionsAndRefusals)
{
    MasterServerOptions options;
    bool help = false;
    std::string error;
    ASSERT_TRUE(ParseMasterServerOptions({"--port", "0", "--tester-port", "off", "--facilitator-port", "6000",
                                          "--max-hosts", "5", "--rate", "2.5", "--verbose"},
                                         options, help, error));
    // Port 0 is a valid value, distinct from the -1 that "off" gives for the tester.
    EXPECT_EQ(options.masterPort, 0);
    EXPECT_EQ(options.testerPort, -1);
    EXPECT_EQ(options.facilitatorPort, 6000);
    EXPECT_EQ(options.limits.maxHostsPerGameType, 5u);
    EXPECT_EQ(options.requestsPerSecond, 2.5);
    EXPECT_TRUE(options.verbose);
    EXPECT_FALSE(help);

    // The word "off" is refused for the master server's port though the tester's port takes it
    // above.
    struct Case
    {
        std::vector<std::string> arguments;
        const char* message;
    } refusals[] = {
        {{"--port", "70000"}, "Bad value '70000' for --port"},
        {{"--port", "off"}, "Bad value 'off' for --port"},
        {{"--max-connections", "5000"}, "Bad value '5000' for --max-connections"},
        {{"--max-hosts", "0"}, "Bad value '0' for --max-hosts"},
        {{"--rate", "fast"}, "Bad value 'fast' for --rate"},
        {{"--port"}, "Option --port needs a value"},
        {{"--colour", "red"}, "Unknown option --colour"},
    };
    for (const Case& refusal : refusals)
    {
        // Each refusal starts from new options, so values set by one case cannot help or hide the
        // next.
        MasterServerOptions fresh;
        EXPECT_FALSE(ParseMasterServerOptions(refusal.arguments, fresh, help, error));
        EXPECT_EQ(error, refusal.message);
    }
}

TEST(MasterServerRateLimiter, BurstThenRateAndABoundedTable)
{
    // The limiter gives 2 requests a second with a burst of 3, and remembers 2 senders.
    MasterServerRateLimiter limiter(2, 3, 2);
    NetKit::SystemAddress a{1, 1}, b{2, 2}, c{3, 3};
    int allowed = 0;
    for (int i = 0; i < 10; ++i)
        allowed += limiter.Allow(a, 1000) ? 1 : 0;
    EXPECT_EQ(allowed, 3);
    // At 1400 ms only 0.8 of a request has refilled (0.4 s at 2 a second). The refusal must not
    // throw that share away, or the request at 1500 ms would fail too.
    EXPECT_FALSE(limiter.Allow(a, 1400));
    EXPECT_TRUE(limiter.Allow(a, 1500)) << "half a second refills one request";
    limiter.Allow(b, 1600);
    limiter.Allow(c, 1700);
    // The third sender arrived with the table full, and the count must not grow past its bound of
    // 2.
    EXPECT_EQ(limiter.GetSenderCount(), 2u);
}
