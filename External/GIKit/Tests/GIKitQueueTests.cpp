// The GI kit's command queue and update counters: commands run in queue order on the worker, a
// flush waits for them, the owner's view is right at once; an update solves only what an input
// change reached, and the outputs are those of a full solve whatever was skipped, threaded or not
// and on any number of workers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "External/GIKit/GIKit.h"

using namespace GIKit;

namespace
{
// A room: a floor patch facing up at y = 0 and a ceiling patch facing down 2 units above, both at
// x = offset, texels (0, 0) and (1, 0).
SystemData RoomAt(float offset)
{
    SystemData room;
    room.atlasWidth = 2;
    room.atlasHeight = 1;
    Patch floor;
    floor.position = {offset, 0, 0};
    floor.normal = {0, 1, 0};
    floor.area = 0.5f;
    floor.albedo = {0.8f, 0.4f, 0.2f};
    // The ceiling starts as a copy of the floor, so it keeps the floor's area and texel row;
    // position, normal, albedo and texel column are then set apart.
    Patch ceiling = floor;
    ceiling.position = {offset, 2, 0};
    ceiling.normal = {0, -1, 0};
    ceiling.albedo = {0.5f, 0.6f, 0.7f};
    ceiling.texelX = 1;
    room.patches = {floor, ceiling};
    return room;
}

// A narrow spot light at (x, 1, 0) pointing down: it lights the floor of the room below it only.
Light DownLight(float x)
{
    Light spot;
    spot.type = LightType::kSpot;
    spot.position = {x, 1, 0};
    spot.direction = {0, -1, 0};
    spot.color = {3, 2, 1};
    spot.spotAngle = 0.5f;
    spot.innerSpotAngle = 0.25f;
    return spot;
}

Light SunFromAbove()
{
    // Type and position stay at the defaults of Light, so the scene relies on a default light
    // being one that shines along its direction everywhere.
    Light sun;
    sun.direction = {0, -1, 0};
    sun.color = {1, 1, 1};
    return sun;
}

// kNowhere names no system or probe set in these tests. One case below does use it as the key of
// an extra light, so that the sun and the spot light stay as they are.
const Guid kNearRoom{1, 0}, kFarRoom{2, 0}, kProbeSet{3, 0}, kMoreProbeSet{4, 0}, kSunLight{5, 0}, kSpotLight{6, 0},
    kNowhere{99, 0};

// Two rooms 100 units apart, a probe set between them, the sun over both and a spot light over the
// near room only.
void BuildTwoRooms(Runtime& kit)
{
    // An ASSERT needs a function returning void, and a failure leaves this helper, not the test
    // that called it.
    ASSERT_TRUE(kit.AddSystem(kNearRoom, RoomAt(0)));
    ASSERT_TRUE(kit.AddSystem(kFarRoom, RoomAt(100)));
    // One set has a probe in each room, so it depends on both: solving either room makes this set
    // due, and it still counts as one set lit.
    ASSERT_TRUE(kit.AddProbeSet(kProbeSet, {{0, 1, 0.5f}, {100, 1, 0.5f}}));
    ASSERT_TRUE(kit.SetLight(kSunLight, SunFromAbove()));
    ASSERT_TRUE(kit.SetLight(kSpotLight, DownLight(0)));
}

// Every output the kit holds, as bytes, in GUID order.
std::vector<uint8_t> AllOutputs(const Runtime& kit)
{
    // Comparing raw bytes asks for bit-identical floats, with no tolerance, so even a different
    // order of summing would show.
    std::vector<uint8_t> bytes;
    const auto append = [&bytes](const void* data, size_t size) {
        const uint8_t* from = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), from, from + size);
    };
    // A GUID the kit doesn't hold adds nothing, which lets the case that removes the far room use
    // the same helper. The directional output is dereferenced unchecked, so it must be non-null
    // wherever the atlas is, also with directional output switched off.
    for (const Guid& guid : {kNearRoom, kFarRoom})
        if (const std::vector<Rgb>* atlas = kit.GetSystemOutput(guid))
        {
            append(atlas->data(), atlas->size() * sizeof(Rgb));
            const std::vector<Vec3>& directions = *kit.GetSystemDirectionalOutput(guid);
            append(directions.data(), directions.size() * sizeof(Vec3));
        }
    for (const Guid& guid : {kProbeSet, kMoreProbeSet})
        if (const std::vector<ProbeSH>* probes = kit.GetProbeOutput(guid))
            append(probes->data(), probes->size() * sizeof(ProbeSH));
    return bytes;
}
} // namespace

