#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

void RegisterClass_Light();
void RegisterClass_LightProbes();

void RegisterLightingCoreClasses()
{
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerLight = &RegisterClass_Light;
    hooks.registerLightProbes = &RegisterClass_LightProbes;
}
