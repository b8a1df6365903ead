#pragma once
// Stand-ins for animators and avatars (the animation work replaces them; clips, motions, the
// legacy Animation component and the controllers are the animation libraries' own). Each is the least that lets the
// class be registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(Avatar, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Animator, REGISTER_CLASS)
