#pragma once
// Stand-ins for the legacy networking objects (the networking work replaces them). Each is the
// least that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(NetworkView, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(NetworkManager, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(MasterServerInterface, GlobalGameManager, REGISTER_CLASS)
