// The player's start-up as a user meets it: the whole kavri-player process in batch mode on the
// sample game (written by kavri-game-builder), from the process's start to the end of its first
// frame (the player logs "First frame completed" there). Each run is then stopped with SIGTERM;
// the shutdown is not part of the time. Counter peak_MB: the process's peak resident memory at
// that point. Its anchor, BareEmbeddingSampleAssemblies: MonoBareEmbedding starting the runtime,
// loading the sample's two assemblies and quitting. Goal: within 1.5x of the anchor in time and
// in peak memory.
//
// Measured (RelWithDebInfo, wall time of 20 runs, a machine at load 10-20, each line one run):
// with SDL2, libcurl and libcrypto linked (83 libraries loaded and relocated at the start), 663
// ms and 28.3 MB against 172 ms and 10.9 MB (3.9x, 2.6x); with them opened when first needed (10
// libraries), 463 ms and 20.7 MB against 147 ms and 10.9 MB (3.2x, 1.9x), and 890/375 ms, 19.3/
// 10.9 MB (2.4x, 1.8x) on a busier machine. Profile of the start-up since (perf, to the first
// frame): 45% the kernel (page faults, mappings, threads), 12% the runtime's own start, 10% the
// dynamic loader, 11% making the instance-ID table (131072 buckets, 2 MB, written at once).
//
// And the cost of one empty frame: PlayerLoop in this process in batch mode, with the engine
// started without a scene, every module slot empty and the null device. The time manager reads a
// clock that runs 2 ms ahead on every read, so the frame-rate limit (at most 1000 frames per
// second) never sleeps and the time is the frame's own work.
//
// And what the frame-rate limit's wait costs, as processor time against wall time:
//  - IdleSampleGameFiveSeconds: the player process on the sample game with its first scene held
//    (the director waits an hour), the 5 s after its first frame; counter cpu_share: the process's
//    processor seconds (every thread) per wall second.
//  - FiveSecondsAtFrameCap: PlayerLoop in this process (as in batch mode) on the engine without a
//    scene and the real clock for 5 s, about 5000 frames at the 1000-frame cap; FramesWithoutWait:
//    the same 5000 frames on the running-ahead clock (no wait), the anchor. The difference of their
//    processor times is the wait's. Goal: the wait costs at most 10% of one core.
//  - BareSleepsAtFrameCap: 5000 bare sleeps of 0.9 ms, the machine's own price of waking 1000
//    times a second (on a busy virtual machine, about 100 us of processor time per wake-up).
//
// Measured in one run each (RelWithDebInfo, a virtual machine at load 25): with the wait spinning
// out every remainder under a millisecond, cpu_share 0.84 for the idle sample and 0.81 at the
// frame cap (4.06 s of processor time against 2 ms for FramesWithoutWait; bare sleeps 0.092).
// Sleeping to the microsecond and spinning at most 50 us: 0.146 and 0.112 (0.56 s against 2 ms;
// bare sleeps 0.097), so the wait costs about 1.5% of a core beyond the wake-ups themselves.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerLoading.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/RuntimeInitialization.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Tests/EndToEnd/PlayerProcess.h"

namespace fs = std::filesystem;

extern char** environ;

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

// The peak resident memory of a running process in MB (its high-water mark); negative when
// unreadable.
double PeakResidentMegabytes(pid_t process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return -1.0;
}

