// The hardware statistics form, and its post to a local HTTP server that the test starts.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>
#include "Platform/Windows/Crash/HardwareStats.h"
#include "Platform/Windows/Services/RegistryHelpers.h"
#include "Platform/Windows/Tests/LocalHttpServer.h"
#include "Runtime/Foundation/Threads/ProcessorFeatures.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Foundation/Utility/StandaloneFlags.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
// Checks how the hardware report becomes a posted form, first piece by piece and then as a whole.
// The plain tests compare escaping, digest, flags and endpoint rules with fixed expected values.
// The HardwareStatsSending tests run SendHardwareStatistics with its settings under a temporary
// folder: it reads StatsEndpoint from this key, hands back an upload when every condition holds,
// and leaves StandaloneStatsDone set so that the next start stays silent. The command line matters
// too, since batch mode stops the sending.
const char* const kSettingsKey = "Software\\Kavri\\KavriStandalone";

// The expected form and digest are spelled out for exactly these values, so a change here needs
// new expectations there. The ampersand, slash and spaces are present to exercise the escaping
// inside a whole form.
HardwareStatsReport FixedReport()
{
    HardwareStatsReport report;
    report.os = "Linux (6.1.0)";
    report.cpu = "Intel(R) Core i7";
    report.gfxName = "llvmpipe & co";
    report.gfxVendor = "Mesa/X.Org";
    report.gfxVersion = "OpenGL 4.5";
    report.gfxDriver = "23.1";
    report.cpuCount = 8;
    report.ramMB = 16384;
    report.vramMB = 64;
    report.screenWidth = 1920;
    report.screenHeight = 1080;
    // Written to the form in decimal: 0xC0 is 128 + 64 = 192.
    report.flags = 0xC0;
    report.companyName = "Acme";
    report.productName = "Space Game";
    report.buildVersion = "5.0.0f4";
    return report;
}

// Keeps the settings of each test in a folder of its own, so the done flag starts unset and the
// user's real settings are not touched. The command line is reset on both sides, which keeps
// "-batchmode" from reaching another test.
class HardwareStatsSending : public ::testing::Test
{
protected:
    HardwareStatsSending() : m_Config("XDG_CONFIG_HOME", m_Folder.Path().c_str()) { Argv({"player"}); }
    ~HardwareStatsSending() override { Argv({"player"}); }

    static void Argv(std::vector<const char*> arguments)
    {
        SetupArgv(static_cast<int>(arguments.size()), arguments.data());
    }
    static HardwareStatsGameInfo Game()
    {
        HardwareStatsGameInfo game;
        game.submitAnalytics = true;
        // The ampersand here and the slash in the product name must arrive as %26 and %2f inside
        // appId.
        game.companyName = "Acme & Co";
        game.productName = "Space/Game";
        game.buildVersion = "1.2.3";
        game.screenWidth = 1920;
        game.screenHeight = 1080;
        return game;
    }

    // Must stay declared before m_Config, whose initializer takes the folder's path. Members are
    // destroyed in reverse, so the folder also outlives the variable that points to it.
    TemporaryFolder m_Folder;
    ScopedEnvironmentVariable m_Config;
};
} // namespace

TEST(HardwareStats, TextsAreEscapedByteByByte)
{
    // A space becomes a plus sign, and other escaped bytes become a percent sign with two
    // lower-case hex digits. Text is taken as bytes, so the two-byte UTF-8 letter gives %c3%a9.
    // Parentheses, dots and the tilde pass unchanged.
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"Intel(R) Core", "Intel(R)+Core"},
        {"a&b/c", "a%26b%2fc"},
        {"1920 x 1080", "1920+x+1080"},
        {"\xc3\xa9\t~", "%c3%a9%09~"},
        {"&;:<>=?\"'/\\!#%+@", "%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%40"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeHardwareStatsText(c.text), c.escaped) << c.text;
}

TEST(HardwareStats, TheFormHoldsEveryFieldInOrderWithTheSaltedDigest)
{
    const HardwareStatsReport report = FixedReport();
    EXPECT_EQ(ComputeHardwareStatsHash(kDefaultHardwareStatsSalt, report), "c15c5ecfca111ff20027a901d93aa06e");
    EXPECT_EQ(
        BuildHardwareStatsForm(report, kDefaultHardwareStatsSalt),
        "os=Linux+(6.1.0)&cpu=Intel(R)+Core+i7&gfxname=llvmpipe+%26+co&gfxvendor=Mesa%2fX.Org&gfxversion=OpenGL+4.5"
        "&gfxdriver=23.1&cpucount=8&ram=16384&vram=64&screen=1920+x+1080&platform=2&flags=192"
        "&hash=c15c5ecfca111ff20027a901d93aa06e&appId=Acme.Space+Game&kavri=5.0.0f4&build=5.0.0f4");
    // Another salt, another digest: the endpoint accepts only its own.
    EXPECT_NE(ComputeHardwareStatsHash("another-salt-of-28-characters", report), "c15c5ecfca111ff20027a901d93aa06e");
}

