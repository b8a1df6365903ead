#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

void RegisterClass_DelayedCallManager();

void RegisterDelayedCallClasses()
{
    GetCoreClassRegistrationHooks().registerDelayedCallManager = &RegisterClass_DelayedCallManager;
}
