#pragma once
// The particle systems' view of the scene's wind zones: the collector the player installs in
// the particle library, filled from the terrain library's zone list (the two libraries know
// nothing of each other).
#include "Runtime/Foundation/Containers/dynamic_array.h"

namespace Particles
{
struct WindZoneRecord;
}

// One record per zone of the list, in list order: the world position, the forward axis as the
// local-to-world matrix's third column (scaled, not normalised), the mode, the radius and the
// pulsing strength at the time since the level loaded.
void CollectSceneWindZones(dynamic_array<Particles::WindZoneRecord>& zones);
