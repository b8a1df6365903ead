// The GI kit's update of a scene of 64 systems after its light moves, against the same solve in a
// plain loop, and the update of the same scene when nothing changed.
//
//  - GIKit/BM_KitUpdate_OneWorker and GIKit/BM_KitUpdate_AllWorkers: 64 systems, each a room of
//    192 patches (an 8 x 8 floor facing up, an 8 x 8 ceiling 3 units above facing down and an
//    8 x 8 wall facing into the room, half-metre patches, coloured albedo) side by side 100 units
//    apart (too far for one room's bounce to reach another, so the kit solves each on its own),
//    under a point light that moves along the rooms every update, 2 bounces; the kit's
//    Update, as the engine runs it (commands on the kit's worker thread), on one solving thread
//    and on every hardware thread. The light reaches every room from wherever it is (each has a
//    floor facing up and a wall facing +x), so every update solves all 64 (checked).
//  - GIKit/BM_KitUpdate_NothingChanged: the same kit on every hardware thread, updated again with
//    no change: the queue's round trip and the walk over the update counters, no solve (checked).
//  - GIKit/BM_PlainLoop_OneThread, the anchor: the same form factors (made before timing), the
//    same direct light, each patch's ray to the lamp tested against the same occluders (every
//    room's patches, made before timing), and the same two gathers over flat arrays, one system
//    after another. The
//    goal is the kit's update within 1.5x of it on one worker, and faster on all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "External/GIKit/GIKit.h"
#include "External/GIKit/GIKitOccluders.h"
#include "External/GIKit/GIKitSolve.h"

