#pragma once
// Joints between two actors (either may be none: the world). Each joint holds a local frame on
// each side; the joint's constraints act between the two frames. Fixed, revolute and D6 joints
// are the library's six-degree constraint configured axis by axis; a D6 joint adds rows of the
// kit's own (KitD6Rows.h) for its linear and cone limits, soft limits and drives. The distance
// joint is a spring of the kit's own, applied as forces before each step.
//
// Conventions: the joint frame's X axis is the twist (revolute) axis. The revolute and twist
// angles measure actor 0's frame turning relative to actor 1's about that axis; a drive velocity
// is actor 1's angular velocity relative to actor 0's about it. A joint whose linear force or
// torque (measured at actor 0's frame) exceeds its break values breaks: it stops acting and is
// reported once to the scene's simulation event callback.
#include <cstdint>
#include "External/PhysicsKit/KitJointLimits.h"
#include "External/PhysicsKit/KitTypes.h"

class btGeneric6DofSpring2Constraint;
class btRigidBody;
struct btJointFeedback;

namespace PhysicsKit
{
class RigidActor;
class Scene;
class Physics;
class D6Rows;

enum class JointType : int32_t
{
    kD6 = 261,
    kDistance = 262,
    kFixed = 263,
    kRevolute = 265,
};

enum ConstraintFlag : uint32_t
{
    kConstraintBroken = 1,
    kConstraintProjectToActor0 = 2,
    kConstraintProjectToActor1 = 4,
    kConstraintCollisionEnabled = 8,
    kConstraintDisablePreprocessing = 512,
};

enum RevoluteFlag : uint32_t
{
    kRevoluteLimitEnabled = 1,
    kRevoluteDriveEnabled = 2,
    kRevoluteDriveFreeSpin = 4,
};

enum DistanceFlag : uint32_t
{
    kDistanceMaxEnabled = 2,
    kDistanceMinEnabled = 4,
    kDistanceSpringEnabled = 8,
};

enum class D6Axis : int32_t
{
    kX = 0,
    kY = 1,
    kZ = 2,
    kTwist = 3,
    kSwing1 = 4,
    kSwing2 = 5,
};

enum class D6Motion : int32_t
{
    kLocked = 0,
    kLimited = 1,
    kFree = 2,
};

enum class D6Drive : int32_t
{
    kX = 0,
    kY = 1,
    kZ = 2,
    kSwing = 3,
    kTwist = 4,
    kSlerp = 5,
};

class Joint
{
public:
    JointType getType() const { return m_Type; }
    // Either actor may be null (the world); both null or both the same actor is refused.
    void setActors(RigidActor* actor0, RigidActor* actor1);
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const;
    // The frame of actor index 0 or 1 relative to its actor (or to the world without one).
    void setLocalPose(uint32_t actor, const Transform& pose);
    Transform getLocalPose(uint32_t actor) const;
    // Negative or non-finite values are refused; 0 breaks at any load, the largest float never.
    void setBreakForce(float force, float torque);
    void getBreakForce(float& force, float& torque) const;
    void setConstraintFlag(ConstraintFlag flag, bool value);
    uint32_t getConstraintFlags() const { return m_ConstraintFlags; }
    // Stored; the library has no per-constraint response threshold. The projection tolerances are
    // stored too: the joint does not project its bodies.
    void setMinResponseThreshold(float threshold) { m_MinResponseThreshold = threshold; }
    float getMinResponseThreshold() const { return m_MinResponseThreshold; }
    void setProjectionLinearTolerance(float tolerance) { m_ProjectionLinear = tolerance; }
    void setProjectionAngularTolerance(float tolerance) { m_ProjectionAngular = tolerance; }
    // The last step's force and torque of the constraint on actor 0 (at its frame).
    void getConstraintForce(Vec3& force, Vec3& torque) const;
    void release();
    void* userData = nullptr;

    // Revolute joints.
    void setLimit(const JointAngularLimitPair& limit);
    JointAngularLimitPair getLimit() const { return m_TwistLimit; }
    void setDriveVelocity(float velocity);
    float getDriveVelocity() const { return m_DriveVelocity; }
    void setDriveForceLimit(float limit);
    void setRevoluteJointFlag(RevoluteFlag flag, bool value);
    uint32_t getRevoluteJointFlags() const { return m_RevoluteFlags; }

