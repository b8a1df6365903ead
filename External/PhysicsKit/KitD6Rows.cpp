#include "External/PhysicsKit/KitD6Rows.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitLibrary.h"

namespace PhysicsKit
{
namespace
{
// The share of a hard limit's overshoot taken back in one step, as the library constraint's stops.
constexpr btScalar kLimitErp = 0.8f;
// Springs and dampers beyond this act as rigid; it keeps the implicit step's products finite.
constexpr btScalar kStiffest = 1e15f;

// Splits q (a rotation in the first frame's axes) into swing × twist, the twist about X.
void SwingTwist(const btQuaternion& q, btQuaternion& swing, btScalar& twistAngle)
{
    btScalar s = std::sqrt(q.x() * q.x() + q.w() * q.w());
    btQuaternion twist = s > 1e-9f ? btQuaternion(q.x() / s, 0, 0, q.w() / s) : btQuaternion(0, 0, 0, 1);
    swing = q * twist.inverse();
    twistAngle = 2 * std::atan2(twist.x(), twist.w());
    if (twistAngle > SIMD_PI)
        twistAngle -= SIMD_2_PI;
    else if (twistAngle < -SIMD_PI)
        twistAngle += SIMD_2_PI;
}

// The rotation vector (axis × angle, the shorter way round) of a unit quaternion.
btVector3 RotationVector(const btQuaternion& q)
{
    btScalar sign = q.w() < 0 ? -1.0f : 1.0f;
    btVector3 v(q.x() * sign, q.y() * sign, q.z() * sign);
    btScalar s = v.length();
    if (s < 1e-9f)
        return v * 2;
    return v * (2 * std::atan2(s, q.w() * sign) / s);
}
} // namespace

D6Rows::D6Rows(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB)
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), m_FrameA(frameA), m_FrameB(frameB)
{
}

void D6Rows::setFrames(const btTransform& frameA, const btTransform& frameB)
{
    m_FrameA = frameA;
    m_FrameB = frameB;
}

btScalar D6Rows::RelativeVelocity(const btVector3& axis, bool angular) const
{
    if (angular)
        return axis.dot(m_rbB.getAngularVelocity() - m_rbA.getAngularVelocity());
    return axis.dot(m_rbB.getVelocityInLocalPoint(m_RelB) - m_rbA.getVelocityInLocalPoint(m_RelA));
}

namespace
{
// How much the step's external forces (gravity among them) change a body's velocity along a row.
btScalar ForcedVelocity(const btRigidBody& body, const btVector3& rel, const btVector3& axis, bool angular,
                        btScalar step)
{
    btVector3 spin = body.getInvInertiaTensorWorld() * body.getTotalTorque() * step;
    if (angular)
        return axis.dot(spin);
    return axis.dot(body.getTotalForce() * body.getInvMass() * step + spin.cross(rel));
}
} // namespace

btScalar D6Rows::PredictedVelocity(const btVector3& axis, bool angular, btScalar step) const
{
    return RelativeVelocity(axis, angular) + ForcedVelocity(m_rbB, m_RelB, axis, angular, step) -
           ForcedVelocity(m_rbA, m_RelA, axis, angular, step);
}

// The impulse of a spring (stiffness k) and damper (c) along a row over one step, stepped
// implicitly: the velocity at the end of the step is the one the spring and damper give it there.
// error is the position beyond the spring's rest, velocity the damper's target.
btScalar D6Rows::SpringImpulse(const Row& row, btScalar k, btScalar c, btScalar error, btScalar velocity,
                               btScalar step) const
{
    btScalar mass = EffectiveMass(row);
    k = std::min(k, kStiffest);
    c = std::min(c, kStiffest);
    btScalar now = PredictedVelocity(row.axis, row.angular, step);
    btScalar end = (mass * now - step * k * error + step * c * velocity) / (mass + step * c + step * step * k);
    return mass * (end - now);
}

btScalar D6Rows::EffectiveMass(const Row& row) const
{
    btScalar k = 0;
    if (row.angular)
        k = row.axis.dot(m_rbA.getInvInertiaTensorWorld() * row.axis) +
            row.axis.dot(m_rbB.getInvInertiaTensorWorld() * row.axis);
    else
    {
        btVector3 ca = m_RelA.cross(row.axis), cb = m_RelB.cross(row.axis);
        k = m_rbA.getInvMass() + ca.dot(m_rbA.getInvInertiaTensorWorld() * ca) + m_rbB.getInvMass() +
            cb.dot(m_rbB.getInvInertiaTensorWorld() * cb);
    }
    return k > SIMD_EPSILON ? 1 / k : 0;
}

