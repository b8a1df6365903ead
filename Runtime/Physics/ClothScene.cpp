// The cloth scene object: made on first use, destroyed empty (ClothSceneUpdate.cpp releases its
// cloths and steps it).
#include "Runtime/Physics/ClothScene.h"
#include "External/PhysicsKit/KitCloth.h"
#include "Runtime/Physics/PhysicsKitServices.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"

namespace
{
PhysicsKit::ClothScene* s_ClothScene = nullptr;
} // namespace

PhysicsKit::ClothScene* GetClothSceneIfExists() { return s_ClothScene; }

// When creation gives null, the pointer stays null and the next call tries again.
PhysicsKit::ClothScene* GetClothScene()
{
    if (s_ClothScene != nullptr)
        return s_ClothScene;
    if (GetPhysicsSDK() == nullptr)
        return nullptr;
    PhysicsKit::ClothSceneDesc desc;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // This is just the starting gravity: UpdateClothWithDeltaTime sets the manager's present value
    // again on later frames.
    desc.gravity = ToKit(manager != nullptr ? manager->GetGravity() : kDefaultPhysicsGravity);
    desc.cpuDispatcher = &GetPhysicsCpuDispatcher();
    s_ClothScene = PhysicsKit::CreateClothScene(desc);
    return s_ClothScene;
}

void DestroyClothScene()
{
    if (s_ClothScene == nullptr)
        return;
    s_ClothScene->release();
    // Clearing the pointer lets a later GetClothScene build a new scene instead of returning the
    // released one.
    s_ClothScene = nullptr;
}
