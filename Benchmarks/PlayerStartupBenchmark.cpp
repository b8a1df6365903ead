// The player's start-up as a user meets it: the whole kavri-player process in batch mode on the
// sample game (written by kavri-game-builder), from the process's start to the end of its first
// frame (the player logs "First frame completed" there). Each run is then stopped with SIGTERM;
// the shutdown is not part of the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
// The sample laid out as a shipped game once per program run: "<work>/Orbit" and "Orbit_Data".
const std::string& SampleGame()
{
    static const std::string player = [] {
        const fs::path folder = fs::path(KAVRI_BENCHMARK_WORK_FOLDER) / ("startup-" + std::to_string(getpid()));
        std::string executable = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Orbit");
        std::string output;
        if (executable.empty() ||
            !BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, KAVRI_SAMPLE_GAME, (folder / "Orbit_Data").string(), output))
        {
            fprintf(stderr, "cannot lay out the sample game in %s: %s\n", folder.c_str(), output.c_str());
            executable.clear();
        }
        return executable;
    }();
    return player;
}

void RemoveSampleGame()
{
    if (!SampleGame().empty())
        fs::remove_all(fs::path(SampleGame()).parent_path());
}

void BM_PlayerProcessToFirstFrame(benchmark::State& state)
{
    const std::string& player = SampleGame();
    if (player.empty())
    {
        state.SkipWithError("the sample game could not be laid out");
        return;
    }
    for (auto _ : state)
    {
        PlayerProcess process;
        const auto start = std::chrono::steady_clock::now();
        if (!process.Start(player, {"-batchmode", "-nolog"}) ||
            !process.WaitForOutput("First frame completed", std::chrono::seconds(60)))
        {
            state.SkipWithError(("no first frame: " + process.Output()).c_str());
            return;
        }
        const auto firstFrame = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(firstFrame - start).count());
        process.Signal(SIGTERM);
        if (process.WaitForExit(std::chrono::seconds(30)) != 0)
        {
            state.SkipWithError(("unclean exit: " + process.Output()).c_str());
            return;
        }
    }
}
BENCHMARK(BM_PlayerProcessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveSampleGame();
    return 0;
}
