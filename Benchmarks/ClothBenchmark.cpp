// The kit's cloth against a plain Verlet loop: a 32 x 32 grid hanging from its fixed first row,
// stepped 500 times by 1/60 s at the default solver frequency of 120 (two iterations a step).
// The plain loop integrates the same particles and corrects the same constraints in the same
// order (tethers, then the vertical, horizontal and bending phases the kit cooked, stretching
// stiffness 1, bending 0), with plain arrays and no scene, pose or task around it.
#include <cmath>
#include <cstdlib>
#include <vector>
#include <benchmark/benchmark.h>
#include "External/PhysicsKit/KitCloth.h"
#include "External/PhysicsKit/KitFoundation.h"

namespace
{
using namespace PhysicsKit;

// Compares the kit's cloth solver with a bare loop over the same hanging grid. MakeGrid builds the
// particles and triangles, and Cook turns them into a fabric of constraints. KitCloth simulates
// that fabric in a scene whose tasks run on the calling thread. PlainVerlet copies the tethers and
// two constraint phases out of the fabric and solves them itself. The step, iteration count and
// stiffnesses must agree on both sides for the times to be comparable.
constexpr int kSide = 32;
constexpr int kSteps = 500;
constexpr float kStep = 1.0f / 60.0f;
// Follows from the solver frequency set in KitCloth: 120 iterations a second times 1/60 s is 2.
// Change the two together.
constexpr int kIterationsPerStep = 2;

struct MallocAllocator : AllocatorCallback
{
    void* allocate(size_t size, const char*, const char*, int) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes become 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void deallocate(void* block) override { std::free(block); }
};

struct IgnoredErrors : ErrorCallback
{
    void reportError(ErrorCode, const char*, const char*, int) override {}
};

// Runs each task at once on the thread that submits it.
struct InlineDispatcher : CpuDispatcher
{
    void submitTask(BaseTask& task) override
    {
        // The task is released only after it has run, and nothing touches it afterwards.
        task.run();
        task.release();
    }
    uint32_t getWorkerCount() const override { return 0; }
};

struct Grid
{
    // Stored row by row, so the particle at row r and column c has index r * kSide + c. The 1024
    // indices fit the 16-bit triangle entries.
    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;
};

// The grid starts flat in the xz plane with 0.05 between neighbours, and swings down from there.
// An inverse weight of 0 fixes the first row.
Grid MakeGrid()
{
    Grid grid;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            grid.particles.push_back(ClothParticle(Vec3(float(c) * 0.05f, 0, float(r) * 0.05f), r == 0 ? 0.0f : 1.0f));
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c + 1 < kSide; ++c)
        {
            // The corners of one cell. For the first cell a, b, d, e are 0, 1, 32, 33, which gives
            // the triangles 0, 32, 1 and 1, 32, 33.
            const uint16_t a = uint16_t(r * kSide + c), b = uint16_t(a + 1), d = uint16_t(a + kSide),
                           e = uint16_t(d + 1);
            grid.triangles.insert(grid.triangles.end(), {a, d, b, b, d, e});
        }
    return grid;
}

ClothFabric* Cook(const Grid& grid)
{
    ClothMeshDesc desc;
    // Positions and inverse weights are read straight out of the particle array, with the particle
    // size as stride. The grid must therefore not be empty and must outlive the call.
    desc.points = &grid.particles[0].pos;
    desc.pointStride = sizeof(ClothParticle);
    desc.pointCount = uint32_t(grid.particles.size());
    desc.invMasses = &grid.particles[0].invWeight;
    desc.invMassStride = sizeof(ClothParticle);
    desc.triangles = grid.triangles.data();
    desc.triangleCount = uint32_t(grid.triangles.size() / 3);
    // The vector is +z, the direction in which the rows lead away from the fixed one. The caller
    // has to release the fabric.
    return ClothFabricCreate(desc, Vec3(0, 0, 1), true);
}

class KitSession
{
public:
    KitSession() : m_Foundation(CreateFoundation(kKitVersion, m_Allocator, m_Errors)) {}
    ~KitSession() { m_Foundation->release(); }

private:
    MallocAllocator m_Allocator;
    IgnoredErrors m_Errors;
    // Must stay below the allocator and error callback: members are built in the order of
    // declaration, and the foundation is created with both. The destructor releases it while they
    // still exist.
    Foundation* m_Foundation;
};