TEST(GIKitQueue, CommandsRunInQueueOrderOnTheWorkerAndTheOwnersViewIsRightAtOnce)
{
    for (const RuntimeThreading threading : {RuntimeThreading::kCallingThread, RuntimeThreading::kWorkerThread})
    {
        const bool threaded = threading == RuntimeThreading::kWorkerThread;
        Runtime kit(threading);
        EXPECT_EQ(threaded, kit.IsThreaded());
        // The commands write these two without a lock, on the worker when threaded. The test reads
        // them after Flush, which is what orders those writes before the reads.
        std::vector<std::string> ran;
        std::thread::id ranOn;
        const auto record = [&ran, &ranOn](const std::string& what) {
            ran.push_back(what);
            ranOn = std::this_thread::get_id();
        };
        ASSERT_TRUE(kit.AddSystem(kNearRoom, RoomAt(0)));
        EXPECT_TRUE(kit.HoldsSystem(kNearRoom)) << threaded << ": held as soon as the add is queued";
        kit.EnqueueSystemCommand(kNearRoom, [&](BaseSystem& system) {
            record("system " + std::to_string(system.GetData().patches.size()) + " patches");
        });
        // Nothing is held under this GUID, so the command must be dropped without a call; if it
        // ran, its text would turn up in the list.
        kit.EnqueueSystemCommand(kNowhere, [&](BaseSystem&) { record("unknown system"); });
        ASSERT_TRUE(kit.AddProbeSet(kProbeSet, {{0, 1, 0}}));
        kit.EnqueueProbeSetCommand(kProbeSet, [&](BaseProbeSet& set) {
            record("probe set " + std::to_string(set.GetPositions().size()) + " probes");
        });
        // The GUID is that of a system still held at this point, so this checks that a probe set
        // command doesn't find systems.
        kit.EnqueueProbeSetCommand(kNearRoom, [&](BaseProbeSet&) { record("a system's GUID among probe sets"); });
        // Queued before the removal, so it must count 1 system even if the worker gets to it after
        // the owner's view has already dropped the room.
        kit.EnqueueWorkerCommand(
            [&](Worker& worker) { record("worker holding " + std::to_string(worker.GetSystemCount()) + " system"); });
        ASSERT_TRUE(kit.RemoveSystem(kNearRoom));
        EXPECT_FALSE(kit.HoldsSystem(kNearRoom)) << threaded << ": gone as soon as the removal is queued";
        EXPECT_TRUE(kit.HoldsProbeSet(kProbeSet));
        EXPECT_EQ(nullptr, kit.GetSystemData(kNearRoom));
        // Queued behind the removal, so by its turn the system is gone and it must not run.
        kit.EnqueueSystemCommand(kNearRoom, [&](BaseSystem&) { record("removed system"); });
        kit.Flush();
        // Six commands were queued and three may run: the two with a wrong GUID and the one after
        // the removal leave no entry.
        const std::vector<std::string> expected = {"system 2 patches", "probe set 1 probes", "worker holding 1 system"};
        EXPECT_EQ(expected, ran) << threaded;
        // With a worker thread the recorded id must differ from the test's own; without one it
        // must be the same.
        EXPECT_EQ(threaded, ranOn != std::this_thread::get_id()) << threaded << ": where the commands ran";
    }
}