namespace
{
constexpr int kSystems = 64;
constexpr int kSide = 8;

GIKit::SystemData Room(int index)
{
    GIKit::SystemData room;
    room.atlasWidth = kSide * 3;
    room.atlasHeight = kSide;
    const float x0 = 100.0f * float(index);
    for (int face = 0; face < 3; ++face)
        for (int u = 0; u < kSide; ++u)
            for (int v = 0; v < kSide; ++v)
            {
                GIKit::Patch patch;
                const float a = 0.5f * float(u) + 0.25f, b = 0.5f * float(v) + 0.25f;
                if (face == 0)
                    patch.position = {x0 + a, 0, b}, patch.normal = {0, 1, 0};
                else if (face == 1)
                    patch.position = {x0 + a, 3, b}, patch.normal = {0, -1, 0};
                else
                    patch.position = {x0, a * 0.75f, b}, patch.normal = {1, 0, 0};
                patch.area = 0.25f;
                patch.albedo = {0.3f + 0.2f * float(face), 0.5f, 0.9f - 0.3f * float(face)};
                patch.texelX = uint32_t(face * kSide + u);
                patch.texelY = uint32_t(v);
                room.patches.push_back(patch);
            }
    return room;
}

GIKit::Light MovingLamp(int64_t step)
{
    GIKit::Light lamp;
    lamp.type = GIKit::LightType::kPoint;
    lamp.position = {float(step % 6400) + 0.5f, 2, 2};
    lamp.color = {8, 6, 4};
    return lamp;
}

int AllWorkers() { return int(std::max(1u, std::thread::hardware_concurrency())); }

void MakeRooms(GIKit::Runtime& kit, int workers)
{
    for (int i = 0; i < kSystems; ++i)
        kit.AddSystem(GIKit::Guid{uint64_t(i), 1}, Room(i));
    kit.SetWorkerCount(workers);
}

void RunKit(benchmark::State& state, int workers)
{
    GIKit::Runtime kit(GIKit::RuntimeThreading::kWorkerThread);
    MakeRooms(kit, workers);
    int64_t step = 0;
    size_t solved = 0;
    for (auto _ : state)
    {
        kit.SetLight(GIKit::Guid{1, 1}, MovingLamp(step++));
        kit.Update();
        solved += kit.GetLastUpdateStatistics().systemsSolved;
        benchmark::DoNotOptimize(kit.GetSystemOutput(GIKit::Guid{0, 1})->data());
    }
    if (solved != size_t(state.iterations()) * kSystems)
        state.SkipWithError("a moving light must solve every room");
    state.counters["workers"] = double(kit.GetWorkerCount());
}

void BM_KitUpdate_OneWorker(benchmark::State& state) { RunKit(state, 1); }
void BM_KitUpdate_AllWorkers(benchmark::State& state) { RunKit(state, AllWorkers()); }

void BM_KitUpdate_NothingChanged(benchmark::State& state)
{
    GIKit::Runtime kit(GIKit::RuntimeThreading::kWorkerThread);
    MakeRooms(kit, AllWorkers());
    kit.SetLight(GIKit::Guid{1, 1}, MovingLamp(0));
    kit.Update();
    size_t solved = 0;
    for (auto _ : state)
    {
        kit.Update();
        solved += kit.GetLastUpdateStatistics().systemsSolved;
    }
    if (solved != 0)
        state.SkipWithError("nothing changed: nothing is solved");
    state.counters["workers"] = double(kit.GetWorkerCount());
}

void BM_PlainLoop_OneThread(benchmark::State& state)
{
    struct Flat
    {
        size_t n;
        std::vector<float> factors, albedo, position, normal, direct, outgoing, gathered, indirect;
    };
    std::vector<Flat> rooms(kSystems);
    // The same test of what hides the lamp from each patch as the kit makes.
    std::vector<GIKit::SystemData> all;
    for (int r = 0; r < kSystems; ++r)
        all.push_back(Room(r));
    std::vector<const GIKit::SystemData*> allPointers;
    for (const GIKit::SystemData& room : all)
        allPointers.push_back(&room);
    GIKit::Occluders occluders;
    occluders.Build(allPointers);
    for (int r = 0; r < kSystems; ++r)
    {
        const GIKit::SystemData& room = all[size_t(r)];
        Flat& flat = rooms[size_t(r)];
        flat.n = room.patches.size();
        flat.factors = GIKit::ComputeFormFactors(room);
        for (const GIKit::Patch& p : room.patches)
        {
            flat.albedo.insert(flat.albedo.end(), {p.albedo.r, p.albedo.g, p.albedo.b});
            flat.position.insert(flat.position.end(), {p.position.x, p.position.y, p.position.z});
            flat.normal.insert(flat.normal.end(), {p.normal.x, p.normal.y, p.normal.z});
        }
        flat.direct.resize(flat.n * 3);
        flat.outgoing.resize(flat.n * 3);
        flat.gathered.resize(flat.n * 3);
        flat.indirect.resize(flat.n * 3);
    }
    int64_t step = 0;
    for (auto _ : state)
    {
        const GIKit::Light lamp = MovingLamp(step++);
        for (Flat& f : rooms)
        {
            for (size_t i = 0; i < f.n; ++i)
            {
                const float dx = lamp.position.x - f.position[i * 3], dy = lamp.position.y - f.position[i * 3 + 1],
                            dz = lamp.position.z - f.position[i * 3 + 2];
                const float r2 = dx * dx + dy * dy + dz * dz;
                const float cosine = std::max(
                    0.0f, (f.normal[i * 3] * dx + f.normal[i * 3 + 1] * dy + f.normal[i * 3 + 2] * dz) / std::sqrt(r2));
                float scale = cosine / std::max(r2, 1e-4f);
                if (scale > 0.0f)
                {
                    const float r = std::sqrt(r2);
                    const GIKit::Vec3 towards = {dx / r, dy / r, dz / r};
                    const GIKit::Vec3 from = {f.position[i * 3] + f.normal[i * 3] * 0.01f,
                                              f.position[i * 3 + 1] + f.normal[i * 3 + 1] * 0.01f,
                                              f.position[i * 3 + 2] + f.normal[i * 3 + 2] * 0.01f};
                    if (occluders.Blocks(from, towards, r - 0.005f))
                        scale = 0.0f;
                }
                f.outgoing[i * 3] = f.albedo[i * 3] * lamp.color.r * scale;
                f.outgoing[i * 3 + 1] = f.albedo[i * 3 + 1] * lamp.color.g * scale;
                f.outgoing[i * 3 + 2] = f.albedo[i * 3 + 2] * lamp.color.b * scale;
            }
            std::fill(f.indirect.begin(), f.indirect.end(), 0.0f);
            for (int bounce = 0; bounce < 2; ++bounce)
            {
                for (size_t i = 0; i < f.n; ++i)
                {
                    float r = 0, g = 0, b = 0;
                    const float* row = &f.factors[i * f.n];
                    for (size_t j = 0; j < f.n; ++j)
                    {
                        r += row[j] * f.outgoing[j * 3];
                        g += row[j] * f.outgoing[j * 3 + 1];
                        b += row[j] * f.outgoing[j * 3 + 2];
                    }
                    f.gathered[i * 3] = r, f.gathered[i * 3 + 1] = g, f.gathered[i * 3 + 2] = b;
                    f.indirect[i * 3] += r, f.indirect[i * 3 + 1] += g, f.indirect[i * 3 + 2] += b;
                }
                for (size_t k = 0; k < f.n * 3; ++k)
                    f.outgoing[k] = f.albedo[k] * f.gathered[k];
            }
            benchmark::DoNotOptimize(f.indirect.data());
        }
    }
}
} // namespace

BENCHMARK(BM_KitUpdate_OneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_KitUpdate_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_KitUpdate_NothingChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PlainLoop_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    return RunSelectedBenchmarks(argc, argv);
}
