/*
 * Makes, remakes and destroys the Box2D joint behind a joint component. Enabling, loading and
 * edits release the old joint and call the kind's Create, whose definition ends in
 * FinalizeCreateJoint; that finds both bodies, stores the component in the joint's user data and
 * keeps the joint in m_Joint. The functions at the end go the other way, from a body or world
 * through the user data back to the components. A release must come before a creation, since
 * FinalizeCreateJoint overwrites m_Joint without destroying what it held.
 */
#include "Runtime/Physics2D/Joint2D.h"
#include <box2d/box2d.h>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/JointAttachment.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DWorld.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
constexpr float kShortestReadBackStep = 0.0001f;

Joint2D* ComponentOf(b2Joint& joint) { return reinterpret_cast<Joint2D*>(joint.GetUserData().pointer); }

// The joint components on the body; collected first, since releasing or re-making them changes
// the body's joint list.
std::vector<Joint2D*> JointComponentsOf(b2Body& body)
{
    std::vector<Joint2D*> joints;
    // Null user data is skipped: a joint released during a step loses its user data at once but
    // stays in this list until the step is over.
    for (b2JointEdge* edge = body.GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = ComponentOf(*edge->joint))
            joints.push_back(joint);
    return joints;
}

void WakeBody(b2Body& body)
{
    // Box2D's SetAwake(true) also zeroes the sleep timer, so a body already awake is left alone
    // and keeps its progress towards sleep.
    if (!body.IsAwake())
        body.SetAwake(true);
}
} // namespace

Joint2D::Joint2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Joint(nullptr), m_CollideConnected(false)
{
}

void Joint2D::Reset()
{
    Super::Reset();
    ReleaseJoint(true);
    m_ConnectedRigidBody = PPtr<Rigidbody2D>();
    m_CollideConnected = false;
}

void Joint2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad)
        RecreateJoint(false);
    // A component added from code joins its managers before its values are reset (which
    // releases the joint): it makes the joint from the reset values now.
    else if ((mode & kCreatedFromCodeAwakeFromLoad) != 0 && m_Joint == nullptr && IsActive() && GetEnabled())
        Create();
}

void Joint2D::Deactivate(DeactivateOperation operation)
{
    // Only destruction forgets the state a kind keeps; after a plain deactivation the joint comes
    // back with the same rest angle.
    ReleaseJoint(operation == kDeactivateDestroyComponent || operation == kDeactivateDestroyGameObject);
    Super::Deactivate(operation);
}

void Joint2D::AddToManager()
{
    // Releasing first keeps a repeated call from leaving a second Box2D joint behind.
    ReleaseJoint(false);
    if (IsActive() && GetEnabled())
        Create();
}

void Joint2D::RemoveFromManager() { ReleaseJoint(false); }

void Joint2D::ReleaseJoint(bool /*resetState*/)
{
    if (m_Joint == nullptr)
        return;
    // With the world already gone the pointer is just dropped.
    if (Physics2D::Physics2DWorld* world = GetPhysics2DWorld())
        world->DestroyJoint(m_Joint);
    m_Joint = nullptr;
}

void Joint2D::RecreateJoint(bool resetState)
{
    ReleaseJoint(resetState);
    if (IsActive() && GetEnabled())
        Create();
}

void Joint2D::SetConnectedBody(PPtr<Rigidbody2D> body)
{
    m_ConnectedRigidBody = body;
    // A kept rest angle was measured against the old body, so it is forgotten here, whereas
    // SetCollideConnected keeps it because the bodies stay the same.
    RecreateJoint(true);
}

void Joint2D::SetCollideConnected(bool collide)
{
    m_CollideConnected = collide;
    // Box2D reads this flag only from the definition, so a live joint has to be made again.
    RecreateJoint(false);
}

Rigidbody2D* Joint2D::ResolveConnectedRigidbody() const { return m_ConnectedRigidBody; }

bool Joint2D::CanCreate() const
{
    if (!IsActive())
        return false;
    const Rigidbody2D* connected = ResolveConnectedRigidbody();
    return connected == nullptr || (connected->GetGameObjectPtr() != nullptr && connected->GetGameObject().IsActive());
}

