#pragma once
// Wind zones in a game description, with their stored layout:
//
//   {"type": "WindZone", "mode": "spherical", "radius": 20, "windMain": 1, "windTurbulence": 1,
//    "windPulseMagnitude": 0.5, "windPulseFrequency": 0.01, "enabled": true}
//
// A directional zone blows along its object's forward axis (+z); a spherical one outward from its
// position within the radius. Faults name the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/WindZoneRecords.h"

class ObjectDataBuilder;

void ReadWindZoneComponent(const DescriptionReading::json& component, const DescriptionReading::Place& place,
                           WindZoneDescription& zone);
void WriteWindZoneComponent(const WindZoneDescription& zone, int64_t gameObjectPathID, ObjectDataBuilder& out);
