/*
 * Computes the wind that zones exert on a box and sums it over a shared list of zones. The list
 * lives between the start-up and shutdown callbacks; AddToManager and RemoveFromManager link and
 * unlink a zone's own node, so listing allocates nothing. Two sums read it: ComputeWindFromZones
 * takes steady wind from zones of one mode, while ComputeTotalWindForce takes the pulsing force of
 * both kinds at the level's time. Both give zero while there is no list.
 */
#include "Runtime/Terrain/WindZone.h"
#include <cmath>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Intersection.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
WindZoneList* s_WindZones = nullptr;

void CreateWindZoneList() { s_WindZones = KAVRI_NEW(WindZoneList, kMemPhysics)(); }

// The list's destructor unlinks the zones still in it, so none keeps links into freed memory.
void DestroyWindZoneList()
{
    KAVRI_DELETE(s_WindZones, kMemPhysics);
    s_WindZones = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_WindZoneListCallbacks(&CreateWindZoneList, &DestroyWindZoneList);

constexpr float kWindPi = 3.1415927f;
} // namespace

WindZoneList* GetWindZoneList() { return s_WindZones; }

// The settings have no initialisers in the class, so Reset gives them their first values.
WindZone::WindZone(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_Node(this) { Reset(); }

void WindZone::Reset()
{
    Super::Reset();
    m_Mode = kWindZoneDirectional;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

void WindZone::AddToManager()
{
    // Unlinking first makes a repeated add move the zone to the end instead of linking its node
    // twice.
    m_Node.RemoveFromList();
    if (s_WindZones != nullptr)
        s_WindZones->push_back(m_Node);
}

void WindZone::RemoveFromManager() { m_Node.RemoveFromList(); }

Vector3f WindZone::Position() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f WindZone::WindAxis() const
{
    const Transform* transform = QueryComponent<Transform>();
    return transform != nullptr ? Normalize(transform->TransformDirection(Vector3f(0, 0, 1))) : Vector3f(0, 0, 1);
}

Vector3f WindZone::EvaluationPoint(const AABB& bounds)
{
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // Full height, so a quarter of it is half the extent: centre 10 and extent 4 give 10 + 8 *
    // 0.25 = 12, with the top at 14.
    const float height = (c.y + e.y) - (c.y - e.y);
    return Vector3f(c.x, c.y + height * 0.25f, c.z);
}

float WindZone::SphericalReach(const AABB& bounds) const
{
    // Measured to the nearest point of the box, so a zone inside it has reach 1. With radius 20
    // and distance 10 the reach is 1 - 100 / 400 = 0.75.
    const float squaredDistance = CalculateSqrDistancePointAABB(Position(), bounds);
    return 1.0f - squaredDistance / (m_Radius * m_Radius);
}

// A zone sitting on the evaluation point has no outward direction: it blows nowhere there.
Vector3f WindZone::OutwardDirection(const AABB& bounds) const
{
    return NormalizeSafe(EvaluationPoint(bounds) - Position());
}

bool WindZone::ComputeWindVector(const AABB& bounds, Vector4f& out) const
{
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f axis = WindAxis();
        out = Vector4f(axis.x, axis.y, axis.z, m_WindMain);
        return true;
    }
    // Not above 0 includes not a number: a zero radius reaches nothing.
    if (!(SphericalReach(bounds) > 0.0f))
        return false;
    const Vector3f direction = OutwardDirection(bounds);
    // The strength is not faded by distance here, unlike in ComputeWindForce; reach only decides
    // whether the zone counts.
    out = Vector4f(direction.x, direction.y, direction.z, m_WindMain);
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& bounds, float time) const
{
    const Vector3f& c = bounds.GetCenter();
    // The box's x and z shift the phase by 0.1 per world unit, so trees standing apart do not
    // pulse in step.
    const float phase = c.x * 0.1f + static_cast<float>(m_WindPulseFrequency * (time * kWindPi)) + c.z * 0.1f;
    const float sum = std::cos(phase * 0.375f) + std::cos(phase) + std::cos(phase * 0.05f);
    // The three cosines sum to between -3 and 3, so a magnitude of 0.5 keeps the pulse between
    // about 0.5 and 1.5. At phase 0 it is 1 + 0.5 * 0.999 = 1.4995.
    const float pulse = 1.0f + m_WindPulseMagnitude * (0.333f * sum);
    if (m_Mode == kWindZoneDirectional)
    {
        const Vector3f axis = WindAxis();
        const Vector3f force = axis * (m_WindMain * pulse);
        return Vector4f(force.x, force.y, force.z, m_WindTurbulence * pulse);
    }
    const float reach = SphericalReach(bounds);
    if (!(reach > 0.0f))
        return Vector4f(0, 0, 0, 0);
    // Scales force and turbulence alike: reach 0.75 and pulse 1.2 give 0.9.
    const float fade = reach * pulse;
    const Vector3f force = OutwardDirection(bounds) * m_WindMain * fade;
    return Vector4f(force.x, force.y, force.z, m_WindTurbulence * fade);
}

Vector3f ComputeWindFromZones(const AABB& bounds, int32_t mode)
{
    Vector3f sum(0, 0, 0);
    if (s_WindZones == nullptr)
        return sum;
    for (ListNode<WindZone>& node : *s_WindZones)
    {
        Vector4f wind;
        // The mode test comes first, and wind is read only after a true answer, since a zone out
        // of reach leaves it unset.
        if (node->GetMode() == mode && node->ComputeWindVector(bounds, wind))
            sum += Vector3f(wind.x, wind.y, wind.z) * wind.w;
    }
    return sum;
}

Vector4f ComputeTotalWindForce(const AABB& bounds)
{
    Vector4f sum(0, 0, 0, 0);
    if (s_WindZones == nullptr)
        return sum;
    // Without a time manager (tools, tests) the level has just loaded.
    const TimeManager* timeManager = GetTimeManagerPtr();
    const float time = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    for (ListNode<WindZone>& node : *s_WindZones)
        sum += node->ComputeWindForce(bounds, time);
    return sum;
}

template<class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The list node is not transferred: it is linked again when the zone is added to the manager.
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

IMPLEMENT_REGISTER_CLASS(WindZone)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)
