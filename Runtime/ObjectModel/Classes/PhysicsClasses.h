#pragma once
// Stand-in for cloth (the 3D-physics work replaces it; the physics library defines the manager,
// rigid bodies, colliders, joints, constant forces and physic materials). It is the least
// that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(Cloth, REGISTER_SEALED_CLASS)
