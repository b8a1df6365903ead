// kavri-master-server and two real kavri-player processes on 127.0.0.1: a host registers its
// game, a seeker finds it in the host list (with the fields of HostData), joins it by its GUID
// through the NAT facilitator, and sees
// the list empty once the host unregistered; each asks the connection tester, the host for its
// public-address test (on the loopback: reachable), the seeker for its NAT (none).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/NetworkedGames.h"
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
// Given to each wait separately, so the whole test may take several times this long before it
// fails.
constexpr std::chrono::seconds kLobbyRunBound(120);
} // namespace

TEST(PlayerMasterServerTest, AHostIsListedFoundJoinedAndUnlisted)
{
    // The process ID keeps test runs going on at the same time out of each other's folders;
    // clearing it first drops what an earlier process with the same ID left behind.
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Lobby-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::string output;
    const std::string host = InstallNetworkedGame(folder, "LobbyHost", output);
    ASSERT_FALSE(host.empty()) << output;
    const std::string seeker = InstallNetworkedGame(folder, "LobbySeeker", output);
    ASSERT_FALSE(seeker.empty()) << output;

    PlayerProcess master;
    ASSERT_TRUE(master.Start(KAVRI_MASTER_SERVER_EXECUTABLE,
                             {"--port", "0", "--tester-port", "0", "--facilitator-port", "0", "--verbose"}));
    ASSERT_TRUE(master.WaitForOutput(" on port ", kLobbyRunBound)) << master.Output();
    // The phrase " on port " already stands before the first of the three ports, so the end of the
    // line is awaited too; otherwise the scan below could read a line cut short.
    ASSERT_TRUE(master.WaitForOutput("\n", kLobbyRunBound)) << master.Output();
    unsigned masterPort = 0, testerPort = 0, facilitatorPort = 0;
    // The scan starts at the first character of the output, so this line must be the first thing
    // the master prints. The result counts the ports read: 3 means the wording matched as far as
    // the last one.
    ASSERT_EQ(3, std::sscanf(master.Output().c_str(),
                             "kavri-master-server: master server on port %u, connection tester on port %u, NAT "
                             "facilitator on port %u",
                             &masterPort, &testerPort, &facilitatorPort))
        << master.Output();
    // The ports are known only once the master runs, so they go into the installed data folders
    // now, before either player starts. Each temporary stream closes its file at the end of its
    // statement.
    for (const char* game : {"LobbyHost", "LobbySeeker"})
        std::ofstream(folder / (std::string(game) + "_Data") / "lobby-ports.txt")
            << masterPort << " " << testerPort << " " << facilitatorPort << "\n";

    PlayerProcess hostProcess;
    ASSERT_TRUE(hostProcess.Start(host, {"-batchmode", "-nolog"})) << hostProcess.Output();
    // The seeker starts only after this line, so the host is already registered when the seeker
    // looks for it.
    ASSERT_TRUE(hostProcess.WaitForOutput("[Lobby] host event RegistrationSucceeded", kLobbyRunBound))
        << hostProcess.Output() << master.Output();
    PlayerProcess seekerProcess;
    ASSERT_TRUE(seekerProcess.Start(seeker, {"-batchmode", "-nolog"})) << seekerProcess.Output();
    // The seeker's exit is awaited first, but both run together: the host's log must still tell of
    // player 1 leaving. A wrong exit code does not end the test, so the logs are compared as well.
    EXPECT_EQ(0, seekerProcess.WaitForExit(kLobbyRunBound)) << seekerProcess.Output();
    EXPECT_EQ(0, hostProcess.WaitForExit(kLobbyRunBound)) << hostProcess.Output();
    master.Signal(SIGTERM);
    EXPECT_EQ(0, master.WaitForExit(kLobbyRunBound)) << master.Output();

    const std::initializer_list<const char*> absent = {"AddressSanitizer", "runtime error", "Exception",
                                                       "connect failed",   "Dropped",       "master server failed",
                                                       "Unknown message"};
    ExpectNetworkedOutput(hostProcess.Output(),
                          {"[Lobby] host public address ", "[Lobby] host started 0 ip set True",
                           "[Lobby] host test PublicIPIsConnectable", "[Lobby] host unregistered for player 1",
                           "[Lobby] host player left 1"},
                          absent);
    // The seeker joins as 1, the same number the host's log names when it unregisters and when the
    // player leaves. The first line stops before the addresses, whose values are left open.
    ExpectNetworkedOutput(
        seekerProcess.Output(),
        {"[Lobby] found KavriLobbyTest Lobby 1/5 nat True password False comment come in guid set True addresses ",
         "[Lobby] seeker connect 0", "[Lobby] seeker joined as 1", "[Lobby] hosts after unregister 0",
         "[Lobby] seeker test PublicIPIsConnectable"},
        absent);
    ExpectNetworkedOutput(master.Output(), {"Registered host ", "Introducing ", "Removed host "}, {});
    if (!HasFailure())
        fs::remove_all(folder);
}
