/*
 * Owns the one 2D world and guards the frame's way to it: each hook calls the manager only when
 * both manager and world exist.
 */
#include "Runtime/Physics2D/Physics2DModule.h"
#include <box2d/box2d.h>
#include <memory>
#include "Runtime/Foundation/Modules/IPhysics2D.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Physics2D/ColliderAttachment.h"
#include "Runtime/Physics2D/ContactEvents.h"
#include "Runtime/Physics2D/JointAttachment.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
std::unique_ptr<Physics2D::Physics2DWorld>& World()
{
    static std::unique_ptr<Physics2D::Physics2DWorld> s_World;
    return s_World;
}
} // namespace

void CreatePhysics2DWorld()
{
    if (World() != nullptr)
        return;
    World() = std::make_unique<Physics2D::Physics2DWorld>(b2Vec2(0, -9.81f));
    // Both are installed while the world is still empty, so even the first contact goes through
    // them.
    World()->SetContactListener(&Physics2D::GetWorldContactListener());
    World()->SetContactFilter(&Physics2D::GetWorldContactFilter());
}

void DestroyPhysics2DWorld()
{
    if (World() == nullptr)
        return;
    // The world destroys its bodies and fixtures without telling anyone: the components forget
    // them first, and the listener's records go with them.
    Physics2D::ForgetWorldJoints(World()->GetWorld());
    // Must run while the world still exists, since the components let go of objects it owns. The
    // contact records are dropped after the reset, so whatever the listener might record during
    // the destruction goes too.
    Physics2D::ForgetWorldObjects();
    World().reset();
    Physics2D::ForgetWorldContacts();
}

Physics2D::Physics2DWorld* GetPhysics2DWorld() { return World().get(); }

void Physics2DFixedUpdateHook()
{
    if (IPhysics2D* manager = GetIPhysics2D(); manager != nullptr && GetPhysics2DWorld() != nullptr)
        manager->FixedUpdate();
}

void Physics2DInterpolateHook()
{
    if (IPhysics2D* manager = GetIPhysics2D(); manager != nullptr && GetPhysics2DWorld() != nullptr)
        manager->InterpolatePoses();
}
