/*
 * Hands the class table each manager's registration function; these are declared by hand, so a
 * name that differs from its definition fails at link time.
 */
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

void RegisterClass_TimeManager();
void RegisterClass_PlayerSettings();
void RegisterClass_BuildSettings();

void RegisterPlayerManagerClasses()
{
    SetClassRegistrations({
        {ClassID(TimeManager), &RegisterClass_TimeManager},
        {ClassID(PlayerSettings), &RegisterClass_PlayerSettings},
        {ClassID(BuildSettings), &RegisterClass_BuildSettings},
    });
}
