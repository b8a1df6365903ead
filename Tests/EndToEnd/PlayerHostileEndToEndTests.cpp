// Hostile script calls in the real kavri-player under the sanitizers: one game whose script makes
// the calls that once read and wrote beside arrays, turned NaN and huge times into integers,
// never returned, cost the square of the shapes in a world or blocked the frame on a stalled
// download (HostileCalls.cs). The player must log every step and quit by itself, with no
// sanitizer report, while the test's server holds a download open after its first bytes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"
#include "Tests/Support/LocalHTTPServer.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::chrono::seconds kRunBound(240);

// A content stream whose first level (a file of its own) is ready long before its end; the
// server sends all but the last 100000 bytes and then holds the connection open.
std::string StalledStreamResponse()
{
    const ContentStreamWriter::Bytes stream = ContentStreamWriter::MakeStreamReadyAfterFirstFile(
        {{"CAB-first", std::string(300000, 'a')}, {"rest", std::string(400000, 'b')}});
    const std::string response = LocalHTTPServer::Response("200 OK", std::string(stream.begin(), stream.end()));
    return response.substr(0, response.size() - 100000);
}
} // namespace

TEST(PlayerHostileCalls, AScriptsHostileCallsRunCleanAndThePlayerQuits)
{
    const fs::path folder = fs::path(KAVRI_END_TO_END_WORK_FOLDER) / ("HostileCalls-" + std::to_string(getpid()));
    fs::remove_all(folder);
    const std::string player = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "HostileCalls");
    ASSERT_FALSE(player.empty());
    std::string output;
    ASSERT_TRUE(BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_END_TO_END_GAMES "/HostileCalls.json",
                              (folder / "HostileCalls_Data").string(), output))
        << output;

    // Released when the test ends, whatever happens: the server's thread waits on it.
    const auto release = std::make_shared<std::atomic<bool>>(false);
    LocalHTTPServer server;
    ASSERT_TRUE(server.Started());
    const std::string held = StalledStreamResponse();
    server.SetAnswer("/stalled.bundle", [held, release](int socket, const std::string&) {
        LocalHTTPServer::SendAll(socket, held);
        const auto bound = std::chrono::steady_clock::now() + kRunBound;
        while (!*release && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    const ScopedEnvironmentVariable url("KAVRI_TEST_STALL_URL", server.Url("/stalled.bundle").c_str());

    PlayerProcess process;
    const bool started = process.Start(player, {"-batchmode", "-nolog"});
    const int exitCode = started ? process.WaitForExit(kRunBound) : -1;
    *release = true;
    ASSERT_TRUE(started) << process.Output();
    EXPECT_EQ(0, exitCode) << process.Output();
    output = process.Output();
    const char* const kInOrder[] = {
        "[Hostile] detail rectangles refused 8",
        "[Hostile] particles simulated True",
        "[Hostile] static shapes added and removed 4000 and 9999",
        "[Hostile] iterations 1000 1000",
        "[Hostile] agent 1000000 3.5 False",
        "[Hostile] terrain layer metallic 0",
        "[Hostile] CalcSize 0 0",
        "[Hostile] stalled download done False",
        "[Hostile] done",
    };
    size_t at = 0;
    for (const char* line : kInOrder)
    {
        const size_t found = output.find(line, at);
        ASSERT_NE(std::string::npos, found) << line << "\n" << output;
        at = found;
    }
    for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer"})
        EXPECT_EQ(std::string::npos, output.find(report)) << report << "\n" << output;
    EXPECT_NE(std::string::npos,
              output.find("You are trying to load data from a www stream which has not completed the download yet"))
        << output;
    if (!HasFailure())
        fs::remove_all(folder);
}
