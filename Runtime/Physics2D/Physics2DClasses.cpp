#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

void RegisterClass_Physics2DSettings();
void RegisterClass_PhysicsMaterial2D();
void RegisterClass_Rigidbody2D();
void RegisterClass_Collider2D();
void RegisterClass_CircleCollider2D();
void RegisterClass_PolygonCollider2D();
void RegisterClass_BoxCollider2D();
void RegisterClass_EdgeCollider2D();
void RegisterClass_PhysicsUpdateBehaviour2D();
void RegisterClass_ConstantForce2D();

void RegisterPhysics2DClasses()
{
    SetClassRegistrations({
        {ClassID(Physics2DSettings), &RegisterClass_Physics2DSettings},
        {ClassID(PhysicsMaterial2D), &RegisterClass_PhysicsMaterial2D},
        {ClassID(Rigidbody2D), &RegisterClass_Rigidbody2D},
        {ClassID(Collider2D), &RegisterClass_Collider2D},
        {ClassID(CircleCollider2D), &RegisterClass_CircleCollider2D},
        {ClassID(PolygonCollider2D), &RegisterClass_PolygonCollider2D},
        {ClassID(BoxCollider2D), &RegisterClass_BoxCollider2D},
        {ClassID(EdgeCollider2D), &RegisterClass_EdgeCollider2D},
        {ClassID(PhysicsUpdateBehaviour2D), &RegisterClass_PhysicsUpdateBehaviour2D},
        {ClassID(ConstantForce2D), &RegisterClass_ConstantForce2D},
    });
    SetModuleLifetime({PlayerModule::Physics2D, &SetupPhysics2DModule, &CleanupPhysics2DModule});
}
