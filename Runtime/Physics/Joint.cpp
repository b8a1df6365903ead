/*
 * Manages the life of one kit joint and mirrors the settings into it. A concrete Create calls
 * CreateKitJoint, sets what is special to its kind, and ends in FinalizeCreate, which binds the
 * actors and writes the first frames. A setter stores its field and then updates the kit joint if
 * there is one. Loading and SetConnectedBody run Create again while the joint is active;
 * deactivation, cleanup and destruction release the kit joint.
 */
#include "Runtime/Physics/Joint.h"
#include <cmath>
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Renderers/RendererBounds.h"

namespace
{
// Infinity reaches the kit as the largest float; 0 breaks at any load. Negative and NaN values
// cannot break anything: the kit gets the largest float (the setters warn).
float KitBreakValue(float value) { return std::isinf(value) || !(value >= 0) ? kJointUnbreakable : value; }

// NaN fails the comparison, while 0 and infinity pass.
bool BreakValueIsValid(float value) { return value >= 0; }
} // namespace

Joint::Joint(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Anchor(0, 0, 0), m_ConnectedAnchor(0, 0, 0), m_Axis(1, 0, 0), m_BreakForce(INFINITY),
      m_BreakTorque(INFINITY)
{
}

Joint::~Joint() { ReleaseKitJoint(); }

Rigidbody* Joint::GetOwnBody() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Rigidbody>() : nullptr;
}

Rigidbody* Joint::GetConnectedBody() const { return m_ConnectedBody; }

void Joint::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (IsActive())
        Create();
    else
        ReleaseKitJoint();
}

void Joint::Deactivate(DeactivateOperation operation)
{
    ReleaseKitJoint();
    Super::Deactivate(operation);
}

void Joint::MainThreadCleanup()
{
    ReleaseKitJoint();
    Super::MainThreadCleanup();
}

void Joint::CheckConsistency()
{
    Super::CheckConsistency();
    Rigidbody* own = GetOwnBody();
    // SetConnectedBody refuses the joint's own body; a reference to it that arrived by another way
    // is cleared here.
    if (own != nullptr && m_ConnectedBody.GetInstanceID() == own->GetInstanceID())
        m_ConnectedBody = PPtr<Rigidbody>();
}

void Joint::Reset()
{
    Super::Reset();
    // The anchor sits on top of the renderer's box, at the object's middle.
    AABB bounds;
    const bool hasBounds = GetGameObjectPtr() != nullptr && CalculateLocalAABB(GetGameObject(), bounds);
    // Only y follows the box: a centre at y = 1 with an extent of 0.5 gives the anchor (0, 1.5,
    // 0).
    m_Anchor = hasBounds ? Vector3f(0, bounds.GetCenter().y + bounds.GetExtent().y, 0) : Vector3f(0, 0, 0);
    m_ConnectedAnchor = Vector3f(0, 0, 0);
    m_AutoConfigureConnectedAnchor = true;
    m_Axis = Vector3f(1, 0, 0);
}

void Joint::ReleaseKitJoint()
{
    // Deactivate, MainThreadCleanup and the destructor can all come here for the same joint; later
    // calls stop at the null pointer.
    if (m_KitJoint == nullptr)
        return;
    m_KitJoint->release();
    m_KitJoint = nullptr;
    m_FramesWritten = false;
    // The bodies may be asleep in the pose the joint held, so they are woken to move without it.
    if (Rigidbody* connected = GetConnectedBody())
        connected->WakeUp();
    if (Rigidbody* own = GetOwnBody())
        own->WakeUp();
}

// Returns true at once for an existing joint without comparing its type, so a caller that changes
// the kind must release it first.
bool Joint::CreateKitJoint(int type)
{
    if (m_KitJoint != nullptr)
        return true;
    Rigidbody* own = GetOwnBody();
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    if (sdk == nullptr)
        return false;
    if (own == nullptr)
    {
        ErrorStringObject("A joint needs a Rigidbody on its own game object; it holds nothing without one.",
                          GetInstanceID());
        return false;
    }
    own->Create(true);
    Rigidbody* connected = GetConnectedBody();
    if (connected != nullptr && connected->IsActive())
        connected->Create(true);
    // An inactive connected body counts as none, and a null actor ties the joint to the world.
    PhysicsKit::RigidActor* actor1 = connected != nullptr && connected->IsActive() ? connected->GetActor() : nullptr;
    // A joint cannot tie an actor to itself.
    if (own->GetActor() == nullptr || own->GetActor() == actor1)
        return false;
    m_KitJoint = sdk->createJoint(static_cast<PhysicsKit::JointType>(type), own->GetActor(), PhysicsKit::Transform(),
                                  actor1, PhysicsKit::Transform());
    return m_KitJoint != nullptr;
}

void Joint::ApplyBreakValues()
{
    if (m_KitJoint != nullptr)
        m_KitJoint->setBreakForce(KitBreakValue(m_BreakForce), KitBreakValue(m_BreakTorque));
}

void Joint::ApplyConstraintFlags()
{
    if (m_KitJoint == nullptr)
        return;
    // The kit's flag disables preprocessing, so the setting is inverted.
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintDisablePreprocessing, !m_EnablePreprocessing);
    m_KitJoint->setMinResponseThreshold(m_EnablePreprocessing ? 0.0f : 1e-8f);
    m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, m_EnableCollision);
}

