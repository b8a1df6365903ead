#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

void RegisterClass_TimeManager();
void RegisterClass_PlayerSettings();
void RegisterClass_BuildSettings();

void RegisterPlayerManagerClasses()
{
    CoreClassRegistrationHooks& hooks = GetCoreClassRegistrationHooks();
    hooks.registerTimeManager = &RegisterClass_TimeManager;
    hooks.registerPlayerSettings = &RegisterClass_PlayerSettings;
    hooks.registerBuildSettings = &RegisterClass_BuildSettings;
}
