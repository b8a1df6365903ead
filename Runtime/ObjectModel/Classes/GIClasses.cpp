#include "Runtime/ObjectModel/Classes/GIClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(LightProbeGroup)

void RegisterGIStandIns()
{
    SetClassRegistrations({
        {ClassID(LightProbeGroup), &RegisterClass_LightProbeGroup},
    });
}
