/*
 * Ties a game object's Transform to an agent in the navigation crowd and offers the calls that
 * steer it. AddToCrowd places the agent at the Transform's base point and stores its handle; until
 * then, and after LeaveCrowd, m_CrowdHandle is -1 and queries give fallback values. Settings pass
 * through CheckConsistency and FillCrowdParams on their way to the crowd. Movement comes back
 * through UpdateTransform, while outside changes to the Transform arrive in OnTransformChanged.
 * The crowd works with the base point, so m_BaseOffset is applied whenever a position crosses
 * between the two.
 */
#include "Runtime/Navigation/NavMeshAgent.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "External/NavigationKit/NavMesh.h"
#include "Runtime/Navigation/NavMeshAreas.h"
#include "Runtime/Navigation/NavMeshLocalBounds.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Lower limit for radius and height, used on the stored values and again after scaling, so the
// crowd never receives a zero or negative size.
constexpr float kMinAgentSize = 1e-5f;
constexpr float kMaxAgentSpeed = 1e15f;
// The base point stays within this of the Transform: further, the agent's place on the mesh says
// nothing of where its game object stands.
constexpr float kMaxBaseOffset = 1e6f;
constexpr float kTwoPi = 6.2831854820251465f;
constexpr float kPi = 3.1415927410125732f;
// Shared by all agents: while it is set, Transform messages reach no agent, so neither crowd
// positions nor headings follow changes made in that time.
bool s_IgnoreTransformChanges = false;

void HandleAgentTransformChanged(Object* receiver, int, MessageData& data)
{
    if (!s_IgnoreTransformChanges)
        static_cast<NavMeshAgent*>(receiver)->OnTransformChanged(data.GetInt());
}

// Looked up afresh on each call because the manager or its crowd may be absent. Callers must
// handle null unless RequireCrowd has just succeeded.
CrowdManager* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowd() : nullptr;
}

// Gives the shortest signed turn between two headings, which need not be wrapped themselves. From
// 3 to -3 the raw difference is -6; adding one full turn gives about 0.283, a small positive turn
// instead of nearly a whole circle back.
float DeltaAngleRad(float from, float to)
{
    float d = to - from;
    d -= kTwoPi * std::floor(d / kTwoPi);
    if (d > kPi)
        d -= kTwoPi;
    return d;
}

bool IsFiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3f AbsVector(const Vector3f& v) { return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

// Fills in everything but the end points. The callers set those themselves, since a link being
// crossed and a link further ahead get them from different places.
void FillLinkData(const OffMeshConnection& connection, OffMeshLinkData& data)
{
    data.valid = 1;
    data.activated = connection.flags != 0 ? 1 : 0;
    data.instanceID = connection.userId;
    data.linkType = connection.linkType;
}
} // namespace

// An infinite heading means it must be read from the Transform before use, -1 marks a missing
// handle or index, and update flags 3 switch on both position (1) and rotation (2).
NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Radius(0.5f), m_Height(2.0f), m_BaseOffset(0.0f), m_Speed(3.5f), m_AngularSpeed(120.0f),
      m_Heading(kInfinity), m_Acceleration(8.0f), m_StoppingDistance(0.0f), m_CrowdHandle(-1),
      m_DeactivatedLinkUserId(0), m_DeactivatedLink(0), m_ManagerIndex(-1), m_ObstacleAvoidanceType(4),
      m_WalkableMask(0xFFFFFFFFu), m_AvoidancePriority(50), m_AutoTraverseOffMeshLink(true), m_AutoBraking(true),
      m_AutoRepath(true), m_UpdateFlags(3)
{
}

void NavMeshAgent::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(NavMeshAgent), kTransformChanged, &HandleAgentTransformChanged,
                                              kIntMessageParameter);
}

void NavMeshAgent::IgnoreTransformChanges(bool ignore) { s_IgnoreTransformChanges = ignore; }

// Restores the saved settings alone. The crowd handle, manager index, heading and update flags
// describe the running agent and are left untouched.
void NavMeshAgent::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = true;
    m_AutoBraking = true;
    m_AutoRepath = true;
}

