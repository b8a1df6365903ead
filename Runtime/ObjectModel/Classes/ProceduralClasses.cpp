#include "Runtime/ObjectModel/Classes/ProceduralClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(SubstanceArchive)

void RegisterProceduralStandIns()
{
    SetClassRegistrations({
        {ClassID(SubstanceArchive), &RegisterClass_SubstanceArchive},
    });
}
