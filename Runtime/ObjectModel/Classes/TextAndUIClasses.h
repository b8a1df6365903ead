#pragma once
// Stand-ins for the UI canvas (fonts, text meshes and GUI texts are the text library's own; the
// UI work replaces the rest). Each is the least that lets the class be registered and produced:
// its identity, a constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_BEHAVIOUR(Canvas, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(CanvasGroup, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CanvasRenderer, Kavri::Component, REGISTER_SEALED_CLASS)
