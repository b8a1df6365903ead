#include "Runtime/ObjectModel/Classes/PlayerClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

IMPLEMENT_PLACEHOLDER_CLASS(NScreenBridge)

void RegisterModuleClasses_NScreen(ClassRegistrationContext& /*context*/)
{
    RegisterClass_NScreenBridge();
}
