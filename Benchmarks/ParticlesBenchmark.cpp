// One frame of 100,000 particles against a plain loop doing the same arithmetic.
//
//  - Particles/BM_Systems_AllWorkers and Particles/BM_Systems_OneWorker: ten particle systems of
//    10,000 particles each, with the velocity module (three curves over the age), the colour
//    module (a gradient over the age) and the size module (a curve over the age) enabled. A frame
//    is one job per system, as the particle module schedules them: the step of 0.02 s (per-step
//    rates cleared, the velocity curves added, ageing, integration, bounds) and the render pass
//    (start colours times the gradient, start sizes times the curve), on the process's job queue
//    or on a queue of one worker.
//  - Particles/BM_PlainLoop_AllWorkers and Particles/BM_PlainLoop_OneWorker, the anchors: the
//    same particles in plain arrays, the same cubics and the same integer colour arithmetic
//    written out in one loop per system, split into the same jobs. The goal is the systems
//    within 1.5x of the plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Particles/PackedColor.h"
#include "Runtime/Particles/ParticleRenderData.h"
#include "Runtime/Particles/ParticleSystemCore.h"
#include "Runtime/Particles/ScriptParticle.h"

namespace
{
constexpr int kSystems = 10;
constexpr int kParticlesPerSystem = 10000;
constexpr float kFrame = 0.02f;

void SetLinear(Particles::MinMaxCurve& curve, float from, float to)
{
    const float slope = to - from;
    const AnimationCurve::Keyframe keys[2] = {{0.0f, from, slope, slope}, {1.0f, to, slope, slope}};
    curve.maxCurve.Assign(keys, keys + 2);
    curve.minMaxState = Particles::kMinMaxCurve;
    curve.isOptimized = curve.BuildPolyCurves();
}

GradientNEW RedToBlue()
{
    GradientNEW gradient;
    const GradientNEW::ColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    const GradientNEW::AlphaKey alphas[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    gradient.SetKeys(colors, 2, alphas, 2);
    return gradient;
}

// The lifetimes never run out during a run: every frame ages the particles by 0.02 s of 10^6 s.
Particles::ScriptParticle Particle(int i)
{
    Particles::ScriptParticle p{};
    p.position = Vector3f(float(i % 100), 0, float(i / 100));
    p.velocity = Vector3f(0, 1, 0);
    p.size = 1.0f;
    p.color = ColorRGBA32(200, 200, 200, 255);
    p.randomSeed = uint32_t(i) * 2654435761u;
    p.startLifetime = 1e6f;
    p.lifetime = 1e6f - float(i % 1000) * 1000.0f;
    return p;
}

struct System
{
    Particles::ParticleSystemCore core;
    Particles::ParticleRenderData render;
};

// The anchor's particles: the same values in plain arrays.
struct PlainSystem
{
    std::vector<Vector3f> position, velocity, moduleVelocity;
    std::vector<float> size, lifetime, startLifetime, outSize;
    std::vector<ColorRGBA32> color, outColor;
    Vector3f boundsMin, boundsMax;
};

struct Scene
{
    std::vector<System> systems;
    std::vector<PlainSystem> plain;
    Particles::FastPolyCurve velocityX, velocityY, velocityZ, sizeCurve;
    GradientSamples gradient;

    Scene() : systems(kSystems), plain(kSystems)
    {
        for (System& system : systems)
        {
            Particles::ParticleSystemCore& core = system.core;
            core.emissionModule.enabled = false;
            core.shapeModule.enabled = false;
            core.runtime.playing = true;
            core.velocityModule.enabled = core.colorModule.enabled = core.sizeModule.enabled = true;
            SetLinear(core.velocityModule.x, 0.0f, 1.0f);
            SetLinear(core.velocityModule.y, 1.0f, -1.0f);
            SetLinear(core.velocityModule.z, 0.5f, 0.5f);
            SetLinear(core.sizeModule.curve, 1.0f, 0.25f);
            core.colorModule.gradient.minMaxState = Particles::kGradientGradient;
            core.colorModule.gradient.maxGradient = RedToBlue();
            for (int i = 0; i < kParticlesPerSystem; ++i)
                core.particles.AddParticle(Particle(i));
        }
        const Particles::ParticleSystemCore& model = systems[0].core;
        velocityX = model.velocityModule.x.polyMax;
        velocityY = model.velocityModule.y.polyMax;
        velocityZ = model.velocityModule.z.polyMax;
        sizeCurve = model.sizeModule.curve.polyMax;
        model.colorModule.gradient.maxGradient.BuildSamples(gradient);
        for (PlainSystem& system : plain)
        {
            for (int i = 0; i < kParticlesPerSystem; ++i)
            {
                const Particles::ScriptParticle p = Particle(i);
                system.position.push_back(p.position);
                system.velocity.push_back(p.velocity);
                system.moduleVelocity.push_back(Vector3f::zero);
                system.size.push_back(p.size);
                system.lifetime.push_back(p.lifetime);
                system.startLifetime.push_back(p.startLifetime);
                system.color.push_back(p.color);
            }
            system.outSize.resize(kParticlesPerSystem);
            system.outColor.resize(kParticlesPerSystem);
        }
    }

    void EvaluatePlain(PlainSystem& s) const
    {
        const size_t count = s.position.size();
        // The step: per-step velocity from the curves, ageing, integration, bounds.
        for (size_t i = 0; i < count; ++i)
        {
            const float t = (s.startLifetime[i] - s.lifetime[i]) / s.startLifetime[i];
            s.moduleVelocity[i] = Vector3f(velocityX.Evaluate(t), velocityY.Evaluate(t), velocityZ.Evaluate(t));
            s.lifetime[i] -= kFrame;
            s.position[i] += (s.velocity[i] + s.moduleVelocity[i]) * kFrame;
        }
        Vector3f lo = s.position[0], hi = s.position[0];
        for (const Vector3f& p : s.position)
        {
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        s.boundsMin = lo;
        s.boundsMax = hi;
        // The render pass: colours through the gradient, sizes through the curve.
        for (size_t i = 0; i < count; ++i)
        {
            const float t = (s.startLifetime[i] - s.lifetime[i]) / s.startLifetime[i];
            s.outColor[i] = Particles::MultiplyColor(s.color[i], Particles::EvaluatePackedGradient(gradient, t));
            s.outSize[i] = s.size[i] * std::max(sizeCurve.Evaluate(t), 0.0f);
        }
    }
};

Scene* s_Scene = nullptr;
JobQueue* s_OneWorker = nullptr;

Scene& GetScene()
{
    if (s_Scene == nullptr)
        s_Scene = KAVRI_NEW(Scene, kMemDefault)();
    return *s_Scene;
}

void SystemJob(void* data, unsigned index)
{
    System& system = static_cast<Scene*>(data)->systems[index];
    system.core.Update(kFrame);
    system.core.CalculateRenderData(system.render, 0, system.core.particles.GetCount());
}

void PlainJob(void* data, unsigned index)
{
    Scene& scene = *static_cast<Scene*>(data);
    scene.EvaluatePlain(scene.plain[index]);
}

void RunFrames(benchmark::State& state, JobQueue& queue, JobForEachFunc* job)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        const JobGroupID id =
            queue.ScheduleJobsForEach(job, &scene, kSystems, nullptr, queue.GetAnyJobGroupID(), kNormalJobPriority);
        queue.WaitForJobGroup(id);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSystems * kParticlesPerSystem);
}

JobQueue& QueueOfOneWorker()
{
    if (s_OneWorker == nullptr)
        s_OneWorker = KAVRI_NEW(JobQueue, kMemThread)(1);
    return *s_OneWorker;
}

void BM_Systems_OneWorker(benchmark::State& state) { RunFrames(state, QueueOfOneWorker(), SystemJob); }
BENCHMARK(BM_Systems_OneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Systems_AllWorkers(benchmark::State& state) { RunFrames(state, GetJobQueue(), SystemJob); }
BENCHMARK(BM_Systems_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoop_OneWorker(benchmark::State& state) { RunFrames(state, QueueOfOneWorker(), PlainJob); }
BENCHMARK(BM_PlainLoop_OneWorker)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainLoop_AllWorkers(benchmark::State& state) { RunFrames(state, GetJobQueue(), PlainJob); }
BENCHMARK(BM_PlainLoop_AllWorkers)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    CreateJobQueue();

    const int result = RunSelectedBenchmarks(argc, argv);

    KAVRI_DELETE(s_Scene, kMemDefault);
    KAVRI_DELETE(s_OneWorker, kMemThread);
    DestroyJobQueue();
    return result;
}
