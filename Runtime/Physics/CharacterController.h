#pragma once
// CharacterController (class 143): moves its game object as an upright capsule that slides along
// walls, climbs steps and stays off slopes steeper than its limit, only when Move or SimpleMove
// is called. It owns the kit's controller (a kinematic actor with one capsule shape, which is its
// collider shape, so triggers, contacts and queries see it as any collider). Hits found while
// moving go to the game object as "OnControllerColliderHit" through the scripting hook.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

namespace PhysicsKit
{
class Controller;
}

enum CharacterCollisionFlags
{
    kCharacterCollisionSides = 1,
    kCharacterCollisionAbove = 2,
    kCharacterCollisionBelow = 4,
};

// What a move met: the hit collider, the world point and normal, the motion's direction and length.
struct ControllerColliderHitRecord
{
    Collider* collider = nullptr;
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength = 0;
};

class CharacterController;
struct AnimatorMoveData;
// Filled by the scripting bindings: sends "OnControllerColliderHit" with a managed hit built from
// the record to the controller's game object. Without it no hit message goes out.
using ControllerColliderHitSender = void (*)(CharacterController& controller, const ControllerColliderHitRecord& hit);
void SetControllerColliderHitSender(ControllerColliderHitSender sender);

class CharacterController : public Collider
{
    REGISTER_SEALED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE(CharacterController)

public:
    CharacterController(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();
    void Reset() override;
    // Sizes the capsule to the game object's renderer: radius the larger of the box's reach along
    // x and z, height twice its reach along y (0.5 and 2 without a renderer).
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool SupportsMaterial() const override { return true; }
    bool SupportsTrigger() const override { return true; }
    void SetIsTrigger(bool trigger) override;
    void Create(Rigidbody* excluded) override;
    void CleanupShape() override;
    void ScaleChanged() override;
    void TransformChanged(int changeFlags) override;

    // Moves by the motion; the collision flags (0 without a kit controller).
    int Move(const Vector3f& motion);
    // Moves at the speed with gravity; whether grounded after the move.
    bool SimpleMove(const Vector3f& speed);
    // The root motion of the game object's animator ("OnAnimatorMoveBuiltin"), while enabled:
    // moves by the animation's horizontal motion and, with the gravity weight, between its
    // vertical motion and the fall under gravity; takes its rotation; sets the handled flag.
    void ApplyRootMotion(AnimatorMoveData& data);
    bool IsGrounded() const { return (m_LastCollisionFlags & kCharacterCollisionBelow) != 0; }
    int GetCollisionFlags() const { return m_LastCollisionFlags; }
    const Vector3f& GetVelocity() const { return m_MoveVelocity; }

    // Loaded sizes, limits and centre that are no numbers or beyond ±1e6 take their defaults, each
    // with one warning naming the controller and the field.
    void CheckConsistency() override;

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSlopeLimit(float degrees);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetStepOffset(float offset);
    float GetStepOffset() const { return m_StepOffset; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_CollisionDetection; }
    PhysicsKit::Controller* GetKitController() const { return m_KitController; }
    // The kit radius and cylinder height for the transform's scale.
    void GetKitSize(float& radius, float& height) const;

private:
    void ApplyKitSize();
    void ApplyContactsDisabled();
    Vector3f KitCentre() const;

    float m_Height = 2;
    float m_Radius = 0.3f;
    float m_SlopeLimit = 45;
    float m_StepOffset = 0.3f;
    float m_SkinWidth = 0.08f;
    float m_MinMoveDistance = 0.001f;
    Vector3f m_Center;
    PhysicsKit::Controller* m_KitController = nullptr;
    bool m_CollisionDetection = true;
    float m_FallSpeed = 0;
    Vector3f m_MoveVelocity;
    Vector3f m_GroundedSpeed;
    int m_LastCollisionFlags = 0;
    double m_LastMoveStamp = 0;
};
