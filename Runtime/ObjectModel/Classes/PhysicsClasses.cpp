#include "Runtime/ObjectModel/Classes/PhysicsClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/Classes/StandInClasses.h"

IMPLEMENT_PLACEHOLDER_CLASS(PhysicsManager)
IMPLEMENT_PLACEHOLDER_CLASS(Rigidbody)
IMPLEMENT_PLACEHOLDER_CLASS(Collider)
IMPLEMENT_PLACEHOLDER_CLASS(BoxCollider)
IMPLEMENT_PLACEHOLDER_CLASS(SphereCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CapsuleCollider)
IMPLEMENT_PLACEHOLDER_CLASS(MeshCollider)
IMPLEMENT_PLACEHOLDER_CLASS(WheelCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterController)
IMPLEMENT_PLACEHOLDER_CLASS(Joint)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint)
IMPLEMENT_PLACEHOLDER_CLASS(FixedJoint)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterJoint)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConfigurableJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConstantForce)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicMaterial)
IMPLEMENT_PLACEHOLDER_CLASS(Cloth)

void RegisterPhysicsStandIns()
{
    SetClassRegistrations({
        {ClassID(PhysicsManager), &RegisterClass_PhysicsManager},
        {ClassID(Rigidbody), &RegisterClass_Rigidbody},
        {ClassID(Collider), &RegisterClass_Collider},
        {ClassID(BoxCollider), &RegisterClass_BoxCollider},
        {ClassID(SphereCollider), &RegisterClass_SphereCollider},
        {ClassID(CapsuleCollider), &RegisterClass_CapsuleCollider},
        {ClassID(MeshCollider), &RegisterClass_MeshCollider},
        {ClassID(WheelCollider), &RegisterClass_WheelCollider},
        {ClassID(CharacterController), &RegisterClass_CharacterController},
        {ClassID(Joint), &RegisterClass_Joint},
        {ClassID(HingeJoint), &RegisterClass_HingeJoint},
        {ClassID(FixedJoint), &RegisterClass_FixedJoint},
        {ClassID(CharacterJoint), &RegisterClass_CharacterJoint},
        {ClassID(SpringJoint), &RegisterClass_SpringJoint},
        {ClassID(ConfigurableJoint), &RegisterClass_ConfigurableJoint},
        {ClassID(ConstantForce), &RegisterClass_ConstantForce},
        {ClassID(PhysicMaterial), &RegisterClass_PhysicMaterial},
        {ClassID(Cloth), &RegisterClass_Cloth},
    });
}
