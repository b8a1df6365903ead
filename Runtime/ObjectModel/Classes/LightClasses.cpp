#include "Runtime/ObjectModel/Classes/LightClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

namespace PlaceholderLighting
{
IMPLEMENT_PLACEHOLDER_CLASS(Light)
IMPLEMENT_PLACEHOLDER_CLASS(LightProbes)
IMPLEMENT_PLACEHOLDER_CLASS(ReflectionProbe)
} // namespace PlaceholderLighting
