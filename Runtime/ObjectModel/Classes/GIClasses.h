#pragma once
// Stand-ins for lightmap settings and light probe groups (the realtime-GI work replaces them).
// Each is the least that lets the class be registered and produced: its identity, a constructor
// and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(LightmapSettings, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(LightProbeGroup, REGISTER_CLASS)
