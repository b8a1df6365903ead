/*
 * Runs the 2D physics step and carries its results to Transforms and scripts. FixedUpdate stores
 * previous poses, applies effectors, steps the world, writes poses back and sends contact
 * messages, in that order. WriteBackPoses also refills the interpolation list, which the next
 * FixedUpdate and InterpolatePoses walk. The remaining functions answer single requests about hits
 * and ignored pairs, and publish or withdraw the manager.
 */
#include "Runtime/Physics2D/Physics2DManager.h"
#include <vector>
#include "Runtime/Physics2D/Physics2DQueries.h"
#include <box2d/box2d.h>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/ContactListener2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/IgnoredPairs2D.h"
#include "Runtime/Physics2D/Physics2DBodyLists.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// Immediate destruction is refused while messages go out, so every collider and body a record
// names outlives the dispatch.
struct NoImmediateDestruction
{
    // The earlier value is restored, not simply false, so a guard inside another one does not
    // allow immediate destruction again too soon.
    NoImmediateDestruction() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~NoImmediateDestruction() { SetDisableImmediateDestruction(m_Previous); }
    NoImmediateDestruction(const NoImmediateDestruction&) = delete;
    NoImmediateDestruction& operator=(const NoImmediateDestruction&) = delete;
    bool m_Previous;
};

// Writing poses; the flag is cleared again however the pass ends.
struct WritingPoses
{
    // No earlier value is kept here, so these scopes must not be nested: the inner one would clear
    // the flag for the rest of the outer one.
    WritingPoses() { Physics2D::SetWritingPoses(true); }
    ~WritingPoses() { Physics2D::SetWritingPoses(false); }
    WritingPoses(const WritingPoses&) = delete;
    WritingPoses& operator=(const WritingPoses&) = delete;
};
} // namespace

void Physics2DManager::FixedUpdate()
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    const TimeManager* time = GetTimeManagerPtr();
    if (world == nullptr || time == nullptr)
        return;
    // This must run before the step, while the bodies still have their old poses. A body whose
    // mode was switched to none stays linked until the next rebuild, so its stored pose is dropped
    // here.
    for (Physics2D::BodyDepthNode& node : Physics2D::GetInterpolatedBodies())
    {
        if (!node->IsBodyActive())
            continue;
        if (node->GetInterpolation() != Rigidbody2D::kNoInterpolation)
            node->StorePreviousPose();
        else
            node->ForgetPreviousPose();
    }
    // Before the settings load the solver runs on the settings' defaults.
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const Physics2D::Physics2DSolverSettings solver =
        settings != nullptr ? settings->GetSolverSettings() : Physics2D::Physics2DSolverSettings();
    // The effectors act on the bodies touching them in the last step.
    Physics2D::UpdateEffectors(time->GetFixedDeltaTime());
    // When no step was made, the changed flag is not taken either, so a due rebuild of the
    // interpolation list waits for the next step that succeeds.
    if (!world->Step(time->GetFixedDeltaTime(), solver.velocityIterations, solver.positionIterations))
        return;
    WriteBackPoses(time->GetFixedDeltaTime());
    // Lives to the end of the function, so it covers the dispatch but not the write-back above.
    const NoImmediateDestruction noDestruction;
    Physics2D::GetContactListener2D().SendContactMessages(settings != nullptr && settings->GetChangeStopsCallbacks());
}