// A limit along axis; past is how far the bodies are beyond it (negative: not yet there). The
// row's impulse only pushes back. A soft limit is a spring and damper that act once past; a hard
// one starts within its contact distance or when the step would carry the bodies past, and lets
// them close the remaining gap in the step.
void D6Rows::AddLimitRow(Row* rows, int& count, const btVector3& axis, bool angular, btScalar past, btScalar step,
                         const JointLimitParameters& limit) const
{
    Row row;
    row.axis = axis;
    row.angular = angular;
    row.lower = -SIMD_INFINITY;
    row.upper = 0;
    btScalar velocity = RelativeVelocity(axis, angular);
    if (limit.stiffness > 0)
    {
        // The spring's impulse is applied as it is (both bounds), so other rows and forces do not
        // make it stiffer; it only pushes back.
        if (past <= 0)
            return;
        row.lower = row.upper =
            std::min<btScalar>(0, SpringImpulse(row, limit.stiffness, limit.damping, past, 0, step));
    }
    else
    {
        if (past <= -limit.contactDistance && past + velocity * step <= 0)
            return;
        row.target = past > 0 ? -kLimitErp * past / step : -past / step;
        if (limit.restitution > 0 && velocity > limit.bounceThreshold && past + velocity * step > 0)
            row.target = std::min(row.target, -limit.restitution * velocity);
    }
    rows[count++] = row;
}

// A drive along axis: error is the bodies' position beyond the target, velocity the target
// velocity.
void D6Rows::AddDriveRow(Row* rows, int& count, const btVector3& axis, bool angular, btScalar error, btScalar velocity,
                         btScalar step, const D6JointDrive& drive) const
{
    if (!(drive.stiffness > 0) && !(drive.damping > 0))
        return;
    Row row;
    row.axis = axis;
    row.angular = angular;
    if (EffectiveMass(row) <= 0)
        return;
    // Applied as it is, at most the force limit over the step.
    btScalar most = std::min<btScalar>(drive.forceLimit, SIMD_INFINITY) * step;
    row.lower = row.upper =
        std::max(-most, std::min(most, SpringImpulse(row, drive.stiffness, drive.damping, error, velocity, step)));
    rows[count++] = row;
}

