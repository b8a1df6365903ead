#include "Runtime/ObjectModel/Classes/GIClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(LightmapSettings)
IMPLEMENT_PLACEHOLDER_CLASS(LightProbeGroup)
