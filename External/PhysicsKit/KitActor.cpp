/*
 * Wraps a Bullet rigid body as an actor that owns its shapes and knows the joints attached to it.
 * The body's transform is that of the mass frame, not of the actor, so poses are converted on the
 * way in and out and shapes are placed relative to that frame. Adding or detaching a shape goes
 * through ShapesChanged, which rebuilds the body's collision shape from the simulation shapes,
 * tells the scene and then syncs the query objects. Destruction lets go of the joints before the
 * body.
 */
#include "External/PhysicsKit/KitActor.h"
#include <algorithm>
#include <cmath>
#include "External/PhysicsKit/KitFoundation.h"
#include "External/PhysicsKit/KitJoint.h"
#include "External/PhysicsKit/KitLibrary.h"
#include "External/PhysicsKit/KitMaterial.h"
#include "External/PhysicsKit/KitScene.h"
#include "External/PhysicsKit/KitShape.h"

namespace PhysicsKit
{
namespace
{
// The library decides on sleep by velocity; the kit decides by energy (RigidDynamic::AfterStep),
// so the library's own velocity test always passes and only its timer runs.
constexpr float kLibrarySleepingThreshold = 1.0e18f;

// True within 1e-6 units and about 0.003 radians. The absolute value of w is taken because q and
// -q are the same rotation.
bool IsIdentity(const btTransform& t)
{
    const btVector3& p = t.getOrigin();
    btQuaternion q = t.getRotation();
    return p.length2() < 1e-12f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
}
} // namespace

RigidActor::RigidActor(const Transform& pose, bool dynamic)
{
    m_Compound = new btCompoundShape(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, m_Compound, btVector3(0, 0, 0));
    info.m_startWorldTransform = ToLibrary(pose);
    // Bullet compares squared speeds; 1e18 squared is 1e36, which still fits in a float.
    info.m_linearSleepingThreshold = kLibrarySleepingThreshold;
    info.m_angularSleepingThreshold = kLibrarySleepingThreshold;
    m_Body = new btRigidBody(info);
    // Stored as a RigidActor pointer, so it has to be read back as that type.
    m_Body->setUserPointer(this);
    m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    (void)dynamic;
}

RigidActor::~RigidActor()
{
    // The joint leaves the list before it is told, so a RemoveJoint call from ActorGone would find
    // nothing and do no harm.
    while (!m_Joints.empty())
    {
        Joint* joint = m_Joints.back();
        m_Joints.pop_back();
        joint->ActorGone(*this);
    }
    for (Shape* shape : m_Shapes)
        KitDelete(shape);
    delete m_Body;
    delete m_Compound;
}

void RigidActor::release()
{
    if (m_Scene != nullptr)
    {
        // A refused release leaves the actor alive and in its scene.
        if (m_Scene->isSimulating())
            return KIT_REPORT(kErrorInvalidOperation, "RigidActor::release: not allowed while its scene simulates");
        m_Scene->removeActor(*this, true);
    }
    KitDelete(this);
}

void RigidActor::RemoveJoint(Joint& joint)
{
    auto found = std::find(m_Joints.begin(), m_Joints.end(), &joint);
    if (found != m_Joints.end())
        m_Joints.erase(found);
}

Transform RigidActor::getGlobalPose() const
{
    // The body holds pose * massFrame, so the inverse takes the mass frame off again. Without
    // rotation, a body at y 5 with its mass frame at y 1 gives a pose at y 4.
    return FromLibrary(m_Body->getCenterOfMassTransform() * ToLibrary(getMassFrame()).inverse());
}

void RigidActor::setGlobalPose(const Transform& pose, bool autowake)
{
    if (!IsValid(pose))
        return KIT_REPORT(kErrorInvalidParameter, "RigidActor::setGlobalPose: pose is not valid (" KIT_POSE_RULE ")");
    m_Body->setCenterOfMassTransform(ToLibrary(pose) * ToLibrary(getMassFrame()));
    SyncQueryObjects();
    if (autowake && m_Scene != nullptr)
        WakeUpInternal();
}

Shape* RigidActor::createShape(const Geometry& geometry, Material& material, uint32_t flags)
{
    if (!IsValid(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidActor::createShape: invalid geometry");
        return nullptr;
    }
    if ((flags & kShapeTrigger) != 0 && (flags & kShapeSimulation) != 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidActor::createShape: a trigger shape cannot be a simulation shape");
        return nullptr;
    }
    Shape* shape = KitNew<Shape>("Shape", *this, geometry, material, flags);
    if (shape == nullptr)
        return nullptr;
    m_Shapes.push_back(shape);
    ShapesChanged();
    return shape;
}

void RigidActor::detachShape(Shape& shape)
{
    auto found = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    if (found == m_Shapes.end())
        return KIT_REPORT(kErrorInvalidParameter, "RigidActor::detachShape: the shape is not on this actor");
    m_Shapes.erase(found);
    // The rebuild has to come before the delete, since until then the body still refers to this
    // shape's library shape.
    ShapesChanged();
    KitDelete(&shape);
    if (m_Scene != nullptr)
        WakeUpInternal();
}

uint32_t RigidActor::getShapes(Shape** buffer, uint32_t bufferSize, uint32_t start) const
{
    return CopyOut(m_Shapes, buffer, bufferSize, start);
}

void RigidActor::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? (m_ActorFlags | flag) : (m_ActorFlags & ~uint32_t(flag));
    if (flag != kActorDisableGravity)
        return;
    int bodyFlags = m_Body->getFlags();
    if (value)
    {
        // The flag stops the world from overwriting the body's gravity; the value already stored
        // in the body has to be cleared as well.
        m_Body->setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(btVector3(0, 0, 0));
    }
    else
    {
        m_Body->setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
        m_Body->setGravity(m_Scene != nullptr ? ToLibrary(m_Scene->getGravity()) : btVector3(0, 0, 0));
    }
}

void RigidActor::getWorldBounds(const Shape& shape, Vec3& minimum, Vec3& maximum, float inflation) const
{
    btVector3 low, high;
    shape.getLibraryShape()->getAabb(ToLibrary(getGlobalPose()) * ToLibrary(shape.getLocalPose()), low, high);
    btVector3 centre = (low + high) * 0.5f;
    // Inflation scales the half extents about the centre: bounds 2 to 6 with 1.5 become 1 to 7,
    // and 1 leaves them as they are.
    btVector3 extents = (high - low) * 0.5f * inflation;
    minimum = FromLibrary(centre - extents);
    maximum = FromLibrary(centre + extents);
}

void RigidActor::ShapesChanged()
{
    btTransform toMassFrame = ToLibrary(getMassFrame()).inverse();
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    btCollisionShape* single = nullptr;
    int simulationShapes = 0;
    for (Shape* shape : m_Shapes)
    {
        if ((shape->getFlags() & kShapeSimulation) == 0)
            continue;
        // With the mass frame and the shape both at y 1, the child transform is the identity.
        btTransform child = toMassFrame * ToLibrary(shape->getLocalPose());
        m_Compound->addChildShape(child, shape->getLibraryShape());
        // Holds only the last shape's result, which is why the choice below also requires a count
        // of one. With no simulation shapes the body gets the empty compound.
        single = IsIdentity(child) ? shape->getLibraryShape() : nullptr;
        ++simulationShapes;
    }
    // One shape at the mass frame's origin needs no compound around it.
    btCollisionShape* used = simulationShapes == 1 && single != nullptr ? single : m_Compound;
    m_Body->setCollisionShape(used);
    if (m_Scene != nullptr)
        m_Scene->ShapesChangedBeforeStep(*this);
    // Runs even if no simulation shape changed, as the other shapes have query objects too.
    SyncQueryObjects();
}
} // namespace PhysicsKit