void Physics2DManager::WriteBackPoses(float fixedDeltaTime)
{
    const WritingPoses writing;
    // Taken once before the loop, so a change made during the loop raises the flag again for the
    // next step. In a rebuild, inactive bodies are skipped before they are linked and stay out
    // until a later rebuild.
    const bool rebuildInterpolated = Physics2D::TakeBodyListsChanged();
    if (rebuildInterpolated)
        Physics2D::GetInterpolatedBodies().clear();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f(0, -9.81f);
    // Parents before children, so a child's world pose is written under its parent's new one.
    // Sleeping and inactive bodies keep the pose last written.
    for (int depth = 0; depth < Physics2D::kBodyDepthLists; ++depth)
    {
        for (Physics2D::BodyDepthNode& node : Physics2D::GetBodiesAtDepth(depth))
        {
            Rigidbody2D& rigidbody = *node;
            if (!rigidbody.IsBodyActive())
                continue;
            // Read before FinishMovePosition, which ends the pending move. Ending moves and
            // linking come before the sleeping test, so that sleeping bodies get both and miss
            // only the pose write.
            const bool moved = rigidbody.IsMovePositionPending();
            rigidbody.FinishMovePosition();
            rigidbody.FinishMoveRotation();
            if (rebuildInterpolated && rigidbody.GetInterpolation() != Rigidbody2D::kNoInterpolation)
                rigidbody.LinkInterpolation();
            if (rigidbody.IsSleeping())
                continue;
            // A body that ended a move this step was carried by its move velocity alone; it is
            // shown where gravity would have taken it as well.
            Vector2f correction(0, 0);
            // Static and kinematic Box2D bodies have mass 0; the test keeps them from a division
            // by zero and leaves their correction at zero. With gravity (0, -9.81), mass 2,
            // gravity scale 1 and a step of 0.02, the factor is 0.01 and the correction (0,
            // -0.0981).
            const float mass = rigidbody.GetBody()->GetMass();
            if (moved && mass > 0)
                correction = gravity * float(1.0 / mass * rigidbody.GetBody()->GetGravityScale() * fixedDeltaTime);
            rigidbody.WriteBodyPoseToTransform(correction);
        }
    }
}

void Physics2DManager::InterpolatePoses()
{
    Physics2D::BodyDepthList& bodies = Physics2D::GetInterpolatedBodies();
    const TimeManager* time = GetTimeManagerPtr();
    if (bodies.empty() || time == nullptr)
        return;
    // Set only after the early return, so the flag is raised just while poses are really written.
    const WritingPoses writing;
    for (Physics2D::BodyDepthNode& node : bodies)
        node->WriteInterpolatedPose(float(time->GetCurTime()), float(time->GetFixedTime()), time->GetFixedDeltaTime());
}

void* Physics2DManager::CreateCollision2D(const void* collisionRecord)
{
    if (collisionRecord == nullptr)
        return nullptr;
    // The cast from void checks nothing: the caller must pass a ContactRecord2D.
    return GetScriptingHost().ConvertCollision2D(*static_cast<const ContactRecord2D*>(collisionRecord));
}

bool Physics2DManager::GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance,
                                          int layerMask, RaycastHit2D& hit)
{
    // The query collects all hits in the order the ray travels, and the first is copied out. With
    // no hit, the caller's record stays as it was.
    std::vector<RaycastHit2D> hits;
    if (Physics2D::GetRayIntersection(origin, direction, distance, layerMask, hits) == 0)
        return false;
    hit = hits[0];
    return true;
}

Kavri::GameObject* Physics2DManager::GetHitGameObject(const RaycastHit2D& hit)
{
    if (hit.collider == nullptr)
        return nullptr;
    // The body's object wins over the collider's own, so a hit on a collider in a child object is
    // reported for the parent that carries the body.
    if (Rigidbody2D* body = hit.collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return hit.collider->GetGameObjectPtr();
}

void Physics2DManager::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    Physics2D::IgnoredPairs2D& pairs = Physics2D::GetIgnoredPairs2D();
    // Pairs are stored by instance ID, not by pointer. Remove returns false for a pair that was
    // not ignored, and the call ends without filtering any contacts again.
    if (ignore)
        pairs.Add(a->GetInstanceID(), b->GetInstanceID());
    else if (!pairs.Remove(a->GetInstanceID(), b->GetInstanceID()))
        return;
    // Box2D asks the filter again about their contacts in the next step.
    a->RefilterFixtures();
    b->RefilterFixtures();
}

bool Physics2DManager::GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const
{
    return Physics2D::GetIgnoredPairs2D().Contains(a.GetInstanceID(), b.GetInstanceID());
}

void SetupPhysics2DModule()
{
    // A second setup keeps the manager already published, so none is leaked.
    if (GetIPhysics2D() == nullptr)
        SetIPhysics2D(KAVRI_NEW(Physics2DManager, kMemPhysics2D)());
}

void CleanupPhysics2DModule()
{
    IPhysics2D* manager = GetIPhysics2D();
    // Withdrawn before it is deleted, so nothing can reach a half-destroyed manager through
    // GetIPhysics2D.
    SetIPhysics2D(nullptr);
    if (manager != nullptr)
        KAVRI_DELETE(manager, kMemPhysics2D);
}

// The module publishes no other IPhysics2D than its manager.
Physics2DManager* GetPhysics2DManager() { return static_cast<Physics2DManager*>(GetIPhysics2D()); }
