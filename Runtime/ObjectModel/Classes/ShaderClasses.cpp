#include "Runtime/ObjectModel/Classes/ShaderClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(CGProgram)

void RegisterShaderStandIns()
{
    SetClassRegistrations({
        {ClassID(CGProgram), &RegisterClass_CGProgram},
    });
}
