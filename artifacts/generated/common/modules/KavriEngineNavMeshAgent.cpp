// KavriEngine.NavMeshAgent: the agent component's settings (each setter refuses a value that is
// not finite and clamps one outside its range, with a message naming the agent and the field, and
// hands it to the crowd), its destination, path and place on the navigation mesh, and the
// off-mesh links it crosses. Operations that need the crowd log their message and answer false,
// zero or nothing outside it (Runtime/Navigation/NavMeshAgent.h).
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshScriptQueries.h"
#include "artifacts/generated/ScriptValueChecks.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Each call turns the managed object into its native agent here and then works on that agent,
// which holds all the state. Float settings take a longer way through SetAgentValue, which checks
// and limits them before calling the agent's setter by member pointer. Flags, integers and vectors
// are handed over directly, with casts where script and agent differ in sign. Calls that take a
// path object resolve it through AgentPathArgument after the agent itself.
NavMeshAgent& AgentSelf(MonoObject* self) { return ScriptingSelf<NavMeshAgent>(self); }

// Gives the native path inside the managed object, not a copy, so what CopyPathTo and
// CalculatePath write through the reference is what the script later reads from its path. A null
// object raises before the lookup.
NavMeshPath& AgentPathArgument(MonoObject* path)
{
    if (path == nullptr)
        Scripting::RaiseNullException("(null)");
    return WrappedValueSelf<NavMeshPath>(path);
}

// A script's size, speed or distance: refused when not finite, clamped into the agent's range
// (with one message naming the agent and the field each time), then handed to the agent.
constexpr float kMaxAgentValue = 1e15f;
// The base point stays within this of the Transform: further, the agent's place on the mesh says
// nothing of where its game object stands.
constexpr float kMaxBaseOffset = 1e6f;

// One route for the float setters, with the agent's setter passed as a member pointer. With the
// range 0 to 1e15, a speed of -3 is stored as 0 and 2e15 as 1e15, while 3.5 passes unchanged.
void SetAgentValue(MonoObject* self, void (NavMeshAgent::*set)(float), const char* field, float value, float low,
                   float high)
{
    NavMeshAgent& agent = AgentSelf(self);
    // The finite test has to come first: NaN compares false with both bounds, so a range
    // comparison cannot place it. A refused value never reaches the setter, and the agent keeps
    // its former one.
    if (IsFiniteSetting(agent, "NavMeshAgent", field, value))
        (agent.*set)(ClampedSetting(agent, "NavMeshAgent", field, value, low, high));
}

