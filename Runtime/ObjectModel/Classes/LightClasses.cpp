#include "Runtime/ObjectModel/Classes/LightClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(Light)
IMPLEMENT_PLACEHOLDER_CLASS(LightProbes)
IMPLEMENT_PLACEHOLDER_CLASS(ReflectionProbe)
