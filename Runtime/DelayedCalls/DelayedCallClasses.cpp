/*
 * Enters the delayed-call manager's registration function in the class table under its class ID.
 */
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_DelayedCallManager();

void RegisterDelayedCallClasses()
{
    SetClassRegistrations({{ClassID(DelayedCallManager), &RegisterClass_DelayedCallManager}});
}
