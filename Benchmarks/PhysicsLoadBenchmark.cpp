// Loading a scene of N physics objects through the real loading path: the game builder writes a
// game whose one scene holds N boxes, and the kavri-player process loads it in batch mode; the
// figure is the process's processor time (every thread) from its start to the end of its first
// frame. The anchor is the same player on the same game with no boxes (its start-up): the load
// costs the difference. Goal: 5,000 rigid bodies in under 0.2 s above the start-up, growing
// linearly with N.
//
// Two layouts:
//  - BodiesInAColumn/N: boxes with rigid bodies stacked 1.1 units apart (a tower, the usual heap
//    of crates), each awake with its collider as the scene loads.
//  - CollidersAtOnePoint/N: colliders without rigid bodies, all at the origin (every bound
//    overlaps every other).
//
// Measured (Release, 8 cores at load 8-12, two runs each, processor ms to the first frame; the
// empty game 40 ms):
//  - before: column 250 / 790 / 3700 for 2,500 / 5,000 / 10,000 (the broad phase pairs every body
//    made at the origin with every other, each shape or mass change walked all pairs, and the
//    bodies inserted one by one made the broadphase tree a chain); one point 1,030 for 5,000.
//  - after: column 115 / 195 / 450 (5,000 bodies 155 ms above the start-up); one point 100 /
//    210 / 330 for 1,000 / 2,000 / 3,000 and 950 for 5,000 (the broad phase still visits every
//    overlapping static bound when a static one comes, N^2 for bounds that all overlap).
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

namespace
{
enum class Layout
{
    kBodiesInAColumn,
    kCollidersAtOnePoint,
};

// A game description of count boxes in the layout, and a camera.
std::string BoxesGame(int count, Layout layout)
{
    std::string objects;
    for (int i = 0; i < count; ++i)
    {
        const bool column = layout == Layout::kBodiesInAColumn;
        objects += "{\"name\": \"Box" + std::to_string(i) + "\", \"components\": [";
        objects += "{\"type\": \"Transform\", \"position\": [0, " + std::to_string(column ? i * 1.1 : 0.0) + ", 0]}, ";
        if (column)
            objects += "{\"type\": \"Rigidbody\", \"mass\": 1}, ";
        objects += "{\"type\": \"BoxCollider\"}]},\n";
    }
    objects += "{\"name\": \"Camera\", \"tag\": \"MainCamera\", \"components\": [{\"type\": \"Transform\", "
               "\"position\": [0, 0, -10]}, {\"type\": \"Camera\"}]}";
    return "{\"companyName\": \"Kavri Benchmarks\", \"productName\": \"Boxes\",\n"
           "\"scenes\": [{\"name\": \"Boxes\", \"objects\": [\n" +
           objects + "]}]}\n";
}

// The game laid out once per program run and argument; empty when it cannot be.
std::string LayOutGame(int count, Layout layout)
{
    const fs::path folder = fs::path(KAVRI_BENCHMARK_WORK_FOLDER) /
                            ("physics-load-" + std::to_string(getpid()) + "-" +
                             std::to_string(static_cast<int>(layout)) + "-" + std::to_string(count));
    std::error_code error;
    fs::create_directories(folder, error);
    std::ofstream(folder / "game.json") << BoxesGame(count, layout);
    std::string executable = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Boxes");
    std::string output;
    if (error || executable.empty() ||
        !BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (folder / "game.json").string(), (folder / "Boxes_Data").string(),
                       output))
    {
        fprintf(stderr, "cannot lay out the boxes game in %s: %s\n", folder.c_str(), output.c_str());
        return std::string();
    }
    return executable;
}

void LoadBoxes(benchmark::State& state, Layout layout)
{
    const int count = static_cast<int>(state.range(0));
    const std::string player = LayOutGame(count, layout);
    if (player.empty())
    {
        state.SkipWithError("the game could not be laid out");
        return;
    }
    double cpu = 0.0;
    for (auto _ : state)
    {
        PlayerProcess process;
        if (!process.Start(player, {"-batchmode", "-nolog"}) ||
            !process.WaitForOutput("First frame completed", std::chrono::seconds(600)))
        {
            state.SkipWithError(("no first frame: " + process.Output()).c_str());
            break;
        }
        const double seconds = ProcessCpuSeconds(process.ProcessID());
        process.Signal(SIGTERM);
        if (seconds < 0.0 || process.WaitForExit(std::chrono::seconds(60)) != 0)
        {
            state.SkipWithError(("unclean exit: " + process.Output()).c_str());
            break;
        }
        state.SetIterationTime(seconds);
        cpu += seconds;
    }
    fs::remove_all(fs::path(player).parent_path());
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}

void BM_BodiesInAColumn(benchmark::State& state) { LoadBoxes(state, Layout::kBodiesInAColumn); }
BENCHMARK(BM_BodiesInAColumn)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CollidersAtOnePoint(benchmark::State& state) { LoadBoxes(state, Layout::kCollidersAtOnePoint); }
BENCHMARK(BM_CollidersAtOnePoint)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
} // namespace

BENCHMARK_MAIN();