TEST(GIKitQueue, FlushAndTheRuntimesEndWaitForEveryQueuedCommand)
{
    // A plain flag written by a slow command: read after the flush it must be set, and (under the
    // thread sanitizer) the flush must order the write before the read.
    bool done = false;
    Runtime kit(RuntimeThreading::kWorkerThread);
    ASSERT_TRUE(kit.IsThreaded());
    kit.EnqueueWorkerCommand([&done](Worker&) {
        // The sleep makes it likely that Flush is called while the command is still running, so a
        // flush that merely found the queue empty would return too early and read false.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done = true;
    });
    kit.Flush();
    EXPECT_TRUE(done);

    // Declared outside the block so that it outlives the runtime whose commands count in it.
    int ranAtEnd = 0;
    {
        // No Flush is called on this one: its destructor alone has to run all three commands and
        // finish with the worker before the count is read.
        Runtime ending(RuntimeThreading::kWorkerThread);
        for (int i = 0; i < 3; ++i)
            ending.EnqueueWorkerCommand([&ranAtEnd](Worker&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++ranAtEnd;
            });
    }
    EXPECT_EQ(3, ranAtEnd) << "a runtime that goes runs what was queued first";
}

TEST(GIKitUpdateCounters, AnUpdateSolvesWhatAChangeReachedAndGivesWhatAFullSolveGives)
{
    // After a first update of the scene, one change, then a second update: what it solved, and
    // every output against a runtime that solved the changed scene from scratch.
    const struct
    {
        const char* what;
        // Each change is applied twice, to a runtime that has already updated and to a fresh one
        // before its first update, so it must do the same to both.
        std::function<void(Runtime&)> change;
        // Expected counts for the second update alone, out of two systems and one probe set (two
        // sets in the case that adds one).
        size_t systemsSolved, probeSetsLit;
    } cases[] = {
        {"nothing", [](Runtime&) {}, 0, 0},
        {"the spot light moved within the near room", [](Runtime& k) { k.SetLight(kSpotLight, DownLight(0.1f)); }, 1,
         1},
        {"the spot light moved to the far room", [](Runtime& k) { k.SetLight(kSpotLight, DownLight(100)); }, 2, 1},
        {"the spot light removed", [](Runtime& k) { k.RemoveLight(kSpotLight); }, 1, 1},
        {"a spot light above the ceilings pointing up, reaching nothing",
         [](Runtime& k) {
             // Placed at height 3, above the ceilings at 2, and turned upwards, it has no patch in
             // its cone. Adding a light must therefore not make every system due by itself.
             Light up = DownLight(0);
             up.position.y = 3;
             up.direction = {0, 1, 0};
             k.SetLight(kNowhere, up);
         },
         0, 0},
        {"the sun removed, which lit both", [](Runtime& k) { k.RemoveLight(kSunLight); }, 2, 1},
        {"the far room's albedo",
         [](Runtime& k) {
             // Two values for the room's two patches. The near room, 100 units away, must stay
             // unsolved.
             k.SetSystemAlbedo(kFarRoom, {{1, 1, 1}, {1, 1, 1}});
         },
         1, 1},
        {"the near room's emission",
         [](Runtime& k) {
             // The ceiling, second of the two patches, is the one that emits.
             k.SetSystemEmission(kNearRoom, {{0, 0, 0}, {2, 2, 2}});
         },
         1, 1},
        {"the near room's visibility",
         [](Runtime& k) {
             // The leading 2 matches the room's two patches, and 2 x 2 = 4 values follow.
             k.SetSystemVisibility(kNearRoom, {2, {255, 100, 100, 255}});
         },
         1, 1},
        {"the environment",
         [](Runtime& k) {
             // Unlike a change to one room's own data, this reaches both systems, and with them
             // the probe set.
             k.SetEnvironment({0.2f, 0.3f, 0.4f});
         },
         2, 1},
        {"the bounce scale", [](Runtime& k) { k.SetBounceScale(0.5f); }, 2, 1},
        {"the same bounce scale again", [](Runtime& k) { k.SetBounceScale(1.0f); }, 0, 0},
        {"the bounces", [](Runtime& k) { k.SetBounces(1); }, 2, 1},
        {"the directional output", [](Runtime& k) { k.SetDirectionalOutput(true); }, 2, 1},
        {"the output encoding as it was", [](Runtime& k) { k.SetOutputEncoding(5, 1, 1); }, 0, 0},
        {"the worker count", [](Runtime& k) { k.SetWorkerCount(3); }, 0, 0},
        {"the far room removed, whose patches may have hidden the lights from the near room",
         [](Runtime& k) { k.RemoveSystem(kFarRoom); }, 1, 1},
        {"a probe set added",
         [](Runtime& k) {
             // No system is solved for it, and the count of 1 is the new set alone: the set
             // already lit is not lit again.
             k.AddProbeSet(kMoreProbeSet, {{0, 0.5f, 0}});
         },
         0, 1},
        {"every counter -1", [](Runtime& k) { k.SetUpdateCounters(-1); }, 2, 1},
        {"a new environment GUID on the near room",
         [](Runtime& k) { k.EnqueueSystemCommand(kNearRoom, [](BaseSystem& s) {
                              // This change goes through the system on the worker and not through
                              // a setter of the runtime, so the system itself has to notice it.
                              // The command is queued ahead of the update and takes effect in it.
                              // The next case sets the GUID it already has and must solve nothing.
                              s.SetEnvironmentGuid({7, 7});
                          }); }, 1,
         1},
        {"the same environment GUID on the near room",
         [](Runtime& k) { k.EnqueueSystemCommand(kNearRoom, [](BaseSystem& s) { s.SetEnvironmentGuid({}); }); }, 0, 0},
        {"a new environment GUID on the probe set",
         [](Runtime& k) { k.EnqueueProbeSetCommand(kProbeSet, [](BaseProbeSet& s) {
                              // The probe set becomes due on its own account here, with no system
                              // solved.
                              s.SetEnvironmentGuid({7, 7});
                          }); },
         0, 1},
    };
    for (const auto& c : cases)
    {
        // A runtime for each case, so no change carries over into the next.
        Runtime kit;
        BuildTwoRooms(kit);
        // This brings both rooms and the probe set up to date; without it the second update would
        // also count them as new.
        kit.Update();
        EXPECT_EQ(2u, kit.GetLastUpdateStatistics().systemsSolved) << "new systems are solved";
        EXPECT_EQ(1u, kit.GetLastUpdateStatistics().probeSetsLit);
        c.change(kit);
        kit.Update();
        EXPECT_EQ(c.systemsSolved, kit.GetLastUpdateStatistics().systemsSolved) << c.what;
        EXPECT_EQ(c.probeSetsLit, kit.GetLastUpdateStatistics().probeSetsLit) << c.what;
        // Whatever the change made due was used up by one update, also where every counter was put
        // back to -1.
        EXPECT_EQ(0u, kit.CountSystemsDue()) << c.what;

        // Here the change comes before the first update, so everything is solved with it in place.
        // Any output wrongly skipped in the other runtime would differ from this one.
        Runtime fresh;
        BuildTwoRooms(fresh);
        c.change(fresh);
        fresh.Update();
        EXPECT_EQ(AllOutputs(fresh), AllOutputs(kit)) << c.what << ": outputs as a full solve gives them";
    }
}