void NavMeshAgent::CheckConsistency()
{
    // Numbers no step can use (not finite, or a base point further than the Transform could say
    // anything of) are replaced, with one warning naming the agent and the field; the ranges
    // below then clamp as for any value.
    m_Speed = CheckLoadedFinite(*this, "speed", m_Speed, 3.5f);
    m_StoppingDistance = CheckLoadedFinite(*this, "stoppingDistance", m_StoppingDistance, 0.0f);
    m_Acceleration = CheckLoadedFinite(*this, "acceleration", m_Acceleration, 8.0f);
    m_AngularSpeed = CheckLoadedFinite(*this, "angularSpeed", m_AngularSpeed, 120.0f);
    m_Height = CheckLoadedFinite(*this, "height", m_Height, 2.0f);
    m_Radius = CheckLoadedFinite(*this, "radius", m_Radius, 0.5f);
    // The last argument is the replacement value: a finite offset is pulled to the nearest limit,
    // so 5e6 becomes 1e6, while NaN or infinity becomes 0.
    m_BaseOffset = CheckLoadedFloat(
        *this, "baseOffset", m_BaseOffset, -kMaxBaseOffset, kMaxBaseOffset,
        std::isfinite(m_BaseOffset) ? std::clamp(m_BaseOffset, -kMaxBaseOffset, kMaxBaseOffset) : 0.0f);
    // FillCrowdParams subtracts this from 99 and stores it in a byte, so a value outside 0 to 99
    // would wrap there.
    m_AvoidancePriority = std::clamp(m_AvoidancePriority, 0, 99);
    m_Speed = m_Speed > 0.0f ? std::min(m_Speed, kMaxAgentSpeed) : 0.0f;
    // The negated comparison also catches NaN, which compares false with everything; a plain <= 0
    // test would let it through.
    if (!(m_StoppingDistance > 0.0f))
        m_StoppingDistance = 0.0f;
    if (!(m_Acceleration > 0.0f))
        m_Acceleration = 0.0f;
    if (!(m_AngularSpeed > 0.0f))
        m_AngularSpeed = 0.0f;
    if (!(m_Height > kMinAgentSize))
        m_Height = kMinAgentSize;
    if (!(m_Radius > kMinAgentSize))
        m_Radius = kMinAgentSize;
}

// Fits the agent to the object's local bounds, measured from the local origin to the upper corner.
// For a box centred on the origin with extents 0.5, 1, 0.5 this gives radius 0.5, height 2 and
// base offset 1, which puts the base point at the bottom of the box.
void NavMeshAgent::SmartReset()
{
    Super::SmartReset();
    AABB bounds;
    if (GetGameObjectPtr() != nullptr && NavMeshLocalBounds(GetGameObject(), bounds))
    {
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        SetRadius(std::max(top.x, top.z));
        SetHeight(2.0f * top.y);
        SetBaseOffset(top.y);
    }
    else
    {
        SetRadius(0.5f);
        SetHeight(2.0f);
        SetBaseOffset(0.0f);
    }
}

// The values are repaired before they are pushed, so the crowd does not see raw loaded numbers.
// For an agent not yet in the crowd the push does nothing.
void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    CheckConsistency();
    PushCrowdParameters();
}

void NavMeshAgent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this, m_ManagerIndex);
    AddToCrowd();
}

// Undoes AddToManager in reverse order: the agent leaves the crowd first and is then unregistered,
// if it was registered at all.
void NavMeshAgent::RemoveFromManager()
{
    LeaveCrowd();
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_ManagerIndex != -1)
        manager->UnregisterAgent(m_ManagerIndex);
}

Transform* NavMeshAgent::GetTransformPtr() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Transform>() : nullptr;
}

