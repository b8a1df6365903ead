#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include <box2d/box2d.h>
#include "Runtime/Physics2D/Physics2DBodyLists.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

void Physics2DManager::FixedUpdate()
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    const TimeManager* time = GetTimeManagerPtr();
    if (world == nullptr || time == nullptr)
        return;
    // Before the settings load the solver runs on the settings' defaults.
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const Physics2D::Physics2DSolverSettings solver =
        settings != nullptr ? settings->GetSolverSettings() : Physics2D::Physics2DSolverSettings();
    if (!world->Step(time->GetFixedDeltaTime(), solver.velocityIterations, solver.positionIterations))
        return;
    // Parents before children, so a child's world pose is written under its parent's new one.
    // Sleeping and inactive bodies keep the pose last written.
    for (int depth = 0; depth < Physics2D::kBodyDepthLists; ++depth)
    {
        for (Physics2D::BodyDepthNode& node : Physics2D::GetBodiesAtDepth(depth))
        {
            b2Body* body = node->GetBody();
            if (body != nullptr && body->IsEnabled() && body->IsAwake())
                node->WriteBodyPoseToTransform();
        }
    }
}

// No body interpolates until the 2D rigid bodies register with the manager.
void Physics2DManager::InterpolatePoses() {}

// 2D collision messages are not sent yet, so no record reaches the scripting host.
void* Physics2DManager::CreateCollision2D(const void* /*collisionRecord*/) { return nullptr; }

// The camera's mouse events find no 2D collider until the colliders exist.
bool Physics2DManager::GetRayIntersection(const Vector3f& /*origin*/, const Vector3f& /*direction*/, float /*distance*/,
                                          int /*layerMask*/, RaycastHit2D& /*hit*/)
{
    return false;
}

Kavri::GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& /*hit*/) { return nullptr; }

void SetupPhysics2DModule()
{
    if (GetIPhysics2D() == nullptr)
        SetIPhysics2D(KAVRI_NEW(Physics2DManager, kMemPhysics2D)());
}

void CleanupPhysics2DModule()
{
    IPhysics2D* manager = GetIPhysics2D();
    SetIPhysics2D(nullptr);
    if (manager != nullptr)
        KAVRI_DELETE(manager, kMemPhysics2D);
}

// The module publishes no other IPhysics2D than its manager.
Physics2DManager* GetPhysics2DManager() { return static_cast<Physics2DManager*>(GetIPhysics2D()); }
