#include "Runtime/ObjectModel/Classes/SerializationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(TextAsset)
