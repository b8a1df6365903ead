#pragma once
// NavMeshAgent (class 195): lets its game object walk on the navigation mesh. While it is enabled
// and active it is registered with the navigation manager and, once the world plays and a mesh
// lies near it, owns one agent of the crowd; each frame the crowd's position and heading are
// written back into its Transform (the base point, base offset below the origin, on the crowd
// position; the yaw turned toward the direction of travel at the angular speed).
//
// Invariants:
// - The crowd handle is -1 exactly while the agent is not in the crowd; operations that need the
//   crowd log "\"<Operation>\" can only be called on an active agent that has been placed on a
//   NavMesh." and answer false, 0, nothing or +inf (remaining distance).
// - Settings are kept within their ranges by CheckConsistency (priority 0..99, speed 0..1e15,
//   non-negative acceleration, angular speed and stopping distance, radius and height at least
//   1e-5, base offset within ±1e6) and pushed to the crowd agent after every change; a value
//   that is not a finite number takes its default first, with a warning naming the field.
#include <cstdint>
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/CrowdManager.h"
#include "External/NavigationKit/PolyRef.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

struct NavMeshPath;
struct NavMeshQueryResult;
class Transform;

// The record the off-mesh link queries fill (40 bytes, as scripts see it).
struct OffMeshLinkData
{
    int32_t valid = 0;
    int32_t activated = 0;
    int32_t instanceID = 0;
    int32_t linkType = 0;
    Vector3f startPos;
    Vector3f endPos;
};
static_assert(sizeof(OffMeshLinkData) == 40, "the managed record is 40 bytes");

class NavMeshAgent : public Behaviour
{
    REGISTER_CLASS(NavMeshAgent, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NavMeshAgent)

public:
    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SmartReset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Settings ---
    float GetRadius() const { return m_Radius; }
    void SetRadius(float value) { ChangeSetting(m_Radius, value); }
    float GetHeight() const { return m_Height; }
    void SetHeight(float value) { ChangeSetting(m_Height, value); }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float value) { ChangeSetting(m_Speed, value); }
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetAngularSpeed(float value) { ChangeSetting(m_AngularSpeed, value); }
    float GetAcceleration() const { return m_Acceleration; }
    void SetAcceleration(float value) { ChangeSetting(m_Acceleration, value); }
    float GetStoppingDistance() const { return m_StoppingDistance; }
    void SetStoppingDistance(float value) { ChangeSetting(m_StoppingDistance, value); }
    uint32_t GetWalkableMask() const { return m_WalkableMask; }
    void SetWalkableMask(uint32_t value) { ChangeSetting(m_WalkableMask, value); }
    int GetObstacleAvoidanceType() const { return m_ObstacleAvoidanceType; }
    void SetObstacleAvoidanceType(int value) { ChangeSetting(m_ObstacleAvoidanceType, value); }
    int GetAvoidancePriority() const { return m_AvoidancePriority; }
    void SetAvoidancePriority(int value) { ChangeSetting(m_AvoidancePriority, value); }
    bool GetAutoTraverseOffMeshLink() const { return m_AutoTraverseOffMeshLink; }
    void SetAutoTraverseOffMeshLink(bool value) { ChangeSetting(m_AutoTraverseOffMeshLink, value); }
    bool GetAutoBraking() const { return m_AutoBraking; }
    void SetAutoBraking(bool value) { ChangeSetting(m_AutoBraking, value); }
    bool GetAutoRepath() const { return m_AutoRepath; }
    void SetAutoRepath(bool value) { ChangeSetting(m_AutoRepath, value); }
    float GetBaseOffset() const { return m_BaseOffset; }
    void SetBaseOffset(float value);
    bool GetUpdatePosition() const { return (m_UpdateFlags & 1) != 0; }
    void SetUpdatePosition(bool value);
    bool GetUpdateRotation() const { return (m_UpdateFlags & 2) != 0; }
    void SetUpdateRotation(bool value);
    float GetHeading() const { return m_Heading; }

    // The crowd's parameters for this agent (scaled by the transform's lossy scale).
    CrowdAgentParams FillCrowdParams() const;

    // --- Crowd ---
    int GetCrowdHandle() const { return m_CrowdHandle; }
    bool IsOnNavMesh() const { return m_CrowdHandle != -1; }
    int& ManagerIndex() { return m_ManagerIndex; }
    // Joins the crowd at the base point when the world plays and a mesh is loaded (warnings
    // otherwise); LeaveCrowd gives the crowd agent back.
    void AddToCrowd();
    void LeaveCrowd();

    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    Vector3f GetPathEndPosition() const;
    Vector3f GetNextPosition() const;
    void SetNextPosition(const Vector3f& position);
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetSteeringTarget() const;
    Vector3f GetDesiredVelocity() const;
    bool HasPath() const;
    float GetRemainingDistance() const;
    bool IsPathPending() const;
    bool IsPathStale() const;
    int GetPathStatus() const;
    bool IsOnOffMeshLink() const;
    void Stop();
    void Resume();
    void ResetPath();
    bool Warp(const Vector3f& position);
    void Move(const Vector3f& offset);
    bool SetPath(const NavMeshPath& path);
    void CopyPathTo(NavMeshPath& path) const;
    bool DistanceToEdge(NavMeshQueryResult& result) const;
    bool Raycast(const Vector3f& target, NavMeshQueryResult& result) const;
    int CalculatePolygonPath(const Vector3f& target, NavMeshPath& path) const;
    bool SamplePathPosition(int32_t mask, float maxDistance, NavMeshQueryResult& result) const;
    void SetAreaCost(uint32_t area, float cost);
    float GetAreaCost(uint32_t area) const;
    bool GetCurrentOffMeshLinkData(OffMeshLinkData& data) const;
    bool GetNextOffMeshLinkData(OffMeshLinkData& data) const;
    void ActivateCurrentOffMeshLink(bool activated);
    void CompleteOffMeshLink();
    void SetCurrentOffMeshLinkRef(PolyRef ref);

    // --- Frame ---
    // Writes the crowd position and heading into the Transform without notification; the change
    // mask (bit 0 position, bit 1 rotation) for the manager to send.
    int UpdateTransform(float dt);
    void OnTransformChanged(int flags);
    // While true, transform changes do not reach agents (the manager sends their own moves).
    static void IgnoreTransformChanges(bool ignore);

private:
    template<class T> void ChangeSetting(T& field, T value)
    {
        field = value;
        CheckConsistency();
        PushCrowdParameters();
    }
    void PushCrowdParameters();
    void UpdateRotation(float dt);
    bool RequireCrowd(const char* operation) const;
    Transform* GetTransformPtr() const;
    uint32_t CurrentPolygonMask() const;

    float m_Radius;
    float m_Height;
    float m_BaseOffset;
    float m_Speed;
    float m_AngularSpeed;
    float m_Heading;
    float m_Acceleration;
    float m_StoppingDistance;
    int m_CrowdHandle;
    int m_DeactivatedLinkUserId;
    PolyRef m_DeactivatedLink;
    int m_ManagerIndex;
    int m_ObstacleAvoidanceType;
    uint32_t m_WalkableMask;
    int m_AvoidancePriority;
    bool m_AutoTraverseOffMeshLink;
    bool m_AutoBraking;
    bool m_AutoRepath;
    uint8_t m_UpdateFlags;
};