float NavMeshAgent_CUSTOM_get_stoppingDistance(MonoObject* self) { return AgentSelf(self).GetStoppingDistance(); }
void NavMeshAgent_CUSTOM_set_stoppingDistance(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetStoppingDistance, "stoppingDistance", value, 0.0f, kMaxAgentValue);
}
float NavMeshAgent_CUSTOM_get_baseOffset(MonoObject* self) { return AgentSelf(self).GetBaseOffset(); }
// The one float setting here that may be negative, so its range is symmetric: -2 is kept and -2e6
// becomes -1e6.
void NavMeshAgent_CUSTOM_set_baseOffset(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetBaseOffset, "baseOffset", value, -kMaxBaseOffset, kMaxBaseOffset);
}
float NavMeshAgent_CUSTOM_get_speed(MonoObject* self) { return AgentSelf(self).GetSpeed(); }
void NavMeshAgent_CUSTOM_set_speed(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetSpeed, "speed", value, 0.0f, kMaxAgentValue);
}
float NavMeshAgent_CUSTOM_get_angularSpeed(MonoObject* self) { return AgentSelf(self).GetAngularSpeed(); }
// The lower bound of 0 means a negative value becomes no turning at all, not turning the other
// way.
void NavMeshAgent_CUSTOM_set_angularSpeed(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetAngularSpeed, "angularSpeed", value, 0.0f, kMaxAgentValue);
}
float NavMeshAgent_CUSTOM_get_acceleration(MonoObject* self) { return AgentSelf(self).GetAcceleration(); }
void NavMeshAgent_CUSTOM_set_acceleration(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetAcceleration, "acceleration", value, 0.0f, kMaxAgentValue);
}
float NavMeshAgent_CUSTOM_get_radius(MonoObject* self) { return AgentSelf(self).GetRadius(); }
// The lower bound is above zero, unlike the speeds and distances: a radius of 0 or -1 is stored as
// 0.00001, so the agent keeps a positive size.
void NavMeshAgent_CUSTOM_set_radius(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetRadius, "radius", value, 1e-5f, kMaxAgentValue);
}
float NavMeshAgent_CUSTOM_get_height(MonoObject* self) { return AgentSelf(self).GetHeight(); }
// Same positive minimum as the radius, so a height of 0 becomes 0.00001.
void NavMeshAgent_CUSTOM_set_height(MonoObject* self, float value)
{
    SetAgentValue(self, &NavMeshAgent::SetHeight, "height", value, 1e-5f, kMaxAgentValue);
}
bool NavMeshAgent_CUSTOM_get_autoTraverseOffMeshLink(MonoObject* self)
{
    return AgentSelf(self).GetAutoTraverseOffMeshLink();
}
void NavMeshAgent_CUSTOM_set_autoTraverseOffMeshLink(MonoObject* self, bool value)
{
    AgentSelf(self).SetAutoTraverseOffMeshLink(value);
}
bool NavMeshAgent_CUSTOM_get_autoBraking(MonoObject* self) { return AgentSelf(self).GetAutoBraking(); }
void NavMeshAgent_CUSTOM_set_autoBraking(MonoObject* self, bool value) { AgentSelf(self).SetAutoBraking(value); }
bool NavMeshAgent_CUSTOM_get_autoRepath(MonoObject* self) { return AgentSelf(self).GetAutoRepath(); }
void NavMeshAgent_CUSTOM_set_autoRepath(MonoObject* self, bool value) { AgentSelf(self).SetAutoRepath(value); }
bool NavMeshAgent_CUSTOM_get_updatePosition(MonoObject* self) { return AgentSelf(self).GetUpdatePosition(); }
void NavMeshAgent_CUSTOM_set_updatePosition(MonoObject* self, bool value) { AgentSelf(self).SetUpdatePosition(value); }
bool NavMeshAgent_CUSTOM_get_updateRotation(MonoObject* self) { return AgentSelf(self).GetUpdateRotation(); }
void NavMeshAgent_CUSTOM_set_updateRotation(MonoObject* self, bool value) { AgentSelf(self).SetUpdateRotation(value); }
int32_t NavMeshAgent_CUSTOM_get_obstacleAvoidanceType(MonoObject* self)
{
    return AgentSelf(self).GetObstacleAvoidanceType();
}
// The number goes to the agent as the script gave it; SetAgentValue handles floats only, so no
// range is applied or message logged at this level.
void NavMeshAgent_CUSTOM_set_obstacleAvoidanceType(MonoObject* self, int32_t value)
{
    AgentSelf(self).SetObstacleAvoidanceType(value);
}
int32_t NavMeshAgent_CUSTOM_get_avoidancePriority(MonoObject* self) { return AgentSelf(self).GetAvoidancePriority(); }
void NavMeshAgent_CUSTOM_set_avoidancePriority(MonoObject* self, int32_t value)
{
    AgentSelf(self).SetAvoidancePriority(value);
}
// The mask is unsigned in the agent and signed in the script. The casts in this pair carry the
// bits over both ways, so -1 is handed over as 0xFFFFFFFF and that mask reads back as -1.
int32_t NavMeshAgent_CUSTOM_get_areaMask(MonoObject* self) { return int32_t(AgentSelf(self).GetWalkableMask()); }
void NavMeshAgent_CUSTOM_set_areaMask(MonoObject* self, int32_t value)
{
    AgentSelf(self).SetWalkableMask(uint32_t(value));
}

// The agent's own answer is returned, so the script can tell whether the request was taken. The
// path that follows is read separately, through pathPending, hasPath and pathStatus.
bool NavMeshAgent_CUSTOM_SetDestination(MonoObject* self, const Vector3f& target)
{
    return AgentSelf(self).SetDestination(target);
}
// Vector results are written through a reference the script supplies instead of being returned;
// the vector getters below follow the same convention, and their signatures must keep it to match
// the managed side.
void NavMeshAgent_CUSTOM_get_destination(MonoObject* self, Vector3f& value)
{
    value = AgentSelf(self).GetDestination();
}
void NavMeshAgent_CUSTOM_get_velocity(MonoObject* self, Vector3f& value) { value = AgentSelf(self).GetVelocity(); }
void NavMeshAgent_CUSTOM_set_velocity(MonoObject* self, const Vector3f& value) { AgentSelf(self).SetVelocity(value); }
void NavMeshAgent_CUSTOM_get_nextPosition(MonoObject* self, Vector3f& value)
{
    value = AgentSelf(self).GetNextPosition();
}
void NavMeshAgent_CUSTOM_set_nextPosition(MonoObject* self, const Vector3f& value)
{
    AgentSelf(self).SetNextPosition(value);
}
void NavMeshAgent_CUSTOM_get_steeringTarget(MonoObject* self, Vector3f& value)
{
    value = AgentSelf(self).GetSteeringTarget();
}
void NavMeshAgent_CUSTOM_get_desiredVelocity(MonoObject* self, Vector3f& value)
{
    value = AgentSelf(self).GetDesiredVelocity();
}
void NavMeshAgent_CUSTOM_get_pathEndPosition(MonoObject* self, Vector3f& value)
{
    value = AgentSelf(self).GetPathEndPosition();
}
float NavMeshAgent_CUSTOM_get_remainingDistance(MonoObject* self) { return AgentSelf(self).GetRemainingDistance(); }
bool NavMeshAgent_CUSTOM_get_isOnOffMeshLink(MonoObject* self) { return AgentSelf(self).IsOnOffMeshLink(); }
bool NavMeshAgent_CUSTOM_get_hasPath(MonoObject* self) { return AgentSelf(self).HasPath(); }
bool NavMeshAgent_CUSTOM_get_pathPending(MonoObject* self) { return AgentSelf(self).IsPathPending(); }
bool NavMeshAgent_CUSTOM_get_isPathStale(MonoObject* self) { return AgentSelf(self).IsPathStale(); }
// Returned as a plain integer, so its numbers must agree with those the managed side gives the
// path states.
int32_t NavMeshAgent_CUSTOM_get_pathStatus(MonoObject* self) { return AgentSelf(self).GetPathStatus(); }
bool NavMeshAgent_CUSTOM_get_isOnNavMesh(MonoObject* self) { return AgentSelf(self).IsOnNavMesh(); }

