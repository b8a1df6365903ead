#pragma once
// Stand-ins for the player-application managers and the second-screen module (the player-
// application work replaces them). Each is the least that lets the class be registered and
// produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

// In the engine namespace: the runtime's plain settings record (Runtime/Player) has this
// name until the settings manager replaces it.
namespace Kavri { DECLARE_PLACEHOLDER_CLASS(PlayerSettings, GlobalGameManager, REGISTER_CLASS) }
DECLARE_PLACEHOLDER_CLASS(BuildSettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(NScreenBridge, Object, REGISTER_CLASS)
