// The player's start-up as a user meets it: the whole kavri-player process in batch mode on the
// sample game (written by kavri-game-builder), from the process's start to the end of its first
// frame (the player logs "First frame completed" there). Each run is then stopped with SIGTERM;
// the shutdown is not part of the time.
//
// And the cost of one empty frame: PlayerLoop in this process in batch mode, with the engine
// started without a scene, every module slot empty and the null device. The time manager reads a
// clock that runs 2 ms ahead on every read, so the frame-rate limit (at most 1000 frames per
// second) never sleeps and the time is the frame's own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/Player/Managers/TimeManager.h"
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

double s_ClockOffset = 0.0;
double RunningAheadClock()
{
    s_ClockOffset += 0.002;
    return GetTimeSinceStartup() + s_ClockOffset;
}

// The engine without a scene: the classes, the managers' context with the managers the frame
// reads, and the null device. Made once; the process ends with it.
void StartEngineWithoutScene()
{
    static const bool started = [] {
        InitializeRuntime();
        InitializeEngineNoGraphics();
        auto* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        time->SetClock(&RunningAheadClock);
        time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        for (const auto& [slot, classID] :
             {std::pair{int(ManagerContext::kBuildSettings), int(ClassID(BuildSettings))},
              std::pair{int(ManagerContext::kPlayerSettings), int(ClassID(PlayerSettings))}})
        {
            Object* manager = Object::Produce(classID);
            manager->AwakeFromLoad(kDefaultAwakeFromLoad);
            SetManagerPtrInContext(slot, manager);
        }
        SetGfxDevice(new NullGfxDevice());
        return true;
    }();
    (void)started;
}

void BM_EmptyPlayerFrame(benchmark::State& state)
{
    StartEngineWithoutScene();
    for (auto _ : state)
        PlayerLoop(true);
}
BENCHMARK(BM_EmptyPlayerFrame);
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
