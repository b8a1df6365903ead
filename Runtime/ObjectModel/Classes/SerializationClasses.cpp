#include "Runtime/ObjectModel/Classes/SerializationClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(TextAsset)
IMPLEMENT_PLACEHOLDER_CLASS(PreloadData)
IMPLEMENT_PLACEHOLDER_CLASS(ResourceManager)
