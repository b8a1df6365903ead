// Two real kavri-player processes (batch mode, built with the sanitizers as the tests are) on
// 127.0.0.1: a server listening on a free port and a client joining it. Each calls a remote
// procedure of the other with every parameter kind; the server's network views carry its moving
// transform, a rigid body's motion and an animation's state to the client; a network prefab the
// server instantiates appears on the client under the same view ID and follows the server's copy;
// the client disconnects and the server hears of it; the server's quit disconnects it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/NetworkedGames.h"
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kNetworkRunBound(120);

// The number after the line's prefix, or -1 without the line.
int NumberAfter(const std::string& output, const std::string& prefix)
{
    const size_t at = output.find(prefix);
    return at == std::string::npos ? -1 : std::stoi(output.substr(at + prefix.size()));
}
} // namespace

// Games/NetworkServer.json and NetworkClient.json: an object with a network view (scene view ID 1,
// reliable delta, observing its transform) and the script Scripts/NetworkPeer.cs, a follower
// whose view (scene view ID 2) is unreliable, a body whose view observes its Rigidbody, a dancer
// whose view observes its Animation, and the network prefab "Ball" (a view observing its
// transform and a script that hears OnNetworkInstantiate).
TEST(PlayerNetworkTest, AServerAndAClientJoinAndCallEachOther)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("Network-" + std::to_string(getpid()));
    fs::remove_all(folder);
    std::string output;
    const std::string server = InstallNetworkedGame(folder, "NetworkServer", output);
    ASSERT_FALSE(server.empty()) << output;
    const std::string client = InstallNetworkedGame(folder, "NetworkClient", output);
    ASSERT_FALSE(client.empty()) << output;

    PlayerProcess serverProcess;
    ASSERT_TRUE(serverProcess.Start(server, {"-batchmode", "-nolog"})) << serverProcess.Output();
    ASSERT_TRUE(serverProcess.WaitForOutput("[Net] server started 0 port ", kNetworkRunBound))
        << serverProcess.Output();
    ASSERT_TRUE(serverProcess.WaitForOutput(" peer Server", kNetworkRunBound)) << serverProcess.Output();
    const int port = NumberAfter(serverProcess.Output(), "[Net] server started 0 port ");
    ASSERT_GT(port, 0) << serverProcess.Output();
    std::ofstream(folder / "NetworkClient_Data" / "server-port.txt") << port << "\n";

    PlayerProcess clientProcess;
    ASSERT_TRUE(clientProcess.Start(client, {"-batchmode", "-nolog"})) << clientProcess.Output();
    EXPECT_EQ(0, clientProcess.WaitForExit(kNetworkRunBound)) << clientProcess.Output();
    EXPECT_EQ(0, serverProcess.WaitForExit(kNetworkRunBound)) << serverProcess.Output();
    const std::string serverOutput = serverProcess.Output(), clientOutput = clientProcess.Output();
    for (const std::string* log : {&serverOutput, &clientOutput})
        for (const char* absent : {"AddressSanitizer", "runtime error", "Exception", "rror"})
            EXPECT_EQ(std::string::npos, log->find(absent)) << absent << "\n" << *log;

    const char* serverLines[] = {
        "[Net] server initialized as 0",
        "[Net] player connected 1 guid known True",
        ("[Net] server got True 42 1.5 hello server 1 SceneID: 1 Level Prefix: 0 1,2,3 0,0,1,0 1,2,3 7,8 2.5,-1 True "
         "2:2 1,0 AllocatedID: 0 1 from 1"),
        "[Net] server instantiated Ball(Clone) AllocatedID: 1",
        "[Net] player disconnected 1 at x 5",
        // Quitting disconnects the server, which tells its own scripts too.
        "[Net] disconnected Disconnected peer",
    };
    for (const char* line : serverLines)
        EXPECT_NE(std::string::npos, serverOutput.find(line)) << line << "\n" << serverOutput;
    const char* clientLines[] = {
        "[Net] client connect 0",
        "[Net] connected as 1 client True",
        ("[Net] client got False -7 0.25 to the client 1 SceneID: 1 Level Prefix: 0 4,5,6 0,0,0,1 4,5 9,8,7 0.5 "
         "False,True 1:1 0,1 SceneID: 1 Level Prefix: 0 1 from 0"),
        "[Net] ball made by 0 as AllocatedID: 1",
        "[Net] client copies: Ball(Clone) AllocatedID: 1 at z 5, body velocity 3, dance enabled True weight 0.5",
        "[Net] client copy reached 5 follower 5",
        "[Net] disconnected Disconnected peer Client",
    };
    for (const char* line : clientLines)
        EXPECT_NE(std::string::npos, clientOutput.find(line)) << line << "\n" << clientOutput;
    if (!HasFailure())
        fs::remove_all(folder);
}
