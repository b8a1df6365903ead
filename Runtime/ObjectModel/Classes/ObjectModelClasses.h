#pragma once
// The object model's bases the stand-ins derive from (game managers, components, behaviours).
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
