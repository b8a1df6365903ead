#pragma once
// Stand-ins for the navigation obstacles and links (the navigation work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(NavMeshObsolete, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(NavMeshAgent, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(NavMeshObstacle, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(OffMeshLink, REGISTER_CLASS)
