/*
 * Gives the class table each UI class's ID with a pointer to its registration function; a new UI
 * class needs both a declaration and a row here.
 */
#include "Runtime/UI/UIClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"

void RegisterClass_CanvasRenderer();
void RegisterClass_CanvasGroup();
void RegisterClass_Canvas();

void RegisterUIClasses()
{
    SetClassRegistrations({
        {ClassID(CanvasRenderer), &RegisterClass_CanvasRenderer},
        {ClassID(CanvasGroup), &RegisterClass_CanvasGroup},
        {ClassID(Canvas), &RegisterClass_Canvas},
    });
}
