// One input is the stored data of a particle system: the first byte chooses the byte order and
// whether it is read through the class's own type tree; the rest is the system's data (its
// settings and every module record). Whatever reads is used the way a loaded scene uses it:
// checked and awoken on a game object of its own, played for a few frames with the frame's
// update jobs, simulated from the start and onward through hostile times, its particles read
// back, emitted into and cleared.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ScriptParticle.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
enum ParticleFuzzMode : uint8_t
{
    kParticleFuzzSwapped = 1,
    kParticleFuzzTypeTree = 2,
};

void RunFrames(TimeManager& time, int frames)
{
    for (int frame = 0; frame < frames; ++frame)
    {
        time.Update();
        ParticleSystemUpdateHook();
        ParticleSystemEndUpdateHook();
    }
}
} // namespace

static int InitializeTarget(int*, char***)
{
    KavriFuzz::StartRuntime();
    Kavri::GameObject::InitializeMessageHandlers();
    if (GetIParticleSystem() == nullptr)
        SetupModule(PlayerModule::ParticleSystem);
    return 0;
}

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    KavriFuzz::ObjectScope scope;

    TimeManager& time = *static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time.Reset();
    time.SetCaptureFramerate(30);
    SetManagerPtrInContext(ManagerContext::kTimeManager, &time);

    ParticleSystem& system = *static_cast<ParticleSystem*>(Object::Produce(ClassID(ParticleSystem)));
    system.Reset();
    if (mode & kParticleFuzzTypeTree)
        KavriFuzz::ReadObjectThroughTree(system, bytes, (mode & kParticleFuzzSwapped) != 0);
    else
        KavriFuzz::ReadObjectStreamed(system, bytes, (mode & kParticleFuzzSwapped) != 0);
    Kavri::GameObject& owner = CreateGameObject("Fuzzed", "Transform", nullptr);
    owner.QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    // The stored owner link is replaced before anything reads it.
    Kavri::GameObject::AddComponentInternal(owner, system);
    system.CheckConsistency();
    system.AwakeFromLoad(kDidLoadFromDisk);
    system.Play(true);
    RunFrames(time, 3);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    system.Simulate(0.5f, true);
    for (const float t : {0.1f, nan, -1.0f, 1e7f, 3e38f})
        system.Simulate(t, false);
    std::vector<Particles::ScriptParticle> particles(64);
    const int count = system.GetParticles(particles.data(), int(particles.size()));
    if (count > 0)
    {
        particles[0].lifetime = nan;
        particles[0].size = std::numeric_limits<float>::infinity();
        system.SetParticles(particles.data(), count);
    }
    system.Emit(5);
    RunFrames(time, 2);
    system.Stop();
    system.Clear();
    RunFrames(time, 1);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    return 0;
}

KAVRI_FUZZ_TARGET(ParticleSystemDataFuzzer, InitializeTarget, TestOneInput);
