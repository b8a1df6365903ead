#include "Runtime/Physics/ClothScene.h"
#include <atomic>
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/Foundation/Jobs/JobQueue.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
PhysicsKit::ClothScene* s_ClothScene = nullptr;

// Ends the cloth step; whoever runs it sets the flag the main thread polls.
class ClothCompletionTask : public PhysicsKit::LightCpuTask
{
public:
    void run() override { m_Done.store(true, std::memory_order_release); }
    void release() override {}
    const char* getName() const override { return "Cloth Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    void Prepare(PhysicsKit::TaskManager& manager)
    {
        m_Done.store(false);
        setContinuation(manager, nullptr);
    }

private:
    std::atomic<bool> m_Done{false};
};

ClothCompletionTask s_ClothCompletion;

dynamic_array<PhysicsKit::Cloth*> ClothActors(PhysicsKit::ClothScene& scene)
{
    dynamic_array<PhysicsKit::Cloth*> actors(kMemTempAlloc);
    actors.resize_uninitialized(scene.getNbActors());
    if (!actors.empty())
        scene.getActors(actors.data(), static_cast<uint32_t>(actors.size()));
    return actors;
}
} // namespace

PhysicsKit::ClothScene* GetClothSceneIfExists() { return s_ClothScene; }

PhysicsKit::ClothScene* GetClothScene()
{
    if (s_ClothScene != nullptr)
        return s_ClothScene;
    if (GetPhysicsSDK() == nullptr)
        return nullptr;
    PhysicsKit::ClothSceneDesc desc;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    desc.gravity = ToKit(manager != nullptr ? manager->GetGravity() : Vector3f(0, -9.81f, 0));
    desc.cpuDispatcher = &GetPhysicsCpuDispatcher();
    s_ClothScene = PhysicsKit::CreateClothScene(desc);
    return s_ClothScene;
}

void ReleaseClothScene()
{
    if (s_ClothScene == nullptr)
        return;
    s_ClothScene->fetchResults(true);
    for (PhysicsKit::Cloth* actor : ClothActors(*s_ClothScene))
        static_cast<Cloth*>(actor->userData)->ReleaseCloth();
    s_ClothScene->release();
    s_ClothScene = nullptr;
}

void UpdateCloth()
{
    TimeManager* time = GetTimeManagerPtr();
    UpdateClothWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void UpdateClothWithDeltaTime(float dt)
{
    if (s_ClothScene == nullptr)
        return;
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth);
    if (s_ClothScene->getNbActors() == 0)
    {
        ReleaseClothScene();
        return;
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        s_ClothScene->setGravity(ToKit(manager->GetGravity()));
    if (Kavri::IsWorldPlaying && dt > 0)
    {
        s_ClothCompletion.Prepare(s_ClothScene->getTaskManager());
        if (s_ClothScene->simulate(dt, &s_ClothCompletion))
        {
            s_ClothCompletion.removeReference();
            while (!s_ClothCompletion.IsDone())
                if (!ExecuteOneJobQueueJob())
                    Thread::Sleep(0);
        }
    }
    s_ClothScene->fetchResults(true);
    for (PhysicsKit::Cloth* actor : ClothActors(*s_ClothScene))
        static_cast<Cloth*>(actor->userData)->WriteSimulatedVertices();
    SkinnedMeshRenderer::UploadCloths();
}