CrowdAgentParams NavMeshAgent::FillCrowdParams() const
{
    const Transform* transform = GetTransformPtr();
    // Mirrored objects have negative scale, so absolute values are used. Without a Transform the
    // sizes count as unscaled.
    const Vector3f scale = transform != nullptr ? AbsVector(transform->GetWorldScaleLossy()) : Vector3f(1, 1, 1);
    CrowdAgentParams params;
    // The wider horizontal axis decides the radius, since the crowd takes one number for both.
    // Radius 0.5 with scale x 2 and z -3 gives 1.5.
    params.radius = std::max(m_Radius * std::max(scale.x, scale.z), kMinAgentSize);
    params.height = std::max(m_Height * scale.y, kMinAgentSize);
    // std::max returns its first argument when that is NaN, so a NaN from the scale would pass the
    // lines above; this test replaces it.
    if (!(params.radius > kMinAgentSize))
        params.radius = kMinAgentSize;
    if (!(params.height > kMinAgentSize))
        params.height = kMinAgentSize;
    params.maxAcceleration = m_Acceleration;
    params.maxSpeed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    params.includeFlags = m_WalkableMask;
    // The order is reversed for the crowd: a stored 0 is sent as 99 and a stored 99 as 0.
    params.avoidancePriority = uint8_t(99 - m_AvoidancePriority);
    params.obstacleAvoidanceType = uint8_t(std::clamp(m_ObstacleAvoidanceType, 0, 255));
    // Avoidance type 0 leaves the avoidance bit out altogether; the other bits copy the three
    // automatic settings.
    params.updateFlags = uint8_t((m_ObstacleAvoidanceType != 0 ? kCrowdObstacleAvoidance : 0) |
                                 (m_AutoTraverseOffMeshLink ? kCrowdAutoTraverseOffMesh : 0) |
                                 (m_AutoBraking ? kCrowdAutoBraking : 0) | (m_AutoRepath ? kCrowdAutoRepath : 0));
    return params;
}

// Must be called after a change to any value that FillCrowdParams reads, because the crowd is
// handed a filled structure and not a link to these fields.
void NavMeshAgent::PushCrowdParameters()
{
    if (CrowdManager* crowd = Crowd(); crowd != nullptr && m_CrowdHandle != -1)
        crowd->UpdateAgentParameters(m_CrowdHandle, FillCrowdParams());
}

void NavMeshAgent::SetBaseOffset(float value)
{
    m_BaseOffset = value;
    // The crowd parameters do not include the offset, so nothing is pushed. The agent keeps its
    // place on the mesh and the Transform moves to fit the new offset.
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent != nullptr && GetUpdatePosition())
        if (Transform* transform = GetTransformPtr())
            transform->SetPositionWithLocalOffset(agent->position, Vector3f(0, -m_BaseOffset, 0));
}

void NavMeshAgent::SetUpdatePosition(bool value)
{
    m_UpdateFlags = uint8_t(value ? m_UpdateFlags | 1 : m_UpdateFlags & ~1);
}

void NavMeshAgent::SetUpdateRotation(bool value)
{
    // Switching on what is already on must not clear the heading, which UpdateRotation carries
    // from step to step.
    if (value == GetUpdateRotation())
        return;
    m_UpdateFlags = uint8_t(value ? m_UpdateFlags | 2 : m_UpdateFlags & ~2);
    // The object may have been turned by other code while updates were off, so the next
    // UpdateRotation starts from the Transform's rotation.
    if (value)
        m_Heading = kInfinity;
}

void NavMeshAgent::AddToCrowd()
{
    // Agents join the crowd only while the world is playing, and an agent that already has a
    // handle is not added a second time.
    if (!Kavri::IsWorldPlaying || m_CrowdHandle != -1)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    CrowdManager* crowd = manager != nullptr ? manager->GetCrowd() : nullptr;
    if (manager == nullptr || manager->GetNavMesh() == nullptr || crowd == nullptr)
    {
        WarningString("Failed to create agent because there is no valid NavMesh");
        return;
    }
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    // The base point lies m_BaseOffset below the Transform in local space. Unrotated and unscaled
    // at height 5 with offset 1, the agent is placed at height 4.
    const Vector3f basePoint = transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0));
    if (!crowd->AddAgent(basePoint, FillCrowdParams(), m_CrowdHandle))
    {
        WarningStringObject("Failed to create agent because it is not close enough to the NavMesh", GetInstanceID());
        return;
    }
    m_Heading = kInfinity;
    // A newly added agent starts with the shared area costs. Costs set through SetAreaCost are
    // therefore replaced when the agent leaves and joins again, as in Warp.
    float costs[kMaxAreas];
    CopyNavMeshAreaCosts(costs);
    crowd->SetAgentAreaCosts(m_CrowdHandle, costs, int(kMaxAreas));
}

void NavMeshAgent::LeaveCrowd()
{
    if (CrowdManager* crowd = Crowd())
        crowd->RemoveAgent(m_CrowdHandle);
    // Cleared even when there is no crowd, so a handle cannot outlive the crowd it came from.
    m_CrowdHandle = -1;
}

