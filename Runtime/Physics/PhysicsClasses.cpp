/*
 * Connects the physics library to the engine's class table, module table and frame loop.
 * RegisterPhysicsClasses hands over the registration function of each physics class and the
 * module's setup and cleanup, while GetPhysicsFrameHooks supplies the four functions that the
 * frame calls. Both only pass on addresses of functions defined elsewhere and keep no state of
 * their own.
 */
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/CharacterJoint.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/ClothScene.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/ObjectModel/Modules/ModuleTable.h"
#include "Runtime/Physics/ConstantForce.h"
#include "Runtime/Physics/FixedJoint.h"
#include "Runtime/Physics/HingeJoint.h"
#include "Runtime/Physics/JointTransfer.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PrimitiveColliders.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"

// These must match the definitions in name and signature, since no header checks them. A new
// physics class needs a declaration here and a row in the table below.
void RegisterClass_PhysicsManager();
void RegisterClass_Rigidbody();
void RegisterClass_Collider();
void RegisterClass_BoxCollider();
void RegisterClass_SphereCollider();
void RegisterClass_CapsuleCollider();
void RegisterClass_MeshCollider();
void RegisterClass_PhysicMaterial();
void RegisterClass_ConstantForce();
void RegisterClass_Joint();
void RegisterClass_FixedJoint();
void RegisterClass_HingeJoint();
void RegisterClass_SpringJoint();
void RegisterClass_ConfigurableJoint();
void RegisterClass_CharacterJoint();
void RegisterClass_WheelCollider();
void RegisterClass_CharacterController();
void RegisterClass_Cloth();

void RegisterPhysicsClasses()
{
    // Every registration function has the same type, so the compiler accepts a row that pairs a
    // class ID with another class's function. A class declared above but left out here is not
    // registered by this call, again without an error.
    SetClassRegistrations({
        {ClassID(Rigidbody), &RegisterClass_Rigidbody},
        {ClassID(PhysicsManager), &RegisterClass_PhysicsManager},
        {ClassID(Collider), &RegisterClass_Collider},
        {ClassID(MeshCollider), &RegisterClass_MeshCollider},
        {ClassID(BoxCollider), &RegisterClass_BoxCollider},
        {ClassID(ConstantForce), &RegisterClass_ConstantForce},
        {ClassID(PhysicMaterial), &RegisterClass_PhysicMaterial},
        {ClassID(SphereCollider), &RegisterClass_SphereCollider},
        {ClassID(CapsuleCollider), &RegisterClass_CapsuleCollider},
        {ClassID(CharacterController), &RegisterClass_CharacterController},
        {ClassID(WheelCollider), &RegisterClass_WheelCollider},
        {ClassID(Joint), &RegisterClass_Joint},
        {ClassID(FixedJoint), &RegisterClass_FixedJoint},
        {ClassID(HingeJoint), &RegisterClass_HingeJoint},
        {ClassID(SpringJoint), &RegisterClass_SpringJoint},
        {ClassID(ConfigurableJoint), &RegisterClass_ConfigurableJoint},
        {ClassID(CharacterJoint), &RegisterClass_CharacterJoint},
        {ClassID(Cloth), &RegisterClass_Cloth},
    });
    SetModuleLifetime({PlayerModule::Physics, &SetupPhysicsModule, &CleanupPhysicsModule});
}

PhysicsFrameHooks GetPhysicsFrameHooks()
{
    // Filled by position, in the field order of PhysicsFrameHooks. The interpolate and
    // firstFixedStep fields share one type, as do simulate and cloth, so swapping either pair
    // would compile and run the wrong function at that point of the frame.
    return {&PhysicsManager::Simulate, &PhysicsManager::Interpolate, &PhysicsManager::ResetInterpolations,
            &UpdateCloth};
}
