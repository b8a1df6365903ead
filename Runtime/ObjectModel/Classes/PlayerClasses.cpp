#include "Runtime/ObjectModel/Classes/PlayerClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

namespace Kavri { IMPLEMENT_PLACEHOLDER_CLASS(PlayerSettings) }
IMPLEMENT_PLACEHOLDER_CLASS(BuildSettings)
IMPLEMENT_PLACEHOLDER_CLASS(NScreenBridge)

void RegisterModuleClasses_NScreen(ClassRegistrationContext& /*context*/)
{
    RegisterClass_NScreenBridge();
}
