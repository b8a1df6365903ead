// The frame's physics hooks: the pre-step, the simulation step with the pose write-back in
// depth order, and the interpolation between steps.
#include "External/PhysicsKit/KitPhysics.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsInterpolation.h"
#include "Runtime/Physics/PhysicsKitStep.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/VehicleRegistry.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// Gives null for a body without a game object, and the loops below then skip that body.
Transform* BodyTransform(Rigidbody& body)
{
    return body.GetGameObjectPtr() != nullptr ? body.GetGameObject().QueryComponent<Transform>() : nullptr;
}
} // namespace

// Files a body by its depth in the hierarchy. WriteBackPoses walks the buckets from 0 upwards, so
// a parent is placed before its children; the other way round, moving the parent would carry an
// already placed child away.
void PhysicsManager::SetRigidbodyDepth(int depth, RigidbodyDepthLink& link)
{
    // Depths from the last bucket on share that bucket, where parents and children are no longer
    // ordered. Negative depths go to bucket 0.
    if (depth >= kRigidbodyDepthBuckets - 1)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kRigidbodyDepthBuckets - 1;
    }
    // The link sits in one bucket at a time, so it leaves its old one first.
    link.RemoveFromList();
    m_DepthBuckets[depth < 0 ? 0 : depth].push_back(link);
}

// A plain switch without nesting: the first call with true turns messages on again, however many
// calls turned them off.
void PhysicsManager::SetTransformMessagesEnabled(bool enabled) { m_TransformMessagesEnabled = enabled; }

void PhysicsManager::WakeAllBodies()
{
    for (RigidbodyDepthBucket& bucket : m_DepthBuckets)
        for (RigidbodyDepthLink& link : bucket)
            if (PhysicsKit::RigidDynamic* actor = link->GetActor())
                if (actor->getScene() != nullptr)
                    actor->wakeUp();
}

void PhysicsManager::SimulateStep(float dt)
{
    // Errors put off earlier are reported before the scene check, so they come out even when there
    // is nothing to simulate.
    for (const auto& entry : m_DeferredErrors)
        ErrorStringObject(entry.first, entry.second);
    m_DeferredErrors.clear();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;

    // Records where each interpolated body stands before the step; InterpolateAt later blends from
    // this pose to the one after it. Done after the step, both ends would be equal and the motion
    // would jump. Clearing suspended lets nodes held back since the last step move again.
    for (ListNode<RigidbodyInterpolationNode>& entry : m_InterpolationList)
    {
        RigidbodyInterpolationNode& node = *entry;
        node.suspended = 0;
        if (node.body->GetInterpolation() == kInterpolate && node.body->GetActor() != nullptr)
        {
            PhysicsKit::Transform pose = node.body->GetActor()->getGlobalPose();
            node.position = FromKit(pose.p);
            node.rotation = FromKit(pose.q);
        }
    }

    UpdateVehicles(dt);
    // Results are fetched only if a step was really started. Simulated time advances either way.
    if (RunKitStep(*scene, dt))
        scene->fetchResults(true);
    m_SimulatedTime += dt;

    // Transforms are updated before the collision messages go out, so receivers see the poses of
    // the finished step.
    WriteBackPoses();
    DeliverCollisionMessages();
}

void PhysicsManager::WriteBackPoses()
{
    SetTransformMessagesEnabled(false);
    for (RigidbodyDepthBucket& bucket : m_DepthBuckets)
    {
        for (RigidbodyDepthLink& link : bucket)
        {
            Rigidbody& body = *link.GetData();
            PhysicsKit::RigidDynamic* actor = body.GetActor();
            // A sleeping body has not moved, so its transform is already right.
            if (actor == nullptr || actor->isSleeping())
                continue;
            // Constraints come before the pose is read, so the transform gets the constrained
            // pose. They also come before the skip test, so they hold for bodies that opt out of
            // the write-back.
            if (body.GetConstraints() != 0)
                body.ApplyConstraints();
            if (body.GetSkipPoseWriteBack())
                continue;
            Transform* transform = BodyTransform(body);
            if (transform == nullptr)
                continue;
            PhysicsKit::Transform pose = actor->getGlobalPose();
            transform->SetPositionAndRotationSafe(FromKit(pose.p), FromKit(pose.q));
            if ((body.GetGameObject().GetSupportedMessages() & 0x20) != 0)
            {
                Vector3f velocity = FromKit(actor->getLinearVelocity());
                MessageData data;
                data.type = kVelocityChangeMessageParameter;
                // The message carries the address of a local, valid only during the send; a
                // receiver that wants to keep the velocity must copy it.
                data.data = reinterpret_cast<intptr_t>(&velocity);
                body.GetGameObject().SendMessageAny(kDidVelocityChange, data);
            }
        }
    }
    SetTransformMessagesEnabled(true);
}

