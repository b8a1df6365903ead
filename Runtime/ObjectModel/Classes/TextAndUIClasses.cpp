#include "Runtime/ObjectModel/Classes/TextAndUIClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(Canvas)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasGroup)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasRenderer)

void RegisterTextAndUIStandIns()
{
    SetClassRegistrations({
        {ClassID(Canvas), &RegisterClass_Canvas},
        {ClassID(CanvasGroup), &RegisterClass_CanvasGroup},
        {ClassID(CanvasRenderer), &RegisterClass_CanvasRenderer},
    });
}
