#pragma once
// The 2D physics module's interface, published with SetIPhysics2D (ModuleInterface.h) by the
// module's manager when the module is set up; null while the player has no 2D physics. Users:
// the frame (the 2D step and interpolation), the scripting host (collision arguments) and the
// camera's mouse-event raycast. Main thread only.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"

class Collider2D;
namespace Kavri
{
class GameObject;
}

// A hit of the 2D queries, laid out as an element of the managed "RaycastHit2D" array.
struct RaycastHit2D
{
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance = 0;
    float fraction = 0;
    Collider2D* collider = nullptr;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One world step.
    virtual void FixedUpdate() = 0;
    // The rendered poses between fixed steps.
    virtual void InterpolatePoses() = 0;
    // The managed "Collision2D" for a 2D collision record (an opaque scripting object).
    virtual void* CreateCollision2D(const void* collisionRecord) = 0;
    // The nearest 2D collider along a 3D ray within the distance, on the mask's layers; true when
    // exactly one hit was written.
    virtual bool GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                                    RaycastHit2D& hit) = 0;
    // The game object of the hit collider's 2D body, else of the collider; null without a collider.
    virtual Kavri::GameObject* GetHitGameObject(const RaycastHit2D& hit) = 0;
};
