#pragma once
// Stand-in for the second-screen module: the least that lets the class be registered and
// produced: its identity, a constructor and an empty transfer body. The platform layer
// registers its own class under this ID (CoreClassRegistrationHooks::registerNScreenBridge);
// this one stands in only when it does not.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

namespace PlaceholderPlayer
{
DECLARE_PLACEHOLDER_CLASS(NScreenBridge, Object, REGISTER_CLASS)
} // namespace PlaceholderPlayer
