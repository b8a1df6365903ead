#pragma once
// Stand-ins for the game-manager bases, transforms, behaviours and the object-model managers (the
// scene-hierarchy and manager work replaces them). Each is the least that lets the class be
// registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