// Puts transforms back on the simulated pose after InterpolateAt has shown them somewhere between
// or beyond steps. The variant without notification is used, since the bodies themselves have not
// moved.
void PhysicsManager::ResetInterpolationPoses()
{
    for (ListNode<RigidbodyInterpolationNode>& entry : m_InterpolationList)
    {
        Rigidbody& body = *entry->body;
        PhysicsKit::RigidDynamic* actor = body.GetActor();
        Transform* transform = BodyTransform(body);
        if (actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        PhysicsKit::Transform pose = actor->getGlobalPose();
        transform->SetPositionAndRotationSafeWithoutNotification(FromKit(pose.p), FromKit(pose.q));
    }
}

void PhysicsManager::InterpolateAt(float time, float fixedTime, float fixedDeltaTime)
{
    if (!m_RigidbodyRegistered)
        return;
    SetTransformMessagesEnabled(false);
    m_InterpolatingPoses = true;
    // Elapsed is the time since the last fixed step, used for extrapolation: at time 1.03 with
    // fixed time 1.02 it is 0.01. Interpolation uses the fraction t instead.
    float elapsed = time - fixedTime;
    float t = InterpolationFraction(time, fixedTime, fixedDeltaTime);
    for (ListNode<RigidbodyInterpolationNode>& entry : m_InterpolationList)
    {
        RigidbodyInterpolationNode& node = *entry;
        Rigidbody& body = *node.body;
        PhysicsKit::RigidDynamic* actor = body.GetActor();
        Transform* transform = BodyTransform(body);
        // A suspended node keeps its transform as it is until the next SimulateStep clears the
        // mark.
        if (node.suspended != 0 || actor == nullptr || transform == nullptr || actor->isSleeping())
            continue;
        PhysicsKit::Transform pose = actor->getGlobalPose();
        Vector3f position;
        Quaternionf rotation;
        // Interpolation blends between two known poses and so trails the simulation; extrapolation
        // carries the present pose forward by its velocities and may overshoot. Bodies with
        // neither mode are left alone.
        if (body.GetInterpolation() == kInterpolate)
            InterpolateBodyPose(node.position, node.rotation, FromKit(pose.p), FromKit(pose.q), t, position, rotation);
        else if (body.GetInterpolation() == kExtrapolate)
            ExtrapolateBodyPose(FromKit(pose.p), FromKit(pose.q), FromKit(actor->getLinearVelocity()),
                                FromKit(actor->getAngularVelocity()), elapsed, position, rotation);
        else
            continue;
        transform->SetPositionAndRotationSafe(position, rotation);
    }
    SetTransformMessagesEnabled(true);
    m_InterpolatingPoses = false;
}

// Steps by the fixed delta time, not the frame's. Without a physics or time manager it does
// nothing.
void PhysicsManager::Simulate()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    TimeManager* time = GetTimeManagerPtr();
    if (manager != nullptr && time != nullptr)
        manager->SimulateStep(time->GetFixedDeltaTime());
}

void PhysicsManager::Interpolate(TimeManager& time)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->InterpolateAt(static_cast<float>(time.GetCurTime()), static_cast<float>(time.GetFixedTime()),
                               time.GetFixedDeltaTime());
}

void PhysicsManager::ResetInterpolations(TimeManager&)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolationPoses();
}
