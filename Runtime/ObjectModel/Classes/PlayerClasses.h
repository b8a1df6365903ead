#pragma once
// Stand-in for the second-screen module: the least that lets the class be registered and
// produced: its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_CLASS(NScreenBridge, Object, REGISTER_CLASS)
