#pragma once
// Stand-in for light probe groups (the realtime-GI work replaces it): the least that lets the
// class be registered and produced: its identity, a constructor and an empty transfer body. The
// lightmap settings are the lighting library's.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(LightProbeGroup, REGISTER_CLASS)
