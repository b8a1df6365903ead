#pragma once
// Joint2D (class 230, an abstract behaviour): ties the Rigidbody2D of its own game object (body
// A) to a connected Rigidbody2D (body B), or to the world's static ground body when none is set,
// through exactly one Box2D joint, which it makes, destroys and makes again as it is enabled,
// disabled, loaded, edited or destroyed and as the bodies are rebuilt. The kinds say what the
// Box2D joint is (Create); this base holds what they share: the connected body, whether the two
// bodies' colliders may touch each other, the joint's life cycle and the final creation step.
//
// Invariants:
// - A Box2D joint exists only while the component is enabled on an active game object, both
//   bodies exist and differ (a joint connecting a body to itself is refused with a warning each
//   time), and a connected body set is on an active game object; its user data is the component.
// - The Box2D joint never outlives the component: it is released when the component is disabled,
//   deactivated or destroyed and when either body goes. While the world steps no joint is made
//   (the world refuses, with a message, and the component stays without one) and a release is
//   carried out right after the step, the joint's user data cleared at once.
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/PPtr.h"

class b2Body;
class b2Joint;
struct b2JointDef;
class Rigidbody2D;

class Joint2D : public Behaviour
{
    REGISTER_ABSTRACT_CLASS(Joint2D, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Joint2D)

public:
    Joint2D(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Fills the kind's Box2D joint definition and makes the joint (FinalizeCreateJoint).
    virtual void Create() = 0;
    // Destroys the Box2D joint, if any; resetState: forget what the kind keeps across
    // re-creation (the rest angle of hinges and sliders).
    virtual void ReleaseJoint(bool resetState);
    // ReleaseJoint, then Create while enabled on an active game object.
    void RecreateJoint(bool resetState);
    // The world is going and takes the joint along: it is forgotten, not destroyed.
    void ForgetJoint() { m_Joint = nullptr; }

    // Null while there is no Box2D joint.
    b2Joint* GetJoint() const { return m_Joint; }
    PPtr<Rigidbody2D> GetConnectedRigidBody() const { return m_ConnectedRigidBody; }
    // The body's instance ID (0: the world); makes the joint again, also when unchanged.
    void SetConnectedBody(PPtr<Rigidbody2D> body);
    bool GetCollideConnected() const { return m_CollideConnected; }
    void SetCollideConnected(bool collide);

    // The Box2D joint's reaction force and torque over the time step; zero without a joint or
    // for a time step below 0.0001.
    Vector2f GetReactionForce(float timeStep) const;
    float GetReactionTorque(float timeStep) const;

protected:
    // The creation preconditions every kind applies first: an active own game object, and a
    // connected body set only on an active game object.
    bool CanCreate() const;
    // The last step of every kind's Create: both bodies (made on demand), refusing a joint of a
    // body with itself; the common fields; the joint made and both bodies woken.
    void FinalizeCreateJoint(b2JointDef& definition);
    // The body of the game object's own Rigidbody2D, made first if needed; null without one.
    b2Body* GetBody() const;
    // The connected Rigidbody2D's body, made first if needed; the ground body without one.
    b2Body* GetConnectedBody() const;
    // The connected Rigidbody2D, or null.
    Rigidbody2D* ResolveConnectedRigidbody() const;
    // 1 / timeStep in single precision, or 0 when the time step is below 0.0001.
    static float InverseTimeStep(float timeStep);

    b2Joint* m_Joint;

private:
    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected;
};

// Degrees to radians as the joints convert: the single-precision value of pi/180, applied in
// double precision, the product rounded to single precision.
inline float JointDegreesToRadians(float degrees) { return float(degrees * 0.01745329238474369); }
constexpr float kJointRadiansToDegrees = 57.29578f;
constexpr float kJointValueLimit = 1000000.0f;
// value kept within [lowest, highest]; NaN becomes lowest.
inline float ClampJointValue(float value, float lowest, float highest)
{
    if (!(value >= lowest))
        return lowest;
    return value < highest ? value : highest;
}
