#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

void RegisterClass_TimeManager();
void RegisterClass_PlayerSettings();
void RegisterClass_BuildSettings();

void RegisterPlayerCoreClasses()
{
    RegisterMonoCoreClasses();
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerTimeManager = &RegisterClass_TimeManager;
    hooks.registerPlayerSettings = &RegisterClass_PlayerSettings;
    hooks.registerBuildSettings = &RegisterClass_BuildSettings;
}
