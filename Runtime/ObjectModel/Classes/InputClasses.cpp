#include "Runtime/ObjectModel/Classes/InputClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

// GUITexture derives from the abstract GUIElement, while GUILayer is a separate behaviour outside
// that branch.
IMPLEMENT_PLACEHOLDER_CLASS(GUILayer)
IMPLEMENT_PLACEHOLDER_CLASS(GUIElement)
IMPLEMENT_PLACEHOLDER_CLASS(GUITexture)

void RegisterInputStandIns()
{
    SetClassRegistrations({
        {ClassID(GUILayer), &RegisterClass_GUILayer},
        {ClassID(GUIElement), &RegisterClass_GUIElement},
        {ClassID(GUITexture), &RegisterClass_GUITexture},
    });
}