    // D6 joints.
    void setMotion(D6Axis axis, D6Motion motion);
    D6Motion getMotion(D6Axis axis) const { return m_Motion[static_cast<int>(axis)]; }
    void setLinearLimit(const JointLinearLimit& limit);
    void setTwistLimit(const JointAngularLimitPair& limit);
    JointAngularLimitPair getTwistLimit() const { return m_TwistLimit; }
    void setSwingLimit(const JointLimitCone& limit);
    JointLimitCone getSwingLimit() const { return m_SwingLimit; }
    void setDrive(D6Drive index, const D6JointDrive& drive);
    D6JointDrive getDrive(D6Drive index) const { return m_Drives[static_cast<int>(index)]; }
    void setDrivePosition(const Transform& pose);
    Transform getDrivePosition() const { return m_DrivePosition; }
    void setDriveVelocity(const JointVelocity& velocity);
    JointVelocity getD6DriveVelocity() const { return m_D6DriveVelocity; }

    // Distance joints: the distance between the two frames' origins.
    void setMinDistance(float distance);
    float getMinDistance() const { return m_MinDistance; }
    void setMaxDistance(float distance);
    float getMaxDistance() const { return m_MaxDistance; }
    void setStiffness(float stiffness);
    void setDamping(float damping);
    void setDistanceJointFlags(uint32_t flags) { m_DistanceFlags = flags; }
    uint32_t getDistanceJointFlags() const { return m_DistanceFlags; }

    // Internal to the kit.
    // Puts the constraint into or out of the scene's world as the actors come and go.
    void Attach();
    void Detach();
    void ActorGone(const RigidActor& actor);
    // Before a step: frames after mass-frame changes, the distance spring's forces.
    void BeforeStep();
    // After a step: true when the joint broke in it.
    bool AfterStep();
    Scene* GetScene() const { return m_Scene; }

private:
    template<class T, class... Args> friend T* KitNew(const char*, Args&&...);
    template<class T> friend void KitDelete(T*);
    friend class Physics;
    Joint(JointType type, RigidActor* actor0, const Transform& frame0, RigidActor* actor1, const Transform& frame1);
    ~Joint();
    bool IsType(JointType type, const char* operation) const;
    void Rebuild();
    void ApplyAxes();
    void ApplyFrames();
    void ApplyRows(const D6Motion* motion);
    void ApplyFreeSpin();
    Scene* SceneOfActors() const;
    btRigidBody& BodyOf(RigidActor* actor);

    JointType m_Type;
    RigidActor* m_Actors[2] = {nullptr, nullptr};
    Transform m_LocalPoses[2];
    Transform m_MassFramesUsed[2];
    float m_BreakForce = 3.4028235e38f;
    float m_BreakTorque = 3.4028235e38f;
    uint32_t m_ConstraintFlags = 0;
    float m_MinResponseThreshold = 0;
    float m_ProjectionLinear = 1e10f;
    float m_ProjectionAngular = 3.1415927f;
    uint32_t m_RevoluteFlags = 0;
    float m_DriveVelocity = 0;
    float m_DriveForceLimit = 3.4028235e38f;
    D6Motion m_Motion[6] = {D6Motion::kLocked, D6Motion::kLocked, D6Motion::kLocked,
                            D6Motion::kLocked, D6Motion::kLocked, D6Motion::kLocked};
    JointLinearLimit m_LinearLimit;
    JointAngularLimitPair m_TwistLimit;
    // A new joint's cone is a quarter turn about each axis (the kit refuses a cone of 0).
    JointLimitCone m_SwingLimit = QuarterTurnCone();
    D6JointDrive m_Drives[6];
    Transform m_DrivePosition;
    JointVelocity m_D6DriveVelocity;
    float m_MinDistance = 0;
    float m_MaxDistance = 0;
    float m_Stiffness = 0;
    float m_Damping = 0;
    uint32_t m_DistanceFlags = 0;
    Vec3 m_Force;
    Vec3 m_Torque;
    Scene* m_Scene = nullptr;
    btGeneric6DofSpring2Constraint* m_Constraint = nullptr;
    btJointFeedback* m_Feedback = nullptr;
    D6Rows* m_Rows = nullptr; // D6 joints only
    btJointFeedback* m_RowsFeedback = nullptr;
    btRigidBody* m_WorldBody = nullptr;
};
} // namespace PhysicsKit
