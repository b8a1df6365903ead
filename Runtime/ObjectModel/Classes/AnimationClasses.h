#pragma once
// Stand-in for animators (the animation work replaces it; clips, motions, the legacy Animation
// component, the controllers and the avatar are the animation libraries' own). It is the least
// that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(Animator, REGISTER_CLASS)
