#pragma once
// WindZone (class 182): a component that makes wind, either directional (along its game object's
// forward axis, everywhere) or spherical (outward from its position, within a radius). Every
// enabled zone on an active game object is linked into one scene-wide list, in the order the
// zones were enabled; the trees' wind, the legacy tree bending and the particle systems' external
// forces read that list.
//
// Invariants: a zone is in the list exactly while it is enabled and active (Behaviour drives
// AddToManager / RemoveFromManager); the list unlinks whatever zones remain when it goes at
// shutdown. Setters store without checks: a negative or zero radius is kept, and reaches nothing.
#include <cstdint>
#include "Runtime/Foundation/Containers/LinkedList.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"

class AABB;

enum WindZoneModeValue : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1, // the per-zone computations treat every value but 0 as spherical
};

class WindZone : public Behaviour
{
    REGISTER_CLASS(WindZone, Behaviour)
    DECLARE_OBJECT_SERIALIZE(WindZone)

public:
    WindZone(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override { Reset(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    int32_t GetMode() const { return m_Mode; }
    float GetRadius() const { return m_Radius; }
    float GetWindMain() const { return m_WindMain; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetMode(int32_t value) { m_Mode = value; }
    void SetRadius(float value) { m_Radius = value; }
    void SetWindMain(float value) { m_WindMain = value; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    // The zone's wind for tree wind at a box: (unit direction, main strength). A spherical zone
    // that does not reach the box answers false and leaves out alone.
    bool ComputeWindVector(const AABB& bounds, Vector4f& out) const;
    // The zone's pulsing force for legacy tree bending at a box and a time: (force, turbulence);
    // a spherical zone fades with the squared distance to its radius.
    Vector4f ComputeWindForce(const AABB& bounds, float time) const;

private:
    Vector3f Position() const;
    // The forward axis of the zone's transform, normalised.
    Vector3f WindAxis() const;
    // The point a box is evaluated at: halfway between its centre and its top.
    static Vector3f EvaluationPoint(const AABB& bounds);
    // 1 - d^2 / r^2 for the box: the zone reaches it only when this is above 0.
    float SphericalReach(const AABB& bounds) const;
    Vector3f OutwardDirection(const AABB& bounds) const;

    int32_t m_Mode;             // 0 directional, else spherical
    float m_Radius;             // a spherical zone's reach, world units
    float m_WindMain;           // main strength
    float m_WindTurbulence;     // the legacy force's fourth component
    float m_WindPulseMagnitude; // how much the strength pulses
    float m_WindPulseFrequency; // how fast it pulses
    ListNode<WindZone> m_Node;  // in the scene's list while enabled and active
};

typedef List<ListNode<WindZone>> WindZoneList;

// The scene's list of enabled zones, in the order they were added; null before the terrain
// library's start-up and after its shutdown.
WindZoneList* GetWindZoneList();

// The sum of w.xyz * w.w over the zones of the given mode (0 or 1 exactly) that reach the box:
// the tree wind's global (zero box, mode 0) and local (a tree's bounds, mode 1) winds.
Vector3f ComputeWindFromZones(const AABB& bounds, int32_t mode);
// The legacy bending force at a box: every zone's ComputeWindForce summed, at the time since the
// level loaded.
Vector4f ComputeTotalWindForce(const AABB& bounds);
