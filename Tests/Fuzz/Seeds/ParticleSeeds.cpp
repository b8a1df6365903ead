// Particle systems with values of their own (a default system, and a short looping one with a
// start delay, prewarm, a fast playback, a capped count and sub-steps of emission), each written
// streamed in both byte orders and for the type-tree reader, behind the target's mode byte.
#include "Tests/Fuzz/Seeds/ParticleSeeds.h"
#include <vector>
#include "Runtime/Particles/ParticleSystem.h"
#include "Tests/Fuzz/Seeds/StoredObjectSeeds.h"

void WriteParticleSeeds(ParticleSeedEmitter emit)
{
    ParticleSystem& plain = ProducedForSeed<ParticleSystem>();
    ParticleSystem& busy = ProducedForSeed<ParticleSystem>();
    Particles::ParticleSystemCore& core = busy.GetCore();
    core.settings.lengthInSec = 0.5f;
    core.settings.startDelay = 0.25f;
    core.settings.speed = 3;
    core.settings.prewarm = true;
    core.initialModule.maxNumParticles = 40;
    core.initialModule.startLifetime.SetScalar(2);
    core.emissionModule.rate.SetScalar(200);
    const struct
    {
        ParticleSystem* system;
        const char* name;
    } seeds[] = {{&plain, "plain"}, {&busy, "busy"}};
    for (const auto& seed : seeds)
    {
        const std::vector<uint8_t> little = StoredObjectSeed<false>(*seed.system, 0);
        const std::vector<uint8_t> big = StoredObjectSeed<true>(*seed.system, 1);
        const std::vector<uint8_t> tree = StoredObjectSeed<false>(*seed.system, 2);
        emit("ParticleSystemDataFuzzer", std::string(seed.name) + "-little", little.data(), little.size());
        emit("ParticleSystemDataFuzzer", std::string(seed.name) + "-big", big.data(), big.size());
        emit("ParticleSystemDataFuzzer", std::string(seed.name) + "-tree", tree.data(), tree.size());
    }
    DestroySingleObject(&plain);
    DestroySingleObject(&busy);
}