TEST(GIKitUpdateCounters, ACounterIsTheNumberOfUpdatesThatStillSolve)
{
    const struct
    {
        int counter;
        // The length of the list is also the number of updates run. A counter of 3 gives 2, 2, 2
        // and then 0, while -1 solves once, as 1 does.
        std::vector<int> solvedEachUpdate; // systems, update after update
    } cases[] = {
        {-1, {2, 0, 0}},
        {0, {0, 0}},
        {1, {2, 0}},
        {3, {2, 2, 2, 0}},
    };
    for (const auto& c : cases)
    {
        Runtime kit;
        BuildTwoRooms(kit);
        EXPECT_EQ(-1, kit.GetSystemUpdateCounter(kNearRoom)) << "a new system is solved at the next update";
        kit.Update();
        // The one solve a new system is due takes its counter from -1 to 0, where later updates
        // pass it by.
        EXPECT_EQ(0, kit.GetSystemUpdateCounter(kNearRoom));
        kit.SetUpdateCounters(c.counter);
        EXPECT_EQ(c.counter, kit.GetSystemUpdateCounter(kFarRoom));
        std::vector<int> solved;
        for (size_t i = 0; i < c.solvedEachUpdate.size(); ++i)
        {
            kit.Update();
            solved.push_back(int(kit.GetLastUpdateStatistics().systemsSolved));
        }
        EXPECT_EQ(c.solvedEachUpdate, solved) << "counters " << c.counter;
    }
    Runtime kit;
    // An unknown GUID gives 0, the same as a system with nothing due, so 0 doesn't tell whether
    // the system is held.
    EXPECT_EQ(0, kit.GetSystemUpdateCounter(kNowhere));
    // A system whose counter was kept at 0 from the start was never solved: probes take no light
    // from it, and nothing reads past its empty results.
    BuildTwoRooms(kit);
    // Overwrites the -1 of the new systems before any update has seen it, so neither room is
    // solved.
    kit.SetUpdateCounters(0);
    // Comes after the line above so that the set has one update due although no system gives it a
    // reason.
    kit.EnqueueProbeSetCommand(kProbeSet, [](BaseProbeSet& set) { set.SetUpdateCounter(1); });
    kit.Update();
    EXPECT_EQ(1u, kit.GetLastUpdateStatistics().probeSetsLit);
    // The sun and the spot light are in the scene, yet the values are exactly zero: a probe takes
    // its light from solved systems, not from the lights directly.
    for (const float value : (*kit.GetProbeOutput(kProbeSet))[0].values)
        EXPECT_EQ(0.0f, value);
}

