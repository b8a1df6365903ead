#pragma once
// The 2D physics module's interface object, published by the module's setup and withdrawn by its
// clean-up (the module table's row, filled by RegisterPhysics2DClasses): steps the world once per
// fixed step with the settings' iteration counts and the time manager's fixed step, then writes
// the awake bodies' poses to their Transforms by depth (Physics2DBodyLists.h), and answers
// the scripting host's and the camera's questions. Owns nothing of the world: it finds it through
// GetPhysics2DWorld (Physics2DModule.h).
#include "Runtime/Foundation/Modules/IPhysics2D.h"

class Physics2DManager final : public IPhysics2D
{
public:
    // One world step and the write-back; nothing without a world or a time manager.
    void FixedUpdate() override;
    void InterpolatePoses() override;
    void* CreateCollision2D(const void* collisionRecord) override;
    bool GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                            RaycastHit2D& hit) override;
    Kavri::GameObject* GetHitGameObject(const RaycastHit2D& hit) override;
};

void SetupPhysics2DModule();
void CleanupPhysics2DModule();
// The published manager; null while the module is absent.
Physics2DManager* GetPhysics2DManager();