void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(MonoObject* self, bool activated)
{
    AgentSelf(self).ActivateCurrentOffMeshLink(activated);
}
// The struct goes back by value, so its native layout has to match the managed one. There is no
// success flag: the script must judge from the contents of data whether there was a link.
OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkData(MonoObject* self)
{
    OffMeshLinkData data;
    AgentSelf(self).GetCurrentOffMeshLinkData(data);
    return data;
}
// Works like the call above but asks for the link ahead, with its own local struct, so the two
// results do not share storage.
OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkData(MonoObject* self)
{
    OffMeshLinkData data;
    AgentSelf(self).GetNextOffMeshLinkData(data);
    return data;
}
void NavMeshAgent_CUSTOM_CompleteOffMeshLink(MonoObject* self) { AgentSelf(self).CompleteOffMeshLink(); }

bool NavMeshAgent_CUSTOM_Warp(MonoObject* self, const Vector3f& position) { return AgentSelf(self).Warp(position); }
void NavMeshAgent_CUSTOM_Move(MonoObject* self, const Vector3f& offset) { AgentSelf(self).Move(offset); }
void NavMeshAgent_CUSTOM_Stop(MonoObject* self) { AgentSelf(self).Stop(); }
void NavMeshAgent_CUSTOM_Resume(MonoObject* self) { AgentSelf(self).Resume(); }
void NavMeshAgent_CUSTOM_ResetPath(MonoObject* self) { AgentSelf(self).ResetPath(); }

bool NavMeshAgent_CUSTOM_SetPath(MonoObject* self, MonoObject* path)
{
    // The agent is resolved in a statement of its own, ahead of the path. That fixes the order of
    // failures: with both a bad agent and a null path, the agent's error is the one raised.
    NavMeshAgent& agent = AgentSelf(self);
    return agent.SetPath(AgentPathArgument(path));
}
void NavMeshAgent_CUSTOM_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshAgent& agent = AgentSelf(self);
    // Here the path is the target: the agent writes into the caller's native path, which therefore
    // has to exist already.
    agent.CopyPathTo(AgentPathArgument(path));
}
// hit is filled by the agent alone; this binding does not preset it, so any failure contents come
// from DistanceToEdge.
bool NavMeshAgent_CUSTOM_FindClosestEdge(MonoObject* self, NavMeshQueryResult& hit)
{
    return AgentSelf(self).DistanceToEdge(hit);
}
bool NavMeshAgent_CUSTOM_Raycast(MonoObject* self, const Vector3f& target, NavMeshQueryResult& hit)
{
    return AgentSelf(self).Raycast(target, hit);
}
bool NavMeshAgent_CUSTOM_CalculatePath(MonoObject* self, const Vector3f& target, MonoObject* path)
{
    NavMeshAgent& agent = AgentSelf(self);
    // The agent answers with a number and the script wants a yes or no: 0 gives false, 1 or more
    // gives true. NavMesh's CalculatePathInternal returns its number unreduced.
    return agent.CalculatePolygonPath(target, AgentPathArgument(path)) > 0;
}
bool NavMeshAgent_CUSTOM_SamplePathPosition(MonoObject* self, int32_t areaMask, float maxDistance,
                                            NavMeshQueryResult& hit)
{
    // The mask stays signed here, unlike in set_areaMask, because it is passed on as the int32_t
    // the script gave.
    return AgentSelf(self).SamplePathPosition(areaMask, maxDistance, hit);
}
void NavMeshAgent_CUSTOM_SetAreaCost(MonoObject* self, int32_t area, float cost)
{
    // Applies to this agent, whereas NavMesh's SetAreaCost changes the shared area table. The
    // index is cast to unsigned, so -1 arrives as 4294967295, and the cost does not pass through
    // SetAgentValue.
    AgentSelf(self).SetAreaCost(uint32_t(area), cost);
}
float NavMeshAgent_CUSTOM_GetAreaCost(MonoObject* self, int32_t area)
{
    // Uses the same index cast as the setter, so both address the same area for a given script
    // value.
    return AgentSelf(self).GetAreaCost(uint32_t(area));
}
} // namespace
