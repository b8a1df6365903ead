#pragma once
// Joint (class 57, abstract): ties the Rigidbody of its game object to a connected Rigidbody or,
// without one, to a point in the world. It owns one kit joint whose user data points back to it
// and keeps the kit joint's two frames, break values and switches in step with its settings.
// The concrete joints (FixedJoint, HingeJoint, SpringJoint, ConfigurableJoint) make the kit
// joint of their kind in Create and end with FinalizeCreate. Joint.cpp holds the life cycle and
// settings, JointFrames.cpp the frames written to the kit.
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

namespace PhysicsKit
{
class Joint;
}
class Rigidbody;

// Which parts of the kit frames WriteKitFrames writes.
enum JointFrameFlags
{
    kJointFrameRotations = 1,
    kJointFramePositions = 2,
    kJointFrameBoth = 3,
};

// The largest finite float: what an infinite break value reaches the kit as.
constexpr float kJointUnbreakable = 3.4028235e38f;

// Degrees to the kit's radians.
inline float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }

struct JointSpring
{
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;
    DECLARE_SERIALIZE_NO_PPTR(JointSpring)
};

class Joint : public Kavri::Component
{
    REGISTER_ABSTRACT_CLASS(Joint, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Joint)

public:
    Joint(MemLabelId label, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;

    // Makes or updates the kit joint of the concrete kind and ends with FinalizeCreate.
    virtual void Create() = 0;
    virtual void GetWorldAnchorAndAxes(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;

    void SetAxis(const Vector3f& axis);
    const Vector3f& GetAxis() const { return m_Axis; }
    void SetAnchor(const Vector3f& anchor);
    const Vector3f& GetAnchor() const { return m_Anchor; }
    void SetConnectedAnchor(const Vector3f& anchor);
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetAutoConfigureConnectedAnchor(bool value);
    bool GetAutoConfigureConnectedAnchor() const { return m_AutoConfigureConnectedAnchor; }
    void SetEnableCollision(bool value);
    bool GetEnableCollision() const { return m_EnableCollision; }
    void SetEnablePreprocessing(bool value);
    bool GetEnablePreprocessing() const { return m_EnablePreprocessing; }
    void SetBreakForce(float force);
    float GetBreakForce() const { return m_BreakForce; }
    void SetBreakTorque(float torque);
    float GetBreakTorque() const { return m_BreakTorque; }
    // By instance ID, 0 for none; connecting the joint's own body is refused with an error.
    void SetConnectedBody(int instanceID);
    Rigidbody* GetConnectedBody() const;
    // The connected anchor in world space (recomputing m_ConnectedAnchor when autoConfigure).
    Vector3f GetWorldConnectedAnchor(bool autoConfigure);

    PhysicsKit::Joint* GetKitJoint() const { return m_KitJoint; }
    void ReleaseKitJoint();

protected:
    // The kit joint's actors, break values, flags and first frames (ownIndex 1 when swapped).
    void FinalizeCreate(bool swapBodies);
    // Makes the kit joint of the type between the own body and the connected one (identity
    // frames); false (logged) when the game object has no Rigidbody.
    bool CreateKitJoint(int type);
    void SetupAxes(int flags);
    // Wakes the joined bodies of a kit joint: a sleeping body would not feel a changed motor,
    // spring or limit until something else woke it.
    void WakeBodies();
    // False (logged, nothing written) when the anchors or axes are not finite.
    bool WriteKitFrames(int flags);
    Rigidbody* GetOwnBody() const;
    bool OwnIndexIsOne() const { return m_SwappedBodies; }
    template<class TransferFunction> void TransferHead(TransferFunction& transfer, bool withAxis, bool withAnchors);
    template<class TransferFunction> void TransferTail(TransferFunction& transfer);

    PhysicsKit::Joint* m_KitJoint = nullptr;
    Vector3f m_Anchor;
    Vector3f m_ConnectedAnchor;
    Vector3f m_Axis;
    bool m_AutoConfigureConnectedAnchor = true;
    bool m_FramesWritten = false;
    bool m_SwappedBodies = false;
    float m_BreakForce;
    float m_BreakTorque;
    bool m_EnableCollision = false;
    bool m_EnablePreprocessing = true;
    PPtr<Rigidbody> m_ConnectedBody;

private:
    void ApplyBreakValues();
    void ApplyConstraintFlags();
};