// Guards the operations that make no sense off the mesh and logs an error naming the call. After
// it returns true, callers use the crowd and the agent without further null checks.
bool NavMeshAgent::RequireCrowd(const char* operation) const
{
    if (m_CrowdHandle != -1 && Crowd() != nullptr)
        return true;
    ErrorString(
        (std::string("\"") + operation + "\" can only be called on an active agent that has been placed on a NavMesh.")
            .c_str());
    return false;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    return RequireCrowd("SetDestination") && Crowd()->RequestMoveTarget(m_CrowdHandle, target);
}

// Returns infinity in all three parts outside the crowd, without logging an error.
Vector3f NavMeshAgent::GetDestination() const
{
    return m_CrowdHandle != -1 && Crowd() != nullptr ? Crowd()->GetDestination(m_CrowdHandle)
                                                     : Vector3f(kInfinity, kInfinity, kInfinity);
}

Vector3f NavMeshAgent::GetPathEndPosition() const
{
    // Outside the crowd there is no path end (not infinity, which scripts cannot compare).
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent != nullptr)
        return agent->corridor.GetTarget();
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

// Gives the place where the Transform would stand if it followed the agent. With position updates
// off, this can differ from the Transform's actual position.
Vector3f NavMeshAgent::GetNextPosition() const
{
    const Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return Vector3f::zero;
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr ? transform->TransformPointWithLocalOffset(agent->position, Vector3f(0, -m_BaseOffset, 0))
                            : transform->GetPosition();
}

void NavMeshAgent::SetNextPosition(const Vector3f& position)
{
    Transform* transform = GetTransformPtr();
    if (m_CrowdHandle == -1 || Crowd() == nullptr || transform == nullptr || !IsFiniteVector(position))
        return;
    // The positive offset converts a Transform position to a base point, the reverse of the
    // negative offset used when writing back.
    Crowd()->MoveAgent(m_CrowdHandle, transform->TransformPointWithLocalOffset(position, Vector3f(0, m_BaseOffset, 0)));
    // The position is read back from the crowd because the agent may not end up exactly where it
    // was asked to go.
    if (GetUpdatePosition())
        transform->SetPositionWithLocalOffset(Crowd()->GetAgent(m_CrowdHandle)->position,
                                              Vector3f(0, -m_BaseOffset, 0));
}

// This is the crowd's measured velocity. GetDesiredVelocity returns the desired one, and
// UpdateRotation turns by a third value, the agent's velocity.
Vector3f NavMeshAgent::GetVelocity() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr ? agent->measuredVelocity : Vector3f::zero;
}

void NavMeshAgent::SetVelocity(const Vector3f& velocity)
{
    if (m_CrowdHandle != -1 && Crowd() != nullptr && IsFiniteVector(velocity))
        Crowd()->SetAgentVelocity(m_CrowdHandle, velocity);
}

Vector3f NavMeshAgent::GetSteeringTarget() const
{
    if (m_CrowdHandle != -1 && Crowd() != nullptr)
        return Crowd()->GetSteeringTarget(m_CrowdHandle);
    const Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f::zero;
}

Vector3f NavMeshAgent::GetDesiredVelocity() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr ? agent->desiredVelocity : Vector3f::zero;
}

bool NavMeshAgent::HasPath() const
{
    return m_CrowdHandle != -1 && Crowd() != nullptr && Crowd()->HasPath(m_CrowdHandle);
}

// Infinity stands for an unknown distance, so a test such as remaining < stopping distance stays
// false for an agent outside the crowd.
float NavMeshAgent::GetRemainingDistance() const
{
    if (!RequireCrowd("GetRemainingDistance"))
        return kInfinity;
    return Crowd()->GetRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::IsPathPending() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr && (agent->flags & kCrowdAgentOnRequestList) != 0;
}

bool NavMeshAgent::IsPathStale() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    const NavMeshManager* manager = GetNavMeshManager();
    // The agent test must come first: a non-null agent was reached through the manager, so manager
    // is known to exist when it is used.
    return agent != nullptr && manager->GetNavMesh() != nullptr && agent->corridor.IsStale();
}

// Returns 0 for a complete path, 1 for a partial one and 2 for none or an invalid one. CopyPathTo
// casts the number to NavMeshPathStatus, so the two must keep the same values.
int NavMeshAgent::GetPathStatus() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || !agent->corridor.IsValid())
        return 2;
    return agent->corridor.IsPartial() ? 1 : 0;
}

