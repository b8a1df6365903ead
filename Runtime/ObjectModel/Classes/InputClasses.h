#pragma once
// Stand-ins for the legacy GUI layer elements (the GUI work replaces them). Each is the least
// that lets the class be registered and produced: its identity, a constructor and an empty
// transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(GUILayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(GUIElement, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(GUITexture, GUIElement, REGISTER_CLASS)
