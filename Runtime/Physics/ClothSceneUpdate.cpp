// The frame's cloth work over the cloth scene (ClothScene.cpp holds the scene itself): the
// skinned input, the step, and every cloth's particles back into its renderer; and the release of
// every cloth with the scene.
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothScene.h"
#include "Runtime/Physics/PhysicsKitStep.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Takes a copy of the actor pointers, so the callers' loops do not depend on the scene's own list
// while cloths are being released.
dynamic_array<PhysicsKit::Cloth*> ClothActors(PhysicsKit::ClothScene& scene)
{
    dynamic_array<PhysicsKit::Cloth*> actors(kMemTempAlloc);
    actors.resize_uninitialized(scene.getNbActors());
    if (!actors.empty())
        scene.getActors(actors.data(), static_cast<uint32_t>(actors.size()));
    return actors;
}
} // namespace

void ReleaseClothScene()
{
    PhysicsKit::ClothScene* scene = GetClothSceneIfExists();
    if (scene == nullptr)
        return;
    // Waits for a running step to end before its cloths are released. The userData of an actor is
    // the Cloth that owns it.
    scene->fetchResults(true);
    for (PhysicsKit::Cloth* actor : ClothActors(*scene))
        static_cast<Cloth*>(actor->userData)->ReleaseCloth();
    DestroyClothScene();
}

void UpdateCloth()
{
    TimeManager* time = GetTimeManagerPtr();
    // Without a time manager the delta is 0, which skips the step but still writes the particles
    // back.
    UpdateClothWithDeltaTime(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void UpdateClothWithDeltaTime(float dt)
{
    PhysicsKit::ClothScene* scene = GetClothSceneIfExists();
    if (scene == nullptr)
        return;
    // Skinning comes first because SetSkinnedInput may rebuild a cloth, which can change the actor
    // count, and because it stores the buffers that WriteSimulatedVertices fills below.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(SkinnedMeshRenderer::kUpdateCloth);
    if (scene->getNbActors() == 0)
    {
        ReleaseClothScene();
        return;
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        scene->setGravity(ToKit(manager->GetGravity()));
    if (Kavri::IsWorldPlaying && dt > 0)
        RunKitStep(*scene, dt);
    // The particles are read after the results are in, and the upload follows once the vertices
    // have been written.
    scene->fetchResults(true);
    for (PhysicsKit::Cloth* actor : ClothActors(*scene))
        static_cast<Cloth*>(actor->userData)->WriteSimulatedVertices();
    SkinnedMeshRenderer::UploadCloths();
}
