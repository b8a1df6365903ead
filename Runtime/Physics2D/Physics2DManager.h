#pragma once
// The 2D physics module's interface object, published by the module's setup and withdrawn by its
// clean-up (the module table's row, filled by RegisterPhysics2DClasses). Each fixed step it steps
// the world with the settings' iteration counts and the time manager's fixed step, ends the
// bodies' one-step moves, writes the awake bodies' poses to their Transforms by depth
// (Physics2DBodyLists.h) and then sends the step's 2D collision and trigger messages; after the
// fixed-step loop it writes the rendered poses of interpolating bodies. It changes the collider
// pairs told to ignore each other (IgnoredPairs2D.h). Owns nothing of the world: it finds it through
// GetPhysics2DWorld (Physics2DModule.h). Main thread only.
#include "Runtime/Foundation/Modules/IPhysics2D.h"

class Collider2D;

class Physics2DManager final : public IPhysics2D
{
public:
    // One world step, the write-back and the messages; nothing without a world or a time manager.
    void FixedUpdate() override;
    void InterpolatePoses() override;
    // The managed "Collision2D" of a record (ContactRecord2D), made by the scripting host; null
    // without a record or a host.
    void* CreateCollision2D(const void* collisionRecord) override;
    bool GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                            RaycastHit2D& hit) override;
    Kavri::GameObject* GetHitGameObject(const RaycastHit2D& hit) override;

    // The pair stops (or starts again) colliding; both colliders' contacts are filtered again.
    // Nothing for null or identical colliders; un-ignoring a pair never ignored does nothing.
    void IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore);
    bool GetIgnoreCollision(const Collider2D& a, const Collider2D& b) const;

private:
    void WriteBackPoses(float fixedDeltaTime);
};

void SetupPhysics2DModule();
void CleanupPhysics2DModule();
// The published manager; null while the module is absent.
Physics2DManager* GetPhysics2DManager();
