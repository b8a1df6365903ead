#pragma once
// Stand-in for avatars (the animation work replaces it; clips, motions, the legacy Animation
// component, the Animator and the controllers are the animation libraries' own). It is the
// least that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(Avatar, NamedObject, REGISTER_CLASS)