void KitCloth(benchmark::State& state)
{
    KitSession session;
    InlineDispatcher dispatcher;
    const Grid grid = MakeGrid();
    for (auto _ : state)
    {
        // Scene, fabric and cloth are made anew in each pass, so every pass starts from the flat
        // grid. Their creation is part of the measured time, whereas PlainVerlet cooks before its
        // timed loop.
        ClothSceneDesc desc;
        desc.cpuDispatcher = &dispatcher;
        ClothScene* scene = CreateClothScene(desc);
        ClothFabric* fabric = Cook(grid);
        Cloth* cloth = CreateCloth(Transform(), *fabric, grid.particles.data(), 0);
        cloth->setSolverFrequency(120);
        ClothStretchConfig bending;
        // Bending is switched off, which is why PlainVerlet copies no bending phase.
        bending.stiffness = 0;
        cloth->setStretchConfig(kClothPhaseBending, bending);
        scene->addActor(*cloth);
        for (int i = 0; i < kSteps; ++i)
        {
            scene->simulate(kStep);
            // Each step's results are fetched before the next simulate call.
            scene->fetchResults(true);
        }
        ClothParticleData* data = cloth->lockParticleData(kClothDataReadable);
        benchmark::DoNotOptimize(data->particles[kSide * kSide - 1].pos.y);
        // The lock is given back before the cloth is released. Then the cloth goes before the
        // fabric it was made from, and the scene last.
        data->unlock();
        cloth->release();
        fabric->release();
        scene->release();
    }
}

struct P
{
    // w is the inverse weight, and 0 means the particle is fixed.
    float x, y, z, w;
};

void PlainVerlet(benchmark::State& state)
{
    KitSession session;
    const Grid grid = MakeGrid();
    ClothFabric* fabric = Cook(grid);
    // The constraints are copied so that the fabric can be released before timing. Vertical comes
    // first, then horizontal, and the solver loop keeps that order.
    std::vector<ClothFabric::Constraint> phases[2];
    for (int phase = 0; phase < 2; ++phase)
    {
        const auto& source = fabric->GetPhase(phase == 0 ? kClothPhaseVertical : kClothPhaseHorizontal);
        phases[phase].assign(source.begin(), source.end());
    }
    std::vector<ClothFabric::Tether> tethers(fabric->GetTethers().begin(), fabric->GetTethers().end());
    fabric->release();
    for (auto _ : state)
    {
        std::vector<P> x(grid.particles.size()), previous;
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = {grid.particles[i].pos.x, grid.particles[i].pos.y, grid.particles[i].pos.z,
                    grid.particles[i].invWeight};
        // Equal current and previous positions mean the particles start at rest.
        previous = x;
        const float h = kStep / kIterationsPerStep;
        // The drop that gravity adds in one iteration: with h = 1/120 s it is about -0.00068.
        const float fall = -9.81f * h * h;
        for (int step = 0; step < kSteps; ++step)
            for (int iteration = 0; iteration < kIterationsPerStep; ++iteration)
            {
                for (size_t i = 0; i < x.size(); ++i)
                {
                    if (x[i].w == 0)
                        continue;
                    const P v = {x[i].x - previous[i].x, x[i].y - previous[i].y, x[i].z - previous[i].z, 0};
                    // The old position is saved before x moves, because the next iteration takes
                    // its velocity from the difference.
                    previous[i] = x[i];
                    x[i].x += v.x;
                    x[i].y += v.y + fall;
                    x[i].z += v.z;
                }
                for (size_t i = 0; i < x.size(); ++i)
                {
                    if (x[i].w == 0)
                        continue;
                    const P& anchor = x[tethers[i].anchor];
                    const float dx = x[i].x - anchor.x, dy = x[i].y - anchor.y, dz = x[i].z - anchor.z;
                    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
                    // A tether only pulls in, never pushes out. At distance 1.1 with length 1.0, s
                    // is 0.1 / 1.1 and the particle moves back to 1.0, while the anchor stays put.
                    if (length > tethers[i].length && length > 0)
                    {
                        const float s = (length - tethers[i].length) / length;
                        x[i].x -= dx * s;
                        x[i].y -= dy * s;
                        x[i].z -= dz * s;
                    }
                }
                // Corrections are written in place, so later constraints see the positions moved
                // by earlier ones, and the order affects the result.
                for (const auto& phase : phases)
                    for (const ClothFabric::Constraint& c : phase)
                    {
                        P& a = x[c.a];
                        P& b = x[c.b];
                        const float weights = a.w + b.w;
                        // Two fixed ends can't move, and dividing by their sum of 0 is avoided.
                        if (weights == 0)
                            continue;
                        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
                        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
                        if (length < 1e-9f || length == c.restLength)
                            continue;
                        // Shares the error by inverse weight. With rest length 0.05, distance 0.06
                        // and two free ends, each moves 0.005. If one end is fixed, the other
                        // moves the whole 0.01.
                        const float s = (length - c.restLength) / length / weights;
                        a.x += dx * s * a.w;
                        a.y += dy * s * a.w;
                        a.z += dz * s * a.w;
                        b.x -= dx * s * b.w;
                        b.y -= dy * s * b.w;
                        b.z -= dz * s * b.w;
                    }
            }
        benchmark::DoNotOptimize(x.back().y);
    }
}
} // namespace

BENCHMARK(PlainVerlet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(KitCloth)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
