#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

void RegisterClass_Physics2DSettings();
void RegisterClass_PhysicsMaterial2D();
void RegisterClass_Rigidbody2D();

void RegisterPhysics2DClasses()
{
    SetClassRegistrations({
        {ClassID(Physics2DSettings), &RegisterClass_Physics2DSettings},
        {ClassID(PhysicsMaterial2D), &RegisterClass_PhysicsMaterial2D},
        {ClassID(Rigidbody2D), &RegisterClass_Rigidbody2D},
    });
    SetModuleLifetime({PlayerModule::Physics2D, &SetupPhysics2DModule, &CleanupPhysics2DModule});
}