bool NavMeshAgent::IsOnOffMeshLink() const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    return agent != nullptr && agent->state == kCrowdAgentOnOffMesh;
}

// Stop and Resume are one crowd call with opposite arguments; unlike ResetPath, neither asks the
// crowd to reset the path.
void NavMeshAgent::Stop()
{
    if (RequireCrowd("Stop"))
        Crowd()->Stop(m_CrowdHandle, true);
}

void NavMeshAgent::Resume()
{
    if (RequireCrowd("Resume"))
        Crowd()->Stop(m_CrowdHandle, false);
}

void NavMeshAgent::ResetPath()
{
    if (RequireCrowd("ResetPath"))
        Crowd()->ResetPath(m_CrowdHandle);
}

bool NavMeshAgent::Warp(const Vector3f& position)
{
    // Leaving first clears the handle, so a message caused by SetPosition finds no agent to move
    // in OnTransformChanged. AddToCrowd then looks for a place on the mesh at the new position.
    LeaveCrowd();
    // A position that is not finite is ignored, and the agent rejoins the crowd where the
    // Transform already stands.
    if (Transform* transform = GetTransformPtr(); transform != nullptr && IsFiniteVector(position))
        transform->SetPosition(position);
    AddToCrowd();
    return m_CrowdHandle != -1;
}

void NavMeshAgent::Move(const Vector3f& offset)
{
    if (!RequireCrowd("Move") || !IsFiniteVector(offset))
        return;
    // The offset is added to the agent's own position, not the Transform's, so Move also works
    // while position updates are off.
    Crowd()->MoveAgent(m_CrowdHandle, Crowd()->GetAgent(m_CrowdHandle)->position + offset);
    if (Transform* transform = GetTransformPtr(); transform != nullptr && GetUpdatePosition())
        transform->SetPositionWithLocalOffset(Crowd()->GetAgent(m_CrowdHandle)->position,
                                              Vector3f(0, -m_BaseOffset, 0));
}

bool NavMeshAgent::SetPath(const NavMeshPath& path)
{
    if (!RequireCrowd("SetPath"))
        return false;
    // An unusable path still has an effect: the agent's current path is dropped before false is
    // returned.
    if (path.status == NavMeshPathStatus::kInvalid || path.polygons.empty())
    {
        Crowd()->ResetPath(m_CrowdHandle);
        return false;
    }
    Crowd()->SetPath(m_CrowdHandle, path.sourcePosition, path.targetPosition, path.polygons.data(),
                     int(path.polygons.size()), path.status == NavMeshPathStatus::kPartial);
    const CrowdAgent* agent = Crowd()->GetAgent(m_CrowdHandle);
    // Success is judged by the result: the corridor must hold polygons and end at the requested
    // last one.
    return agent->corridor.GetPathCount() > 0 && agent->corridor.LastPoly() == path.polygons.back();
}

void NavMeshAgent::CopyPathTo(NavMeshPath& path) const
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    // Without an agent the polygons are emptied and the status set to invalid, while the source
    // and target positions keep their old values.
    if (agent == nullptr)
    {
        path.polygons.clear();
        path.status = NavMeshPathStatus::kInvalid;
        return;
    }
    const PolyRef* polygons = agent->corridor.GetPath();
    const size_t count = size_t(agent->corridor.GetPathCount());
    // Capacity is rounded up to a multiple of 32, so small changes in length need not reallocate:
    // 33 polygons reserve 64, and 32 reserve 32.
    path.polygons.reserve((count + 31) / 32 * 32);
    path.polygons.assign(polygons, polygons + count);
    path.sourcePosition = agent->corridor.GetPosition();
    path.targetPosition = agent->corridor.GetTarget();
    path.status = NavMeshPathStatus(GetPathStatus());
}

bool NavMeshAgent::DistanceToEdge(NavMeshQueryResult& result) const
{
    // The result is set to a failed one before any check, so a caller that ignores the return
    // value does not read old data.
    result = FailedNavMeshQueryResult();
    if (!RequireCrowd("DistanceToEdge"))
        return false;
    return NavMeshFindClosestEdge(*GetNavMeshManager(), result, Crowd()->GetAgent(m_CrowdHandle)->position,
                                  *Crowd()->GetAgentFilter(m_CrowdHandle));
}

