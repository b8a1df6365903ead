#pragma once
// Stand-ins for the game-manager bases, transforms, behaviours and the object-model managers (the
// scene-hierarchy and manager work replaces them). Each is the least that lets the class be
// registered and produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(GameManager, Object, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(LevelGameManager, GameManager, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(GlobalGameManager, GameManager, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(Transform, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RectTransform, Transform, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Behaviour, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(TagManager, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(DelayedCallManager, GlobalGameManager, REGISTER_CLASS)
