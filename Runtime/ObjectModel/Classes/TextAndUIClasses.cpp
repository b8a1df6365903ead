#include "Runtime/ObjectModel/Classes/TextAndUIClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(Font)
IMPLEMENT_PLACEHOLDER_CLASS(TextMesh)
IMPLEMENT_PLACEHOLDER_CLASS(GUIText)
IMPLEMENT_PLACEHOLDER_CLASS(Canvas)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasGroup)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasRenderer)

void RegisterModuleClasses_TextRendering(ClassRegistrationContext& /*context*/)
{
    RegisterClass_TextMesh();
    RegisterClass_Font();
    RegisterClass_GUIText();
}

void RegisterModuleClasses_UI(ClassRegistrationContext& /*context*/)
{
    RegisterClass_CanvasRenderer();
    RegisterClass_Canvas();
    RegisterClass_CanvasGroup();
}