b2Body* Joint2D::GetBody() const
{
    Rigidbody2D* own = GetGameObject().QueryComponentExactType<Rigidbody2D>();
    if (own == nullptr)
        return nullptr;
    own->CreateBody();
    return own->GetBody();
}

b2Body* Joint2D::GetConnectedBody() const
{
    if (Rigidbody2D* connected = ResolveConnectedRigidbody())
    {
        connected->CreateBody();
        return connected->GetBody();
    }
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    return world != nullptr ? &world->GetGroundBody() : nullptr;
}

void Joint2D::FinalizeCreateJoint(b2JointDef& definition)
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    if (!IsActive() || world == nullptr)
        return;
    b2Body* bodyA = GetBody();
    b2Body* bodyB = GetConnectedBody();
    // Without its own Rigidbody2D (or a connected body that could not be made) there is nothing
    // to join.
    if (bodyA == nullptr || bodyB == nullptr)
        return;
    // Reached when the connected Rigidbody2D is the game object's own. Box2D asserts that a
    // joint's two bodies differ, so this must be caught before CreateJoint.
    if (bodyA == bodyB)
    {
        WarningStringObject(
            Format("Cannot create 2D joint on '%s' as it connects to itself.\n", GetGameObject().GetName()),
            GetInstanceID());
        return;
    }
    definition.bodyA = bodyA;
    definition.bodyB = bodyB;
    definition.collideConnected = m_CollideConnected;
    // Written from a Joint2D pointer, the very type ComponentOf casts back to; the two must change
    // together.
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Joint = world->CreateJoint(definition);
    if (m_Joint == nullptr)
        return;
    // Box2D does not wake bodies when a joint is created, so sleeping ones would ignore it until
    // something else woke them.
    WakeBody(*bodyA);
    WakeBody(*bodyB);
}

float Joint2D::InverseTimeStep(float timeStep)
{
    // A step of 0.02 gives 50; 0, a negative step or 0.00005 gives 0, which the read-backs take as
    // "return zero".
    return timeStep < kShortestReadBackStep ? 0.0f : float(1.0 / double(timeStep));
}

Vector2f Joint2D::GetReactionForce(float timeStep) const
{
    const float inverse = InverseTimeStep(timeStep);
    if (m_Joint == nullptr || inverse == 0)
        return Vector2f(0, 0);
    const b2Vec2 force = m_Joint->GetReactionForce(inverse);
    return Vector2f(force.x, force.y);
}

float Joint2D::GetReactionTorque(float timeStep) const
{
    const float inverse = InverseTimeStep(timeStep);
    if (m_Joint == nullptr || inverse == 0)
        return 0;
    return m_Joint->GetReactionTorque(inverse);
}

template<class TransferFunction> void Joint2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Stored in this order (the flag first), unlike the members.
    transfer.Transfer(m_CollideConnected, "m_CollideConnected");
    transfer.Align();
    transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
}

namespace Physics2D
{
void ReleaseBodyJoints(b2Body& body, bool resetState)
{
    for (Joint2D* joint : JointComponentsOf(body))
        joint->ReleaseJoint(resetState);
}

// Reaches only components that have a Box2D joint at this moment; one whose creation was refused
// is not on the body's list and is not retried here.
void RecreateBodyJoints(b2Body& body)
{
    for (Joint2D* joint : JointComponentsOf(body))
        joint->RecreateJoint(!Kavri::IsWorldPlaying);
}

void ForgetWorldJoints(b2World& world)
{
    // Walking the live list works here because ForgetJoint only clears the component's pointer and
    // leaves the world's list as it is.
    for (b2Joint* joint = world.GetJointList(); joint != nullptr; joint = joint->GetNext())
        if (Joint2D* component = ComponentOf(*joint))
            component->ForgetJoint();
}
} // namespace Physics2D

IMPLEMENT_REGISTER_CLASS(Joint2D)
IMPLEMENT_OBJECT_SERIALIZE(Joint2D)
