#include "Runtime/ObjectModel/Classes/ProceduralClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

IMPLEMENT_PLACEHOLDER_CLASS(SubstanceArchive)
IMPLEMENT_PLACEHOLDER_CLASS(ProceduralMaterial)
