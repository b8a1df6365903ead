// Rigidbody2D's pose record: the stepped pose written to the Transform, the previous pose of
// interpolating bodies, the rendered pose between steps, and the Transform's own moves followed
// by the body.
#include <box2d/box2d.h>
#include <cmath>
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics2D/JointAttachment.h"
#include "Runtime/Physics2D/Physics2DBodyLists.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
// The Transform's x and y within this of the written pose are the 2D physics' own write.
constexpr float kWrittenPositionTolerance = 0.0001f;

bool IsFinitePose(const b2Vec2& position, float angle)
{
    return std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(angle);
}
} // namespace

void Rigidbody2D::WriteBodyPoseToTransform(const Vector2f& gravityCorrection)
{
    Transform* transform = GetTransformPtr();
    if (m_Body == nullptr || transform == nullptr)
        return;
    b2Vec2 position = m_Body->GetPosition() + b2Vec2(gravityCorrection.x, gravityCorrection.y);
    if (!IsFinitePose(position, m_Body->GetAngle()))
    {
        m_Body->SetTransform(b2Vec2(0, 0), 0);
        if (m_Body->GetType() != b2_staticBody)
        {
            m_Body->SetLinearVelocity(b2Vec2(0, 0));
            m_Body->SetAngularVelocity(0);
        }
        position = m_Body->GetPosition();
        Physics2D::RecreateBodyJoints(*m_Body);
    }
    const Physics2D::BodyPose stepped = Physics2D::SteppedPose({transform->GetPosition(), transform->GetRotation()},
                                                               position.x, position.y, m_Body->GetAngle());
    m_WritingTransform = true;
    transform->SetPositionAndRotationSafe(stepped.position, stepped.rotation);
    m_WritingTransform = false;
    m_CurrentPose = m_WrittenPose = stepped;
}

void Rigidbody2D::StorePreviousPose()
{
    m_PreviousPose = m_CurrentPose;
    m_HasPreviousPose = true;
}

void Rigidbody2D::WriteInterpolatedPose(double time, double fixedTime, float fixedDeltaTime)
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr || !m_HasPreviousPose || m_Interpolate == kNoInterpolation || !IsBodyActive() ||
        IsSleeping())
        return;
    const Vector2f velocity = GetVelocity();
    const Physics2D::BodyPose pose =
        m_Interpolate == kInterpolate
            ? Physics2D::InterpolatedPose(m_PreviousPose, m_CurrentPose, time, fixedTime, fixedDeltaTime)
            : Physics2D::ExtrapolatedPose(m_CurrentPose, velocity.x, velocity.y, GetAngularVelocity(), time, fixedTime);
    m_WritingTransform = true;
    transform->SetPositionAndRotationSafe(pose.position, pose.rotation);
    m_WritingTransform = false;
    m_WrittenPose = pose;
}

void Rigidbody2D::TransformChanged(int changeFlags)
{
    Transform* transform = GetTransformPtr();
    if (m_Body == nullptr || transform == nullptr)
        return;
    const bool messagesLive = !Physics2D::IsWritingPoses();
    // While the 2D physics writes poses, only kinematic and sleeping bodies follow their parents.
    if (!messagesLive && (m_WritingTransform || (m_Body->GetType() == b2_dynamicBody && m_Body->IsAwake())))
        return;
    if ((changeFlags & kChangeParent) != 0)
        Physics2D::AddBodyAtDepth(m_DepthNode, GetTransformDepth(*transform));
    const bool positionChanged = (changeFlags & kChangePosition) != 0;
    const bool rotationChanged = (changeFlags & kChangeRotation) != 0;
    if (!positionChanged && !rotationChanged)
    {
        // The joints' anchors are scaled by the Transform's scale when they are made.
        if (messagesLive && (changeFlags & kChangeScale) != 0)
            Physics2D::RecreateBodyJoints(*m_Body);
        return;
    }
    const Vector3f position = transform->GetPosition();
    const Quaternionf rotation = transform->GetRotation();
    // An interpolating body's own rendered pose is not a move.
    const bool atWrittenPose = m_Interpolate == kInterpolate && m_HasPreviousPose &&
                               std::fabs(position.x - m_WrittenPose.position.x) <= kWrittenPositionTolerance &&
                               std::fabs(position.y - m_WrittenPose.position.y) <= kWrittenPositionTolerance;
    const bool moved = positionChanged && !atWrittenPose;
    m_CurrentPose = m_WrittenPose = {position, rotation};
    if (moved || rotationChanged)
    {
        b2Vec2 target = m_Body->GetPosition();
        float angle = m_Body->GetAngle();
        if (positionChanged)
            target.Set(position.x, position.y);
        if (rotationChanged)
            angle = 2 * std::atan2(rotation.z, rotation.w);
        if (IsFinitePose(target, angle))
        {
            m_Body->SetTransform(target, angle);
            m_Body->SetAwake(true);
        }
    }
    if (!messagesLive)
        return;
    if (moved)
        m_HasPreviousPose = false;
    if (positionChanged)
        FinishMovePosition();
    if (rotationChanged)
        FinishMoveRotation();
    // The joints start again from the body's new pose.
    if (moved || rotationChanged || (changeFlags & kChangeScale) != 0)
        Physics2D::RecreateBodyJoints(*m_Body);
}