int D6Rows::BuildRows(Row* rows, btScalar step)
{
    const D6RowSettings& s = m_Settings;
    btTransform a = m_rbA.getCenterOfMassTransform() * m_FrameA;
    btTransform b = m_rbB.getCenterOfMassTransform() * m_FrameB;
    m_RelA = a.getOrigin() - m_rbA.getCenterOfMassPosition();
    m_RelB = b.getOrigin() - m_rbB.getCenterOfMassPosition();
    const btMatrix3x3& basisA = a.getBasis();
    btVector3 offset = basisA.transpose() * (b.getOrigin() - a.getOrigin());
    int count = 0;

    // One radius over the limited linear axes.
    btVector3 limited(0, 0, 0);
    for (int i = 0; i < 3; ++i)
        if (s.linearLimited[i])
            limited[i] = offset[i];
    btScalar radius = limited.length();
    if (radius > 1e-6f)
        AddLimitRow(rows, count, basisA * (limited / radius), false, radius - s.linearLimit.value, step, s.linearLimit);

    btQuaternion relative = a.getRotation().inverse() * b.getRotation();
    btQuaternion swing;
    btScalar twist = 0;
    SwingTwist(relative, swing, twist);
    if (s.twistLimited)
    {
        // The twist angle measures actor 0's frame against actor 1's.
        btScalar angle = -twist;
        btVector3 axis = b.getBasis().getColumn(0);
        btScalar overUpper = angle - s.twistLimit.upper, underLower = s.twistLimit.lower - angle;
        if (overUpper >= underLower)
            AddLimitRow(rows, count, -axis, true, overUpper, step, s.twistLimit);
        else
            AddLimitRow(rows, count, axis, true, underLower, step, s.twistLimit);
    }

    // The cone (φy / yAngle)² + (φz / zAngle)² <= 1 over the swing's rotation vector; a swing axis
    // that is not limited does not bound it.
    if (s.swingLimited[0] || s.swingLimited[1])
    {
        btVector3 v = RotationVector(swing);
        btScalar ry = s.swingLimited[0] ? 1 / s.swingLimit.yAngle : 0;
        btScalar rz = s.swingLimited[1] ? 1 / s.swingLimit.zAngle : 0;
        btScalar gy = v.y() * ry * ry, gz = v.z() * rz * rz;
        btScalar g = std::sqrt(v.y() * ry * v.y() * ry + v.z() * rz * v.z() * rz);
        btScalar slope = std::sqrt(gy * gy + gz * gz);
        // How far past the ellipse along its normal (exact on a circle and on each axis).
        if (slope > 1e-9f)
            AddLimitRow(rows, count, basisA * btVector3(0, gy / slope, gz / slope), true, (g - 1) * g / slope, step,
                        s.swingLimit);
    }

    // Drives towards the target pose and velocity, in actor 0's frame.
    btVector3 targetPosition = ToLibrary(s.drivePosition.p), targetVelocity = ToLibrary(s.driveVelocity.linear);
    for (int i = 0; i < 3; ++i)
        if (s.linearDriven[i])
            AddDriveRow(rows, count, basisA.getColumn(i), false, offset[i] - targetPosition[i], targetVelocity[i], step,
                        s.linearDrives[i]);
    btQuaternion target = ToLibrary(s.drivePosition.q);
    btQuaternion error = target.inverse() * relative;
    btMatrix3x3 targetBasis = basisA * btMatrix3x3(target);
    btVector3 spin = basisA * ToLibrary(s.driveVelocity.angular);
    if (s.slerp)
    {
        btVector3 v = RotationVector(error);
        for (int i = 0; i < 3; ++i)
        {
            btVector3 axis = targetBasis.getColumn(i);
            AddDriveRow(rows, count, axis, true, v[i], axis.dot(spin), step, s.slerpDrive);
        }
    }
    else
    {
        btQuaternion errorSwing;
        btScalar errorTwist = 0;
        SwingTwist(error, errorSwing, errorTwist);
        btVector3 axis = targetBasis.getColumn(0);
        if (s.twistDriven)
            AddDriveRow(rows, count, axis, true, errorTwist, axis.dot(spin), step, s.twistDrive);
        btVector3 v = RotationVector(errorSwing);
        for (int i = 1; i < 3 && s.swingDriven; ++i)
        {
            axis = targetBasis.getColumn(i);
            AddDriveRow(rows, count, axis, true, v[i], axis.dot(spin), step, s.swingDrive);
        }
    }
    return count;
}

void D6Rows::getInfo1(btConstraintInfo1* info)
{
    m_Count = BuildRows(m_Rows, m_Step);
    info->m_numConstraintRows = m_Count;
    info->nub = 0;
}

void D6Rows::getInfo2(btConstraintInfo2* info)
{
    btScalar step = info->fps > 0 ? 1 / info->fps : m_Step;
    int count = m_Count;
    if (step != m_Step)
    {
        // Rows counted with an older step: build them again, never more than were counted.
        m_Step = step;
        Row rows[kMostRows];
        count = std::min(BuildRows(rows, step), m_Count);
        std::copy(rows, rows + count, m_Rows);
    }
    for (int i = 0; i < count; ++i)
    {
        const Row& row = m_Rows[i];
        int at = i * info->rowskip;
        btVector3 j1 = row.angular ? -row.axis : m_RelA.cross(row.axis) * -1;
        btVector3 j2 = row.angular ? row.axis : m_RelB.cross(row.axis);
        for (int k = 0; k < 3; ++k)
        {
            if (!row.angular)
            {
                info->m_J1linearAxis[at + k] = -row.axis[k];
                if (info->m_J2linearAxis != nullptr)
                    info->m_J2linearAxis[at + k] = row.axis[k];
            }
            info->m_J1angularAxis[at + k] = j1[k];
            if (info->m_J2angularAxis != nullptr)
                info->m_J2angularAxis[at + k] = j2[k];
        }
        info->m_constraintError[at] = row.target;
        info->m_lowerLimit[at] = row.lower;
        info->m_upperLimit[at] = row.upper;
        info->cfm[at] = 0;
    }
}
} // namespace PhysicsKit
