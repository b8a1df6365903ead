/*
 * Ties two actors, or one actor and the world, together in the simulation library and reports the
 * force this takes. The joint keeps the kit's settings; ApplyAxes and ApplyRows translate them
 * into a library constraint and, on a D6 joint, a second constraint of the kit's own rows. Rebuild
 * makes both anew when the actors change, and Attach and Detach move them in and out of the
 * scene's world. BeforeStep has to run ahead of the library's step, to refresh frames and apply
 * the distance spring, and AfterStep behind it, to read the feedback and decide on breaking.
 */
#include "External/PhysicsKit/KitJoint.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitD6Rows.h"
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitScene.h"

namespace PhysicsKit
{
namespace
{
// The largest finite float. AfterStep takes a break limit of this value as no limit, which is the
// way to say "unbreakable" since setBreakForce refuses infinity.
constexpr float kLargest = 3.4028235e38f;

// Exact, with no tolerance, so even a tiny move of a centre of mass counts as a change. A
// quaternion and its negative also differ here, which costs BeforeStep one extra ApplyFrames and
// nothing more.
bool SameFrame(const Transform& a, const Transform& b)
{
    return a.p.x == b.p.x && a.p.y == b.p.y && a.p.z == b.p.z && a.q.x == b.q.x && a.q.y == b.q.y && a.q.z == b.q.z &&
           a.q.w == b.q.w;
}

// The world side and actors that are not dynamic have no mass frame to ask for and give a default
// Transform.
Transform MassFrameOf(const RigidActor* actor)
{
    if (actor == nullptr || actor->getType() != ActorType::kRigidDynamic)
        return Transform();
    return static_cast<const RigidDynamic*>(actor)->getCMassLocalPose();
}

// The frame relative to the library body (which sits at the actor's centre of mass).
btTransform LibraryFrame(const RigidActor* actor, const Transform& localPose)
{
    // Undoes the mass frame, then applies the joint's pose: with an unrotated centre of mass at
    // (0, 1, 0), a joint at (0, 3, 0) of the actor sits at (0, 2, 0) of the library body.
    return ToLibrary(MassFrameOf(actor)).inverse() * ToLibrary(localPose);
}

bool ValidLimitParameters(const JointLimitParameters& p)
{
    // Infinity would pass a plain ">= 0", hence the isfinite test beside the ranges; it turns away
    // NaN as well.
    return std::isfinite(p.restitution) && p.restitution >= 0 && p.restitution <= 1 &&
           std::isfinite(p.bounceThreshold) && p.bounceThreshold >= 0 && std::isfinite(p.stiffness) &&
           p.stiffness >= 0 && std::isfinite(p.damping) && p.damping >= 0 && std::isfinite(p.contactDistance) &&
           p.contactDistance >= 0;
}

// Constraints ask for this many solver iterations whatever the world's count: a limit between a
// light body and a long lever converges slowly.
constexpr int kJointSolverIterations = 20;

// The library's angles, like the kit's, measure actor 0's frame relative to actor 1's.
void SetAngularRange(btGeneric6DofSpring2Constraint& c, int axis, D6Motion motion, float lower, float upper)
{
    // The library reads a lower limit above the upper one as a free axis and equal limits as a
    // locked one, so 1 and -1 are a signal and not angles.
    if (motion == D6Motion::kFree)
        c.setLimit(axis, 1, -1);
    else if (motion == D6Motion::kLocked)
        c.setLimit(axis, 0, 0);
    else
        c.setLimit(axis, lower, upper);
}

void SetBounce(btGeneric6DofSpring2Constraint& c, int axis, const JointLimitParameters& p)
{
    // Of the limit's parameters the library constraint receives just the restitution; a D6 joint's
    // full limits travel to its rows through ApplyRows.
    c.setBounce(axis, p.restitution);
}
} // namespace

Joint::Joint(JointType type, RigidActor* actor0, const Transform& frame0, RigidActor* actor1, const Transform& frame1)
    : m_Type(type)
{
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    m_LocalPoses[0] = frame0;
    m_LocalPoses[1] = frame1;
    // Both feedback blocks must exist before Rebuild, which hands them to the constraints it
    // makes; the library writes the solved forces there and AfterStep reads them.
    m_Feedback = KitNew<btJointFeedback>("btJointFeedback");
    m_RowsFeedback = KitNew<btJointFeedback>("btJointFeedback");
    if (type == JointType::kRevolute)
        m_Motion[static_cast<int>(D6Axis::kTwist)] = D6Motion::kFree;
    for (RigidActor* actor : m_Actors)
        if (actor != nullptr)
            actor->AddJoint(*this);
    Rebuild();
}

// Detach comes first because the world must let go of the constraints before they are deleted. The
// world body and the feedback blocks go after the constraints that point at them. The actors are
// not told here: release does that before it deletes the joint.
Joint::~Joint()
{
    Detach();
    delete m_Constraint;
    delete m_Rows;
    delete m_WorldBody;
    KitDelete(m_Feedback);
    KitDelete(m_RowsFeedback);
}

// The world side of a joint is a body of its own that never moves (the library's shared fixed
// body would outlive the kit's allocator).
btRigidBody& Joint::BodyOf(RigidActor* actor)
{
    if (actor != nullptr)
        return *actor->getLibraryBody();
    // Made on first need and kept through later rebuilds, so the joint's constraints share one
    // world body until the destructor frees it.
    if (m_WorldBody == nullptr)
        m_WorldBody = new btRigidBody(0, nullptr, nullptr);
    return *m_WorldBody;
}

void Joint::release()
{
    if (m_Scene != nullptr && m_Scene->isSimulating())
        return KIT_REPORT(kErrorInvalidOperation, "Joint::release: not allowed while its scene simulates");
    // Done before the delete, so that no actor is left with a pointer to a dead joint. The actors
    // are woken because a body that came to rest held by this joint may now have to move.
    for (RigidActor* actor : m_Actors)
        if (actor != nullptr)
        {
            actor->RemoveJoint(*this);
            actor->WakeUpInternal();
        }
    KitDelete(this);
}

bool Joint::IsType(JointType type, const char* operation) const
{
    // A fixed joint passes for a D6 one: the D6 setters store their values on it, while ApplyAxes
    // still locks its six axes.
    if (m_Type == type || (type == JointType::kD6 && m_Type == JointType::kFixed))
        return true;
    KIT_REPORT(kErrorInvalidOperation, "Joint::%s: not a joint of this kind", operation);
    return false;
}

// The scene that the actors share. Null when an actor is in no scene, when the two are in
// different scenes, or when there is no actor at all. The world side is skipped, so a joint to the
// world depends on its one actor.
Scene* Joint::SceneOfActors() const
{
    Scene* scene = nullptr;
    for (RigidActor* actor : m_Actors)
    {
        if (actor == nullptr)
            continue;
        if (actor->getScene() == nullptr || (scene != nullptr && scene != actor->getScene()))
            return nullptr;
        scene = actor->getScene();
    }
    return scene;
}

void Joint::Attach()
{
    // m_Scene doubles as the mark of being attached, so a second call does nothing. A broken joint
    // stays out until setActors clears its flag.
    if (m_Scene != nullptr || (m_ConstraintFlags & kConstraintBroken) != 0)
        return;
    Scene* scene = SceneOfActors();
    if (scene == nullptr)
        return;
    m_Scene = scene;
    scene->AddJoint(*this);
    bool noCollision = (m_ConstraintFlags & kConstraintCollisionEnabled) == 0;
    if (m_Constraint != nullptr)
        scene->getLibraryWorld()->addConstraint(m_Constraint, noCollision);
    if (m_Rows != nullptr)
        scene->getLibraryWorld()->addConstraint(m_Rows, noCollision);
}

void Joint::Detach()
{
    if (m_Scene == nullptr)
        return;
    // The library world is reached through m_Scene, so that pointer is cleared last. Callers
    // delete the constraints after this, when the world no longer lists them.
    if (m_Constraint != nullptr)
        m_Scene->getLibraryWorld()->removeConstraint(m_Constraint);
    if (m_Rows != nullptr)
        m_Scene->getLibraryWorld()->removeConstraint(m_Rows);
    m_Scene->RemoveJoint(*this);
    m_Scene = nullptr;
}

// Drops the constraints, which refer to the lost actor's body, but keeps the joint, its settings
// and its other actor. With the constraints null, later setters just store their values, and
// setActors puts them to use again through Rebuild.
void Joint::ActorGone(const RigidActor& actor)
{
    Detach();
    for (RigidActor*& a : m_Actors)
        if (a == &actor)
            a = nullptr;
    // A joint that lost an actor holds nothing until it is given actors again.
    m_ConstraintFlags |= kConstraintBroken;
    delete m_Constraint;
    m_Constraint = nullptr;
    delete m_Rows;
    m_Rows = nullptr;
}

// A library constraint is tied to its two bodies for life, so new actors need a new constraint. A
// distance joint gets none, because BeforeStep applies its spring as plain forces, yet it still
// joins the scene through Attach.
void Joint::Rebuild()
{
    Detach();
    delete m_Constraint;
    m_Constraint = nullptr;
    delete m_Rows;
    m_Rows = nullptr;
    if (m_Type != JointType::kDistance && (m_Actors[0] != nullptr || m_Actors[1] != nullptr))
    {
        // Remembers the mass frames that the library frames are derived from, so that BeforeStep
        // can notice a later change.
        m_MassFramesUsed[0] = MassFrameOf(m_Actors[0]);
        m_MassFramesUsed[1] = MassFrameOf(m_Actors[1]);
        m_Constraint = new btGeneric6DofSpring2Constraint(BodyOf(m_Actors[0]), BodyOf(m_Actors[1]),
                                                          LibraryFrame(m_Actors[0], m_LocalPoses[0]),
                                                          LibraryFrame(m_Actors[1], m_LocalPoses[1]), RO_XYZ);
        m_Constraint->setJointFeedback(m_Feedback);
        m_Constraint->setUserConstraintPtr(this);
        m_Constraint->setOverrideNumSolverIterations(kJointSolverIterations);
        for (int axis = 0; axis < 6; ++axis)
        {
            // A step aims to take back 0.8 of a stop's position error, so an error of 0.1 leaves
            // about 0.02; a CFM of zero adds no give to the stop.
            m_Constraint->setParam(BT_CONSTRAINT_STOP_ERP, 0.8f, axis);
            m_Constraint->setParam(BT_CONSTRAINT_STOP_CFM, 0.0f, axis);
        }
        if (m_Type == JointType::kD6)
        {
            m_Rows = new D6Rows(BodyOf(m_Actors[0]), BodyOf(m_Actors[1]), LibraryFrame(m_Actors[0], m_LocalPoses[0]),
                                LibraryFrame(m_Actors[1], m_LocalPoses[1]));
            m_Rows->setJointFeedback(m_RowsFeedback);
            m_Rows->setUserConstraintPtr(this);
            m_Rows->setOverrideNumSolverIterations(kJointSolverIterations);
        }
        // Has to follow the creation of m_Rows, by which ApplyAxes decides who holds the limited
        // axes, and to precede Attach, so that the joint enters the world with its settings in
        // place.
        ApplyAxes();
    }
    Attach();
}

// Moves the frames in place: the constraints stay in the world and keep their axis settings, so no
// Rebuild is needed for a new pose or centre of mass.
void Joint::ApplyFrames()
{
    m_MassFramesUsed[0] = MassFrameOf(m_Actors[0]);
    m_MassFramesUsed[1] = MassFrameOf(m_Actors[1]);
    if (m_Constraint != nullptr)
        m_Constraint->setFrames(LibraryFrame(m_Actors[0], m_LocalPoses[0]), LibraryFrame(m_Actors[1], m_LocalPoses[1]));
    if (m_Rows != nullptr)
        m_Rows->setFrames(LibraryFrame(m_Actors[0], m_LocalPoses[0]), LibraryFrame(m_Actors[1], m_LocalPoses[1]));
}

// Turns the kit's motions, limits and drives into the library constraint's axis settings.
void Joint::ApplyAxes()
{
    btGeneric6DofSpring2Constraint* c = m_Constraint;
    if (c == nullptr)
        return;
    D6Motion motion[6];
    // Works on a copy, so the overrides below leave the motions set by the user untouched.
    std::copy(m_Motion, m_Motion + 6, motion);
    if (m_Type == JointType::kFixed)
        std::fill(motion, motion + 6, D6Motion::kLocked);
    if (m_Type == JointType::kRevolute)
    {
        std::fill(motion, motion + 6, D6Motion::kLocked);
        // Axis 3, the twist, is the one axis a revolute joint can move on. Its range is
        // m_TwistLimit, which setLimit fills through setTwistLimit.
        motion[3] = (m_RevoluteFlags & kRevoluteLimitEnabled) != 0 ? D6Motion::kLimited : D6Motion::kFree;
    }
    // On a D6 joint the limited linear axes share one distance, limited swings one cone, and
    // limits may be soft: the kit's own rows hold every limited axis, and the library leaves them
    // free.
    bool rows = m_Rows != nullptr;
    for (int axis = 0; axis < 3; ++axis)
    {
        float v = m_LinearLimit.value;
        // A limit distance of 0 leaves no room to move, so the axis becomes locked. Changing the
        // copy makes ApplyRows see it as locked too, neither limited nor driven.
        if (motion[axis] == D6Motion::kLimited && v <= 0)
            motion[axis] = D6Motion::kLocked;
        // A D6 axis limited to 0.5 gets 1 and -1 here, which frees it in the library, and its 0.5
        // is held by the rows; otherwise both constraints would work on the same limit.
        if (motion[axis] == D6Motion::kFree || (rows && motion[axis] == D6Motion::kLimited))
            c->setLimit(axis, 1, -1);
        else if (motion[axis] == D6Motion::kLocked)
            c->setLimit(axis, 0, 0);
        else
            c->setLimit(axis, -v, v);
        SetBounce(*c, axis, m_LinearLimit);
    }
    SetAngularRange(*c, 3, rows && motion[3] == D6Motion::kLimited ? D6Motion::kFree : motion[3], m_TwistLimit.lower,
                    m_TwistLimit.upper);
    SetBounce(*c, 3, m_TwistLimit);
    // The library's middle rotation axis cannot pass a quarter turn: swings are kept below it.
    constexpr float kSwingMost = 1.5f;
    float y = std::min(m_SwingLimit.yAngle, kSwingMost), z = std::min(m_SwingLimit.zAngle, kSwingMost);
    SetAngularRange(*c, 4, rows && motion[4] == D6Motion::kLimited ? D6Motion::kFree : motion[4], -y, y);
    SetAngularRange(*c, 5, rows && motion[5] == D6Motion::kLimited ? D6Motion::kFree : motion[5], -z, z);
    SetBounce(*c, 4, m_SwingLimit);
    SetBounce(*c, 5, m_SwingLimit);

    for (int axis = 0; axis < 6; ++axis)
    {
        // Everything is switched off first, so a drive whose flag was cleared stops at the next
        // call. The revolute drive below is what turns a motor back on; D6 drives run in the rows.
        c->enableSpring(axis, false);
        c->enableMotor(axis, false);
    }
    if (m_Type == JointType::kRevolute)
    {
        if ((m_RevoluteFlags & kRevoluteDriveEnabled) != 0)
        {
            // A drive velocity of 2 becomes a library target of -2. With the free-spin flag,
            // ApplyFreeSpin decides again before a step whether this motor runs.
            c->enableMotor(3, true);
            // The library's motor turns actor 0 relative to actor 1; the kit's drive the reverse.
            c->setTargetVelocity(3, -m_DriveVelocity);
            c->setMaxMotorForce(3, m_DriveForceLimit);
        }
        return;
    }
    if (rows)
        ApplyRows(motion);
}

// Hands the D6 joint's cone, distance and soft limits and its drives to the kit's own rows.
void Joint::ApplyRows(const D6Motion* motion)
{
    // A force limit by itself does not make a drive active; it takes some stiffness or damping.
    auto active = [](const D6JointDrive& d) { return d.stiffness > 0 || d.damping > 0; };
    D6RowSettings s;
    for (int axis = 0; axis < 3; ++axis)
    {
        s.linearLimited[axis] = motion[axis] == D6Motion::kLimited;
        s.linearDrives[axis] = m_Drives[axis];
        // A limited axis can still be driven inside its range, a locked one cannot.
        s.linearDriven[axis] = motion[axis] != D6Motion::kLocked && active(m_Drives[axis]);
    }
    s.linearLimit = m_LinearLimit;
    s.twistLimited = motion[3] == D6Motion::kLimited;
    s.twistLimit = m_TwistLimit;
    s.swingLimited[0] = motion[4] == D6Motion::kLimited;
    s.swingLimited[1] = motion[5] == D6Motion::kLimited;
    s.swingLimit = m_SwingLimit;
    // An active slerp drive takes the place of the twist and swing drives.
    s.slerpDrive = m_Drives[static_cast<int>(D6Drive::kSlerp)];
    s.twistDrive = m_Drives[static_cast<int>(D6Drive::kTwist)];
    s.swingDrive = m_Drives[static_cast<int>(D6Drive::kSwing)];
    // With a slerp stiffness of 100 and a twist stiffness of 50, slerp is true and twistDriven
    // false: the twist values are handed over but not marked for use.
    s.slerp = active(s.slerpDrive);
    s.twistDriven = !s.slerp && motion[3] != D6Motion::kLocked && active(s.twistDrive);
    s.swingDriven =
        !s.slerp && (motion[4] != D6Motion::kLocked || motion[5] != D6Motion::kLocked) && active(s.swingDrive);
    s.drivePosition = m_DrivePosition;
    s.driveVelocity = m_D6DriveVelocity;
    m_Rows->setSettings(s);
}

void Joint::setActors(RigidActor* actor0, RigidActor* actor1)
{
    if (m_Scene != nullptr && m_Scene->isSimulating())
        return KIT_REPORT(kErrorInvalidOperation, "Joint::setActors: not allowed while its scene simulates");
    // Two nulls are equal as well, so this also refuses a joint without an actor.
    if (actor0 == actor1)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setActors: a joint needs two different actors");
    // The old actors must drop the joint before m_Actors is overwritten, or RemoveJoint would go
    // to the new ones. The broken flag is cleared ahead of Rebuild, because the Attach at its end
    // turns a broken joint away.
    Detach();
    for (RigidActor* actor : m_Actors)
        if (actor != nullptr)
            actor->RemoveJoint(*this);
    m_Actors[0] = actor0;
    m_Actors[1] = actor1;
    for (RigidActor* actor : m_Actors)
        if (actor != nullptr)
        {
            actor->AddJoint(*this);
            actor->WakeUpInternal();
        }
    m_ConstraintFlags &= ~uint32_t(kConstraintBroken);
    Rebuild();
}

void Joint::getActors(RigidActor*& actor0, RigidActor*& actor1) const
{
    actor0 = m_Actors[0];
    actor1 = m_Actors[1];
}

void Joint::setLocalPose(uint32_t actor, const Transform& pose)
{
    if (actor > 1 || !IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setLocalPose: invalid actor index or pose");
    // The pose is stored in the actor's own frame; ApplyFrames converts it to the centre of mass
    // that the library works from.
    m_LocalPoses[actor] = pose;
    ApplyFrames();
}

Transform Joint::getLocalPose(uint32_t actor) const { return actor <= 1 ? m_LocalPoses[actor] : Transform(); }

void Joint::setBreakForce(float force, float torque)
{
    // The negated comparisons also catch NaN. Zero is accepted and makes the joint break at the
    // first force or torque above nothing.
    if (!(force >= 0) || !(torque >= 0) || std::isinf(force) || std::isinf(torque))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setBreakForce: %f and %f must be finite and not negative",
                          force, torque);
    m_BreakForce = force;
    m_BreakTorque = torque;
}

void Joint::getBreakForce(float& force, float& torque) const
{
    force = m_BreakForce;
    torque = m_BreakTorque;
}

void Joint::setConstraintFlag(ConstraintFlag flag, bool value)
{
    if (flag == kConstraintBroken)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setConstraintFlag: the broken flag is the kit's");
    // The old flags are kept so that setting a flag to the value it already has does not take the
    // joint out of the world and back.
    uint32_t old = m_ConstraintFlags;
    m_ConstraintFlags = value ? (m_ConstraintFlags | flag) : (m_ConstraintFlags & ~uint32_t(flag));
    // The library decides on collision between linked bodies when the constraint enters the world.
    if (flag == kConstraintCollisionEnabled && old != m_ConstraintFlags && m_Scene != nullptr)
    {
        Detach();
        Attach();
    }
}

void Joint::getConstraintForce(Vec3& force, Vec3& torque) const
{
    // These are the last step's values: BeforeStep clears them and fills in the distance spring's
    // force, and AfterStep overwrites them for joints with a library constraint.
    force = m_Force;
    torque = m_Torque;
}

void Joint::setLimit(const JointAngularLimitPair& limit)
{
    // Keeps D6 joints out of this call, since setTwistLimit below takes both kinds.
    if (!IsType(JointType::kRevolute, "setLimit"))
        return;
    setTwistLimit(limit);
}

void Joint::setDriveVelocity(float velocity)
{
    if (!IsType(JointType::kRevolute, "setDriveVelocity"))
        return;
    if (!std::isfinite(velocity))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDriveVelocity: not finite");
    m_DriveVelocity = velocity;
    ApplyAxes();
}

void Joint::setDriveForceLimit(float limit)
{
    if (!IsType(JointType::kRevolute, "setDriveForceLimit"))
        return;
    // Turns away NaN along with negative values, while infinity passes as a drive without a force
    // limit.
    if (!(limit >= 0))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDriveForceLimit: %f is negative", limit);
    m_DriveForceLimit = limit;
    ApplyAxes();
}

void Joint::setRevoluteJointFlag(RevoluteFlag flag, bool value)
{
    if (!IsType(JointType::kRevolute, "setRevoluteJointFlag"))
        return;
    m_RevoluteFlags = value ? (m_RevoluteFlags | flag) : (m_RevoluteFlags & ~uint32_t(flag));
    // The limit and drive flags take effect here; the free-spin flag is read by ApplyFreeSpin
    // before a step.
    ApplyAxes();
}

void Joint::setMotion(D6Axis axis, D6Motion motion)
{
    int index = static_cast<int>(axis);
    int value = static_cast<int>(motion);
    // Tested before anything is stored, because index goes straight into the six entries of
    // m_Motion.
    if (index < 0 || index > 5 || value < 0 || value > 2)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setMotion: invalid axis %d or motion %d", index, value);
    if (!IsType(JointType::kD6, "setMotion"))
        return;
    m_Motion[index] = motion;
    ApplyAxes();
}

void Joint::setLinearLimit(const JointLinearLimit& limit)
{
    if (!IsType(JointType::kD6, "setLinearLimit"))
        return;
    if (!ValidLimitParameters(limit) || !std::isfinite(limit.value) || limit.value < 0)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setLinearLimit: invalid limit");
    m_LinearLimit = limit;
    ApplyAxes();
}

void Joint::setTwistLimit(const JointAngularLimitPair& limit)
{
    if (m_Type != JointType::kRevolute && !IsType(JointType::kD6, "setTwistLimit"))
        return;
    // Either bound may lie up to a full turn (2 pi) from zero. Equal bounds are accepted, and on a
    // revolute joint with its limit enabled they lock the twist.
    if (!ValidLimitParameters(limit) || !std::isfinite(limit.lower) || !std::isfinite(limit.upper) ||
        limit.lower > limit.upper || limit.lower < -6.2831855f || limit.upper > 6.2831855f)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setTwistLimit: invalid limit pair");
    m_TwistLimit = limit;
    ApplyAxes();
}

void Joint::setSwingLimit(const JointLimitCone& limit)
{
    if (!IsType(JointType::kD6, "setSwingLimit"))
        return;
    // Both angles must lie strictly between 0 and pi; "!(angle > 0)" also catches NaN.
    if (!ValidLimitParameters(limit) || !(limit.yAngle > 0) || !(limit.zAngle > 0) || limit.yAngle >= 3.1415927f ||
        limit.zAngle >= 3.1415927f)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setSwingLimit: invalid cone");
    m_SwingLimit = limit;
    ApplyAxes();
}

void Joint::setDrive(D6Drive index, const D6JointDrive& drive)
{
    int i = static_cast<int>(index);
    if (i < 0 || i > 5)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDrive: invalid drive %d", i);
    if (!IsType(JointType::kD6, "setDrive"))
        return;
    // The force limit may be infinite, unlike stiffness and damping, which must be finite.
    if (!std::isfinite(drive.stiffness) || drive.stiffness < 0 || !std::isfinite(drive.damping) || drive.damping < 0 ||
        !(drive.forceLimit >= 0))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDrive: invalid drive values");
    m_Drives[i] = drive;
    ApplyAxes();
}

void Joint::setDrivePosition(const Transform& pose)
{
    if (!IsType(JointType::kD6, "setDrivePosition"))
        return;
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDrivePosition: invalid pose");
    // The pose reaches the rows through ApplyAxes and ApplyRows, and acts there as the target of
    // the drives that are active.
    m_DrivePosition = pose;
    ApplyAxes();
}

void Joint::setDriveVelocity(const JointVelocity& velocity)
{
    if (!IsType(JointType::kD6, "setDriveVelocity"))
        return;
    if (!IsFinite(velocity.linear) || !IsFinite(velocity.angular))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDriveVelocity: not finite");
    m_D6DriveVelocity = velocity;
    ApplyAxes();
}

// This and the other distance setters just store their value: there is no library constraint to
// update, and BeforeStep reads the fields afresh.
void Joint::setMinDistance(float distance)
{
    if (!IsType(JointType::kDistance, "setMinDistance"))
        return;
    if (!std::isfinite(distance))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setMinDistance: not finite");
    m_MinDistance = distance;
}

void Joint::setMaxDistance(float distance)
{
    if (!IsType(JointType::kDistance, "setMaxDistance"))
        return;
    if (!std::isfinite(distance))
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setMaxDistance: not finite");
    m_MaxDistance = distance;
}

void Joint::setStiffness(float stiffness)
{
    if (!IsType(JointType::kDistance, "setStiffness"))
        return;
    if (!std::isfinite(stiffness) || stiffness < 0)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setStiffness: %f is invalid", stiffness);
    m_Stiffness = stiffness;
}

void Joint::setDamping(float damping)
{
    if (!IsType(JointType::kDistance, "setDamping"))
        return;
    if (!std::isfinite(damping) || damping < 0)
        return KIT_REPORT(kErrorInvalidParameter, "Joint::setDamping: %f is invalid", damping);
    m_Damping = damping;
}

void Joint::BeforeStep()
{
    // A centre of mass can change without the joint being told, so it is compared before a step;
    // stale library frames would shift the joint on its actor.
    if (!SameFrame(m_MassFramesUsed[0], MassFrameOf(m_Actors[0])) ||
        !SameFrame(m_MassFramesUsed[1], MassFrameOf(m_Actors[1])))
        ApplyFrames();
    // Cleared so that a distance joint whose spring is slack reports no force from an earlier
    // step.
    m_Force = Vec3();
    m_Torque = Vec3();
    ApplyFreeSpin();
    if (m_Type != JointType::kDistance || (m_DistanceFlags & kDistanceSpringEnabled) == 0)
        return;
    // The spring pulls the frames' origins back into [min, max] (each end only while enabled).
    btRigidBody& a = BodyOf(m_Actors[0]);
    btRigidBody& b = BodyOf(m_Actors[1]);
    // The frames' origins in world space. A null actor uses the joint's own world body, which is
    // created without a pose and stays at the origin, so its local pose is read as a world pose.
    btVector3 pa = a.getCenterOfMassTransform() * LibraryFrame(m_Actors[0], m_LocalPoses[0]).getOrigin();
    btVector3 pb = b.getCenterOfMassTransform() * LibraryFrame(m_Actors[1], m_LocalPoses[1]).getOrigin();
    btVector3 d = pb - pa;
    btScalar length = d.length();
    // Positive when too long, negative when too short, zero inside the range. At length 5 with a
    // maximum of 3 it is 2; at length 1 with a minimum of 2 it is -1.
    btScalar stretch = 0;
    if ((m_DistanceFlags & kDistanceMaxEnabled) != 0 && length > m_MaxDistance)
        stretch = length - m_MaxDistance;
    else if ((m_DistanceFlags & kDistanceMinEnabled) != 0 && length < m_MinDistance)
        stretch = length - m_MinDistance;
    // Frames at the same point give no direction to push in, and the division below would blow up.
    if (stretch == 0 || length < 1e-6f)
        return;
    btVector3 n = d / length;
    btVector3 ra = pa - a.getCenterOfMassPosition(), rb = pb - b.getCenterOfMassPosition();
    // The speed at which the two points move apart along n, positive when they separate, so
    // damping then adds to the pull.
    btScalar closing = (b.getVelocityInLocalPoint(rb) - a.getVelocityInLocalPoint(ra)).dot(n);
    // With stiffness 10, stretch 2 and no relative speed, f is 20 along n: actor 0 is pulled
    // towards actor 1, and actor 1 gets the opposite. A negative stretch turns the signs and
    // pushes them apart.
    btVector3 f = n * (m_Stiffness * stretch + m_Damping * closing);
    // A force of practically zero is skipped, so it does not keep sleeping actors awake.
    if (!f.fuzzyZero())
    {
        a.applyForce(f, ra);
        b.applyForce(-f, rb);
        for (RigidActor* actor : m_Actors)
            if (actor != nullptr)
                actor->WakeUpInternal();
    }
    m_Force = FromLibrary(f);
}

// A free-spinning revolute drive only speeds the joint up towards its velocity: while the joint
// already turns faster in the drive's direction, the motor is off for the step.
void Joint::ApplyFreeSpin()
{
    const uint32_t freeSpinDrive = kRevoluteDriveEnabled | kRevoluteDriveFreeSpin;
    // Needs both flags; a plain drive keeps the motor as ApplyAxes set it.
    if (m_Type != JointType::kRevolute || m_Constraint == nullptr || (m_RevoluteFlags & freeSpinDrive) != freeSpinDrive)
        return;
    btRigidBody& a = BodyOf(m_Actors[0]);
    btRigidBody& b = BodyOf(m_Actors[1]);
    // Column 0 is the joint frame's X axis, the twist axis, turned into world space.
    btVector3 axis =
        a.getCenterOfMassTransform().getBasis() * LibraryFrame(m_Actors[0], m_LocalPoses[0]).getBasis().getColumn(0);
    btScalar turning = axis.dot(b.getAngularVelocity() - a.getAngularVelocity());
    // With a drive velocity of 2, turning at 3 switches the motor off and turning at 1 switches it
    // back on. For -2 the test is mirrored, so -3 counts as faster.
    bool faster = m_DriveVelocity >= 0 ? turning > m_DriveVelocity : turning < m_DriveVelocity;
    m_Constraint->enableMotor(3, !faster);
}

bool Joint::AfterStep()
{
    if (m_Constraint != nullptr)
    {
        // The library gives the force and the torque about actor 0's centre of mass; the torque
        // at the joint's frame takes off the force's moment about that frame.
        btRigidBody& a = BodyOf(m_Actors[0]);
        btVector3 anchor = a.getCenterOfMassTransform() * LibraryFrame(m_Actors[0], m_LocalPoses[0]).getOrigin();
        // On a D6 joint the load is split between the library constraint and the rows, so neither
        // feedback block alone gives the joint's force.
        btJointFeedback sum = *m_Feedback;
        if (m_Rows != nullptr)
        {
            sum.m_appliedForceBodyA += m_RowsFeedback->m_appliedForceBodyA;
            sum.m_appliedTorqueBodyA += m_RowsFeedback->m_appliedTorqueBodyA;
            sum.m_appliedForceBodyB += m_RowsFeedback->m_appliedForceBodyB;
            sum.m_appliedTorqueBodyB += m_RowsFeedback->m_appliedTorqueBodyB;
        }
        btVector3 force = sum.m_appliedForceBodyA;
        btVector3 torque = sum.m_appliedTorqueBodyA + (a.getCenterOfMassPosition() - anchor).cross(force);
        // With the world on side 0, the values come from actor 1's side with their signs turned.
        if (m_Actors[0] == nullptr)
        {
            force = -sum.m_appliedForceBodyB;
            torque = -sum.m_appliedTorqueBodyB;
        }
        m_Force = FromLibrary(force);
        m_Torque = FromLibrary(torque);
    }
    // A distance joint comes here with the spring force that BeforeStep stored, so its break force
    // is tested as well.
    float force = std::sqrt(m_Force.x * m_Force.x + m_Force.y * m_Force.y + m_Force.z * m_Force.z);
    float torque = std::sqrt(m_Torque.x * m_Torque.x + m_Torque.y * m_Torque.y + m_Torque.z * m_Torque.z);
    // A break force of 100 holds at (60, 80, 0), whose length is exactly 100, and gives way at
    // (60, 81, 0), about 100.8.
    bool breaks =
        (m_BreakForce < kLargest && force > m_BreakForce) || (m_BreakTorque < kLargest && torque > m_BreakTorque);
    if (!breaks)
        return false;
    // The constraints are disabled but not taken out of the world or deleted here; the true result
    // tells the caller that the joint broke in this step.
    m_ConstraintFlags |= kConstraintBroken;
    if (m_Constraint != nullptr)
        m_Constraint->setEnabled(false);
    if (m_Rows != nullptr)
        m_Rows->setEnabled(false);
    return true;
}
} // namespace PhysicsKit