bool NavMeshAgent::Raycast(const Vector3f& target, NavMeshQueryResult& result) const
{
    result = FailedNavMeshQueryResult();
    if (!RequireCrowd("Raycast"))
        return false;
    return NavMeshRaycast(*GetNavMeshManager(), result, Crowd()->GetAgent(m_CrowdHandle)->position, target,
                          *Crowd()->GetAgentFilter(m_CrowdHandle));
}

// Plans from the agent's position with its own filter and writes to path alone; the corridor it is
// following does not change. Returns 0 for a target that is not finite.
int NavMeshAgent::CalculatePolygonPath(const Vector3f& target, NavMeshPath& path) const
{
    if (!RequireCrowd("CalculatePolygonPath") || !IsFiniteVector(target))
        return 0;
    return NavMeshCalculatePolygonPath(*GetNavMeshManager(), path, Crowd()->GetAgent(m_CrowdHandle)->position, target,
                                       *Crowd()->GetAgentFilter(m_CrowdHandle));
}

// Expects an agent that is in the crowd, which SamplePathPosition checks beforehand. During a link
// crossing the link's own polygon is used in place of the corridor's first one.
uint32_t NavMeshAgent::CurrentPolygonMask() const
{
    const CrowdAgent* agent = Crowd()->GetAgent(m_CrowdHandle);
    const NavMesh* navMesh = GetNavMeshManager()->GetNavMesh();
    if (navMesh == nullptr)
        return 0;
    if (agent->state == kCrowdAgentOnOffMesh)
        return navMesh->PolyFlags(Crowd()->GetOffMeshState(m_CrowdHandle)->ref);
    return navMesh->PolyFlags(agent->corridor.FirstPoly());
}

// Walks ahead along the agent's known corners, up to maxDistance, and stops at the first polygon
// the mask excludes. True means something blocked the way; false means the stretch was clear or
// there was nothing to walk.
bool NavMeshAgent::SamplePathPosition(int32_t mask, float maxDistance, NavMeshQueryResult& result) const
{
    result = FailedNavMeshQueryResult();
    if (!RequireCrowd("SamplePathPosition"))
        return false;
    const CrowdAgent* agent = Crowd()->GetAgent(m_CrowdHandle);
    const uint32_t currentMask = CurrentPolygonMask();
    // The negated test treats NaN like zero or a negative distance: the answer is the agent's own
    // position at distance 0.
    if (agent->cornerCount == 0 || !(maxDistance > 0.0f))
    {
        result = NavMeshQueryResult{agent->position, Vector3f::zero, 0.0f, int32_t(currentMask), 0};
        return false;
    }
    // The filter is copied because narrowing the original would also change how the agent itself
    // moves. The mask can remove polygon types but not add ones the agent may not use.
    QueryFilter filter = *Crowd()->GetAgentFilter(m_CrowdHandle);
    filter.includeFlags &= uint32_t(mask);
    const NavMesh* navMesh = GetNavMeshManager()->GetNavMesh();
    const PolyRef first = agent->corridor.FirstPoly();
    // If the agent already stands on an excluded polygon, the walk is blocked at distance 0 and no
    // ray is cast.
    if (!filter.Passes(navMesh->PolyFlags(first)))
    {
        result = NavMeshQueryResult{agent->position, Vector3f::zero, 0.0f, int32_t(currentMask), 1};
        return true;
    }
    float walked = 0.0f;
    Vector3f from = agent->position;
    for (int i = 0; i < agent->cornerCount; ++i)
    {
        Vector3f to = agent->corners[i];
        const float segment = Magnitude(to - from);
        // Marks the segment in which the distance runs out. With maxDistance 5 and segments of 3
        // and 4, the first leaves 2 to go, so the second is cut at 2 / 4 of its length. The test
        // for a positive segment avoids dividing by zero.
        const bool last = segment >= maxDistance - walked;
        if (last && segment > 0.0f)
            to = from + (to - from) * ((maxDistance - walked) / segment);
        if (NavMeshRaycast(*GetNavMeshManager(), result, from, to, filter))
        {
            // The ray measures from the start of its own segment, so the length already walked is
            // added to give the distance from the agent.
            result.distance += walked;
            return true;
        }
        if (last)
        {
            result.distance = maxDistance;
            return false;
        }
        walked += segment;
        from = agent->corners[i];
    }
    // The corners ended before maxDistance was used up, so the distance is what was really walked.
    result.distance = walked;
    return false;
}