// Compares the actors the kit joint has with those it should have and rebinds only on a
// difference. CreateKitJoint puts the own body at index 0, so with swapBodies true a new joint
// holds {own, connected} while wanted is {connected, own}, and setActors exchanges them. Rebinding
// rewrites both frames; otherwise they are written only if they never were.
void Joint::FinalizeCreate(bool swapBodies)
{
    if (m_KitJoint == nullptr)
        return;
    m_SwappedBodies = swapBodies;
    ApplyBreakValues();
    m_KitJoint->userData = this;
    ApplyConstraintFlags();
    Rigidbody* own = GetOwnBody();
    if (own == nullptr)
        return;
    own->Create(true);
    // Each body's actor takes the pose of its transform before any frame is written.
    own->UpdateActorFromTransform();
    PhysicsKit::RigidActor* actors[2];
    m_KitJoint->getActors(actors[0], actors[1]);
    int ownIndex = swapBodies ? 1 : 0, otherIndex = 1 - ownIndex;
    bool changed = actors[ownIndex] != own->GetActor();
    PhysicsKit::RigidActor* wanted[2];
    wanted[ownIndex] = own->GetActor();
    wanted[otherIndex] = nullptr;
    Rigidbody* connected = GetConnectedBody();
    if (connected != nullptr && connected->GetGameObjectPtr() != nullptr && connected->IsActive())
    {
        connected->Create(true);
        connected->UpdateActorFromTransform();
        wanted[otherIndex] = connected->GetActor();
    }
    bool written = true;
    if (actors[otherIndex] != wanted[otherIndex] || changed)
    {
        m_KitJoint->setActors(wanted[0], wanted[1]);
        written = WriteKitFrames(kJointFrameBoth);
    }
    if (written && !m_FramesWritten)
        written = WriteKitFrames(kJointFrameBoth);
    // A new joint without frames would pull its body to the world's origin: it holds nothing.
    if (!written && !m_FramesWritten)
    {
        ReleaseKitJoint();
        return;
    }
    m_FramesWritten = true;
}

void Joint::WakeBodies()
{
    if (m_KitJoint == nullptr)
        return;
    if (Rigidbody* own = GetOwnBody())
        own->WakeUp();
    if (Rigidbody* connected = GetConnectedBody())
        connected->WakeUp();
}

void Joint::SetupAxes(int flags)
{
    // Without a kit joint the new value just stays in its field until FinalizeCreate writes the
    // first frames.
    if (IsActive() && m_KitJoint != nullptr)
        WriteKitFrames(flags);
}

void Joint::SetAxis(const Vector3f& axis)
{
    m_Axis = axis;
    // The axis bears only on the frames' rotations and the anchors only on their positions, so
    // each setter rewrites just its part.
    SetupAxes(kJointFrameRotations);
}

void Joint::SetAnchor(const Vector3f& anchor)
{
    m_Anchor = anchor;
    SetupAxes(kJointFramePositions);
}

void Joint::SetConnectedAnchor(const Vector3f& anchor)
{
    m_ConnectedAnchor = anchor;
    SetupAxes(kJointFramePositions);
}

void Joint::SetAutoConfigureConnectedAnchor(bool value)
{
    m_AutoConfigureConnectedAnchor = value;
    SetupAxes(kJointFrameBoth);
}

void Joint::SetEnableCollision(bool value)
{
    m_EnableCollision = value;
    if (m_KitJoint != nullptr)
        m_KitJoint->setConstraintFlag(PhysicsKit::kConstraintCollisionEnabled, value);
}

void Joint::SetEnablePreprocessing(bool value)
{
    m_EnablePreprocessing = value;
    ApplyConstraintFlags();
}

void Joint::SetBreakForce(float force)
{
    if (!BreakValueIsValid(force))
        WarningStringObject("A joint's break force must not be negative or NaN; the joint does not break by force.",
                            GetInstanceID());
    // An invalid value is stored all the same and GetBreakForce returns it; only the kit receives
    // the replacement.
    m_BreakForce = force;
    ApplyBreakValues();
}

void Joint::SetBreakTorque(float torque)
{
    if (!BreakValueIsValid(torque))
        WarningStringObject("A joint's break torque must not be negative or NaN; the joint does not break by torque.",
                            GetInstanceID());
    m_BreakTorque = torque;
    ApplyBreakValues();
}

void Joint::SetConnectedBody(int instanceID)
{
    if (instanceID != m_ConnectedBody.GetInstanceID())
    {
        Rigidbody* own = GetOwnBody();
        int ownID = own != nullptr ? own->GetInstanceID() : 0;
        if (instanceID == ownID)
            ErrorStringObject("It is illegal for a joint to connect a rigid body to itself.", GetInstanceID());
        else
            m_ConnectedBody = PPtr<Rigidbody>(instanceID);
    }
    // Runs even when the ID is unchanged or refused. For a new body, FinalizeCreate sees that the
    // actor differs and rebinds the joint.
    if (IsActive())
        Create();
}

// Passes on only the base class's data. A concrete class calls TransferHead and TransferTail
// itself, so that its own fields can go between them, as in HingeJoint.
template<class TransferFunction> void Joint::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(Joint)
IMPLEMENT_OBJECT_SERIALIZE(Joint)
