#pragma once
// The fixture of the particle component tests: the object model brought up once with the
// particle, player-manager and mesh classes (stand-ins for the classes of the libraries this program lacks), the
// particle module set up, a time manager whose frames last 0.02 s (or 0 s when paused), the world playing, and game
// objects made for the test, destroyed with it.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Instantiation/Instantiation.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Particles/AutomaticSeed.h"
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/Particles/ParticleScheduler.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Tests/StandInClasses/StandInClasses.h"

namespace ParticleTests
{
inline void EnsureParticleClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterParticleClasses();
    RegisterPlayerManagerClasses();
    RegisterMeshesCoreClasses();
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    // The shape mesh's messages reach the systems through the message tables.
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

class ParticleSceneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureParticleClassesRegistered();
        Particles::ResetAutomaticSeed();
        SetupModule(PlayerModule::ParticleSystem);
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        SetFramePaused(false);
        m_WasPlaying = Kavri::IsWorldPlaying;
        Kavri::IsWorldPlaying = true;
    }
    void TearDown() override
    {
        SetFramePaused(false);
        ParticleSystem::SyncUpdateJobs();
        for (Kavri::GameObject* gameObject : m_Objects)
            DestroyObjectHighLevel(gameObject);
        m_Objects.clear();
        Kavri::IsWorldPlaying = m_WasPlaying;
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        CleanupModule(PlayerModule::ParticleSystem);
        Particles::ResetAutomaticSeed();
    }

    // Frames of 0.02 s, or of 0 s while paused.
    void SetFramePaused(bool paused) { m_Time->ResetTime(!paused); }

    // A game object with a particle system of the seed, awoken as a loaded object.
    ParticleSystem& MakeSystem(const char* name, float rate = 10.0f, float lifetime = 5.0f)
    {
        Kavri::GameObject& gameObject = CreateGameObject(name, "Transform", nullptr);
        m_Objects.push_back(&gameObject);
        AddComponentsByNames(gameObject, "ParticleSystem", nullptr);
        ParticleSystem& system = *gameObject.QueryComponent<ParticleSystem>();
        Particles::ParticleSystemCore& core = system.GetCore();
        core.settings.randomSeed = 99;
        core.emissionModule.rate.SetScalar(rate);
        core.initialModule.startLifetime.SetScalar(lifetime);
        core.initialModule.ResetSeed(core.settings);
        return system;
    }

    // One frame: the update hook, then the end of the update.
    static void Frame(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            ParticleSystemUpdateHook();
            ParticleSystemEndUpdateHook();
        }
    }

    TimeManager* m_Time = nullptr;
    std::vector<Kavri::GameObject*> m_Objects;
    bool m_WasPlaying = false;
};
} // namespace ParticleTests
