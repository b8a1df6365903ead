#pragma once
// The D6 joint's rows that the library's six-degree constraint would get wrong (internal to the
// kit). The library constraint keeps the locked axes; this constraint, added next to it for the
// same two bodies, holds:
// - the linear limit as one distance from the anchor shared by the limited axes;
// - the twist limit (the twist about X split from the swing);
// - the swing limit as one elliptical cone (half angles about the frame's Y and Z);
// - soft limits (stiffness above 0): a spring and damper acting only past the limit;
// - the drives: along X, Y, Z of actor 0's frame, and either the slerp drive or the twist and
//   swing drives, each force = stiffness × position error + damping × velocity error, at most
//   the drive's force limit.
// Springs are stepped implicitly over the step (with the step's external forces), so any
// stiffness and damping stay stable; their impulse is then applied as a fixed row.
#include <btBulletDynamicsCommon.h>
#include "External/PhysicsKit/KitJointLimits.h"

namespace PhysicsKit
{
struct D6RowSettings
{
    bool linearLimited[3] = {false, false, false};
    JointLinearLimit linearLimit;
    bool twistLimited = false;
    JointAngularLimitPair twistLimit;
    bool swingLimited[2] = {false, false}; // swing 1 (about Y), swing 2 (about Z)
    JointLimitCone swingLimit;
    D6JointDrive linearDrives[3];
    bool linearDriven[3] = {false, false, false}; // a drive acts only on an axis that is not locked
    bool twistDriven = false, swingDriven = false, slerp = false;
    D6JointDrive twistDrive, swingDrive, slerpDrive;
    Transform drivePosition; // actor 1's frame in actor 0's
    JointVelocity driveVelocity;
};

class D6Rows : public btTypedConstraint
{
public:
    D6Rows(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB);
    void setFrames(const btTransform& frameA, const btTransform& frameB);
    void setSettings(const D6RowSettings& settings) { m_Settings = settings; }

    void getInfo1(btConstraintInfo1* info) override;
    void getInfo2(btConstraintInfo2* info) override;
    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0; }

    // One row of the step: a direction (linear at both anchors, or angular), the velocity the
    // solver aims for along it, and the bounds of its impulse.
    struct Row
    {
        btVector3 axis;
        bool angular = false;
        btScalar target = 0;
        btScalar lower = 0, upper = 0;
    };
    static constexpr int kMostRows = 9;

private:
    // Fills rows for the bodies' current state and a step of the given length; returns their count.
    int BuildRows(Row* rows, btScalar step);
    btScalar EffectiveMass(const Row& row) const;
    void AddLimitRow(Row* rows, int& count, const btVector3& axis, bool angular, btScalar past, btScalar step,
                     const JointLimitParameters& limit) const;
    void AddDriveRow(Row* rows, int& count, const btVector3& axis, bool angular, btScalar error, btScalar velocity,
                     btScalar step, const D6JointDrive& drive) const;
    btScalar RelativeVelocity(const btVector3& axis, bool angular) const;
    btScalar PredictedVelocity(const btVector3& axis, bool angular, btScalar step) const;
    btScalar SpringImpulse(const Row& row, btScalar k, btScalar c, btScalar error, btScalar velocity,
                           btScalar step) const;

    btTransform m_FrameA, m_FrameB;
    D6RowSettings m_Settings;
    // The anchors relative to the bodies' centres of mass, and the rows, as last built.
    btVector3 m_RelA{0, 0, 0}, m_RelB{0, 0, 0};
    Row m_Rows[kMostRows];
    int m_Count = 0;
    btScalar m_Step = 1.0f / 60.0f;
};
} // namespace PhysicsKit
