#pragma once
// Stand-ins for fonts, text meshes, GUI text and the UI canvas (the text-and-UI work replaces
// them). Each is the least that lets the class be registered and produced: its identity, a
// constructor and an empty transfer body.
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Classes/InputClasses.h"
#include "Runtime/ObjectModel/Classes/ObjectModelClasses.h"
#include "Runtime/ObjectModel/GameObject/Component.h"

DECLARE_PLACEHOLDER_CLASS(Font, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(TextMesh, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(GUIText, GUIElement, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Canvas, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(CanvasGroup, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CanvasRenderer, Kavri::Component, REGISTER_SEALED_CLASS)