void NavMeshAgent::SetAreaCost(uint32_t area, float cost)
{
    // Tested before the crowd so that a bad index is reported as such, even for an agent that is
    // not placed.
    if (area >= kMaxAreas)
    {
        ErrorString("Area index out of bounds");
        return;
    }
    if (RequireCrowd("SetAreaCost"))
        Crowd()->SetAgentAreaCost(m_CrowdHandle, int(area), cost);
}

float NavMeshAgent::GetAreaCost(uint32_t area) const
{
    if (area >= kMaxAreas)
    {
        ErrorString("Area index out of bounds");
        return 0.0f;
    }
    if (!RequireCrowd("GetAreaCost"))
        return 0.0f;
    // Reads the agent's own filter, which holds the shared costs copied in AddToCrowd plus later
    // changes from SetAreaCost.
    return Crowd()->GetAgentFilter(m_CrowdHandle)->areaCosts[area];
}

bool NavMeshAgent::GetCurrentOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || agent->state != kCrowdAgentOnOffMesh)
        return false;
    const CrowdOffMeshState* state = Crowd()->GetOffMeshState(m_CrowdHandle);
    const OffMeshConnection* connection = GetNavMeshManager()->GetNavMesh()->OffMeshConnectionByRef(state->ref);
    if (connection == nullptr)
        return false;
    FillLinkData(*connection, data);
    // The end points come from the crowd's record of this crossing and not from the connection.
    data.startPos = state->connectionStart;
    data.endPos = state->connectionEnd;
    return true;
}

bool NavMeshAgent::GetNextOffMeshLinkData(OffMeshLinkData& data) const
{
    data = OffMeshLinkData();
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || !agent->corridor.IsValid())
        return false;
    const NavMesh* navMesh = GetNavMeshManager()->GetNavMesh();
    const PolyRef* path = agent->corridor.GetPath();
    // Starts at 1 because index 0 is the polygon the agent is on, and because the end points are
    // worked out from the polygon before the link. The first link found decides the result.
    for (int i = 1; i < agent->corridor.GetPathCount(); ++i)
    {
        const OffMeshConnection* connection = navMesh->OffMeshConnectionByRef(path[i]);
        if (connection == nullptr)
            continue;
        FillLinkData(*connection, data);
        if (NavStatusFailed(navMesh->OffMeshEndPoints(path[i - 1], path[i], data.startPos, data.endPos)))
        {
            // FillLinkData has already written to data, so it is reset to keep half-filled values
            // from reaching the caller.
            data = OffMeshLinkData();
            return false;
        }
        return true;
    }
    return false;
}

void NavMeshAgent::ActivateCurrentOffMeshLink(bool activated)
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    if (agent == nullptr || agent->state != kCrowdAgentOnOffMesh)
        return;
    NavMeshManager* manager = GetNavMeshManager();
    // Switching off remembers the link and its owner, so that a later call to switch on reaches
    // the same link. Both calls need the agent to be on a link.
    if (!activated)
    {
        m_DeactivatedLink = Crowd()->GetOffMeshState(m_CrowdHandle)->ref;
        // Zeroed before the lookup so that an id from an earlier link cannot remain if none is
        // written; 0 means no owner.
        m_DeactivatedLinkUserId = 0;
        manager->GetNavMesh()->OffMeshUserId(m_DeactivatedLink, m_DeactivatedLinkUserId);
    }
    // A link that belongs to an OffMeshLink component is switched through that component. Any
    // other link, or one whose owner no longer resolves, is switched directly in the manager.
    Object* owner = m_DeactivatedLinkUserId != 0 ? Object::IDToPointer(m_DeactivatedLinkUserId) : nullptr;
    if (owner != nullptr && owner->IsDerivedFrom(ClassID(OffMeshLink)))
        static_cast<OffMeshLink*>(owner)->SetActivated(activated);
    else
        manager->SetOffMeshLinkActivated(m_DeactivatedLink, activated);
    if (activated)
    {
        m_DeactivatedLink = 0;
        m_DeactivatedLinkUserId = 0;
    }
}

void NavMeshAgent::CompleteOffMeshLink()
{
    if (RequireCrowd("CompleteOffMeshLink"))
        Crowd()->CompleteOffMeshLink(m_CrowdHandle);
}