void BM_PlayerProcessToFirstFrame(benchmark::State& state)
{
    const std::string& player = SampleGame();
    if (player.empty())
    {
        state.SkipWithError("the sample game could not be laid out");
        return;
    }
    double peak = 0.0;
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
        peak = std::max(peak, PeakResidentMegabytes(process.ProcessID()));
        process.Signal(SIGTERM);
        if (process.WaitForExit(std::chrono::seconds(30)) != 0)
        {
            state.SkipWithError(("unclean exit: " + process.Output()).c_str());
            return;
        }
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_PlayerProcessToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

#ifdef KAVRI_MONO_BARE_EMBEDDING
// The anchor: MonoBareEmbedding starting the runtime and loading the sample's own assemblies (the
// engine's and the game's, from its "Managed" folder), then quitting. Goal of the player's start-up:
// within 1.5x of it in time and in peak memory.
void BM_BareEmbeddingSampleAssemblies(benchmark::State& state)
{
    const std::string& player = SampleGame();
    if (player.empty())
    {
        state.SkipWithError("the sample game could not be laid out");
        return;
    }
    const std::string data = player + "_Data";
    std::vector<std::string> arguments = {KAVRI_MONO_BARE_EMBEDDING, data};
    for (const auto& entry : fs::directory_iterator(fs::path(data) / "Managed"))
    {
        if (entry.path().extension() == ".dll")
            arguments.push_back(entry.path().filename().string());
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    double peak = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        pid_t child = 0;
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        {
            state.SkipWithError("MonoBareEmbedding could not be started");
            return;
        }
        int status = 0;
        rusage usage = {};
        wait4(child, &status, 0, &usage);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("MonoBareEmbedding failed");
            return;
        }
        peak = std::max(peak, static_cast<double>(usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_MB"] = peak;
    state.counters["assemblies"] = static_cast<double>(arguments.size() - 2);
}
BENCHMARK(BM_BareEmbeddingSampleAssemblies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
#endif

// The sample game with its first scene held for an hour: the sample's folder copied beside the
// benchmark and its director's switch moved from 3 s to 3600 s.
const std::string& IdleSampleGame()
{
    static const std::string player = [] {
        const fs::path folder = fs::path(KAVRI_BENCHMARK_WORK_FOLDER) / ("idle-" + std::to_string(getpid()));
        const fs::path source = fs::path(KAVRI_SAMPLE_GAME).parent_path();
        std::error_code error;
        fs::create_directories(folder / "source", error);
        fs::copy(source, folder / "source", fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
        std::ifstream in(source / "game.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string description = text.str();
        const std::string from = "\"switchAfterSeconds\": 3.0";
        const size_t at = description.find(from);
        if (error || at == std::string::npos)
        {
            fprintf(stderr, "cannot copy the sample game into %s\n", folder.c_str());
            return std::string();
        }
        description.replace(at, from.size(), "\"switchAfterSeconds\": 3600.0");
        std::ofstream(folder / "source" / "game.json") << description;
        std::string executable = InstallPlayerAs(KAVRI_PLAYER_EXECUTABLE, folder.string(), "Orbit");
        std::string output;
        if (executable.empty() ||
            !BuildGameData(KAVRI_GAME_BUILDER_EXECUTABLE, (folder / "source" / "game.json").string(),
                           (folder / "Orbit_Data").string(), output))
        {
            fprintf(stderr, "cannot lay out the idle sample game in %s: %s\n", folder.c_str(), output.c_str());
            executable.clear();
        }
        return executable;
    }();
    return player;
}

void BM_IdleSampleGameFiveSeconds(benchmark::State& state)
{
    const std::string& player = IdleSampleGame();
    if (player.empty())
    {
        state.SkipWithError("the idle sample game could not be laid out");
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        PlayerProcess process;
        if (!process.Start(player, {"-batchmode", "-nolog"}) ||
            !process.WaitForOutput("First frame completed", std::chrono::seconds(60)))
        {
            state.SkipWithError(("no first frame: " + process.Output()).c_str());
            return;
        }
        const double cpuBefore = ProcessCpuSeconds(process.ProcessID());
        const auto start = std::chrono::steady_clock::now();
        // Reads (and drops) the player's log for 5 s, so its pipe never fills.
        process.WaitForOutput("never printed: the idle sample runs on", std::chrono::seconds(5));
        const double cpuAfter = ProcessCpuSeconds(process.ProcessID());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        process.Signal(SIGTERM);
        if (cpuBefore < 0.0 || cpuAfter < 0.0 || process.WaitForExit(std::chrono::seconds(30)) != 0)
        {
            state.SkipWithError(("the player ended early: " + process.Output()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        cpu += cpuAfter - cpuBefore;
        wall += seconds;
    }
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(BM_IdleSampleGameFiveSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

double ThisProcessCpuSeconds()
{
    timespec time;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double s_ClockOffset = 0.0;
double RunningAheadClock()
{
    s_ClockOffset += 0.002;
    return GetTimeSinceStartup() + s_ClockOffset;
}

// The engine without a scene: the classes, the managers' context with the managers the frame
// reads, and the null device. Made once; the process ends with it. Returns its time manager,
// restarted on the given clock (null: the real one).
TimeManager& StartEngineWithoutScene(TimeManager::ClockFunction* clock)
{
    static TimeManager* const time = [] {
        // As the player runs in batch mode (an interactive session lets a frame that starts
        // within a microsecond of the last skip the wait).
        const char* const arguments[] = {"PlayerStartupBenchmark", "-batchmode"};
        SetupArgv(2, arguments);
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
        return time;
    }();
    time->SetClock(clock);
    time->ResetTime(true);
    // The frame-rate wait measures from now on this clock.
    time->WaitForTargetFrameRate(0.0F);
    return *time;
}

void BM_EmptyPlayerFrame(benchmark::State& state)
{
    StartEngineWithoutScene(&RunningAheadClock);
    for (auto _ : state)
        PlayerLoop(true);
}
BENCHMARK(BM_EmptyPlayerFrame);

const int kFramesInFiveSecondsAtCap = 5000;

void BM_FiveSecondsAtFrameCap(benchmark::State& state)
{
    StartEngineWithoutScene(nullptr);
    int frames = 0;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ThisProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            PlayerLoop(true);
            ++frames;
        }
        cpu += ThisProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(BM_FiveSecondsAtFrameCap)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();

void BM_FramesWithoutWait(benchmark::State& state)
{
    StartEngineWithoutScene(&RunningAheadClock);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesInFiveSecondsAtCap; ++frame)
            PlayerLoop(true);
    }
    state.counters["frames"] = kFramesInFiveSecondsAtCap;
}
BENCHMARK(BM_FramesWithoutWait)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The machine's own price of waking 1000 times a second: 5000 bare sleeps of 0.9 ms.
void BM_BareSleepsAtFrameCap(benchmark::State& state)
{
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state)
    {
        const double cpuStart = ThisProcessCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; frame < kFramesInFiveSecondsAtCap; ++frame)
            Thread::SleepPrecisely(0.0009);
        cpu += ThisProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(BM_BareSleepsAtFrameCap)->Unit(benchmark::kMillisecond)->Iterations(2)->MeasureProcessCPUTime();
} // namespace

int main(int argc, char** argv)
{
    const int result = RunSelectedBenchmarks(argc, argv);
    RemoveSampleGame();
    std::error_code error;
    fs::remove_all(fs::path(KAVRI_BENCHMARK_WORK_FOLDER) / ("idle-" + std::to_string(getpid())), error);
    return result;
}
