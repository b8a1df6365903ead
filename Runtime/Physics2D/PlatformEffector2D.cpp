/*
 * Decides for each contact of a platform whether it blocks, and how it rubs and bounces. The begin
 * and pre-solve callbacks both lead to ApplyToContact, which settles one-way passage first and
 * adjusts friction and restitution just for contacts that remain enabled. The setters store their
 * value and then call RefilterColliders, so that contacts made under the old setting are dropped.
 */
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include <algorithm>
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DWorld.h"

namespace
{
constexpr float kLargestSideVariance = 89.9999f;
constexpr float kPassingSpeed = 0.005f;
constexpr float kSideMargin = 1.1920929e-7f;

// Adds the part due to rotation about the centre of mass: with a spin of 2 radians per second, a
// point 3 units to the right of the centre gains (0, 6).
b2Vec2 VelocityAtPoint(const b2Body& body, const b2Vec2& point)
{
    const b2Vec2 velocity = body.GetLinearVelocity();
    const float spin = body.GetAngularVelocity();
    const b2Vec2 centre = body.GetWorldCenter();
    return b2Vec2(velocity.x - spin * (point.y - centre.y), velocity.y + spin * (point.x - centre.x));
}
} // namespace

PlatformEffector2D::PlatformEffector2D(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_OneWay(true), m_SideFriction(false), m_SideBounce(false), m_SideAngleVariance(0)
{
}

void PlatformEffector2D::Reset()
{
    Super::Reset();
    m_OneWay = true;
    m_SideFriction = m_SideBounce = false;
    m_SideAngleVariance = 0;
}

void PlatformEffector2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_SideAngleVariance = ClampEffectorValue(m_SideAngleVariance, 0, kLargestSideVariance);
}

void PlatformEffector2D::SetOneWay(bool oneWay)
{
    m_OneWay = oneWay;
    RefilterColliders();
}

void PlatformEffector2D::SetSideFriction(bool friction)
{
    m_SideFriction = friction;
    RefilterColliders();
}

void PlatformEffector2D::SetSideBounce(bool bounce)
{
    m_SideBounce = bounce;
    RefilterColliders();
}

void PlatformEffector2D::SetSideAngleVariance(float degrees)
{
    m_SideAngleVariance = ClampEffectorValue(degrees, 0, kLargestSideVariance);
    RefilterColliders();
}

void PlatformEffector2D::RefilterColliders()
{
    Physics2D::Physics2DWorld* world = GetPhysics2DWorld();
    if (world != nullptr && !world->IsLocked())
    {
        // Box2D ends each touching contact it destroys, which takes its record out of the list.
        auto& contacts = const_cast<b2ContactManager&>(world->GetWorld().GetContactManager());
        // Collected first because destroying a contact can change m_Contacts during the walk.
        // Records may share a contact, which must be destroyed once.
        std::vector<b2Contact*> toDestroy;
        for (const EffectorContact2D& record : m_Contacts)
            if (std::find(toDestroy.begin(), toDestroy.end(), record.m_Contact) == toDestroy.end())
                toDestroy.push_back(record.m_Contact);
        for (b2Contact* contact : toDestroy)
            contacts.Destroy(contact);
        // Box2D sends no end callback for a contact that is not touching, so its record is dropped
        // here before it can point to freed memory.
        m_Contacts.clear();
    }
    Super::RefilterColliders();
}

// A collider without a rigid body sits on a static body made at angle 0, so its rotation has to
// come from the Transform. Without a collider, game object or Transform the angle is 0 and up is
// the world's up.
float PlatformEffector2D::PlatformAngle(const EffectorContact2D& contact) const
{
    if (contact.m_Body->GetType() != b2_staticBody)
        return contact.m_Body->GetAngle();
    const Transform* transform = contact.m_Collider != nullptr && contact.m_Collider->GetGameObjectPtr() != nullptr
                                     ? contact.m_Collider->GetGameObject().QueryComponent<Transform>()
                                     : nullptr;
    return transform != nullptr ? QuaternionToEuler(transform->GetRotation()).z : 0.0f;
}

void PlatformEffector2D::ApplyToContact(EffectorContact2D& record) const
{
    if (!m_OneWay && m_SideFriction && m_SideBounce)
        return;
    b2Contact& contact = *record.m_Contact;
    // Box2D leaves the world manifold untouched when there are no points, hence the zero start.
    b2WorldManifold manifold = {};
    contact.GetWorldManifold(&manifold);
    const int pointCount = contact.GetManifold()->pointCount;
    const float angle = PlatformAngle(record);
    const float sine = std::sin(angle), cosine = std::cos(angle);
    // The vector (0, 1) turned by the angle: at 90 degrees it is (-1, 0).
    const b2Vec2 up(-sine, cosine);
    if (m_OneWay)
    {
        if (pointCount == 0)
        {
            contact.SetEnabled(false);
            return;
        }
        bool stopping = false;
        for (int i = 0; i < pointCount; ++i)
        {
            const b2Vec2 point = manifold.points[i];
            const b2Vec2 relative =
                VelocityAtPoint(*record.m_OtherBody, point) - VelocityAtPoint(*record.m_Body, point);
            // One such point is enough to block. Over a resting platform, a body rising at 3
            // passes, while one falling at 1 or lying still (0) is held.
            if (b2Dot(up, relative) < kPassingSpeed)
                stopping = true;
        }
        if (!stopping)
        {
            // Box2D enables the contact again at each update, so this has to be repeated in every
            // pre-solve.
            contact.SetEnabled(false);
            return;
        }
        contact.SetEnabled(true);
    }
    if (m_SideFriction && m_SideBounce)
        return;
    const b2Vec2 normal = record.m_IsFixtureA ? manifold.normal : -manifold.normal;
    // The normal's share along up: near 0 for a side, near 1 or -1 for the top or bottom.
    const float along = normal.y * cosine - normal.x * sine;
    // The margin lets a variance of 0 work: the comparisons below are strict, so with a limit of 0
    // even an exactly perpendicular normal would fail them.
    const float limit = m_SideAngleVariance * kEffectorDegreesToRadians + kSideMargin;
    const b2Fixture& fixtureA = *contact.GetFixtureA();
    const b2Fixture& fixtureB = *contact.GetFixtureB();
    if (-limit < along && along < limit)
    {
        if (!m_SideFriction)
            contact.SetFriction(0);
        if (!m_SideBounce)
            contact.SetRestitution(0);
        return;
    }
    // Values set on a contact last beyond the step, so one that was a side earlier would keep its
    // 0 without this. Friction 0.4 against 0.9 gives 0.6; the larger restitution wins.
    contact.SetFriction(std::sqrt(fixtureA.GetFriction() * fixtureB.GetFriction()));
    contact.SetRestitution(std::max(fixtureA.GetRestitution(), fixtureB.GetRestitution()));
}

template<class TransferFunction> void PlatformEffector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_OneWay, "m_OneWay");
    transfer.Transfer(m_SideFriction, "m_SideFriction");
    transfer.Transfer(m_SideBounce, "m_SideBounce");
    transfer.Align();
    transfer.Transfer(m_SideAngleVariance, "m_SideAngleVariance");
}

IMPLEMENT_REGISTER_CLASS(PlatformEffector2D)
IMPLEMENT_OBJECT_SERIALIZE(PlatformEffector2D)