void NavMeshAgent::SetCurrentOffMeshLinkRef(PolyRef ref)
{
    if (m_CrowdHandle != -1 && Crowd() != nullptr)
        Crowd()->SetOffMeshReference(m_CrowdHandle, ref);
}

// Copies the crowd's result to the Transform after a step. The writes send no notification, so the
// returned bits, 1 for position and 2 for rotation, tell the caller what was written.
int NavMeshAgent::UpdateTransform(float dt)
{
    const CrowdAgent* agent = Crowd() != nullptr ? Crowd()->GetAgent(m_CrowdHandle) : nullptr;
    Transform* transform = GetTransformPtr();
    if (agent == nullptr || transform == nullptr)
        return 0;
    int mask = 0;
    if (GetUpdatePosition())
    {
        transform->SetPositionWithoutNotification(
            transform->TransformPointWithLocalOffset(agent->position, Vector3f(0, -m_BaseOffset, 0)));
        mask |= 1;
    }
    if (GetUpdateRotation())
    {
        UpdateRotation(dt);
        mask |= 2;
    }
    return mask;
}

void NavMeshAgent::UpdateRotation(float dt)
{
    Transform* transform = GetTransformPtr();
    // Infinity marks a heading that must be taken from the Transform. Afterwards it is carried
    // along in radians, so it need not be derived from the quaternion again.
    if (m_Heading == kInfinity)
        m_Heading = QuaternionToEuler(transform->GetRotation()).y;
    const Vector3f velocity = Crowd()->GetAgent(m_CrowdHandle)->velocity;
    const float speedSqr = velocity.x * velocity.x + velocity.z * velocity.z;
    // Below a speed of about 0.03 the direction of movement means little, so the heading is kept
    // and a standing agent does not twitch.
    if (speedSqr > 0.001f)
    {
        // Heading 0 looks along +z, which is why x comes first: a velocity along +x gives a
        // quarter turn.
        const float target = std::atan2(velocity.x, velocity.z);
        const float d = DeltaAngleRad(m_Heading, target);
        // The turn rate is the angular speed in radians, or less when the angle left is small. At
        // 120 degrees per second the limit is about 2.09; with speed 3 and 0.5 left, 4 * 0.5 = 2
        // is used, and a dt of 0.02 turns by 0.04.
        const float step =
            std::min(m_AngularSpeed / 360.0f * 2.0f * kPi, (std::sqrt(speedSqr) + 1.0f) * std::fabs(d)) * dt;
        // The step is capped at the remaining angle, so a long dt cannot swing the agent past its
        // target.
        m_Heading += (d >= 0.0f ? 1.0f : -1.0f) * std::min(std::fabs(d), step);
    }
    // Builds a rotation about the y axis alone, so any tilt of the object is removed, even when
    // the agent is not moving.
    transform->SetRotationWithoutNotification(
        Quaternionf(0, std::sin(m_Heading * 0.5f), 0, std::cos(m_Heading * 0.5f)));
}

// Carries changes made by other code into the crowd. Position and rotation are taken over only
// while the agent drives them itself; otherwise the Transform may move freely without pulling the
// agent along.
void NavMeshAgent::OnTransformChanged(int flags)
{
    CrowdManager* crowd = Crowd();
    Transform* transform = GetTransformPtr();
    if (crowd == nullptr || m_CrowdHandle == -1 || transform == nullptr)
        return;
    if (GetUpdatePosition() && (flags & 1))
        crowd->SetAgentPosition(m_CrowdHandle, transform->TransformPoint(Vector3f(0, -m_BaseOffset, 0)));
    // The new rotation is not read here; the next UpdateRotation picks it up.
    if (GetUpdateRotation() && (flags & 2))
        m_Heading = kInfinity;
    // Handled whatever the update flags say, because the radius and height sent to the crowd
    // depend on the Transform's world scale.
    if (flags & 8)
    {
        CheckConsistency();
        PushCrowdParameters();
    }
}

// The names and the order are the saved layout, so changing either affects data already stored.
// Runtime state such as the crowd handle, heading and update flags is not saved.
template<class TransferFunction> void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink");
    transfer.Transfer(m_AutoBraking, "m_AutoBraking");
    transfer.Transfer(m_AutoRepath, "m_AutoRepath");
    // Follows the three bool fields so that the next value starts on an aligned position; moving a
    // bool past this point changes the layout.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

IMPLEMENT_REGISTER_CLASS_HAS_INIT(NavMeshAgent)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