TEST(HardwareStats, FlagsFollowTheProcessorAndTheDevice)
{
    // With no feature at all, bit 0x40 is still set. The second check compares the whole mask, so
    // an extra bit fails it just as a lost one does.
    ProcessorFeatures none = {};
    EXPECT_EQ(ComputeHardwareStatsFlags(none, false, false), 0x40u);
    ProcessorFeatures all = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(ComputeHardwareStatsFlags(all, true, true), 0x40u | 0x80 | 0x1000 | 0x2000 | 0x100 | 0x200 | 0x400 |
                                                              0x4000 | 0x8000 | 0x10000 | 0x20000 | 0x1000000 |
                                                              0x2000000);
}

TEST(HardwareStats, OnlyHttpsEndpointsOrTheLocalTestServerAreAccepted)
{
    const struct
    {
        const char* endpoint;
        bool accepted;
    } cases[] = {
        {"https://stats.example.org", true},
        {"https://stats.example.org:8443/", true},
        {"http://127.0.0.1:8000", true},
        {"http://stats.example.org", false},
        {"http://127.0.0.10", false},
        {"https://user@stats.example.org", false},
        {"https://stats.example.org/path?x", false},
        {"ftp://stats.example.org", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedHardwareStatsEndpoint(c.endpoint), c.accepted) << c.endpoint;
}

TEST_F(HardwareStatsSending, PostsTheFormOnceToTheConfiguredEndpoint)
{
    const std::string requestFile = m_Folder / "request.txt";
    LocalHttpServer server(requestFile);
    ASSERT_GT(server.Port(), 0);
    // The endpoint ends in a slash, yet the path checked below has a single one before
    // HWStats.cgi, so the sender must join the two without doubling it.
    ASSERT_TRUE(SetRegistryStringValue(kSettingsKey, "StatsEndpoint",
                                       ("http://127.0.0.1:" + std::to_string(server.Port()) + "/").c_str()));

    HardwareStatsUpload* upload = nullptr;
    SendHardwareStatistics(upload, Game());
    ASSERT_NE(upload, nullptr);
    // Blocks until the server has answered and returns the HTTP status. The request file is read
    // only after this.
    EXPECT_EQ(upload->Wait(), 200);
    // The upload belongs to the caller, who deletes it.
    delete upload;
    EXPECT_TRUE(GetStandaloneFlag("StandaloneStatsDone", false));

    const std::string request = TemporaryFolder::ReadFile(requestFile);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The server's file holds the path, the content type and the body on separate lines.
    EXPECT_EQ(request.rfind("/HWStats.cgi\napplication/x-www-form-urlencoded\nos=", 0), 0u) << request;
    // Only parts that do not depend on the machine are compared; the flags and the digest between
    // them vary. The build field carries the game's 1.2.3, while kavri keeps the engine's own
    // version.
    for (const char* part :
         {"&screen=1920+x+1080&platform=2&flags=", "&appId=Acme+%26+Co.Space%2fGame&kavri=5.0.0f4&build=1.2.3"})
        EXPECT_NE(request.find(part), std::string::npos) << part;

    // The flag is set: a second start sends nothing.
    HardwareStatsUpload* second = nullptr;
    SendHardwareStatistics(second, Game());
    EXPECT_EQ(second, nullptr);
}

TEST_F(HardwareStatsSending, SendsNothingAndLeavesTheFlagWhenAnyConditionFails)
{
    // Each case breaks a single condition and leaves the others as they are in a sending that
    // works, so a failure points to the condition named.
    const struct
    {
        const char* name;
        const char* endpoint; // null: none configured
        bool batchMode;
        bool submitAnalytics;
    } cases[] = {
        {"no endpoint", nullptr, false, true},
        {"plain http to another host", "http://stats.example.org", false, true},
        {"batch mode", "https://stats.example.org", true, true},
        {"analytics off", "https://stats.example.org", false, false},
    };
    for (const auto& c : cases)
    {
        Argv(c.batchMode ? std::vector<const char*>{"player", "-batchmode"} : std::vector<const char*>{"player"});
        // Written again in every pass, so that no case runs with the endpoint of the one before.
        SetRegistryStringValue(kSettingsKey, "StatsEndpoint", c.endpoint != nullptr ? c.endpoint : "");
        HardwareStatsGameInfo game = Game();
        game.submitAnalytics = c.submitAnalytics;
        HardwareStatsUpload* upload = nullptr;
        SendHardwareStatistics(upload, game);
        EXPECT_EQ(upload, nullptr) << c.name;
        // An attempt that was held back must not count as done, or a later start that meets the
        // conditions would send nothing.
        EXPECT_FALSE(GetStandaloneFlag("StandaloneStatsDone", false)) << c.name;
    }
}
