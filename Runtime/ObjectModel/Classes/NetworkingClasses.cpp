#include "Runtime/ObjectModel/Classes/NetworkingClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(NetworkView)
IMPLEMENT_PLACEHOLDER_CLASS(NetworkManager)
IMPLEMENT_PLACEHOLDER_CLASS(MasterServerInterface)
