#include "Runtime/GI/GIClasses.h"
#include "Runtime/GI/LightProbeGroup.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_LightProbeGroup();

void RegisterGIClasses()
{
    SetClassRegistrations({
        {ClassID(LightProbeGroup), &RegisterClass_LightProbeGroup},
    });
}
