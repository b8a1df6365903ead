#pragma once
// Collider (class 56, abstract): the base of the 3D colliders. A concrete collider turns its
// fields and the transform's scale into a kit geometry and calls CreateShape; the base puts the
// shape on the actor of the nearest active Rigidbody up the hierarchy (or on a static actor of
// its own) and keeps its flags, filter words, material, contact offset and local pose in step
// with the component, the game object and the transform.
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"

class PhysicMaterial;
class Rigidbody;
class Transform;
namespace PhysicsKit
{
class Shape;
class RigidActor;
struct Geometry;
} // namespace PhysicsKit

// The change flags of kTransformChanged the colliders read.
enum ColliderChangeFlags
{
    kColliderPositionChanged = 1,
    kColliderRotationChanged = 2,
    kColliderScaleChanged = 8,
    kColliderParentChanged = 0x20,
    kColliderGeometryChanged = 0x80000000,
};

// The contact-report bits of a shape's filter word 0 (above the layer byte) for a supported-
// messages mask.
uint32_t ContactReportFlagsForMessages(uint32_t supportedMessages);

class Collider : public Kavri::Component
{
    REGISTER_ABSTRACT_CLASS(Collider, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Collider)

public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual bool SupportsTrigger() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    virtual bool GetIsTrigger() const { return m_IsTrigger; }
    virtual Rigidbody* GetRigidbody() const;
    virtual AABB GetBounds() const;
    virtual void Create(Rigidbody* excluded) = 0;
    virtual void ScaleChanged() = 0;
    virtual void CleanupShape();
    virtual void ReCreate();
    virtual void CreateIfNeeded();
    virtual Matrix4x4f GetShapeMatrix(const Transform& transform) const;
    virtual void TransformChanged(int changeFlags);
    virtual void UpdateStaticActorPose();

    void CreateShape(const PhysicsKit::Geometry& geometry, Rigidbody* excluded);
    Rigidbody* FindAttachedRigidbody(Rigidbody* excluded) const;
    bool GetRelativePoseMatrix(const Transform& bodyTransform, Matrix4x4f& result) const;
    void SetShapeLocalPose(PhysicsKit::Shape& shape, PhysicsKit::RigidActor& actor, const Matrix4x4f& matrix);
    void UpdateStaticActorPoseAt(const Vector3f& localPoint);
    void UpdateBodyMassProperties();
    void RecreateExcluding(Rigidbody* excluded);
    void LayerChanged();

    void SetContactOffset(float offset);
    float GetContactOffset() const { return m_ContactOffset; }
    void SetMaterial(PPtr<PhysicMaterial> material);
    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    PhysicsKit::Shape* GetShape() const { return m_Shape; }

    bool IsIgnoring(const Collider* other) const;
    void SetIgnoring(Collider* other, bool ignore);

protected:
    // The base's part of TransformChanged: a new parent may put the shape on another body.
    // TransformChanged itself then rescales the shape and follows the transform on the body's
    // actor (updating the body's mass properties) or moves its static actor.
    void TransformChangedBase(int changeFlags);

    PPtr<PhysicMaterial> m_Material;
    PhysicsKit::Shape* m_Shape;
    bool m_IsTrigger;
    bool m_Enabled;
    std::vector<Collider*> m_IgnoredColliders;
    float m_ContactOffset;

private:
    void SetupShape(const PhysicsKit::Geometry& geometry, PhysicsKit::RigidActor& actor, int collisionDetection,
                    bool noContacts);
    void ApplyShapeFlags();
};
