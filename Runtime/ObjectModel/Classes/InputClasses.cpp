#include "Runtime/ObjectModel/Classes/InputClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(InputManager)
IMPLEMENT_PLACEHOLDER_CLASS(GUILayer)
IMPLEMENT_PLACEHOLDER_CLASS(GUIElement)
IMPLEMENT_PLACEHOLDER_CLASS(GUITexture)