namespace
{
// A thread group of persistent threads, as the engine's: each run hands thread i its task.
class PersistentThreadGroup : public IThreadGroup
{
public:
    // The threads start in the constructor's body, when the mutex, conditions and counters are
    // already initialised. Each captures its index by value, since i changes while they start.
    explicit PersistentThreadGroup(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Threads.emplace_back([this, i] { Loop(i); });
    }
    ~PersistentThreadGroup() override
    {
        {
            // Setting the flag under the mutex keeps a thread from missing it between testing its
            // wait condition and going to sleep.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Start.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    int GetThreadCount() const override { return int(m_Threads.size()); }
    // Publishes the task, then blocks until the last thread has counted itself out. Because the
    // caller is held that long, a pointer to its task is enough and no copy is made. There is one
    // task slot and one count, and the wait releases the mutex, so calls on a group must not
    // overlap.
    void RunOnAllThreads(const std::function<void(int)>& task) override
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Task = &task;
        m_Running = int(m_Threads.size());
        // A run number, not a flag: each thread compares it with the last run it took, so nobody
        // has to reset it.
        ++m_Run;
        m_Start.notify_all();
        m_Done.wait(lock, [this] { return m_Running == 0; });
        m_Task = nullptr;
    }

private:
    void Loop(int index)
    {
        // Starts at 0, like m_Run, so a thread that reaches its wait after run 1 was announced
        // still sees 1 != 0 and takes it. Once done it finds the numbers equal and sleeps, so it
        // can't take the same run twice.
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Start.wait(lock, [&] { return m_Quit || m_Run != seen; });
            if (m_Quit)
                return;
            seen = m_Run;
            const std::function<void(int)>* task = m_Task;
            // The task runs unlocked, or the threads would take turns instead of working side by
            // side.
            lock.unlock();
            (*task)(index);
            lock.lock();
            // With three threads the count goes 3, 2, 1, 0, and the one that reaches 0 wakes the
            // caller.
            if (--m_Running == 0)
                m_Done.notify_all();
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Start, m_Done;
    const std::function<void(int)>* m_Task = nullptr;
    int m_Running = 0;
    uint64_t m_Run = 0;
    bool m_Quit = false;
    std::vector<std::thread> m_Threads;
};
} // namespace

TEST(GIKitUpdateCounters, ResultsAreTheSameThreadedOrNotOnAnyNumberOfWorkers)
{
    // Five rooms 100 apart along x (too far to see each other) under the sun and a spot light that
    // moves over them, each update solving what the move reached; directional output on. Every
    // way of running gives the same bytes.
    const auto run = [](RuntimeThreading threading, int workers, IThreadGroup* group) {
        Runtime kit(threading);
        kit.SetWorkerCount(workers);
        // The kit is handed a plain pointer; the groups belong to the enclosing test and outlive
        // this runtime.
        kit.SetThreadGroup(group);
        kit.SetDirectionalOutput(true);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(kit.AddSystem(Guid{uint64_t(10 + i), 0}, RoomAt(100.0f * float(i))));
        // One probe is in the first room and one in the fourth, at x = 300, the two rooms the spot
        // light visits.
        EXPECT_TRUE(kit.AddProbeSet(kProbeSet, {{0.5f, 1, 0.5f}, {300.5f, 1, 0.5f}}));
        kit.SetLight(kSunLight, SunFromAbove());
        std::vector<uint8_t> bytes;
        std::vector<size_t> solved;
        // At 0 all five rooms are new; at 0.2 the light is still over the first; at 300 it leaves
        // that one dark and lights the fourth.
        for (const float x : {0.0f, 0.2f, 300.0f})
        {
            kit.SetLight(kSpotLight, DownLight(x));
            kit.Update();
            solved.push_back(kit.GetLastUpdateStatistics().systemsSolved);
            for (int i = 0; i < 5; ++i)
            {
                // Outputs are gathered after each update, not just at the end, so a difference
                // that a later solve would cover up still shows.
                const std::vector<Rgb>& atlas = *kit.GetSystemOutput(Guid{uint64_t(10 + i), 0});
                const uint8_t* from = reinterpret_cast<const uint8_t*>(atlas.data());
                bytes.insert(bytes.end(), from, from + atlas.size() * sizeof(Rgb));
                const std::vector<Vec3>& mean = *kit.GetSystemDirectionalOutput(Guid{uint64_t(10 + i), 0});
                from = reinterpret_cast<const uint8_t*>(mean.data());
                bytes.insert(bytes.end(), from, from + mean.size() * sizeof(Vec3));
            }
            const std::vector<ProbeSH>& probes = *kit.GetProbeOutput(kProbeSet);
            const uint8_t* from = reinterpret_cast<const uint8_t*>(probes.data());
            bytes.insert(bytes.end(), from, from + probes.size() * sizeof(ProbeSH));
        }
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        EXPECT_EQ((std::vector<size_t>{5, 1, 2}), solved)
            << "all, the one below the light, the two it left and reached";
        return bytes;
    };
    const std::vector<uint8_t> reference = run(RuntimeThreading::kCallingThread, 1, nullptr);
    // Three threads are fewer than the five systems and eight are more, so both sharing out and
    // idle threads are covered. Each group serves all the updates of its run, which also exercises
    // repeated runs on the same threads.
    PersistentThreadGroup three(3), eight(8);
    const struct
    {
        const char* what;
        RuntimeThreading threading;
        int workers;
        IThreadGroup* group;
    } ways[] = {
        {"threaded, one worker", RuntimeThreading::kWorkerThread, 1, nullptr},
        {"not threaded, four workers", RuntimeThreading::kCallingThread, 4, nullptr},
        {"threaded, four workers", RuntimeThreading::kWorkerThread, 4, nullptr},
        {"threaded, a group of three", RuntimeThreading::kWorkerThread, 1, &three},
        {"threaded, a group of eight", RuntimeThreading::kWorkerThread, 1, &eight},
    };
    for (const auto& way : ways)
        EXPECT_EQ(reference, run(way.threading, way.workers, way.group)) << way.what;
}
