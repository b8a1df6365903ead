#pragma once
// Collider2D (class 53, an abstract behaviour): the common part of the 2D colliders. A collider
// turns its shape into Box2D fixtures on one body: that of the Rigidbody2D on its own game object,
// else of the nearest ancestor with one, else a static body of its own at the world's origin
// (standing where the ground body would: colliders without a rigid body never share a body, so
// adding or removing one costs the same however many there are). Its position,
// rotation and scale relative to that body are baked into the shapes (the collider-to-body
// matrix), so fixtures are never edited in place: any change of shape, offset, trigger flag or
// placement destroys them all and builds them again.
//
// Invariants:
// - Fixtures exist only while the collider is enabled on an active game object and the world
//   exists; each fixture's user data is the collider.
// - A body's mass follows its fixtures: the owning Rigidbody2D applies its mass rule after every
//   build and destruction.
// - Destroying the fixtures tells the contact listener (the pair continues when rebuilt, or ends
//   silently otherwise), so no contact record outlives its collider.
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

class b2Body;
class b2Fixture;
class b2Shape;
struct b2FixtureDef;
class PhysicsMaterial2D;
class Rigidbody2D;
namespace Physics2D
{
struct Box2DTuning;
class Physics2DWorld;
}

class Collider2D : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(Collider2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Collider2D)

public:
    enum ErrorState
    {
        kNoError = 0,
        kNoShapeBuilt = 1,
        kSomePiecesDropped = 2
    };

    Collider2D(MemLabelId label, ObjectCreationMode mode);
    ~Collider2D() override;
    static void InitializeClass();

    void Reset() override;
    // A loaded offset that is no number becomes (0, 0), with a warning naming the collider.
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Builds the shapes on the body FindBodyAndShapeMatrix gives, leaving out excluded.
    virtual void Create(Rigidbody2D* excluded) = 0;

    // Destroys the fixtures (change: they are about to be rebuilt) and, while enabled on an
    // active game object, builds them again leaving out excluded.
    void RecreateFixtures(bool change, Rigidbody2D* excluded = nullptr);
    void DestroyFixtures(bool change);
    // The world is going and takes the fixtures along: they are forgotten, not destroyed.
    void ForgetFixtures();
    // Makes Box2D ask the contact filter again about this collider's contacts.
    void RefilterFixtures();
    // The Transform's change mask (TransformChangeMask): rebuilds when the shape's place in its
    // body's space, the body owner's scale or the owning body changed.
    void TransformChanged(int changeFlags);

    bool GetIsTrigger() const { return m_IsTrigger; }
    void SetIsTrigger(bool trigger);
    bool GetUsedByEffector() const { return m_UsedByEffector; }
    void SetUsedByEffector(bool used) { m_UsedByEffector = used; }
    const Vector2f& GetOffset() const { return m_Offset; }
    // A non-finite offset is refused with a message.
    void SetOffset(const Vector2f& offset);
    PPtr<PhysicsMaterial2D> GetSharedMaterial() const { return m_Material; }
    // The fixtures keep their friction and bounciness until they are next built.
    void SetSharedMaterial(PPtr<PhysicsMaterial2D> material) { m_Material = material; }

    int GetErrorState() const { return m_ErrorState; }
    // The shapes the collider is made of: one per fixture (an edge path is one shape however its
    // segments are held).
    virtual int GetShapeCount() const { return static_cast<int>(m_Fixtures.size()); }
    const std::vector<b2Fixture*>& GetFixtures() const { return m_Fixtures; }
    // The body of the first fixture, or null.
    b2Body* GetBody() const;
    // The Rigidbody2D whose (non-static) body holds the fixtures; null on a static body.
    Rigidbody2D* GetAttachedRigidbody() const;
    // The merged boxes of the shapes without their skin; at the Transform with no extent when
    // there are none.
    AABB GetBounds() const;
    bool OverlapPoint(const Vector2f& point) const;
    bool IsTouching(const Collider2D& other) const;
    bool IsTouchingLayers(int layerMask) const;

protected:
    struct BodyAndMatrix
    {
        b2Body* body = nullptr;
        Matrix4x4f matrix;
    };
    // The body the shapes go on and the matrix from collider space into its space.
    BodyAndMatrix FindBodyAndShapeMatrix(Rigidbody2D* excluded) const;
    // A collider-local point (offset added) in body space.
    static Vector2f ToBodySpace(const Matrix4x4f& matrix, const Vector2f& point);
    // The fixture definition every shape of this collider shares: material, density 1, trigger
    // flag and the collider as user data (its shape left empty).
    b2FixtureDef FixtureDefinition() const;
    // One fixture per shape on the body; notes the matrix and the body owner's scale.
    void CreateFixtures(const BodyAndMatrix& placement, const b2Shape* const* shapes, int count);
    void CreateFixture(const BodyAndMatrix& placement, const b2Shape& shape);
    // The body the shapes go on: the placement's rigid body, or for a collider without one a
    // static body of its own (Physics2DWorld::CreateShapeBody), kept while it has shapes. Null
    // while the world steps.
    b2Body* BodyForShapes(Physics2D::Physics2DWorld& world, const BodyAndMatrix& placement) const;
    // The tuning values of the loaded settings (the defaults before they load).
    static Physics2D::Box2DTuning CurrentTuning();
    // Takes fixtures made on the body (from BodyForShapes) as this collider's; a body of its own
    // left without shapes goes.
    void AdoptFixtures(const BodyAndMatrix& placement, b2Body* body, const std::vector<b2Fixture*>& fixtures);
    void SetErrorState(ErrorState state) { m_ErrorState = state; }
    // Data of version 1 (and older) of the box and circle stored the offset as "m_Center"; a
    // non-finite one becomes (0, 0).
    template<class TransferFunction> void TransferOlderCenter(TransferFunction& transfer)
    {
        if (!transfer.IsOldVersion(1))
            return;
        Vector2f center(0, 0);
        transfer.Transfer(center, "m_Center");
        SetLoadedOffset(center);
    }
    void SetLoadedOffset(const Vector2f& offset);
    // A body-space point a shape may use: finite and within 1000000 units of the body.
    static bool IsUsablePoint(const Vector2f& point);
    // Error state 1 and a message naming the collider: its shape lies beyond the usable range.
    void RefuseShapeOutOfRange();
    bool IsLive() const;

private:
    Vector3f OwnerScale(const b2Body* body) const;
    void WakeTouchingBodies();

    PPtr<PhysicsMaterial2D> m_Material;
    bool m_IsTrigger;
    bool m_UsedByEffector;
    Vector2f m_Offset;
    int m_ErrorState;
    std::vector<b2Fixture*> m_Fixtures;
    Matrix4x4f m_ShapeMatrix;
    Vector3f m_BodyScale;
};

// The Rigidbody2D of the game object, else of its nearest ancestor, that is not excluded and sits
// on an active game object; null when none qualifies.
Rigidbody2D* FindAttachedRigidbody2D(const Kavri::GameObject& gameObject, const Rigidbody2D* excluded);
