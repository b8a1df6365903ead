/*
 * Turns the scene's wind zones into plain records for the particle code, sampling each zone's
 * pulse as it goes. Records are appended and the array is not cleared here, so entries the caller
 * already has stay in front.
 */
#include "Runtime/Player/SceneWindZones.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Terrain/WindZone.h"

void CollectSceneWindZones(dynamic_array<Particles::WindZoneRecord>& zones)
{
    const WindZoneList* list = GetWindZoneList();
    if (list == nullptr)
        return;
    // Read once before the loop, so the zones' pulses are all evaluated at the same instant.
    const float time = static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
    for (const ListNode<WindZone>& node : *list)
    {
        const WindZone& zone = *node;
        const Transform* transform = zone.QueryComponent<Transform>();
        // A zone without a Transform has no position or direction and gets no record.
        if (transform == nullptr)
            continue;
        const Matrix4x4f localToWorld = transform->GetLocalToWorldMatrix();
        const Vector4f forward = localToWorld.GetColumn(2);
        Particles::WindZoneRecord record;
        record.position = transform->GetPosition();
        record.direction = Vector3f(forward.x, forward.y, forward.z);
        record.mode = zone.GetMode();
        record.radius = zone.GetRadius();
        record.strength = Particles::WindStrength(zone.GetWindMain(), zone.GetWindPulseMagnitude(),
                                                  zone.GetWindPulseFrequency(), time);
        zones.push_back(record);
    }
}
