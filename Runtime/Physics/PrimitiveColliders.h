#pragma once
// The box (65), sphere (135) and capsule (136) colliders: a box, a sphere or a capsule in the
// game object's local space around a local centre, whose kit geometry includes the transform's
// lossy world scale. Added to a game object (smart reset), each fits its renderer's local box. The size arithmetic is
// in free functions the tests read as tables.
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"

// Half extents |size x scale| / 2, each at least 1.1920929e-7.
Vector3f BoxColliderHalfExtents(const Vector3f& size, const Vector3f& scale);
// |radius x max |scale||, at least 0.00001.
float SphereColliderRadius(float radius, const Vector3f& scale);
// (radius, cylinder length) of a capsule along the axis direction (0 X, 1 Y, 2 Z).
Vector2f CapsuleColliderExtents(float radius, float height, int direction, const Vector3f& scale);
// The rotation that lays the kit's X-axis capsule along the direction.
Quaternionf CapsuleColliderAxisRotation(int direction);

class BoxCollider : public Collider
{
    REGISTER_SEALED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(BoxCollider)

public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the shape to the box of the game object's renderer in local space (the defaults
    // without one), through the setters.
    void SmartReset() override;
    void Create(Rigidbody* excluded) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeMatrix(const Transform& transform) const override;
    void UpdateStaticActorPose() override;

    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetSize(const Vector3f& size);
    const Vector3f& GetSize() const { return m_Size; }
    Vector3f GetGlobalExtents() const;

private:
    Vector3f m_Center;
    Vector3f m_Size;
};

class SphereCollider : public Collider
{
    REGISTER_SEALED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(SphereCollider)

public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the shape to the box of the game object's renderer in local space (the defaults
    // without one), through the setters.
    void SmartReset() override;
    void Create(Rigidbody* excluded) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeMatrix(const Transform& transform) const override;
    void UpdateStaticActorPose() override;
    AABB GetBounds() const override;

    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    float GetGlobalRadius() const;
    Vector3f GetGlobalCenter() const;

private:
    float m_Radius;
    Vector3f m_Center;
};

class CapsuleCollider : public Collider
{
    REGISTER_SEALED_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE(CapsuleCollider)

public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the shape to the box of the game object's renderer in local space (the defaults
    // without one), through the setters.
    void SmartReset() override;
    void Create(Rigidbody* excluded) override;
    void ScaleChanged() override;
    Matrix4x4f GetShapeMatrix(const Transform& transform) const override;
    void UpdateStaticActorPose() override;
    AABB GetBounds() const override;

    void SetCenter(const Vector3f& centre);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetDirection(int direction);
    int GetDirection() const { return m_Direction; }
    // (radius, cylinder length) with the transform's scale.
    Vector2f GetGlobalExtents() const;

private:
    void ApplyGeometry();

    float m_Radius;
    float m_Height;
    int m_Direction;
    Vector3f m_Center;
};
