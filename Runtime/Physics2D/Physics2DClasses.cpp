/*
 * Connects the 2D physics classes to the object model. RegisterPhysics2DClasses passes one table
 * that pairs class IDs with registration functions, then names the pair of functions that start
 * and end the 2D physics module. It only hands over function addresses and calls none of those
 * functions itself.
 */
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/DistanceJoint2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/SliderJoint2D.h"
#include "Runtime/Physics2D/SpringJoint2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"
#include "Runtime/Physics2D/WheelJoint2D.h"
#include "Runtime/Physics2D/ConstantForce2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

// Declared by hand, as no header included for the class types has to offer them. The table below
// takes the address of each one, so a declaration without a definition elsewhere in the program
// fails at link time, not at run time.
void RegisterClass_Physics2DSettings();
void RegisterClass_PhysicsMaterial2D();
void RegisterClass_Rigidbody2D();
void RegisterClass_Collider2D();
void RegisterClass_CircleCollider2D();
void RegisterClass_PolygonCollider2D();
void RegisterClass_BoxCollider2D();
void RegisterClass_EdgeCollider2D();
void RegisterClass_Joint2D();
void RegisterClass_AnchoredJoint2D();
void RegisterClass_SpringJoint2D();
void RegisterClass_DistanceJoint2D();
void RegisterClass_HingeJoint2D();
void RegisterClass_SliderJoint2D();
void RegisterClass_WheelJoint2D();
void RegisterClass_PhysicsUpdateBehaviour2D();
void RegisterClass_ConstantForce2D();
void RegisterClass_Effector2D();
void RegisterClass_AreaEffector2D();
void RegisterClass_PointEffector2D();
void RegisterClass_PlatformEffector2D();
void RegisterClass_SurfaceEffector2D();

void RegisterPhysics2DClasses()
{
    // The ID and the function of a row must name the same class. All the functions have the same
    // type, so a row with the wrong one still compiles. A new class needs its declaration above as
    // well as a row here.
    SetClassRegistrations({
        {ClassID(Physics2DSettings), &RegisterClass_Physics2DSettings},
        {ClassID(PhysicsMaterial2D), &RegisterClass_PhysicsMaterial2D},
        {ClassID(Rigidbody2D), &RegisterClass_Rigidbody2D},
        {ClassID(Collider2D), &RegisterClass_Collider2D},
        {ClassID(CircleCollider2D), &RegisterClass_CircleCollider2D},
        {ClassID(PolygonCollider2D), &RegisterClass_PolygonCollider2D},
        {ClassID(BoxCollider2D), &RegisterClass_BoxCollider2D},
        {ClassID(EdgeCollider2D), &RegisterClass_EdgeCollider2D},
        {ClassID(Joint2D), &RegisterClass_Joint2D},
        {ClassID(AnchoredJoint2D), &RegisterClass_AnchoredJoint2D},
        {ClassID(SpringJoint2D), &RegisterClass_SpringJoint2D},
        {ClassID(DistanceJoint2D), &RegisterClass_DistanceJoint2D},
        {ClassID(HingeJoint2D), &RegisterClass_HingeJoint2D},
        {ClassID(SliderJoint2D), &RegisterClass_SliderJoint2D},
        {ClassID(WheelJoint2D), &RegisterClass_WheelJoint2D},
        {ClassID(PhysicsUpdateBehaviour2D), &RegisterClass_PhysicsUpdateBehaviour2D},
        {ClassID(ConstantForce2D), &RegisterClass_ConstantForce2D},
        {ClassID(Effector2D), &RegisterClass_Effector2D},
        {ClassID(AreaEffector2D), &RegisterClass_AreaEffector2D},
        {ClassID(PointEffector2D), &RegisterClass_PointEffector2D},
        {ClassID(PlatformEffector2D), &RegisterClass_PlatformEffector2D},
        {ClassID(SurfaceEffector2D), &RegisterClass_SurfaceEffector2D},
    });
    // Setup comes before clean-up; both have the same type, so the compiler would not notice a
    // swap. The pair publishes and deletes the manager only: the world is made and destroyed by
    // the class initialisation and clean-up of Physics2DSettings.
    SetModuleLifetime({PlayerModule::Physics2D, &SetupPhysics2DModule, &CleanupPhysics2DModule});
}
